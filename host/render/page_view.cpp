/*
 * Turns an existing window into a document view by replacing its window procedure and handling its
 * paint, size, mouse and key messages. Work that needs geometry goes through LaidOut, which writes
 * the live document as markup, lets the painter lay it out in the space the scroll bars leave, and
 * keeps that layout while markup and size stay the same. The tree and the layout share no
 * pointers: an element is matched by its place in document order. Input is offered to the page
 * before the view acts on it, and document changes only invalidate the window, so the drawing
 * happens in Paint.
 */
#include "host/render/page_view.h"

#include <algorithm>
#include <vector>

#include "host/dom/dom_node.h"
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

constexpr int kLineStep = ViewScrollBars::kLineStep;

// One list per thread, so it needs no lock, and LayoutOf finds only the views made on the calling
// thread. The constructor adds a view and the destructor removes it.
std::vector<PageView*>& ViewsOfThisThread() {
  thread_local std::vector<PageView*> views;
  return views;
}

// The element at a place among the elements below `root` in document order (as ElementIndex
// counts), or null.
const dom::Node* ElementAtIndex(const dom::Node& root, std::size_t index) {
  std::vector<const dom::Node*> pending{&root};
  while (!pending.empty()) {
    const dom::Node* node = pending.back();
    pending.pop_back();
    if (!node->IsElement()) continue;
    // The root has place 0, and text and other non-elements are skipped uncounted. With index 2
    // and html holding an empty head and a body, html is compared at 2, head at 1 and body at 0,
    // so body is returned.
    if (index-- == 0) return node;
    // Children are pushed last to first, so the first child is popped next and its whole subtree
    // comes before its siblings: document order.
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

// The link (an a element with an href) that node is in, or null.
const dom::Node* LinkOf(const dom::Node* node) {
  for (; node; node = node->parent())
    if (node->IsElement("a") && node->FindAttribute("href")) return node;
  return nullptr;
}

// The high bit of GetKeyState says the key is down; the low bit is only the toggle state.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The element's place among the elements below `root` in document order; nothing when it is
// not below it.
std::optional<std::size_t> ElementIndex(const dom::Node& root, const dom::Node& element) {
  std::size_t index = 0;
  std::vector<const dom::Node*> pending{&root};
  while (!pending.empty()) {
    const dom::Node* node = pending.back();
    pending.pop_back();
    if (!node->IsElement()) continue;
    // Compared before counting, so the root answers 0. The walk must stay the same as in
    // ElementAtIndex, or an index made here would name another element there.
    if (node == &element) return index;
    ++index;
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) pending.push_back(it->get());
  }
  return std::nullopt;
}

}  // namespace

// Documents are compared by address with what each view's source shows at the moment. The result
// belongs to the view and is valid only while that view lives.
ElementLayout* LayoutOf(const dom::HtmlDocument& document) {
  for (PageView* view : ViewsOfThisThread())
    if (view->document() == &document) return view;
  return nullptr;
}

PageView::PageView(HWND view, std::unique_ptr<PageSource> source)
    : m_view(view),
      m_previous(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view, GWLP_WNDPROC))),
      m_source(std::move(source)),
      m_bars(view) {
  // The painter only borrows the source. m_source is declared before m_painter, so it is destroyed
  // after it.
  m_painter.SetSource(m_source.get());
  m_painter.OnChange([this] { DocumentChanged(); });
  ViewsOfThisThread().push_back(this);
  // The pointer is stored before the procedure is replaced, so Procedure finds its view from the
  // first message on.
  SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageView::Procedure));
}

PageView::~PageView() {
  std::erase(ViewsOfThisThread(), this);
  // The window may be destroyed before the view; then there is no subclassing left to undo.
  if (!IsWindow(m_view)) return;
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
}

// A change to draw holds the page's settling until it is drawn (see OnDrawingOwed).
void PageView::DocumentChanged() {
  InvalidateRect(m_view, nullptr, FALSE);
  const RECT client = ClientRect();
  // A hidden or empty window gets no paint, and only Paint reports false, so reporting true here
  // would leave the drawing owed with nothing to settle it.
  if (m_owed && IsWindowVisible(m_view) && client.right > 0 && client.bottom > 0) m_owed(true);
}

// What a page draws comes from its markup alone, so an unchanged tree draws the same: a
// console evaluation, say, does not redraw the page.
void PageView::ScriptsReturned() {
  if (dom::Node::TreeVersion() != m_drawnTreeVersion) DocumentChanged();
}

// RDW_UPDATENOW has WM_PAINT handled before RedrawWindow returns, so the layout and drawing happen
// inside this call.
void PageView::DrawNow() { RedrawWindow(m_view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

PagePainter& PageView::LaidOut() {
  const dom::HtmlDocument* shown = m_source->document();
  // Another document drops what the painter loaded and scrolls back to the top left. A changed
  // tree in the same document keeps both.
  if (shown != m_shown) {
    m_painter.ForgetPage();
    m_shown = shown;
    m_bars.Reset();
  }
  // Serialized once per call, outside the callback, because Fit may lay the page out up to three
  // times at different sizes.
  const std::string markup = MarkupOf(shown);
  m_bars.Fit([&](int width, int height) {
    m_painter.Layout(markup, width, height);
    return SIZE{m_painter.pageWidth(), m_painter.pageHeight()};
  });
  return m_painter;
}

std::optional<ElementBox> PageView::BoxOf(const dom::Node& element) {
  const dom::HtmlDocument* shown = m_source->document();
  const dom::Node* root = shown ? shown->documentElement() : nullptr;
  const auto index = root ? ElementIndex(*root, element) : std::nullopt;
  if (!index) return std::nullopt;
  // The index counts in the live tree, so the layout must be of that same tree; LaidOut brings it
  // up to date first. The tag name is a check that both orders still agree.
  return LaidOut().BoxOf(*index, element.tagName());
}

std::optional<std::string> PageView::StyleOf(const dom::Node& element, const std::string& property) {
  const dom::HtmlDocument* shown = m_source->document();
  const dom::Node* root = shown ? shown->documentElement() : nullptr;
  const auto index = root ? ElementIndex(*root, element) : std::nullopt;
  if (!index) return std::nullopt;
  return LaidOut().StyleOf(*index, element.tagName(), property);
}

int PageView::viewWidth() const { return m_bars.PageArea().right; }
int PageView::viewHeight() const { return m_bars.PageArea().bottom; }

RECT PageView::ClientRect() const {
  RECT client{};
  GetClientRect(m_view, &client);
  return client;
}

// With the page scrolled down by 120, view point y 30 is page point y 150. Callers then pass 0 as
// the painter's top, since the scroll is already counted.
POINT PageView::OnPage(int x, int y) const { return POINT{x + m_bars.position().x, y + m_bars.position().y}; }

LRESULT PageView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PageView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PageView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Claims the background is erased, because Paint fills the page area itself; erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: InvalidateRect(m_view, nullptr, FALSE); break;
    case WM_MOUSEWHEEL:
      LaidOut();
      // The cast to SHORT keeps the sign of the wheel's turn. One notch away from the user is 120
      // and gives -40, up; two notches towards the user are -240 and give 80, down.
      m_bars.ScrollBy(0, -static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * kLineStep);
      return 0;
    case WM_KEYDOWN:
      // The previous procedure sees the key only when the page let it pass and Key has no use for
      // it.
      if (!ToPage({.kind = ViewInput::Kind::KeyDown, .key = static_cast<unsigned>(wParam)}) || Key(wParam)) return 0;
      break;
    case WM_KEYUP: ToPage({.kind = ViewInput::Kind::KeyUp, .key = static_cast<unsigned>(wParam)}); break;
    case WM_CHAR: ToPage({.kind = ViewInput::Kind::Character, .key = static_cast<unsigned>(wParam)}); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: Mouse(message, lParam); return 0;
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
  // Noted before the layout, so a tree changed while the page is laid out still differs from the
  // noted version and is drawn at the next ScriptsReturned.
  m_drawnTreeVersion = dom::Node::TreeVersion();
  PagePainter& painter = LaidOut();
  const RECT area = m_bars.PageArea();
  const RECT page{std::max(paint.rcPaint.left, area.left), std::max(paint.rcPaint.top, area.top),
                  std::min(paint.rcPaint.right, area.right), std::min(paint.rcPaint.bottom, area.bottom)};
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, page.left, page.top, page.right, page.bottom);
  painter.PaintAt(dc, -m_bars.position().x, -m_bars.position().y, page);
  RestoreDC(dc, saved);
  // Drawn after RestoreDC, because the clip set for the page leaves the bars out.
  m_bars.Draw(dc);
  EndPaint(m_view, &paint);
  if (m_owed) m_owed(false);
}

bool PageView::Key(WPARAM key) {
  LaidOut();
  // One line less than the visible height, so a view 600 high moves by 560 and 40 pixels stay in
  // sight.
  const int page = m_bars.PageArea().bottom - kLineStep;
  switch (key) {
    case VK_DOWN: m_bars.ScrollBy(0, kLineStep); return true;
    case VK_UP: m_bars.ScrollBy(0, -kLineStep); return true;
    case VK_RIGHT: m_bars.ScrollBy(kLineStep, 0); return true;
    case VK_LEFT: m_bars.ScrollBy(-kLineStep, 0); return true;
    case VK_NEXT:
    case VK_SPACE: m_bars.ScrollBy(0, page); return true;
    case VK_PRIOR: m_bars.ScrollBy(0, -page); return true;
    case VK_HOME: m_bars.ScrollTo(POINT{m_bars.position().x, 0}); return true;
    // The full height lies past the last position; ScrollTo bounds it.
    case VK_END: m_bars.ScrollTo(POINT{m_bars.position().x, m_painter.pageHeight()}); return true;
    default: return false;
  }
}

const dom::Node* PageView::ElementAt(int x, int y) {
  const dom::HtmlDocument* shown = m_source->document();
  const dom::Node* root = shown ? shown->documentElement() : nullptr;
  const POINT at = OnPage(x, y);
  const auto index = root ? LaidOut().ElementAt(at.x, at.y, 0) : std::nullopt;
  return index ? ElementAtIndex(*root, *index) : nullptr;
}

ViewInput PageView::MouseInput(ViewInput::Kind kind, int button, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(m_view, &screen);
  const POINT page = OnPage(x, y);
  return {.kind = kind, .target = ElementAt(x, y), .clientX = x, .clientY = y, .pageX = page.x, .pageY = page.y,
          .screenX = screen.x, .screenY = screen.y, .button = button};
}

bool PageView::ToPage(ViewInput input) {
  const dom::HtmlDocument* shown = m_source->document();
  // Without a handler or a document nobody can cancel, so the view goes on with its own action.
  if (!m_input || shown == nullptr) return true;
  input.ctrl = KeyDown(VK_CONTROL);
  input.shift = KeyDown(VK_SHIFT);
  input.alt = KeyDown(VK_MENU);
  return m_input(*shown, input);
}

void PageView::Mouse(UINT message, LPARAM position) {
  using Kind = ViewInput::Kind;
  const int x = GET_X_LPARAM(position), y = GET_Y_LPARAM(position);
  const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDOWN ||
                     message == WM_RBUTTONDOWN;
  if (press && GetFocus() != m_view) SetFocus(m_view);
  LaidOut();  // whether the scroll bars show comes with the layout
  const bool left = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                    message == WM_LBUTTONUP;
  // Input the bars take never reaches the page, nor does a thumb being dragged across it.
  if (left && m_bars.Mouse(message, POINT{x, y})) return;
  const int button = message == WM_MBUTTONDOWN || message == WM_MBUTTONUP   ? 1
                     : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? 2
                                                                            : 0;
  const Kind kind = message == WM_MOUSEMOVE ? Kind::MouseMove
                    : message == WM_LBUTTONDBLCLK ? Kind::DoubleClick
                    : press                       ? Kind::ButtonDown
                                                  : Kind::ButtonUp;
  const ViewInput input = MouseInput(kind, button, x, y);
  const dom::Node* linkElement = LinkOf(input.target);
  // The address and target are copied before ToPage, because the page's listeners may remove the
  // link and leave the node pointer dangling.
  const std::string link = linkElement ? *linkElement->FindAttribute("href") : std::string();
  const std::string target = linkElement ? linkElement->AttributeOr("target") : std::string();
  const bool proceeds = ToPage(input);
  if (button != 0) return;
  PagePainter& now = LaidOut();  // the page's listeners may have changed it
  // Worked out again after the second layout, since listeners may have changed the page's size and
  // so its scroll position.
  const POINT at = OnPage(x, y);
  const bool changed = kind == Kind::MouseMove ? now.MouseMove(at.x, at.y, 0)
                       : kind == Kind::ButtonUp ? now.ButtonUp(at.x, at.y, 0)
                                                : now.ButtonDown(at.x, at.y, 0);
  if (changed) InvalidateRect(m_view, nullptr, FALSE);
  if (kind == Kind::ButtonDown || kind == Kind::DoubleClick) m_pressedLink = link;
  if (kind == Kind::ButtonUp) {
    // A click needs press and release over the same address. Pressing on one link and releasing on
    // another, or off links, follows nothing.
    const bool follows = proceeds && !link.empty() && link == m_pressedLink;
    m_pressedLink.clear();
    if (follows) m_source->Follow(link, target);
    // A frame's own links are not in this document's tree, so link is empty over them and the
    // painter is asked instead.
    if (proceeds && link.empty()) now.FollowFrameLink(at.x, at.y, 0);
    return;
  }
  if (kind != Kind::MouseMove || !m_hover) return;
  // Asked of the painter rather than taken from link, so that links inside frames are reported
  // too.
  std::string hovered = now.LinkAt(at.x, at.y, 0);
  if (hovered == m_hovered) return;
  m_hovered = std::move(hovered);
  m_hover(m_hovered);
}

}  // namespace ombrix::host::render
