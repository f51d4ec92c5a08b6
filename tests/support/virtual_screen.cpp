/*
 * Runs a private Xvfb server and acts as a client of it: starts programs on it, finds their
 * windows by title, reads pixels and cursors, and sends input through XTEST. The constructor
 * spawns the server, learns its display number from a pipe and then connects; the other calls that
 * talk to the server need that connection. Xlib buffers requests, so the input methods end with
 * XSync, which waits for the server but not for the program under test to react. Tests wait for
 * that reaction with the polling methods built on WaitFor.
 */
#include "tests/support/virtual_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <thread>

extern char** environ;

namespace ombrix::test {
namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// An inherited DISPLAY entry is left out, not just followed by the new one, since a lookup may
// stop at the first match. The rfind with position 0 is a test for the prefix.
std::vector<std::string> EnvironmentWith(const std::string& display) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry)
    if (std::string_view(*entry).rfind("DISPLAY=", 0) != 0) entries.emplace_back(*entry);
  entries.push_back("DISPLAY=" + display);
  return entries;
}

// The pointers refer into words, so the vector must outlive them and stay unchanged while they are
// used.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Takes its lists by value because it puts the program in front as argv[0] and hands out writable
// pointers. posix_spawnp searches PATH for a bare name such as Xvfb. A failure gives 0, which is
// no child's pid.
pid_t Spawn(const std::string& program, std::vector<std::string> words, std::vector<std::string> environment,
            posix_spawn_file_actions_t* actions) {
  words.insert(words.begin(), program);
  auto argv = Pointers(words);
  auto envp = Pointers(environment);
  pid_t child = 0;
  return posix_spawnp(&child, program.c_str(), actions, nullptr, argv.data(), envp.data()) == 0 ? child : 0;
}

std::string NameOf(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length is counted in 32-bit units, so up to 4096 bytes of the title are read. A window
  // without the property, or with one of another type, gets an empty name.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return name;
}

// Searches depth first, a window before its children, and stops at the first match. An empty title
// therefore matches the first window without a name.
Window Search(Display* display, Window window, const std::string& title) {
  if (NameOf(display, window) == title) return window;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Fails when the window has gone since its parent was listed; the search then goes on with the
  // siblings.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = Search(display, children[i], title);
  if (children) XFree(children);
  return found;
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask strips the length bits from the lead byte. For C3 A9 the length is 2 and the mask
    // 0x1F, so the lead gives 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9. A sequence cut
    // off by the end of the text stops there.
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) point = (point << 6) | (utf8[i + k] & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

// A keycode without keysyms, now bound to `keysym`.
KeyCode MapSpareKey(Display* display, KeySym keysym) {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display, &low, &high);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
  KeyCode spare = 0;
  for (int code = high; code >= low && !spare; --code) {
    bool empty = true;
    // The map holds perCode keysyms for each keycode, starting at low; a key is spare only when
    // all of them are NoSymbol.
    for (int k = 0; k < perCode; ++k) empty = empty && map[(code - low) * perCode + k] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  if (!spare) return 0;
  // Both shift levels get the keysym, so the key produces it with or without Shift.
  KeySym both[2] = {keysym, keysym};
  XChangeKeyboardMapping(display, spare, 2, both, 1);
  XSync(display, False);
  return spare;
}


}  // namespace

bool VirtualScreen::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                            std::chrono::microseconds interval) {
  // The condition is tested before the deadline, so it runs at least once even with a zero
  // timeout, and once more after the last sleep. A slow condition is not interrupted and can
  // overrun the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

ScreenImage ScreenImage::Crop(int x, int y, int w, int h) const {
  ScreenImage part;
  part.width = w;
  part.height = h;
  part.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column)
      part.pixels[static_cast<std::size_t>(row) * w + column] = at(x + column, y + row);
  return part;
}

bool ScreenImage::SavePng(const std::filesystem::path& file) const {
  // Cairo wants a writable buffer and does not copy it, so this copy has to live until the surface
  // is destroyed.
  std::vector<std::uint32_t> copy = pixels;
  // RGB24 takes 32 bits a pixel and ignores the top byte, hence the row length of width * 4.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                 CAIRO_FORMAT_RGB24, width, height, width * 4);
  std::filesystem::create_directories(file.parent_path());
  const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

// A failed step returns early, without a connection. The error handler set near the end applies to
// the whole process and replaces Xlib's default, which would end the test program at the first
// failed request.
VirtualScreen::VirtualScreen(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child needs only the write end, which it inherits under the number passed to -displayfd.
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The server writes its display number to the pipe once it accepts clients.
  m_server = Spawn("Xvfb", {"-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                   EnvironmentWith(""), &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its own write end: otherwise a server that dies before writing would
  // give no end of file, and the read below would wait forever.
  close(ready[1]);
  std::string number;
  char c = 0;
  while (m_server && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  // Nothing was read when the server did not start or ended early. A line of 99 gives the name
  // :99.
  if (number.empty()) return;
  m_name = ":" + number;
  // Windows come and go while the test looks at them: a window gone by the time of a request
  // is simply not found.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  m_display = XOpenDisplay(m_name.c_str());
}

VirtualScreen::~VirtualScreen() {
  // The connection is closed while the server still runs; Xlib treats a lost connection as fatal
  // and would end the process.
  if (m_display) XCloseDisplay(Dpy(m_display));
  if (m_server) {
    kill(m_server, SIGTERM);
    // Reaps the child, so no zombie stays behind and the server is gone when the destructor
    // returns.
    waitpid(m_server, nullptr, 0);
  }
}

// Only standard output goes to the file; standard error stays that of the test. The strings in
// extra follow the inherited environment, in NAME=value form. The caller gets the pid, or 0 when
// the start failed, and has to wait for the child itself.
pid_t VirtualScreen::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& output, const std::vector<std::string>& extra) const {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment = EnvironmentWith(m_name);
  environment.insert(environment.end(), extra.begin(), extra.end());
  const pid_t child = Spawn(program.string(), arguments, environment, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

ScreenImage VirtualScreen::Capture() const {
  Display* display = Dpy(m_display);
  const int screen = DefaultScreen(display);
  return CaptureArea(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
}

ScreenImage VirtualScreen::CaptureArea(int x, int y, int width, int height) const {
  Display* display = Dpy(m_display);
  ScreenImage image;
  image.width = width;
  image.height = height;
  XImage* shot = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
  // Sized before the check, so a failed grab gives an all-black image of the requested size and
  // not an empty one.
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!shot) return image;
  // XGetPixel deals with the byte order and layout of the image; the mask leaves the 24 colour
  // bits.
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column)
      image.pixels[static_cast<std::size_t>(row) * image.width + column] = XGetPixel(shot, column, row) & 0xFFFFFF;
  XDestroyImage(shot);
  return image;
}

unsigned long VirtualScreen::FindWindow(const std::string& title) const {
  Display* display = Dpy(m_display);
  return Search(display, DefaultRootWindow(display), title);
}

std::optional<ScreenRect> VirtualScreen::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) const {
  Display* display = Dpy(m_display);
  std::optional<ScreenRect> place;
  // The result of the wait can be dropped: on a timeout place is still empty.
  WaitFor(
      [&] {
        const Window window = FindWindow(title);
        XWindowAttributes attributes{};
        // IsViewable means that the window and all its ancestors are mapped, so a mapped window
        // inside a hidden parent does not count yet.
        if (!window || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
          return false;
        int x = 0, y = 0;
        Window child = 0;
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame. Translating the window's own 0, 0 gives its place on the screen.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        place = ScreenRect{x, y, attributes.width, attributes.height};
        return true;
      },
      timeout);
  return place;
}

bool VirtualScreen::WaitForScreen(const std::function<bool(const ScreenImage&)>& condition,
                                  std::chrono::milliseconds timeout) const {
  // Each round captures the whole screen anew, so the condition does not see a stale image.
  return WaitFor([&] { return condition(Capture()); }, timeout);
}

std::vector<ScreenRect> VirtualScreen::MappedWindows() const {
  Display* display = Dpy(m_display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<ScreenRect> places;
  // Lists only the direct children of the root, from the bottom of the stack to the top. Their
  // positions are already relative to the screen, so no translation is needed.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return places;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      places.push_back(ScreenRect{attributes.x, attributes.y, attributes.width, attributes.height});
  }
  if (children) XFree(children);
  return places;
}

// True means that the window was found and the request sent. The server refuses focus for a window
// that is not viewable, and the error handler swallows that, so WaitForFocus is the way to confirm
// it.
bool VirtualScreen::Focus(const std::string& title) const {
  const Window window = FindWindow(title);
  if (!window) return false;
  XSetInputFocus(Dpy(m_display), window, RevertToPointerRoot, CurrentTime);
  XSync(Dpy(m_display), False);
  return true;
}

bool VirtualScreen::WaitForFocus(const std::string& title, std::chrono::milliseconds timeout) const {
  return WaitFor(
      [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(Dpy(m_display), &focus, &revert);
        // The test against 0 matters because FindWindow also answers 0 for a missing window, which
        // would equal the state of no focus.
        return focus != 0 && focus == FindWindow(title);
      },
      timeout);
}

CursorPicture VirtualScreen::Cursor() const {
  CursorPicture picture;
  XFixesCursorImage* image = XFixesGetCursorImage(Dpy(m_display));
  if (!image) return picture;
  picture = CursorPicture{image->width, image->height, image->xhot, image->yhot, {}};
  // XFixes stores each pixel in an unsigned long, 64 bits wide on many systems, so they are
  // narrowed one by one and not copied as a block.
  for (int i = 0; i < image->width * image->height; ++i) picture.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  XFree(image);
  return picture;
}

// Gets the picture of a standard cursor by having the server show it: a small window with that
// cursor is placed in the bottom right corner, the pointer is moved to its middle and the cursor
// read back. On a 1280 by 1024 screen the window is at 1240, 984 and the pointer goes to 1260,
// 1004, where it is left.
CursorPicture VirtualScreen::FontCursor(unsigned int shape) const {
  Display* display = Dpy(m_display);
  const int screen = DefaultScreen(display);
  const int x = DisplayWidth(display, screen) - 40, y = DisplayHeight(display, screen) - 40;
  XSetWindowAttributes attributes{};
  // Keeps a window manager from moving or framing the window. Being InputOnly, it takes the
  // pointer without drawing anything.
  attributes.override_redirect = True;
  attributes.cursor = XCreateFontCursor(display, shape);
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, 40, 40, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
  XMapWindow(display, window);
  // The window has to be mapped before the pointer arrives, and the cursor is read only after
  // MoveMouse has synced.
  XSync(display, False);
  MoveMouse(x + 20, y + 20);
  const CursorPicture picture = Cursor();
  XDestroyWindow(display, window);
  XFreeCursor(display, attributes.cursor);
  XSync(display, False);
  return picture;
}

void VirtualScreen::MoveMouse(int x, int y) const {
  // Screen -1 means the one the pointer is on; the final 0 asks for no delay.
  XTestFakeMotionEvent(Dpy(m_display), -1, x, y, 0);
  XSync(Dpy(m_display), False);
}

void VirtualScreen::Click(int x, int y, int button) const {
  // Button events carry no position and act where the pointer is, so the move comes first.
  MoveMouse(x, y);
  XTestFakeButtonEvent(Dpy(m_display), button, True, 0);
  XTestFakeButtonEvent(Dpy(m_display), button, False, 0);
  XSync(Dpy(m_display), False);
}

void VirtualScreen::Drag(int fromX, int fromY, int toX, int toY) const {
  constexpr int kSteps = 4;
  MoveMouse(fromX, fromY);
  XTestFakeButtonEvent(Dpy(m_display), 1, True, 0);
  // Steps in between give the program motion with the button held, as a real drag does.
  // Multiplying before dividing makes the last step land exactly on the target: a distance of 10
  // gives offsets 2, 5, 7 and 10.
  for (int step = 1; step <= kSteps; ++step)
    XTestFakeMotionEvent(Dpy(m_display), -1, fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps, 0);
  XTestFakeButtonEvent(Dpy(m_display), 1, False, 0);
  XSync(Dpy(m_display), False);
}

void VirtualScreen::PressKey(const std::string& keysym) const {
  Display* display = Dpy(m_display);
  // The keycode does not tell which shift level the keysym is on, and no Shift is added here; Type
  // handles that for text.
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XSync(display, False);
}

void VirtualScreen::PressKeys(const std::vector<std::string>& keysyms) const {
  Display* display = Dpy(m_display);
  std::vector<KeyCode> codes;
  for (const std::string& keysym : keysyms) codes.push_back(XKeysymToKeycode(display, XStringToKeysym(keysym.c_str())));
  // Keys go down in the given order and up in reverse, so Control_L and c give Control down, c
  // down, c up, Control up, and the modifier is held around the key.
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, 0);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, 0);
  XSync(display, False);
}

void VirtualScreen::Type(const std::string& utf8) const {
  Display* display = Dpy(m_display);
  for (const char32_t character : CodePoints(utf8)) {
    // Below 0x100 the keysym equals the code point; above, X marks Unicode keysyms with
    // 0x01000000, so U+20AC becomes 0x010020AC.
    const KeySym keysym = character < 0x100 ? character : 0x01000000 | character;
    KeyCode code = XKeysymToKeycode(display, keysym);
    // A character without a key gets a spare one, kept for the server's life: a client looks
    // the key up when it reads the event, so taking the key back at once would lose it.
    if (!code) code = MapSpareKey(display, keysym);
    // A keysym that is not on the key's unshifted level is taken to need Shift: A on a key whose
    // plain keysym is a.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted) XTestFakeKeyEvent(display, shift, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (shifted) XTestFakeKeyEvent(display, shift, False, 0);
    XSync(display, False);
  }
}

bool VirtualScreen::ResizeWindow(const std::string& title, int width, int height) const {
  const Window window = FindWindow(title);
  if (!window) return false;
  // This is a request: a window manager may change the size, and the program redraws later, so
  // true only means that the window was found.
  XResizeWindow(Dpy(m_display), window, width, height);
  XSync(Dpy(m_display), False);
  return true;
}

// Asks the program to close, as a window manager's close button does, so its own closing code
// runs. True means that the message was sent, not that the window has gone.
bool VirtualScreen::CloseWindow(const std::string& title) const {
  Display* display = Dpy(m_display);
  const Window window = FindWindow(title);
  if (!window) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 selects the long array in the event data; the first entry names the protocol, the
  // second carries the time.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return true;
}

}  // namespace ombrix::test
