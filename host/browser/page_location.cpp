#include "host/browser/page_location.h"

#include <array>

#include "host/dom/automation_values.h"
#include "host/dom/url_parts.h"
#include "platform/base/text_conversion.h"
#include "host/script/host_com_module.h"
#include "platform/com/variant.h"

namespace ombrix::host {
namespace {

enum MemberId : DISPID { kHref = 1, kAssign, kReload, kToString, kFirstPart };

constexpr std::array kMembers = {
    dom::DispatchMember{u"href", kHref, false},
    dom::DispatchMember{u"assign", kAssign, true},
    dom::DispatchMember{u"replace", kAssign, true},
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

// The address parts in the order of the members from kFirstPart on.
constexpr std::string dom::UrlParts::*kParts[] = {
    &dom::UrlParts::protocol, &dom::UrlParts::host,   &dom::UrlParts::hostname, &dom::UrlParts::port,
    &dom::UrlParts::pathname, &dom::UrlParts::search, &dom::UrlParts::hash,     &dom::UrlParts::origin,
};

}  // namespace

com::ComPtr<IHTMLLocation> PageLocation::Create(IWebBrowser2* browser) {
  com::ComPtr<IHTMLLocation> location;
  com::ComObject<PageLocation>::CreateInstance(hostComModule(), nullptr, IID_IHTMLLocation,
                                               location.ReleaseAndGetVoidAddress(), browser);
  return location;
}

std::span<const dom::DispatchMember> PageLocation::Members() { return kMembers; }

HRESULT PageLocation::put_href(BSTR href) { return m_browser->Navigate(href, nullptr, nullptr, nullptr, nullptr); }

HRESULT PageLocation::get_href(BSTR* href) { return m_browser->get_LocationURL(href); }

HRESULT PageLocation::reload(VARIANT_BOOL) { return m_browser->Refresh(); }

HRESULT PageLocation::toString(BSTR* text) { return get_href(text); }

HRESULT PageLocation::InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  const auto navigate = [&](const VARIANT* value) -> HRESULT {
    if (value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
    BSTR href = SysAllocString(dom::ToText(*value).c_str());
    const HRESULT hr = put_href(href);
    SysFreeString(href);
    return hr;
  };
  switch (id) {
    case kHref:
      if (flags & DISPATCH_PROPERTYPUT) return navigate(dom::PutValue(params));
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
      return navigate(dom::Argument(params, 0));
    case kReload:
      return reload(VARIANT_FALSE);
    default: {
      const std::size_t part = static_cast<std::size_t>(id - kFirstPart);
      if (id < kFirstPart || part >= std::size(kParts)) return DISP_E_MEMBERNOTFOUND;
      BSTR href = nullptr;
      const HRESULT hr = get_href(&href);
      if (FAILED(hr)) return hr;
      const dom::UrlParts parts = dom::SplitUrl(WideToUtf8(dom::ToText(href)));
      SysFreeString(href);
      return dom::ReturnText(std::u16string_view(Utf8ToWide(parts.*kParts[part])), result);
    }
  }
}

}  // namespace ombrix::host
