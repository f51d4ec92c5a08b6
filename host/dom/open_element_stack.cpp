/*
 * Answers which open element is nearest by keeping, beside the entries themselves, a list of
 * positions for each name and for each role. Push adds an entry to these lists and PopFrom takes
 * it out again, so positions rise within a list and its last one is the topmost. Nearest and
 * NearestWith then read the ends of lists instead of walking the stack. Reopen leaves a hole
 * behind, which is in no list and goes once it comes to the top.
 */
#include "host/dom/open_element_stack.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace ombrix::dom {
namespace {

using Roles = std::unordered_map<std::string_view, unsigned>;

void Give(Roles& roles, std::initializer_list<std::string_view> names, unsigned role) {
  for (const std::string_view name : names) roles[name] |= role;
}

// Built once: the scan asks for every tag.
Roles MakeRoles() {
  using Stack = OpenElementStack;
  // The keys are views of string literals, which live as long as the program, so the map needs no
  // copies of them.
  Roles roles;
  Give(roles,
       {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
        "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt", "embed",
        "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6",
        "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li", "link", "listing", "main",
        "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "param",
        "plaintext", "pre", "script", "section", "select", "source", "style", "summary", "table", "tbody", "td",
        "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp", "mi", "mo", "mn",
        "ms", "mtext", "annotation-xml", "foreignobject", "desc"},
       Stack::kSpecial | Stack::kListStop);
  // Must follow the table above, which gave these three the bit. With it gone, the search for an
  // open li passes through a div but still ends at a td.
  for (const std::string_view name : {"address", "div", "p"}) roles[name] &= ~unsigned{Stack::kListStop};
  Give(roles, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc", "title"},
       Stack::kHtmlPoint | Stack::kScope);
  Give(roles, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}, Stack::kScope);
  Give(roles, {"button"}, Stack::kButtonScope);
  Give(roles, {"ol", "ul"}, Stack::kListScope);
  Give(roles, {"html", "table", "template"}, Stack::kTableScope);
  Give(roles, {"svg", "math"}, Stack::kForeignRoot);
  return roles;
}

}  // namespace

// Names are compared exactly, so they must come in lower case; an unlisted name such as "b" has no
// role.
unsigned OpenElementStack::RolesOf(std::string_view name) {
  static const Roles roles = MakeRoles();
  const auto found = roles.find(name);
  return found == roles.end() ? 0 : found->second;
}

OpenElementStack::Position OpenElementStack::Push(std::string name, bool flattened) {
  const auto position = static_cast<Position>(m_entries.size());
  // Without roles a flattened entry bounds no scope, yet it is still listed by name, so Nearest
  // finds it and its end tag can be recognised.
  const unsigned roles = flattened ? 0 : RolesOf(name);
  for (std::size_t role = 0; role < kRoleCount; ++role) {
    if (roles & (1u << role)) m_byRole[role].push_back(position);
  }
  m_byName[name].push_back(position);
  // Moves the name away, so it has to come after the name's use as a key.
  m_entries.push_back({std::move(name), flattened, roles, ++m_serials});
  return position;
}

// Also pops holes that end up on top. With entries 0 to 4 and a hole at 2, PopFrom(3) pops 4, 3
// and then the hole, which leaves two entries.
void OpenElementStack::PopFrom(Position position) {
  while (!m_entries.empty() && (static_cast<Position>(m_entries.size()) > position || m_entries.back().hole)) {
    Entry& entry = m_entries.back();
    if (entry.hole) {
      --m_holes;
    } else {
      // Entries leave from the top, so this entry's position is the last one in each list it is
      // in, and pop_back removes the right one.
      for (std::size_t role = 0; role < kRoleCount; ++role) {
        if (entry.roles & (1u << role)) m_byRole[role].pop_back();
      }
      ForgetName(entry.name);
    }
    m_entries.pop_back();
  }
}

// Depth stays the same, as one hole and one entry are added. The copy has a new serial and a note
// of 0, so the old position no longer passes IsOpen.
OpenElementStack::Position OpenElementStack::Reopen(Position position) {
  // Only formatting elements are reopened: they hold no role, and are their name's nearest.
  std::string name = m_entries[position].name;
  ForgetName(name);
  m_entries[position].hole = true;
  ++m_holes;
  return Push(std::move(name), false);
}

bool OpenElementStack::IsOpen(Position position, std::uint64_t serial) const {
  return position >= 0 && position < static_cast<Position>(m_entries.size()) &&
         m_entries[position].serial == serial && !m_entries[position].hole;
}

void OpenElementStack::ForgetName(const std::string& name) {
  const auto named = m_byName.find(name);
  named->second.pop_back();
  // An emptied list is erased, so that Nearest may call back() on whatever list it finds.
  if (named->second.empty()) m_byName.erase(named);
}

OpenElementStack::Position OpenElementStack::Nearest(std::string_view name) const {
  const auto named = m_byName.find(std::string(name));
  return named == m_byName.end() ? kNone : named->second.back();
}

// Takes the highest of the roles' topmost positions: with a table at 2 and a button at 5, kScope |
// kButtonScope gives 5. kNone is below every position, so InScope holds when nothing bounds the
// scope.
OpenElementStack::Position OpenElementStack::NearestWith(unsigned roles) const {
  Position nearest = kNone;
  for (std::size_t role = 0; role < kRoleCount; ++role) {
    if ((roles & (1u << role)) && !m_byRole[role].empty()) nearest = std::max(nearest, m_byRole[role].back());
  }
  return nearest;
}

}  // namespace ombrix::dom
