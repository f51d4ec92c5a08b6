/*
 * Lays out HTML pages with litehtml, paints them through GDI and answers questions about the
 * result, such as the link, element or box at a place. The painter forwards its calls to its
 * container, which litehtml in turn calls back for fonts, pictures, style sheets and special
 * elements while it parses, lays out and draws. A layout has to come before painting or asking,
 * and the source has to be set before pictures, imports and frames can appear. Pictures may arrive
 * later: they mark the layout stale and report a change, and the next layout takes in their sizes.
 * Frames are painters of their own, made when first painted, with mouse and link calls passed down
 * to them.
 */
#include "host/render/page_painter.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "host/render/decoded_image.h"
#include "host/render/default_style.h"
#include "host/render/frame_box.h"
#include "host/render/frameset_box.h"
#include "host/render/image_box.h"
#include "host/render/image_drawing.h"
#include "host/render/page_source.h"
#include "platform/base/text_conversion.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace ombrix::host::render {
namespace {

constexpr int kDefaultFontSize = 16;
// Style sheets one page may import in all: @import rules cannot make it load without end.
constexpr std::size_t kMaxStyleSheets = 100;

// COLORREF has no alpha, so it is dropped here; Fill tests for full transparency itself.
COLORREF ColorOf(const litehtml::web_color& color) { return RGB(color.red, color.green, color.blue); }

// Paints nothing for alpha 0 or an empty or inverted rectangle; any other alpha is painted as the
// solid colour.
void Fill(HDC dc, const RECT& rect, const litehtml::web_color& color) {
  if (color.alpha == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH brush = CreateSolidBrush(ColorOf(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// litehtml's right and bottom are x + width and y + height, just past the box, which is also how
// RECT counts.
RECT RectOf(const litehtml::position& box) { return RECT{box.left(), box.top(), box.right(), box.bottom()}; }

// The first family of a CSS font-family list, generic families as the platform's fonts.
std::u16string FaceOf(std::string_view families) {
  // Without a comma find gives npos and the whole text is taken. For "Open Sans", Arial the result
  // is Open Sans; later families are not tried.
  std::string first(families.substr(0, families.find(',')));
  first.erase(std::remove(first.begin(), first.end(), '"'), first.end());
  first.erase(std::remove(first.begin(), first.end(), '\''), first.end());
  first.erase(0, first.find_first_not_of(' '));
  // For an empty string find_last_not_of gives npos, which plus one wraps to 0, so the erase is
  // still valid.
  first.erase(first.find_last_not_of(' ') + 1);
  // The lower-case copy serves the comparison with the generic names; any other family is passed
  // on as the page wrote it.
  std::string lower = first;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "monospace") return u"Courier New";
  if (lower == "serif") return u"Times New Roman";
  if (lower == "sans-serif" || lower.empty()) return u"Arial";
  return Utf8ToWide(first);
}

// litehtml hands on the address of `@import "sheet.css"` with its quotes.
std::string_view Unquoted(std::string_view text) {
  // The length test keeps a lone quote from counting as both opening and closing, where size minus
  // two would wrap round.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The plain repeat value sets both directions, repeat-x and repeat-y one each; any other value
// leaves a single copy.
ImagePlacement PlacementOf(const litehtml::background_paint& bg) {
  ImagePlacement placement{bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height};
  placement.repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
  placement.repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
  return placement;
}

// A side needs both a width and a visible style. Styles such as dotted or dashed pass too, and
// draw_borders paints them as solid bars.
bool Drawn(const litehtml::border& side) {
  return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
}

}  // namespace

// The litehtml side of the painter. Documents, element callbacks and frame callbacks hold its
// address, so it must stay in one place and outlive them; the painter keeps it on the heap for as
// long as it lives itself.
class PagePainter::Container final : public litehtml::document_container {
 public:
  // Layout needs text sizes when there is no context to paint on, so fonts are measured in a
  // memory context. The default style sheet has to be in the litehtml context before the first
  // document is made from it.
  Container() : m_measure(CreateCompatibleDC(nullptr)) {
    m_context.load_master_stylesheet(DefaultStyleSheet());
  }
  // The document goes first because its destruction hands its fonts to delete_font, which uses
  // m_descents. Left to the members' own order, m_descents would be destroyed before the document.
  ~Container() {
    m_document.reset();
    DeleteDC(m_measure);
  }

  // Does as little as the change asks for. Equal markup and size with no new picture returns
  // early; a new size, say 800 to 600 wide, or a late picture lays out the existing document
  // again; new markup is parsed into a new document.
  void Layout(const std::string& markup, int width, int height) {
    // Comes before the early return, since a frame can get another document while this page's
    // markup and size stay the same.
    KeepFramesStillShown();
    if (m_document && !m_stale && markup == m_markup && width == m_width && height == m_height) return;
    m_stale = false;
    m_width = width;
    m_height = height;
    if (!m_document || markup != m_markup) {
      m_markup = markup;
      // These resets must precede the parsing, which calls create_element and import_css: frames
      // are numbered from 0 again, and each sheet may be imported once more.
      m_framesMade = 0;
      m_sheetsImported.clear();
      m_document = litehtml::document::createFromUTF8(markup.c_str(), this, &m_context);
    }
    // A width of zero or less is laid out as one pixel.
    m_document->render(std::max(width, 1));
    // Drops the list taken from the previous layout, which could still hold elements of a replaced
    // document; the next query fills it again.
    m_elements.clear();
    // Frames take the mouse again once painted where this layout put them.
    for (auto& [index, frame] : m_frames) frame.box = RECT{};
  }

  int pageHeight() const { return m_document ? m_document->height() : 0; }
  int pageWidth() const { return m_document ? m_document->width() : 0; }

  // The page's top left corner at (x, y) of dc; litehtml compares boxes with the clip where they are drawn.
  void PaintAt(HDC dc, int x, int y, const RECT& clip) {
    if (!m_document) return;
    litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    // litehtml passes no context to set_clip and del_clip, so they find it here for the length of
    // the draw call.
    m_clipping = dc;
    // PaintFrame gets its boxes where they are drawn and subtracts this origin to find their place
    // on the page.
    m_origin = POINT{x, y};
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &area);
    while (!m_clips.empty()) del_clip();
    // Cleared after the leftover clips are undone, as del_clip restores the context through it.
    m_clipping = nullptr;
  }

  // The source is not owned and must outlive its use here. With none set, pictures count as
  // missing, imports are skipped and frames stay unpainted.
  void SetSource(PageSource* source) { m_source = source; }
  void OnChange(std::function<void()> changed) { m_changed = std::move(changed); }

  // With no document left the next Layout has to parse, and with the caches empty it asks for
  // pictures and sheets anew. m_elements may stay filled until then: the queries test m_document
  // before they look at it.
  void ForgetPage() {
    m_page = std::make_shared<const int>(0);  // what is still loading for the last page is not wanted
    m_images.clear();
    m_sheets.clear();
    m_frames.clear();
    m_document.reset();
    m_markup.clear();
  }

  using MouseHandler = bool (litehtml::document::*)(int, int, int, int, litehtml::position::vector&);

  // Over a frame the frame's page gets the mouse, at its own coordinates.
  bool Mouse(int x, int y, int top, MouseHandler handler) {
    // Here x and y are in the view and top is how far the page is scrolled. At (50, 20) with top
    // 300, a frame whose box starts at (10, 250) gets (40, 70). The frame is painted unscrolled,
    // so its own top is 0.
    if (!m_document) return false;
    if (FramePage* frame = FrameAt(x, y + top)) {
      const bool changed = frame->painter->m_container->Mouse(x - frame->box.left, y + top - frame->box.top, 0, handler);
      // Taken over from the frame, so that the outermost painter's cursor() answers for nested
      // frames too.
      m_cursor = frame->painter->cursor();
      return changed;
    }
    litehtml::position::vector boxes;
    // litehtml takes the point twice, on the page and in the view. It returns whether something
    // has to be redrawn; the areas it lists are not used.
    return ((*m_document).*handler)(x, y + top, x, y, boxes);
  }

  const std::string& cursor() const { return m_cursor; }

  // The innermost frame under the point follows its link there, to the target the link names.
  bool FollowFrameLink(int x, int y, int top) {
    // False means that no frame is under the point or that the frame has no link there, and leaves
    // the click to the caller; links of the outermost page itself are not followed here.
    FramePage* frame = FrameAt(x, y + top);
    if (!frame) return false;
    Container& inner = *frame->painter->m_container;
    const int innerX = x - frame->box.left, innerY = y + top - frame->box.top;
    // Deeper frames are asked first, so an outer frame follows a link only when no frame inside it
    // did.
    if (inner.FollowFrameLink(innerX, innerY, 0)) return true;
    const litehtml::element::ptr link = inner.LinkElementAt(innerX, innerY);
    if (!link) return false;
    frame->source->Follow(link->get_attr("href", ""), link->get_attr("target", ""));
    return true;
  }

  // Gives the href as the page wrote it, unresolved, from the innermost frame under the point;
  // empty when there is no link.
  std::string LinkAt(int x, int y, int top) {
    if (!m_document) return {};
    if (FramePage* frame = FrameAt(x, y + top)) return frame->painter->LinkAt(x - frame->box.left, y + top - frame->box.top, 0);
    const litehtml::element::ptr link = LinkElementAt(x, y + top);
    return link ? link->get_attr("href", "") : "";
  }

  // The a element with an href that the point of the page is in, or null.
  litehtml::element::ptr LinkElementAt(int x, int y) {
    if (!m_document) return nullptr;
    for (litehtml::element::ptr element = m_document->root()->get_element_by_point(x, y, x, y); element;
         element = element->parent()) {
      // The nearest a element decides: if it has no href the search ends with null and does not go
      // on to an outer one.
      if (std::string_view(element->get_tagName()) == "a") return element->get_attr("href") ? element : nullptr;
    }
    return nullptr;
  }

  // Gives the element's place in the list that BoxOf and StyleOf index, climbing from text or
  // generated content to the tag around it. Frames are not entered: the answer is about this
  // page's own tree.
  std::optional<std::size_t> ElementAt(int x, int y, int top) {
    if (!m_document) return std::nullopt;
    litehtml::element::ptr element = m_document->root()->get_element_by_point(x, y + top, x, y);
    while (element && !IsTagElement(*element)) element = element->parent();
    if (!element) return std::nullopt;
    if (m_elements.empty()) CollectElements();
    const auto at = std::find(m_elements.begin(), m_elements.end(), element);
    if (at == m_elements.end()) return std::nullopt;
    return static_cast<std::size_t>(at - m_elements.begin());
  }

  std::optional<ElementBox> BoxOf(std::size_t index, const std::string& tagName) {
    const litehtml::element::ptr element = ElementOf(index, tagName);
    if (!element) return std::nullopt;
    const litehtml::position content = element->get_placement();
    ElementBox box;
    box.borderLeft = element->border_left();
    box.borderTop = element->border_top();
    box.borderRight = element->border_right();
    box.borderBottom = element->border_bottom();
    // litehtml places the content box, so padding and border are added outwards to get the border
    // box. Content at x 30 and 100 wide, with padding 8 and border 2 on each side, gives left 20
    // and width 120.
    box.left = content.x - element->padding_left() - box.borderLeft;
    box.top = content.y - element->padding_top() - box.borderTop;
    box.width = content.width + element->padding_left() + element->padding_right() + box.borderLeft + box.borderRight;
    box.height = content.height + element->padding_top() + element->padding_bottom() + box.borderTop + box.borderBottom;
    return box;
  }

  // Clipping to boxes (overflow other than visible) through the context's saved states.
  void set_clip(const litehtml::position& box, const litehtml::border_radiuses&, bool, bool) override {
    // The state is saved before narrowing, so restoring that number brings back the outer clip.
    // Nested boxes intersect, and corner radii are ignored: rounded boxes clip as rectangles.
    m_clips.push_back(SaveDC(m_clipping));
    IntersectClipRect(m_clipping, box.left(), box.top(), box.right(), box.bottom());
  }
  void del_clip() override {
    if (m_clips.empty()) return;
    RestoreDC(m_clipping, m_clips.back());
    m_clips.pop_back();
  }

  // Gives the value in effect as text, or nothing when the element is not found or the property
  // has no value.
  std::optional<std::string> StyleOf(std::size_t index, const std::string& tagName, const std::string& property) {
    const litehtml::element::ptr element = ElementOf(index, tagName);
    if (!element) return std::nullopt;
    const bool shown = element->get_display() != litehtml::display_none;
    if (property == "width" || property == "height") {
      const bool flowsInLine = element->get_display() == litehtml::display_inline;
      // Width and height are pixels of the content box, without padding or border; elements that
      // are hidden or flow in a line answer auto instead.
      if (!shown || flowsInLine) return "auto";
      const litehtml::position content = element->get_placement();
      return std::to_string(property == "width" ? content.width : content.height) + "px";
    }
    if (property == "font-size") return std::to_string(element->get_font_size()) + "px";
    const bool inherited = IsInherited(property);
    if (property == "color" || property.ends_with("-color")) {
      // get_color falls back to a default colour for an unset property, so whether there is a
      // value is asked first. The colour is then written in one form: #ff0000 comes back as
      // rgb(255, 0, 0).
      if (!element->get_style_property(property.c_str(), inherited, nullptr)) return std::nullopt;
      return ColorText(element->get_color(property.c_str(), inherited));
    }
    const char* value = element->get_style_property(property.c_str(), inherited, nullptr);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  // litehtml::document_container
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    // A negative height asks GDI for the character size, which matches CSS font-size; a positive
    // one would mean the cell height including internal leading.
    HFONT font = CreateFontW(-size, 0, 0, 0, weight, italic == litehtml::fontStyleItalic,
                             (decoration & litehtml::font_decoration_underline) != 0,
                             (decoration & litehtml::font_decoration_linethrough) != 0, 0, 0, 0, 0, 0,
                             FaceOf(faceName ? faceName : "").c_str());
    HGDIOBJ previous = SelectObject(m_measure, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(m_measure, &metrics);
    SelectObject(m_measure, previous);
    if (fm) {
      fm->ascent = metrics.tmAscent;
      fm->descent = metrics.tmDescent;
      fm->height = metrics.tmHeight;
      // The x-height is an estimate, half the ascent, as TEXTMETRIC has no such field. Spaces are
      // drawn for underlined fonts, so that the line runs on between words.
      fm->x_height = metrics.tmAscent / 2;
      fm->draw_spaces = (decoration & litehtml::font_decoration_underline) != 0;
    }
    // Kept so that draw_text can find the baseline without measuring the font again.
    m_descents.push_back({font, metrics.tmDescent});
    return reinterpret_cast<litehtml::uint_ptr>(font);
  }
  void delete_font(litehtml::uint_ptr hFont) override {
    auto font = reinterpret_cast<HFONT>(hFont);
    // The entry has to go with the font: GDI may give the same handle value to a later font, and
    // DescentOf takes the first match.
    std::erase_if(m_descents, [font](const auto& entry) { return entry.first == font; });
    DeleteObject(font);
  }
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
    const std::u16string wide = Utf8ToWide(text);
    HGDIOBJ previous = SelectObject(m_measure, reinterpret_cast<HFONT>(hFont));
    SIZE size{};
    GetTextExtentPoint32W(m_measure, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(m_measure, previous);
    return size.cx;
  }
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                 const litehtml::position& pos) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    const std::u16string wide = Utf8ToWide(text);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(hFont));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorOf(color));
    const UINT align = SetTextAlign(dc, TA_BASELINE);
    // With baseline alignment y is the baseline, which lies the font's descent above the box's
    // bottom: a bottom of 120 and a descent of 4 give 116.
    ExtTextOutW(dc, pos.left(), pos.bottom() - DescentOf(reinterpret_cast<HFONT>(hFont)), 0, nullptr, wide.c_str(),
                static_cast<UINT>(wide.size()), nullptr);
    SetTextAlign(dc, align);
    SelectObject(dc, previous);
  }
  // Multiplies first, since 96 / 72 alone would be 1 in whole numbers. 12 points give 16 pixels;
  // 10 points give 13, the fraction dropped.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return kDefaultFontSize; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    const int size = std::max(marker.pos.width, 5);
    RECT box{marker.pos.left(), marker.pos.top(), marker.pos.left() + size, marker.pos.top() + size};
    if (marker.marker_type == litehtml::list_style_type_disc || marker.marker_type == litehtml::list_style_type_circle) {
      HBRUSH brush = CreateSolidBrush(ColorOf(marker.color));
      // A circle differs from a disc by the empty brush, which leaves the pen's outline alone.
      HGDIOBJ oldBrush = SelectObject(dc, marker.marker_type == litehtml::list_style_type_disc ? brush : GetStockObject(NULL_BRUSH));
      HPEN pen = CreatePen(PS_SOLID, 1, ColorOf(marker.color));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
      // The old pen and brush go back first, because GDI objects must not be deleted while
      // selected into a context.
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
      return;
    }
    // Any other marker type that gets here becomes a filled square.
    Fill(dc, box, marker.color);
  }
  // Called while the page is being built, so loading starts before the size or the drawing is
  // needed; the result stays in m_images.
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* base, bool) override { ImageAt(src, base); }
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* base, litehtml::size& sz) override {
    const DecodedImage* image = ImageAt(src, base);
    // Zero until the picture is there; its arrival makes the next Layout ask again.
    sz.width = image ? image->width : 0;
    sz.height = image ? image->height : 0;
  }
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    // The colour goes down first, to show through transparent parts and to stand alone while the
    // picture is loading.
    Fill(dc, RectOf(bg.clip_box), bg.color);
    if (bg.image.empty()) return;
    if (const DecodedImage* image = ImageAt(bg.image.c_str(), bg.baseurl.c_str()))
      DrawImage(dc, *image, PlacementOf(bg), RectOf(bg.clip_box));
  }
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    const RECT outer = RectOf(box);
    // Each side is a bar inside the box. Left and right come last and run the full height, so the
    // corners take their colours.
    if (Drawn(borders.top)) Fill(dc, {outer.left, outer.top, outer.right, outer.top + borders.top.width}, borders.top.color);
    if (Drawn(borders.bottom))
      Fill(dc, {outer.left, outer.bottom - borders.bottom.width, outer.right, outer.bottom}, borders.bottom.color);
    if (Drawn(borders.left)) Fill(dc, {outer.left, outer.top, outer.left + borders.left.width, outer.bottom}, borders.left.color);
    if (Drawn(borders.right))
      Fill(dc, {outer.right - borders.right.width, outer.top, outer.right, outer.bottom}, borders.right.color);
  }
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  // The view follows links itself, from the page's tree, once the page let the click go on.
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t* cursor) override { m_cursor = cursor ? cursor : "auto"; }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase)
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    else if (tt == litehtml::text_transform_lowercase)
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  }
  // A sheet is imported once per layout: a sheet that imports itself ends there.
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& base) override {
    if (!m_source) return;
    const std::optional<std::string> address = m_source->Resolve(Unquoted(url), base);
    // The address is recorded before loading, so failed sheets count towards the limit too. The
    // limit is tested before the insert, and a refused import leaves text and base as they were.
    if (!address || m_sheetsImported.size() >= kMaxStyleSheets || !m_sheetsImported.insert(*address).second) return;
    // Sheets are kept across layouts, failed loads as an empty optional, so changed markup does
    // not load them again until ForgetPage.
    auto [it, added] = m_sheets.try_emplace(*address);
    if (added) it->second = m_source->Load(*address);
    if (!it->second) return;
    text = *it->second;
    // Relative addresses inside the sheet now resolve against the sheet itself and not against
    // whatever imported it.
    base = *address;
  }
  void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, m_width, m_height); }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>& document) override {
    const std::string_view name = tag ? tag : "";
    if (name == "img") return std::make_shared<ImageBox>(document, [this](const char* src) { return Broken(src); });
    if (name == "frameset") return std::make_shared<FramesetBox>(document);
    if (name != "iframe" && name != "frame") return nullptr;
    // The number is fixed when the element is made and counts frame and iframe together: the third
    // one made is 2. PaintFrame uses it both for m_frames and to ask the source for that frame.
    // Returning null above leaves the element to litehtml.
    const std::size_t index = m_framesMade++;
    return std::make_shared<FrameBox>(document, [this, index](HDC dc, const RECT& box, const RECT& clip) {
      PaintFrame(index, dc, box, clip);
    });
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = m_width;
    media.height = m_height;
    // The device is reported with the layout's size, so width and device-width queries agree.
    media.device_width = m_width;
    media.device_height = m_height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }

 private:
  // The tag elements of the laid-out page in document order (text and generated content left out).
  void CollectElements() {
    std::vector<litehtml::element::ptr> pending{m_document->root()};
    while (!pending.empty()) {
      litehtml::element::ptr element = pending.back();
      pending.pop_back();
      // Skips the element together with all below it.
      if (!IsTagElement(*element)) continue;
      m_elements.push_back(element);
      // Children are pushed last to first, so the first child is popped next and its whole subtree
      // comes before its siblings.
      for (int i = static_cast<int>(element->get_children_count()) - 1; i >= 0; --i) pending.push_back(element->get_child(i));
    }
  }

  // The element at that place among the page's elements, when it has that tag name.
  litehtml::element::ptr ElementOf(std::size_t index, const std::string& tagName) {
    // The tag name guards against an index counted on a tree that differs from this one: on a
    // mismatch nothing is returned, not another element's data.
    if (!m_document) return nullptr;
    if (m_elements.empty()) CollectElements();
    if (index >= m_elements.size() || tagName != m_elements[index]->get_tagName()) return nullptr;
    return m_elements[index];
  }

  // Tells StyleOf whether litehtml may look to the parents for a value the element itself does not
  // set.
  static bool IsInherited(std::string_view property) {
    static constexpr std::string_view kInherited[] = {
        "border-collapse", "border-spacing", "color", "cursor", "direction", "font", "font-family", "font-style",
        "font-variant", "font-weight", "letter-spacing", "line-height", "list-style", "list-style-image",
        "list-style-position", "list-style-type", "quotes", "text-align", "text-indent", "text-transform",
        "visibility", "white-space", "word-break", "word-spacing", "word-wrap",
    };
    return std::find(std::begin(kInherited), std::end(kInherited), property) != std::end(kInherited);
  }

  // Colours as browsers give them back: rgb(r, g, b), or rgba() when not opaque.
  static std::string ColorText(const litehtml::web_color& color) {
    const std::string channels =
        std::to_string(color.red) + ", " + std::to_string(color.green) + ", " + std::to_string(color.blue);
    if (color.alpha == 255) return "rgb(" + channels + ")";
    // Two decimals, as browsers keep them ("0.5", not "0.498039" for the byte 127).
    char decimals[16];
    std::snprintf(decimals, sizeof decimals, "%.2f", color.alpha / 255.0);
    std::string alpha = decimals;
    // Takes off the trailing zeros and then a bare point: 0.50 becomes 0.5, and 0.00 becomes 0.
    alpha.erase(alpha.find_last_not_of('0') + 1);
    if (alpha.back() == '.') alpha.pop_back();
    return "rgba(" + channels + ", " + alpha + ")";
  }

  // In litehtml text has an empty tag name, and generated boxes have names such as ::before.
  static bool IsTagElement(const litehtml::element& element) {
    const std::string_view name = element.get_tagName();
    return !name.empty() && name.front() != ':';
  }

  int DescentOf(HFONT font) const {
    for (const auto& [known, descent] : m_descents)
      if (known == font) return descent;
    return 0;
  }

  // The picture at src as written at base (in a sheet there, else in the document), asked
  // for on first use and decoded once it is there; nullptr while it is loading and when it
  // cannot be had.
  const DecodedImage* ImageAt(const char* src, const char* base) {
    if (!m_source || !src || !*src) return nullptr;
    const std::optional<std::string> address = m_source->Resolve(src, base ? base : "");
    if (!address) return nullptr;
    // Keyed by the resolved address, so different spellings of one picture share an entry. The
    // entry exists before the load starts and stays after a failure, so a picture is asked for
    // once per page.
    auto [it, added] = m_images.try_emplace(*address);
    if (added) {
      // The answer may come within LoadLater itself. The caller then gets the picture from the
      // return below, and reporting a change would only ask for another layout in the middle of
      // this one.
      m_requesting = true;
      m_source->LoadLater(*address, m_page, [this, address = *address](std::optional<std::string> body) {
        PictureLoaded(address, body);
      });
      m_requesting = false;
    }
    return it->second.image ? &*it->second.image : nullptr;
  }

  // A picture that came later changes the layout (its size) and the drawing.
  void PictureLoaded(const std::string& address, const std::optional<std::string>& body) {
    Picture& picture = m_images[address];
    if (body) picture.image = DecodeImage(*body);
    // A picture that failed needs no new layout: it already counted as missing.
    if (m_requesting || !picture.image) return;
    m_stale = true;
    if (m_changed) m_changed();
  }

  // Also true while the picture is still loading; the address is resolved against the document.
  bool Broken(const char* src) { return ImageAt(src, "") == nullptr; }

  void PaintFrame(std::size_t index, HDC dc, const RECT& box, const RECT& clip) {
    if (!m_source) return;
    // Source and painter are made on the first painting, so a frame that has not been painted has
    // no page yet. An entry left without a source is dropped by the next KeepFramesStillShown.
    FramePage& frame = m_frames[index];
    if (!frame.source) frame.source = m_source->Frame(index);
    if (!frame.source) return;
    if (!frame.painter) {
      frame.painter = std::make_unique<PagePainter>();
      frame.painter->SetSource(frame.source.get());
      // Passes a change in the frame up to the outermost page. This page need not become stale:
      // painting it again runs the frame's own Layout, which knows its pictures came.
      frame.painter->OnChange([this] {
        if (m_changed) m_changed();
      });
    }
    // Turned back into page pixels for the mouse: with the page painted at y -300, a box drawn at
    // 50 lies at 350.
    frame.box = RECT{box.left - m_origin.x, box.top - m_origin.y, box.right - m_origin.x, box.bottom - m_origin.y};
    // Runs at every painting and returns early while the frame's document and size are unchanged.
    frame.painter->Layout(MarkupOf(frame.source->document()), box.right - box.left, box.bottom - box.top);
    const int saved = SaveDC(dc);
    // The frame's page may draw neither outside its box nor outside what the outer page shows; the
    // saved state ends that limit afterwards.
    const RECT visible = Intersection(box, clip);
    IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    frame.painter->PaintAt(dc, box.left, box.top, visible);
    RestoreDC(dc, saved);
  }

  // Scripts may add or remove frames, and the browser follows later: a frame's place keeps
  // its page only while the same browser (the same document) is there.
  void KeepFramesStillShown() {
    std::erase_if(m_frames, [this](const auto& entry) {
      // Asks the source afresh for the frame at this place and compares documents. Dropping the
      // entry drops its painter too, so another document starts with a new one.
      const std::unique_ptr<PageSource> now = m_source ? m_source->Frame(entry.first) : nullptr;
      return !now || !entry.second.source || now->document() != entry.second.source->document();
    });
  }

  // The painter holds a plain pointer to the source, so it is declared after it and destroyed
  // before it.
  struct FramePage {
    std::unique_ptr<PageSource> source;
    std::unique_ptr<PagePainter> painter;
    RECT box{};                            // where it was painted last, in the page's pixels
  };

  // Right and bottom edges are outside. The empty box that Layout sets contains no point, so a
  // frame is not found until it is painted again.
  FramePage* FrameAt(int x, int y) {
    for (auto& [index, frame] : m_frames) {
      const RECT& box = frame.box;
      if (frame.painter && x >= box.left && x < box.right && y >= box.top && y < box.bottom) return &frame;
    }
    return nullptr;
  }
  struct Picture {
    std::optional<DecodedImage> image;  // none while loading and when it failed
  };

  HDC m_measure;
  PageSource* m_source = nullptr;
  std::function<void()> m_changed;
  // Whose loads are still wanted: the page shown now (replaced when another is shown).
  std::shared_ptr<const int> m_page = std::make_shared<const int>(0);
  bool m_requesting = false;  // a load is being asked for: an answer within it changes nothing drawn yet
  bool m_stale = false;       // a picture came since the last layout
  std::map<std::string, Picture> m_images;  // by address, failures kept
  std::map<std::string, std::optional<std::string>> m_sheets;
  std::set<std::string> m_sheetsImported;  // by the current layout
  std::map<std::size_t, FramePage> m_frames;
  std::size_t m_framesMade = 0;  // frame boxes of the current layout
  HDC m_clipping = nullptr;      // the context being painted, for set_clip
  POINT m_origin{};              // where the page's top left corner was painted last
  // The numbers SaveDC returned, innermost last.
  std::vector<int> m_clips;
  // Every document is created against this context, so it is declared first and outlives them.
  litehtml::context m_context;
  std::shared_ptr<litehtml::document> m_document;
  std::string m_markup;
  int m_width = 0;
  int m_height = 0;
  std::string m_cursor = "auto";
  std::vector<std::pair<HFONT, int>> m_descents;
  std::vector<litehtml::element::ptr> m_elements;  // filled on demand for each layout
};

PagePainter::PagePainter() : m_container(std::make_unique<Container>()) {}
// Defined here because deleting the container needs its complete type.
PagePainter::~PagePainter() = default;

void PagePainter::Layout(const std::string& markup, int width, int height) { m_container->Layout(markup, width, height); }
int PagePainter::pageHeight() const { return m_container->pageHeight(); }
int PagePainter::pageWidth() const { return m_container->pageWidth(); }
// Shifts the page up by top, so that its row top lands on the context's row 0.
void PagePainter::Paint(HDC dc, int top, const RECT& clip) { m_container->PaintAt(dc, 0, -top, clip); }
void PagePainter::PaintAt(HDC dc, int x, int y, const RECT& clip) { m_container->PaintAt(dc, x, y, clip); }
void PagePainter::SetSource(PageSource* source) { m_container->SetSource(source); }
void PagePainter::OnChange(std::function<void()> changed) { m_container->OnChange(std::move(changed)); }
void PagePainter::ForgetPage() { m_container->ForgetPage(); }
// The three mouse calls differ in the litehtml method they hand on; the way down through the
// frames is shared.
bool PagePainter::MouseMove(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_mouse_over); }
bool PagePainter::ButtonDown(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_lbutton_down); }
bool PagePainter::ButtonUp(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_lbutton_up); }
std::optional<ElementBox> PagePainter::BoxOf(std::size_t index, const std::string& tagName) {
  return m_container->BoxOf(index, tagName);
}
std::optional<std::string> PagePainter::StyleOf(std::size_t index, const std::string& tagName, const std::string& property) {
  return m_container->StyleOf(index, tagName, property);
}
std::optional<std::size_t> PagePainter::ElementAt(int x, int y, int top) { return m_container->ElementAt(x, y, top); }
std::string PagePainter::LinkAt(int x, int y, int top) { return m_container->LinkAt(x, y, top); }
bool PagePainter::FollowFrameLink(int x, int y, int top) { return m_container->FollowFrameLink(x, y, top); }
const std::string& PagePainter::cursor() const { return m_container->cursor(); }

}  // namespace ombrix::host::render
