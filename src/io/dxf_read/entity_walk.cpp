// Entity-section walk: records to placed entities, with attribute and vertex sequences,
// handle settlement and renumbering of duplicate handles.
#include "io/dxf_read/entity_walk.h"

#include <unordered_set>

#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

doc::Handle take_seed_handle(doc::Drawing& d) {
  doc::Handle h{d.handle_seed};
  if (d.handle_seed != UINT64_MAX) ++d.handle_seed;
  return h;
}

namespace {
void settle(doc::Drawing& d, doc::Handle h) {
  if (h.value >= d.handle_seed) d.handle_seed = h.value == UINT64_MAX ? UINT64_MAX : h.value + 1;
}
}  // namespace

std::vector<PlacedEntity> read_entity_section(const std::vector<RecordView>& records, doc::Drawing& d,
                                              DxfReadContext& ctx, std::uint64_t& skipped) {
  std::vector<PlacedEntity> out;
  out.reserve(records.size());
  std::size_t cursor = 0;
  std::string scratch;
  while (cursor < records.size()) {
    const RecordView& r = records[cursor];
    auto owner = record_owner_handle(r.pairs);
    const auto* p67 = first_pair(r.pairs, 67);
    bool paper = p67 && dxf::pair_value_as_int(*p67) == 1;
    std::optional<doc::Handle> handle;
    if (const auto* p5 = first_pair(r.pairs, 5)) handle = doc::parse_hex_handle(pair_text(*p5, scratch));
    ++cursor;
    std::vector<doc::EntityKind> further;
    std::optional<std::pair<doc::Common, doc::EntityKind>> read;
    if (r.type == "VERTEX" || r.type == "ATTRIB") {
      skipped = sat_add(skipped, 1);
      continue;
    }
    if (r.type == "SEQEND") continue;
    if (r.type == "POLYLINE") {
      auto pl = read_old_polyline(records, cursor, r.pairs);
      if (!pl) {
        skipped = sat_add(skipped, 1);
        continue;
      }
      read.emplace(std::move(pl->common), std::move(pl->main));
      further = std::move(pl->further);
    } else {
      read = read_entity_record(r.type, r.pairs, ctx.table_cell_budget);
      if (!read) {
        if (r.type == "HATCH") skipped = sat_add(skipped, 1);
        continue;
      }
      if (r.type == "INSERT") {
        const auto* p66 = first_pair(r.pairs, 66);
        if (p66 && dxf::pair_value_as_int(*p66) == 1) {
          auto attribs = read_attrib_sequence(records, cursor);
          if (auto* ins = read->second.get_if<doc::Insert>()) ins->attribs = std::move(attribs);
        }
      }
    }
    if (auto ps = entity_plot_style_name(r.pairs, ctx)) read->first.plot_style = std::move(*ps);
    doc::Handle h;
    if (handle) {
      h = *handle;
      settle(d, h);
    } else {
      h = take_seed_handle(d);
    }
    PlacedEntity pe{owner, paper, doc::Entity{h, std::move(read->first), std::move(read->second)}};
    if (further.empty()) {
      out.push_back(std::move(pe));
    } else {
      doc::Common common = pe.entity.common;
      out.push_back(std::move(pe));
      for (auto& g : further) out.push_back({owner, paper, doc::Entity{take_seed_handle(d), common, std::move(g)}});
    }
  }
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(out.size());
  for (auto& e : out) {
    if (!seen.insert(e.entity.handle.value).second) {
      e.entity.handle = take_seed_handle(d);
      seen.insert(e.entity.handle.value);
    }
  }
  return out;
}

}  // namespace quodra::io
