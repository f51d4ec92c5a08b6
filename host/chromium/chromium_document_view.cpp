#include "host/chromium/chromium_document_view.h"

#include <nlohmann/json.hpp>

#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"

namespace ombrix::host::chromium {

using nlohmann::json;

namespace {

// A page stopped at a break draws nothing new: the picture waits that long at most.
constexpr std::chrono::seconds kPictureWait{2};

}  // namespace

ChromiumDocumentView::ChromiumDocumentView(HWND view, std::shared_ptr<ChromiumBrowser> browser)
    : m_view(view), m_browser(std::move(browser)) {
  SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChromiumDocumentView::Procedure)));
}

ChromiumDocumentView::~ChromiumDocumentView() {
  SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
}

void ChromiumDocumentView::PageShown() {
  m_shown = true;
  FitPageToView();
  InvalidateRect(m_view, nullptr, TRUE);
}

LRESULT ChromiumDocumentView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChromiumDocumentView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->Paint();
      return 0;
    case WM_SIZE:
      self->FitPageToView();
      break;
    default:
      break;
  }
  return CallWindowProcW(self->m_previous, window, message, wParam, lParam);
}

void ChromiumDocumentView::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_view, &paint);
  if (m_shown) {
    const DevToolsReply shot = m_browser->Call("Page.captureScreenshot", R"({"format": "png"})", kPictureWait);
    const json result = shot.ok ? json::parse(shot.result, nullptr, false) : json();
    if (result.is_object()) m_picture.SetFromBase64Png(result.value("data", ""));
  }
  m_picture.Paint(dc);
  EndPaint(m_view, &paint);
}

void ChromiumDocumentView::FitPageToView() {
  RECT client{};
  GetClientRect(m_view, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (!m_shown || width <= 0 || height <= 0) return;
  const json metrics = {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}};
  m_browser->Send("Emulation.setDeviceMetricsOverride", metrics.dump(), [](DevToolsReply) {});
}

}  // namespace ombrix::host::chromium
