// The sections of a 2007 file a read needs, out of its container, in the form the
// read of the other paged versions takes them.
#include <fmt/core.h>

#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {

std::expected<DwgSectionMap, std::string> read_section_map(std::span<const std::uint8_t> file) {
  auto c = read_container(file);
  if (!c) return std::unexpected(c.error());
  DwgSectionMap map;
  map.version = DwgFileVersion::R2007;
  for (const auto& s : c->sections) {
    DwgDataSection d;
    d.name = s.name;
    d.total_size = s.size;
    d.page_count = s.pages.size();
    d.max_page_size = s.max_page;
    for (const auto& p : s.pages) d.pages.push_back({p.packed, p.unpacked});
    map.sections.push_back(std::move(d));
  }
  return map;
}

std::expected<r2004::PagedSections, std::string> read_paged_sections(std::span<const std::uint8_t> file) {
  auto c = read_container(file);
  if (!c) return std::unexpected(c.error());
  r2004::PagedSections out;
  out.container.version = DwgFileVersion::R2007;
  out.container.maintenance = c->maintenance;
  out.container.code_page = c->code_page;
  out.container.security_flags = c->security_flags;
  // The header's codewords verified (a damaged one fails the read above), and each
  // data page's checksum as its section is read; the 64-bit CRCs are not checked.
  out.container.header_crc_ok = true;
  auto take = [&](std::string_view name, std::vector<std::uint8_t>& into, bool required) -> std::expected<void, std::string> {
    const SectionInfo* s = c->section(name);
    if (!s) {
      if (!required) return {};
      return std::unexpected(fmt::format("the DWG file has no {} section", name));
    }
    auto bytes = read_section(file, *c, *s);
    if (!bytes) return std::unexpected(bytes.error());
    into = std::move(*bytes);
    return {};
  };
  for (auto [name, into, required] : {std::tuple{"AcDb:Header", &out.header, true},
                                      std::tuple{"AcDb:Classes", &out.classes, false},
                                      std::tuple{"AcDb:Handles", &out.handles, true},
                                      std::tuple{"AcDb:AcDbObjects", &out.objects, true},
                                      std::tuple{"AcDb:Template", &out.template_bytes, false}})
    if (auto r = take(name, *into, required); !r) return std::unexpected(r.error());
  return out;
}

}  // namespace quodra::dwg::r2007
