/*
 * Tests the picture pipeline from end to end with small files built in memory by the helpers
 * below, mostly a red left half beside a blue right half. The cases check the chosen media type,
 * the final size, a few preview pixels and the exact error for refused input. The two halves make
 * a wrong turn, flip or channel order visible in the preview. The fixture at the end adds real
 * files in a temporary directory for the reading limits and the refusal during an assistant turn.
 */
#include "assistant/pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include "assistant/picture_codecs.h"
#include "engine/files/guarded_files.h"
#include "engine/session/session.h"

namespace quodra::assistant {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture whose left half is red and right half blue; `alpha` for every pixel.
Bytes halves(std::uint32_t w, std::uint32_t h, int channels, std::uint8_t alpha = 255) {
  // Works for 3 or 4 channels, since three colour bytes are written for each pixel. With an odd
  // width the red half is the narrower one.
  Bytes px(std::size_t(w) * h * channels);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = px.data() + (std::size_t(y) * w + x) * channels;
      const bool left = x < w / 2;
      p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255;
      if (channels == 4) p[3] = alpha;
    }
  return px;
}

std::string png_file(std::uint32_t w, std::uint32_t h, std::uint8_t alpha) {
  // Dereferences the encoder's result unchecked, so w and h must be sizes that it accepts.
  // jpeg_file does the same.
  return *codecs::encode_png_rgba(halves(w, h, 4, alpha), w, h);
}
std::string jpeg_file(std::uint32_t w, std::uint32_t h) { return *codecs::encode_jpeg_rgb(halves(w, h, 3), w, h, 95); }

std::string webp_file(std::uint32_t w, std::uint32_t h, bool alpha) {
  std::uint8_t* out = nullptr;
  // The alpha of 128 is written just for four channels; the RGB variant has no place for it.
  // Lossless encoding keeps the colours exact, so what the test sees comes from the pipeline.
  Bytes px = halves(w, h, alpha ? 4 : 3, 128);
  std::size_t n = alpha ? WebPEncodeLosslessRGBA(px.data(), int(w), int(h), int(w) * 4, &out)
                        : WebPEncodeLosslessRGB(px.data(), int(w), int(h), int(w) * 3, &out);
  std::string s(reinterpret_cast<char*>(out), n);
  // The library allocated the buffer, so it is copied into the string first and then given back
  // through the library's own call.
  WebPFree(out);
  return s;
}

std::string gif_file(std::uint32_t w, std::uint32_t h, bool transparent) {
  std::string bytes;
  // giflib hands its output to this callback piece by piece. UserData is the first argument of
  // EGifOpen, here the string being filled; returning n reports all bytes as written.
  auto write = [](GifFileType* g, const GifByteType* b, int n) {
    static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(b), std::size_t(n));
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, write, &error);
  GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  // Asks for GIF89a, the version that defines the graphic control extension used for transparency.
  // It must be set before the screen descriptor, which writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, int(w), int(h), 1, 0, map);
  if (transparent) {
    GifByteType gce[4] = {1, 0, 0, 1};  // colour 1 (blue) is transparent
    // The extension applies to the image that follows it, so it has to be written before the image
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, 0, 0, int(w), int(h), false, nullptr);
  std::vector<GifPixelType> row(w);
  for (std::uint32_t x = 0; x < w; ++x) row[x] = x < w / 2 ? 0 : 1;
  for (std::uint32_t y = 0; y < h; ++y) EGifPutLine(gif, row.data(), int(w));
  // Closing writes the trailer into bytes, so the string is complete only after this call. The
  // colour map stays the caller's and is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

// Writes the low byte first, as BMP and GIF headers store numbers: 20000 is 0x4E20 and becomes 20
// 4E. The value must fit in 16 bits; put32 splits larger ones into two halves.
void put16(std::string& s, std::size_t at, std::uint32_t v) { s[at] = char(v & 0xFF), s[at + 1] = char(v >> 8); }
void put32(std::string& s, std::size_t at, std::uint32_t v) { put16(s, at, v & 0xFFFF), put16(s, at + 2, v >> 16); }

// A bottom-up bitmap of 24 bits, or 32 bits with an alpha mask (bit fields).
std::string bmp_file(std::uint32_t w, std::uint32_t h, int bits, std::uint8_t alpha = 255) {
  // The pixels start after the 14-byte file header and the picture header: at 54 for 24 bits, at
  // 122 for 32 bits, where the longer header has room for the colour masks.
  const std::size_t header = bits == 32 ? 108 : 40, at = 14 + header;
  // Rows are padded to a multiple of 4 bytes. At 24 bits, 40 pixels take 120 bytes and need no
  // padding, while 5 pixels take 15 and are stored in 16.
  const std::size_t stride = (std::size_t(w) * bits + 31) / 32 * 4;
  std::string s(at + stride * h, '\0');
  s[0] = 'B', s[1] = 'M';
  put32(s, 2, std::uint32_t(s.size()));
  put32(s, 10, std::uint32_t(at));
  put32(s, 14, std::uint32_t(header));
  put32(s, 18, w);
  put32(s, 22, h);
  put16(s, 26, 1);
  put16(s, 28, std::uint32_t(bits));
  if (bits == 32) {
    put32(s, 30, 3);
    // The masks for red, green, blue and alpha, in that order. Read as a little-endian number,
    // they put blue in a pixel's first byte, which matches the order written in the loop below.
    put32(s, 54, 0x00FF0000), put32(s, 58, 0x0000FF00), put32(s, 62, 0x000000FF), put32(s, 66, 0xFF000000);
  }
  Bytes px = halves(w, h, 4, alpha);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // A positive height means the last row is stored first, so file row 0 takes its pixels from
      // row h - 1.
      const std::uint8_t* p = px.data() + (std::size_t(h - 1 - y) * w + x) * 4;
      std::size_t i = at + y * stride + x * std::size_t(bits / 8);
      s[i] = char(p[2]), s[i + 1] = char(p[1]), s[i + 2] = char(p[0]);
      if (bits == 32) s[i + 3] = char(p[3]);
    }
  return s;
}

// The preview's pixel; previews are 8-bit RGBA.
std::array<int, 4> preview_at(const AssistantPicture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* q = p.preview->data() + (std::size_t(y) * p.preview_width + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

// Allows a difference of 40 in each channel, room for the loss of JPEG, while red and blue differ
// by 255. It can't tell alpha 254 from 255; the media type does that in the tests.
bool near(std::array<int, 4> a, std::array<int, 4> b) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > 40) return false;
  return true;
}

TEST(AssistantPictures, FittedSizes) {
  struct Case {
    // 4000 x 3000 meets both limits, 1072 x 1073 just the area limit, since 1150256 exceeds
    // 1150000 by a little. 20000 x 10 would get a height of 0 (15680 / 20000) and is held at 1. 0
    // x 0 becomes 1 x 1, and a picture already small enough isn't enlarged.
    std::uint32_t w, h, fw, fh;
  } cases[] = {{4000, 3000, 1238, 928}, {1920, 1080, 1429, 804}, {1568, 1568, 1072, 1072}, {1072, 1073, 1071, 1072},
               {20000, 10, 1568, 1},    {0, 0, 1, 1},            {100, 100, 100, 100},     {1569, 1, 1568, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(fit_picture_size(c.w, c.h), std::make_pair(c.fw, c.fh)) << c.w << " x " << c.h;
}

TEST(AssistantPictures, EachFormatDecodedAndSentUpright) {
  const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
  struct Case {
    const char* name;
    std::string bytes;
    const char* media;
    std::array<int, 4> left, right;  // the halves' colours in the preview (a clear pixel's RGB ignored)
  } cases[] = {
      {"png opaque", png_file(40, 20, 255), "image/jpeg", red, blue},
      {"png with alpha 254", png_file(40, 20, 254), "image/png", {255, 0, 0, 254}, {0, 0, 255, 254}},
      {"jpeg", jpeg_file(40, 20), "image/jpeg", red, blue},
      {"gif", gif_file(40, 20, false), "image/jpeg", red, blue},
      {"gif with a clear colour", gif_file(40, 20, true), "image/png", red, clear},
      {"webp", webp_file(40, 20, false), "image/jpeg", red, blue},
      {"webp with alpha", webp_file(40, 20, true), "image/png", {255, 0, 0, 128}, {0, 0, 255, 128}},
      {"bmp 24 bits", bmp_file(40, 20, 24), "image/jpeg", red, blue},
      {"bmp 32 bits with alpha", bmp_file(40, 20, 32, 100), "image/png", {255, 0, 0, 100}, {0, 0, 255, 100}},
      {"bmp 32 bits of zero alpha", bmp_file(40, 20, 32, 0), "image/jpeg", red, blue},
  };
  for (const Case& c : cases) {
    auto p = picture_from_file_bytes(c.bytes);
    ASSERT_TRUE(p) << c.name << ": " << int(p.error());
    EXPECT_EQ(p->media_type, c.media) << c.name;
    EXPECT_EQ(std::pair(p->width, p->height), std::pair(40u, 20u)) << c.name;
    // Both sides are below the preview limit of 128, so the preview has the picture's own size and
    // the probes below can use the original coordinates.
    EXPECT_EQ(std::pair(p->preview_width, p->preview_height), std::pair(40u, 20u)) << c.name;
    ASSERT_EQ(p->preview->size(), 40u * 20 * 4) << c.name;
    // The probes at x = 35 and x = 2 lie well away from the colour edge at x = 20, where JPEG
    // smears the two halves into each other.
    std::array<int, 4> right = preview_at(*p, 35, 10);
    // The colour of a fully transparent pixel is left open, so it is cleared before the comparison
    // and the alpha alone decides.
    if (c.right[3] == 0) right[0] = right[1] = right[2] = 0;
    EXPECT_TRUE(near(preview_at(*p, 2, 10), c.left)) << c.name;
    EXPECT_TRUE(near(right, c.right)) << c.name;
    // The encoded file reads back as what it claims to be.
    auto again = picture_from_file_bytes(*p->data);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(again->media_type, p->media_type) << c.name;
  }
}

TEST(AssistantPictures, DamagedOrHugeFilesRefusedBeforeDecoding) {
  std::string png = png_file(40, 20, 255), jpeg = jpeg_file(40, 20), gif = gif_file(40, 20, false),
              webp = webp_file(40, 20, false), bmp = bmp_file(40, 20, 24);
  // Keeps the first two thirds: the signature survives, so the format is still recognised and the
  // failure has to come from the codec.
  auto cut = [](const std::string& s) { return s.substr(0, s.size() * 2 / 3); };
  std::string wide_png = png;  // the header chunk declares 16385 × 20
  // The width follows the 8-byte signature, the chunk's length and its type, hence offset 16;
  // 0x4001 is 16385, one above the side limit. The chunk's checksum isn't updated, and TooLarge is
  // expected all the same.
  wide_png[16] = 0, wide_png[17] = 0, wide_png[18] = 0x40, wide_png[19] = 0x01;
  std::string huge_bmp = bmp_file(4, 4, 32);  // 16384 × 16384 × 4 bytes declared, 64 given
  // Offsets 18 and 22 are the width and height. Both sides are exactly at the limit and pass it,
  // so the refusal must come from the memory limit: 16384 * 16384 * 4 is 1 GiB against 256 MiB.
  put32(huge_bmp, 18, 16384), put32(huge_bmp, 22, 16384);
  std::string wide_gif = gif;  // a logical screen 20000 wide
  // The logical screen's width comes right after the 6-byte signature.
  put16(wide_gif, 6, 20000);
  std::string tall_jpeg = jpeg;  // the frame header declares 16385 rows
  for (std::size_t i = 2; i + 9 < tall_jpeg.size(); ++i)
    if (std::uint8_t(tall_jpeg[i]) == 0xFF && std::uint8_t(tall_jpeg[i + 1]) == 0xC0) {
      tall_jpeg[i + 5] = char(0x40), tall_jpeg[i + 6] = char(0x01);
      break;
    }
  std::string large_webp = webp;  // the lossless header's 14-bit sides at their largest
  large_webp[21] = char(0xFF), large_webp[22] = char(0xFF), large_webp[23] = char(0xFF);
  // The header stores each side minus one in 14 bits, 28 bits in all, starting at byte 21. Three
  // full bytes and the low 4 bits of this one hold them; the high 4 bits carry other fields and
  // are kept. All ones means 16384 a side, again 1 GiB.
  large_webp[24] = char((std::uint8_t(large_webp[24]) & 0xF0) | 0x0F);
  // Strings with zero bytes are built with an explicit length, since they would otherwise end at
  // the first zero. The last entry begins with a real PNG signature and still expects TooBig: its
  // size is judged before its content.
  struct Case {
    const char* name;
    std::string bytes;
    PictureError error;
  } cases[] = {
      {"empty", "", PictureError::NotAPicture},
      {"tiff", std::string("II*\0\x08\0\0\0", 8) + std::string(64, '\0'), PictureError::NotAPicture},
      {"ico", std::string("\0\0\1\0\1\0", 6) + std::string(64, '\0'), PictureError::NotAPicture},
      {"pnm", "P6\n4 4\n255\n" + std::string(48, '\x7f'), PictureError::NotAPicture},
      {"png cut", cut(png), PictureError::NotAPicture},
      {"jpeg cut", cut(jpeg), PictureError::NotAPicture},
      {"gif cut", cut(gif), PictureError::NotAPicture},
      {"webp cut", cut(webp), PictureError::NotAPicture},
      {"bmp cut", cut(bmp), PictureError::NotAPicture},
      {"png 16385 wide", wide_png, PictureError::TooLarge},
      {"jpeg 16385 tall", tall_jpeg, PictureError::TooLarge},
      {"gif screen 20000 wide", wide_gif, PictureError::TooLarge},
      {"bmp of 1 GiB", huge_bmp, PictureError::TooLarge},
      {"webp of 1 GiB", large_webp, PictureError::TooLarge},
      {"above 20 MiB", std::string("\x89PNG\r\n\x1a\n") + std::string(kPictureFileLimit, '\0'), PictureError::TooBig},
  };
  for (const Case& c : cases) {
    auto p = picture_from_file_bytes(c.bytes);
    ASSERT_FALSE(p) << c.name;
    EXPECT_EQ(p.error(), c.error) << c.name;
  }
}

// A JPEG whose Exif block asks for a quarter turn clockwise.
std::string turned_jpeg(std::uint32_t w, std::uint32_t h) {
  // Big-endian TIFF data: the header, the offset 8 of the first directory and a count of one
  // entry. The entry added next is the orientation tag 0x0112 with value 6, and four zero bytes
  // say that no directory follows.
  std::string tiff("MM\0*\0\0\0\x08\0\x01", 10);
  tiff += std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);
  tiff += std::string(4, '\0');
  std::string app1 = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xFF\xE1";
  // The stored length includes its own two bytes but not the marker: 32 bytes of content give 34,
  // high byte first.
  segment += char((app1.size() + 2) >> 8);
  segment += char((app1.size() + 2) & 0xFF);
  std::string jpeg = jpeg_file(w, h);
  // The segment goes directly after the 2-byte start marker, ahead of the segments that the
  // encoder wrote.
  return jpeg.substr(0, 2) + segment + app1 + jpeg.substr(2);
}

TEST(AssistantPictures, StoredOrientationAppliedAfterFitting) {
  auto p = picture_from_file_bytes(turned_jpeg(2000, 1000));
  ASSERT_TRUE(p);
  // 2000 × 1000 fits to 1516 × 758 and is then turned.
  EXPECT_EQ(std::pair(p->width, p->height), std::pair(758u, 1516u));
  EXPECT_EQ(std::pair(p->preview_width, p->preview_height), std::pair(64u, 128u));
  // The left (red) half is now on top.
  EXPECT_TRUE(near(preview_at(*p, 32, 5), {255, 0, 0, 255}));
  // The preview is 128 rows high with the colour edge at row 64, so rows 5 and 122 are well inside
  // each half. A turn in the other direction would swap the colours.
  EXPECT_TRUE(near(preview_at(*p, 32, 122), {0, 0, 255, 255}));
}

TEST(AssistantPictures, Captures) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
    Bytes px;
    // Either the media type of an accepted capture or the error expected for a refused one; the
    // preview size is compared in the first case alone.
    std::expected<const char*, PictureError> media;
    std::pair<std::uint32_t, std::uint32_t> preview;
  };
  Bytes one_254 = halves(100, 60, 4);
  // Byte 3 is the first pixel's alpha, so one pixel out of 6000 makes the capture transparent.
  one_254[3] = 254;
  Bytes short_by_one = halves(10, 10, 4);
  short_by_one.pop_back();
  Case cases[] = {
      {"alpha all zero", 1000, 500, halves(1000, 500, 4, 0), "image/jpeg", {128, 64}},
      {"one alpha 254", 100, 60, one_254, "image/png", {100, 60}},
      {"opaque", 100, 60, halves(100, 60, 4), "image/jpeg", {100, 60}},
      {"0 x 10", 0, 10, {}, std::unexpected(PictureError::NotAPicture), {}},
      {"one byte short", 10, 10, short_by_one, std::unexpected(PictureError::NotAPicture), {}},
      {"16385 wide", 16385, 1, {}, std::unexpected(PictureError::TooLarge), {}},
      {"2^62 pixels", 0xFFFFFFFFu, 0xFFFFFFFFu, {}, std::unexpected(PictureError::TooLarge), {}},
  };
  // Not const, because each case's pixels are moved into the call. The two oversized cases can
  // carry empty buffers: their sides are refused before the buffer's length is looked at.
  for (Case& c : cases) {
    auto p = picture_from_rgba(c.w, c.h, std::move(c.px));
    if (!c.media) {
      ASSERT_FALSE(p) << c.name;
      EXPECT_EQ(p.error(), c.media.error()) << c.name;
      continue;
    }
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->media_type, *c.media) << c.name;
    EXPECT_EQ(std::pair(p->preview_width, p->preview_height), c.preview) << c.name;
  }
}

TEST(AssistantPictures, KeptWithinTheByteBudget) {
  // Noise does not compress. An opaque picture is tried again at quality 70 at the same
  // size before it is made smaller; a transparent one is made smaller at every attempt,
  // each time to three quarters a side.
  struct Case {
    bool transparent;
    int amplitude;
    // The final side shows the road taken: 1072 means lower quality was enough, 804 one reduction
    // after that, and 450 three reductions (804, 603, 450). The starting square has 1149184
    // pixels, just inside the area limit, so it isn't scaled beforehand.
    std::uint32_t width;
  } cases[] = {{false, 128, 1072}, {false, 255, 804}, {true, 255, 450}};
  for (const Case& c : cases) {
    // A fixed seed gives the same noise in each run, which the expected sizes depend on.
    std::mt19937 random(7);
    Bytes px(1072u * 1072 * 4);
    // The amplitude sets how hard the noise is to compress: 128 gives values from 64 to 191, 255
    // gives 1 to 255.
    for (auto& b : px) b = std::uint8_t(128 + int(random() % unsigned(c.amplitude)) - c.amplitude / 2);
    // Setting the lowest bit keeps each alpha above zero, so the capture can't be mistaken for one
    // without alpha information.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = c.transparent ? px[i] | 1 : 255;
    // The colours are copied out before px is moved into the call; the comparison at the end
    // encodes them directly.
    Bytes rgb;
    for (std::size_t i = 0; i < px.size(); ++i)
      if (i % 4 != 3) rgb.push_back(px[i]);
    auto p = picture_from_rgba(1072, 1072, std::move(px));
    ASSERT_TRUE(p) << c.amplitude;
    EXPECT_LE(p->data->size(), kPictureByteBudget);
    EXPECT_EQ(p->media_type, c.transparent ? "image/png" : "image/jpeg");
    EXPECT_EQ(std::pair(p->width, p->height), std::pair(c.width, c.width)) << c.amplitude;
    if (!c.transparent && c.width == 1072) {
      // Confirms that quality 85 really was over the budget and that the result is byte for byte
      // the encoding at quality 70, at the full size.
      EXPECT_GT(codecs::encode_jpeg_rgb(rgb, 1072, 1072, 85)->size(), kPictureByteBudget);
      EXPECT_EQ(*p->data, *codecs::encode_jpeg_rgb(rgb, 1072, 1072, 70));
    }
  }
}

class PictureFiles : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time from sharing, and
  // deleting, each other's directory.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quodra-pictures-" + std::to_string(getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const char* name, std::size_t size) {
    std::filesystem::path p = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    return p.string();
  }
};

TEST_F(PictureFiles, ReadWithinTheLimit) {
  // The content is just the letter x: read_picture_file judges size and file type and leaves the
  // format to the decoder. A file of exactly 20971520 bytes is accepted, one byte more is TooBig.
  auto at_limit = read_picture_file(file("a.png", kPictureFileLimit));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), kPictureFileLimit);
  EXPECT_EQ(read_picture_file(file("b.png", kPictureFileLimit + 1)).error(), PictureError::TooBig);
  EXPECT_EQ(read_picture_file((dir / "missing.png").string()).error(), PictureError::Unreadable);
  // A pipe nobody writes to is refused at once.
  std::string fifo = (dir / "pipe.png").string();
  // No process opens the pipe for writing, so an ordinary blocking open would hang the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_picture_file(fifo).error(), PictureError::Unreadable);
  // Read and normalised in one, with a sentence for a refusal.
  std::filesystem::path png = dir / "d.jpg";  // named as what it is not
  // PNG data under a .jpg name must still come out as image/png, because the signature decides and
  // not the name. Alpha 254 keeps the output from becoming a JPEG.
  std::ofstream(png, std::ios::binary) << png_file(40, 20, 254);
  auto read = read_assistant_picture(png.string());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->media_type, "image/png");
  EXPECT_EQ(read_assistant_picture(file("e.png", 10)).error(), picture_error_text(PictureError::NotAPicture));
  // While an assistant turn runs on this thread the file is not touched.
  std::string small = file("c.png", 10);
  // Lasts until the end of the test, so the reads that should succeed have to come before it.
  engine::AssistantScope scope(true);
  EXPECT_EQ(read_picture_file(small).error(), PictureError::Unreadable);
  // The same file was read successfully above; now the engine's own sentence is expected, not the
  // general text for Unreadable.
  EXPECT_EQ(read_assistant_picture(png.string()).error(), engine::kAssistantFileRefusal);
}

}  // namespace
}  // namespace quodra::assistant
