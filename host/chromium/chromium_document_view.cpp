/*
 * Subclasses a window so that it shows pictures of chromium's page and hands its input to that
 * page. Messages reach Procedure, which finds the object through the window's user data; input
 * goes out as commands whose replies are ignored, followed by an invalidation, so that the next
 * paint fetches a new picture. Until PageShown is called, input and sizes are not passed on and no
 * picture is taken. Only the marker queue is shared with other threads, under its own mutex.
 */
#include "host/chromium/chromium_document_view.h"

#include <nlohmann/json.hpp>

#include "platform/base/text_conversion.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"

namespace ombrix::host::chromium {

using nlohmann::json;

namespace {

// Posted to the view behind what the thread has queued (see AfterPostedMessages).
constexpr UINT kMarkerMessage = WM_APP + 0x3c1;

// Keys that produce no character go to the page as keys; the others as the characters they
// produce (chromium would make a character of their key too).
bool IsEditingKey(WPARAM key) {
  return key == 0x08 || key == 0x09 || key == 0x0D || key == 0x1B || (key >= 0x21 && key <= 0x28) || key == 0x2D ||
         key == 0x2E || (key >= 0x70 && key <= 0x7B);
}

// A page stopped at a break draws nothing new: the picture waits that long at most.
constexpr std::chrono::seconds kPictureWait{2};

}  // namespace

ChromiumDocumentView::ChromiumDocumentView(HWND view, std::shared_ptr<ChromiumBrowser> browser, PagePictures pictures)
    : m_view(view), m_browser(std::move(browser)), m_pictures(pictures) {
  // The user data is set before the procedure is swapped, so that Procedure finds its object from
  // the first message on; the destructor undoes the two in the opposite order.
  SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChromiumDocumentView::Procedure)));
}

ChromiumDocumentView::~ChromiumDocumentView() {
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
}

void ChromiumDocumentView::PageShown() {
  // m_shown is still false only on the first call, so later pages do not start a second
  // screencast.
  if (!m_shown && m_pictures == PagePictures::AtEachFrame)
    m_browser->Send("Page.startScreencast", R"({"format": "png", "everyNthFrame": 1})", [](DevToolsReply) {});
  // Has to come before FitPageToView, which sends no size while the page is not shown.
  m_shown = true;
  FitPageToView();
  InvalidateRect(m_view, nullptr, TRUE);
}

void ChromiumDocumentView::FrameDrawn() { InvalidateRect(m_view, nullptr, FALSE); }

void ChromiumDocumentView::AfterPostedMessages(std::function<void()> reached) {
  {
    std::lock_guard lock(m_markersMutex);
    // Queued before the message is posted, so that each marker finds its function. Functions run
    // in the order they were queued, one for each message.
    m_markers.push_back(std::move(reached));
  }
  PostMessageW(m_view, kMarkerMessage, 0, 0);
}

void ChromiumDocumentView::MarkerReached() {
  std::function<void()> reached;
  {
    std::lock_guard lock(m_markersMutex);
    if (m_markers.empty()) return;
    reached = std::move(m_markers.front());
    m_markers.pop_front();
  }
  // Runs after the lock is released, so that the function may itself call AfterPostedMessages.
  reached();
}

LRESULT ChromiumDocumentView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChromiumDocumentView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->Paint();
      return 0;
    case WM_SIZE:
      // The one handled message that also goes on to the previous procedure, which may have its
      // own work to do on a resize.
      self->FitPageToView();
      break;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      self->SendMouse("mousePressed", lParam, "left", 1);
      return 0;
    case WM_LBUTTONUP:
      self->SendMouse("mouseReleased", lParam, "left", 1);
      return 0;
    case WM_MOUSEMOVE:
      // A move with the left button held names that button, so that the page sees a drag; the
      // click count stays 0.
      self->SendMouse("mouseMoved", lParam, (wParam & MK_LBUTTON) ? "left" : "none", 0);
      return 0;
    case WM_KEYDOWN:
      self->SendKey("rawKeyDown", wParam);
      return 0;
    case WM_KEYUP:
      self->SendKey("keyUp", wParam);
      return 0;
    case WM_CHAR:
      self->SendCharacter(static_cast<char16_t>(wParam));
      return 0;
    case kMarkerMessage:
      self->MarkerReached();
      return 0;
    default:
      break;
  }
  return CallWindowProcW(self->m_previous, window, message, wParam, lParam);
}

void ChromiumDocumentView::Paint() {
  PAINTSTRUCT paint;
  // BeginPaint is needed even when there is nothing to draw: it validates the window, and without
  // it WM_PAINT would keep coming.
  HDC dc = BeginPaint(m_view, &paint);
  if (m_shown && m_pictures != PagePictures::Never) {
    // This blocks the window's thread until the picture comes or the limit passes. After a failed
    // call m_picture is untouched, and the picture it held is drawn again.
    const DevToolsReply shot = m_browser->Call("Page.captureScreenshot", R"({"format": "png"})", kPictureWait);
    const json result = shot.ok ? json::parse(shot.result, nullptr, false) : json();
    if (result.is_object()) m_picture.SetFromBase64Png(result.value("data", ""));
  }
  m_picture.Paint(dc);
  EndPaint(m_view, &paint);
}

// Input changes what the page shows: the view is painted afresh after it.
void ChromiumDocumentView::SendMouse(const char* type, LPARAM position, const char* button, int clicks) {
  if (!m_shown) return;
  const json event = {{"type", type}, {"x", GET_X_LPARAM(position)}, {"y", GET_Y_LPARAM(position)},
                      {"button", button}, {"clickCount", clicks}};
  m_browser->Send("Input.dispatchMouseEvent", event.dump(), [](DevToolsReply) {});
  InvalidateRect(m_view, nullptr, FALSE);
}

void ChromiumDocumentView::SendKey(const char* type, WPARAM key) {
  if (!m_shown || !IsEditingKey(key)) return;
  const json event = {{"type", type}, {"windowsVirtualKeyCode", static_cast<int>(key)}};
  m_browser->Send("Input.dispatchKeyEvent", event.dump(), [](DevToolsReply) {});
  InvalidateRect(m_view, nullptr, FALSE);
}

void ChromiumDocumentView::SendCharacter(char16_t character) {
  // Control characters stop here because their keys have gone already: key 0x0D is sent by
  // SendKey, and the WM_CHAR 0x0D that follows it would enter it twice.
  if (!m_shown || character < 0x20) return;
  const json event = {{"type", "char"}, {"text", WideToUtf8(std::u16string(1, character))}};
  m_browser->Send("Input.dispatchKeyEvent", event.dump(-1, ' ', false, json::error_handler_t::replace), [](DevToolsReply) {});
  InvalidateRect(m_view, nullptr, FALSE);
}

void ChromiumDocumentView::FitPageToView() {
  RECT client{};
  GetClientRect(m_view, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A minimized window has an empty client area; the page then keeps the last size it was given.
  if (!m_shown || width <= 0 || height <= 0) return;
  const json metrics = {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}};
  m_browser->Send("Emulation.setDeviceMetricsOverride", metrics.dump(), [](DevToolsReply) {});
}

}  // namespace ombrix::host::chromium
