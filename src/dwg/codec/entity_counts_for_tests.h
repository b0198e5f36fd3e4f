// For the tests that compare a read DWG with its DXF twin: entities counted by layout and
// type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "base/ascii.h"
#include "dwg/codec/document.h"
#include "dwg/codec/records/kept_records.h"
#include "dxf/pair.h"

namespace quodra::dwg {

/// Layouts are named by their block record (by the BLOCK entity when the record is
/// undecoded), as handles differ between files; the other blocks' entities count
/// together, as anonymous blocks are named anew on each save; sub-entities are left to
/// their parents; an entity kept as read (a proxy of its record) counts as its own type.
/// `decoded_only` leaves undecoded entities out.
inline std::map<std::pair<std::string, std::string>, int> entity_counts(const DwgDocument& doc,
                                                                        bool decoded_only = false) {
  std::map<std::uint64_t, std::string> block_names;
  for (const auto& o : doc.objects) {
    if (o.type != "BLOCK") continue;
    const DwgObject* rec = doc.object(o.owner);
    if (rec && !record_name(*rec).empty()) block_names[o.owner] = base::ascii_to_upper(record_name(*rec));
    else if (const auto* p = find_pair(o, 2)) block_names[o.owner] = base::ascii_to_upper(dxf::pair_value_to_string(*p));
  }
  std::map<std::pair<std::string, std::string>, int> out;
  for (const auto& o : doc.objects) {
    if (!o.is_entity || o.type == "VERTEX" || o.type == "ATTRIB" || o.type == "SEQEND") continue;
    if (decoded_only && o.undecoded()) continue;
    std::string block = block_names[o.owner];
    if (!block.starts_with("*MODEL_SPACE") && !block.starts_with("*PAPER_SPACE")) block = "(blocks)";
    ++out[{block, o.type == "ACAD_PROXY_ENTITY" ? kept_record_name(doc, o) : o.type}];
  }
  return out;
}

}  // namespace quodra::dwg
