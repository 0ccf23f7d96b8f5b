#include "LoadJPEG.hpp"

#include <cstdio>
/* jpeglib.h needs FILE and size_t declared before it */
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

/*
 * libjpeg's default error handler ends the process.  Ours longjmps back
 * into DecodeJPEG(), whose frame holds no object with a destructor; the
 * exception is thrown by the caller once the library's frames are gone.
 */

namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void
JpegErrorExit(j_common_ptr cinfo)
{
  auto &manager = *reinterpret_cast<JpegErrorManager *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager.message);
  std::longjmp(manager.jump, 1);
}

extern "C" void
JpegEmitMessage(j_common_ptr cinfo, int level)
{
  /* a file cut short would otherwise decode as grey filler */
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    JpegErrorExit(cinfo);
}

extern "C" void
JpegOutputMessage(j_common_ptr)
{
}

enum class JpegResult {
  OK,
  LIBRARY_ERROR,
  NOT_RGB,
  TOO_LARGE,
  OUT_OF_MEMORY,
};

struct JpegOutput {
  unsigned width = 0, height = 0;
  std::unique_ptr<uint8_t[]> pixels;
};

/** Either a memory buffer or an open file. */
struct JpegInput {
  const unsigned char *data = nullptr;
  std::size_t size = 0;
  std::FILE *file = nullptr;
};

JpegResult
DecodeJPEG(jpeg_decompress_struct &cinfo, JpegErrorManager &error,
           const JpegInput &input, JpegOutput &out)
{
  if (setjmp(error.jump))
    return JpegResult::LIBRARY_ERROR;

  jpeg_create_decompress(&cinfo);
  if (input.file != nullptr)
    jpeg_stdio_src(&cinfo, input.file);
  else
    jpeg_mem_src(&cinfo, input.data, (unsigned long)input.size);

  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.num_components != 3)
    return JpegResult::NOT_RGB;

  cinfo.out_color_space = JCS_RGB;
  cinfo.quantize_colors = FALSE;
  jpeg_calc_output_dimensions(&cinfo);

  const std::size_t width = cinfo.output_width, height = cinfo.output_height;
  const std::size_t pitch = 3 * width;
  if (width == 0 || height == 0 || pitch > kMaxDecodedImageBytes / height)
    return JpegResult::TOO_LARGE;

  out.pixels.reset(new (std::nothrow) uint8_t[pitch * height]);
  if (!out.pixels)
    return JpegResult::OUT_OF_MEMORY;

  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.get() + std::size_t(cinfo.output_scanline) * pitch;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
      break;
  }

  out.width = unsigned(width);
  out.height = unsigned(height);
  return JpegResult::OK;
}

UncompressedImage
LoadJPEG(const JpegInput &input)
{
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));

  JpegErrorManager error;
  cinfo.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.emit_message = JpegEmitMessage;
  error.base.output_message = JpegOutputMessage;
  error.message[0] = 0;

  JpegOutput out;
  const JpegResult result = DecodeJPEG(cinfo, error, input, out);
  jpeg_destroy_decompress(&cinfo);

  switch (result) {
  case JpegResult::OK:
    break;
  case JpegResult::LIBRARY_ERROR:
    throw std::runtime_error(error.message);
  case JpegResult::NOT_RGB:
    return {};
  case JpegResult::TOO_LARGE:
    throw std::runtime_error("JPEG image is too large");
  case JpegResult::OUT_OF_MEMORY:
    throw std::bad_alloc();
  }

  return {UncompressedImage::Format::RGB, 3 * out.width, out.width,
          out.height, std::move(out.pixels)};
}

struct FileCloser {
  void operator()(std::FILE *f) const noexcept {
    std::fclose(f);
  }
};

} // namespace

UncompressedImage
LoadJPEG(std::span<const std::byte> data)
{
  JpegInput input;
  input.data = reinterpret_cast<const unsigned char *>(data.data());
  input.size = data.size();
  return LoadJPEG(input);
}

UncompressedImage
LoadJPEGFile(Path path)
{
  const std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path.c_str(), "rb")};
  if (!file)
    return {};

  JpegInput input;
  input.file = file.get();
  return LoadJPEG(input);
}
