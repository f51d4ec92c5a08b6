/*
 * Looks up automation members in a table the caller supplies, first from name to id and later from
 * id to entry. Names are compared ignoring ASCII case. Indexable objects also accept decimal
 * names, whose ids count up from kFirstIndexDispid.
 */
#include "host/dom/dispatch_members.h"

#include <optional>

namespace ombrix::dom {
namespace {

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<LONG> NumericName(std::u16string_view name) {
  // At most eight digits keeps the value within 99999999, so it can't overflow a LONG. Leading
  // zeros are accepted: "007" gives 7.
  if (name.empty() || name.size() > 8) return std::nullopt;
  LONG index = 0;
  for (const char16_t c : name) {
    if (c < u'0' || c > u'9') return std::nullopt;
    index = index * 10 + (c - u'0');
  }
  return index;
}

HRESULT FindMemberIds(std::span<const DispatchMember> members, bool indexable, LPOLESTR* names, UINT count,
                      DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i > 0 || names[i] == nullptr) {
      hr = DISP_E_UNKNOWNNAME;  // no named parameters
      // The loop goes on after a failure so that each entry of ids is filled in.
      continue;
    }
    const std::u16string_view name(names[i]);
    for (const DispatchMember& member : members) {
      if (SameNameIgnoringCase(member.name, name)) {
        ids[i] = member.id;
        break;
      }
    }
    // Table members come first; a name is tried as an index only when none of them has it.
    if (ids[i] == DISPID_UNKNOWN && indexable) {
      if (auto index = NumericName(name)) ids[i] = kFirstIndexDispid + *index;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// The result points into the caller's table and is valid only as long as that is.
const DispatchMember* FindMember(std::span<const DispatchMember> members, DISPID id) {
  for (const DispatchMember& member : members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

}  // namespace ombrix::dom
