// Window device contexts: every top-level window has an image of its size; a window's context
// draws into its top-level window's image at the window's place, clipped to the window and
// its ancestors. The window manager asks for contexts through its DeviceContextProvider.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png_output.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/desktop_observer.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::gdi {

namespace {

// Rectangles that do not meet give an empty one, with right equal to left or bottom equal to top,
// never an inverted one.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Invalidates the visible children of `window` that meet `area` (pixels of its top-level image).
void RepaintChildrenWithin(HWND window, const RECT& area) {
  HWND root = GetAncestor(window, GA_ROOT);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT client{};
    GetClientRect(child, &client);
    POINT at{0, 0};
    MapWindowPoints(child, root, &at, 1);
    RECT met = Intersect(area, {at.x, at.y, at.x + client.right, at.y + client.bottom});
    if (met.right <= met.left || met.bottom <= met.top) continue;
    // Back to the child's own coordinates for InvalidateRect. A child at (30, 20) of size 50 by 40
    // under an area from (0, 0) to (60, 100) meets it in (30, 20, 60, 60), which is (0, 0, 30, 40)
    // to the child.
    RECT local = {met.left - at.x, met.top - at.y, met.right - at.x, met.bottom - at.y};
    InvalidateRect(child, &local, TRUE);
  }
}

// Holds one image for each top-level window and one for the screen. m_mutex guards the map and the
// pointers, not the pixels: code that reads pixels takes the image's own mutex.
class WindowSurfaces final : public user::DeviceContextProvider {
 public:
  HDC AcquireWindowDC(HWND window, const RECT& clip) override {
    if (!window) return AddDc(MakeContext(screen(), {0, 0}, {0, 0, m_screen->width(), m_screen->height()}));
    HWND root = GetAncestor(window, GA_ROOT);
    if (!root) root = window;
    std::shared_ptr<PixelBitmap> image = surface(root);
    POINT origin{0, 0};
    MapWindowPoints(window, root, &origin, 1);
    // The clip arrives in the window's coordinates and is moved to the image's: for a window at
    // (30, 20), a clip of (0, 0, 50, 40) becomes (30, 20, 80, 60).
    RECT area = {clip.left + origin.x, clip.top + origin.y, clip.right + origin.x, clip.bottom + origin.y};
    // Every ancestor up to the top-level window limits what a child may draw on.
    for (HWND w = window; w && w != root; w = GetAncestor(w, GA_PARENT)) {
      HWND parent = GetAncestor(w, GA_PARENT);
      if (!parent) break;
      RECT client;
      GetClientRect(parent, &client);
      POINT at{0, 0};
      MapWindowPoints(parent, root, &at, 1);
      // Each step can only shrink the area; a child wholly outside an ancestor ends with an empty
      // one.
      area = Intersect(area, {at.x, at.y, at.x + client.right, at.y + client.bottom});
    }
    return AddDc(MakeContext(image, origin, area));
  }

  void ReleaseWindowDC(HWND window, HDC dc) override {
    // The context is taken out first but kept in hand, since its clip tells which children to
    // repaint.
    std::shared_ptr<DeviceContext> context = RemoveDc(dc);
    user::DesktopObserver* observer = user::CurrentDesktopObserver();
    if (!observer || !context) return;
    // A parent draws over its children's places in the shared image: on a desktop they paint
    // again on top, as they would stand in front of it.
    RepaintChildrenWithin(window, context->attributes.clip);
    // The observer is told of the top-level window, because that is the one that owns the image.
    HWND root = GetAncestor(window, GA_ROOT);
    observer->SurfaceChanged(root ? root : window);
  }

  // Returns the image for root, making a new one when there is none or the window's size has
  // changed. A window without extent still gets one pixel each way.
  std::shared_ptr<PixelBitmap> surface(HWND root) {
    RECT bounds{};
    GetWindowRect(root, &bounds);
    const int width = std::max<LONG>(1, bounds.right - bounds.left);
    const int height = std::max<LONG>(1, bounds.bottom - bounds.top);
    std::lock_guard lock(m_mutex);
    // Images of destroyed windows are dropped on each call, so the map does not keep growing as
    // windows come and go.
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();) it = IsWindow(it->first) ? std::next(it) : m_surfaces.erase(it);
    auto& image = m_surfaces[root];
    if (!image || image->width() != width || image->height() != height) {
      auto resized = std::make_shared<PixelBitmap>(width, height, 32, false);
      // A new image starts white and takes over nothing of the previous one. Whoever still holds
      // the previous pointer keeps that bitmap alive.
      std::fill(resized->pixels().begin(), resized->pixels().end(), 0xFFFFFFu);
      image = resized;
    }
    return image;
  }

 private:
  std::shared_ptr<PixelBitmap> screen() {
    std::lock_guard lock(m_mutex);
    // Made on first use with the screen size of that moment, and kept at that size.
    if (!m_screen) {
      m_screen = std::make_shared<PixelBitmap>(std::max(1, GetSystemMetrics(SM_CXSCREEN)),
                                               std::max(1, GetSystemMetrics(SM_CYSCREEN)), 32, false);
    }
    return m_screen;
  }

  std::mutex m_mutex;
  std::map<HWND, std::shared_ptr<PixelBitmap>> m_surfaces;
  std::shared_ptr<PixelBitmap> m_screen;
};

WindowSurfaces& Surfaces() {
  // Never deleted, so the registered provider stays valid while other static objects are destroyed
  // at exit.
  static WindowSurfaces* surfaces = [] {
    auto* created = new WindowSurfaces;
    user::SetDeviceContextProvider(created);
    return created;
  }();
  return *surfaces;
}

// The provider must be in place before any window paints.
const bool g_provided = (Surfaces(), true);

// Paints a window, then its children, because a parent draws over its children's places in the
// shared image. A hidden window ends the walk for everything below it.
void PaintTree(HWND window) {
  if (!IsWindowVisible(window)) return;
  // UpdateWindow paints only what is invalid, so the whole window is invalidated first.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  // GetWindow gives the topmost child first. Collecting the list and walking it backwards paints
  // the topmost last: children A, B, C from the top are painted C, B, A.
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

}  // namespace

HBITMAP CaptureWindow(HWND window) {
  if (!IsWindow(window)) return nullptr;
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root) root = window;
  PaintTree(window);
  // Fetched after painting, so that a size change during painting is met with the current image.
  auto image = Surfaces().surface(root);
  POINT origin{0, 0};
  MapWindowPoints(window, root, &origin, 1);
  RECT client{};
  GetClientRect(window, &client);
  auto copy = std::make_shared<PixelBitmap>(std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom), 32, false);
  // Held during the copy, so that the pixels are not read while another holder of the lock changes
  // them.
  std::lock_guard lock(image->mutex());
  // Places outside the top-level image are skipped, and the mask clears the top byte of each
  // pixel.
  for (int y = 0; y < copy->height(); ++y)
    for (int x = 0; x < copy->width(); ++x)
      if (image->contains(origin.x + x, origin.y + y)) copy->setPixel(x, y, image->pixel(origin.x + x, origin.y + y) & 0xFFFFFF);
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BITMAP;
  object->bitmap = copy;
  return reinterpret_cast<HBITMAP>(AddObject(object));
}

bool ReadWindowSurface(HWND root, const std::function<void(const std::uint32_t*, int, int)>& reader) {
  // A child window has no image of its own, so only a window that is its own root is accepted.
  if (!IsWindow(root) || GetAncestor(root, GA_ROOT) != root) return false;
  auto image = Surfaces().surface(root);
  std::lock_guard lock(image->mutex());
  // The lock is held throughout the call. The reader must not keep the pointer, as the image may
  // be replaced and freed once this returns.
  reader(image->row(0), image->width(), image->height());
  return true;
}

bool SaveWindowAsPng(HWND window, const std::filesystem::path& file) {
  HBITMAP picture = CaptureWindow(window);
  if (!picture) return false;
  const bool saved = SaveBitmapAsPng(picture, file);
  // The bitmap is deleted whether or not writing it succeeded.
  DeleteObject(picture);
  return saved;
}

}  // namespace ombrix::gdi
