/*
 * Finds the text of an external script in what the browser has already stored. One function judges
 * from an element's attributes whether it is JavaScript, another gives the document's base
 * address, and the third joins that base with a src and looks the result up in the URL cache. The
 * helpers report failure as false, zero or a null pointer, so no COM or WinINet error code reaches
 * a caller. Nothing is remembered between calls.
 */
#include "addon/panel/script_source.h"

#include <array>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"
#include "platform/base/text_case.h"
#include "platform/com/variant.h"
#include "platform/framework/com_bstr.h"
#include "platform/inet/wininet.h"

namespace {

using ombrix::com::ComPtr;
using ombrix::EqualsIgnoringCase;
using ombrix::StartsWithIgnoringCase;

// Counted in characters, not bytes. A joined address that does not fit makes the join fail, and
// the script then counts as not found.
constexpr DWORD kCombinedUrlLength = 2084;

constexpr std::array<std::u16string_view, 3> kJavaScriptTypes = {u"text/javascript", u"text/jscript",
                                                                 u"text/ecmascript"};
constexpr std::array<std::u16string_view, 2> kJavaScriptLanguages = {u"javascript", u"jscript"};

ComPtr<IHTMLBaseElement> FirstBaseElement(IHTMLDocument2* document) {
  ComPtr<IHTMLDocument3> document3;
  if (FAILED(document->QueryInterface(IID_PPV_ARGS(document3.ReleaseAndGetAddressOf()))) || !document3) return nullptr;
  ComPtr<IHTMLElementCollection> bases;
  if (FAILED(document3->getElementsByTagName(CComBSTR(u"BASE"), bases.ReleaseAndGetAddressOf())) || !bases)
    return nullptr;
  LONG count = 0;
  if (FAILED(bases->get_length(&count)) || count < 1) return nullptr;
  // The collection takes its index as a VARIANT. The same zero is passed as name and index, and
  // the count test above has shown that item 0 exists. A VT_I4 value owns nothing, so it needs no
  // VariantClear.
  VARIANT first;
  VariantInit(&first);
  first.vt = VT_I4;
  first.lVal = 0;
  ComPtr<IDispatch> item;
  if (FAILED(bases->item(first, first, item.ReleaseAndGetAddressOf())) || !item) return nullptr;
  ComPtr<IHTMLBaseElement> base;
  // The result goes unchecked because a failed query leaves the pointer null, which the caller
  // already takes to mean that there is no BASE element.
  item->QueryInterface(IID_PPV_ARGS(base.ReleaseAndGetAddressOf()));
  return base;
}

bool CombineScriptUrl(const std::u16string& base, const std::u16string& src, std::u16string& url) {
  std::vector<WCHAR> buffer(kCombinedUrlLength);
  DWORD length = kCombinedUrlLength;
  if (!InternetCombineUrlW(base.c_str(), src.c_str(), buffer.data(), &length, ICU_NO_ENCODE)) return false;
  // On success length has changed from the buffer's capacity to the number of characters written,
  // without the NUL.
  url.assign(buffer.data(), length);
  return true;
}

// The opened cache stream, unlocked when it goes.
class CacheStream {
 public:
  explicit CacheStream(HANDLE stream) : m_stream(stream) {}
  ~CacheStream() {
    if (m_stream) UnlockUrlCacheEntryStream(m_stream, 0);
  }
  // A copy would unlock the same stream a second time.
  CacheStream(const CacheStream&) = delete;
  CacheStream& operator=(const CacheStream&) = delete;
  HANDLE get() const { return m_stream; }

 private:
  HANDLE m_stream;
};

// The size of the entry information the cache asks for; 0 when the address is not cached.
DWORD EntryInfoSize(const std::u16string& url) {
  DWORD size = 0;
  // Called without a buffer, so the expected outcome is a failure that puts the needed byte count
  // in size. The error code must be read before probe is destroyed, since unlocking could change
  // it.
  CacheStream probe(RetrieveUrlCacheEntryStreamW(url.c_str(), nullptr, &size, FALSE, 0));
  if (probe.get() || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
  return size;
}

bool ReadCachedText(const std::u16string& url, std::u16string& out) {
  const DWORD infoSize = EntryInfoSize(url);
  if (infoSize == 0) return false;
  std::vector<unsigned char> infoBuffer(infoSize);
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(infoBuffer.data());
  DWORD size = infoSize;
  CacheStream stream(RetrieveUrlCacheEntryStreamW(url.c_str(), info, &size, FALSE, 0));
  if (!stream.get()) return false;
  // An empty entry is a success. out is left alone here and is empty because FetchScriptSource
  // cleared it.
  if (info->dwSizeLow == 0) return true;
  // The extra byte keeps room for the NUL: read is at most dwSizeLow, so bytes[read] stays inside
  // the vector.
  std::vector<char> bytes(std::size_t{info->dwSizeLow} + 1, '\0');
  DWORD read = info->dwSizeLow;
  if (!ReadUrlCacheEntryStream(stream.get(), 0, bytes.data(), &read, 0)) return false;
  bytes[read] = '\0';
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), -1, nullptr, 0);
  if (length <= 1) return true;
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), -1, text.data(), length);
  // With -1 as the input length the count includes the NUL: "abc" gives 4, and the text is cut
  // back to 3.
  text.resize(static_cast<std::size_t>(length) - 1);
  out = std::move(text);
  return true;
}

}  // namespace

// A type that is given decides alone: "text/plain" with language "javascript" is refused. Without
// a type, "JavaScript1.2" passes because the language is matched by its beginning.
bool IsJavaScriptScript(std::u16string_view type, std::u16string_view language) {
  if (!type.empty()) {
    for (const auto accepted : kJavaScriptTypes)
      if (EqualsIgnoringCase(type, accepted)) return true;
    return false;
  }
  if (language.empty()) return true;
  for (const auto accepted : kJavaScriptLanguages)
    if (StartsWithIgnoringCase(language, accepted)) return true;
  return false;
}

bool GetDocumentBaseUrl(IHTMLDocument2* document, std::u16string& out) {
  out.clear();
  if (ComPtr<IHTMLBaseElement> base = FirstBaseElement(document)) {
    CComBSTR href;
    // A BASE element without an href does not end the search; the document's own URL is tried
    // next.
    if (SUCCEEDED(base->get_href(&href)) && href.Length() > 0) {
      out = href.View();
      return true;
    }
  }
  CComBSTR url;
  if (SUCCEEDED(document->get_URL(&url)) && url.Length() > 0) {
    out = url.View();
    return true;
  }
  return false;
}

bool FetchScriptSource(const std::u16string& base, const std::u16string& src, std::u16string& out) {
  out.clear();
  try {
    std::u16string url;
    return CombineScriptUrl(base, src, url) && ReadCachedText(url, out);
  } catch (...) {
    out.clear();
    return false;
  }
}
