// Lays a page out and paints it with litehtml, through the platform's drawing calls: fonts
// from CreateFontW (so metrics are the platform's), text with ExtTextOutW, boxes with
// FillRect, pictures blended in through sections. The page's markup comes in as text; the
// painter keeps the layout until the markup or the size changes. With a source it also
// draws the page's pictures (loaded off the window's thread: a placeholder until each comes,
// then the page is laid out again) and applies its linked and imported style sheets (each loaded
// once and kept until the page is forgotten), and paints each frame's own page, laid out on
// its own, into the frame's box.
//
// Owns: the laid-out document, the fonts it made, the pictures and sheets it loaded and the
// painters of the frames. Thread: the window's thread.
// Not implemented: border styles other than solid, rounded corners, frame borders of
// framesets, animated pictures (the first frame is shown).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/render/element_layout.h"
#include "platform/base/types.h"

namespace ombrix::host::render {

class PageSource;

class PagePainter {
 public:
  PagePainter();
  ~PagePainter();
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  // Lays out `markup` at `width` x `height` pixels unless that layout is the current one.
  void Layout(const std::string& markup, int width, int height);
  // The size of the laid-out page.
  int pageHeight() const;
  int pageWidth() const;
  // Paints the part of the page from `top` on into dc at its origin, within `clip` (dc's pixels).
  void Paint(HDC dc, int top, const RECT& clip);
  // Paints the page with its top left corner at (x, y) of dc, within clip.
  void PaintAt(HDC dc, int x, int y, const RECT& clip);
  // Where pictures, style sheets and frames come from (nullptr: none are drawn); not owned.
  void SetSource(PageSource* source);
  // Called when what is drawn changed on its own (a picture of the page or of a frame came):
  // the next Layout lays the page out again.
  void OnChange(std::function<void()> changed);
  // Another page is shown: what was loaded for the last one goes, and the next layout is made afresh.
  void ForgetPage();
  // Mouse input at a point of the view, the page scrolled by `top`; true when it changed
  // what is drawn.
  bool MouseMove(int x, int y, int top);
  bool ButtonDown(int x, int y, int top);
  bool ButtonUp(int x, int y, int top);
  // The box of the element at that place among the page's elements in document order, when
  // it has that tag name (the layout is of the same markup, so the orders agree).
  std::optional<ElementBox> BoxOf(std::size_t index, const std::string& tagName);
  // The value of a CSS property for that element as the layout has it (see ElementLayout::StyleOf).
  std::optional<std::string> StyleOf(std::size_t index, const std::string& tagName, const std::string& property);
  // The place among the page's elements in document order (as BoxOf counts) of the innermost
  // element at a point of the view, or nothing outside every element.
  std::optional<std::size_t> ElementAt(int x, int y, int top);
  // The address of the link at a point of the view (as the page wrote it, in a frame there
  // as the frame's page wrote it), or "".
  std::string LinkAt(int x, int y, int top);
  // A click over a link in a frame: the frame loads it (true); false off frames' links.
  bool FollowFrameLink(int x, int y, int top);
  // The cursor the page asks for where the mouse is ("pointer" over links, "auto" elsewhere).
  const std::string& cursor() const;

  class Container;

 private:
  std::unique_ptr<Container> m_container;
};

}  // namespace ombrix::host::render
