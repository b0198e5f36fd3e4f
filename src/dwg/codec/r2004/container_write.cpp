// Writing a paged DWG file: each section cut into pages, each page packed, checksummed
// and given its encrypted header, then the section map, the page map and the file
// header that locates them.
#include <algorithm>
#include <cstring>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/lz77.h"
#include "dwg/codec/r2004/r2004_file.h"

namespace quodra::dwg::r2004 {
namespace {

void pad32(Bytes& f) { f.resize((f.size() + 0x1F) & ~std::size_t(0x1F), 0); }

// A system page: its 20-byte header, the packed data, padding to the page boundary.
Bytes system_page(std::uint32_t type, const Bytes& data) {
  const Bytes packed = data.size() >= 4 ? lz77_compress(data) : data;
  Bytes page;
  put32(page, type);
  put32(page, std::uint32_t(data.size()));
  put32(page, std::uint32_t(packed.size()));
  put32(page, data.size() >= 4 ? 2 : 1);
  put32(page, 0);
  const std::uint32_t sum = page_checksum(page_checksum(0, page), packed);
  set32(page, 16, sum);
  page.insert(page.end(), packed.begin(), packed.end());
  pad32(page);
  return page;
}

// The bytes that real files carry after the encrypted header.
constexpr std::uint8_t kHeaderFiller[0x14] = {0xF8, 0x46, 0x6A, 0x04, 0x96, 0x73, 0x0E, 0xD9, 0x16, 0x2F,
                                              0x67, 0x68, 0xD4, 0xF7, 0x4A, 0x4A, 0xD0, 0x57, 0x68, 0x76};

struct PlacedPage {
  std::int32_t number;
  std::uint64_t size;  // in the file
};

}  // namespace

std::vector<std::uint8_t> write_container(const ContainerOut& out) {
  Bytes f(0x100, 0);
  std::vector<PlacedPage> placed;
  std::int32_t next_page = 1;
  Bytes section_map;
  std::uint64_t summary_at = 0, preview_at = 0, app_info_at = 0;

  struct Listed {
    const SectionOut* s;
    std::vector<SectionPage> pages;
  };
  std::vector<Listed> listed;
  for (const auto& s : out.sections) {
    Listed l{&s, {}};
    const std::size_t max_page = std::max<std::size_t>(s.max_page_size, 0x20);
    for (std::size_t start = 0; start < s.data.size(); start += max_page) {
      // Each page holds a full page of bytes, the last one filled out with zeros.
      Bytes raw(s.data.begin() + std::ptrdiff_t(start),
                s.data.begin() + std::ptrdiff_t(std::min(s.data.size(), start + max_page)));
      raw.resize(max_page, 0);
      const Bytes data = s.compressed ? lz77_compress(raw) : raw;
      const std::uint64_t at = f.size();
      if (s.name == "AcDb:SummaryInfo" && start == 0) summary_at = at + 0x20;
      if (s.name == "AcDb:Preview" && start == 0) preview_at = at + 0x20;
      if (s.name == "AcDb:AppInfo" && start == 0) app_info_at = at + 0x20;
      const std::uint32_t page_size = std::uint32_t((32 + data.size() + 0x1F) & ~std::size_t(0x1F));
      std::uint8_t head[32] = {};
      set32(head, 0, kDataPageType);
      set32(head, 4, s.id);
      set32(head, 8, std::uint32_t(data.size()));
      set32(head, 12, page_size);
      set32(head, 16, std::uint32_t(start));
      const std::uint32_t data_sum = page_checksum(0, data);
      set32(head, 28, data_sum);
      set32(head, 24, page_checksum(data_sum, head));
      const std::uint32_t mask = 0x4164536B ^ std::uint32_t(at);
      for (int i = 0; i < 8; ++i) {
        std::uint32_t v = std::uint32_t(head[4 * i]) | std::uint32_t(head[4 * i + 1]) << 8 |
                          std::uint32_t(head[4 * i + 2]) << 16 | std::uint32_t(head[4 * i + 3]) << 24;
        set32(head, 4 * i, v ^ mask);
      }
      f.insert(f.end(), head, head + 32);
      f.insert(f.end(), data.begin(), data.end());
      pad32(f);
      l.pages.push_back({next_page, std::uint32_t(data.size()), start});
      placed.push_back({next_page, f.size() - at});
      ++next_page;
    }
    listed.push_back(std::move(l));
  }

  // The section map: an unnamed empty description first, as real files have it, then
  // the sections by descending number.
  {
    Bytes m;
    const std::uint32_t count = std::uint32_t(listed.size() + 1);
    put32(m, count);
    put32(m, 2);
    put32(m, 0x7400);
    put32(m, 0);
    put32(m, count);
    auto describe = [&](std::string_view name, std::uint64_t total, const std::vector<SectionPage>& pages,
                        std::uint32_t max_page, bool compressed, std::uint32_t id) {
      put64(m, total);
      put32(m, std::uint32_t(pages.size()));
      put32(m, max_page);
      put32(m, 1);
      put32(m, compressed ? 2 : 1);
      put32(m, id);
      put32(m, 0);
      char n[64] = {};
      std::memcpy(n, name.data(), std::min<std::size_t>(name.size(), 63));
      m.insert(m.end(), n, n + 64);
      for (const auto& p : pages) {
        put32(m, std::uint32_t(p.number));
        put32(m, p.data_size);
        put64(m, p.start);
      }
    };
    describe("", 0, {}, 0x7400, true, 0);
    std::vector<const Listed*> by_number;
    for (const auto& l : listed) by_number.push_back(&l);
    std::stable_sort(by_number.begin(), by_number.end(), [](const Listed* a, const Listed* b) { return a->s->id > b->s->id; });
    for (const Listed* l : by_number)
      describe(l->s->name, l->s->data.size(), l->pages, std::max<std::uint32_t>(l->s->max_page_size, 0x20),
               l->s->compressed, l->s->id);
    section_map = std::move(m);
  }
  const std::int32_t section_map_id = next_page++;
  const std::uint64_t section_map_at = f.size();
  {
    const Bytes page = system_page(kSectionMapType, section_map);
    f.insert(f.end(), page.begin(), page.end());
    placed.push_back({section_map_id, page.size()});
  }

  // The page map lists itself, so its size is found by trying until it holds.
  const std::int32_t page_map_id = next_page++;
  const std::uint64_t page_map_at = f.size();
  Bytes page_map_page;
  std::uint64_t own_size = 0x20;
  for (int attempt = 0; attempt < 8; ++attempt) {
    Bytes m;
    for (const auto& p : placed) {
      put32(m, std::uint32_t(p.number));
      put32(m, std::uint32_t(p.size));
    }
    put32(m, std::uint32_t(page_map_id));
    put32(m, std::uint32_t(own_size));
    page_map_page = system_page(kPageMapType, m);
    if (page_map_page.size() == own_size) break;
    own_size = page_map_page.size();
  }
  f.insert(f.end(), page_map_page.begin(), page_map_page.end());
  const std::uint64_t end_of_pages = f.size();

  // The file header (0x6C bytes, encrypted), repeated at the end of the file.
  Bytes h;
  const char id[12] = "AcFssFcAJMB";
  h.insert(h.end(), id, id + 12);
  put32(h, 0);
  put32(h, 0x6C);
  put32(h, 4);
  put32(h, 0);  // gap tree: none
  put32(h, 0);
  put32(h, 0);
  put32(h, 1);
  put32(h, std::uint32_t(page_map_id));
  // The end of the last page counts from the end of the file header, as the page map's
  // place does; the page count takes in both maps.
  put64(h, end_of_pages - 0x100);
  put64(h, end_of_pages);  // where the copy of this header lies
  put32(h, 0);              // no gaps
  put32(h, std::uint32_t(placed.size() + 1));
  put32(h, 0x20);
  put32(h, 0x80);
  put32(h, 0x40);
  put32(h, std::uint32_t(page_map_id));
  put64(h, page_map_at - 0x100);
  put32(h, std::uint32_t(section_map_id));
  put32(h, std::uint32_t(page_map_id));
  put32(h, 0);
  put32(h, 0);
  set32(h, 0x68, crc32(0, h));
  (void)section_map_at;
  const Bytes mask = magic_sequence(0x6C);
  Bytes encrypted(0x6C);
  for (std::size_t i = 0; i < 0x6C; ++i) encrypted[i] = h[i] ^ mask[i];
  std::copy(encrypted.begin(), encrypted.end(), f.begin() + 0x80);
  std::copy(std::begin(kHeaderFiller), std::end(kHeaderFiller), f.begin() + 0xEC);
  f.insert(f.end(), encrypted.begin(), encrypted.end());

  // The plain header.
  const auto magic = version_magic(out.version);
  std::copy(magic.begin(), magic.end(), f.begin());
  f[0x0B] = out.maintenance;
  f[0x0C] = 3;
  set32(f, 0x0D, std::uint32_t(preview_at));
  f[0x11] = version_code(out.version);
  f[0x12] = out.maintenance;
  f[0x13] = std::uint8_t(out.code_page & 0xFF);
  f[0x14] = std::uint8_t(out.code_page >> 8);
  f[0x16] = version_code(out.version);
  f[0x17] = out.maintenance;
  set32(f, 0x20, std::uint32_t(summary_at));
  set32(f, 0x28, 0x80);
  set32(f, 0x2C, std::uint32_t(app_info_at));
  return f;
}

}  // namespace quodra::dwg::r2004
