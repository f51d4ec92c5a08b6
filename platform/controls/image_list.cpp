/*
 * Keeps image lists as plain pixel arrays behind handles and draws them pixel by pixel. Adding
 * copies pixels out of a strip bitmap through AddStrip, so a list does not depend on the bitmap
 * afterwards; transparency is settled at that moment, one flag per pixel. Both drawing calls run
 * through DrawWith, which resolves the handles and walks the target area, and differ only in the
 * paint function that picks each pixel's colour or leaves the target alone. The background colour
 * is kept with the list and consulted at draw time, so changing it affects images already added.
 */
#include "platform/controls/image_list.h"

#include <utility>
#include <vector>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/system_colors.h"

namespace {

using ombrix::gdi::Canvas;
using ombrix::gdi::FindDc;
using ombrix::gdi::FindObject;
using ombrix::gdi::HandleTable;
using ombrix::gdi::PixelBitmap;

struct Image {
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::vector<bool> transparent;
};

struct ImageList {
  int width = 0;
  int height = 0;
  bool masked = false;
  COLORREF background = CLR_NONE;
  std::vector<Image> images;
};

HandleTable<ImageList>& Lists() {
  static HandleTable<ImageList> table(0x30000);
  return table;
}

// Swaps red and blue, since a COLORREF is 0x00BBGGRR and stored pixels are 0x00RRGGBB: 0x0000FF
// (red) becomes 0xFF0000. The top byte is dropped, so CLR_NONE would come out as white and has to
// be tested for before converting.
constexpr std::uint32_t Pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Mixes each channel by itself and rounds down: 0x00 with 0xFF at 50 percent gives 255 * 50 / 100
// = 127.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int percentOfB) {
  auto channel = [&](int shift) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    return static_cast<std::uint32_t>((x * (100 - percentOfB) + y * percentOfB) / 100) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Cuts the strip into images; transparent(x, y) tells which pixels the mask hides.
template <typename Transparent>
int AddStrip(ImageList& list, PixelBitmap& strip, Transparent transparent) {
  strip.pullSection();
  // A strip 50 wide cut into images 16 wide gives 3, and the last 2 columns are dropped.
  // ImageList_Create admits only positive widths, so the division cannot be by zero.
  const int count = strip.width() / list.width;
  if (count <= 0) return -1;
  const int first = static_cast<int>(list.images.size());
  for (int i = 0; i < count; ++i) {
    Image image;
    image.pixels.assign(static_cast<std::size_t>(list.width) * list.height, 0);
    image.transparent.assign(image.pixels.size(), false);
    // Rows that a short strip does not have stay black and opaque from the assigns above; rows
    // below the image height are ignored.
    for (int y = 0; y < list.height && y < strip.height(); ++y)
      for (int x = 0; x < list.width; ++x) {
        const int sx = i * list.width + x;
        const std::size_t at = static_cast<std::size_t>(y) * list.width + x;
        image.pixels[at] = strip.pixel(sx, y) & 0xFFFFFF;
        // The predicate gets strip coordinates, not image coordinates, and is not asked at all for
        // a list without ILC_MASK.
        image.transparent[at] = list.masked && transparent(sx, y);
      }
    list.images.push_back(std::move(image));
  }
  return first;
}

// paint(list, image, at, out) answers whether to write out to the target; false leaves the pixel
// there as it was. TRUE means the image was found and walked, even if no pixel was written.
template <typename Paint>
BOOL DrawWith(HIMAGELIST handle, int index, HDC dc, int x, int y, Paint paint) {
  auto list = Lists().find(handle);
  auto context = FindDc(dc);
  if (!list || !context || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  const Image& image = list->images[index];
  Canvas canvas(*context);
  const RECT area = canvas.toDevice({x, y, x + list->width, y + list->height});
  const POINT origin = context->attributes.viewport;
  for (LONG dy = area.top; dy < area.bottom; ++dy)
    for (LONG dx = area.left; dx < area.right; ++dx) {
      // Goes back from the device pixel to the image pixel, which relies on toDevice shifting by
      // the viewport origin without scaling: with origin.x 10 and x 5, dx 17 is column 2.
      const std::size_t at = static_cast<std::size_t>(dy - origin.y - y) * list->width + (dx - origin.x - x);
      std::uint32_t out = 0;
      if (paint(*list, image, at, out)) canvas.bitmap().setPixel(dx, dy, out);
    }
  return TRUE;
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int, int) {
  // The upper limit also keeps width * height at or below 16,777,216. The two unnamed size hints
  // are unused, as the vector grows by itself, and of the flags only ILC_MASK has an effect.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  auto list = std::make_shared<ImageList>();
  list->width = width;
  list->height = height;
  list->masked = flags & ILC_MASK;
  return Lists().add<HIMAGELIST>(list);
}

BOOL ImageList_Destroy(HIMAGELIST list) { return Lists().remove(list) ? TRUE : FALSE; }

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  auto list = Lists().find(handle);
  auto bitmap = FindObject(image);
  if (!list || !bitmap || bitmap->type != OBJ_BITMAP) return -1;
  auto maskObject = mask ? FindObject(mask) : nullptr;
  // A mask that is absent or not a bitmap hides nothing and does not make the call fail; pixels
  // outside a smaller mask are opaque too.
  PixelBitmap* maskBits = maskObject && maskObject->type == OBJ_BITMAP ? maskObject->bitmap.get() : nullptr;
  return AddStrip(*list, *bitmap->bitmap, [&](int x, int y) {
    return maskBits && maskBits->contains(x, y) && (maskBits->pixel(x, y) & 0xFFFFFF) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
  auto list = Lists().find(handle);
  auto bitmap = FindObject(image);
  if (!list || !bitmap || bitmap->type != OBJ_BITMAP) return -1;
  PixelBitmap& strip = *bitmap->bitmap;
  const std::uint32_t key = Pixel(mask & 0xFFFFFF);
  const int first = AddStrip(*list, strip, [&](int x, int y) { return (strip.pixel(x, y) & 0xFFFFFF) == key; });
  // Blackening has to follow AddStrip, whose predicate still compares the strip with the key
  // colour. It covers the whole bitmap, including a partial last column, and is skipped for a list
  // without a mask.
  if (first >= 0 && list->masked) {
    for (auto& p : strip.pixels())
      if ((p & 0xFFFFFF) == key) p = 0;
    strip.pushSection();
  }
  return first;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  auto list = Lists().find(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* width, int* height) {
  auto list = Lists().find(handle);
  if (!list || !width || !height) return FALSE;
  *width = list->width;
  *height = list->height;
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  auto list = Lists().find(handle);
  if (!list) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  // Later images move down by one, so indices a caller kept change: after removing 1, the former
  // image 2 is image 1.
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  auto list = Lists().find(handle);
  return list ? std::exchange(list->background, color) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  auto list = Lists().find(handle);
  return list ? list->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
  const std::uint32_t highlight = Pixel(GetSysColor(COLOR_HIGHLIGHT));
  return DrawWith(handle, index, dc, x, y,
                  [&](const ImageList& list, const Image& image, std::size_t at, std::uint32_t& out) {
                    const bool hidden = image.transparent[at];
                    // Draws the mask itself, hidden pixels white and the others black, ignoring
                    // background and blending. With ILD_TRANSPARENT only the black part is
                    // written.
                    if (style & ILD_MASK) {
                      out = hidden ? 0xFFFFFF : 0;
                      return !(style & ILD_TRANSPARENT) || !hidden;
                    }
                    const bool seeThrough = (style & ILD_TRANSPARENT) || list.background == CLR_NONE;
                    if (hidden && seeThrough) return false;
                    out = hidden ? Pixel(list.background & 0xFFFFFF) : image.pixels[at];
                    // Blending also tints hidden pixels that were filled with the background; when
                    // both flags are set, ILD_BLEND50 wins.
                    if (style & ILD_BLEND50) out = Blend(out, highlight, 50);
                    else if (style & ILD_BLEND25) out = Blend(out, highlight, 25);
                    return true;
                  });
}

namespace ombrix::controls {

BOOL DrawImageDisabled(HIMAGELIST handle, int index, HDC dc, int x, int y) {
  const std::uint32_t shadow = Pixel(GetSysColor(COLOR_BTNSHADOW));
  const std::uint32_t light = Pixel(GetSysColor(COLOR_BTNHIGHLIGHT));
  auto dark = [](const ImageList& list, const Image& image, std::size_t at) {
    // The bounds test also catches the out-of-range index that stands for "no such neighbour"
    // below.
    if (at >= image.pixels.size() || image.transparent[at]) return false;
    const std::uint32_t p = image.pixels[at];
    // Dark means a channel sum below 3 * 192 = 576, so 0x808080 (384) counts and 0xC0C0C0 (576)
    // does not.
    return (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) < 3 * 0xC0 && list.width > 0;
  };
  return DrawWith(handle, index, dc, x, y,
                  [&](const ImageList& list, const Image& image, std::size_t at, std::uint32_t& out) {
                    // Dark pixels in shadow, with a highlight copy one pixel down and right.
                    const int column = static_cast<int>(at % list.width);
                    // The neighbour up and to the left: at width 16, pixel 35 (row 2, column 3)
                    // gives 18 (row 1, column 2). Row 0 and column 0 have none; without the column
                    // test, pixel 32 would wrap to 15, the end of row 0.
                    const std::size_t before = at >= static_cast<std::size_t>(list.width) + 1 && column > 0 ? at - list.width - 1 : image.pixels.size();
                    if (dark(list, image, at)) out = shadow;
                    else if (dark(list, image, before)) out = light;
                    else return false;
                    return true;
                  });
}

}  // namespace ombrix::controls
