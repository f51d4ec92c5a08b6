/*
 * Converts GUIDs to and from the braced text form behind the global COM functions. Both output
 * styles, a caller's buffer and allocated memory, take their text from GuidToString, and the CLSID
 * and IID variants share one helper per direction.
 */
#include "platform/com/guid.h"

#include <algorithm>

#include "platform/base/winerror.h"
#include "platform/com/task_memory.h"

namespace ombrix::com {

std::u16string GuidToString(REFGUID guid) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string text;
  // 32 hex digits, four hyphens and two braces make 38 characters.
  text.reserve(38);
  auto put = [&text](unsigned long long value, int digits) {
    // Starts at the highest digit so that leading zeros are kept: 0x00AB with 4 digits gives
    // "00AB". The shift must be signed for the loop to end below 0.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kHex[(value >> shift) & 0xF]);
  };
  text.push_back(u'{');
  put(guid.Data1, 8);
  text.push_back(u'-');
  put(guid.Data2, 4);
  text.push_back(u'-');
  put(guid.Data3, 4);
  text.push_back(u'-');
  put(guid.Data4[0], 2);
  put(guid.Data4[1], 2);
  text.push_back(u'-');
  for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
  text.push_back(u'}');
  return text;
}

namespace {

HRESULT StringFromGuidAllocated(REFGUID guid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  std::u16string value = GuidToString(guid);
  // The extra character is the terminator; the caller frees the buffer with CoTaskMemFree.
  auto* buffer = static_cast<LPOLESTR>(CoTaskMemAlloc((value.size() + 1) * sizeof(OLECHAR)));
  if (!buffer) {
    *text = nullptr;
    return E_OUTOFMEMORY;
  }
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  *text = buffer;
  return S_OK;
}

HRESULT GuidFromBracedString(LPCOLESTR text, GUID* guid) {
  if (!guid) return E_INVALIDARG;
  // Null text is not an error but stands for GUID_NULL.
  if (!text) {
    *guid = GUID_NULL;
    return S_OK;
  }
  std::u16string_view view(text);
  std::optional<GUID> parsed;
  // Only text of exactly the braced length reaches the parser; other lengths give CO_E_CLASSSTRING
  // and leave *guid unchanged.
  if (view.size() == 38) parsed = ParseGuid(view);
  if (!parsed) return CO_E_CLASSSTRING;
  *guid = *parsed;
  return S_OK;
}

}  // namespace
}  // namespace ombrix::com

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
  std::u16string text = ombrix::com::GuidToString(guid);
  // The terminator must fit as well, so 39 is the smallest usable cchMax and also the count
  // returned on success. A smaller buffer is left unwritten.
  if (!buffer || cchMax < static_cast<int>(text.size()) + 1) return 0;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<int>(text.size()) + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return ombrix::com::StringFromGuidAllocated(clsid, text); }

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return ombrix::com::StringFromGuidAllocated(iid, text); }

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) { return ombrix::com::GuidFromBracedString(text, clsid); }

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) { return ombrix::com::GuidFromBracedString(text, iid); }
