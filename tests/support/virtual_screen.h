// A private X server (Xvfb) for tests of the desktop program, driven the way a person uses a
// screen: real X input through the XTest extension, what is seen
// read back from the server's framebuffer. Programs started with Start see it as DISPLAY.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::test {

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down rows

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  ScreenImage Crop(int x, int y, int w, int h) const;
  bool SavePng(const std::filesystem::path& file) const;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The mouse cursor's picture as the server shows it.
struct CursorPicture {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<std::uint32_t> pixels;  // ARGB

  bool operator==(const CursorPicture&) const = default;
};

class VirtualScreen {
 public:
  explicit VirtualScreen(int width = 1280, int height = 1024);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool ok() const { return m_display != nullptr; }
  const std::string& name() const { return m_name; }

  // A program with DISPLAY set to this screen (and the `extra` NAME=VALUE entries), standard
  // output into `output`.
  pid_t Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& output, const std::vector<std::string>& extra = {}) const;

  ScreenImage Capture() const;
  // Part of the screen only (quicker to read).
  ScreenImage CaptureArea(int x, int y, int width, int height) const;
  // The place of the top-level window titled `title` once it is mapped, within `timeout`.
  std::optional<ScreenRect> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) const;
  // Waits until `condition` holds, asking again after each `interval`; false at the deadline.
  static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                      std::chrono::microseconds interval = std::chrono::milliseconds(10));
  // Waits until `condition` holds for a capture of the screen; false at the deadline.
  bool WaitForScreen(const std::function<bool(const ScreenImage&)>& condition, std::chrono::milliseconds timeout) const;

  // The mapped windows directly on the screen (the desktop's top-level windows), bottom first.
  std::vector<ScreenRect> MappedWindows() const;
  // Gives the window the keyboard focus, as a window manager does when it is clicked.
  bool Focus(const std::string& title) const;
  // Waits until the window of that title has the X keyboard focus (a click's focus arrives
  // through the program, after the click).
  bool WaitForFocus(const std::string& title, std::chrono::milliseconds timeout) const;

  // The cursor shown now, and the one the server shows for a cursor font shape (XC_xterm, ...)
  // over a window of its own in the screen's bottom right corner, where the mouse then rests.
  CursorPicture Cursor() const;
  CursorPicture FontCursor(unsigned int shape) const;

  void MoveMouse(int x, int y) const;
  void Click(int x, int y, int button = 1) const;
  // The left button pressed at one place, the mouse moved to another in a few steps, released there.
  void Drag(int fromX, int fromY, int toX, int toY) const;
  // A key by its X name ("Return", "Escape", "F5", "a"), pressed and released.
  void PressKey(const std::string& keysym) const;
  // Keys held together, pressed in order and released in reverse ({"Control_L", "c"}).
  void PressKeys(const std::vector<std::string>& keysyms) const;
  void Type(const std::string& utf8) const;
  // Resizes and closes a window as a window manager would, by its title.
  bool ResizeWindow(const std::string& title, int width, int height) const;
  bool CloseWindow(const std::string& title) const;

 private:
  unsigned long FindWindow(const std::string& title) const;

  pid_t m_server = 0;
  std::string m_name;
  void* m_display = nullptr;
};

}  // namespace ombrix::test
