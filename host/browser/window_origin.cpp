/*
 * Reduces an address to an origin string that can be compared, and fills in the error reported
 * when access is denied.
 */
#include "host/browser/window_origin.h"

#include "host/browser/local_resource_policy.h"

namespace ombrix::host {
namespace {

// Changes A to Z only, so the result does not depend on the locale.
std::u16string Lowered(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return lowered;
}

}  // namespace

std::optional<std::u16string> OriginOf(std::u16string_view url) {
  const std::u16string scheme = SchemeOf(url);
  if (scheme == u"file") return u"file:";
  if (scheme != u"http" && scheme != u"https") return std::nullopt;
  std::u16string_view rest = url.substr(scheme.size() + 1);
  if (!rest.starts_with(u"//")) return std::nullopt;
  rest = rest.substr(2);
  rest = rest.substr(0, rest.find_first_of(u"/?#"));
  rest = rest.substr(rest.find(u'@') == std::u16string_view::npos ? 0 : rest.find(u'@') + 1);
  // The last colon starts a port unless a ] follows it: [::1] has no port, while [::1]:8080 splits
  // into [::1] and 8080.
  const std::size_t colon = rest.rfind(u':');
  const bool hasPort = colon != std::u16string_view::npos && rest.find(u']', colon) == std::u16string_view::npos;
  const std::u16string host = Lowered(hasPort ? rest.substr(0, colon) : rest);
  // A missing or empty port becomes the scheme's default, so an https address without a port and
  // one with :443 give the same origin.
  const std::u16string port = hasPort && colon + 1 < rest.size() ? std::u16string(rest.substr(colon + 1))
                                                                  : (scheme == u"https" ? u"443" : u"80");
  return scheme + u"://" + host + u":" + port;
}

HRESULT PermissionDenied(EXCEPINFO* exception) {
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    // The returned DISP_E_EXCEPTION tells the caller to read these fields, and the two strings are
    // then the caller's to free.
    exception->scode = E_ACCESSDENIED;
    exception->bstrSource = SysAllocString(u"window");
    exception->bstrDescription = SysAllocString(u"Permission denied");
  }
  return DISP_E_EXCEPTION;
}

}  // namespace ombrix::host
