#include "host/dom/markup_depth_cap.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "host/dom/dom_node.h"
#include "host/dom/open_element_stack.h"

namespace ombrix::dom {
namespace {

using Position = OpenElementStack::Position;
constexpr Position kNone = OpenElementStack::kNone;

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool EndsTagName(char c) { return IsSpace(c) || c == '/' || c == '>'; }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(std::string_view name) {
  return IsOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                        "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Text up to the element's own end tag: no tags inside.
bool HoldsRawText(std::string_view name) {
  return IsOneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "title", "textarea"});
}

bool IsHeading(std::string_view name) { return IsOneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

bool ClosesParagraph(std::string_view name) {
  return IsHeading(name) ||
         IsOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                        "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                        "p", "section", "summary", "ul", "pre", "listing", "form", "li", "dd", "dt"});
}

bool IsFormatting(std::string_view name) {
  return IsOneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Opening these puts a marker in the list of active formatting elements.
bool IsMarker(std::string_view name) {
  return IsOneOf(name, {"applet", "marquee", "object", "td", "th", "caption", "template"});
}

// Whether the tree builder reopens the formatting elements that an earlier close left behind
// before it opens this element.
bool ReopensFormatting(std::string_view name) {
  return !(OpenElementStack::RolesOf(name) & OpenElementStack::kSpecial) ||
         IsOneOf(name, {"applet", "marquee", "object", "button", "area", "br", "embed", "img", "keygen", "wbr", "input",
                        "select", "xmp"});
}

bool IsTablePart(std::string_view name) {
  return IsOneOf(name, {"caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"});
}

struct Tag {
  std::string name;  // lower case
  bool selfClosing;
  std::size_t end;                // just past its '>'
  std::string_view attributes;  // as written
};

class DepthCap {
 public:
  DepthCap(std::string_view html, std::size_t maxDepth) : m_html(html), m_maxDepth(maxDepth) {
    m_out.reserve(html.size());
  }

  std::string Run() {
    while (m_pos < m_html.size()) {
      const std::size_t open = m_html.find('<', m_pos);
      if (open == std::string_view::npos || open + 1 == m_html.size()) break;
      if (open > m_pos && !m_open.InForeignContent()) ReopenFormatting(m_pos);  // text
      m_pos = open + 1;
      const char c = m_html[m_pos];
      if (c == '!') {
        m_pos = SkipDeclaration(m_pos + 1);
      } else if (c == '?') {
        m_pos = SkipPast(m_pos, ">");
      } else if (c == '/') {
        EndTagAt(open);
      } else if (IsAsciiAlpha(c)) {
        StartTagAt(open);
      }
    }
    m_out.append(m_html.substr(m_copied));
    return std::move(m_out);
  }

 private:
  // The tokenizer, as far as it decides where tags are.

  std::size_t SkipPast(std::size_t from, std::string_view end) const {
    const std::size_t found = m_html.find(end, from);
    return found == std::string_view::npos ? m_html.size() : found + end.size();
  }

  // from is just past "<!".
  std::size_t SkipDeclaration(std::size_t from) const {
    const std::string_view rest = m_html.substr(from);
    if (rest.starts_with("--")) {
      const std::size_t body = from + 2;
      if (m_html.substr(body).starts_with(">")) return body + 1;
      if (m_html.substr(body).starts_with("->")) return body + 2;
      return std::min(SkipPast(body, "-->"), SkipPast(body, "--!>"));
    }
    if (rest.starts_with("[CDATA[") && m_open.InForeignContent()) return SkipPast(from, "]]>");
    return SkipPast(from, ">");
  }

  // from is the first letter of the name; nothing when the markup ends inside the tag.
  std::optional<Tag> ReadTag(std::size_t from) const {
    std::size_t i = from;
    while (i < m_html.size() && !EndsTagName(m_html[i])) ++i;
    Tag tag{ToLowerAscii(m_html.substr(from, i - from)), false, 0, {}};
    while (i < m_html.size()) {
      const char c = m_html[i];
      if (c == '>') {
        tag.end = i + 1;
        tag.attributes = m_html.substr(from + tag.name.size(), i - from - tag.name.size());
        return tag;
      }
      tag.selfClosing = c == '/' && i + 1 < m_html.size() && m_html[i + 1] == '>';
      if (IsSpace(c) || c == '/') {
        ++i;
        continue;
      }
      i = SkipAttribute(i);
    }
    return std::nullopt;
  }

  // from is the first character of the attribute's name (which may be '=').
  std::size_t SkipAttribute(std::size_t from) const {
    std::size_t i = from + 1;
    const auto skipSpaces = [&] {
      while (i < m_html.size() && IsSpace(m_html[i])) ++i;
    };
    while (i < m_html.size() && !EndsTagName(m_html[i]) && m_html[i] != '=') ++i;
    skipSpaces();
    if (i == m_html.size() || m_html[i] != '=') return i;
    ++i;
    skipSpaces();
    if (i < m_html.size() && (m_html[i] == '"' || m_html[i] == '\'')) {
      const std::size_t close = m_html.find(m_html[i], i + 1);
      return close == std::string_view::npos ? m_html.size() : close + 1;
    }
    while (i < m_html.size() && !IsSpace(m_html[i]) && m_html[i] != '>') ++i;
    return i;
  }

  // The position of the element's end tag, or the end of the markup.
  std::size_t SkipRawText(std::size_t from, std::string_view name) const {
    for (std::size_t i = m_html.find("</", from); i != std::string_view::npos; i = m_html.find("</", i + 2)) {
      const std::size_t after = i + 2 + name.size();
      if (after > m_html.size() || !EqualsIgnoringCase(m_html.substr(i + 2, name.size()), name)) continue;
      if (after == m_html.size() || EndsTagName(m_html[after])) return i;
    }
    return m_html.size();
  }

  void StartTagAt(std::size_t open) {
    const std::optional<Tag> tag = ReadTag(m_pos);
    m_pos = tag ? tag->end : m_html.size();
    if (tag) StartTag(*tag, open);
  }

  void EndTagAt(std::size_t open) {
    m_pos = open + 2;
    if (m_pos == m_html.size()) return;
    if (m_html[m_pos] == '>') {
      ++m_pos;
    } else if (!IsAsciiAlpha(m_html[m_pos])) {
      m_pos = SkipPast(m_pos, ">");
    } else {
      const std::optional<Tag> tag = ReadTag(m_pos);
      m_pos = tag ? tag->end : m_html.size();
      if (tag) EndTag(*tag, open);
    }
  }

  // The tree builder, as far as the depth goes.

  void StartTag(const Tag& tag, std::size_t open) {
    const std::string& name = tag.name;
    if (m_open.InForeignContent()) {
      if (!tag.selfClosing) Open(name, tag.attributes);
      return;
    }
    if (IsOneOf(name, {"html", "head", "body"})) return;
    if (name == "plaintext") {
      m_pos = m_html.size();
      return;
    }
    if (HoldsRawText(name)) {
      m_pos = SkipRawText(m_pos, name);
      return;
    }
    if (!CloseWhatOpens(name)) return;
    if (ReopensFormatting(name)) ReopenFormatting(open);
    if (IsVoid(name) || ((name == "svg" || name == "math") && tag.selfClosing)) return;
    Open(name, tag.attributes);
  }

  void EndTag(const Tag& tag, std::size_t open) {
    const std::string& name = tag.name;
    if (IsOneOf(name, {"html", "head", "body"}) && !m_open.InForeignContent()) return;
    const Position match = IsHeading(name) ? NearestHeading() : m_open.Nearest(name);
    if (match == kNone) return;
    if (m_open.IsFlattened(match)) {
      Drop(open, m_pos);
      m_open.PopFrom(match);
      return;
    }
    if (m_open.InForeignContent()) {
      m_open.PopFrom(match);
    } else if (OpenElementStack::RolesOf(name) & OpenElementStack::kSpecial) {
      if (m_open.InScope(match, ScopeOfEndTag(name))) m_open.PopFrom(match);
    } else if (IsFormatting(name)) {
      CloseFormatting(match);
    } else if (m_open.InScope(match, OpenElementStack::kSpecial)) {
      m_open.PopFrom(match);  // past a special element the end tag is ignored
    }
  }

  // The adoption agency, as far as the depth goes.
  void CloseFormatting(Position element) {
    Formatting* entry = FormattingOf(element);
    if (m_open.InScope(element, OpenElementStack::kSpecial)) {
      m_open.PopFrom(element);
      if (entry) entry->removed = true;
      return;
    }
    // Past a special element a copy goes below that, with the elements above the special one;
    // Gumbo opens that copy no more after it closes.
    m_open.Reopen(element);
    if (entry) entry->removed = true;
  }

  static unsigned ScopeOfEndTag(std::string_view name) {
    if (name == "table" || IsTablePart(name)) return OpenElementStack::kTableScope;
    if (name == "li") return OpenElementStack::kScope | OpenElementStack::kListScope;
    if (name == "p") return OpenElementStack::kScope | OpenElementStack::kButtonScope;
    return OpenElementStack::kScope;
  }

  // Closes the elements that a start tag of name closes; false when the tag is ignored.
  bool CloseWhatOpens(std::string_view name) {
    if (IsTablePart(name)) return CloseForTablePart(name);
    if (name == "table" && TopIsOneOf({"table", "tbody", "thead", "tfoot", "tr"})) {
      m_open.PopFrom(m_open.Nearest("table"));
    } else if (name == "li") {
      CloseListItem({"li"});
    } else if (name == "dd" || name == "dt") {
      CloseListItem({"dd", "dt"});
    } else if (name == "option" || name == "optgroup") {
      if (TopIsOneOf({"option"})) PopTop();
      if (name == "optgroup" && TopIsOneOf({"optgroup"})) PopTop();
    } else if (name == "button") {
      CloseIfInScope(m_open.Nearest("button"), OpenElementStack::kScope);
    } else if ((name == "a" || name == "nobr") && m_open.Nearest(name) != kNone &&
               !m_open.IsFlattened(m_open.Nearest(name))) {
      CloseFormatting(m_open.Nearest(name));
    }
    if (ClosesParagraph(name)) CloseIfInScope(m_open.Nearest("p"), ScopeOfEndTag("p"));
    if (IsHeading(name) && m_open.size() > 0 && IsHeading(m_open.NameAt(Top()))) PopTop();
    return true;
  }

  bool CloseForTablePart(std::string_view name) {
    const Position table = m_open.Nearest("table");
    if (table == kNone || m_open.IsFlattened(table)) return false;  // outside a table the tag is ignored
    const bool row = name == "tr";
    const bool cell = name == "td" || name == "th";
    Position keep = table;
    if (row || cell) keep = std::max({keep, m_open.Nearest("tbody"), m_open.Nearest("thead"), m_open.Nearest("tfoot")});
    if (cell) keep = std::max(keep, m_open.Nearest("tr"));
    m_open.PopFrom(keep + 1);
    // The tree builder opens the row group and the row that a row or a cell goes into.
    if ((row || cell) && TopIsOneOf({"table"})) m_open.Push("tbody", false);
    if (cell && TopIsOneOf({"tbody", "thead", "tfoot"})) m_open.Push("tr", false);
    return true;
  }

  void CloseListItem(std::initializer_list<std::string_view> names) {
    Position item = kNone;
    for (const std::string_view name : names) item = std::max(item, m_open.Nearest(name));
    CloseIfInScope(item, OpenElementStack::kListStop);
  }

  void CloseIfInScope(Position element, unsigned scope) {
    if (element != kNone && m_open.InScope(element, scope)) m_open.PopFrom(element);
  }

  Position NearestHeading() const {
    Position nearest = kNone;
    for (const std::string_view heading : {"h1", "h2", "h3", "h4", "h5", "h6"}) {
      nearest = std::max(nearest, m_open.Nearest(heading));
    }
    return nearest;
  }

  Position Top() const { return static_cast<Position>(m_open.size()) - 1; }
  bool TopIsOneOf(std::initializer_list<std::string_view> names) const {
    return m_open.size() > 0 && IsOneOf(m_open.NameAt(Top()), names);
  }
  void PopTop() { m_open.PopFrom(Top()); }

  void Open(const std::string& name, std::string_view attributes) {
    const bool flattened = m_open.Depth() >= m_maxDepth;
    const Position position = m_open.Push(name, flattened);
    if (flattened) {
      Insert(m_pos, "</" + name + ">");
    } else if (IsFormatting(name) || IsMarker(name)) {
      if (!IsMarker(name)) KeepThreeAlike(name, attributes);
      m_formatting.push_back({name, std::string(attributes), IsMarker(name), false, 0, 0});
      Remember(m_formatting.back(), position);
      if (IsMarker(name)) m_markers.push_back(m_formatting.size() - 1);
    }
  }

  // Of the elements alike since the last marker, the list keeps the latest three (their
  // attributes compared as written, so that some alike ones count as different).
  void KeepThreeAlike(std::string_view name, std::string_view attributes) {
    int alike = 0;
    for (std::size_t i = m_formatting.size(); i > 0 && !m_formatting[i - 1].marker; --i) {
      Formatting& entry = m_formatting[i - 1];
      if (entry.removed || entry.name != name || entry.attributes != attributes) continue;
      if (++alike == 3) {
        entry.removed = true;
        return;
      }
    }
  }

  // The list of active formatting elements: what the tree builder opens again after an
  // element closed them implicitly (a paragraph's end, a button's start). Past the cap
  // they are closed in the markup instead, which takes them off the list.

  struct Formatting {
    std::string name;
    std::string attributes;
    bool marker;
    bool removed;
    Position position;  // on the stack while its serial is there
    std::uint64_t serial;
  };

  void Remember(Formatting& entry, Position position) {
    entry.position = position;
    entry.serial = m_open.SerialAt(position);
    m_open.SetNote(position, static_cast<std::size_t>(&entry - m_formatting.data()));
  }

  Formatting* FormattingOf(Position element) {
    const std::size_t index = m_open.NoteAt(element);
    if (index >= m_formatting.size()) return nullptr;
    Formatting& entry = m_formatting[index];
    return !entry.removed && m_open.IsOpen(entry.position, entry.serial) && entry.position == element ? &entry
                                                                                                       : nullptr;
  }

  bool OnStack(const Formatting& entry) const { return m_open.IsOpen(entry.position, entry.serial); }

  // The closing of a cell, caption or object clears the list back to its marker.
  void ForgetClosedMarkers() {
    while (!m_markers.empty() && !OnStack(m_formatting[m_markers.back()])) {
      m_formatting.resize(m_markers.back());
      m_markers.pop_back();
    }
  }

  void ReopenFormatting(std::size_t at) {
    ForgetClosedMarkers();
    std::size_t first = m_formatting.size();
    while (first > 0 && !m_formatting[first - 1].marker &&
           (m_formatting[first - 1].removed || !OnStack(m_formatting[first - 1]))) {
      --first;
    }
    std::string closes;
    for (std::size_t i = first; i < m_formatting.size(); ++i) {
      Formatting& entry = m_formatting[i];
      if (entry.removed) continue;
      if (m_open.Depth() >= m_maxDepth) {
        closes.insert(0, "</" + entry.name + ">");  // the latest first, as each close takes the latest
        entry.removed = true;
      } else {
        Remember(entry, m_open.Push(entry.name, false));
      }
    }
    // What was walked is on the stack now, or gone: the gone ones leave the list, so that no
    // walk passes them again.
    const auto walked = m_formatting.begin() + static_cast<std::ptrdiff_t>(first);
    m_formatting.erase(std::remove_if(walked, m_formatting.end(), [](const Formatting& entry) { return entry.removed; }),
                       m_formatting.end());
    for (std::size_t i = first; i < m_formatting.size(); ++i) Remember(m_formatting[i], m_formatting[i].position);
    if (!closes.empty()) Insert(at, closes);
  }

  // The markup Gumbo sees.

  void Insert(std::size_t at, std::string_view text) {
    m_out.append(m_html.substr(m_copied, at - m_copied));
    m_out.append(text);
    m_copied = at;
  }

  void Drop(std::size_t from, std::size_t to) {
    m_out.append(m_html.substr(m_copied, from - m_copied));
    m_copied = to;
  }

  std::string_view m_html;
  std::size_t m_maxDepth;
  OpenElementStack m_open;
  std::vector<Formatting> m_formatting;
  std::vector<std::size_t> m_markers;  // indexes into m_formatting
  std::size_t m_pos = 0;     // where the scan goes on
  std::size_t m_copied = 0;  // how much of m_html is in m_out
  std::string m_out;
};

}  // namespace

std::string CapMarkupDepth(std::string_view html, std::size_t maxDepth) { return DepthCap(html, maxDepth).Run(); }

}  // namespace ombrix::dom
