// The built-in engine's document view: pages laid out and painted from their markup, probed
// at the places their style gives, and drawn again when scripts change them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "host/browser/web_browser_object.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/scroll_bar.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"
#include "host/browser/web_browser_object.h"
#include "tests/host/render/view_picture.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Each test has a host of its own. The windows it opens are locals of the test body or members of
// a derived fixture, so they are destroyed before the host.
class PageViewTest : public ::testing::Test {
 protected:
  HostFixture host;
};

TEST_F(PageViewTest, BlocksBordersBackgroundsAndTablesStandWhereTheirStyleSays) {
  auto window = host.Open(host.FileUrl("render_boxes.html"));
  // The first block covers the view's corner, so a corner that is no longer white tells that the
  // page has been drawn.
  const auto shown = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(0, 0) != RGB(255, 255, 255); });
  const ViewPicture& picture = *shown;
  struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
  };
  // Some probes stand on both sides of an edge: x = 87 is still the second block's right border
  // and x = 95 is white again, so the block ends between them.
  const Probe probes[] = {
      {"first block's background", 50, 25, RGB(255, 0, 0)},
      {"beyond the first block's width", 150, 25, RGB(255, 255, 255)},
      {"second block's top border", 40, 52, RGB(0, 0, 255)},
      {"second block's left border", 2, 70, RGB(0, 0, 255)},
      {"second block's content", 45, 70, RGB(0, 255, 0)},
      {"second block's right border", 87, 70, RGB(0, 0, 255)},
      {"second block's bottom border", 45, 88, RGB(0, 0, 255)},
      {"beside the second block", 95, 70, RGB(255, 255, 255)},
      {"first table cell", 20, 100, RGB(255, 255, 0)},
      {"second table cell", 60, 100, RGB(0, 255, 255)},
  };
  for (const Probe& probe : probes) EXPECT_EQ(picture.at(probe.x, probe.y), probe.expected) << probe.what;
  // Text is looked for as ink anywhere in a rectangle, given as left, top, right, bottom, because
  // the exact pixels of a glyph depend on the font.
  EXPECT_TRUE(picture.HasInk(0, 110, 60, 136)) << "the paragraph's text";
  EXPECT_FALSE(picture.HasInk(100, 110, 300, 136)) << "nothing beside the short text";
  EXPECT_TRUE(picture.HasInk(20, 136, 40, 160)) << "the list item's marker";
}

TEST_F(PageViewTest, AScriptsChangeIsDrawn) {
  auto window = host.Open(host.FileUrl("render_changes.html"));
  const auto changed =
      PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(30, 30) == RGB(0, 0, 255); });
  EXPECT_EQ(changed->at(30, 30), RGB(0, 0, 255)) << "the colour the timer's script gave the block";
}

// Whether the view is to be drawn again after code ran in its page, from the view just drawn.
bool DrawnAgainAfter(host::BrowserWindow& window, const char16_t* code) {
  // Everything happens in one call on the window's thread, so no paint message can be handled
  // between the script and the question. UpdateWindow first paints what is already invalid;
  // whatever is invalid afterwards comes from the script.
  bool invalid = false;
  window.Run([&] {
    UpdateWindow(window.documentView());
    IHTMLWindow2* page = host::WebBrowserObject::From(window.browser())->pageWindow();
    BSTR text = SysAllocString(code);
    VARIANT result;
    VariantInit(&result);
    if (page) page->execScript(text, nullptr, &result);
    VariantClear(&result);
    SysFreeString(text);
    // With no rectangle and FALSE for erasing, this only asks whether an update region exists. It
    // does not validate the region, so the view still gets its paint message.
    invalid = GetUpdateRect(window.documentView(), nullptr, FALSE);
  });
  return invalid;
}

TEST_F(PageViewTest, ScriptsAreDrawnAgainOnlyWhenTheyChangedTheTree) {
  host.server().ServeText("/text.html", "text/html", "<html><body><p id=\"p\">text</p></body></html>");
  auto window = host.Open(Utf8ToWide(host.server().Url("/text.html")));
  // Loading must be over first, since a late load could invalidate the view and be taken for the
  // script's work.
  ASSERT_TRUE(window->WaitUntilSettled(30s));
  // The cases run in order on one page and keep their changes. Any change to the tree counts, even
  // a title attribute that shows nothing on the page, while computing a sum or reading an id must
  // leave the view valid.
  const struct {
    const char16_t* code;
    bool drawnAgain;
  } cases[] = {
      {u"var sum = 1 + 1;", false},
      {u"document.getElementById('p').firstChild.data = 'other text';", true},
      {u"document.getElementById('p').setAttribute('title', 'a title');", true},
      {u"document.body.appendChild(document.createElement('p'));", true},
      {u"document.getElementById('p').id;", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawnAgainAfter(*window, c.code), c.drawnAgain) << WideToUtf8(c.code);
}

TEST_F(PageViewTest, APageFromTheNetworkDrawsNoPictureOrSheetFromFiles) {
  const std::string pages = WideToUtf8(host.FileUrl(""));
  host.server().ServeText("/policy.html", "text/html",
                          "<html><head><link rel=\"stylesheet\" href=\"" + pages + "styles/render_sheet.css\"></head>"
                          "<body style=\"margin:0\"><img src=\"" + pages + "images/quad.png\" width=\"32\" height=\"32\">"
                          "<img src=\"pages/images/quad.png\" width=\"32\" height=\"32\">"
                          "<div class=\"linked\" style=\"height:30px\"></div></body></html>");
  auto window = host.Open(Utf8ToWide(host.server().Url("/policy.html")));
  // The two pictures stand side by side without white space, so the server's one covers x from 32
  // to 63 and (40, 8) is its point (8, 8), inside the red quarter. Waiting for it makes sure that
  // a picture has been drawn before the other two are checked for absence.
  const auto shown = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(40, 8) == RGB(255, 0, 0); });
  EXPECT_EQ(shown->at(40, 8), RGB(255, 0, 0)) << "the picture from the page's own server";
  EXPECT_NE(shown->at(8, 8), RGB(255, 0, 0)) << "the picture from a file";
  EXPECT_NE(shown->at(10, 50), RGB(0, 0, 255)) << "the style sheet from a file";
}

TEST_F(PageViewTest, PicturesWrittenIntoTheirAddressesAreDrawn) {
  auto window = host.Open(host.FileUrl("render_data_image.html"));
  const auto shown = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(8, 8) == RGB(255, 0, 0); });
  struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
  };
  const Probe probes[] = {
      {"the picture's red corner", 8, 8, RGB(255, 0, 0)},
      {"its blue corner", 8, 24, RGB(0, 0, 255)},
      {"inside the damaged one's frame", 48, 16, RGB(255, 255, 255)},
      {"the background picture's red corner", 2, 36, RGB(255, 0, 0)},
      {"its green corner", 6, 36, RGB(0, 255, 0)},
  };
  for (const Probe& probe : probes) EXPECT_EQ(shown->at(probe.x, probe.y), probe.expected) << probe.what;
}

TEST_F(PageViewTest, ALinkClickedInAFrameLoadsTheFrame) {
  auto window = host.Open(host.FileUrl("render_frame_link.html"));
  const HWND view = window->documentView();
  const auto before = PictureOnceShown(view, [](const ViewPicture& p) { return p.HasInk(4, 4, 60, 20); });
  ASSERT_TRUE(before->HasInk(4, 4, 60, 20)) << "the frame's link";
  // The frame is drawn in the outer page's view, so the click goes to that view, at a point inside
  // the rectangle where the link's ink was found.
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 10));
  PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(12, 10));
  const auto after = PictureOnceShown(view, [](const ViewPicture& p) { return p.at(100, 50) == RGB(0, 0, 255); });
  EXPECT_EQ(after->at(100, 50), RGB(0, 0, 255)) << "the page the link leads to, in the frame";
  EXPECT_EQ(after->at(250, 50), RGB(255, 255, 255)) << "the page around the frame stays";
}

TEST_F(PageViewTest, FramesAScriptAddsOrRemovesAfterLoadingAreDrawnWhereTheirElementsAre) {
  auto window = host.Open(host.FileUrl("render_added_frames.html"));
  const HWND view = window->documentView();
  // The wait is for the timer's frame, the later of the two. The load event's frame must be there
  // by then as well.
  const auto added = PictureOnceShown(view, [](const ViewPicture& p) { return p.at(150, 25) == RGB(0, 255, 0); });
  EXPECT_EQ(added->at(50, 25), RGB(0, 0, 255)) << "the frame added by the load event's script";
  EXPECT_EQ(added->at(150, 25), RGB(0, 255, 0)) << "the frame added by a timer's script";
  std::size_t frames = 0;
  // The frames belong to the window's thread, so they are counted there and only the number is
  // carried out.
  ASSERT_TRUE(window->Run([&] { frames = host::WebBrowserObject::From(window->browser())->frames().size(); }));
  EXPECT_EQ(frames, 2u) << "each added frame has a browser object of its own";
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
  PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(300, 100));
  // Both places are waited for: green at (50, 25) shows that the second frame has moved, and white
  // at (150, 25) that its old place has been cleared.
  const auto removed = PictureOnceShown(
      view, [](const ViewPicture& p) { return p.at(150, 25) == RGB(255, 255, 255) && p.at(50, 25) == RGB(0, 255, 0); });
  EXPECT_EQ(removed->at(50, 25), RGB(0, 255, 0)) << "the second frame, moved into the first one's place";
  EXPECT_EQ(removed->at(150, 25), RGB(255, 255, 255)) << "nothing where the second frame was";
}

// Input to the view as the platform would deliver it: clicks, drags and keys posted to it.
class ViewInputTest : public PageViewTest {
 protected:
  // Must run before the other helpers, which need the view and its size. A client rectangle starts
  // at 0, 0, so its right and bottom are the width and height.
  void Show(const std::string& page) {
    window = host.Open(host.FileUrl(page));
    view = window->documentView();
    RECT client{};
    GetClientRect(view, &client);
    width = client.right;
    height = client.bottom;
  }
  void Click(POINT at) const {
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  // Moves to the halfway point before the end, so the view sees a movement and not one jump. The
  // end may lie outside the view: MAKELPARAM keeps 16 bits of each coordinate, so -50 travels as
  // 0xFFCE and is -50 again when read as a signed value.
  void Drag(POINT from, POINT to) const {
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
  void Key(WPARAM key) const {
    PostMessageW(view, WM_KEYDOWN, key, 0);
    PostMessageW(view, WM_KEYUP, key, 0);
  }
  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // Being a member of the derived fixture, the window is destroyed before the host in the base
  // class.
  std::unique_ptr<host::BrowserWindow> window;
  HWND view = nullptr;
  int width = 0, height = 0;
};

// A page of two hundred blocks ten pixels high, block i of colour (i, 0, 200): the block at
// the view's top edge tells how far the page is scrolled.
class ScrollingTest : public ViewInputTest {
 protected:
  static constexpr int kPageHeight = 2000;
  static constexpr int kLine = 40;

  void SetUp() override {
    Show("render_tall.html");
    bar = RECT{width - GetSystemMetrics(SM_CXVSCROLL), 0, width, height};
  }

  // The block at the top edge, -1 when the picture shows none there.
  static int TopBlock(const ViewPicture& picture) {
    // Red carries the block's number, which fits a byte because the last block is 199. White has
    // green 255 and so gives -1.
    const COLORREF top = picture.at(5, 0);
    return GetGValue(top) == 0 && GetBValue(top) == 200 ? GetRValue(top) : -1;
  }

  // Waits until the view shows the page scrolled by `top` pixels; the block seen then.
  int ShownOnceScrolledTo(int top) {
    // The division rounds down to the block that covers the top pixel row: scrolled by 768, the
    // view starts inside block 76, which spans 760 to 769.
    const auto picture = PictureOnceShown(view, [&](const ViewPicture& p) { return TopBlock(p) == top / 10; });
    return TopBlock(*picture);
  }

  // The thumb's place depends on the scroll position, so `top` must be the position the page has
  // when the parts are clicked or dragged.
  controls::ScrollBarParts BarParts(int top) const {
    return controls::VerticalScrollBarParts(bar, controls::ScrollRange{kPageHeight, height, top});
  }

  RECT bar{};
};

TEST_F(ScrollingTest, TheWheelTheKeysAndTheScrollBarMoveThePage) {
  const auto first = PictureOnceShown(view, [](const ViewPicture& p) { return TopBlock(p) == 0; });
  ASSERT_EQ(TopBlock(*first), 0);
  EXPECT_NE(first->at(width - 2, height / 2), RGB(0, 0, 200)) << "the scroll bar along the right edge";
  // The furthest the page can scroll, with its last block at the view's bottom edge.
  const int last = kPageHeight - height;
  struct Step {
    const char* what;
    std::function<void()> act;
    int top;  // the page's scroll position afterwards
  };
  // Each step starts where the one before ended. A page is the view's height less one line, so
  // page down goes from 80 to height + 40 and arrow up then gives exactly height. A wheel notch
  // down is -120, passed as a 16-bit value in the high word. Steps beyond either end stop at 0 or
  // `last`.
  const Step steps[] = {
      {"wheel one notch down", [&] { PostMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0); }, kLine},
      {"arrow down", [&] { Key(VK_DOWN); }, 2 * kLine},
      {"page down", [&] { Key(VK_NEXT); }, 2 * kLine + height - kLine},
      {"arrow up", [&] { Key(VK_UP); }, height},
      {"end", [&] { Key(VK_END); }, last},
      {"page down at the end", [&] { Key(VK_NEXT); }, last},
      {"home", [&] { Key(VK_HOME); }, 0},
      {"the bar's down arrow", [&] { Click(Middle(BarParts(0).downArrow)); }, kLine},
      {"the track below the thumb", [&] { Click(POINT{Middle(bar).x, BarParts(kLine).downArrow.top - 2}); }, height},
      {"the bar's up arrow", [&] { Click(Middle(BarParts(height).upArrow)); }, height - kLine},
      {"the thumb dragged past the bottom", [&] { Drag(Middle(BarParts(height - kLine).thumb), POINT{Middle(bar).x, height + 50}); }, last},
      {"the thumb dragged past the top", [&] { Drag(Middle(BarParts(last).thumb), POINT{Middle(bar).x, -50}); }, 0},
  };
  // Input is only posted, so each step waits for its picture before the next one acts. The bar's
  // parts are worked out for the position reached by then.
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(ShownOnceScrolledTo(step.top), step.top / 10) << step.what;
  }
}

// A page of 250 columns twelve pixels wide, column i of colour (i, 0, 200): the column at the
// view's left edge tells how far the page is scrolled sideways.
class SidewaysScrollingTest : public ViewInputTest {
 protected:
  // 250 columns of 12 pixels. The highest column number, 249, still fits the byte of red that
  // carries it.
  static constexpr int kPageWidth = 3000;
  static constexpr int kColumn = 12;
  static constexpr int kLine = 40;

  void SetUp() override {
    Show("render_wide.html");
    // The bar spans the full width, since the page is no taller than the view and no vertical bar
    // takes up the corner.
    bar = RECT{0, height - GetSystemMetrics(SM_CYHSCROLL), width, height};
  }

  static int LeftColumn(const ViewPicture& picture) {
    const COLORREF left = picture.at(0, 5);
    return GetGValue(left) == 0 && GetBValue(left) == 200 ? GetRValue(left) : -1;
  }

  int ShownOnceScrolledTo(int left) {
    // Scroll positions need not be multiples of the column width. The division rounds down to the
    // column at the left edge: 40 gives column 3, which spans 36 to 47.
    const auto picture = PictureOnceShown(view, [&](const ViewPicture& p) { return LeftColumn(p) == left / kColumn; });
    return LeftColumn(*picture);
  }

  // Both directions share one parts type, so here upArrow is the left arrow and downArrow the
  // right one.
  controls::ScrollBarParts BarParts(int left) const {
    return controls::HorizontalScrollBarParts(bar, controls::ScrollRange{kPageWidth, width, left});
  }

  RECT bar{};
};

TEST_F(SidewaysScrollingTest, TheKeysAndTheHorizontalBarMoveThePageSideways) {
  const auto first = PictureOnceShown(view, [](const ViewPicture& p) { return LeftColumn(p) == 0; });
  ASSERT_EQ(LeftColumn(*first), 0);
  EXPECT_NE(first->at(Middle(BarParts(0).thumb).x, Middle(bar).y), RGB(255, 255, 255)) << "the bar's thumb along the bottom edge";
  EXPECT_EQ(first->at(width - 2, height / 2), RGB(255, 255, 255)) << "no vertical bar: the page is not taller";
  const int last = kPageWidth - width;
  struct Step {
    const char* what;
    std::function<void()> act;
    int left;  // the page's sideways scroll position afterwards
  };
  // The same chain as for the vertical bar: from 40, a click on the track adds the width less one
  // line and lands exactly on width. In a view 1024 wide the furthest position is 3000 - 1024 =
  // 1976, where column 164 stands at the left edge.
  const Step steps[] = {
      {"arrow right", [&] { Key(VK_RIGHT); }, kLine},
      {"the bar's right arrow", [&] { Click(Middle(BarParts(kLine).downArrow)); }, 2 * kLine},
      {"arrow left", [&] { Key(VK_LEFT); }, kLine},
      {"the track right of the thumb", [&] { Click(POINT{BarParts(kLine).downArrow.left - 2, Middle(bar).y}); }, width},
      {"the bar's left arrow", [&] { Click(Middle(BarParts(width).upArrow)); }, width - kLine},
      {"the thumb dragged past the right end", [&] { Drag(Middle(BarParts(width - kLine).thumb), POINT{width + 50, Middle(bar).y}); }, last},
      {"arrow right at the end", [&] { Key(VK_RIGHT); }, last},
      {"the thumb dragged past the left end", [&] { Drag(Middle(BarParts(last).thumb), POINT{-50, Middle(bar).y}); }, 0},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(ShownOnceScrolledTo(step.left), step.left / kColumn) << step.what;
  }
}

TEST_F(PageViewTest, APageThatFitsHasNoScrollBar) {
  auto window = host.Open(host.FileUrl("render_boxes.html"));
  RECT client{};
  GetClientRect(window->documentView(), &client);
  const auto shown = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(50, 25) == RGB(255, 0, 0); });
  // Two pixels in from the right edge, halfway down, is where a vertical bar's track or thumb
  // would be. White there is the page's own background.
  EXPECT_EQ(shown->at(client.right - 2, client.bottom / 2), RGB(255, 255, 255));
}

}  // namespace
}  // namespace ombrix::test
