/*
 * Builds one text from the arguments of a script call. FormatArguments unwraps the single argument
 * object into an array, VariantArray reads its elements, and ArgumentFormatter walks the format
 * text and then appends what is left, converting each value with ValueToText. Variants read on the
 * way are copies, and the code that obtains one clears it.
 */
#include "addon/console/console_formatting.h"

#include <string_view>
#include <vector>

namespace {

constexpr DISPID kDispidArgumentArray = -2700;

// The five letters are equal in effect: each inserts the argument's text form, so %d with "abc"
// gives abc.
bool IsSubstitutionLetter(char16_t c) { return c == u'd' || c == u'f' || c == u'i' || c == u'o' || c == u's'; }

// The elements of a one-dimensional SAFEARRAY of VARIANT in storage order.
class VariantArray {
 public:
  explicit VariantArray(SAFEARRAY* array) : m_array(array) {
    LONG lower = 0;
    LONG upper = -1;
    if (array && SafeArrayGetDim(array) >= 1 && SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) &&
        SUCCEEDED(SafeArrayGetUBound(array, 1, &upper))) {
      m_lower = lower;
      // Bounds are inclusive: 0 to 2 gives 3 elements, 0 to -1 gives none.
      m_count = upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0;
    }
  }
  size_t size() const { return m_count; }
  // The element at index, or an empty variant when it cannot be read.
  VARIANT at(size_t index) const {
    VARIANT value;
    VariantInit(&value);
    LONG position = m_lower + static_cast<LONG>(index);
    if (FAILED(SafeArrayGetElement(m_array, &position, &value))) VariantInit(&value);
    return value;
  }

 private:
  SAFEARRAY* m_array;
  LONG m_lower = 0;
  size_t m_count = 0;
};

// Reads the argument array out of the script's argument object.
bool ReadArgumentArray(const VARIANT& argumentObject, VARIANT& array) {
  if (argumentObject.vt != VT_DISPATCH || !argumentObject.pdispVal) return false;
  DISPPARAMS none{};
  HRESULT hr = argumentObject.pdispVal->Invoke(kDispidArgumentArray, IID_NULL, LOCALE_SYSTEM_DEFAULT,
                                               DISPATCH_PROPERTYGET, &none, &array, nullptr, nullptr);
  return SUCCEEDED(hr) && (array.vt & VT_ARRAY) && array.parray;
}

// m_next is the shared cursor: Substitute moves it past the arguments it uses and Format continues
// from there. For "%s has %d", "box", 3, "left" the result is "box has 3 left".
class ArgumentFormatter {
 public:
  explicit ArgumentFormatter(const VariantArray& arguments) : m_arguments(arguments) {}

  std::u16string Format() {
    if (m_arguments.size() == 0) return {};
    const auto format = Convert(0);
    if (!format) return {};
    if (!Substitute(*format)) return m_text;
    for (; m_next < m_arguments.size(); ++m_next) {
      m_text += u' ';
      if (!Append(m_next)) break;
    }
    return m_text;
  }

 private:
  std::optional<std::u16string> Convert(size_t index) const {
    VARIANT value = m_arguments.at(index);
    auto text = ValueToText(value);
    VariantClear(&value);
    return text;
  }

  bool Append(size_t index) {
    auto text = Convert(index);
    if (!text) return false;
    m_text += *text;
    return true;
  }

  // Walks the format text; false when a substituted value failed to convert.
  bool Substitute(std::u16string_view format) {
    for (size_t i = 0; i < format.size();) {
      // A percent sign at the very end is plain text, so "100%" stays as it is.
      if (format[i] != u'%' || i + 1 == format.size()) {
        m_text += format[i++];
        continue;
      }
      const char16_t letter = format[i + 1];
      i += 2;
      if (!IsSubstitutionLetter(letter)) {
        // Both characters are kept and passed over, so "%%d" comes out unchanged and uses no
        // argument.
        m_text += u'%';
        m_text += letter;
      } else if (m_next < m_arguments.size()) {
        if (!Append(m_next++)) return false;
      } else {
        m_text += u"undefined";
      }
    }
    return true;
  }

  const VariantArray& m_arguments;
  size_t m_next = 1;
  std::u16string m_text;
};

}  // namespace

std::optional<std::u16string> ValueToText(const VARIANT& value) {
  // The stored length keeps embedded NULs, and a null BSTR counts as empty text.
  if (value.vt == VT_BSTR) return std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::nullopt;
  std::u16string result(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

std::optional<std::u16string> FormatArguments(SAFEARRAY* psarray) {
  const VariantArray outer(psarray);
  if (outer.size() != 1) return std::u16string();
  VARIANT argumentObject = outer.at(0);
  VARIANT array;
  VariantInit(&array);
  const bool read = ReadArgumentArray(argumentObject, array);
  VariantClear(&argumentObject);
  if (!read) {
    // The call may have stored a value that is not an array, so it is cleared here too.
    VariantClear(&array);
    return std::nullopt;
  }
  // The temporary VariantArray lives until the end of this statement, which ArgumentFormatter
  // needs because it keeps a reference.
  std::u16string text = ArgumentFormatter(VariantArray(array.parray)).Format();
  VariantClear(&array);
  return text;
}
