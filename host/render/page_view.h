// The built-in engine's document view ("Shell DocObject View"): the page painted by a
// PagePainter from the live document's markup at the view's size, its pictures, style
// sheets and frames from the page's source, scrolled with the wheel, the keys (arrows, Page
// Up/Down, space, Home, End, Left, Right) and the scroll bars shown while the page is taller
// or wider than the view (view_scroll_bars.h), drawn again
// when a picture comes (they load off the window's thread), links
// followed on click to the frame or window their targets name (a frame's link loads
// the frame). Mouse and keys go to the page first
// (OnInput), with the element under the mouse found on the layout; the page may cancel the
// view's own action. A change of the document shows at the next paint: telling the view that
// scripts ran only invalidates it, so changes coalesce into one layout per paint.
//
// Owns: the view's subclassing (undone at destruction) and the page's source.
// Thread: the window's thread.
// Not implemented: text selection, keys and page events inside
// frames, link targets (_top, named frames).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/render/element_layout.h"
#include "host/render/page_painter.h"
#include "host/render/page_source.h"
#include "host/render/view_input.h"
#include "host/render/view_scroll_bars.h"
#include "platform/user/window.h"

namespace ombrix::host::render {

class PageView final : public ElementLayout {
 public:
  // `source` gives the document shown (none while it answers nullptr) and follows its links.
  PageView(HWND view, std::unique_ptr<PageSource> source);
  // `hover` gets the address of the link under the mouse whenever it changes ("" off links).
  void OnHover(std::function<void(const std::string&)> hover) { m_hover = std::move(hover); }
  void OnInput(ViewInputHandler input) { m_input = std::move(input); }
  // `owed` hears true when the view has a change of its page to draw (it is shown and not
  // empty), false once it has drawn it.
  void OnDrawingOwed(std::function<void(bool)> owed) { m_owed = std::move(owed); }
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // The document may have been replaced.
  void DocumentChanged();
  // Scripts ran: the view draws again when they changed a tree since it last drew.
  void ScriptsReturned();
  // Lays the document out and paints it at once, not at the thread's next paint.
  void DrawNow();
  // The page laid out at the view's size now, as the next paint will show it.
  PagePainter& LaidOut();
  const dom::HtmlDocument* document() const { return m_source->document(); }

  // ElementLayout
  std::optional<ElementBox> BoxOf(const dom::Node& element) override;
  std::optional<std::string> StyleOf(const dom::Node& element, const std::string& property) override;
  int scrollTop() const override { return m_bars.position().y; }
  int viewWidth() const override;
  int viewHeight() const override;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  bool Key(WPARAM key);
  void Mouse(UINT message, LPARAM position);
  // Hands input to the page; true when the view may go on with its own action.
  bool ToPage(ViewInput input);
  ViewInput MouseInput(ViewInput::Kind kind, int button, int x, int y);
  const dom::Node* ElementAt(int x, int y);
  RECT ClientRect() const;
  // A point of the view in the page's pixels.
  POINT OnPage(int x, int y) const;

  HWND m_view;
  WNDPROC m_previous;
  std::unique_ptr<PageSource> m_source;
  const dom::HtmlDocument* m_shown = nullptr;  // the document the painter laid out last
  PagePainter m_painter;
  std::function<void(const std::string&)> m_hover;
  ViewInputHandler m_input;
  std::function<void(bool)> m_owed;
  std::string m_hovered;
  std::string m_pressedLink;  // the link under the left button's press
  std::uint64_t m_drawnTreeVersion = ~std::uint64_t{0};  // the trees as the last paint saw them; none yet
  ViewScrollBars m_bars;
};

}  // namespace ombrix::host::render
