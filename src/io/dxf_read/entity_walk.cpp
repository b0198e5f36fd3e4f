// Entity-section walk: records to placed entities, with attribute and vertex sequences,
// handle settlement and renumbering of duplicate handles.
#include "io/dxf_read/entity_walk.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/ascii.h"
#include "doc/entity/record_pool.h"

#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/hatch_edges.h"
#include "io/dxf_read/mleader_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/record_extension.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {

// The program's table data: its extended data holds the marker "TABLE" (as written).
bool has_program_table_data(DxfPairs pairs) {
  std::string scratch;
  for (const auto& p : xdata_for_app(pairs, kProgramApp))
    if (p.code == 1000 && pair_text(p, scratch) == "TABLE") return true;
  return false;
}

}  // namespace

doc::Handle take_seed_handle(doc::Drawing& d) {
  doc::Handle h{d.handle_seed};
  if (d.handle_seed != UINT64_MAX) ++d.handle_seed;
  return h;
}

namespace {

// Extended data of other applications, kept with the entity for the writer; the
// program's own groups are rebuilt from the model when it writes.
void keep_foreign_xdata(std::string_view type, DxfPairs pairs, doc::Common& common) {
  if (!has_code(pairs, 1001)) return;
  std::vector<doc::RawTag> kept = foreign_xdata(type, pairs, ExtensionForm::Entity);
  common.set_xdata(base::ThinVec<doc::RawTag>(std::move(kept)));
}

// The extension dictionary, reactors, colour book name and leading pairs of the record,
// in the form the drawing keeps them; empty when it has none.
std::vector<doc::RawTag> entity_extension(std::string_view type, DxfPairs pairs, bool held_raw) {
  RecordExtension e = read_record_extension(type, pairs, ExtensionForm::Entity, held_raw);
  e.xdata.clear();  // the entity holds it
  return e.empty() ? std::vector<doc::RawTag>{} : record_extension_tags(e);
}

// Handles of the further column texts that an MTEXT of older files lists in its
// "ACAD" block between ACAD_MTEXT_COLUMNS_BEGIN and ACAD_MTEXT_COLUMNS_END.
std::vector<std::uint64_t> linked_column_handles(DxfPairs pairs) {
  std::vector<std::uint64_t> out;
  DxfPairs acad = xdata_for_app(pairs, "ACAD");
  std::string scratch;
  bool in = false;
  for (const auto& p : acad) {
    if (p.code == 1000) {
      std::string_view t = pair_text(p, scratch);
      if (t == "ACAD_MTEXT_COLUMNS_BEGIN") in = true;
      else if (t == "ACAD_MTEXT_COLUMNS_END") break;
    } else if (in && p.code == 1005 && out.size() < 1000) {
      if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(p, scratch)))) out.push_back(h->value);
    }
  }
  return out;
}

// The column texts of older files are separate MTEXT records; the model holds one text
// with column breaks, so their contents join the first column and the records go.
void join_linked_columns(std::vector<PlacedEntity>& out,
                         const std::vector<std::pair<std::size_t, std::vector<std::uint64_t>>>& links) {
  if (links.empty()) return;
  std::unordered_map<std::uint64_t, std::size_t> by_handle;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].entity->kind.is<doc::MText>()) by_handle.emplace(out[i].entity->handle.value, i);
  std::vector<bool> drop(out.size(), false);
  for (const auto& [main, handles] : links) {
    auto* m = out[main].entity->kind.get_if<doc::MText>();
    if (!m || drop[main]) continue;
    for (auto h : handles) {
      auto it = by_handle.find(h);
      if (it == by_handle.end() || it->second == main || drop[it->second]) continue;
      const auto* col = out[it->second].entity->kind.get_if<doc::MText>();
      m->contents += "\\N";
      m->contents += col->contents;
      drop[it->second] = true;
    }
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!drop[i]) {
      if (w != i) out[w] = std::move(out[i]);
      ++w;
    }
  out.resize(w);
}

void settle(doc::Drawing& d, doc::Handle h) {
  if (h.value >= d.handle_seed && h.value < kTopHandles) d.handle_seed = h.value + 1;
}

// Record types whose entity comes from the record's own pairs alone: no records after
// them belong to them, and reading them changes nothing of the read's shared state.
// Asked twice of every record, once of them in the ordered stage: told by length first,
// so that a type is compared with a few names of its length only.
bool self_contained(std::string_view type) {
  switch (type.size()) {
    case 3: return type == "ARC" || type == "RAY";
    case 4: return type == "LINE" || type == "TEXT";
    case 5:
      return type == "POINT" || type == "XLINE" || type == "SOLID" || type == "TRACE" || type == "HATCH" ||
             type == "MTEXT" || type == "HELIX" || type == "MLINE" || type == "IMAGE";
    case 6: return type == "CIRCLE" || type == "3DFACE" || type == "ATTDEF" || type == "SPLINE" || type == "LEADER";
    case 7: return type == "ELLIPSE" || type == "WIPEOUT";
    case 9: return type == "TOLERANCE";
    case 10: return type == "LWPOLYLINE";
    default: return false;
  }
}

bool structure_mark(std::string_view type) {
  static constexpr std::string_view kMarks[] = {"SECTION", "ENDSEC", "TABLE", "ENDTAB", "BLOCK", "ENDBLK", "CLASS", "EOF"};
  return std::find(std::begin(kMarks), std::end(kMarks), type) != std::end(kMarks);
}

namespace {

// The record's own handle, or none: for no handle pair, a text that is not hexadecimal,
// 0 (the mark of an object that is no part of a drawing, which other readers refuse in
// a file) and a handle at the end of the range, which also sets `top`. Without one the
// entity takes a new handle.
std::optional<doc::Handle> record_handle(DxfPairs pairs, std::string& scratch, bool& top) {
  top = false;
  const auto* p5 = first_pair(pairs, 5);
  if (!p5) return std::nullopt;
  std::optional<doc::Handle> handle = doc::parse_hex_handle(pair_text(*p5, scratch));
  if (!handle || handle->value == 0) return std::nullopt;
  if (handle->value >= kTopHandles) {
    top = true;
    return std::nullopt;
  }
  return handle;
}

}  // namespace

PreparedRecord prepare_record(const PositionedRecord& r) {
  PreparedRecord out;
  std::string scratch;
  const std::optional<doc::Handle> handle = record_handle(r.pairs, scratch, out.top_handle);
  std::uint64_t no_cells = 0;  // no self-contained record holds table cells
  auto read = read_entity_record(r.type, r.pairs, no_cells);
  if (!read) return out;
  const auto* p67 = first_pair(r.pairs, 67);
  out.owner = record_owner_handle(r.pairs);
  out.placed.paper_space = p67 && dxf::pair_value_as_int(*p67) == 1;
  PlotStyleRef ps = entity_plot_style_ref(r.pairs);
  if (std::holds_alternative<PlotStyleRef::ByBlock>(ps.v)) read->first.set_plot_style("ByBlock");
  else if (auto* h = std::get_if<std::string>(&ps.v)) out.plot_style_handle = std::move(*h);
  keep_foreign_xdata(r.type, r.pairs, read->first);
  out.extension = entity_extension(r.type, r.pairs, read->second.is<doc::Unknown>());
  if (r.type == "MTEXT") out.column_links = linked_column_handles(r.pairs);
  out.numbered = handle.has_value();
  out.placed.entity = doc::new_entity_record(
      doc::Entity{handle.value_or(doc::Handle{}), std::move(read->first), std::move(read->second)});
  return out;
}

// Below this many records a run is read on the calling thread alone.
constexpr std::size_t kParallelRecords = 512;

}  // namespace

std::vector<PreparedRecord> EntityRecordReader::prepare(const std::vector<PositionedRecord>& records, bool parallel) {
  std::vector<PreparedRecord> out;
  prepare(records, parallel, out);
  return out;
}

void EntityRecordReader::prepare(const std::vector<PositionedRecord>& records, bool parallel, std::vector<PreparedRecord>& out) {
  out.clear();
  out.resize(records.size());
  auto prepare_range = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i != to; ++i)
      if (self_contained(records[i].type)) out[i] = prepare_record(records[i]);
  };
  if (!parallel || records.size() < kParallelRecords) {
    prepare_range(0, records.size());
    return;
  }
  // A few threads: the walk that takes the entities in order is soon the slower side.
  static tbb::task_arena arena(std::min(4, tbb::this_task_arena::max_concurrency()));
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size(), 256),
                      [&](const auto& range) { prepare_range(range.begin(), range.end()); });
  });
}

namespace {

// What a freshly read entity leaves to the end of the read, by its kind: a multileader's
// names by handle, a viewport's frozen layers given by name, a region whose outline
// the file does not give, a dimension's style overrides.
void complete_entity_from_record(DxfPairs pairs, std::optional<doc::Handle> handle, doc::EntityKind& geometry,
                                 DxfReadContext& ctx) {
  if (geometry.is<doc::MLeader>() && handle && ctx.pending_mleaders.size() < 1'000'000) {
    MultileaderData data = multileader_data_from_pairs(pairs);
    ctx.pending_mleaders.push_back({handle->value, data.style_handle, data.context_text_style_handle,
                                    data.context_block_handle, data.text_style_handle, data.block_handle,
                                    std::move(data.attributes)});
  }
  if (geometry.is<doc::Viewport>() && handle && ctx.viewports_frozen_by_name.size() < 1'000'000 &&
      viewport_freezes_by_name(pairs))
    ctx.viewports_frozen_by_name.insert(handle->value);
  if (const auto* rg = geometry.get_if<doc::Region>(); rg && !rg->modeler.empty() && rg->loops.empty())
    ctx.unread_region_outlines = sat_add(ctx.unread_region_outlines, 1);
  if (auto* dim = geometry.get_if<doc::Dimension>())
    if (auto o = dimension_overrides(pairs, handle, ctx)) dim->overrides = std::move(*o);
}

}  // namespace

void EntityRecordReader::add(const std::vector<PositionedRecord>& records, std::vector<PreparedRecord>& prepared,
                             doc::Drawing& d, DxfReadContext& ctx, std::uint64_t& skipped) {
  std::size_t cursor = 0;
  std::string scratch;
  while (cursor < records.size()) {
    const PositionedRecord& r = records[cursor];
    if (self_contained(r.type)) {
      PreparedRecord p = prepared.empty() ? prepare_record(r) : std::move(prepared[cursor]);
      ++cursor;
      if (!p.placed.entity) {
        if (r.type == "HATCH") skipped = sat_add(skipped, 1);
        continue;
      }
      if (p.top_handle) ctx.top_handles_renumbered = sat_add(ctx.top_handles_renumbered, 1);
      p.placed.owner = intern_owner(ctx, std::move(p.owner));
      if (p.plot_style_handle) plot_style_handles_.emplace_back(out_.size(), std::move(*p.plot_style_handle));
      if (p.numbered) settle(d, p.placed.entity->handle);
      else unnumbered_.push_back(out_.size());
      if (!p.column_links.empty()) column_links_.emplace_back(out_.size(), std::move(p.column_links));
      if (!p.extension.empty()) extensions_.emplace_back(out_.size(), std::move(p.extension));
      if (auto* hatch = p.placed.entity->kind.get_if<doc::Hatch>()) spend_curve_point_budget(*hatch, ctx.curve_point_budget);
      push(std::move(p.placed));
      continue;
    }
    const std::uint32_t owner = intern_owner(ctx, record_owner_handle(r.pairs));
    const auto* p67 = first_pair(r.pairs, 67);
    bool paper = p67 && dxf::pair_value_as_int(*p67) == 1;
    bool top_handle = false;
    const std::optional<doc::Handle> handle = record_handle(r.pairs, scratch, top_handle);
    ++cursor;
    std::vector<doc::EntityKind> further;
    std::optional<std::pair<doc::Common, doc::EntityKind>> read;
    if (r.type == "VERTEX" || r.type == "ATTRIB") {
      skipped = sat_add(skipped, 1);
      continue;
    }
    if (r.type == "SEQEND") continue;
    // The marks of a file's structure are no entities: one in the wrong place (a stray
    // ENDTAB, a BLOCK without its ENDBLK) is left out and counted, not kept to be
    // written back as an entity no reader takes.
    if (structure_mark(r.type)) {
      skipped = sat_add(skipped, 1);
      continue;
    }
    // A table draws its own block again when it is written: the one in the file goes.
    if (r.type == "ACAD_TABLE" && ctx.table_block_names.size() < 1'000'000) {
      if (const auto* p2 = first_pair(r.pairs, 2))
        ctx.table_block_names.insert(base::ascii_to_upper(base::trim_ascii(pair_text(*p2, scratch))));
      // A table of this program's carries its own style name and text height; only the
      // others take them from the style their handle names.
      if (handle && !has_program_table_data(r.pairs))
        ctx.pending_tables.push_back({handle->value, pair_text_or(r.pairs, 342, "")});
    }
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
      // Kept as read, so written back as read: a damaged one would spoil the file.
      if (read->second.is<doc::Unknown>())
        if (auto why = unsound_kept_record(r.type, r.pairs)) {
          note_unsound_record(ctx.unsound_records, r.type, std::move(*why));
          continue;
        }
      complete_entity_from_record(r.pairs, handle, read->second, ctx);
      if (r.type == "INSERT") {
        const auto* p66 = first_pair(r.pairs, 66);
        if (p66 && dxf::pair_value_as_int(*p66) == 1) {
          auto attribs = read_attrib_sequence(records, cursor);
          if (auto* ins = read->second.get_if<doc::Insert>()) ins->attribs = std::move(attribs);
        }
      }
    }
    // Plot style objects come at the end of a file: their names are looked up at the end.
    PlotStyleRef ps = entity_plot_style_ref(r.pairs);
    if (std::holds_alternative<PlotStyleRef::ByBlock>(ps.v)) read->first.set_plot_style("ByBlock");
    else if (auto* h = std::get_if<std::string>(&ps.v)) plot_style_handles_.emplace_back(out_.size(), std::move(*h));
    if (top_handle) ctx.top_handles_renumbered = sat_add(ctx.top_handles_renumbered, 1);
    doc::Handle h;
    if (handle) {
      h = *handle;
      settle(d, h);
    } else {
      unnumbered_.push_back(out_.size());
    }
    keep_foreign_xdata(r.type, r.pairs, read->first);
    if (read->second.is<doc::Dimension>()) keep_unmodelled_override_pairs(read->first);
    if (auto ext = entity_extension(r.type, r.pairs, read->second.is<doc::Unknown>()); !ext.empty())
      extensions_.emplace_back(out_.size(), std::move(ext));
    if (r.type == "MTEXT")
      if (auto links = linked_column_handles(r.pairs); !links.empty()) column_links_.emplace_back(out_.size(), std::move(links));
    PlacedEntity pe{owner, paper, doc::new_entity_record(doc::Entity{h, std::move(read->first), std::move(read->second)})};
    if (further.empty()) {
      push(std::move(pe));
    } else {
      doc::Common common = pe.entity->common;
      push(std::move(pe));
      for (auto& g : further) {
        unnumbered_.push_back(out_.size());
        push({owner, paper, doc::new_entity_record(doc::Entity{doc::Handle{}, common, std::move(g)})});
      }
    }
  }
}

// The record was just made and is still in the cache: its layer is noted here rather
// than in a later pass over all the scattered records. Nearly every entity is on the
// layer of the one before it, so the set is asked once per change of layer.
void EntityRecordReader::note_layer(const doc::SharedName& layer) {
  const std::string* text = &layer.str();
  if (text == last_layer_) return;
  last_layer_ = text;
  if (layer_seen_.insert(text).second) layers_used_.push_back(layer);
}

void EntityRecordReader::push(PlacedEntity pe) {
  note_layer(pe.entity->common.layer);
  const std::uint64_t h = pe.entity->handle.value;
  if (!out_.empty() && h <= last_handle_) handles_rising_ = false;
  last_handle_ = h;
  out_.push_back(std::move(pe));
}

std::vector<PlacedEntity> EntityRecordReader::finish(doc::Drawing& d, const DxfReadContext& ctx,
                                                     std::uint64_t walk_seed) {
  // In record order: an entity without a handle takes the seed as it stands when its
  // record is met, after the handles of the records before it have passed it.
  std::uint64_t seed = walk_seed;
  auto next = unnumbered_.begin();
  for (std::size_t i = 0; i < out_.size(); ++i) {
    doc::Handle& h = out_[i].entity->handle;
    if (next != unnumbered_.end() && *next == i) {
      ++next;
      h = doc::Handle{seed};
      if (seed != UINT64_MAX) ++seed;
    } else if (h.value >= seed && h.value < kTopHandles) {
      seed = h.value + 1;
    }
  }
  d.handle_seed = std::max(d.handle_seed, seed);
  for (auto& [i, handle] : plot_style_handles_)
    if (auto it = ctx.plot_style_name_handles.find(handle_key(handle)); it != ctx.plot_style_name_handles.end())
      out_[i].entity->common.set_plot_style(it->second);
  // Joining columns drops records: the extensions follow their entities, not positions.
  std::vector<std::pair<std::shared_ptr<doc::Entity>, std::vector<doc::RawTag>>> extensions;
  extensions.reserve(extensions_.size());
  for (auto& [i, tags] : extensions_) extensions.emplace_back(out_[i].entity, std::move(tags));
  const std::size_t before_join = out_.size();
  join_linked_columns(out_, column_links_);
  // A joined column's layer may be used by no other entity.
  if (out_.size() != before_join) {
    layers_used_.clear();
    layer_seen_.clear();
    last_layer_ = nullptr;
    for (const auto& pe : out_) note_layer(pe.entity->common.layer);
  }
  // Files almost never repeat a handle: handles rising in file order (as writers hand
  // them out) or else a sorted copy show that without hashing every entity; only when
  // one repeats do the later holders take new handles, in file order.
  // With every entity numbered in the file, the handles were seen as the entities came
  // (dropping joined columns keeps them rising); handles taken from the seed are not.
  const bool rising = (unnumbered_.empty() && handles_rising_) ||
                      std::adjacent_find(out_.begin(), out_.end(), [](const PlacedEntity& a, const PlacedEntity& b) {
                        return a.entity->handle.value >= b.entity->handle.value;
                      }) == out_.end();
  std::vector<std::uint64_t> sorted;
  if (!rising) {
    sorted.reserve(out_.size());
    for (const auto& e : out_) sorted.push_back(e.entity->handle.value);
    std::sort(sorted.begin(), sorted.end());
  }
  if (!rising && std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(out_.size());
    for (auto& e : out_) {
      if (!seen.insert(e.entity->handle.value).second) {
        e.entity->handle = take_seed_handle(d);
        seen.insert(e.entity->handle.value);
      }
    }
  }
  // The first record of a handle keeps its extension; handles settled above.
  if (!extensions.empty()) {
    doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
    for (auto& [entity, tags] : extensions)
      if (entity && entity->handle.value != 0 && kept.extension_data.size() < 1'000'000)
        kept.extension_data.emplace(entity->handle.value, std::move(tags));
  }
  unnumbered_.clear();
  handles_rising_ = true;
  plot_style_handles_.clear();
  column_links_.clear();
  extensions_.clear();
  return std::move(out_);
}

std::vector<PlacedEntity> read_entity_section(const std::vector<PositionedRecord>& records, doc::Drawing& d,
                                              DxfReadContext& ctx, std::uint64_t& skipped) {
  EntityRecordReader reader;
  const std::uint64_t seed = d.handle_seed;
  auto prepared = EntityRecordReader::prepare(records, true);
  reader.add(records, prepared, d, ctx, skipped);
  return reader.finish(d, ctx, seed);
}

}  // namespace quodra::io
