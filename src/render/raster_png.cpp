// PNG writing for raster output. The picture is cut into pieces of whole rows; each
// piece is filtered and deflated on its own (flushed to a byte boundary, no final
// block but in the last piece), so the pieces laid end to end are one zlib stream.
#include "render/raster_png.h"

#include <tbb/parallel_for.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "base/byte_sink.h"

namespace quodra::render {

namespace {

// Rows of one piece: about 256 KiB of filtered bytes, enough for deflate's window to
// pay off, small enough to spread a picture over the cores.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kLevel = 2;
constexpr std::size_t kIdatBytes = 256 * 1024;

void to_rgb(const std::uint32_t* px, std::uint32_t width, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < width; ++x) {
    out[3 * x] = static_cast<std::uint8_t>(px[x] >> 16);
    out[3 * x + 1] = static_cast<std::uint8_t>(px[x] >> 8);
    out[3 * x + 2] = static_cast<std::uint8_t>(px[x]);
  }
}

// Writes the filter byte and the filtered row. The filter is the one of None, Sub and
// Up whose bytes change least often from one pixel to the next: deflate codes long
// runs and repeats cheaply, and the flat background of a drawing is mostly runs.
void filter_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::uint8_t* out) {
  std::size_t none = 0, sub = 0, up = 0;
  for (std::size_t i = 3; i < n; ++i) {
    none += row[i] != row[i - 3];
    const std::uint8_t s = static_cast<std::uint8_t>(row[i] - row[i - 3]);
    const std::uint8_t s_prev = i >= 6 ? static_cast<std::uint8_t>(row[i - 3] - row[i - 6]) : row[i - 3];
    sub += s != s_prev;
    if (above)
      up += static_cast<std::uint8_t>(row[i] - above[i]) != static_cast<std::uint8_t>(row[i - 3] - above[i - 3]);
  }
  std::uint8_t kind = 0;
  std::size_t best = none;
  if (sub < best) kind = 1, best = sub;
  if (above && up < best) kind = 2;
  out[0] = kind;
  std::uint8_t* o = out + 1;
  switch (kind) {
    case 0: std::memcpy(o, row, n); break;
    case 1:
      for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0));
      break;
    default:
      for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(row[i] - above[i]);
      break;
  }
}

struct Piece {
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 1;
  std::size_t raw_size = 0;
};

bool compress_piece(const std::uint32_t* pixels, std::uint32_t width, std::uint32_t y0, std::uint32_t y1, bool last,
                    Piece& piece) {
  const std::size_t n = std::size_t{width} * 3;
  std::vector<std::uint8_t> raw((n + 1) * (y1 - y0));
  std::vector<std::uint8_t> rows(2 * n);
  std::uint8_t* above = nullptr;
  std::uint8_t* row = rows.data();
  if (y0 > 0) {
    to_rgb(pixels + std::size_t{y0 - 1} * width, width, rows.data() + n);
    above = rows.data() + n;
  }
  for (std::uint32_t y = y0; y < y1; ++y) {
    to_rgb(pixels + std::size_t{y} * width, width, row);
    filter_row(row, above, n, raw.data() + (n + 1) * (y - y0));
    above = row;
    row = row == rows.data() ? rows.data() + n : rows.data();
  }
  piece.raw_size = raw.size();
  piece.adler = static_cast<std::uint32_t>(adler32_z(1, raw.data(), raw.size()));

  z_stream z{};
  // Raw deflate: the zlib header and checksum are written once for all pieces.
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  piece.deflated.resize(deflateBound(&z, raw.size()) + 64);
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  std::size_t done = 0;
  // The bound holds the whole piece with its flush marker; growing is only a fallback,
  // and a piece still unfinished in eight times that room counts as a failure.
  for (int round = 0;; ++round) {
    z.next_out = piece.deflated.data() + done;
    z.avail_out = static_cast<uInt>(piece.deflated.size() - done);
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    done = piece.deflated.size() - z.avail_out;
    const bool flushed = z.avail_in == 0 && z.avail_out > 0 && (rc == Z_OK || rc == Z_BUF_ERROR);
    if (last ? rc == Z_STREAM_END : flushed) break;
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || round == 3) {
      deflateEnd(&z);
      return false;
    }
    piece.deflated.resize(piece.deflated.size() * 2);
  }
  deflateEnd(&z);
  piece.deflated.resize(done);
  return true;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  put_u32(out, static_cast<std::uint32_t>(crc32_z(0, out.data() + at, size + 4)));
}

}  // namespace

bool encode_png_xrgb_to(base::ByteSink& sink, const std::uint32_t* pixels, std::uint32_t width,
                        std::uint32_t height) {
  if (!pixels || width == 0 || height == 0 || width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu) return false;
  const std::size_t row_bytes = std::size_t{width} * 3 + 1;
  const std::uint32_t piece_rows = static_cast<std::uint32_t>(std::clamp<std::size_t>(kPieceBytes / row_bytes, 1, height));
  const std::uint32_t pieces_n = (height + piece_rows - 1) / piece_rows;
  std::vector<Piece> pieces(pieces_n);
  std::atomic<bool> ok{true};
  tbb::parallel_for(std::uint32_t{0}, pieces_n, [&](std::uint32_t i) {
    const std::uint32_t y0 = i * piece_rows, y1 = std::min(height, y0 + piece_rows);
    if (!compress_piece(pixels, width, y0, y1, i + 1 == pieces_n, pieces[i])) ok = false;
  });
  if (!ok) return false;

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::array<std::uint8_t, 13> ihdr{};
  for (int k = 0; k < 4; ++k) {
    ihdr[k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
    ihdr[4 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
  }
  ihdr[8] = 8;  // bits per sample
  ihdr[9] = 2;  // RGB
  put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
  auto hand_on = [&] {
    const bool taken = sink.write(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
    out.clear();
    return taken;
  };
  // The zlib stream (header, the pieces, the checksum) goes out in IDAT chunks of
  // kIdatBytes as it is gathered, each piece let go once copied.
  std::vector<std::uint8_t> idat;
  idat.reserve(kIdatBytes);
  auto add = [&](const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
      const std::size_t take = std::min(n, kIdatBytes - idat.size());
      idat.insert(idat.end(), data, data + take);
      data += take, n -= take;
      if (idat.size() == kIdatBytes) {
        put_chunk(out, "IDAT", idat.data(), idat.size());
        idat.clear();
        if (!hand_on()) return false;
      }
    }
    return true;
  };
  const std::uint8_t header[2] = {0x78, 0x5E};  // deflate, 32 KiB window, fast level
  if (!add(header, 2)) return false;
  std::uint32_t adler = 1;
  for (Piece& p : pieces) {
    if (!add(p.deflated.data(), p.deflated.size())) return false;
    std::vector<std::uint8_t>().swap(p.deflated);
    adler = static_cast<std::uint32_t>(adler32_combine(adler, p.adler, static_cast<z_off_t>(p.raw_size)));
  }
  const std::uint8_t check[4] = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                                 static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  if (!add(check, 4)) return false;
  if (!idat.empty()) put_chunk(out, "IDAT", idat.data(), idat.size());
  put_chunk(out, "IEND", nullptr, 0);
  return hand_on();
}

std::optional<std::vector<std::uint8_t>> encode_png_xrgb(const std::uint32_t* pixels, std::uint32_t width,
                                                         std::uint32_t height) {
  base::VectorSink sink;
  if (!encode_png_xrgb_to(sink, pixels, width, height)) return std::nullopt;
  return std::move(sink.data);
}

}  // namespace quodra::render
