// JPEG through libjpeg-turbo, decoded straight into BGRA (its JCS_EXT_BGRA output). The
// library reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decoding call, which then gives up on the picture.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "host/render/decoded_image.h"

namespace ombrix::host::render {
namespace {

struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1); }
void Silent(j_common_ptr) {}

// Nothing may need a destructor between setjmp and a jump: the image is the caller's.
bool Decode(std::string_view data, DecodedImage& image) {
  jpeg_decompress_struct info{};
  JumpingErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = Silent;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (!AcceptableSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels.data() + static_cast<std::size_t>(info.output_scanline) * image.width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<DecodedImage> DecodeJpeg(std::string_view data) {
  DecodedImage image;
  if (!Decode(data, image)) return std::nullopt;
  return image;
}

}  // namespace ombrix::host::render
