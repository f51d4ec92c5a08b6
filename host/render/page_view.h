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

#include "host/render/element_layout.h"
#include "host/render/page_painter.h"
#include "platform/user/window.h"

namespace ombrix::host::render {

class PageView final : public ElementLayout {
 public:
  // `document` gives the document shown (nullptr without one); `follow` gets the address of a
  // clicked link as the page wrote it.
  PageView(HWND view, std::function<dom::HtmlDocument*()> document, std::function<void(const std::string&)> follow);
  // `hover` gets the address of the link under the mouse whenever it changes ("" off links).
  void OnHover(std::function<void(const std::string&)> hover) { m_hover = std::move(hover); }
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // The document may have changed (it was replaced, or scripts ran).
  void DocumentChanged();
  // The page laid out at the view's size now, as the next paint will show it.
  PagePainter& LaidOut();
  dom::HtmlDocument* document() const { return m_document(); }

  // ElementLayout
  std::optional<ElementBox> BoxOf(const dom::Node& element) override;
  int scrollTop() const override { return m_top; }
  int viewWidth() const override;
  int viewHeight() const override;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void ScrollTo(int top);
  bool Key(WPARAM key);
  void Mouse(UINT message, LPARAM position);

  HWND m_view;
  WNDPROC m_previous;
  std::function<dom::HtmlDocument*()> m_document;
  PagePainter m_painter;
  std::function<void(const std::string&)> m_hover;
  std::string m_hovered;
  int m_top = 0;
};

}  // namespace ombrix::host::render
