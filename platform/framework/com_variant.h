// CComVariant, the class framework's owned VARIANT: each method is the Variant* call it
// stands for; destruction is VariantClear.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/framework/com_bstr.h"

// Adds ownership to VARIANT without adding fields. Constructors from plain values set vt together
// with the union member it selects, since VariantClear relies on vt to know what to free. Copies
// go through VariantCopy, which duplicates strings and adds references; moves, Attach and Detach
// transfer the raw value and reset the source, so that one side alone frees it.
class CComVariant : public VARIANT {
 public:
  CComVariant() = default;
  CComVariant(const VARIANT& other) { VariantCopy(this, &other); }
  // VariantCopy clears its destination first, so the base has to be a valid empty VARIANT by then.
  CComVariant(const CComVariant& other) : VARIANT() { VariantCopy(this, &other); }
  CComVariant(CComVariant&& other) noexcept : VARIANT(other) { static_cast<VARIANT&>(other) = VARIANT{}; }
  CComVariant(LPCOLESTR text) { SetString(SysAllocString(text), text != nullptr); }
  CComVariant(const CComBSTR& text) { SetString(text.Copy(), text.m_str != nullptr); }
  CComVariant(const char*) = delete;  // a narrow text would otherwise become a boolean
  CComVariant(bool value) {
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // Type matters for VT_ERROR alone: (5, VT_I2) still gives a VT_I4 holding 5.
  CComVariant(LONG value, VARTYPE type = VT_I4) {
    vt = type == VT_ERROR ? VT_ERROR : VT_I4;
    lVal = value;
  }
  CComVariant(SHORT value) {
    vt = VT_I2;
    iVal = value;
  }
  CComVariant(ULONG value) {
    vt = VT_UI4;
    ulVal = value;
  }
  CComVariant(FLOAT value) {
    vt = VT_R4;
    fltVal = value;
  }
  // A date is also a double, so VT_DATE changes the tag and not the stored number.
  CComVariant(DOUBLE value, VARTYPE type = VT_R8) {
    vt = type == VT_DATE ? VT_DATE : VT_R8;
    dblVal = value;
  }
  CComVariant(IDispatch* object) {
    vt = VT_DISPATCH;
    pdispVal = object;
    // Balances the Release that VariantClear makes later.
    if (object) object->AddRef();
  }
  CComVariant(IUnknown* object) {
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object) object->AddRef();
  }
  ~CComVariant() { VariantClear(this); }

  CComVariant& operator=(const CComVariant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  CComVariant& operator=(const VARIANT& other) {
    VariantCopy(this, &other);
    return *this;
  }
  CComVariant& operator=(CComVariant&& other) noexcept {
    if (this != &other) {
      // Frees the old string or reference before its bits are overwritten.
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      static_cast<VARIANT&>(other) = VARIANT{};
    }
    return *this;
  }

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* source) { return VariantCopy(this, source); }
  // Takes over the value of source, which is left VT_EMPTY.
  HRESULT Attach(VARIANT* source) {
    if (!source) return E_INVALIDARG;
    HRESULT hr = Clear();
    // The value stays with source when this cannot be cleared.
    if (FAILED(hr)) return hr;
    static_cast<VARIANT&>(*this) = *source;
    *source = VARIANT{};
    return S_OK;
  }
  // Hands the value to dest (cleared first) and leaves this VT_EMPTY.
  HRESULT Detach(VARIANT* dest) {
    if (!dest) return E_POINTER;
    // dest must be an initialised VARIANT, because clearing reads its vt.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) return hr;
    *dest = *this;
    static_cast<VARIANT&>(*this) = VARIANT{};
    return S_OK;
  }
  // Converts in place, or from source into this.
  HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
    // The same VARIANT may be both source and destination for VariantChangeType.
    return VariantChangeType(this, source ? source : this, 0, type);
  }

 private:
  void SetString(BSTR text, bool wanted) {
    // Null has two meanings here: no text was given, which becomes a null VT_BSTR, or the
    // allocation failed, which is kept as VT_ERROR with E_OUTOFMEMORY.
    if (wanted && !text) {
      vt = VT_ERROR;
      scode = E_OUTOFMEMORY;
      return;
    }
    vt = VT_BSTR;
    bstrVal = text;
  }
};
