// The object map: handle and file offset of every record, in chunks of at most 2032
// bytes with big-endian sizes and CRCs.
#include "dwg/codec/bit_stream.h"
#include "dwg/codec/r2000/r2000_file.h"

#include <tbb/parallel_for.h>

#include <atomic>
#include <optional>

namespace quodra::dwg::r2000 {
namespace {

constexpr std::size_t kMaxChunk = 2032;

// Modular numbers read from a chunk's bytes; false when one runs past the chunk.
bool read_modular(std::span<const std::uint8_t> b, std::size_t& pos, bool is_signed, std::int64_t& out) {
  std::uint64_t v = 0;
  int shift = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= b.size()) return false;
    const std::uint8_t byte = b[pos++];
    if (byte & 0x80) {
      v |= std::uint64_t(byte & 0x7F) << shift;
      shift += 7;
      continue;
    }
    if (is_signed) {
      v |= std::uint64_t(byte & 0x3F) << shift;
      out = (byte & 0x40) ? -std::int64_t(v) : std::int64_t(v);
    } else {
      v |= std::uint64_t(byte & 0x7F) << shift;
      out = std::int64_t(v);
    }
    return true;
  }
  return false;
}

void put_umc(std::vector<std::uint8_t>& out, std::uint64_t v) {
  do {
    std::uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    out.push_back(b);
  } while (v);
}

void put_mc(std::vector<std::uint8_t>& out, std::int64_t value) {
  const bool neg = value < 0;
  std::uint64_t v = neg ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
  for (;;) {
    std::uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) {
      out.push_back(b | 0x80);
      continue;
    }
    if (b & 0x40) {  // the sign bit is taken: one more byte carries it
      out.push_back(b | 0x80);
      out.push_back(neg ? 0x40 : 0x00);
    } else {
      out.push_back(neg ? b | 0x40 : b);
    }
    return;
  }
}

}  // namespace

std::expected<std::vector<MapEntry>, std::string> read_object_map(std::span<const std::uint8_t> file,
                                                                  std::uint64_t offset, std::size_t* bad_chunks) {
  // The chunks are found one after the other, then read side by side: each counts its
  // handles and places from zero. What fails first in the map's order is what is told.
  struct Chunk {
    std::span<const std::uint8_t> bytes;
    std::uint16_t stored = 0;
    std::vector<MapEntry> entries;
    bool sound = true;
  };
  std::vector<Chunk> chunks;
  std::optional<std::string> cut;  // why the walk stopped short of the closing chunk
  for (std::uint64_t pos = offset;;) {
    if (pos + 2 > file.size()) {
      cut = "the object map runs past the end of the file";
      break;
    }
    const std::size_t size = (std::size_t(file[pos]) << 8) | file[pos + 1];
    if (size < 2 || pos + size + 2 > file.size()) {
      cut = "the object map is damaged";
      break;
    }
    const auto stored = std::uint16_t((file[pos + size] << 8) | file[pos + size + 1]);
    chunks.push_back({file.subspan(std::size_t(pos), size), stored});
    if (size == 2) break;
    pos += size + 2;
  }
  std::atomic<std::size_t> bad = 0;
  tbb::parallel_for(std::size_t(0), chunks.size(), [&](std::size_t k) {
    Chunk& c = chunks[k];
    if (crc16(0xC0C1, c.bytes) != c.stored) ++bad;
    std::size_t p = 2;
    std::int64_t handle = 0, location = 0;
    while (p < c.bytes.size()) {
      std::int64_t dh = 0, dl = 0;
      if (!read_modular(c.bytes, p, false, dh) || !read_modular(c.bytes, p, true, dl)) {
        c.sound = false;
        return;
      }
      handle += dh;
      location += dl;
      c.entries.push_back({std::uint64_t(handle), location});
    }
  });
  if (bad_chunks) *bad_chunks += bad;
  std::size_t total = 0;
  for (const Chunk& c : chunks) {
    if (!c.sound) return std::unexpected(std::string("the object map is damaged"));
    total += c.entries.size();
  }
  if (cut) return std::unexpected(std::move(*cut));
  std::vector<MapEntry> out;
  out.reserve(total);
  for (const Chunk& c : chunks) out.insert(out.end(), c.entries.begin(), c.entries.end());
  return out;
}

std::vector<std::uint8_t> encode_object_map(std::span<const MapEntry> entries) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> body, pair;
  std::uint64_t prev_handle = 0;
  std::int64_t prev_offset = 0;
  auto flush = [&] {
    const std::size_t size = body.size() + 2;
    std::vector<std::uint8_t> chunk{std::uint8_t(size >> 8), std::uint8_t(size & 0xFF)};
    chunk.insert(chunk.end(), body.begin(), body.end());
    const std::uint16_t crc = crc16(0xC0C1, chunk);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.push_back(std::uint8_t(crc >> 8));
    out.push_back(std::uint8_t(crc & 0xFF));
    body.clear();
    prev_handle = 0;
    prev_offset = 0;
  };
  for (const auto& e : entries) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      pair.clear();
      put_umc(pair, e.handle - prev_handle);
      put_mc(pair, e.offset - prev_offset);
      if (body.size() + pair.size() + 2 <= kMaxChunk) break;
      flush();  // the pair starts a new chunk, made absolute again
    }
    body.insert(body.end(), pair.begin(), pair.end());
    prev_handle = e.handle;
    prev_offset = e.offset;
  }
  if (!body.empty()) flush();
  flush();  // the empty last chunk
  return out;
}

}  // namespace quodra::dwg::r2000
