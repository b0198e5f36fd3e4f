// The ACDSDATA section of the file read (modeler data of solids, regions and bodies),
// written back before EOF without the records of entities that are gone; a DWG file's
// data storage kept as read goes only into the text of a DWG save.
#include <unordered_set>

#include "base/ascii.h"
#include "dxf/kept_dwg_data_storage.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

// Handles compare by value, so "1a" and "1A" and "01A" name the same entity.
std::optional<std::uint64_t> handle_number(std::string_view text) {
  auto h = doc::parse_hex_handle(base::trim_ascii(text));
  return h ? std::optional<std::uint64_t>(h->value) : std::nullopt;
}

}  // namespace

bool acds_section_kept(const doc::Drawing& d, bool version_has_acds) {
  if (!version_has_acds || !d.objects) return false;
  auto it = d.objects->context_data.find("ACDSDATA");
  return it != d.objects->context_data.end() && !it->second.empty();
}

void write_acds_section(std::vector<FilePiece>& pieces, const doc::Drawing& d, bool version_has_acds, bool for_dwg) {
  if (!acds_section_kept(d, version_has_acds)) return;
  const std::vector<doc::RawTag>& kept = d.objects->context_data.find("ACDSDATA")->second;

  std::unordered_set<std::uint64_t> present;
  for (const auto& piece : pieces)
    for (const dxf::DxfPair& p : piece.pairs)
      if (p.code == 5)
        if (auto h = handle_number(dxf::pair_value_to_string(p))) present.insert(*h);

  std::vector<dxf::DxfPair> out;
  out.push_back(dxf::DxfPair::text(0, "SECTION"));
  out.push_back(dxf::DxfPair::text(2, "ACDSDATA"));
  std::size_t i = 0;
  for (; i < kept.size() && kept[i].code != 0; ++i) out.push_back(raw_pair_to_dxf_pair(kept[i]));
  std::size_t written_records = 0;
  while (i < kept.size()) {
    std::size_t end = i + 1;
    while (end < kept.size() && kept[end].code != 0) ++end;
    bool keep = true;
    const std::string_view type = base::trim_ascii(kept[i].value);
    if (type == dxf::kDwgDataStorageRecord) {
      // The DWG file's own section goes to a DWG save alone, which tells whether it fits.
      keep = for_dwg;
      if (keep) ++written_records;
    } else if (base::ascii_iequal(type, "ACDSRECORD")) {
      keep = false;
      for (std::size_t j = i; j < end; ++j)
        if (kept[j].code == 320) {
          auto h = handle_number(kept[j].value);
          keep = h && present.contains(*h);
          break;
        }
      if (keep) ++written_records;
    }
    if (keep)
      for (std::size_t j = i; j < end; ++j) out.push_back(raw_pair_to_dxf_pair(kept[j]));
    i = end;
  }
  // Schema records alone describe nothing.
  if (written_records == 0) return;
  out.push_back(dxf::DxfPair::text(0, "ENDSEC"));

  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    for (auto p = piece->pairs.rbegin(); p != piece->pairs.rend(); ++p)
      if (p->code == 0 && dxf::pair_value_to_string(*p) == "EOF") {
        auto at = p.base() - 1;
        piece->pairs.insert(at, std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
        return;
      }
  if (pieces.empty()) pieces.emplace_back();
  auto& last = pieces.back().pairs;
  last.insert(last.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
}

}  // namespace quodra::io
