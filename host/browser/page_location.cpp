/*
 * Gives scripts a location object that stores no address of its own: reads ask the browser for its
 * current address, and changes become navigations of that browser. Calls by member id enter
 * through InvokeMember, which separates writes from reads and sends methods to the same helpers.
 * The address parts are cut afresh from the full address on each read, by an id that doubles as an
 * index into a table.
 */
#include "host/browser/page_location.h"

#include "host/browser/web_browser_object.h"
#include <array>

#include "host/dom/automation_values.h"
#include "host/dom/url_parts.h"
#include "platform/base/text_conversion.h"
#include "host/script/host_com_module.h"
#include "platform/com/variant.h"

namespace ombrix::host {
namespace {

// kFirstPart is 6 and has to stay last: the ids from 6 to 13 stand for the eight address parts,
// and a fixed member added after it would collide with them.
enum MemberId : DISPID { kHref = 1, kAssign, kReplace, kReload, kToString, kFirstPart };

constexpr std::array kMembers = {
    dom::DispatchMember{u"href", kHref, false},
    dom::DispatchMember{u"assign", kAssign, true},
    dom::DispatchMember{u"replace", kReplace, true},
    dom::DispatchMember{u"reload", kReload, true},
    dom::DispatchMember{u"toString", kToString, true},
    dom::DispatchMember{u"protocol", kFirstPart, false},
    dom::DispatchMember{u"host", kFirstPart + 1, false},
    dom::DispatchMember{u"hostname", kFirstPart + 2, false},
    dom::DispatchMember{u"port", kFirstPart + 3, false},
    dom::DispatchMember{u"pathname", kFirstPart + 4, false},
    dom::DispatchMember{u"search", kFirstPart + 5, false},
    dom::DispatchMember{u"hash", kFirstPart + 6, false},
    dom::DispatchMember{u"origin", kFirstPart + 7, false},
};

// Has to match the position of hash both in kMembers and in kParts, since writes compare with this
// id while reads use the index.
constexpr DISPID kHash = kFirstPart + 6;

// The address parts in the order of the members from kFirstPart on.
constexpr std::string dom::UrlParts::*kParts[] = {
    &dom::UrlParts::protocol, &dom::UrlParts::host,   &dom::UrlParts::hostname, &dom::UrlParts::port,
    &dom::UrlParts::pathname, &dom::UrlParts::search, &dom::UrlParts::hash,     &dom::UrlParts::origin,
};

}  // namespace

PageLocation::PageLocation(WebBrowserObject* browser) : m_browser(browser) {}

WebBrowserObject& PageLocation::Browser() const { return *WebBrowserObject::From(m_browser.Get()); }

// The result code of CreateInstance is dropped, so a caller can learn of a failure only from the
// returned pointer.
com::ComPtr<IHTMLLocation> PageLocation::Create(WebBrowserObject* browser) {
  com::ComPtr<IHTMLLocation> location;
  com::ComObject<PageLocation>::CreateInstance(hostComModule(), nullptr, IID_IHTMLLocation,
                                               location.ReleaseAndGetVoidAddress(), browser);
  return location;
}

std::span<const dom::DispatchMember> PageLocation::Members() { return kMembers; }

HRESULT PageLocation::put_href(BSTR href) {
  if (href == nullptr || SysStringLen(href) == 0) return E_INVALIDARG;
  Browser().NavigateFromPage({dom::ToText(href)});
  return S_OK;
}

// A null address means that the script gave no argument. The history step is the only difference
// between assign and replace.
HRESULT PageLocation::Navigate(const VARIANT* address, HistoryStep how) {
  if (address == nullptr) return DISP_E_PARAMNOTOPTIONAL;
  Browser().NavigateFromPage({dom::ToText(*address), how});
  return S_OK;
}

HRESULT PageLocation::NavigateToFragment(const VARIANT* fragment) {
  if (fragment == nullptr) return DISP_E_PARAMNOTOPTIONAL;
  std::u16string hash = dom::ToText(*fragment);
  if (hash.starts_with(u'#')) hash.erase(0, 1);
  const std::u16string& shown = Browser().location();
  Browser().NavigateFromPage({shown.substr(0, shown.find(u'#')) + u"#" + hash});
  return S_OK;
}

HRESULT PageLocation::get_href(BSTR* href) { return m_browser->get_LocationURL(href); }

// The flag is ignored, so a forced reload and a plain one are the same Refresh.
HRESULT PageLocation::reload(VARIANT_BOOL) { return m_browser->Refresh(); }

HRESULT PageLocation::toString(BSTR* text) { return get_href(text); }

HRESULT PageLocation::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  // Handled before the switch, whose default branch only reads address parts.
  if (id == kHash && (flags & DISPATCH_PROPERTYPUT)) return NavigateToFragment(dom::PutValue(params));
  switch (id) {
    case kHref:
      if (flags & DISPATCH_PROPERTYPUT) return Navigate(dom::PutValue(params), HistoryStep::Add());
      // Reading href gives the same text as calling toString.
      [[fallthrough]];
    case kToString: {
      BSTR href = nullptr;
      const HRESULT hr = get_href(&href);
      if (FAILED(hr)) return hr;
      const HRESULT returned = dom::ReturnText(std::u16string_view(dom::ToText(href)), result);
      SysFreeString(href);
      return returned;
    }
    case kAssign:
      return Navigate(dom::Argument(params, 0), HistoryStep::Add());
    case kReplace:
      return Navigate(dom::Argument(params, 0), HistoryStep::Replace());
    case kReload:
      return reload(VARIANT_FALSE);
    default: {
      const std::size_t part = static_cast<std::size_t>(id - kFirstPart);
      // An id below kFirstPart wraps to a huge index and is refused by its own test. Id 9 gives
      // index 3, the port; id 14 gives 8, one past the table, and is refused too.
      if (id < kFirstPart || part >= std::size(kParts)) return DISP_E_MEMBERNOTFOUND;
      BSTR href = nullptr;
      const HRESULT hr = get_href(&href);
      if (FAILED(hr)) return hr;
      const dom::UrlParts parts = dom::SplitUrl(WideToUtf8(dom::ToText(href)));
      // The parts are strings of their own by now, so the BSTR can go before one of them is
      // returned.
      SysFreeString(href);
      return dom::ReturnText(std::u16string_view(Utf8ToWide(parts.*kParts[part])), result);
    }
  }
}

}  // namespace ombrix::host
