/*
 * Recognises picture files by their first bytes, decodes PNG, JPEG, GIF, WebP and BMP from memory
 * into 8-bit pixels, and encodes RGB or RGBA pixels back into these formats. Each decoder passes
 * the declared size to check_declared_size before it allocates the pixel buffer, so a small file
 * cannot claim a huge picture. An Exif orientation is reported beside the pixels and not applied
 * to them. libpng and libjpeg report errors by a long jump, so their calls sit in separate step
 * functions, while the public function owns the state and releases the library objects on success
 * and failure alike. Encoders return nullopt when a side is zero or the buffer length does not fit
 * the sides.
 */
#include "assistant/picture_codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/demux.h>

namespace quodra::assistant::codecs {

namespace {

// Does not check bounds; the caller has to know that i + 1 is inside. The cast to uint8_t comes
// first because char may be signed, and 0xFF would otherwise widen to a negative number.
std::uint32_t le16(std::string_view b, std::size_t i) {
  return std::uint32_t(std::uint8_t(b[i])) | (std::uint32_t(std::uint8_t(b[i + 1])) << 8);
}
// The bytes 01 02 03 04 give 0x04030201 here and 0x01020304 in be32.
std::uint32_t le32(std::string_view b, std::size_t i) { return le16(b, i) | (le16(b, i + 2) << 16); }
std::uint32_t be16(std::string_view b, std::size_t i) {
  return (std::uint32_t(std::uint8_t(b[i])) << 8) | std::uint8_t(b[i + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }

// substr shortens itself to what is there, so input shorter than the magic compares unequal and
// does not throw.
bool starts(std::string_view b, std::string_view magic) { return b.substr(0, magic.size()) == magic; }

// Exif stores eight orientations as 1..8; this program's numbering follows the order in
// which a picture is turned and then flipped.
PictureOrientation from_exif(std::uint32_t v) {
  // 0 to 3 count clockwise quarter turns: Exif 6 becomes 1, 3 becomes 2 and 8 becomes 3. 4 and 5
  // are the left-right and top-bottom flips, 6 and 7 a turn with a flip. Exif 1 and values out of
  // range mean upright.
  switch (v) {
    case 2: return 4;
    case 3: return 2;
    case 4: return 5;
    case 5: return 6;
    case 6: return 1;
    case 7: return 7;
    case 8: return 3;
    default: return 0;
  }
}

}  // namespace

std::optional<Format> sniff_format(std::string_view b) {
  if (starts(b, "\x89PNG\r\n\x1a\n")) return Format::Png;
  if (starts(b, "\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts(b, "GIF87a") || starts(b, "GIF89a")) return Format::Gif;
  // RIFF is a container for other kinds of file too, so the form name at byte 8 has to match as
  // well. The size test keeps substr(8, 4) from throwing.
  if (b.size() >= 12 && starts(b, "RIFF") && b.substr(8, 4) == "WEBP") return Format::WebP;
  if (starts(b, "BM")) return Format::Bmp;
  return std::nullopt;
}

// An empty side is reported as no picture, even when the other side is too large. Callers that
// know only the sides pass 0 bytes and check again once the number of channels is known.
std::optional<PictureError> check_declared_size(std::uint64_t width, std::uint64_t height, std::uint64_t bytes) {
  if (width == 0 || height == 0) return PictureError::NotAPicture;
  if (width > kPictureSideLimit || height > kPictureSideLimit || bytes > kPictureMemoryLimit)
    return PictureError::TooLarge;
  return std::nullopt;
}

// Expects the block to begin at its byte-order mark, because offsets count from there; callers
// strip an "Exif" prefix first. Anything malformed gives 0, so damaged metadata never costs the
// picture.
PictureOrientation exif_orientation(std::string_view t) {
  if (t.size() < 8) return 0;
  bool little;
  // The length is given explicitly because the pattern contains a zero byte, which would end a
  // plain C string early.
  if (starts(t, std::string_view("II*\0", 4)))
    little = true;
  else if (starts(t, std::string_view("MM\0*", 4)))
    little = false;
  else
    return 0;
  auto u16 = [&](std::size_t i) { return little ? le16(t, i) : be16(t, i); };
  auto u32 = [&](std::size_t i) { return little ? le32(t, i) : be32(t, i); };
  // Kept in 64 bits so that adding to an offset near 0xFFFFFFFF cannot wrap round and pass the
  // bounds checks.
  std::uint64_t ifd = u32(4);
  if (ifd + 2 > t.size()) return 0;
  std::uint32_t count = u16(std::size_t(ifd));
  for (std::uint32_t k = 0; k < count; ++k) {
    // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 1 starts at 8
    // + 2 + 12 = 22.
    std::uint64_t e = ifd + 2 + std::uint64_t(k) * 12;
    if (e + 12 > t.size()) return 0;
    if (u16(std::size_t(e)) != 0x0112) continue;
    // One SHORT, stored in the first bytes of the value field.
    if (u16(std::size_t(e) + 2) != 3) return 0;
    return from_exif(u16(std::size_t(e) + 8));
  }
  return 0;
}

// ---- PNG -------------------------------------------------------------------------

namespace {

// at never exceeds bytes.size(), so the subtraction in the reader cannot wrap.
struct PngInput {
  std::string_view bytes;
  std::size_t at = 0;
};

// libpng requires that its error handler does not return. This one drops the message and jumps to
// the setjmp at the top of the running step function.
[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

void png_read_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  // Compared with what is left, since at + n could overflow. png_error does not return, so the
  // copy below is reached only with enough bytes.
  if (n > in->bytes.size() - in->at) png_error(png, "truncated");
  std::memcpy(out, in->bytes.data() + in->at, n);
  in->at += n;
}

}  // namespace

namespace {

// The steps that can jump back from libpng or libjpeg run in a function of their own
// whose only state lives in the caller's frame, so nothing the jump skips is left stale.
struct PngRead {
  PngInput input;
  Decoded out;
  // Points into out.picture.pixels, so it is valid only while that buffer is not resized. It lives
  // here because a jump out of the step function would skip the destructor of a local vector.
  std::vector<png_bytep> rows;
  // What a jump out of libpng is reported as; only the size check replaces it.
  PictureError failure = PictureError::NotAPicture;
};

bool png_read_steps(png_structp png, png_infop info, PngRead* s) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kPictureSideLimit, kPictureSideLimit);
  png_set_read_fn(png, &s->input, png_read_memory);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int color = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  // These conversions bring every kind of PNG to 8 bits a sample with one to four channels. A
  // palette picture with transparency, for example, ends as RGBA.
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  // Has to follow the conversions and precede the two queries below, which otherwise describe the
  // rows as stored in the file.
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::uint64_t row_bytes = png_get_rowbytes(png, info);
  // The buffer and the row pointers assume exactly w * channels bytes a row, so any other row size
  // is refused.
  if (channels < 1 || channels > 4 || row_bytes != std::uint64_t(w) * std::uint64_t(channels)) return false;
  if (auto e = check_declared_size(w, h, row_bytes * h)) {
    s->failure = *e;
    return false;
  }
#ifdef PNG_eXIf_SUPPORTED
  // The PNG chunk starts directly with the byte-order mark, so no prefix is stripped here, unlike
  // in JPEG and WebP.
  png_uint_32 exif_length = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exif_length, &exif) && exif)
    s->out.orientation = exif_orientation(std::string_view(reinterpret_cast<const char*>(exif), exif_length));
#endif
  // Indexed by channels - 1, which the check above keeps within 0 to 3.
  static constexpr PixelLayout kLayouts[] = {PixelLayout::Grey8, PixelLayout::GreyAlpha8, PixelLayout::Rgb8,
                                             PixelLayout::Rgba8};
  s->out.picture.width = w;
  s->out.picture.height = h;
  s->out.picture.layout = kLayouts[channels - 1];
  s->out.picture.pixels.resize(std::size_t(row_bytes * h));
  s->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) s->rows[y] = s->out.picture.pixels.data() + std::size_t(row_bytes) * y;
  png_read_image(png, s->rows.data());
  return true;
}

}  // namespace

std::expected<Decoded, PictureError> decode_png(std::string_view bytes) {
  // The declared size first, from the header chunk, before the decoder takes anything.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return std::unexpected(PictureError::NotAPicture);
  // The signature, chunk length and chunk type take 8 + 4 + 4 bytes, so the width is at 16 and the
  // height at 20. The channels are not known yet, hence 0 bytes; png_read_steps checks the full
  // size.
  if (auto e = check_declared_size(be32(bytes, 16), be32(bytes, 20), 0)) return std::unexpected(*e);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!png) return std::unexpected(PictureError::NotAPicture);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::unexpected(PictureError::NotAPicture);
  }
  PngRead s{PngInput{bytes, 0}, {}, {}, PictureError::NotAPicture};
  const bool ok = png_read_steps(png, info, &s);
  // Runs after success and after a jump alike, since both come back through png_read_steps.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::unexpected(s.failure);
  // A member is not moved out by a plain return, so std::move is what avoids copying the pixels.
  return std::move(s.out);
}

namespace {

struct PngOutput {
  std::string bytes;
};

void png_write_memory(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  out->bytes.append(reinterpret_cast<const char*>(data), n);
}
// Nothing is buffered here, but libpng puts in its own flush for a null one, and that would treat
// the output object as a stdio file.
void png_flush_memory(png_structp) {}

bool png_write_steps(png_structp png, png_infop info, PngOutput* output, std::vector<png_bytep>* rows,
                     std::uint32_t width, std::uint32_t height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, output, png_write_memory, png_flush_memory);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<std::string> encode_png_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height) {
  // The exact length is required because the row pointers below are computed from the sides alone.
  if (width == 0 || height == 0 || rgba.size() != std::size_t(width) * height * 4) return std::nullopt;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  PngOutput output;
  std::vector<png_bytep> rows(height);
  // libpng takes the rows as non-const pointers but only reads from them while writing.
  for (std::uint32_t y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t(width) * 4 * y);
  const bool ok = png_write_steps(png, info, &output, &rows, width, height);
  png_destroy_write_struct(&png, &info);
  if (!ok) return std::nullopt;
  return std::move(output.bytes);
}

// ---- JPEG ------------------------------------------------------------------------

namespace {

// mgr has to stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
// to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  int code = 0;
};

// Replaces libjpeg's own handler, which ends the process. The code is saved so that the step
// function can tell lack of memory from a bad file after the jump.
[[noreturn]] void jpeg_fail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  e->code = e->mgr.msg_code;
  std::longjmp(e->jump, 1);
}

// Warnings are quiet, but a file that ends before its picture does is refused rather
// than sent with its missing part painted grey.
void jpeg_message(j_common_ptr c, int level) {
  // Negative levels are warnings. Only the early end of the data is turned into a failure; other
  // warnings let decoding go on.
  auto* e = reinterpret_cast<JpegError*>(c->err);
  if (level < 0 && e->mgr.msg_code == JWRN_JPEG_EOF) jpeg_fail(c);
}
void jpeg_quiet(j_common_ptr, int) {}

// A progressive file can ask for any number of scans, each a pass over the picture;
// far more than any encoder writes is refused rather than decoded for minutes.
void jpeg_progress(j_common_ptr c) {
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > 500) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    // Not one of the memory codes that jpeg_read_steps turns into TooLarge, so the file is refused
    // as NotAPicture.
    e->mgr.msg_code = JERR_NO_IMAGE;
    jpeg_fail(c);
  }
}

struct JpegRead {
  std::string_view bytes;
  jpeg_progress_mgr progress{jpeg_progress, 0, 0, 0, 0};
  Decoded out;
  bool adobe_inverted = false;
  bool cmyk = false;
  PictureError failure = PictureError::NotAPicture;
};

bool jpeg_read_steps(jpeg_decompress_struct* cinfo, JpegError* err, JpegRead* s) {
  if (setjmp(err->jump)) {
    // Running into the memory limit says that the picture is too large, not that the file is
    // broken.
    if (err->code == JERR_OUT_OF_MEMORY || err->code == JERR_NO_BACKING_STORE || err->code == JERR_IMAGE_TOO_BIG)
      s->failure = PictureError::TooLarge;
    return false;
  }
  // Creation can fail too, so it comes after setjmp. It also clears the struct except for err,
  // which is why progress and the memory limit are set only afterwards.
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = long(kPictureMemoryLimit);
  cinfo->progress = &s->progress;
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(s->bytes.data()), static_cast<unsigned long>(s->bytes.size()));
  // Has to be requested before the header is read; otherwise libjpeg skips these markers and the
  // orientation is lost.
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  s->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  // Counts the channels as decoded, not as returned: 1000 x 500 in CMYK needs 2,000,000 bytes
  // here, although the RGB result takes 1,500,000.
  const std::uint64_t channels = s->cmyk ? 4 : grey ? 1 : 3;
  if (auto e = check_declared_size(cinfo->image_width, cinfo->image_height,
                                   std::uint64_t(cinfo->image_width) * cinfo->image_height * channels)) {
    s->failure = *e;
    return false;
  }
  // The same marker number also carries other metadata, so the prefix is tested. It is cut off
  // because the Exif offsets count from behind it.
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    std::string_view data(reinterpret_cast<const char*>(m->data), m->data_length);
    if (m->marker == JPEG_APP0 + 1 && starts(data, std::string_view("Exif\0\0", 6))) {
      s->out.orientation = exif_orientation(data.substr(6));
      break;
    }
  }
  // Takes effect only between reading the header and starting to decompress. CMYK stays CMYK,
  // since libjpeg does not convert it to RGB; decode_jpeg does that afterwards.
  cinfo->out_color_space = s->cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(cinfo);
  const std::uint32_t w = cinfo->output_width, h = cinfo->output_height;
  if (std::uint64_t(cinfo->output_components) != channels || w != cinfo->image_width || h != cinfo->image_height)
    return false;
  s->out.picture.width = w;
  s->out.picture.height = h;
  s->out.picture.layout = grey ? PixelLayout::Grey8 : PixelLayout::Rgb8;
  std::vector<std::uint8_t>& pixels = s->out.picture.pixels;
  pixels.resize(std::size_t(w) * h * channels);
  // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter of its own.
  while (cinfo->output_scanline < h) {
    JSAMPROW row = pixels.data() + std::size_t(cinfo->output_scanline) * w * channels;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  s->adobe_inverted = cinfo->saw_Adobe_marker;
  jpeg_finish_decompress(cinfo);
  return true;
}

// libjpeg allocates the buffer with malloc; encode_jpeg_rgb copies it out and frees it.
struct JpegWrite {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool jpeg_write_steps(jpeg_compress_struct* cinfo, JpegError* err, JpegWrite* s, const std::vector<std::uint8_t>& rgb,
                      std::uint32_t width, std::uint32_t height, int quality) {
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &s->buffer, &s->size);
  cinfo->image_width = width;
  cinfo->image_height = height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so the colour space has to be set before this call
  // and the quality after it.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(cinfo->next_scanline) * width * 3);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

std::expected<Decoded, PictureError> decode_jpeg(std::string_view bytes) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_message;
  JpegRead s;
  s.bytes = bytes;
  const bool ok = jpeg_read_steps(&cinfo, &err, &s);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::unexpected(s.failure);
  if (s.cmyk) {
    // Ink amounts to light, in place: each pixel's four bytes become three.
    std::vector<std::uint8_t>& px = s.out.picture.pixels;
    const std::size_t n = std::size_t(s.out.picture.width) * s.out.picture.height;
    for (std::size_t i = 0; i < n; ++i) {
      // All four bytes are read before any is written, and the target i * 3 never lies beyond the
      // source i * 4, so no unread pixel is overwritten.
      unsigned c = px[i * 4], m = px[i * 4 + 1], yl = px[i * 4 + 2], k = px[i * 4 + 3];
      // Files with an Adobe marker already store the amounts inverted, as light. Others are turned
      // round first; then colour times black gives the channel, for example 200 * 128 / 255 = 100.
      if (!s.adobe_inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
      px[i * 3] = std::uint8_t(c * k / 255);
      px[i * 3 + 1] = std::uint8_t(m * k / 255);
      px[i * 3 + 2] = std::uint8_t(yl * k / 255);
    }
    px.resize(n * 3);
    px.shrink_to_fit();
  }
  return std::move(s.out);
}

std::optional<std::string> encode_jpeg_rgb(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                           std::uint32_t height, int quality) {
  if (width == 0 || height == 0 || rgb.size() != std::size_t(width) * height * 3) return std::nullopt;
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  JpegWrite s;
  const bool ok = jpeg_write_steps(&cinfo, &err, &s, rgb, width, height, quality);
  std::optional<std::string> out;
  if (ok) out = std::string(reinterpret_cast<const char*>(s.buffer), s.size);
  jpeg_destroy_compress(&cinfo);
  // Reached after success and failure; the pointer is null if nothing was allocated, which free
  // accepts.
  std::free(s.buffer);
  return out;
}

// ---- GIF -------------------------------------------------------------------------

namespace {

struct GifInput {
  std::string_view bytes;
  std::size_t at = 0;
};

// Near the end of the data it hands over what is left and returns the smaller count, which giflib
// takes as a failed read.
int gif_read_memory(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  std::size_t take = std::min<std::size_t>(std::size_t(std::max(n, 0)), in->bytes.size() - in->at);
  std::memcpy(out, in->bytes.data() + in->at, take);
  in->at += take;
  return int(take);
}

// Closes the file on each of the many early returns of decode_gif.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

}  // namespace

// The first frame is the picture; the frames after it are not read.
std::expected<Decoded, PictureError> decode_gif(std::string_view bytes) {
  // giflib keeps a pointer to this, so it is declared before the closer and outlives the open
  // file.
  GifInput input{bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, gif_read_memory, &error);
  if (!gif) return std::unexpected(PictureError::NotAPicture);
  GifCloser closer{gif};
  // The logical screen is only checked for size: the first frame's own rectangle is the
  // picture, and some writers leave the screen at 0 × 0.
  if (gif->SWidth > int(kPictureSideLimit) || gif->SHeight > int(kPictureSideLimit))
    return std::unexpected(PictureError::TooLarge);
  // The index that counts as transparent, or -1 for none. The last graphics extension before the
  // image decides.
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return std::unexpected(PictureError::NotAPicture);
    if (record == TERMINATE_RECORD_TYPE) return std::unexpected(PictureError::NotAPicture);
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return std::unexpected(PictureError::NotAPicture);
      // block[0] is the length of the block, so at least 4 is needed before block[4] may be read.
      // The lowest bit of block[1] says whether the index there counts.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? int(block[4]) : -1;
      // The remaining sub-blocks have to be read through before the next record can be asked for.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::unexpected(PictureError::NotAPicture);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(PictureError::NotAPicture);
    const std::uint64_t w = gif->Image.Width > 0 ? std::uint64_t(gif->Image.Width) : 0;
    const std::uint64_t h = gif->Image.Height > 0 ? std::uint64_t(gif->Image.Height) : 0;
    const int channels = transparent >= 0 ? 4 : 3;
    if (auto e = check_declared_size(w, h, w * h * std::uint64_t(channels))) return std::unexpected(*e);
    // A colour table of the frame's own takes precedence over the one shared by the file.
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return std::unexpected(PictureError::NotAPicture);
    std::vector<GifPixelType> indices(std::size_t(w * h));
    auto read_row = [&](std::uint64_t y) {
      return DGifGetLine(gif, indices.data() + std::size_t(y * w), int(w)) != GIF_ERROR;
    };
    // Interlaced rows arrive in four passes. With 10 rows the order is 0 8, then 4, then 2 6, then
    // 1 3 5 7 9.
    if (gif->Image.Interlace) {
      static constexpr std::uint64_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (std::uint64_t y = kStart[pass]; y < h; y += kStep[pass])
          if (!read_row(y)) return std::unexpected(PictureError::NotAPicture);
    } else {
      for (std::uint64_t y = 0; y < h; ++y)
        if (!read_row(y)) return std::unexpected(PictureError::NotAPicture);
    }
    Decoded out;
    out.picture.width = std::uint32_t(w);
    out.picture.height = std::uint32_t(h);
    out.picture.layout = channels == 4 ? PixelLayout::Rgba8 : PixelLayout::Rgb8;
    out.picture.pixels.resize(std::size_t(w * h) * std::size_t(channels));
    std::uint8_t* p = out.picture.pixels.data();
    for (GifPixelType index : indices) {
      // An index past the colour table shows black.
      GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
      *p++ = c.Red;
      *p++ = c.Green;
      *p++ = c.Blue;
      // A transparent pixel keeps its table colour and only gets alpha 0.
      if (channels == 4) *p++ = int(index) == transparent ? 0 : 255;
    }
    return out;
  }
}

// ---- WebP ------------------------------------------------------------------------

// The first frame of an animation is the picture.
std::expected<Decoded, PictureError> decode_webp(std::string_view bytes) {
  // Borrowed, not copied: the demuxer and the frame data below point into the caller's bytes.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return std::unexpected(PictureError::NotAPicture);
  struct Closer {
    WebPDemuxer* d;
    ~Closer() { WebPDemuxDelete(d); }
  } closer{demux};
  if (auto e = check_declared_size(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT), 0))
    return std::unexpected(*e);
  Decoded out;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    std::string_view exif(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
    // The prefix is optional here, so it is removed only when present.
    if (starts(exif, std::string_view("Exif\0\0", 6))) exif.remove_prefix(6);
    out.orientation = exif_orientation(exif);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPIterator frame;
  // Frames are numbered from 1; 0 would ask for the last one.
  if (!WebPDemuxGetFrame(demux, 1, &frame)) return std::unexpected(PictureError::NotAPicture);
  const std::uint8_t* fragment = frame.fragment.bytes;
  const std::size_t fragment_size = frame.fragment.size;
  // Only the iterator is released. The fragment lies in the caller's bytes and stays readable.
  WebPDemuxReleaseIterator(&frame);
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(fragment, fragment_size, &features) != VP8_STATUS_OK)
    return std::unexpected(PictureError::NotAPicture);
  // The size comes from the frame's own data, not the canvas, because a frame of an animation may
  // be smaller than its canvas.
  const std::uint64_t w = features.width > 0 ? std::uint64_t(features.width) : 0;
  const std::uint64_t h = features.height > 0 ? std::uint64_t(features.height) : 0;
  const int channels = features.has_alpha ? 4 : 3;
  if (auto e = check_declared_size(w, h, w * h * std::uint64_t(channels))) return std::unexpected(*e);
  out.picture.width = std::uint32_t(w);
  out.picture.height = std::uint32_t(h);
  out.picture.layout = channels == 4 ? PixelLayout::Rgba8 : PixelLayout::Rgb8;
  out.picture.pixels.resize(std::size_t(w * h) * std::size_t(channels));
  const int stride = int(w) * channels;
  const std::uint8_t* done =
      channels == 4 ? WebPDecodeRGBAInto(fragment, fragment_size, out.picture.pixels.data(), out.picture.pixels.size(), stride)
                    : WebPDecodeRGBInto(fragment, fragment_size, out.picture.pixels.data(), out.picture.pixels.size(), stride);
  if (!done) return std::unexpected(PictureError::NotAPicture);
  return out;
}

// ---- BMP -------------------------------------------------------------------------

namespace {

struct MaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  std::uint8_t of(std::uint32_t px) const {
    if (!mask) return 0;
    // Scales to 0..255 with rounding: 16 out of 31 gives (16 * 255 + 15) / 31 = 132. The zero mask
    // has left above, so max is not 0 here.
    return std::uint8_t((std::uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
  }
};

// Finds where the mask starts and its largest value: 0x7C00 gives shift 10 and max 31. An empty
// mask returns early, since it has no set bit to look for.
MaskChannel channel(std::uint32_t mask) {
  MaskChannel c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  c.max = mask >> c.shift;
  return c;
}

}  // namespace

// Uncompressed and bit-field bitmaps of 1, 4, 8, 16, 24 and 32 bits a pixel; run-length
// and embedded encodings are not read.
std::expected<Decoded, PictureError> decode_bmp(std::string_view b) {
  // The 14-byte file header plus the shortest information header of 12 bytes.
  if (b.size() < 26) return std::unexpected(PictureError::NotAPicture);
  const std::uint64_t data_at = le32(b, 10);
  const std::uint32_t header = le32(b, 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0, colours_used = 0;
  std::size_t palette_entry = 4;
  // The oldest form has 16-bit sides, no compression field and palette entries of three bytes
  // instead of four.
  if (header == 12) {
    width = le16(b, 18);
    height = std::int16_t(le16(b, 20));
    bits = le16(b, 24);
    palette_entry = 3;
  } else if (header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124) {
    if (b.size() < 14 + std::size_t(header)) return std::unexpected(PictureError::NotAPicture);
    width = std::int32_t(le32(b, 18));
    height = std::int32_t(le32(b, 22));
    bits = le16(b, 28);
    compression = le32(b, 30);
    colours_used = le32(b, 46);
  } else {
    return std::unexpected(PictureError::NotAPicture);
  }
  const bool top_down = height < 0;
  const std::uint64_t w = width > 0 ? std::uint64_t(width) : 0;
  // height is 64 bits wide, so even the lowest 32-bit value can be negated.
  const std::uint64_t h = std::uint64_t(top_down ? -height : height);
  // Masks: given in the header of the longer forms, right after the short one otherwise.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  const bool bitfields = compression == 3 || compression == 6;
  if (compression != 0 && !bitfields) return std::unexpected(PictureError::NotAPicture);
  if (bitfields) {
    // The masks start at 54 in either case: 14 + 40 is both the end of the short header and the
    // place of the mask fields in the longer ones.
    const std::size_t n = compression == 6 || header >= 56 ? 4 : 3;
    if (b.size() < 54 + n * 4) return std::unexpected(PictureError::NotAPicture);
    for (std::size_t k = 0; k < n; ++k) masks[k] = le32(b, 54 + k * 4);
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 24 || bits == 32) {
    // No alpha mask is set, so the fourth byte of a plain 32-bit pixel is ignored and the result
    // is RGB.
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  if (bitfields && bits != 16 && bits != 32) return std::unexpected(PictureError::NotAPicture);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return std::unexpected(PictureError::NotAPicture);
  const bool alpha = masks[3] != 0;
  const int channels = alpha ? 4 : 3;
  if (auto e = check_declared_size(w, h, w * h * std::uint64_t(channels))) return std::unexpected(*e);

  std::vector<GifColorType> palette;
  if (bits <= 8) {
    // Zero stands for the full table. A larger count than the bits can address is cut, so 4-bit
    // pictures read at most 16 entries.
    std::uint64_t count = colours_used ? colours_used : (1u << bits);
    count = std::min<std::uint64_t>(count, 1u << bits);
    const std::uint64_t at = 14 + std::uint64_t(header) + (bitfields ? 12 : 0);
    if (at + count * palette_entry > b.size()) return std::unexpected(PictureError::NotAPicture);
    for (std::uint64_t k = 0; k < count; ++k) {
      std::size_t i = std::size_t(at + k * palette_entry);
      // Entries are stored as blue, green, red.
      palette.push_back(GifColorType{std::uint8_t(b[i + 2]), std::uint8_t(b[i + 1]), std::uint8_t(b[i])});
    }
  }
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
  // bytes for 15 bytes of data.
  const std::uint64_t stride = (w * bits + 31) / 32 * 4;
  // This one check covers the pixel reads below. data_at is tested first so that the subtraction
  // cannot wrap.
  if (data_at > b.size() || stride * h > b.size() - data_at) return std::unexpected(PictureError::NotAPicture);

  const MaskChannel r = channel(masks[0]), g = channel(masks[1]), bl = channel(masks[2]), a = channel(masks[3]);
  Decoded out;
  out.picture.width = std::uint32_t(w);
  out.picture.height = std::uint32_t(h);
  out.picture.layout = alpha ? PixelLayout::Rgba8 : PixelLayout::Rgb8;
  out.picture.pixels.resize(std::size_t(w * h) * std::size_t(channels));
  bool any_alpha = false;
  for (std::uint64_t y = 0; y < h; ++y) {
    // Output always starts with the top row; for the usual bottom-up file, y = 0 reads stored row
    // h - 1.
    const std::size_t row = std::size_t(data_at + (top_down ? y : h - 1 - y) * stride);
    std::uint8_t* p = out.picture.pixels.data() + std::size_t(y * w) * std::size_t(channels);
    for (std::uint64_t x = 0; x < w; ++x) {
      if (bits <= 8) {
        const std::size_t bit = std::size_t(x * bits);
        const unsigned byte = std::uint8_t(b[row + bit / 8]);
        // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        const GifColorType c = index < palette.size() ? palette[index] : GifColorType{0, 0, 0};
        *p++ = c.Red, *p++ = c.Green, *p++ = c.Blue;
        continue;
      }
      const std::size_t i = row + std::size_t(x * (bits / 8));
      std::uint32_t px = bits == 16 ? le16(b, i)
                         : bits == 24 ? (le16(b, i) | (std::uint32_t(std::uint8_t(b[i + 2])) << 16))
                                      : le32(b, i);
      *p++ = r.of(px), *p++ = g.of(px), *p++ = bl.of(px);
      if (alpha) {
        *p = a.of(px);
        any_alpha = any_alpha || *p != 0;
        ++p;
      }
    }
  }
  // Many writers leave the alpha bytes at zero: such a bitmap is opaque.
  if (alpha && !any_alpha)
    for (std::size_t i = 3; i < out.picture.pixels.size(); i += 4) out.picture.pixels[i] = 255;
  return out;
}

}  // namespace quodra::assistant::codecs

// ---- Writers of the other formats ---------------------------------------------------

namespace quodra::assistant::codecs {

namespace {

bool rgba_fits(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
  return width != 0 && height != 0 && rgba.size() == std::size_t(width) * height * 4;
}

void put_le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Returns the full count, since giflib takes a smaller one as a failed write.
int gif_write_memory(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), std::size_t(std::max(n, 0)));
  return n;
}

}  // namespace

std::optional<std::string> encode_bmp_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height) {
  // 24-bit rows padded to four bytes, bottom row first.
  if (!rgba_fits(rgba, width, height)) return std::nullopt;
  // Rounds up to a multiple of four, as the decoder expects: a width of 5 gives (15 + 3) / 4 * 4 =
  // 16.
  const std::uint64_t row = (std::uint64_t(width) * 3 + 3) / 4 * 4;
  const std::uint64_t size = 54 + row * height;
  // The file size is a 32-bit field and the sides are read back as signed numbers, so larger
  // values could not be stored.
  if (size > std::numeric_limits<std::uint32_t>::max() || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  std::string out;
  out.reserve(std::size_t(size));
  out += "BM";
  put_le(out, std::uint32_t(size), 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);
  put_le(out, 40, 4);
  put_le(out, width, 4);
  // A positive height means that the bottom row comes first, which the loop below has to match.
  put_le(out, height, 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);
  put_le(out, std::uint32_t(row * height), 4);
  put_le(out, 2835, 4);  // 72 dpi
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  // The test comes before the decrement, so the unsigned counter runs from height - 1 to 0 and
  // stops without wrapping.
  for (std::uint32_t y = height; y-- > 0;) {
    const std::uint8_t* p = rgba.data() + std::size_t(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      out += char(p[2]);
      out += char(p[1]);
      out += char(p[0]);
    }
    out.append(std::size_t(row - std::uint64_t(width) * 3), '\0');
  }
  return out;
}

std::optional<std::string> encode_webp_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                            std::uint32_t height) {
  // 16383 is the largest side the format can hold; it also keeps width * 4 well within an int.
  if (!rgba_fits(rgba, width, height) || width > 16383 || height > 16383) return std::nullopt;
  std::uint8_t* data = nullptr;
  const std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), int(width), int(height), int(width * 4), &data);
  std::optional<std::string> out;
  if (n > 0 && data) out = std::string(reinterpret_cast<const char*>(data), n);
  // The buffer belongs to libwebp and goes back through its own function, after the copy has been
  // made.
  WebPFree(data);
  return out;
}

std::optional<std::string> encode_gif_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height) {
  if (!rgba_fits(rgba, width, height) || width > 0xFFFF || height > 0xFFFF) return std::nullopt;
  const std::size_t count = std::size_t(width) * height;
  // The quantiser wants each colour in a plane of its own. Alpha is left out, so transparent
  // pixels are written with their plain colour.
  std::vector<GifByteType> r(count), g(count), b(count), index(count);
  for (std::size_t i = 0; i < count; ++i) {
    r[i] = rgba[4 * i];
    g[i] = rgba[4 * i + 1];
    b[i] = rgba[4 * i + 2];
  }
  int colours = 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(width, height, &colours, r.data(), g.data(), b.data(), index.data(), palette.data()) != GIF_OK)
    return std::nullopt;
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_write_memory, &error);
  if (!gif) return std::nullopt;
  // All 256 entries are passed even if fewer colours were found, because giflib accepts only
  // powers of two; the rest are zero.
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  bool ok = map && EGifPutScreenDesc(gif, int(width), int(height), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, int(width), int(height), false, nullptr) == GIF_OK;
  for (std::uint32_t y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, index.data() + std::size_t(y) * width, int(width)) == GIF_OK;
  // giflib made its own copy for the screen, so this one is freed whether or not the writing
  // worked.
  if (map) GifFreeMapObject(map);
  // Closing writes the end of the file, so its failure spoils the result too. It also runs after
  // an earlier error, to release the encoder.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace quodra::assistant::codecs
