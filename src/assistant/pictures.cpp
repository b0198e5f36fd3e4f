/*
 * Turns picture files or captured RGBA pixels into a bounded PNG or JPEG plus a small RGBA
 * preview. File bytes pass a size check and go to a codec chosen by signature; files and captures
 * then meet in encode, which converts to 8-bit channels, scales, turns, picks the output format by
 * transparency and retries until the byte budget is met. The image helpers work on Image values
 * and share no state; what lasts between calls here is the atomic key counter. The entry points
 * that decode or encode catch standard exceptions and return NotAPicture. Reading from a path is a
 * separate step that first asks the engine's assistant flag.
 */
#include "assistant/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "assistant/picture_codecs.h"
#include "engine/files/guarded_files.h"
#include "engine/session/session.h"

namespace quodra::assistant {

namespace {

// The working form: 8-bit channels, 1 to 4 a pixel (grey, grey + alpha, RGB, RGBA).
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 4;
  // Holds exactly width * height * channels bytes, rows from the top without padding, so pixel (x,
  // y) starts at (y * width + x) * channels. The helpers below index on that rule without checking
  // it; to_image establishes it.
  std::vector<std::uint8_t> px;
};

// The default stands for the three RGBA layouts. A layout added to the enum needs a case here and
// in channel_bytes, or it is silently read as four channels of two bytes.
int channels_of(PixelLayout l) {
  switch (l) {
    case PixelLayout::Grey8:
    case PixelLayout::Grey16: return 1;
    case PixelLayout::GreyAlpha8:
    case PixelLayout::GreyAlpha16: return 2;
    case PixelLayout::Rgb8:
    case PixelLayout::Rgb16:
    case PixelLayout::RgbF32: return 3;
    default: return 4;
  }
}

// Bytes per channel, not per pixel: Rgb16 gives 2 here and 3 in channels_of, so one of its pixels
// takes 6 bytes. The default covers the four 16-bit layouts.
std::size_t channel_bytes(PixelLayout l) {
  switch (l) {
    case PixelLayout::Grey8:
    case PixelLayout::GreyAlpha8:
    case PixelLayout::Rgb8:
    case PixelLayout::Rgba8: return 1;
    case PixelLayout::RgbF32:
    case PixelLayout::RgbaF32: return 4;
    default: return 2;
  }
}

std::optional<Image> to_image(DecodedPicture&& d) {
  const int ch = channels_of(d.layout);
  const std::size_t cb = channel_bytes(d.layout);
  const std::size_t samples = std::size_t(d.width) * d.height * std::size_t(ch);
  // The buffer must match the declared size to the byte, because the loops below read by index
  // alone. An empty side is refused here too, which keeps later divisions by a side from meeting
  // zero.
  if (d.width == 0 || d.height == 0 || d.pixels.size() != samples * cb) return std::nullopt;
  Image img{d.width, d.height, ch, {}};
  if (cb == 1) {
    // 8-bit pixels are taken over without a copy; the wider types need a new buffer.
    img.px = std::move(d.pixels);
    return img;
  }
  img.px.resize(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    if (cb == 2) {
      std::uint16_t v;
      // The pixel buffer is a byte array, so memcpy reads the value without relying on alignment.
      std::memcpy(&v, d.pixels.data() + i * 2, 2);
      // Adding half the divisor rounds to nearest: 32768 gives (8355840 + 32767) / 65535 = 128,
      // and 65535 gives 255. The largest intermediate value still fits in 32 bits.
      img.px[i] = std::uint8_t((v * 255u + 32767u) / 65535u);
    } else {
      float f;
      std::memcpy(&f, d.pixels.data() + i * 4, 4);
      // The test is written as a negation because each comparison with NaN is false; f <= 0 would
      // let NaN through to lround.
      if (!(f > 0)) f = 0;  // NaN too
      img.px[i] = std::uint8_t(std::lround(std::min(f, 1.0f) * 255.0f));
    }
  }
  return img;
}

// Area-averaging reduction: each target pixel is the mean of the source pixels of its
// box (the boxes tile the source).
Image box_reduce(const Image& s, std::uint32_t w, std::uint32_t h) {
  Image d{w, h, s.channels, std::vector<std::uint8_t>(std::size_t(w) * h * std::size_t(s.channels))};
  const int ch = s.channels;
  std::vector<std::uint32_t> x0(w + 1);
  // Box edges along x, with one extra entry for the right end. Reducing 10 pixels to 4 gives edges
  // 0, 2, 5, 7, 10, so boxes are 2 or 3 wide. The product is taken in 64 bits before the division.
  for (std::uint32_t x = 0; x <= w; ++x) x0[x] = std::uint32_t(std::uint64_t(x) * s.width / w);
  std::vector<std::uint64_t> sum(std::size_t(w) * std::size_t(ch));
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint32_t ya = std::uint32_t(std::uint64_t(y) * s.height / h);
    // The lower edge is at least one row below the upper one, so a box is never empty and the
    // division by n below can't be by zero. The same guard is used for columns.
    std::uint32_t yb = std::max(ya + 1, std::uint32_t(std::uint64_t(y + 1) * s.height / h));
    // One row of sums is reused for each target row and has to be cleared first, or rows would add
    // up down the picture.
    std::fill(sum.begin(), sum.end(), 0);
    for (std::uint32_t sy = ya; sy < yb; ++sy) {
      const std::uint8_t* row = s.px.data() + std::size_t(sy) * s.width * std::size_t(ch);
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint32_t xb = std::max(x0[x] + 1, x0[x + 1]);
        for (std::uint32_t sx = x0[x]; sx < xb; ++sx)
          for (int c = 0; c < ch; ++c) sum[std::size_t(x) * ch + c] += row[std::size_t(sx) * ch + c];
      }
    }
    for (std::uint32_t x = 0; x < w; ++x) {
      // The number of source pixels in the box. Adding n / 2 before dividing rounds to nearest: a
      // sum of 5 over 2 pixels gives 3, not 2.
      std::uint64_t n = std::uint64_t(std::max(x0[x] + 1, x0[x + 1]) - x0[x]) * (yb - ya);
      for (int c = 0; c < ch; ++c)
        d.px[(std::size_t(y) * w + x) * ch + c] = std::uint8_t((sum[std::size_t(x) * ch + c] + n / 2) / n);
    }
  }
  return d;
}

// The weights of a triangle filter from `from` samples to `to`: widened by the scale
// when reducing, so every source sample counts.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weight;  // `count[i]` weights from offset `start[i]`
  std::vector<std::size_t> start;
};

// Computes, for each target sample, which source samples it reads and with what weights; the
// weights of one sample add up to 1. Going from 4 to 2, sample 0 has its centre at 0.5 and a
// support of 2, so it reads sources 0 to 2 with weights 0.75, 0.75 and 0.25, each then divided by
// 1.75.
Taps triangle_taps(std::uint32_t from, std::uint32_t to) {
  Taps t;
  const double scale = double(from) / double(to);
  const double support = std::max(1.0, scale);
  for (std::uint32_t i = 0; i < to; ++i) {
    // Pixel centres lie at half positions; the two halves line up the centres of both grids, so
    // the picture doesn't shift when its size changes.
    const double centre = (i + 0.5) * scale - 0.5;
    // Both ends leave out samples exactly at the support's edge, whose weight would be zero, and
    // are clamped to the source. Near a border fewer samples remain, which is why the weights are
    // normalised by their own total.
    const std::int64_t lo = std::max<std::int64_t>(0, std::int64_t(std::floor(centre - support)) + 1);
    const std::int64_t hi = std::min<std::int64_t>(std::int64_t(from) - 1, std::int64_t(std::ceil(centre + support)) - 1);
    t.start.push_back(t.weight.size());
    double total = 0;
    std::uint32_t n = 0;
    for (std::int64_t j = lo; j <= hi; ++j) {
      double wgt = 1.0 - std::abs(double(j) - centre) / support;
      if (wgt <= 0) wgt = 0;
      t.weight.push_back(float(wgt));
      total += wgt;
      ++n;
    }
    if (n == 0 || total <= 0) {  // a target sample between source samples: the nearest
      const std::int64_t j = std::clamp<std::int64_t>(std::llround(centre), 0, std::int64_t(from) - 1);
      t.first.push_back(std::uint32_t(j));
      t.count.push_back(1);
      // Drops the zero weights pushed for this sample, so that start and count still describe one
      // run of the shared weight array.
      t.weight.resize(t.start.back());
      t.weight.push_back(1.0f);
      continue;
    }
    for (std::size_t k = t.start.back(); k < t.weight.size(); ++k) t.weight[k] = float(t.weight[k] / total);
    t.first.push_back(std::uint32_t(lo));
    t.count.push_back(n);
  }
  return t;
}

// Filters in two passes, first along rows into a float buffer of the new width and old height,
// then along columns. Rounding happens once, at the end, so the first pass adds no rounding to 8
// bits of its own.
Image triangle_resample(const Image& s, std::uint32_t w, std::uint32_t h) {
  const int ch = s.channels;
  const Taps tx = triangle_taps(s.width, w), ty = triangle_taps(s.height, h);
  std::vector<float> mid(std::size_t(w) * s.height * std::size_t(ch));
  for (std::uint32_t y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.px.data() + std::size_t(y) * s.width * std::size_t(ch);
    float* out = mid.data() + std::size_t(y) * w * std::size_t(ch);
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        float acc = 0;
        for (std::uint32_t k = 0; k < tx.count[x]; ++k)
          acc += tx.weight[tx.start[x] + k] * row[std::size_t(tx.first[x] + k) * ch + c];
        out[std::size_t(x) * ch + c] = acc;
      }
  }
  Image d{w, h, ch, std::vector<std::uint8_t>(std::size_t(w) * h * std::size_t(ch))};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        float acc = 0;
        for (std::uint32_t k = 0; k < ty.count[y]; ++k)
          acc += ty.weight[ty.start[y] + k] * mid[(std::size_t(ty.first[y] + k) * w + x) * ch + c];
        d.px[(std::size_t(y) * w + x) * ch + c] = std::uint8_t(std::clamp(std::lround(acc), 0l, 255l));
      }
  return d;
}

// A strong reduction goes in two steps: the cheap box filter brings the picture to twice the
// target, then the triangle filter does the last halving. 4000 x 3000 to 1238 x 928 passes through
// 2476 x 1856. Both sides must shrink more than twofold; otherwise the triangle filter works
// alone, with its support widened by the scale.
Image scale_to(Image img, std::uint32_t w, std::uint32_t h) {
  if (w == img.width && h == img.height) return img;
  if (2ull * w < img.width && 2ull * h < img.height) img = box_reduce(img, 2 * w, 2 * h);
  return triangle_resample(img, w, h);
}

// Turned and flipped copies; `at(x, y)` of the result reads the source pixel given.
template <class Source>
Image remap(const Image& s, std::uint32_t w, std::uint32_t h, Source src) {
  // The result has as many bytes as the source, so w * h must equal the source's pixel count.
  // orient keeps to this by passing the same two sides, swapped or not.
  Image d{w, h, s.channels, std::vector<std::uint8_t>(s.px.size())};
  const std::size_t ch = std::size_t(s.channels);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      auto [sx, sy] = src(x, y);
      std::memcpy(d.px.data() + (std::size_t(y) * w + x) * ch, s.px.data() + (std::size_t(sy) * s.width + sx) * ch, ch);
    }
  return d;
}

// Each lambda maps a result pixel back to its source pixel. For a quarter turn clockwise of a 3 x
// 2 picture the result is 2 x 3, and its top left pixel reads (0, 1), the source's bottom left.
// Cases 1, 3, 6 and 7 swap the sides. Zero and values above 7 leave the picture as it is.
Image orient(Image s, PictureOrientation o) {
  const std::uint32_t W = s.width, H = s.height;
  using P = std::pair<std::uint32_t, std::uint32_t>;
  switch (o) {
    case 1: return remap(s, H, W, [&](std::uint32_t x, std::uint32_t y) { return P{y, H - 1 - x}; });
    case 2: return remap(s, W, H, [&](std::uint32_t x, std::uint32_t y) { return P{W - 1 - x, H - 1 - y}; });
    case 3: return remap(s, H, W, [&](std::uint32_t x, std::uint32_t y) { return P{W - 1 - y, x}; });
    case 4: return remap(s, W, H, [&](std::uint32_t x, std::uint32_t y) { return P{W - 1 - x, y}; });
    case 5: return remap(s, W, H, [&](std::uint32_t x, std::uint32_t y) { return P{x, H - 1 - y}; });
    case 6: return remap(s, H, W, [&](std::uint32_t x, std::uint32_t y) { return P{y, x}; });
    case 7: return remap(s, H, W, [&](std::uint32_t x, std::uint32_t y) { return P{W - 1 - y, H - 1 - x}; });
    default: return s;
  }
}

std::vector<std::uint8_t> as_rgba(const Image& s) {
  const std::size_t n = std::size_t(s.width) * s.height;
  if (s.channels == 4) return s.px;
  std::vector<std::uint8_t> out(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = s.px.data() + i * std::size_t(s.channels);
    std::uint8_t* q = out.data() + i * 4;
    if (s.channels <= 2) q[0] = q[1] = q[2] = p[0];
    else q[0] = p[0], q[1] = p[1], q[2] = p[2];
    // Grey with alpha keeps its second channel as alpha; grey and RGB have none and become opaque.
    q[3] = s.channels == 2 ? p[1] : 255;
  }
  return out;
}

// Alpha is dropped, not blended with a background. encode calls this just for pictures in which
// is_transparent found no alpha below 255, so nothing visible is lost.
std::vector<std::uint8_t> as_rgb(const Image& s) {
  const std::size_t n = std::size_t(s.width) * s.height;
  if (s.channels == 3) return s.px;
  std::vector<std::uint8_t> out(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = s.px.data() + i * std::size_t(s.channels);
    std::uint8_t* q = out.data() + i * 3;
    if (s.channels <= 2) q[0] = q[1] = q[2] = p[0];
    else q[0] = p[0], q[1] = p[1], q[2] = p[2];
  }
  return out;
}

bool is_transparent(const Image& s) {
  if (s.channels != 2 && s.channels != 4) return false;
  // Starts at the first pixel's alpha, the last of its channels, and steps by whole pixels. A
  // single alpha of 254 is enough to choose PNG.
  for (std::size_t i = std::size_t(s.channels) - 1; i < s.px.size(); i += std::size_t(s.channels))
    if (s.px[i] != 255) return true;
  return false;
}

std::expected<AssistantPicture, PictureError> encode(DecodedPicture picture, PictureOrientation orientation) {
  std::optional<Image> decoded = to_image(std::move(picture));
  if (!decoded) return std::unexpected(PictureError::NotAPicture);
  // The size is fitted before turning, so the turn handles the reduced picture. A stored 2000 x
  // 1000 becomes 1516 x 758 and, after a quarter turn, 758 x 1516.
  auto [w, h] = fit_picture_size(decoded->width, decoded->height);
  Image img = orient(scale_to(std::move(*decoded), w, h), orientation);
  // Decided once, before the retries: shrinking doesn't change the format between attempts, and
  // media_type below relies on the same value.
  const bool transparent = is_transparent(img);
  if (img.channels == 2) img = Image{img.width, img.height, 4, as_rgba(img)};

  int quality = 85;
  // PNG takes no quality setting here, so a transparent picture shrinks after its first oversized
  // attempt. An opaque one first drops to quality 70 at the same size, and shrinks from then on at
  // that quality.
  bool shrink_next = transparent;
  std::optional<std::string> bytes;
  for (int attempts = 0;;) {
    bytes = transparent ? codecs::encode_png_rgba(as_rgba(img), img.width, img.height)
                        : codecs::encode_jpeg_rgb(as_rgb(img), img.width, img.height, quality);
    if (!bytes) return std::unexpected(PictureError::NotAPicture);
    if (bytes->size() <= kPictureByteBudget) break;
    // Counts oversized results: the eighth one ends the loop with TooBig, so at most eight
    // encodings and seven changes of quality or size are made.
    if (++attempts >= kPictureAttempts) return std::unexpected(PictureError::TooBig);
    if (shrink_next) {
      // The division comes first, so sides go 1072, 804, 603, 450. Below 4 pixels it would give
      // zero, hence the lower bound of 1. Each step starts from the picture already reduced.
      img = triangle_resample(img, std::max(1u, img.width / 4 * 3), std::max(1u, img.height / 4 * 3));
    } else {
      quality = 70;
      shrink_next = true;
    }
  }

  static std::atomic<std::uint64_t> last_key{0};
  AssistantPicture out;
  // Incremented before use, so the first key is 1 and the field's default of 0 is never handed out
  // before the counter wraps. The atomic keeps keys distinct when pictures are made on several
  // threads.
  out.key = ++last_key;
  out.media_type = transparent ? "image/png" : "image/jpeg";
  out.data = std::make_shared<const std::string>(std::move(*bytes));
  out.width = img.width;
  out.height = img.height;
  if (img.width <= kPreviewSide && img.height <= kPreviewSide) {
    out.preview_width = img.width;
    out.preview_height = img.height;
    out.preview = std::make_shared<const std::vector<std::uint8_t>>(as_rgba(img));
  } else {
    // The smaller ratio keeps both sides within the preview's limit: 758 x 1516 becomes 64 x 128.
    // For a 1568 x 1 strip the height would round to 0, so each side is held at 1 or more.
    const double scale = std::min(double(kPreviewSide) / img.width, double(kPreviewSide) / img.height);
    out.preview_width = std::max<std::uint32_t>(1, std::uint32_t(std::lround(img.width * scale)));
    out.preview_height = std::max<std::uint32_t>(1, std::uint32_t(std::lround(img.height * scale)));
    out.preview =
        std::make_shared<const std::vector<std::uint8_t>>(as_rgba(box_reduce(img, out.preview_width, out.preview_height)));
  }
  return out;
}

}  // namespace

// Applies the longest side first, then the area. 4000 x 3000 becomes 1568 x 1176, still above
// 1150000 pixels, and is scaled by about 0.79 to 1238 x 928. Sides are rounded down so the product
// stays under the limit, and a zero side is treated as 1.
std::pair<std::uint32_t, std::uint32_t> fit_picture_size(std::uint32_t width, std::uint32_t height) {
  std::uint64_t w = std::max<std::uint32_t>(width, 1), h = std::max<std::uint32_t>(height, 1);
  const std::uint64_t longer = std::max(w, h);
  if (longer > kPictureLongestSide) {
    w = std::max<std::uint64_t>(1, w * kPictureLongestSide / longer);
    h = std::max<std::uint64_t>(1, h * kPictureLongestSide / longer);
  }
  if (w * h > kPictureAreaLimit) {
    const double s = std::sqrt(double(kPictureAreaLimit) / double(w * h));
    w = std::max<std::uint64_t>(1, std::uint64_t(double(w) * s));
    h = std::max<std::uint64_t>(1, std::uint64_t(double(h) * s));
  }
  // Takes a pixel off the longer side should floating-point rounding leave the product above the
  // limit.
  for (int i = 0; i < 4 && w * h > kPictureAreaLimit; ++i) {
    if (w >= h) w = std::max<std::uint64_t>(1, w - 1);
    else h = std::max<std::uint64_t>(1, h - 1);
  }
  auto side = [](std::uint64_t v) { return v > 0xFFFFFFFFull ? kPictureLongestSide : std::uint32_t(v); };
  return {side(w), side(h)};
}

std::expected<AssistantPicture, PictureError> encode_assistant_picture(DecodedPicture picture,
                                                                       PictureOrientation orientation) {
  // The buffers and strings made on the way can throw when memory runs out; the caller gets
  // NotAPicture instead of an exception.
  try {
    return encode(std::move(picture), orientation);
  } catch (const std::exception&) {
    return std::unexpected(PictureError::NotAPicture);
  }
}

namespace {

// The file's content decoded by the codec its signature names.
std::expected<codecs::Decoded, PictureError> decode_file(std::string_view bytes) {
  // Checked before the signature, so an oversized file reports TooBig whatever it contains.
  if (bytes.size() > kPictureFileLimit) return std::unexpected(PictureError::TooBig);
  const std::optional<codecs::Format> format = codecs::sniff_format(bytes);
  if (!format) return std::unexpected(PictureError::NotAPicture);
  switch (*format) {
    case codecs::Format::Png: return codecs::decode_png(bytes);
    case codecs::Format::Jpeg: return codecs::decode_jpeg(bytes);
    case codecs::Format::Gif: return codecs::decode_gif(bytes);
    case codecs::Format::WebP: return codecs::decode_webp(bytes);
    case codecs::Format::Bmp: break;
  }
  return codecs::decode_bmp(bytes);
}

}  // namespace

std::expected<AssistantPicture, PictureError> picture_from_file_bytes(std::string_view bytes,
                                                                      std::uint32_t long_side_limit) {
  try {
    std::expected<codecs::Decoded, PictureError> decoded = decode_file(bytes);
    if (!decoded) return std::unexpected(decoded.error());
    // Compares the stored sides, before any turn; a turn swaps them but leaves the longer one the
    // same. A side equal to the limit passes.
    if (std::max(decoded->picture.width, decoded->picture.height) > long_side_limit)
      return std::unexpected(PictureError::TooLarge);
    return encode(std::move(decoded->picture), decoded->orientation);
  } catch (const std::exception&) {
    return std::unexpected(PictureError::NotAPicture);
  }
}

std::expected<DecodedPicture, PictureError> decode_picture_rgba(std::string_view bytes) {
  try {
    std::expected<codecs::Decoded, PictureError> decoded = decode_file(bytes);
    if (!decoded) return std::unexpected(decoded.error());
    std::optional<Image> img = to_image(std::move(decoded->picture));
    if (!img) return std::unexpected(PictureError::NotAPicture);
    // Unlike encode, this neither fits nor scales: the result keeps the decoded size, with its
    // sides swapped when the turn requires it. The orientation is still valid here because just
    // the picture part of decoded was moved from.
    Image upright = orient(std::move(*img), decoded->orientation);
    return DecodedPicture{upright.width, upright.height, PixelLayout::Rgba8, as_rgba(upright)};
  } catch (const std::exception&) {
    return std::unexpected(PictureError::NotAPicture);
  }
}

std::expected<AssistantPicture, PictureError> picture_from_rgba(std::uint32_t width, std::uint32_t height,
                                                                std::vector<std::uint8_t> pixels,
                                                                std::uint32_t long_side_limit) {
  std::vector<std::uint8_t> taken = std::move(pixels);  // released on every road
  if (std::max(width, height) > long_side_limit) return std::unexpected(PictureError::TooLarge);
  const std::uint64_t area = std::uint64_t(width) * height;
  // area * 4 below would overflow 64 bits from 2^62 pixels on. This matters when a caller passes a
  // long_side_limit far above the default.
  if (area >= (1ull << 62)) return std::unexpected(PictureError::TooLarge);
  if (auto e = codecs::check_declared_size(width, height, area * 4)) return std::unexpected(*e);
  if (taken.size() != area * 4) return std::unexpected(PictureError::NotAPicture);
  // A capture without alpha information is taken as opaque.
  bool all_clear = true;
  // Stops at the first alpha that isn't zero. One such pixel means the alpha is real and is kept
  // as given; if there is none, 255 is written everywhere and the capture goes out as a JPEG.
  for (std::size_t i = 3; i < taken.size() && all_clear; i += 4) all_clear = taken[i] == 0;
  if (all_clear)
    for (std::size_t i = 3; i < taken.size(); i += 4) taken[i] = 255;
  try {
    return encode(DecodedPicture{width, height, PixelLayout::Rgba8, std::move(taken)}, 0);
  } catch (const std::exception&) {
    return std::unexpected(PictureError::NotAPicture);
  }
}

std::string_view picture_error_text(PictureError error) {
  switch (error) {
    case PictureError::NotAPicture: return "not a picture Quodra can send (PNG, JPEG, GIF, WebP or BMP), or a damaged one";
    case PictureError::TooBig: return "the picture is too big: over 20 MB, or over 576 KB however it is encoded";
    case PictureError::TooLarge: return "the picture is too large: over 16384 pixels a side or 256 MB of pixels";
    case PictureError::Unreadable: break;
  }
  return "can't open or read the file";
}

std::expected<AssistantPicture, std::string> read_assistant_picture(const std::string& path) {
  auto bytes = read_picture_file(path);
  // The flag is asked again after a failed read, because read_picture_file reports it as plain
  // Unreadable; this gives the engine's own refusal sentence instead of the general one.
  if (!bytes && engine::assistant_file_flag()) return std::unexpected(std::string(engine::kAssistantFileRefusal));
  if (!bytes) return std::unexpected(std::string(picture_error_text(bytes.error())));
  auto picture = picture_from_file_bytes(*bytes);
  if (!picture) return std::unexpected(std::string(picture_error_text(picture.error())));
  return std::move(*picture);
}

std::expected<std::string, PictureError> read_picture_file(const std::string& path) {
  if (engine::assistant_file_flag()) return std::unexpected(PictureError::Unreadable);
  // Without blocking on a pipe nobody writes to; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(PictureError::Unreadable);
  // Closes the descriptor on each return below, and also if a resize throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return std::unexpected(PictureError::Unreadable);
    if (std::uint64_t(st.st_size) > kPictureFileLimit) return std::unexpected(PictureError::TooBig);
  }
  std::string bytes;
  try {
    // One byte more than the reported size: when the file has that size, the loop can see the end
    // of file without growing the buffer. An empty file still gets a 1-byte buffer, which the
    // doubling below needs.
    bytes.resize(std::size_t(std::min<std::uint64_t>(std::uint64_t(std::max<off_t>(st.st_size, 0)), kPictureFileLimit) + 1));
  } catch (const std::bad_alloc&) {
    return std::unexpected(PictureError::Unreadable);
  }
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The buffer never grows beyond the limit plus one byte. Filling that last byte proves the
      // file is too long, even if it grew after fstat, and no more is read.
      if (bytes.size() > kPictureFileLimit) break;
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kPictureFileLimit + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(PictureError::Unreadable);
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got > kPictureFileLimit) return std::unexpected(PictureError::TooBig);
  bytes.resize(got);
  return bytes;
}

}  // namespace quodra::assistant
