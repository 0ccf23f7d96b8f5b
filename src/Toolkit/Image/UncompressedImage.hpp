#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

/** Decoder output: pixels in memory, owned. */
class UncompressedImage {
public:
  enum class Format : uint8_t {
    INVALID = 0,
    /** 3 bytes per pixel */
    RGB = 1,
    /** 4 bytes per pixel */
    RGBA = 2,
    /** 1 byte per pixel */
    GRAY = 3,
  };

private:
  Format format = Format::INVALID;
  /** rows stored bottom-up */
  bool flipped = false;
  /** bytes per row */
  unsigned pitch = 0;
  unsigned width = 0, height = 0;
  std::unique_ptr<uint8_t[]> data;

public:
  UncompressedImage() noexcept = default;
  UncompressedImage(Format _format, unsigned _pitch, unsigned _width,
                    unsigned _height, std::unique_ptr<uint8_t[]> &&_data,
                    bool _flipped = false) noexcept
    :format(_format), flipped(_flipped), pitch(_pitch),
     width(_width), height(_height), data(std::move(_data)) {}

  UncompressedImage(UncompressedImage &&) noexcept = default;
  UncompressedImage &operator=(UncompressedImage &&) noexcept = default;

  /** Has pixels of a known format. */
  bool IsDefined() const noexcept {
    return format != Format::INVALID && data != nullptr;
  }

  Format GetFormat() const noexcept { return format; }
  bool IsFlipped() const noexcept { return flipped; }
  unsigned GetPitch() const noexcept { return pitch; }
  unsigned GetWidth() const noexcept { return width; }
  unsigned GetHeight() const noexcept { return height; }
  const uint8_t *GetData() const noexcept { return data.get(); }
  uint8_t *GetData() noexcept { return data.get(); }

  /** 3, 4, 1, or 0 for an invalid image. */
  static constexpr unsigned GetBytesPerPixel(Format f) noexcept {
    switch (f) {
    case Format::RGB:
      return 3;
    case Format::RGBA:
      return 4;
    case Format::GRAY:
      return 1;
    case Format::INVALID:
      break;
    }
    return 0;
  }
};

/**
 * Whether a decoded image shows colour: false for grey images and for
 * colour images whose pixels all have red = green = blue.
 */
[[gnu::pure]] bool
HasColour(const UncompressedImage &image) noexcept;

/**
 * The most bytes of decoded pixels a decoder accepts (as much as the
 * largest magnified TIFF); larger images are refused before anything is
 * allocated.
 */
inline constexpr std::size_t kMaxDecodedImageBytes = 268435456;
