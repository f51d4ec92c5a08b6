// Pictures load off the window's thread: the page is drawn (and the window answers) while a
// picture's server holds its answer, a placeholder stands in its place, and the picture is
// drawn, with the page laid out again around its size, once it comes. A window closed while
// a picture's server never answers ends without waiting for the transfer's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/base/text_conversion.h"
#include "tests/host/render/view_picture.h"
#include "tests/support/condition_wait.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kPlaceholderFrame = RGB(0xC0, 0xC0, 0xC0);

// An 8 x 8 picture whose top left quarter is red.
std::string QuadPng() {
  std::ifstream in(std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages/images/quad.png", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The picture twice: at its own size as a block above a blue bar, and at 32 x 32 below it.
std::string PageOfPicture(const std::string& src) {
  return "<html><body style=\"margin:0; font-family:'DejaVu Sans'; font-size:16px\">"
         "<img src=\"" + src + "\" style=\"display:block\">"
         "<div style=\"height:10px; background-color:#0000ff\"></div>"
         "<img src=\"" + src + "\" width=\"32\" height=\"32\" style=\"display:block\">"
         "<div>Text beside the picture</div></body></html>";
}

TEST(PictureLoading, ThePageIsDrawnWhileAPictureComesAndThePictureOnceItCame) {
  HostFixture host;
  host.server().ServeHeld("/held/quad.png", "image/png", QuadPng());
  host.server().ServeText("/held.html", "text/html", PageOfPicture("/held/quad.png"));
  auto window = host.Open(Utf8ToWide(host.server().Url("/held.html")));
  const HWND view = window->documentView();
  ASSERT_TRUE(WaitForCondition([&] { return host.server().heldRequests("/held/quad.png") == 1; }, 30s))
      << "the picture is asked for once, for both places";
  EXPECT_TRUE(window->Run([] {}, 30s)) << "the window's thread goes on while the picture is held";
  struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
  };
  // A picture may be taken while the view is being drawn: the test waits for the whole state.
  const auto shows = [](const auto& probes, const RECT& ink) {
    return [&probes, ink](const ViewPicture& p) {
      for (const Probe& probe : probes)
        if (p.at(probe.x, probe.y) != probe.expected) return false;
      return p.HasInk(ink.left, ink.top, ink.right, ink.bottom);
    };
  };
  const Probe before[] = {
      {"the bar at the top: the picture has no size yet", 2, 2, kBlue},
      {"the placeholder's frame in the given size", 0, 20, kPlaceholderFrame},
      {"inside the placeholder", 8, 20, RGB(255, 255, 255)},
  };
  const RECT textWhileHeld{0, 42, 200, 70};
  const auto waiting = PictureOnceShown(view, shows(before, textWhileHeld));
  for (const Probe& probe : before) EXPECT_EQ(waiting->at(probe.x, probe.y), probe.expected) << probe.what;
  EXPECT_TRUE(waiting->HasInk(0, 42, 200, 70)) << "the text below, drawn while the picture is held";

  host.server().ReleaseHeld("/held/quad.png");
  const Probe after[] = {
      {"the picture at its own size", 2, 2, kRed},
      {"the bar, moved below the picture", 2, 12, kBlue},
      {"the picture at the given size", 8, 26, kRed},
  };
  const auto came = PictureOnceShown(view, shows(after, RECT{0, 50, 200, 78}));
  for (const Probe& probe : after) EXPECT_EQ(came->at(probe.x, probe.y), probe.expected) << probe.what;
  EXPECT_TRUE(came->HasInk(0, 50, 200, 78)) << "the text, moved down with the bar";
}

TEST(PictureLoading, AWindowClosedWhileAPictureNeverComesEndsWithoutWaitingForTheTransfer) {
  HostFixture host;
  SilentServer silent;
  host.server().ServeText("/silent.html", "text/html", PageOfPicture(silent.Url("/never.png")));
  host::BrowserOptions options;
  options.loader.connectTimeout = 600s;
  options.loader.totalTimeout = 600s;
  auto window = host.Open(Utf8ToWide(host.server().Url("/silent.html")), std::move(options));
  const auto drawn = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.HasInk(0, 42, 200, 70); });
  ASSERT_TRUE(drawn->HasInk(0, 42, 200, 70)) << "the page, drawn while its picture is asked for";
  auto closed = std::async(std::launch::async, [&] { window->Close(); });
  EXPECT_EQ(closed.wait_for(60s), std::future_status::ready) << "closing waits for no transfer";
}

}  // namespace
}  // namespace ombrix::test
