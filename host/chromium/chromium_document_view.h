// The window's document view ("Shell DocObject View") showing what chromium drew: once the
// page is shown, chromium lays it out at the view's size (and again when the view is resized),
// and each paint of the view draws a picture of the page taken then (unless nobody will see
// the view: a run without a screenshot). Mouse and keys that the view receives go to the page
// as chromium's input; a live view (a desktop window) also repaints whenever chromium draws a
// new frame (its screencast). The view also tells when the window's thread has handled what
// was posted to it before a moment (a marker message, behind them in its queue).
//
// Owns: the view's subclassing (undone at destruction). Thread: the window's thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "host/chromium/chromium_browser.h"
#include "host/chromium/page_picture.h"
#include "platform/user/window.h"

namespace ombrix::host::chromium {

// When the view takes pictures of the page.
enum class PagePictures { Never, AtEachPaint, AtEachFrame };

class ChromiumDocumentView {
 public:
  ChromiumDocumentView(HWND view, std::shared_ptr<ChromiumBrowser> browser, PagePictures pictures);
  ~ChromiumDocumentView();
  ChromiumDocumentView(const ChromiumDocumentView&) = delete;
  ChromiumDocumentView& operator=(const ChromiumDocumentView&) = delete;

  // The page is shown from now on: it gets the view's size.
  void PageShown();
  // Chromium drew a new frame of the page.
  void FrameDrawn();
  // From any thread: runs reached on the window's thread once the messages posted to the
  // thread before this call have been handled.
  void AfterPostedMessages(std::function<void()> reached);

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void FitPageToView();
  void SendMouse(const char* type, LPARAM position, const char* button, int clicks);
  void SendKey(const char* type, WPARAM key);
  void SendCharacter(char16_t character);
  void MarkerReached();

  HWND m_view;
  WNDPROC m_previous;
  std::shared_ptr<ChromiumBrowser> m_browser;
  PagePicture m_picture;
  PagePictures m_pictures;
  bool m_shown = false;
  std::mutex m_markersMutex;  // guards m_markers
  std::deque<std::function<void()>> m_markers;
};

}  // namespace ombrix::host::chromium
