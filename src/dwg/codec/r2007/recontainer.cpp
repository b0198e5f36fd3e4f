// A 2007 file from the sections a paged file of the 2004 family holds: the writer lays
// out its sections once for every paged version, and 2007 puts them in its own
// container.
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {

std::expected<std::vector<std::uint8_t>, std::string> from_paged_file(std::span<const std::uint8_t> paged) {
  auto c = r2004::read_container(paged);
  if (!c) return std::unexpected(c.error());
  r2004::ContainerOut out;
  out.version = DwgFileVersion::R2007;
  out.maintenance = c->maintenance;
  out.code_page = c->code_page;
  for (const auto& s : c->sections) {
    if (s.name.empty()) continue;
    auto data = r2004::read_section(paged, *c, s);
    if (!data) return std::unexpected(data.error());
    r2004::SectionOut o;
    o.name = s.name;
    o.data = std::move(*data);
    o.max_page_size = s.max_page_size;
    out.sections.push_back(std::move(o));
  }
  return r2007::write_container(out);
}

}  // namespace quodra::dwg::r2007
