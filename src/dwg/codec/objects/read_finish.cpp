// Finishing a read: block fields onto BLOCK entities, snap and grid into the header.
#include "dwg/codec/objects/read_finish.h"

#include "base/ascii.h"
#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/objects/object_fields.h"

namespace quodra::dwg {

namespace {

using dxf::DxfPair;

bool has_variable(const DwgDocument& doc, std::string_view name) {
  for (const auto& p : doc.header)
    if (p.code == 9 && base::ascii_iequal(obj::pair_string(p), name)) return true;
  return false;
}

// The header variables of the *Active viewport configuration's snap and grid.
void add_snap_and_grid(DwgDocument& doc) {
  const DwgObject* active = nullptr;
  for (const auto& o : doc.objects)
    if (o.type == "VPORT" && base::ascii_iequal(record_name(o), "*Active")) {
      active = &o;
      break;
    }
  if (!active) return;
  obj::View s = obj::View(active->pairs).sub("AcDbViewportTableRecord");
  struct Row {
    const char* name;
    std::int32_t code;
  };
  std::vector<DxfPair> added;
  for (const Row& r : {Row{"$SNAPBASE", 13}, Row{"$SNAPUNIT", 14}, Row{"$GRIDUNIT", 15}}) {
    if (has_variable(doc, r.name) || !s.has(r.code)) continue;
    added.push_back(DxfPair::text(9, r.name));
    added.push_back(DxfPair::real(10, s.real(r.code)));
    added.push_back(DxfPair::real(20, s.real(r.code + 10)));
  }
  // They follow the limits, where DXF files have them.
  std::size_t at = doc.header.size();
  for (std::size_t i = 0; i < doc.header.size(); ++i) {
    if (doc.header[i].code != 9 || !base::ascii_iequal(obj::pair_string(doc.header[i]), "$LIMMAX")) continue;
    at = i + 1;
    while (at < doc.header.size() && doc.header[at].code != 9) ++at;
    break;
  }
  doc.header.insert(doc.header.begin() + std::ptrdiff_t(at), added.begin(), added.end());
}

}  // namespace

void finish_read_document(DwgDocument& doc, std::uint64_t active_paper_space) {
  attach_block_record_fields(doc, active_paper_space);
  add_snap_and_grid(doc);
  entities::restore_shape_names(doc);
}

}  // namespace quodra::dwg
