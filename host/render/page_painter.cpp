#include "host/render/page_painter.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "host/render/default_style.h"
#include "platform/base/text_conversion.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace ombrix::host::render {
namespace {

constexpr int kDefaultFontSize = 16;

COLORREF ColorOf(const litehtml::web_color& color) { return RGB(color.red, color.green, color.blue); }

void Fill(HDC dc, const RECT& rect, const litehtml::web_color& color) {
  if (color.alpha == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH brush = CreateSolidBrush(ColorOf(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

RECT RectOf(const litehtml::position& box) { return RECT{box.left(), box.top(), box.right(), box.bottom()}; }

// The first family of a CSS font-family list, generic families as the platform's fonts.
std::u16string FaceOf(std::string_view families) {
  std::string first(families.substr(0, families.find(',')));
  first.erase(std::remove(first.begin(), first.end(), '"'), first.end());
  first.erase(std::remove(first.begin(), first.end(), '\''), first.end());
  first.erase(0, first.find_first_not_of(' '));
  first.erase(first.find_last_not_of(' ') + 1);
  std::string lower = first;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "monospace") return u"Courier New";
  if (lower == "serif") return u"Times New Roman";
  if (lower == "sans-serif" || lower.empty()) return u"Arial";
  return Utf8ToWide(first);
}

bool Drawn(const litehtml::border& side) {
  return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
}

}  // namespace

class PagePainter::Container final : public litehtml::document_container {
 public:
  explicit Container(std::function<void(const std::string&)> activate)
      : m_activate(std::move(activate)), m_measure(CreateCompatibleDC(nullptr)) {
    m_context.load_master_stylesheet(DefaultStyleSheet());
  }
  ~Container() {
    m_document.reset();
    DeleteDC(m_measure);
  }

  void Layout(const std::string& markup, int width, int height) {
    if (m_document && markup == m_markup && width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    if (!m_document || markup != m_markup) {
      m_markup = markup;
      m_document = litehtml::document::createFromUTF8(markup.c_str(), this, &m_context);
    }
    m_document->render(std::max(width, 1));
    m_elements.clear();
  }

  int pageHeight() const { return m_document ? m_document->height() : 0; }

  void Paint(HDC dc, int top, const RECT& clip) {
    if (!m_document) return;
    litehtml::position area(clip.left, clip.top + top, clip.right - clip.left, clip.bottom - clip.top);
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(dc), 0, -top, &area);
  }

  bool Mouse(int x, int y, int top, bool (litehtml::document::*handler)(int, int, int, int, litehtml::position::vector&)) {
    if (!m_document) return false;
    litehtml::position::vector boxes;
    return ((*m_document).*handler)(x, y + top, x, y, boxes);
  }

  const std::string& cursor() const { return m_cursor; }

  std::string LinkAt(int x, int y, int top) {
    if (!m_document) return {};
    for (litehtml::element::ptr element = m_document->root()->get_element_by_point(x, y + top, x, y); element;
         element = element->parent()) {
      if (std::string_view(element->get_tagName()) != "a") continue;
      const char* href = element->get_attr("href");
      return href ? href : "";
    }
    return {};
  }

  std::optional<ElementBox> BoxOf(std::size_t index, const std::string& tagName) {
    if (!m_document) return std::nullopt;
    if (m_elements.empty()) CollectElements();
    if (index >= m_elements.size()) return std::nullopt;
    const litehtml::element::ptr& element = m_elements[index];
    if (tagName != element->get_tagName()) return std::nullopt;
    const litehtml::position content = element->get_placement();
    ElementBox box;
    box.borderLeft = element->border_left();
    box.borderTop = element->border_top();
    box.borderRight = element->border_right();
    box.borderBottom = element->border_bottom();
    box.left = content.x - element->padding_left() - box.borderLeft;
    box.top = content.y - element->padding_top() - box.borderTop;
    box.width = content.width + element->padding_left() + element->padding_right() + box.borderLeft + box.borderRight;
    box.height = content.height + element->padding_top() + element->padding_bottom() + box.borderTop + box.borderBottom;
    return box;
  }

  // litehtml::document_container
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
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
      fm->x_height = metrics.tmAscent / 2;
      fm->draw_spaces = (decoration & litehtml::font_decoration_underline) != 0;
    }
    m_descents.push_back({font, metrics.tmDescent});
    return reinterpret_cast<litehtml::uint_ptr>(font);
  }
  void delete_font(litehtml::uint_ptr hFont) override {
    auto font = reinterpret_cast<HFONT>(hFont);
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
    ExtTextOutW(dc, pos.left(), pos.bottom() - DescentOf(reinterpret_cast<HFONT>(hFont)), 0, nullptr, wide.c_str(),
                static_cast<UINT>(wide.size()), nullptr);
    SetTextAlign(dc, align);
    SelectObject(dc, previous);
  }
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return kDefaultFontSize; }
  const litehtml::tchar_t* get_default_font_name() const override { return "Times New Roman"; }
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    const int size = std::max(marker.pos.width, 5);
    RECT box{marker.pos.left(), marker.pos.top(), marker.pos.left() + size, marker.pos.top() + size};
    if (marker.marker_type == litehtml::list_style_type_disc || marker.marker_type == litehtml::list_style_type_circle) {
      HBRUSH brush = CreateSolidBrush(ColorOf(marker.color));
      HGDIOBJ oldBrush = SelectObject(dc, marker.marker_type == litehtml::list_style_type_disc ? brush : GetStockObject(NULL_BRUSH));
      HPEN pen = CreatePen(PS_SOLID, 1, ColorOf(marker.color));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
      return;
    }
    Fill(dc, box, marker.color);
  }
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    Fill(reinterpret_cast<HDC>(hdc), RectOf(bg.clip_box), bg.color);
  }
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool) override {
    auto dc = reinterpret_cast<HDC>(hdc);
    const RECT outer = RectOf(box);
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
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
    if (url && m_activate) m_activate(url);
  }
  void set_cursor(const litehtml::tchar_t* cursor) override { m_cursor = cursor ? cursor : "auto"; }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase)
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    else if (tt == litehtml::text_transform_lowercase)
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  }
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, m_width, m_height); }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = m_width;
    media.height = m_height;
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
      const std::string_view name = element->get_tagName();
      if (name.empty() || name.front() == ':') continue;
      m_elements.push_back(element);
      for (int i = static_cast<int>(element->get_children_count()) - 1; i >= 0; --i) pending.push_back(element->get_child(i));
    }
  }

  int DescentOf(HFONT font) const {
    for (const auto& [known, descent] : m_descents)
      if (known == font) return descent;
    return 0;
  }

  std::function<void(const std::string&)> m_activate;
  HDC m_measure;
  litehtml::context m_context;
  std::shared_ptr<litehtml::document> m_document;
  std::string m_markup;
  int m_width = 0;
  int m_height = 0;
  std::string m_cursor = "auto";
  std::vector<std::pair<HFONT, int>> m_descents;
  std::vector<litehtml::element::ptr> m_elements;  // filled on demand for each layout
};

PagePainter::PagePainter(std::function<void(const std::string&)> activate)
    : m_container(std::make_unique<Container>(std::move(activate))) {}
PagePainter::~PagePainter() = default;

void PagePainter::Layout(const std::string& markup, int width, int height) { m_container->Layout(markup, width, height); }
int PagePainter::pageHeight() const { return m_container->pageHeight(); }
void PagePainter::Paint(HDC dc, int top, const RECT& clip) { m_container->Paint(dc, top, clip); }
bool PagePainter::MouseMove(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_mouse_over); }
bool PagePainter::ButtonDown(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_lbutton_down); }
bool PagePainter::ButtonUp(int x, int y, int top) { return m_container->Mouse(x, y, top, &litehtml::document::on_lbutton_up); }
std::optional<ElementBox> PagePainter::BoxOf(std::size_t index, const std::string& tagName) {
  return m_container->BoxOf(index, tagName);
}
std::string PagePainter::LinkAt(int x, int y, int top) { return m_container->LinkAt(x, y, top); }
const std::string& PagePainter::cursor() const { return m_container->cursor(); }

}  // namespace ombrix::host::render
