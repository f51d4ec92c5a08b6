/*
 * Serves late-bound calls by checking an interface description against a list of C++ methods once,
 * then translating each call into variants for the matching method. Create pairs member i with
 * method i and refuses a list that differs, so Invoke can rely on the two agreeing. Invoke finds
 * the binding, lets GatherArguments convert the caller's arguments, calls the invoker and turns
 * its outcome into a result or an exception record. OwnedVariants holds the converted arguments,
 * so an early return releases those already made.
 */
#include "platform/com/dispatch_table.h"

#include <optional>

#include "platform/com/number_text.h"
#include "platform/com/safearray.h"

namespace ombrix::com {
namespace {

// Accepts types that differ in name but share a representation inside a VARIANT, such as VT_R8 and
// VT_DATE, both doubles. Each pair holds in both directions, but pairs do not chain: VT_INT
// against VT_ERROR fails although each matches VT_I4.
bool Compatible(VARTYPE declared, VARTYPE native) {
  if (declared == native) return true;
  const auto pair = [&](VARTYPE a, VARTYPE b) { return (declared == a && native == b) || (declared == b && native == a); };
  return pair(VT_I4, VT_INT) || pair(VT_I2, VT_BOOL) || pair(VT_R8, VT_DATE) || pair(VT_UI4, VT_UINT) ||
         pair(VT_I4, VT_ERROR);
}

// Works per UTF-16 unit, so a character stored as a surrogate pair becomes two question marks.
std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

// Variants that the invocation owns, cleared when it ends.
class OwnedVariants {
 public:
  // The slots start out empty, so the destructor can also clear those that gathering never
  // reached.
  explicit OwnedVariants(std::size_t count) : m_values(count) {}
  ~OwnedVariants() {
    for (VARIANT& value : m_values) VariantClear(&value);
  }
  // A copy would hold the same strings and pointers, and both destructors would release them.
  OwnedVariants(const OwnedVariants&) = delete;
  OwnedVariants& operator=(const OwnedVariants&) = delete;
  VARIANT& operator[](std::size_t index) { return m_values[index]; }
  VARIANT* data() { return m_values.data(); }

 private:
  std::vector<VARIANT> m_values;
};

// Looks through one level of VT_BYREF | VT_VARIANT, because a caller may pass the marker by
// reference.
bool IsMissingMarker(const VARIANT& value) {
  const VARIANT* v = &value;
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND;
}

// VT_VARIANT is no target for VariantChangeType, so such a parameter takes a dereferenced copy of
// whatever came. Overflow and lack of memory keep their own codes: 70000 for a VT_I2 gives
// DISP_E_OVERFLOW. Other failures become DISP_E_TYPEMISMATCH.
HRESULT Coerce(const VARIANT& argument, VARTYPE declared, VARIANT* slot) {
  if (declared == VT_VARIANT) return VariantCopyInd(slot, &argument);
  HRESULT hr = VariantChangeType(slot, &argument, 0, declared);
  if (SUCCEEDED(hr) || hr == DISP_E_OVERFLOW || hr == E_OUTOFMEMORY) return hr;
  return DISP_E_TYPEMISMATCH;
}

// The remaining positional arguments, in call order, as a vector of VARIANT.
HRESULT GatherRemaining(const DISPPARAMS& params, UINT firstIndex, UINT count, VARIANT* slot) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, count);
  if (!array) return E_OUTOFMEMORY;
  // The slot takes the array before the elements are copied, so a copy that fails halfway leaves
  // the array to be freed with the slot.
  slot->vt = VT_ARRAY | VT_VARIANT;
  slot->parray = array;
  auto* elements = static_cast<VARIANT*>(array->pvData);
  for (UINT e = 0; e < count; ++e) {
    // rgvarg runs backwards, so the index falls while e rises. With a count of 0 it is not read,
    // and the result is an empty array.
    HRESULT hr = VariantCopyInd(&elements[e], &params.rgvarg[firstIndex - e]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Fills slots[k] with input parameter k, converted to its declared type.
HRESULT GatherArguments(const MemberDescription& member, const DISPPARAMS& params, OwnedVariants& slots,
                        UINT* argumentError) {
  const std::size_t inputs = member.InputCount();
  const bool put = member.kind == MemberKind::PropertyPut;
  // Parameters that positional or named arguments may fill; a vararg array takes the rest.
  const std::size_t fixed = member.vararg ? inputs - 1 : inputs;
  // source[k] is the index in rgvarg of the argument for parameter k, or empty while none is
  // found. Named arguments claim their places first, then positional ones, and conversion starts
  // only when the assignment is complete.
  std::vector<std::optional<UINT>> source(inputs);
  const UINT named = params.cNamedArgs;
  for (UINT n = 0; n < named; ++n) {
    const DISPID id = params.rgdispidNamedArgs[n];
    std::size_t target = 0;
    // The value of a put is its last input. It can be named only through DISPID_PROPERTYPUT, as
    // the range check below stops one short of it.
    if (id == DISPID_PROPERTYPUT && put) {
      target = inputs - 1;
    } else if (id >= 0 && static_cast<std::size_t>(id) < (put ? inputs - 1 : fixed)) {
      target = static_cast<std::size_t>(id);
    } else {
      return DISP_E_PARAMNOTFOUND;
    }
    if (source[target]) return DISP_E_PARAMNOTFOUND;
    source[target] = n;
  }
  UINT positional = params.cArgs - named;
  // A put's value may also come as the last positional argument.
  if (put && !source[inputs - 1] && positional > 0) {
    // Named arguments occupy the front of rgvarg, so the last positional one sits at index named.
    // For a put with one index and no names, cArgs is 2: rgvarg[0] is the value and rgvarg[1] the
    // index.
    source[inputs - 1] = named;
    --positional;
  }
  const std::size_t positionalSlots = put ? inputs - 1 : fixed;
  if (!member.vararg && positional > positionalSlots) return DISP_E_BADPARAMCOUNT;
  for (std::size_t k = 0; k < positional && k < positionalSlots; ++k) {
    // A parameter already claimed by name cannot be given by position as well.
    if (source[k]) return DISP_E_PARAMNOTFOUND;
    source[k] = params.cArgs - 1 - static_cast<UINT>(k);
  }
  for (std::size_t k = 0; k < (put ? inputs : fixed); ++k) {
    const ParameterDescription& parameter = member.parameters[k];
    if (!source[k]) {
      // Without named arguments a gap means that too few were passed; with them the count proves
      // nothing, so the error speaks of the parameter.
      if (!parameter.optional) return named == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
      slots[k].vt = VT_ERROR;
      slots[k].scode = DISP_E_PARAMNOTFOUND;
      continue;
    }
    const VARIANT& argument = params.rgvarg[*source[k]];
    // An explicit missing marker counts as omission, so a required parameter refuses it before any
    // conversion.
    HRESULT hr = !parameter.optional && IsMissingMarker(argument) ? DISP_E_PARAMNOTOPTIONAL
                                                                  : Coerce(argument, parameter.type, &slots[k]);
    if (FAILED(hr)) {
      // Reports the index in rgvarg, not the parameter's position.
      if (argumentError) *argumentError = *source[k];
      return hr;
    }
  }
  if (member.vararg) {
    const UINT remaining = positional > fixed ? positional - static_cast<UINT>(fixed) : 0;
    // With one fixed parameter and four positional arguments, remaining is 3 and firstIndex 2, so
    // the array takes rgvarg[2], [1] and [0]. When nothing remains, firstIndex may wrap around,
    // which does no harm because GatherRemaining then reads no argument.
    const UINT firstIndex = params.cArgs - 1 - static_cast<UINT>(fixed);
    return GatherRemaining(params, firstIndex, remaining, &slots[inputs - 1]);
  }
  return S_OK;
}

}  // namespace

HRESULT DispatchTable::Create(std::shared_ptr<const InterfaceDescription> description,
                              std::span<const NativeMethod> methods, std::unique_ptr<const DispatchTable>* table,
                              std::string* problem) {
  if (!description || !table) return E_INVALIDARG;
  const auto fail = [problem](std::string text) {
    if (problem) *problem = std::move(text);
    return TYPE_E_TYPEMISMATCH;
  };
  const auto& members = description->members;
  if (!description->dispatchable) return fail("interface " + Narrow(description->name) + " is not a dispatch interface");
  if (methods.size() != members.size()) {
    return fail("interface " + Narrow(description->name) + " declares " + std::to_string(members.size()) +
                " members, " + std::to_string(methods.size()) + " methods are bound");
  }
  std::vector<Binding> bindings;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberDescription& member = members[i];
    const auto& declared = member.parameters;
    const auto& native = methods[i].parameters;
    const std::string where = "member " + Narrow(member.name) + " (position " + std::to_string(i + 1) + ")";
    if (declared.size() != native.size()) {
      return fail(where + " declares " + std::to_string(declared.size()) + " parameters, its method takes " +
                  std::to_string(native.size()));
    }
    for (std::size_t p = 0; p < declared.size(); ++p) {
      // Besides the type, the result flag must agree, since Invoke passes the result by a separate
      // pointer and not through the argument slots.
      if (declared[p].retval != native[p].result || !Compatible(declared[p].type, native[p].type))
        return fail(where + ": parameter " + Narrow(declared[p].name) + " does not match its method's parameter");
    }
    // The binding points into the description's member list; the table shares ownership of the
    // description, which keeps that pointer valid.
    bindings.push_back(Binding{&member, methods[i].invoke});
  }
  table->reset(new DispatchTable(std::move(description), std::move(bindings)));
  return S_OK;
}

HRESULT DispatchTable::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) const {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return MapNamesToIds(*m_description, names, count, ids);
}

const DispatchTable::Binding* DispatchTable::Find(DISPID member, WORD flags) const {
  // A property's get and put can share one id, so an id match of the wrong kind continues the
  // search. Put flags take precedence over the others, and PROPERTYPUTREF looks for the same kind
  // as PROPERTYPUT. METHOD combined with PROPERTYGET accepts whichever of the two comes first.
  for (const Binding& binding : m_bindings) {
    if (binding.member->id != member) continue;
    const MemberKind kind = binding.member->kind;
    const bool wanted = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
                            ? kind == MemberKind::PropertyPut
                            : ((flags & DISPATCH_METHOD) && kind == MemberKind::Method) ||
                                  ((flags & DISPATCH_PROPERTYGET) && kind == MemberKind::PropertyGet);
    if (wanted) return &binding;
  }
  return nullptr;
}

HRESULT DispatchTable::Invoke(void* object, DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argumentError) const {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!params || (params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs && !params->rgdispidNamedArgs))
    return E_INVALIDARG;
  const Binding* binding = Find(member, flags);
  if (!binding) return DISP_E_MEMBERNOTFOUND;
  const MemberDescription& description = *binding->member;
  // Sized by all parameters, the result included, so that slot k is parameter k; the result's own
  // slot stays empty.
  OwnedVariants arguments(description.parameters.size());
  HRESULT hr = GatherArguments(description, *params, arguments, argumentError);
  if (FAILED(hr)) return hr;
  VARIANT value;
  // The type is set beforehand because the method writes only the payload. A VT_VARIANT result is
  // a whole VARIANT, whose type the method sets itself.
  if (description.HasResult() && description.parameters.back().type != VT_VARIANT)
    value.vt = description.parameters.back().type;
  hr = binding->invoke(object, arguments.data(), &value);
  if (FAILED(hr)) {
    // Releases whatever the method stored before it failed, as the caller gets no result in that
    // case.
    VariantClear(&value);
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = hr;
    }
    return DISP_E_EXCEPTION;
  }
  // The assignment hands the value's ownership to the caller, so it is not cleared afterwards; a
  // caller that wants no result leaves it to be released here.
  if (result) {
    *result = value;
  } else {
    VariantClear(&value);
  }
  return S_OK;
}

}  // namespace ombrix::com
