// Reading the 2007 container: the Reed-Solomon coded file header and its compressed
// fields, the page map and section map system pages, and a section's data pages put
// in place.
#include <fmt/core.h>

#include <cstring>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {

const SectionInfo* Container::section(std::string_view name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

constexpr std::uint64_t kHeaderBlock = 0x80;
constexpr std::uint64_t kHeaderBlockSize = 0x3D8;
constexpr std::uint64_t kPageArea = 0x480;
constexpr std::size_t kHeaderFields = 0x110;

std::uint64_t align8(std::uint64_t x) { return (x + 7) & ~std::uint64_t(7); }

// Unpacks `packed` bytes to `unpacked` ones, or takes them as they are when the page
// was stored without compression.
std::expected<Bytes, std::string> unpack(Bytes data, std::uint64_t unpacked) {
  if (data.size() < unpacked) {
    if (unpacked > kMaxPageSize) return std::unexpected(std::string("is too large"));
    auto out = lz77_decompress(data, std::size_t(unpacked));
    if (!out) return std::unexpected("does not unpack: " + out.error());
    return out;
  }
  data.resize(std::size_t(unpacked));
  return data;
}

// A system page: `factor` copies of its data spread over Reed-Solomon codewords of
// 239 data bytes each.
std::expected<Bytes, std::string> read_coded_system_page(std::span<const std::uint8_t> file, std::uint64_t at,
                                                         std::uint64_t packed, std::uint64_t unpacked,
                                                         std::uint64_t factor, std::string_view what) {
  auto fail = [&](std::string_view why) { return std::unexpected(fmt::format("the DWG file's {} {}", what, why)); };
  if (at > file.size() || packed == 0 || packed > file.size() || factor == 0 || factor > 64)
    return fail("lies outside the file");
  const std::uint64_t codewords = (factor * align8(packed) + 238) / 239;
  if (codewords > (file.size() - at) / 255) return fail("runs past the end of the file");
  auto data = rs_decode_interleaved(file.subspan(std::size_t(at), std::size_t(codewords * 255)),
                                    std::size_t(codewords), kSystemCode);
  if (data.size() < packed) return fail("is damaged");
  data.resize(std::size_t(packed));
  auto out = unpack(std::move(data), unpacked);
  if (!out) return fail(out.error());
  return out;
}

}  // namespace

std::expected<Container, std::string> read_container(std::span<const std::uint8_t> file) {
  if (file.size() < kPageArea) return std::unexpected(std::string("the file is too short for a DWG file header"));
  Container c;
  c.maintenance = file[0x0B];
  c.code_page = std::uint16_t(file[0x13] | (file[0x14] << 8));
  c.security_flags = le32(file, 0x18);

  // The header block: three interleaved codewords, their data parts joined.
  const auto block = rs_decode_interleaved(file.subspan(kHeaderBlock, kHeaderBlockSize), 3, kSystemCode,
                                           &c.damaged_codewords);
  if (c.damaged_codewords) return std::unexpected(std::string("the DWG file header is damaged"));
  const std::int32_t length = std::int32_t(le32(block, 0x18));
  Bytes fields;
  if (length < 0) {  // stored as is
    const std::uint64_t n = std::uint64_t(-std::int64_t(length));
    if (n < kHeaderFields || n > block.size() - 0x20) return std::unexpected(std::string("the DWG file header is damaged"));
    fields.assign(block.begin() + 0x20, block.begin() + 0x20 + std::ptrdiff_t(kHeaderFields));
  } else {
    if (std::uint64_t(length) > block.size() - 0x20) return std::unexpected(std::string("the DWG file header is damaged"));
    auto out = lz77_decompress(std::span(block).subspan(0x20, std::size_t(length)), kHeaderFields);
    if (!out) return std::unexpected("the DWG file header is damaged: " + out.error());
    fields = std::move(*out);
  }
  auto field = [&](int n) { return le64(fields, std::size_t(8 * n)); };  // n counts from 0
  const std::uint64_t pm_factor = field(3), pm_offset = field(7), pm_packed = field(10), pm_unpacked = field(11);
  const std::uint64_t sm_packed = field(22), sm_id = field(24), sm_unpacked = field(25), sm_factor = field(27);
  if (pm_offset > file.size()) return std::unexpected(std::string("the DWG file's page map lies outside the file"));

  auto page_map = read_coded_system_page(file, pm_offset + kPageArea, pm_packed, pm_unpacked, pm_factor, "page map");
  if (!page_map) return std::unexpected(page_map.error());
  {
    const Bytes& m = *page_map;
    std::uint64_t at = kPageArea;
    for (std::size_t p = 0; m.size() - p >= 16; p += 16) {
      const std::int64_t size = std::int64_t(le64(m, p));
      const std::int64_t id = std::int64_t(le64(m, p + 8));
      // A size of zero or less must not move the following pages.
      if (size <= 0 || std::uint64_t(size) > file.size()) continue;
      c.pages[id] = {at, std::uint64_t(size)};
      at += std::uint64_t(size);
    }
  }

  auto where = c.pages.find(std::int64_t(sm_id));
  if (where == c.pages.end()) return std::unexpected(std::string("the DWG file's section map is not in its page map"));
  auto smap = read_coded_system_page(file, where->second.offset, sm_packed, sm_unpacked, sm_factor, "section map");
  if (!smap) return std::unexpected(smap.error());
  const Bytes& m = *smap;
  const auto damaged = [] { return std::unexpected(std::string("the DWG file's section map is damaged")); };
  for (std::size_t p = 0; m.size() - p >= 64;) {
    SectionInfo s;
    s.size = le64(m, p);
    s.max_page = le64(m, p + 8);
    s.encrypted = le64(m, p + 16);
    const std::uint64_t name_bytes = le64(m, p + 32);
    s.encoding = le64(m, p + 48);
    const std::uint64_t page_count = le64(m, p + 56);
    p += 64;
    if (name_bytes > m.size() - p || name_bytes % 2) return damaged();
    for (std::size_t k = 0; k + 1 < name_bytes; k += 2) {
      const std::uint16_t u = std::uint16_t(m[p + k] | (m[p + k + 1] << 8));
      if (u == 0) break;
      // Section names are ASCII; anything else is kept as '?'.
      s.name.push_back(u < 0x80 ? char(u) : '?');
    }
    p += std::size_t(name_bytes);
    if (page_count > (m.size() - p) / 56) return damaged();
    s.pages.reserve(std::size_t(page_count));
    for (std::uint64_t k = 0; k < page_count; ++k, p += 56)
      s.pages.push_back({le64(m, p), std::int64_t(le64(m, p + 16)), le64(m, p + 24), le64(m, p + 32), le64(m, p + 40)});
    if (!s.name.empty()) c.sections.push_back(std::move(s));
  }
  return c;
}

std::expected<std::vector<std::uint8_t>, std::string> read_section(std::span<const std::uint8_t> file,
                                                                   const Container& c, const SectionInfo& s) {
  auto fail = [&](std::string_view why) { return std::unexpected(fmt::format("the DWG section {} {}", s.name, why)); };
  if (s.encrypted == 1 || (c.security_flags & 1)) return fail("is encrypted, which Quodra does not read");
  if (s.size > kMaxSectionSize) return fail("declares a size larger than Quodra reads");
  std::uint64_t held = 0;
  for (const auto& pg : s.pages) held += std::min(pg.unpacked, kMaxPageSize);
  if (s.size > held) return fail("declares a size larger than its pages can hold");
  Bytes out(std::size_t(s.size), 0);
  for (const auto& pg : s.pages) {
    if (pg.offset > s.size) return fail("has a page whose place does not fit the section");
    if (pg.unpacked > kMaxPageSize || pg.packed > kMaxPageSize) return fail("has a page that is too large");
    auto it = c.pages.find(pg.id);
    if (it == c.pages.end()) return fail("lists a page the page map does not have");
    const std::uint64_t at = it->second.offset;
    if (at > file.size()) return fail("has a page outside the file");
    Bytes data;
    if (s.encoding == 4) {
      const std::uint64_t codewords = (align8(pg.packed) + 250) / 251;
      if (codewords > (file.size() - at) / 255) return fail("has a page that runs past the end of the file");
      data = rs_decode_interleaved(file.subspan(std::size_t(at), std::size_t(codewords * 255)),
                                   std::size_t(codewords), kDataCode);
      data.resize(std::size_t(pg.packed));
    } else {
      if (pg.packed > file.size() - at) return fail("has a page that runs past the end of the file");
      data.assign(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + pg.packed));
    }
    auto unpacked = unpack(std::move(data), pg.unpacked);
    if (!unpacked) return fail("has a page that " + unpacked.error());
    // A writer that leaves the checksum out leaves it zero.
    if (pg.checksum != 0 && page_checksum(*unpacked) != pg.checksum) return fail("has a page that fails its checksum");
    const std::size_t n = std::size_t(std::min<std::uint64_t>(unpacked->size(), s.size - pg.offset));
    std::memcpy(out.data() + pg.offset, unpacked->data(), n);
  }
  return out;
}

}  // namespace quodra::dwg::r2007
