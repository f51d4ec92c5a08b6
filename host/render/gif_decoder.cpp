// GIF through giflib: the first frame (an animation shows its first picture), placed on the
// logical screen, its transparent colour index left transparent. The records are read one by
// one rather than slurped, so that a frame's size is checked before its pixels are allocated.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/render/decoded_image.h"

namespace ombrix::host::render {
namespace {

// The data and how far it has been read; offset stays within data.size(), so the subtraction in
// ReadFromMemory cannot wrap around.
struct MemoryReader {
  std::string_view data;
  std::size_t offset = 0;
};

// Hands giflib the next bytes. Near the end it returns fewer than asked: with 10 bytes left, a
// request for 16 copies 10, and the short count tells giflib that the data has ended. A negative
// length counts as 0.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), reader->data.size() - reader->offset);
  std::memcpy(buffer, reader->data.data() + reader->offset, count);
  reader->offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// The transparent colour of the graphic control extension among the extension's blocks.
bool ReadExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  // The blocks are followed to the end even after the colour is found, since the next record
  // starts behind them. block[0] is the block's length, and its data follow.
  while (block != nullptr) {
    GraphicsControlBlock control{};
    if (code == GRAPHICS_EXT_FUNC_CODE && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      transparent = control.TransparentColor;
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The frame's colour indexes in top-down rows; interlaced frames come in four passes.
bool ReadRows(GifFileType* gif, std::vector<GifPixelType>& indexes) {
  const GifImageDesc& frame = gif->Image;
  indexes.resize(static_cast<std::size_t>(frame.Width) * frame.Height);
  auto readRow = [&](int y) { return DGifGetLine(gif, indexes.data() + static_cast<std::size_t>(y) * frame.Width, frame.Width) == GIF_OK; };
  if (!frame.Interlace) {
    for (int y = 0; y < frame.Height; ++y)
      if (!readRow(y)) return false;
    return true;
  }
  // giflib hands out rows in stored order, so each goes to the row its pass gives: with a height
  // of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < frame.Height; y += kStep[pass])
      if (!readRow(y)) return false;
  return true;
}

// Copies the frame to its offset on the screen. The frame's own colour table wins over the global
// one; without either, nothing is drawn. Pixels outside the screen, of the transparent index or
// beyond the colour table are skipped and keep what the image held.
void PlaceFrame(const GifFileType& gif, const std::vector<GifPixelType>& indexes, int transparent, DecodedImage& image) {
  const GifImageDesc& frame = gif.Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif.SColorMap;
  if (colours == nullptr) return;
  for (int y = 0; y < frame.Height; ++y) {
    const int row = frame.Top + y;
    if (row < 0 || row >= image.height) continue;
    for (int x = 0; x < frame.Width; ++x) {
      const int column = frame.Left + x;
      const int index = indexes[static_cast<std::size_t>(y) * frame.Width + x];
      if (column < 0 || column >= image.width || index == transparent || index >= colours->ColorCount) continue;
      const GifColorType& c = colours->Colors[index];
      image.pixels[static_cast<std::size_t>(row) * image.width + column] =
          0xFF000000u | (static_cast<std::uint32_t>(c.Red) << 16) | (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
    }
  }
}

}  // namespace

// Walks the records up to the first image and returns from there; data that ends before one gives
// no picture.
std::optional<DecodedImage> DecodeGif(std::string_view data) {
  MemoryReader reader{data};
  int error = 0;
  // The reader is declared before the handle and so outlives it, as the handle keeps a pointer to
  // it.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
  if (!gif || !AcceptableSize(gif->SWidth, gif->SHeight)) return std::nullopt;
  // Kept across the loop's rounds, because the extension that names the colour comes before its
  // frame. The constant is negative and so matches no index.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), transparent)) return std::nullopt;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR || !AcceptableSize(gif->Image.Width, gif->Image.Height)) return std::nullopt;
    std::vector<GifPixelType> indexes;
    if (!ReadRows(gif.get(), indexes)) return std::nullopt;
    DecodedImage image;
    image.width = gif->SWidth;
    image.height = gif->SHeight;
    // Zero is fully transparent, so what the frame does not cover stays see-through.
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    PlaceFrame(*gif, indexes, transparent, image);
    return image;
  }
}

}  // namespace ombrix::host::render
