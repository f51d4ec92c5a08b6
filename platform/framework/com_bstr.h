// CComBSTR, the class framework's owned BSTR: each method is the Sys* call it stands for.
// Lengths are the BSTR's own, so embedded NULs are kept.
#pragma once

#include <algorithm>
#include <string_view>
#include <memory>
#include <utility>

#include "platform/base/winerror.h"
#include "platform/com/bstr.h"

// Holds one BSTR in m_str and is responsible for freeing it. Assignments, Empty and Append replace
// the string through Attach, which frees the old one, while Detach and moves hand it on and leave
// null behind. A null m_str reads as an empty text in View, Length and comparisons, yet operator!
// still tells it apart from an allocated empty string.
class CComBSTR {
 public:
  CComBSTR() = default;
  CComBSTR(LPCOLESTR text) : m_str(SysAllocString(text)) {}
  CComBSTR(int length, LPCOLESTR text) : m_str(SysAllocStringLen(text, static_cast<UINT>(length))) {}
  CComBSTR(std::u16string_view text) : m_str(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
  CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& other) {
    if (this != std::addressof(other)) Attach(other.Copy());
    return *this;
  }
  CComBSTR& operator=(CComBSTR&& other) noexcept {
    if (this != std::addressof(other)) Attach(std::exchange(other.m_str, nullptr));
    return *this;
  }
  CComBSTR& operator=(LPCOLESTR text) {
    Attach(SysAllocString(text));
    return *this;
  }

  operator BSTR() const { return m_str; }
  bool operator!() const { return m_str == nullptr; }
  // The slot for an out parameter; the string held is freed first.
  BSTR* operator&() {
    Empty();
    return &m_str;
  }

  UINT Length() const { return SysStringLen(m_str); }
  UINT ByteLength() const { return SysStringByteLen(m_str); }
  std::u16string_view View() const { return std::u16string_view(m_str ? m_str : u"", Length()); }
  // A new BSTR with the same length and content, or null.
  BSTR Copy() const {
    // Copies by bytes because a BSTR may hold an odd number of them: for 5 bytes Length() is 2,
    // and a copy by characters would lose the last byte.
    return m_str ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(m_str), ByteLength()) : nullptr;
  }
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = Copy();
    // Null from Copy is a failure when there was a string to copy; a null string copies to null
    // with S_OK.
    return (*out || !m_str) ? S_OK : E_OUTOFMEMORY;
  }
  void Attach(BSTR text) {
    // Attaching the string already held must do nothing, or it would be freed and then kept.
    if (text == m_str) return;
    SysFreeString(m_str);
    m_str = text;
  }
  [[nodiscard]] BSTR Detach() { return std::exchange(m_str, nullptr); }
  void Empty() { Attach(nullptr); }

  HRESULT Append(std::u16string_view text) {
    const UINT length = Length();
    // The joined string is complete before Attach frees the old one, so text may be a view into
    // this very string. Appending "cde" to "ab" allocates 2 + 3 characters and writes "cde" at
    // offset 2. If the allocation fails, the old string stays.
    BSTR joined = SysAllocStringLen(nullptr, length + static_cast<UINT>(text.size()));
    if (!joined) return E_OUTOFMEMORY;
    std::copy_n(View().data(), length, joined);
    std::copy(text.begin(), text.end(), joined + length);
    Attach(joined);
    return S_OK;
  }
  HRESULT Append(LPCOLESTR text) { return text ? Append(std::u16string_view(text)) : S_OK; }
  HRESULT Append(const CComBSTR& other) { return Append(other.View()); }
  HRESULT AppendBSTR(BSTR text) { return Append(std::u16string_view(text ? text : u"", SysStringLen(text))); }
  CComBSTR& operator+=(const CComBSTR& other) {
    Append(other);
    return *this;
  }
  CComBSTR& operator+=(LPCOLESTR text) {
    Append(text);
    return *this;
  }

  friend bool operator==(const CComBSTR& a, const CComBSTR& b) { return a.View() == b.View(); }
  // The plain text ends at its first NUL, so a BSTR with an embedded NUL does not equal it; a null
  // b equals an empty or null string.
  friend bool operator==(const CComBSTR& a, LPCOLESTR b) { return a.View() == std::u16string_view(b ? b : u""); }

  BSTR m_str = nullptr;
};
