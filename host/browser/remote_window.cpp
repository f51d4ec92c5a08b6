/*
 * Gives the holder's scripts a dispatch object for another browser window and a second one for its
 * location. Names in the fixed member tables are answered by InvokeMember; a name that the
 * window's table lacks is asked of the other window's page, remembered in m_pageNames and given an
 * id from kFirstPageName up. Invoke tells the two ranges apart by id and passes a page name on as
 * text. The two window references are borrowed, so both windows must outlive these objects.
 */
#include "host/browser/remote_window.h"

#include <algorithm>
#include <array>

#include "host/browser/browser_window.h"
#include "host/browser/cross_thread_call.h"
#include "host/browser/page_window.h"
#include "host/browser/window_origin.h"
#include "host/dom/automation_values.h"

namespace ombrix::host {
namespace {

// Ids here must stay below kFirstPageName, since Invoke tries ids from there up as page names.
enum WindowMember : DISPID { kClosed = 1, kClose, kFocus, kLocation, kName, kPostMessage, kToString };

constexpr std::array kWindowMembers = {
    dom::DispatchMember{u"closed", kClosed, false},     dom::DispatchMember{u"close", kClose, true},
    dom::DispatchMember{u"focus", kFocus, true},        dom::DispatchMember{u"blur", kFocus, true},
    dom::DispatchMember{u"location", kLocation, false}, dom::DispatchMember{u"name", kName, false},
    dom::DispatchMember{u"postMessage", kPostMessage, true}, dom::DispatchMember{u"toString", kToString, true},
};

enum LocationMember : DISPID { kHref = 1, kAssign, kReplace, kReload, kLocationText };

constexpr std::array kLocationMembers = {
    dom::DispatchMember{u"href", kHref, false},      dom::DispatchMember{u"assign", kAssign, true},
    dom::DispatchMember{u"replace", kReplace, true}, dom::DispatchMember{u"reload", kReload, true},
    dom::DispatchMember{u"toString", kLocationText, true},
};

// Shared by the puts of location and href and by assign and replace, which differ only in the
// history step. A value of another type is converted to text; only an absent one is an error.
HRESULT NavigateWindow(BrowserWindow& window, const VARIANT* address, HistoryStep how) {
  if (address == nullptr) return DISP_E_PARAMNOTOPTIONAL;
  window.NavigateFromOtherWindow(dom::ToText(*address), how);
  return S_OK;
}

// Ids of the other page's names, which it looks up again at each call: it may have navigated.
constexpr DISPID kFirstPageName = 1000;

// Returns a function, not a pointer, so that the page is fetched when the call is carried out: the
// window may show another page by then, or none, which gives null.
ObjectThere PageOf(BrowserWindow& window) {
  return [&window]() -> IDispatch* {
    PageWindow* page = window.topPageWindow();
    return page ? static_cast<IHTMLWindow2*>(page) : nullptr;
  };
}

// A page without an origin of its own (about:blank) has its opener's.
bool ShareOrigin(const BrowserWindow& window, const BrowserWindow& holder) {
  // The rule has one direction: a window without an origin matches any holder, but a holder
  // without one does not match a window that has one.
  const auto theirs = OriginOf(window.shownAddress());
  return !theirs || theirs == OriginOf(holder.shownAddress());
}

}  // namespace

std::span<const dom::DispatchMember> RemoteWindow::Members() { return kWindowMembers; }

HRESULT RemoteWindow::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  switch (id) {
    case kClosed:
      return dom::ReturnBoolean(m_window.ended(), result);
    case kClose:
      // Only a window that a script opened closes at another window's word.
      if (m_window.openedByScript()) m_window.CloseOpenedWindow();
      return S_OK;
    // The table maps blur to this id too, so both calls succeed and change nothing.
    case kFocus:
      return S_OK;
    case kLocation:
      if (flags & DISPATCH_PROPERTYPUT) return NavigateWindow(m_window, dom::PutValue(params), HistoryStep::Add());
      // Kept after the first read, so that a script that reads location twice gets the same
      // object.
      if (!m_location) m_location = RemoteLocation::Create(m_window, m_holder);
      return dom::ReturnObject(m_location.Get(), result);
    case kName:
      return dom::ReturnText(std::u16string_view(m_window.name()), result);
    case kPostMessage:
      return m_holder.PostMessageTo(m_window, dom::Argument(params, 0), dom::Argument(params, 1));
    case kToString:
      return dom::ReturnText(std::u16string_view(u"[object Window]"), result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT RemoteWindow::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
  const HRESULT own = RemoteObject::GetIDsOfNames(iid, names, count, locale, ids);
  // Only a request for one name that the table lacks goes on to the page. Other results, and
  // requests that also list argument names, keep the base's answer.
  if (own != DISP_E_UNKNOWNNAME || count != 1 || names[0] == nullptr) return own;
  const std::u16string name(names[0]);
  // Refused across origins, every name is there, so that using it is the permission error.
  DISPID theirs = DISPID_UNKNOWN;
  const HRESULT found = FindMemberThere(m_window, m_holder, PageOf(m_window), name, &theirs);
  if (FAILED(found) && found != E_ACCESSDENIED) return found;
  // The id comes from the position before the name is appended: with two names known, a new third
  // one is to take index 2 and gets 1002. Names are never removed, because a script engine may
  // hold on to an id and use it later.
  const auto known = std::find(m_pageNames.begin(), m_pageNames.end(), name);
  *ids = kFirstPageName + static_cast<DISPID>(known - m_pageNames.begin());
  if (known == m_pageNames.end()) m_pageNames.push_back(name);
  return S_OK;
}

HRESULT RemoteWindow::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT* argumentError) {
  const auto page = static_cast<std::size_t>(id - kFirstPageName);
  // An id in the page range that was never given out goes to the base as well, together with the
  // table's own ids.
  if (id < kFirstPageName || page >= m_pageNames.size())
    return RemoteObject::Invoke(id, iid, locale, flags, params, result, exception, argumentError);
  return InvokeThere(m_window, m_holder, PageOf(m_window), DISPID_UNKNOWN, m_pageNames[page], flags, params, result,
                     exception);
}

std::span<const dom::DispatchMember> RemoteLocation::Members() { return kLocationMembers; }

HRESULT RemoteLocation::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  switch (id) {
    case kHref:
      if (flags & DISPATCH_PROPERTYPUT) return NavigateWindow(m_window, dom::PutValue(params), HistoryStep::Add());
      [[fallthrough]];
    case kLocationText:
      // Only reading the address needs a shared origin; setting href, assign, replace and reload
      // work across origins.
      if (!ShareOrigin(m_window, m_holder)) return DISP_E_EXCEPTION;  // a refused read reaches the script
      return dom::ReturnText(std::u16string_view(m_window.shownAddress()), result);
    case kAssign:
      return NavigateWindow(m_window, dom::Argument(params, 0), HistoryStep::Add());
    case kReplace:
      return NavigateWindow(m_window, dom::Argument(params, 0), HistoryStep::Replace());
    case kReload:
      // The task captures the window and not this object, which may be released before the task
      // runs. The browser is fetched inside the task, since it may be gone by then.
      m_window.PostTask([&window = m_window] {
        if (IWebBrowser2* browser = window.browser()) browser->Refresh();
      });
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace ombrix::host
