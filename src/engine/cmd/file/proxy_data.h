// Questions about content a drawing keeps without modelling it: which class a proxy
// names, whether it carries its own data, and which modeler entities lack a record in
// the kept ACIS data store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/store_walks.h"
#include "dwg/codec/dwg_codec.h"

namespace quodra::engine {

/// Type name (upper case where the helper says so) to a saturating count, byte order.
using TypeCounts = std::map<std::string, std::uint64_t>;
void add_saturating(TypeCounts& counts, const std::string& name);

/// The names of the CLASS records of the file read, in file order, by which proxies
/// name their classes (none without a proxy).
std::vector<std::string> class_names(const doc::Drawing& drawing);
using doc::proxy_class_name;
using doc::proxy_has_data;
using doc::acis_record_handles;
using doc::split_kept_pairs_into_records;
/// The type name and groups of an entity kept as another program's record: an unknown
/// entity, or a region still as its modeler record was read.
struct KeptModelerRecord {
  std::string_view type;
  std::span<const doc::RawTag> tags;
};
std::optional<KeptModelerRecord> kept_modeler_record(const doc::EntityKind& kind);
TypeCounts count_acis_less_solids(const doc::Drawing& drawing);
/// The DWG version of the record a proxy object keeps as it was read (its groups 95 and
/// 70 outside 102 groups, before its extended data); none for another proxy.
std::optional<dwg::DwgFileVersion> kept_record_version(std::span<const doc::RawTag> tags);
/// A proxy object with a class that keeps no record of a DWG version (such a record is
/// written back by a save of its own version only), or a proxy entity with a class and
/// custom data.
bool drawing_has_proxy_data(const doc::Drawing& drawing);

/// Every entity of model space, each layout's paper space and every block definition
/// (name order); `skip_xref_blocks` passes over external-reference blocks.
template <class F>
void for_each_drawing_entity(const doc::Drawing& drawing, bool skip_xref_blocks, F&& f) {
  drawing.model.for_each(f);
  for (const doc::DrawingLayout& layout : drawing.layouts) layout.entities.for_each(f);
  for (const auto& [name, block] : drawing.blocks) {
    if (!block) continue;
    if (skip_xref_blocks && (block->xref_path || name.find('|') != std::string::npos)) continue;
    block->entities.for_each(f);
  }
}

}  // namespace quodra::engine
