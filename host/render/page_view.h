// The built-in engine's document view ("Shell DocObject View"): the page painted by a
// PagePainter from the live document's markup at the view's size, scrolled with the wheel and
// the keys, links followed on click. A change of the document shows at the next paint: telling
// the view that scripts ran only invalidates it, so changes coalesce into one layout per paint.
//
// Owns: the view's subclassing (undone at destruction). Thread: the window's thread.
// Not implemented: scroll bars, text selection.
#pragma once

#include <functional>
#include <string>

#include "host/render/page_painter.h"
#include "platform/user/window.h"

namespace ombrix::host::render {

class PageView {
 public:
  // `markup` gives the current document's markup (empty without one); `follow` gets the
  // address of a clicked link as the page wrote it.
  PageView(HWND view, std::function<std::string()> markup, std::function<void(const std::string&)> follow);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // The document may have changed (it was replaced, or scripts ran).
  void DocumentChanged();
  // The page laid out at the view's size now, as the next paint will show it.
  PagePainter& LaidOut();
  int scrollTop() const { return m_top; }

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void ScrollTo(int top);
  bool Key(WPARAM key);
  void Mouse(UINT message, LPARAM position);

  HWND m_view;
  WNDPROC m_previous;
  std::function<std::string()> m_markup;
  PagePainter m_painter;
  int m_top = 0;
};

}  // namespace ombrix::host::render
