// A model of the HTML tree builder's stack of open elements, as far as its depth goes: which
// elements a start or end tag closes. Every question is answered in constant time (amortised),
// so that a scan of a page with it stays linear however deep the page nests.
// An entry may be "flattened": open in the model but already closed in the markup the parser
// sees, so that its own end tag must be dropped. Flattened entries take part in no scope.
// An entry that the adoption agency took off the stack stays as a hole (positions stay valid).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrix::dom {

class OpenElementStack {
 public:
  using Position = std::ptrdiff_t;
  static constexpr Position kNone = -1;

  // What an element is to the tree builder's scope rules (one bit each).
  enum Role : unsigned {
    kSpecial = 1u << 0,      // ends the search of "any other end tag"
    kListStop = 1u << 1,     // special, but not address, div or p: ends the search for an li, dd or dt
    kScope = 1u << 2,        // bounds "in scope"
    kButtonScope = 1u << 3,  // bounds "in button scope" besides kScope
    kListScope = 1u << 4,    // bounds "in list item scope" besides kScope
    kTableScope = 1u << 5,   // bounds "in table scope"
    kForeignRoot = 1u << 6,  // svg, math
    kHtmlPoint = 1u << 7,    // where HTML content goes on inside foreign content
  };
  static unsigned RolesOf(std::string_view name);

  std::size_t size() const { return m_entries.size(); }  // holes included
  std::size_t Depth() const { return m_entries.size() - m_holes; }
  Position Push(std::string name, bool flattened);
  // Pops every entry from position on.
  void PopFrom(Position position);
  // The adoption agency: the formatting element at position leaves the stack and a copy of it
  // opens on top (where it is as deep as it was); returns the copy's position.
  Position Reopen(Position position);

  // Each push gets its own serial, so that a position remembered elsewhere can be checked.
  std::uint64_t SerialAt(Position position) const { return m_entries[position].serial; }
  bool IsOpen(Position position, std::uint64_t serial) const;
  // A number the caller keeps with an entry.
  void SetNote(Position position, std::size_t note) { m_entries[position].note = note; }
  std::size_t NoteAt(Position position) const { return m_entries[position].note; }

  const std::string& NameAt(Position position) const { return m_entries[position].name; }
  bool IsFlattened(Position position) const { return m_entries[position].flattened; }
  // The topmost open element of that name (flattened or not), or kNone.
  Position Nearest(std::string_view name) const;
  // The topmost element that is not flattened and has one of roles, or kNone.
  Position NearestWith(unsigned roles) const;
  // Whether no element above position has one of roles (the element itself may).
  bool InScope(Position position, unsigned roles) const { return position >= NearestWith(roles); }
  bool InForeignContent() const { return NearestWith(kForeignRoot) > NearestWith(kHtmlPoint); }

 private:
  static constexpr std::size_t kRoleCount = 8;
  void ForgetName(const std::string& name);  // its nearest entry leaves the index
  struct Entry {
    std::string name;
    bool flattened;
    unsigned roles;
    std::uint64_t serial;
    bool hole = false;
    std::size_t note = 0;
  };
  std::vector<Entry> m_entries;
  std::size_t m_holes = 0;
  std::uint64_t m_serials = 0;
  std::unordered_map<std::string, std::vector<Position>> m_byName;
  std::array<std::vector<Position>, kRoleCount> m_byRole;
};

}  // namespace ombrix::dom
