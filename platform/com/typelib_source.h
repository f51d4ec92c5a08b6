// The interface-definition source of a type library, as a module carries it in its
// "TYPELIB" resource, and its parser. The language is a small subset of the usual IDL:
//
//   // comments run to the end of the line; /* block comments */ too
//   [uuid(4F0E6C6A-1D5B-4A57-9E3B-2C5B7F7C9A10), version(1.0), helpstring("Sample 1.0 Library")]
//   library SampleLib
//   {
//     importlib("stdole2.tlb");                 // accepted and ignored
//
//     [object, uuid(...), dual, oleautomation, helpstring("ISample Interface")]
//     interface ISample : IDispatch
//     {
//       [id(1), helpstring("method Say")] HRESULT Say([in] BSTR text, [in, optional] VARIANT how);
//       [id(2), vararg] HRESULT Log([in] VARIANT level, [in] SAFEARRAY(VARIANT) psarray);
//       [id(100), propget] HRESULT Name([out, retval] BSTR* pVal);
//       [id(100), propput] HRESULT Name([in] BSTR newVal);
//     };
//
//     [uuid(...), helpstring("Sample Class")]
//     coclass Sample
//     {
//       [default] interface ISample;
//     };
//   };
//
// Interfaces may also stand before the library block; every interface of the source belongs
// to the library. Attributes:
//   library    uuid (required), version(major.minor), helpstring, lcid(n)
//   interface  uuid (required), helpstring, dual, object, oleautomation, nonextensible,
//              hidden, pointer_default(...); the base is IDispatch or IUnknown
//   method     id(n) (required), propget, propput, vararg, helpstring, hidden, restricted
//   parameter  in, out, retval, optional
//   coclass    uuid (required), helpstring, version, noncreatable; its interfaces may be
//              marked default and source
// Methods return HRESULT. Parameter types: VARIANT, BSTR, long, int, short, double, float,
// VARIANT_BOOL, DATE, SCODE, unsigned long, BYTE, IDispatch*, IUnknown*, SAFEARRAY(VARIANT);
// an [out, retval] parameter is the last one and has one more '*'. [optional] parameters are
// VARIANTs. A vararg method's last [in] parameter is SAFEARRAY(VARIANT) and receives all
// remaining arguments. A propget has an [out, retval] parameter; a propput has no retval.
// Dispatch ids are unique within an interface except for a propget/propput pair of one name.
// A parse error names the line where it was found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/dispatch.h"

namespace ombrix::com {

struct ParameterDescription {
  std::u16string name;
  VARTYPE type = VT_EMPTY;  // VT_ARRAY | VT_VARIANT for SAFEARRAY(VARIANT)
  bool optional = false;
  bool retval = false;  // [out, retval]: the member's result
};

enum class MemberKind { Method, PropertyGet, PropertyPut };

struct MemberDescription {
  std::u16string name;
  DISPID id = 0;
  MemberKind kind = MemberKind::Method;
  bool vararg = false;
  std::u16string helpString;
  std::vector<ParameterDescription> parameters;  // in declaration order, retval last

  // The [in] parameters, retval excluded.
  std::size_t InputCount() const { return parameters.size() - (HasResult() ? 1 : 0); }
  bool HasResult() const { return !parameters.empty() && parameters.back().retval; }
};

struct InterfaceDescription {
  std::u16string name;
  IID iid{};
  std::u16string helpString;
  bool dual = false;
  bool dispatchable = false;  // derives from IDispatch
  std::vector<MemberDescription> members;  // in declaration (virtual-table) order

  // The first member of that name (compared without case) or id; null when there is none.
  const MemberDescription* FindMember(std::u16string_view name) const;
  const MemberDescription* FindMember(DISPID id) const;
};

// GetIDsOfNames over an interface description: names[0] a member, the others its parameters
// (their ids are their positions). Unknown names get DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
HRESULT MapNamesToIds(const InterfaceDescription& description, LPOLESTR* names, UINT count, DISPID* ids);

struct CoclassInterface {
  std::u16string name;
  bool isDefault = false;
  bool isSource = false;
};

struct CoclassDescription {
  std::u16string name;
  CLSID clsid{};
  std::u16string helpString;
  std::vector<CoclassInterface> interfaces;
};

struct LibraryDescription {
  std::u16string name;
  GUID libid{};
  WORD majorVersion = 0;
  WORD minorVersion = 0;
  LCID lcid = 0;
  std::u16string helpString;
  std::vector<InterfaceDescription> interfaces;
  std::vector<CoclassDescription> coclasses;

  const InterfaceDescription* FindInterface(REFIID iid) const;
};

struct TypeLibrarySourceError {
  int line = 0;
  std::string message;  // "line N: ..."
};

struct TypeLibraryParseResult {
  std::optional<LibraryDescription> library;
  TypeLibrarySourceError error;  // when there is no library
};

// Source text in UTF-8 (or plain ASCII).
TypeLibraryParseResult ParseTypeLibrarySource(std::string_view source);

}  // namespace ombrix::com
