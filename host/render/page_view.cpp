#include "host/render/page_view.h"

#include <algorithm>
#include <vector>

#include "host/dom/html_document.h"
#include "host/dom/markup_serializer.h"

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

std::string MarkupOf(const dom::HtmlDocument* document) {
  const dom::Node* root = document ? document->documentElement() : nullptr;
  return root ? dom::OuterHtml(*root) : std::string();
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

PageView::PageView(HWND view, std::function<dom::HtmlDocument*()> document, std::function<void(const std::string&)> follow)
    : m_view(view),
      m_previous(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view, GWLP_WNDPROC))),
      m_document(std::move(document)),
      m_painter(std::move(follow)) {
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

PagePainter& PageView::LaidOut() {
  RECT client{};
  GetClientRect(m_view, &client);
  m_painter.Layout(MarkupOf(m_document()), client.right, client.bottom);
  return m_painter;
}

std::optional<ElementBox> PageView::BoxOf(const dom::Node& element) {
  const dom::HtmlDocument* shown = m_document();
  const dom::Node* root = shown ? shown->documentElement() : nullptr;
  const auto index = root ? ElementIndex(*root, element) : std::nullopt;
  if (!index) return std::nullopt;
  return LaidOut().BoxOf(*index, element.tagName());
}

int PageView::viewWidth() const {
  RECT client{};
  GetClientRect(m_view, &client);
  return client.right;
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
  RECT client{};
  GetClientRect(m_view, &client);
  m_top = std::clamp(m_top, 0, std::max(0, painter.pageHeight() - client.bottom));
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  painter.Paint(dc, m_top, paint.rcPaint);
  EndPaint(m_view, &paint);
}

void PageView::ScrollTo(int top) {
  RECT client{};
  GetClientRect(m_view, &client);
  const int limit = std::max(0, LaidOut().pageHeight() - client.bottom);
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

}  // namespace ombrix::host::render
