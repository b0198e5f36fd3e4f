// Reading a paged DWG file: the file header decrypted, the page map and section map
// unpacked, and a section's pages decrypted, verified, unpacked and put in place.
#include <fmt/core.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/lz77.h"
#include "dwg/codec/r2004/r2004_file.h"

namespace quodra::dwg::r2004 {

std::uint32_t page_checksum(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  std::uint32_t s1 = seed & 0xFFFF, s2 = seed >> 16;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>(0x15B0, bytes.size() - at);
    for (std::size_t i = 0; i < n; ++i) {
      s1 += bytes[at + i];
      s2 += s1;
    }
    s1 %= 0xFFF1;
    s2 %= 0xFFF1;
    at += n;
  }
  return (s2 << 16) | (s1 & 0xFFFF);
}

std::vector<std::uint8_t> magic_sequence(std::size_t n) {
  std::vector<std::uint8_t> m(n);
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    m[i] = std::uint8_t((seed >> 16) & 0xFF);
  }
  return m;
}

const SectionInfo* Container::section(std::string_view name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

namespace {

// A system page (page map or section map): its 20-byte header, checksum and data.
std::expected<Bytes, std::string> read_system_page(std::span<const std::uint8_t> file, std::uint64_t at,
                                                   std::uint32_t type, std::string_view what) {
  const std::string name(what);
  if (at > file.size() || file.size() - at < 20) return std::unexpected("the DWG file's " + name + " lies outside the file");
  const auto head = file.subspan(std::size_t(at), 20);
  if (le32(head, 0) != type) return std::unexpected("the DWG file's " + name + " is damaged");
  const std::uint32_t unpacked = le32(head, 4), packed = le32(head, 8), method = le32(head, 12);
  const std::uint32_t stored = le32(head, 16);
  if (packed > file.size() - at - 20) return std::unexpected("the DWG file's " + name + " runs past the end of the file");
  if (unpacked > kMaxPageSize * 4u) return std::unexpected("the DWG file's " + name + " is too large");
  const auto data = file.subspan(std::size_t(at + 20), packed);
  std::uint8_t zeroed[20];
  std::memcpy(zeroed, head.data(), 20);
  set32(zeroed, 16, 0);
  const std::uint32_t sum = page_checksum(page_checksum(0, zeroed), data);
  if (sum != stored) return std::unexpected("the DWG file's " + name + " fails its checksum");
  if (method != 2) {
    if (packed != unpacked) return std::unexpected("the DWG file's " + name + " is damaged");
    return Bytes(data.begin(), data.end());
  }
  auto out = lz77_decompress(data, unpacked);
  if (!out) return std::unexpected("the DWG file's " + name + " does not unpack: " + out.error());
  return out;
}

}  // namespace

std::expected<Container, std::string> read_container(std::span<const std::uint8_t> file) {
  if (file.size() < 0x100) return std::unexpected(std::string("the file is too short for a DWG file header"));
  auto v = version_from_magic(std::string_view(reinterpret_cast<const char*>(file.data()), 6));
  if (!v) return std::unexpected(std::string("the file is not a DWG file"));
  Container c;
  c.version = *v;
  c.maintenance = file[0x0B];
  c.code_page = std::uint16_t(file[0x13] | (file[0x14] << 8));
  c.security_flags = le32(file, 0x18);

  std::array<std::uint8_t, 0x6C> h;
  const auto mask = magic_sequence(0x6C);
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = file[0x80 + i] ^ mask[i];
  if (std::memcmp(h.data(), "AcFssFcAJMB", 12) != 0) return std::unexpected(std::string("the DWG file header is damaged"));
  const std::uint32_t stored_crc = le32(h, 0x68);
  set32(h, 0x68, 0);
  c.header_crc_ok = crc32(0, h) == stored_crc;
  const std::uint32_t section_map_id = le32(h, 0x5C);
  const std::uint64_t page_map_at = le64(h, 0x54) + 0x100;

  auto page_map = read_system_page(file, page_map_at, kPageMapType, "page map");
  if (!page_map) return std::unexpected(page_map.error());
  {
    const auto& m = *page_map;
    std::uint64_t at = 0x100;
    std::size_t p = 0;
    while (m.size() - p >= 8) {
      const std::int32_t number = std::int32_t(le32(m, p));
      const std::int32_t size = std::int32_t(le32(m, p + 4));
      p += 8;
      if (number < 0) {
        // A gap: four more fields follow, and it takes its space in the file too.
        if (m.size() - p < 16) break;
        p += 16;
      } else {
        c.pages[number] = {at, size > 0 ? std::uint64_t(size) : 0};
      }
      // A size of zero or less must not move the following pages.
      if (size > 0) at += std::uint64_t(size);
    }
  }

  auto where = c.pages.find(std::int32_t(section_map_id));
  if (where == c.pages.end()) return std::unexpected(std::string("the DWG file's section map is not in its page map"));
  auto smap = read_system_page(file, where->second.offset, kSectionMapType, "section map");
  if (!smap) return std::unexpected(smap.error());
  const auto& m = *smap;
  if (m.size() < 20) return std::unexpected(std::string("the DWG file's section map is damaged"));
  const std::uint32_t count = le32(m, 0);
  std::size_t p = 20;
  constexpr std::size_t kDescription = 8 + 6 * 4 + 64;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (m.size() - p < kDescription) return std::unexpected(std::string("the DWG file's section map is damaged"));
    SectionInfo s;
    s.total_size = le64(m, p);
    const std::uint32_t page_count = le32(m, p + 8);
    s.max_page_size = le32(m, p + 12);
    s.compressed = le32(m, p + 20);
    s.id = le32(m, p + 24);
    s.encrypted = le32(m, p + 28);
    const char* name = reinterpret_cast<const char*>(m.data() + p + 32);
    s.name.assign(name, strnlen(name, 64));
    p += kDescription;
    if (page_count > (m.size() - p) / 16) return std::unexpected(std::string("the DWG file's section map is damaged"));
    s.pages.reserve(page_count);
    for (std::uint32_t k = 0; k < page_count; ++k, p += 16)
      s.pages.push_back({std::int32_t(le32(m, p)), le32(m, p + 4), le64(m, p + 8)});
    c.sections.push_back(std::move(s));
  }
  return c;
}

std::expected<std::vector<std::uint8_t>, std::string> read_section(std::span<const std::uint8_t> file,
                                                                   const Container& c, const SectionInfo& s) {
  auto fail = [&](std::string_view why) { return std::unexpected(fmt::format("the DWG section {} {}", s.name, why)); };
  if (s.encrypted == 1 || (c.security_flags & 1)) return fail("is encrypted, which Quodra does not read");
  // Each page unpacks to at most the section's page size; the bytes it holds run to
  // the next page's start, the last page's to the section's end. The pages need not
  // come in order.
  const std::uint64_t max_page = std::min<std::uint64_t>(s.max_page_size, kMaxPageSize);
  if (s.total_size > kMaxSectionSize || s.total_size > std::max<std::uint64_t>(s.pages.size(), 1) * max_page)
    return fail("declares a size larger than its pages can hold");
  // Every page unpacks up to a whole page, so more pages than the size calls for would
  // only multiply the work (a map listing one page many times, say).
  if (std::uint64_t(s.pages.size()) * max_page > 4 * (s.total_size + max_page))
    return fail("lists more pages than its size calls for");
  std::vector<std::uint64_t> starts;
  starts.reserve(s.pages.size());
  for (const auto& pg : s.pages) starts.push_back(pg.start);
  std::sort(starts.begin(), starts.end());
  Bytes out(std::size_t(s.total_size), 0);
  // One page into its place in `out`; the failure, if any.
  auto unpack = [&](const auto& pg) -> std::optional<std::string> {
    auto fail = [&](std::string_view why) { return fmt::format("the DWG section {} {}", s.name, why); };
    if (pg.start > s.total_size) return fail("has a page whose place does not fit the section");
    const auto next = std::upper_bound(starts.begin(), starts.end(), pg.start);
    const std::uint64_t holds = std::min((next == starts.end() ? s.total_size : *next) - pg.start, max_page);
    auto it = c.pages.find(pg.number);
    if (it == c.pages.end()) return fail("lists a page the page map does not have");
    const std::uint64_t at = it->second.offset;
    if (at > file.size() || file.size() - at < 32) return fail("has a page outside the file");
    // The header: type, section id, data size, page size in the file, start offset,
    // one unused field, header checksum, data checksum; each XORed with a mask of the
    // page's place.
    std::uint8_t head[32];
    const std::uint32_t mask = 0x4164536B ^ std::uint32_t(at);
    for (int i = 0; i < 8; ++i) set32(head, std::size_t(4 * i), le32(file, std::size_t(at) + 4 * std::size_t(i)) ^ mask);
    const std::uint32_t data_size = le32(head, 8), start = le32(head, 16);
    const std::uint32_t head_sum = le32(head, 24), data_sum = le32(head, 28);
    if (le32(head, 0) != kDataPageType || le32(head, 4) != s.id) return fail("has a damaged page header");
    if (data_size > file.size() - at - 32) return fail("has a page that runs past the end of the file");
    if (start != std::uint32_t(pg.start)) return fail("has a page whose place does not fit the section");
    const auto data = file.subspan(std::size_t(at + 32), data_size);
    set32(head, 24, 0);
    if (page_checksum(0, data) != data_sum || page_checksum(data_sum, head) != head_sum)
      return fail("has a page that fails its checksum");
    if (s.compressed == 2) {
      auto unpacked = lz77_decompress(data, std::size_t(max_page));
      if (!unpacked) return fail("has a page that does not unpack: " + unpacked.error());
      if (unpacked->size() < holds) return fail("has a page that unpacks to fewer bytes than it holds");
      std::memcpy(out.data() + pg.start, unpacked->data(), std::size_t(holds));
    } else {
      if (data_size < holds) return fail("has a page shorter than the bytes it holds");
      std::memcpy(out.data() + pg.start, data.data(), std::size_t(holds));
    }
    return std::nullopt;
  };
  // Pages of places of their own fill bytes of their own, so they unpack side by side;
  // the failure told is the first page's in the map's order either way.
  std::vector<std::optional<std::string>> failures(s.pages.size());
  if (std::adjacent_find(starts.begin(), starts.end()) == starts.end()) {
    tbb::parallel_for(std::size_t(0), s.pages.size(), [&](std::size_t i) { failures[i] = unpack(s.pages[i]); });
  } else {
    for (std::size_t i = 0; i < s.pages.size(); ++i)
      if ((failures[i] = unpack(s.pages[i]))) break;
  }
  for (auto& f : failures)
    if (f) return std::unexpected(std::move(*f));
  return out;
}

}  // namespace quodra::dwg::r2004
