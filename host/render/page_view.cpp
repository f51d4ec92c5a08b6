#include "host/render/page_view.h"

#include <algorithm>
#include <vector>

#include "host/dom/html_document.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"

namespace ombrix::host::render {
namespace {

constexpr int kLineStep = 40;  // pixels per wheel notch and arrow key

std::vector<PageView*>& ViewsOfThisThread() {
  thread_local std::vector<PageView*> views;
  return views;
}

// The element's place among the elements below `root` in document order; nothing when it is
// not below it.
std::optional<std::size_t> ElementIndex(const dom::Node& root, const dom::Node& element) {
  std::size_t index = 0;
  std::vector<const dom::Node*> pending{&root};
  while (!pending.empty()) {
    const dom::Node* node = pending.back();
    pending.pop_back();
    if (!node->IsElement()) continue;
    if (node == &element) return index;
    ++index;
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) pending.push_back(it->get());
  }
  return std::nullopt;
}

}  // namespace

ElementLayout* LayoutOf(const dom::HtmlDocument& document) {
  for (PageView* view : ViewsOfThisThread())
    if (view->document() == &document) return view;
  return nullptr;
}

PageView::PageView(HWND view, std::unique_ptr<PageSource> source, std::function<void(const std::string&)> follow)
    : m_view(view),
      m_previous(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view, GWLP_WNDPROC))),
      m_source(std::move(source)),
      m_painter(std::move(follow)) {
  m_painter.SetSource(m_source.get());
  ViewsOfThisThread().push_back(this);
  SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageView::Procedure));
}

PageView::~PageView() {
  std::erase(ViewsOfThisThread(), this);
  if (!IsWindow(m_view)) return;
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
}

void PageView::DocumentChanged() { InvalidateRect(m_view, nullptr, FALSE); }

// A page taller than the view is laid out again beside the scroll bar it then needs.
PagePainter& PageView::LaidOut() {
  const dom::HtmlDocument* shown = m_source->document();
  if (shown != m_shown) {
    m_painter.ForgetPage();
    m_shown = shown;
    m_top = 0;
  }
  const RECT client = ClientRect();
  const std::string markup = MarkupOf(shown);
  const auto layOut = [&](bool scrollBar) {
    m_scrollBar = scrollBar;
    m_painter.Layout(markup, scrollBar ? ScrollBarRect().left : client.right, client.bottom);
    return m_painter.pageHeight() > client.bottom;
  };
  const bool needed = layOut(m_scrollBar);
  // Without the bar the page may wrap taller again: then it keeps the bar.
  if (needed != m_scrollBar && layOut(needed) && !needed) layOut(true);
  return m_painter;
}

std::optional<ElementBox> PageView::BoxOf(const dom::Node& element) {
  const dom::HtmlDocument* shown = m_source->document();
  const dom::Node* root = shown ? shown->documentElement() : nullptr;
  const auto index = root ? ElementIndex(*root, element) : std::nullopt;
  if (!index) return std::nullopt;
  return LaidOut().BoxOf(*index, element.tagName());
}

int PageView::viewWidth() const { return m_scrollBar ? ScrollBarRect().left : ClientRect().right; }

RECT PageView::ClientRect() const {
  RECT client{};
  GetClientRect(m_view, &client);
  return client;
}

RECT PageView::ScrollBarRect() const {
  const RECT client = ClientRect();
  return RECT{std::max<LONG>(0, client.right - GetSystemMetrics(SM_CXVSCROLL)), 0, client.right, client.bottom};
}

controls::ScrollRange PageView::Range() const {
  return controls::ScrollRange{m_painter.pageHeight(), ClientRect().bottom, m_top};
}

int PageView::viewHeight() const {
  RECT client{};
  GetClientRect(m_view, &client);
  return client.bottom;
}

LRESULT PageView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PageView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PageView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: InvalidateRect(m_view, nullptr, FALSE); break;
    case WM_MOUSEWHEEL: ScrollTo(m_top - static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * kLineStep); return 0;
    case WM_KEYDOWN:
      if (Key(wParam)) return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: Mouse(message, lParam); return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && m_painter.cursor() == "pointer") {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    default: break;
  }
  return CallWindowProcW(m_previous, m_view, message, wParam, lParam);
}

void PageView::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_view, &paint);
  PagePainter& painter = LaidOut();
  const RECT client = ClientRect();
  m_top = std::clamp(m_top, 0, std::max(0, painter.pageHeight() - client.bottom));
  RECT page = paint.rcPaint;
  if (m_scrollBar) page.right = std::min(page.right, ScrollBarRect().left);
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  painter.Paint(dc, m_top, page);
  RestoreDC(dc, saved);
  if (m_scrollBar) controls::DrawVerticalScrollBar(dc, ScrollBarRect(), Range());
  EndPaint(m_view, &paint);
}

void PageView::ScrollTo(int top) {
  const int limit = std::max(0, LaidOut().pageHeight() - ClientRect().bottom);
  top = std::clamp(top, 0, limit);
  if (top == m_top) return;
  m_top = top;
  InvalidateRect(m_view, nullptr, FALSE);
}

bool PageView::Key(WPARAM key) {
  RECT client{};
  GetClientRect(m_view, &client);
  switch (key) {
    case VK_DOWN: ScrollTo(m_top + kLineStep); return true;
    case VK_UP: ScrollTo(m_top - kLineStep); return true;
    case VK_NEXT:
    case VK_SPACE: ScrollTo(m_top + client.bottom - kLineStep); return true;
    case VK_PRIOR: ScrollTo(m_top - client.bottom + kLineStep); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(LaidOut().pageHeight()); return true;
    default: return false;
  }
}

void PageView::Mouse(UINT message, LPARAM position) {
  const int x = GET_X_LPARAM(position), y = GET_Y_LPARAM(position);
  if (message == WM_LBUTTONDOWN && GetFocus() != m_view) SetFocus(m_view);
  PagePainter& painter = LaidOut();
  if (ScrollBarMouse(message, POINT{x, y})) return;
  const bool changed = message == WM_MOUSEMOVE ? painter.MouseMove(x, y, m_top)
                       : message == WM_LBUTTONDOWN ? painter.ButtonDown(x, y, m_top)
                                                   : painter.ButtonUp(x, y, m_top);
  if (changed) InvalidateRect(m_view, nullptr, FALSE);
  if (message != WM_MOUSEMOVE || !m_hover) return;
  std::string link = painter.LinkAt(x, y, m_top);
  if (link == m_hovered) return;
  m_hovered = std::move(link);
  m_hover(m_hovered);
}

bool PageView::ScrollBarMouse(UINT message, POINT point) {
  const RECT bar = ScrollBarRect();
  const controls::ScrollBarParts parts = controls::VerticalScrollBarParts(bar, Range());
  if (m_dragOffset >= 0) {
    if (message == WM_MOUSEMOVE) ScrollTo(controls::PositionForThumbTop(parts, Range(), point.y - m_dragOffset));
    if (message == WM_LBUTTONUP) {
      m_dragOffset = -1;
      ReleaseCapture();
    }
    return true;
  }
  if (!m_scrollBar || point.x < bar.left) return false;
  if (message != WM_LBUTTONDOWN) return true;
  const int page = ClientRect().bottom - kLineStep;
  switch (controls::HitVerticalScrollBar(parts, point)) {
    case controls::ScrollBarHit::kUpArrow: ScrollTo(m_top - kLineStep); break;
    case controls::ScrollBarHit::kDownArrow: ScrollTo(m_top + kLineStep); break;
    case controls::ScrollBarHit::kPageUp: ScrollTo(m_top - page); break;
    case controls::ScrollBarHit::kPageDown: ScrollTo(m_top + page); break;
    case controls::ScrollBarHit::kThumb:
      m_dragOffset = point.y - parts.thumb.top;
      SetCapture(m_view);
      break;
    case controls::ScrollBarHit::kNone: break;
  }
  return true;
}

}  // namespace ombrix::host::render
