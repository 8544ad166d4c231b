// Decoding the PNG files that rsvg-convert writes (8-bit RGB or RGBA, not
// interlaced), to look at the colours of a rendered picture.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Read fault before anything else: a refused image can already have its width, height or some rows
// filled in.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t channels = 0;
  std::vector<std::uint8_t> pixels;  // rows top down, channels per pixel
  std::string fault;                 // "" when decoded

  struct Colour {
    int red, green, blue;
  };
  // Coordinates are cut to whole pixels, so (2.9, 1.2) reads column 2 of row 1. The caller keeps
  // them within the image, since nothing is checked here; alpha is left out.
  Colour at(double x, double y) const {
    const std::size_t offset =
        (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * channels;
    return {pixels[offset], pixels[offset + 1], pixels[offset + 2]};
  }
};

inline std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already
  // gathered. Bytes 0, 0, 1, 2 give 258.
  for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
  return value;
}

inline PngImage decodePng(const std::string& bytes) {
  PngImage image;
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    image.fault = "no PNG signature";
    return image;
  }
  std::string compressed;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the 12 bytes
  // beyond the data. The checksum is stepped over, not compared.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = bigEndian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) break;
    const std::string data = bytes.substr(at + 8, length);
    if (type == "IHDR") {
      image.width = bigEndian(data, 0);
      image.height = bigEndian(data, 4);
      const int depth = data[8], colourType = data[9], interlace = data[12];
      image.channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
      if (depth != 8 || image.channels == 0 || interlace != 0) {
        image.fault = "not 8-bit RGB or RGBA without interlace";
        return image;
      }
    } else if (type == "IDAT") {
      // The image data is one compressed stream that may be split over several chunks, so the
      // parts are joined before inflating.
      compressed += data;
    }
    at += 12 + length;
  }
  const std::size_t stride = image.width * image.channels;
  // Each row is preceded by one filter byte: 2 RGBA pixels by 3 rows have a stride of 8 and
  // inflate to 3 * 9 = 27 bytes.
  std::vector<std::uint8_t> raw(image.height * (stride + 1));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // rawSize goes in as the room available and comes back as the bytes produced, so data that ends
  // early is caught by the last comparison. A width of 0 also covers input without a header chunk.
  if (image.width == 0 ||
      uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    image.fault = "the image data does not inflate to its size";
    return image;
  }
  // Undo each row's filter; a, b and c are the bytes left, above and above-left.
  image.pixels.assign(image.height * stride, 0);
  for (std::size_t row = 0; row < image.height; ++row) {
    const std::uint8_t filter = raw[row * (stride + 1)];
    if (filter > 4) {
      image.fault = "unknown row filter";
      return image;
    }
    const std::uint8_t* in = &raw[row * (stride + 1) + 1];
    std::uint8_t* out = &image.pixels[row * stride];
    const std::uint8_t* up = row > 0 ? out - stride : nullptr;
    for (std::size_t k = 0; k < stride; ++k) {
      // Neighbours come from restored output, not from the filtered input, and lie a whole pixel
      // back so that red is predicted from red. Outside the image they count as 0.
      const int a = k >= image.channels ? out[k - image.channels] : 0;
      const int b = up ? up[k] : 0;
      const int c = up && k >= image.channels ? up[k - image.channels] : 0;
      int predicted = 0;
      if (filter == 1) predicted = a;
      if (filter == 2) predicted = b;
      if (filter == 3) predicted = (a + b) / 2;
      if (filter == 4) {
        // Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b =
        // 20, c = 15 the estimate is 15, so c is taken.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      // The sum wraps modulo 256, as the filter requires: 200 + 100 gives 44.
      out[k] = static_cast<std::uint8_t>(in[k] + predicted);
    }
  }
  return image;
}
