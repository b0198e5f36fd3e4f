// BLOCKS section reader and the block definitions built from it after the layouts, with
// the extension dictionaries of blocks kept for the writer.
#include "io/dxf_read/blocks.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/array_layout.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "io/dxf_read/entity_walk.h"
#include "io/dxf_read/object_head.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/retained_objects.h"

namespace quodra::io {

std::optional<std::string> record_xdictionary(DxfPairs record) {
  std::optional<std::string> x = dxf_object_head(record).xdictionary;
  if (x && (x->empty() || *x == "0")) x.reset();
  return x;
}

bool extension_dictionary_worth_keeping(const doc::StoredObject& dictionary) {
  // A dictionary of nothing but entries made again is left to the writer; an empty one
  // is kept, as the record's handle that other records' extended data name (the block a
  // dynamic block's anonymous forms point back to) travels with it.
  const std::vector<doc::RawTag>& tags = dictionary.tags;
  bool entries = false;
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 3 && (tags[i + 1].code == 350 || tags[i + 1].code == 360)) {
      entries = true;
      if (!is_regenerated_entry_name(tags[i].value)) return true;
    }
  return !entries;
}

void keep_block_xdictionaries(doc::Drawing& d, const DxfReadContext& ctx) {
  if (!ctx.block_record_xdata.empty()) {
    doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
    for (const auto& [name, tags] : ctx.block_record_xdata)
      if (doc::block_by_name(d, name)) doc::set_block_record_xdata(kept, name, tags);
  }
  if (ctx.block_xdictionaries.empty() || !d.objects) return;
  std::unordered_map<std::uint64_t, const doc::StoredObject*> dictionaries;
  for (const doc::StoredObject& o : d.objects->dictionaries)
    if (o.handle.value != 0) dictionaries.emplace(o.handle.value, &o);
  std::map<std::string, doc::Handle> kept;
  for (const auto& [name, key] : ctx.block_xdictionaries) {
    auto h = doc::parse_hex_handle(key);
    if (!h || h->value == 0) continue;
    auto it = dictionaries.find(h->value);
    if (it == dictionaries.end()) continue;
    if (extension_dictionary_worth_keeping(*it->second)) kept.emplace(name, *h);
  }
  if (kept.empty()) return;
  doc::drawing_objects_make_mut(d.objects).block_xdictionaries = std::move(kept);
}

bool is_paper_block_key(std::string_view upper) { return upper.size() >= 12 && upper.substr(0, 12) == "*PAPER_SPACE"; }

std::vector<ParsedBlock> read_blocks_section(DxfPairs pairs, doc::Drawing& d, DxfReadContext& ctx,
                                             std::map<std::string, std::uint64_t>& skipped_records) {
  std::vector<PositionedRecord> records = split_records_with_positions(pairs);
  for (const auto& r : records) {
    if (r.type != "BLOCK") continue;
    if (pair_int_or(r.pairs, 70, 0) & 4)
      ctx.xref_paths[base::ascii_to_upper(pair_text_or(r.pairs, 2, ""))] = pair_text_or(r.pairs, 1, "");
  }
  std::vector<ParsedBlock> out;
  std::uint64_t unplaced = 0;
  std::size_t i = 0;
  while (i < records.size()) {
    const auto& r = records[i];
    if (r.type == "ENDBLK") {
      ++i;
      continue;
    }
    if (r.type != "BLOCK") {
      unplaced = sat_add(unplaced, 1);
      ++i;
      continue;
    }
    ParsedBlock b;
    b.name = pair_text_or(r.pairs, 2, "");
    // The block record's dictionary wins; a BLOCK record's own stands in without one.
    if (auto x = record_xdictionary(r.pairs); x && ctx.block_xdictionaries.size() < 1'000'000)
      ctx.block_xdictionaries.emplace(base::ascii_to_upper(b.name), std::move(*x));
    b.description = pair_text_or(r.pairs, 4, "");
    b.base_point = pair_point(r.pairs, 10);
    b.flags = pair_int_or(r.pairs, 70, 0);
    // A block whose ENDBLK is missing ends where the next one begins, rather than taking
    // that block and its entities in.
    std::size_t end = i + 1;
    while (end < records.size() && records[end].type != "ENDBLK" && records[end].type != "BLOCK") ++end;
    if (end == records.size() || records[end].type != "ENDBLK")
      ctx.warnings.push_back(fmt::format("DXF: the block \"{}\" has no ENDBLK; it was taken to end {}", b.name,
                                         end == records.size() ? "with the BLOCKS section" : "where the next block begins"));
    std::vector<PositionedRecord> body(records.begin() + std::ptrdiff_t(i + 1), records.begin() + std::ptrdiff_t(end));
    b.entities = read_entity_section(body, d, ctx, unplaced);
    out.push_back(std::move(b));
    i = end < records.size() && records[end].type == "ENDBLK" ? end + 1 : end;
  }
  if (unplaced > 0) skipped_records["BLOCKS"] = sat_add(skipped_records["BLOCKS"], unplaced);
  return out;
}

void build_block_definitions(doc::Drawing& d, std::vector<ParsedBlock> blocks, DxfReadContext& ctx,
                             const LayoutTargets& targets) {
  for (auto& b : blocks) {
    std::string upper = base::ascii_to_upper(b.name);
    if (upper == "*MODEL_SPACE") {
      for (auto& pe : b.entities) {
        doc::ensure_layer(d, pe.entity->common.layer);
        doc::store_upsert_entity(d.model, std::move(pe.entity));
      }
      continue;
    }
    if (is_paper_block_key(upper)) {
      auto it = targets.layout_of_block.find(upper);
      const std::string& name = it != targets.layout_of_block.end() ? it->second : targets.default_paper_layout;
      for (auto& l : d.layouts)
        if (l.name == name) {
          for (auto& pe : b.entities) doc::store_upsert_entity(l.entities, std::move(pe.entity));
          break;
        }
      continue;
    }
    if (ctx.table_block_names.contains(upper)) continue;
    doc::BlockDefinition def = doc::new_block_definition(b.name);
    def.description = b.description;
    def.base_point = b.base_point;
    if (auto it = ctx.block_record_options.find(upper); it != ctx.block_record_options.end()) {
      def.explodable = it->second.explodable;
      def.units = it->second.insertion_units;
      def.scale_uniformly = it->second.scalable;
    }
    if (b.flags & 4) {
      def.xref_path = std::string();
      def.overlay = b.flags & 8;
    } else {
      for (auto& pe : b.entities) doc::store_upsert_entity(def.entities, std::move(pe.entity));
    }
    // Parameters hold only while the block still shows their items: a block another
    // program edited stays a plain block. The block names are read back from the item
    // references, as anonymous names are not kept by every file form (a DWG names them anew).
    if (auto it = ctx.block_arrays.find(upper); it != ctx.block_arrays.end()) {
      doc::ArrayParams params = it->second;
      if (doc::sync_array_from_block(params, def.entities)) def.array = std::move(params);
    }
    if (auto it = ctx.xref_paths.find(upper); it != ctx.xref_paths.end()) {
      def.xref_path = it->second;
      ctx.xref_paths.erase(it);
    }
    d.blocks[b.name] = std::make_shared<const doc::BlockDefinition>(std::move(def));
  }
}

}  // namespace quodra::io
