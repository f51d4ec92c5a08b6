// The desktop program as a person uses it: started as `make run` starts it on a private X
// server, driven with real X input, looked at on the X screen.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>

#include "tests/support/child_process.h"
#include "tests/support/forked_child.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"
#include "tests/support/virtual_screen.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kShowLimit = 20s;

std::string PagePath(const std::string& name) { return std::string(OMBRIX_SOURCE_DIR) + "/tests/pages/" + name; }

bool IsWhite(std::uint32_t pixel) { return pixel == 0xFFFFFF; }

// The console view prints each In heading green and each Out heading red.
constexpr std::uint32_t kInHeading = 0x00CC33;
constexpr std::uint32_t kOutHeading = 0xFF0000;
// A checked toolbar button's face is lighter than the bar's.
constexpr std::uint32_t kCheckedFace = 0xE9E7E3;

// The lines of the area that hold a pixel of that colour, each run of such rows counted once.
int LinesInColour(const ScreenImage& image, const ScreenRect& area, std::uint32_t colour) {
  int lines = 0;
  bool previous = false;
  for (int y = area.y; y < area.y + area.height; ++y) {
    bool found = false;
    for (int x = area.x; x < area.x + area.width && !found; ++x) found = image.at(x, y) == colour;
    lines += found && !previous;
    previous = found;
  }
  return lines;
}

class BrowseProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.ok()) << "Xvfb could not be started"; }
  void TearDown() override {
    if (program > 0 && WaitForChild(program, 1s) == -1) ADD_FAILURE() << "the program was still running";
  }

  void Start(const std::vector<std::string>& arguments) {
    // Sanitizer builds: the leak checker leaves alone what the desktop's own libraries keep.
    program = screen.Start(BuiltFile("bin/ombrix"), arguments, machine.root() / "out.txt",
                           {"LSAN_OPTIONS=suppressions=" + std::string(OMBRIX_SOURCE_DIR) + "/tests/lsan.supp"});
    ASSERT_GT(program, 0);
  }
  ScreenRect Frame(const std::string& title) {
    auto place = screen.WaitForWindow(title, kShowLimit);
    EXPECT_TRUE(place) << "no window titled " << title;
    return place.value_or(ScreenRect{});
  }
  int Ended() {
    const int status = WaitForChild(program, 20s);
    program = 0;
    return status;
  }
  void Keep(const ScreenImage& image, const std::string& name) {
    image.SavePng(std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts" / name);
  }
  // What the program printed, once it has ended.
  std::string Printed() const {
    std::ifstream output(machine.root() / "out.txt");
    return std::string((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
  }

  // The demo page drawn, with the notifier at rest: the row of its error link.
  int NotifierLinkRow(const ScreenRect& frame) {
    // The heading's navy background, below the chrome's row of buttons.
    EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 600, frame.y + 50) == 0x000080; },
                                     kShowLimit))
        << "the page is drawn";
    // The link is red, after the version text.
    const auto linkRow = [&](const ScreenImage& image) {
      for (int y = frame.y + 28; y < frame.y + 80; ++y)
        for (int x = frame.x + 95; x < frame.x + 145; ++x) {
          const std::uint32_t p = image.at(x, y);
          if ((p >> 16) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return y;
        }
      return -1;
    };
    int row = -1;
    EXPECT_TRUE(screen.WaitForScreen(
        [&](const ScreenImage& image) {
          const int now = linkRow(image);
          const bool settled = now > 0 && now == row;
          row = now;
          return settled;
        },
        kShowLimit))
        << "the notifier slid in";
    return row;
  }
  // The panel's title and toolbar rows, grey where the page was white.
  bool PanelShown(const ScreenRect& frame, const ScreenImage& image) const {
    return !IsWhite(image.at(frame.x + 600, frame.y + frame.height - 250)) &&
           !IsWhite(image.at(frame.x + 600, frame.y + frame.height - 270));
  }
  bool OpenPanel(const ScreenRect& frame, int linkRow) {
    screen.Click(frame.x + 112, linkRow + 4);
    return screen.WaitForScreen([&](const ScreenImage& image) { return PanelShown(frame, image); }, kShowLimit);
  }
  void ClickConsole(const ScreenRect& frame) { screen.Click(frame.x + 95, frame.y + frame.height - 249); }
  // The console view's left part, where the In and Out headings are.
  static ScreenRect ConsoleHeadings(const ScreenRect& frame) { return {frame.x, frame.y + frame.height - 225, 60, 170}; }

  IsolatedMachine machine;
  VirtualScreen screen;
  pid_t program = 0;
};

TEST_F(BrowseProgram, ShowsTheFrameAndEndsWithStatusZeroWhenClosed) {
  Start({PagePath("simple.html")});
  const ScreenRect frame = Frame("Simple page - Ombrix");
  EXPECT_EQ(frame.width, 1024);
  EXPECT_EQ(frame.height, 768);
  EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 500, frame.y + 300) != 0; }, kShowLimit))
      << "the frame's pixels are shown";
  Keep(screen.Capture(), "browse_frame.png");
  ASSERT_TRUE(screen.CloseWindow("Simple page - Ombrix"));
  EXPECT_EQ(Ended(), 0);
}

TEST_F(BrowseProgram, APersonSeesThePageOpensThePanelUsesTheConsoleTheMenuAndResizes) {
  Start({PagePath("desktop_demo.html")});
  const ScreenRect frame = Frame("Desktop demo - Ombrix");
  const int row = NotifierLinkRow(frame);
  ASSERT_GT(row, 0);
  Keep(screen.Capture(), "browse_page.png");
  EXPECT_FALSE(PanelShown(frame, screen.Capture()));
  ASSERT_TRUE(OpenPanel(frame, row)) << "a click on the notifier's link opens the panel";
  Keep(screen.Capture(), "browse_panel.png");

  // Inside the mode buttons, left of their pictures: the checked one's lighter face.
  const int modeRow = frame.y + frame.height - 258;
  const auto modeShown = [&](const ScreenImage& image, bool console) {
    return (image.at(frame.x + 3, modeRow) == kCheckedFace) != console &&
           (image.at(frame.x + 64, modeRow) == kCheckedFace) == console;
  };
  EXPECT_TRUE(modeShown(screen.Capture(), false)) << "Source mode, its button checked";

  // A click on Console leaves the keys in the input line: what is typed at once is evaluated.
  const ScreenRect consoleView = ConsoleHeadings(frame);
  ClickConsole(frame);
  screen.Type("1+1");
  screen.PressKey("Return");
  EXPECT_TRUE(screen.WaitForScreen(
      [&](const ScreenImage& image) {
        return LinesInColour(image, consoleView, kInHeading) == 1 && LinesInColour(image, consoleView, kOutHeading) == 1;
      },
      kShowLimit))
      << "the In/Out pair is printed";
  EXPECT_TRUE(modeShown(screen.Capture(), true)) << "Console mode: only its button checked";
  Keep(screen.Capture(), "browse_console.png");

  // The product button's menu is a window of its own; after Escape the keys are back in the
  // input line at once.
  const std::size_t windows = screen.MappedWindows().size();
  screen.Click(frame.x + 993, frame.y + frame.height - 249);  // the panel's product button, at its right end
  const bool menuShown =
      screen.WaitForScreen([&](const ScreenImage&) { return screen.MappedWindows().size() == windows + 1; }, kShowLimit);
  EXPECT_TRUE(menuShown) << "the product button's menu opens as a window of its own";
  Keep(screen.Capture(), "browse_menu.png");
  screen.PressKey("Escape");
  EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage&) { return screen.MappedWindows().size() == windows; }, kShowLimit))
      << "Escape closes it";
  screen.Type("2+2");
  screen.PressKey("Return");
  EXPECT_TRUE(screen.WaitForScreen(
      [&](const ScreenImage& image) { return LinesInColour(image, consoleView, kOutHeading) == 2; }, kShowLimit))
      << "the keys typed right after the menu closed were evaluated";
  Keep(screen.Capture(), "browse_after_menu.png");

  ASSERT_TRUE(screen.ResizeWindow("Desktop demo - Ombrix", 800, 600));
  EXPECT_TRUE(screen.WaitForScreen(
      [&](const ScreenImage& image) {
        return !IsWhite(image.at(frame.x + 790, frame.y + 600 - 250)) && IsWhite(image.at(frame.x + 790, frame.y + 200));
      },
      kShowLimit))
      << "the panel is laid out again along the bottom of the smaller frame";
  Keep(screen.Capture(), "browse_resized.png");

  // A click into the address bar gives the keys to the bar: the address typed there at once
  // replaces the one shown, and Enter goes there.
  const std::string shown = "file://" + PagePath("desktop_demo.html");
  screen.Click(frame.x + 780, frame.y + 15);  // right of the text: the caret at its end
  for (std::size_t i = 0; i < shown.size(); ++i) screen.PressKey("BackSpace");
  screen.Type("file://" + PagePath("simple.html"));
  screen.PressKey("Return");
  EXPECT_TRUE(screen.WaitForWindow("Simple page - Ombrix", kShowLimit)) << "the address typed is shown";
  Keep(screen.Capture(), "browse_address_typed.png");

  ASSERT_TRUE(screen.CloseWindow("Simple page - Ombrix"));
  EXPECT_EQ(Ended(), 0);
  // What the add-on recorded, printed as the window closed: the transcript with both pairs.
  const std::string printed = Printed();
  EXPECT_NE(printed.find("Panel (console mode):"), std::string::npos) << printed;
  EXPECT_NE(printed.find("In [1]=\n    1+1\nOut[1]=\n    2\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("In [2]=\n    2+2\nOut[2]=\n    4\n"), std::string::npos) << printed;
}

// A click of the X mouse reaches the page's listener at the element under it, and a key
// typed after it the document's; what the listeners change is drawn on the screen.
TEST_F(BrowseProgram, ThePageHearsTheClicksAndKeysOfThePerson) {
  Start({PagePath("desktop_events.html")});
  const ScreenRect frame = Frame("Events - Ombrix");
  const auto padIs = [&](std::uint32_t colour) {
    return [&, colour](const ScreenImage& image) { return image.at(frame.x + 300, frame.y + 150) == colour; };
  };
  ASSERT_TRUE(screen.WaitForScreen(padIs(0x000080), kShowLimit)) << "the page is drawn";
  screen.Click(frame.x + 300, frame.y + 150);
  EXPECT_TRUE(screen.WaitForScreen(padIs(0x008000), kShowLimit)) << "the click reached the listener, which recoloured the pad";
  Keep(screen.Capture(), "browse_page_clicked.png");
  screen.Type("k");
  EXPECT_TRUE(screen.WaitForScreen(padIs(0x800000), kShowLimit)) << "the key reached the document's listener";
  Keep(screen.Capture(), "browse_page_typed.png");
  ASSERT_TRUE(screen.CloseWindow("Events - Ombrix"));
  EXPECT_EQ(Ended(), 0);
}

// The X clipboard as another program on the screen reads and fills it.
std::string XClipboard() { return RunChild("xclip", {"-selection", "clipboard", "-o"}).output; }

TEST_F(BrowseProgram, TextCopiedInTheConsoleInputReachesTheXClipboardAndPastesBack) {
  Start({PagePath("desktop_demo.html")});
  const ScreenRect frame = Frame("Desktop demo - Ombrix");
  ScopedEnvironment display{"DISPLAY", screen.name()};
  ASSERT_TRUE(OpenPanel(frame, NotifierLinkRow(frame)));
  ClickConsole(frame);
  screen.Type("6*7");
  screen.PressKeys({"Shift_L", "Home"});
  screen.PressKeys({"Control_L", "c"});
  EXPECT_TRUE(VirtualScreen::WaitFor([] { return XClipboard() == "6*7"; }, kShowLimit, 50ms))
      << "Ctrl+C put the selected text on the X clipboard: " << XClipboard();

  // Another program copies; Ctrl+V in the input line pastes that over the selection.
  const std::filesystem::path copied = machine.root() / "copied.txt";
  std::ofstream(copied) << "3*5";
  const pid_t xclip = screen.Start("xclip", {"-selection", "clipboard", "-i", copied.string()}, machine.root() / "xclip.txt");
  ASSERT_EQ(WaitForChild(xclip, kShowLimit), 0) << "xclip took the clipboard and went on serving it";
  ASSERT_EQ(XClipboard(), "3*5");
  screen.PressKeys({"Shift_L", "Home"});
  screen.PressKeys({"Control_L", "v"});
  screen.PressKey("Return");
  EXPECT_TRUE(screen.WaitForScreen(
      [&](const ScreenImage& image) { return LinesInColour(image, ConsoleHeadings(frame), kOutHeading) == 1; }, kShowLimit))
      << "the pasted expression was evaluated";
  ASSERT_TRUE(screen.CloseWindow("Desktop demo - Ombrix"));
  EXPECT_EQ(Ended(), 0);
  const std::string printed = Printed();
  EXPECT_NE(printed.find("In [1]=\n    3*5\nOut[1]=\n    15\n"), std::string::npos) << printed;
}

// A form of one field on a page of the local server; the field is tall and navy, so that a
// person sees where to click.
constexpr char kSearchPage[] =
    "<html><head><title>Search</title></head><body style='margin: 0'><form action='/echo'>"
    "<input name=q style='display: block; width: 400px; height: 160px; background: #000080'>"
    "<button name=by value=button style='display: block; width: 200px; height: 40px; background: #008000'>Send</button>"
    "</form></body></html>";

// A person fills in the form, with the caret moved between the keys typed, and sends it by
// Enter in the field or by a click on its button: the window shows the page the form leads
// to, which the server answered for the typed value.
TEST_F(BrowseProgram, APersonFillsInAFormAndSendsItWithEnterOrItsButton) {
  LocalHttpServer server;
  server.ServeText("/search.html", "text/html", kSearchPage);
  server.ServeRequestEcho("/echo");
  struct Way {
    const char* what;
    std::function<void(const ScreenRect& frame)> send;
  };
  const Way ways[] = {
      {"Enter", [&](const ScreenRect&) { screen.PressKey("Return"); }},
      {"a click on the button", [&](const ScreenRect& frame) { screen.Click(frame.x + 100, frame.y + 230); }},
  };
  for (const Way& way : ways) {
    Start({server.Url("/search.html")});
    const ScreenRect frame = Frame("Search - Ombrix");
    ASSERT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 100, frame.y + 230) == 0x008000; },
                                     kShowLimit))
        << "the form is drawn";
    screen.Click(frame.x + 100, frame.y + 150);
    screen.Type("ac");
    screen.PressKey("Left");
    screen.Type("b");
    screen.PressKey("End");
    screen.Type(" d&e");
    Keep(screen.Capture(), "browse_form_filled.png");
    way.send(frame);
    EXPECT_TRUE(screen.WaitForWindow("echo - Ombrix", kShowLimit)) << way.what << " led the window to the form's page";
    Keep(screen.Capture(), "browse_form_sent.png");
    ASSERT_TRUE(screen.CloseWindow("echo - Ombrix"));
    EXPECT_EQ(Ended(), 0);
    EXPECT_NE(Printed().find("GET /echo?q=abc+d%26e&by=button"), std::string::npos) << way.what << ": " << Printed();
  }
}

// A page's window.open shows a second browser window on the desktop, which a person uses and
// closes; the first goes on working.
TEST_F(BrowseProgram, AWindowThePageOpensIsADesktopWindowOfItsOwn) {
  Start({PagePath("desktop_opener.html")});
  const ScreenRect opener = Frame("Opener - Ombrix");
  const auto colourAt = [&](int x, int y, std::uint32_t colour) {
    return [=](const ScreenImage& image) { return image.at(x, y) == colour; };
  };
  ASSERT_TRUE(screen.WaitForScreen(colourAt(opener.x + 300, opener.y + 150, 0x000080), kShowLimit)) << "the opener is drawn";
  screen.Click(opener.x + 300, opener.y + 150);
  const ScreenRect popup = Frame("Popup - Ombrix");
  ASSERT_TRUE(screen.WaitForScreen(colourAt(popup.x + 200, popup.y + 120, 0x008080), kShowLimit)) << "the popup's page is drawn";
  Keep(screen.Capture(), "browse_popup_opened.png");
  screen.Click(popup.x + 200, popup.y + 120);
  EXPECT_TRUE(screen.WaitForScreen(colourAt(popup.x + 200, popup.y + 120, 0x008000), kShowLimit)) << "the popup takes clicks";
  screen.Type("p");
  EXPECT_TRUE(screen.WaitForScreen(colourAt(popup.x + 200, popup.y + 120, 0x800080), kShowLimit))
      << "and keys, and knows its opener";
  Keep(screen.Capture(), "browse_popup_used.png");
  const std::size_t shown = screen.MappedWindows().size();
  ASSERT_TRUE(screen.CloseWindow("Popup - Ombrix"));
  EXPECT_TRUE(VirtualScreen::WaitFor([&] { return screen.MappedWindows().size() == shown - 1; }, kShowLimit))
      << "the popup is gone";
  screen.Click(opener.x + 600, opener.y + 150);  // beside the pad, whose click would open the popup again
  EXPECT_TRUE(screen.WaitForFocus("Opener - Ombrix", kShowLimit));
  screen.Type("k");
  EXPECT_TRUE(screen.WaitForScreen(colourAt(opener.x + 300, opener.y + 150, 0x800000), kShowLimit)) << "the opener still works";
  Keep(screen.Capture(), "browse_popup_closed.png");
  ASSERT_TRUE(screen.CloseWindow("Opener - Ombrix"));
  EXPECT_EQ(Ended(), 0);
}

// A page is on the screen once it is parsed, while its script still waits (here on a
// synchronous request the server holds back), as browsers draw while they load.
TEST_F(BrowseProgram, APageIsDrawnBeforeItsScriptsHaveRun) {
  LocalHttpServer server;
  server.ServeText("/waiting.html", "text/html",
                   "<html><head><title>Waiting</title></head><body style='margin: 0'>"
                   "<div id=pad style='width: 400px; height: 200px; background: #000080'></div><script>"
                   "var request = new XMLHttpRequest(); request.open('GET', '/held', false); request.send();"
                   "document.getElementById('pad').style.background = '#008000';</script></body></html>");
  server.ServeHeld("/held", "text/plain", "done");
  Start({server.Url("/waiting.html")});
  const ScreenRect frame = Frame("Ombrix");  // the page's title comes once it has loaded
  EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 300, frame.y + 150) == 0x000080; },
                                   kShowLimit))
      << "the page is drawn while its script waits";
  Keep(screen.Capture(), "browse_drawn_before_scripts.png");
  server.ReleaseHeld("/held");
  EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 300, frame.y + 150) == 0x008000; },
                                   kShowLimit))
      << "and drawn again once the script has run";
  ASSERT_TRUE(screen.CloseWindow("Waiting - Ombrix"));
  EXPECT_EQ(Ended(), 0);
}

}  // namespace
}  // namespace ombrix::test
