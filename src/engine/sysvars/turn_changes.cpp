/*
 * Compares two drawings and sums up the difference as object handles plus the names of the
 * collections that differ, then turns that summary into JSON and back. Objects are matched by
 * handle over model space and the layouts together, so the unmatched ones can be told apart as
 * added or erased only after every space has been walked. Collections are compared whole through
 * one fixed table, which also decides which names survive when a stored summary is read. Writing
 * and reading share one cap on list length and one hexadecimal handle form.
 */
#include "engine/sysvars/turn_changes.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/record_equality.h"
#include "engine/forms/entity_names.h"

namespace quodra::engine {

using Json = nlohmann::json;

namespace {

// Bounds the lists both when written and when read back; elements of a stored list past this count
// are not even checked.
constexpr std::size_t kListLimit = 100000;

// Matches entities over several calls of pair(). An unmatched entity waits in its own side's map
// until its handle turns up on the other side; each side looks in the other's map before storing,
// so no handle waits in both. What still waits after the last pair() was erased (before_left) or
// added (after_left). Modified handles go straight into out, which must outlive the walk.
struct Walk {
  TurnChanges& out;
  std::unordered_map<std::uint64_t, doc::SharedEntity> before_left, after_left;

  void compare(const doc::SharedEntity& a, const doc::SharedEntity& b) {
    // An entity shared by both drawings is settled by the pointer test, without the deeper
    // comparison. Separate objects with equal content also count as unmodified.
    if (a != b && !doc::entity_eq(*a, *b)) out.modified.push_back(a->handle.value);
  }
  void before_one(const doc::SharedEntity& a) {
    if (auto it = after_left.find(a->handle.value); it != after_left.end()) {
      compare(a, it->second);
      after_left.erase(it);
    } else {
      before_left.emplace(a->handle.value, a);
    }
  }
  void after_one(const doc::SharedEntity& b) {
    if (auto it = before_left.find(b->handle.value); it != before_left.end()) {
      compare(it->second, b);
      before_left.erase(it);
    } else {
      after_left.emplace(b->handle.value, b);
    }
  }
  // A null store counts as empty, so a layout found on one side only sends its entities through
  // the maps, where another space can still claim them.
  void pair(const doc::EntityStore* a, const doc::EntityStore* b) {
    std::vector<doc::SharedEntity> xs, ys;
    auto gather = [](const doc::EntityStore* s, std::vector<doc::SharedEntity>& v) {
      if (s)
        for (const doc::SharedChunk& c : s->chunks())
          for (const doc::SharedEntity& e : c->entities) v.push_back(e);
    };
    gather(a, xs);
    gather(b, ys);
    std::size_t i = 0, j = 0;
    // Equal handles at both heads never touch the maps, so unchanged stores pass in step. With
    // before [1, 2] and after [9, 1, 2], 1 and 9 are set aside, then 2 is set aside while the
    // later 1 finds its partner, and the remaining 2 finds its own; only 9 is left, as added.
    while (i < xs.size() && j < ys.size()) {
      if (xs[i]->handle == ys[j]->handle) {
        compare(xs[i++], ys[j++]);
      } else {
        before_one(xs[i++]);
        after_one(ys[j++]);
      }
    }
    while (i < xs.size()) before_one(xs[i++]);
    while (j < ys.size()) after_one(ys[j++]);
  }
};

// The pointer leads into d, so it is good only while d and its layouts stay unchanged.
const doc::EntityStore* layout_store(const doc::Drawing& d, const std::string& name) {
  for (const doc::DrawingLayout& l : d.layouts)
    if (l.name == name) return &l.entities;
  return nullptr;
}

// Steps through both collections together, so equal keys must come up in the same order on both
// sides. Edits inside a block show up only here, because the walk over entities does not enter
// block definitions.
bool blocks_equal(const doc::Drawing& a, const doc::Drawing& b) {
  if (a.blocks.size() != b.blocks.size()) return false;
  for (auto ia = a.blocks.begin(), ib = b.blocks.begin(); ia != a.blocks.end(); ++ia, ++ib) {
    if (ia->first != ib->first) return false;
    if (ia->second == ib->second) continue;
    // Two null definitions were already equal above, so a null here means that just one side has a
    // definition.
    if (!ia->second || !ib->second) return false;
    const doc::BlockDefinition &x = *ia->second, &y = *ib->second;
    if (x.name != y.name || !doc::entity_store_eq(x.entities, y.entities) || x.constraints != y.constraints ||
        x.parameters != y.parameters || x.description != y.description || x.xref_path != y.xref_path ||
        x.array != y.array || x.base_point != y.base_point || x.annotative != y.annotative ||
        x.overlay != y.overlay || x.anonymous != y.anonymous || x.explodable != y.explodable ||
        x.scale_uniformly != y.scale_uniformly || x.xref_status != y.xref_status || x.units != y.units)
      return false;
  }
  return true;
}

// Layouts are compared by position, so swapping two of them is a difference. Their entities are
// left out because Walk reports those by handle.
bool layouts_equal(const doc::Drawing& a, const doc::Drawing& b) {
  if (a.model_page_setup != b.model_page_setup || a.current_layout != b.current_layout) return false;
  if (a.layouts.size() != b.layouts.size()) return false;
  for (std::size_t i = 0; i < a.layouts.size(); ++i) {
    const doc::DrawingLayout &x = a.layouts[i], &y = b.layouts[i];
    if (x.name != y.name || x.tab_order != y.tab_order || x.page_setup_name != y.page_setup_name ||
        !(x.plot_settings == y.plot_settings) || !(x.paper_view == y.paper_view))
      return false;
  }
  return true;
}

// The drawing's collections a turn may change, each with the test that they are the
// same in two drawings; a turn's summary names those that differ, in this order.
struct TableDiff {
  std::string_view name;
  bool (*same)(const doc::Drawing&, const doc::Drawing&);
};
// The names end up in stored summaries and are matched again on reading, so renaming a row drops
// the old name from summaries already written. Moving a row changes the order of the output.
constexpr TableDiff DRAWING_TABLE_DIFFS[] = {
    {"layers", [](const doc::Drawing& a, const doc::Drawing& b) { return a.layers == b.layers; }},
    {"linetypes", [](const doc::Drawing& a, const doc::Drawing& b) { return a.linetypes == b.linetypes; }},
    {"text_styles", [](const doc::Drawing& a, const doc::Drawing& b) { return a.text_styles == b.text_styles; }},
    {"dim_styles", [](const doc::Drawing& a, const doc::Drawing& b) { return a.dim_styles == b.dim_styles; }},
    {"mleader_styles", [](const doc::Drawing& a, const doc::Drawing& b) { return a.mleader_styles == b.mleader_styles; }},
    {"table_styles", [](const doc::Drawing& a, const doc::Drawing& b) { return a.table_styles == b.table_styles; }},
    {"mline_styles", [](const doc::Drawing& a, const doc::Drawing& b) { return a.mline_styles == b.mline_styles; }},
    {"blocks", &blocks_equal},
    {"layouts", &layouts_equal},
    {"page_setups", [](const doc::Drawing& a, const doc::Drawing& b) { return a.page_setups == b.page_setups; }},
    {"views", [](const doc::Drawing& a, const doc::Drawing& b) { return a.views == b.views; }},
    {"vports", [](const doc::Drawing& a, const doc::Drawing& b) { return a.vports == b.vports; }},
    {"ucss", [](const doc::Drawing& a, const doc::Drawing& b) { return a.ucss == b.ucss; }},
    {"layer_states", [](const doc::Drawing& a, const doc::Drawing& b) { return a.layer_states == b.layer_states; }},
    {"groups", [](const doc::Drawing& a, const doc::Drawing& b) { return a.groups == b.groups; }},
    {"plot_style_tables", [](const doc::Drawing& a, const doc::Drawing& b) { return a.plot_style_tables == b.plot_style_tables; }},
    {"plot_style_names", [](const doc::Drawing& a, const doc::Drawing& b) { return a.plot_style_names == b.plot_style_names; }},
    {"scales", [](const doc::Drawing& a, const doc::Drawing& b) { return a.scales == b.scales; }},
    {"constraints", [](const doc::Drawing& a, const doc::Drawing& b) { return a.constraints == b.constraints; }},
    {"parametric", [](const doc::Drawing& a, const doc::Drawing& b) { return a.parametric == b.parametric; }},
    {"header", [](const doc::Drawing& a, const doc::Drawing& b) { return a.header == b.header; }},
};

std::vector<std::string> table_diffs(const doc::Drawing& a, const doc::Drawing& b) {
  std::vector<std::string> out;
  for (const TableDiff& t : DRAWING_TABLE_DIFFS)
    if (!t.same(a, b)) out.emplace_back(t.name);
  return out;
}

// Uppercase without padding or prefix: 6719 becomes "1A3F".
std::string hex(std::uint64_t h) { return fmt::format("{:X}", h); }


// The digit check comes before stoull, which would itself accept leading spaces, a sign or "0x".
// Sixteen hexadecimal digits fill 64 bits, so the conversion cannot overflow. Lowercase digits are
// accepted too.
std::optional<std::uint64_t> handle_of(const Json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string& t = v.get_ref<const std::string&>();
  if (t.empty() || t.size() > 16 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  return std::stoull(t, nullptr, 16);
}

// One bad handle rejects the whole list. Order and duplicates stay as stored; nothing is sorted
// here.
std::optional<std::vector<std::uint64_t>> handles_of(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < std::min(list.size(), kListLimit); ++i) {
    auto h = handle_of(list[i]);
    if (!h) return std::nullopt;
    out.push_back(*h);
  }
  return out;
}

}  // namespace

TurnChanges assistant_turn_changes(const DrawingPtr& before, const DrawingPtr& after) {
  TurnChanges out;
  // A missing state or the very same drawing gives an empty summary.
  if (!before || !after || before == after) return out;
  const doc::Drawing &a = *before, &b = *after;
  Walk walk{out, {}, {}};
  walk.pair(&a.model, &b.model);
  for (const doc::DrawingLayout& l : a.layouts) walk.pair(&l.entities, layout_store(b, l.name));
  // Layouts that exist only afterwards are walked last. A renamed layout thus finds its objects
  // waiting from the loop above, and they are not reported as added and erased.
  for (const doc::DrawingLayout& l : b.layouts)
    if (!layout_store(a, l.name)) walk.pair(nullptr, &l.entities);
  for (auto& [h, e] : walk.after_left) out.added.push_back(h);
  std::vector<doc::SharedEntity> erased;
  erased.reserve(walk.before_left.size());
  for (auto& [h, e] : walk.before_left) erased.push_back(e);
  // The records are made from the entities of the earlier drawing, since the later one no longer
  // holds them.
  out.erased = change_records_of(erased);
  // The maps iterate in no fixed order and modified follows the order of the walk, so sorting is
  // what makes equal inputs give equal summaries.
  std::sort(out.added.begin(), out.added.end());
  std::sort(out.modified.begin(), out.modified.end());
  std::sort(out.erased.begin(), out.erased.end(), [](const auto& x, const auto& y) { return x.handle < y.handle; });
  out.tables = table_diffs(a, b);
  return out;
}

std::vector<ErasedObject> change_records_of(std::span<const doc::SharedEntity> entities) {
  std::vector<ErasedObject> out;
  out.reserve(entities.size());
  for (const doc::SharedEntity& e : entities)
    out.push_back({e->handle.value, std::string(entity_display_name(e->kind)), e->common.layer});
  return out;
}

Json change_records_json(const std::vector<ErasedObject>& records, std::size_t limit) {
  Json out = Json::array();
  for (std::size_t i = 0; i < std::min(records.size(), limit); ++i)
    out.push_back(Json{{"handle", hex(records[i].handle)}, {"layer", records[i].layer}, {"type", records[i].type}});
  return out;
}

std::optional<std::vector<ErasedObject>> change_records_from_json(const Json& list, std::size_t limit) {
  if (!list.is_array()) return std::nullopt;
  std::vector<ErasedObject> out;
  for (std::size_t i = 0; i < std::min(list.size(), limit); ++i) {
    const Json& e = list[i];
    // The key must be known to exist before the const operator[] is used, hence contains() first.
    // A missing or malformed handle leaves h empty, and the next test then stops before it looks
    // at the other keys.
    auto h = e.is_object() && e.contains("handle") ? handle_of(e["handle"]) : std::nullopt;
    if (!h || !e.contains("type") || !e["type"].is_string() || !e.contains("layer") || !e["layer"].is_string())
      return std::nullopt;
    out.push_back({*h, e["type"].get<std::string>(), e["layer"].get<std::string>()});
  }
  return out;
}

Json assistant_changes_json(const TurnChanges& c) {
  Json added = Json::array(), modified = Json::array();
  for (std::size_t i = 0; i < std::min(c.added.size(), kListLimit); ++i) added.push_back(hex(c.added[i]));
  for (std::size_t i = 0; i < std::min(c.modified.size(), kListLimit); ++i) modified.push_back(hex(c.modified[i]));
  // The counts come from the full vectors, not from the cut arrays, so a reader can tell that a
  // list was cut.
  return Json{{"added", std::move(added)},
              {"counts", {{"added", c.added.size()}, {"erased", c.erased.size()}, {"modified", c.modified.size()}}},
              {"erased", change_records_json(c.erased, kListLimit)},
              {"modified", std::move(modified)},
              {"tables", c.tables}};
}

// "counts" is neither required nor read; the lengths of the lists read back stand in for it when
// the result is written again.
std::optional<TurnChanges> assistant_changes_from_json(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  for (const char* key : {"erased", "tables", "added", "modified"})
    if (!v.contains(key)) return std::nullopt;
  TurnChanges c;
  auto added = handles_of(v["added"]);
  auto modified = handles_of(v["modified"]);
  // The array tests matter because the JSON library iterates a single value as if it were a list
  // of one, so a bare "layers" would otherwise pass as a list of tables.
  if (!added || !modified || !v["erased"].is_array() || !v["tables"].is_array()) return std::nullopt;
  c.added = std::move(*added);
  c.modified = std::move(*modified);
  auto erased = change_records_from_json(v["erased"], kListLimit);
  if (!erased) return std::nullopt;
  c.erased = std::move(*erased);
  for (const Json& t : v["tables"])
    if (!t.is_string()) return std::nullopt;
  // Going through the fixed rows on the outside restores their order, drops unknown names and,
  // with the break, repeated ones: ["blocks", "foo", "layers", "layers"] gives layers, blocks.
  for (const TableDiff& row : DRAWING_TABLE_DIFFS)
    for (const Json& t : v["tables"])
      if (t == row.name) {
        c.tables.emplace_back(row.name);
        break;
      }
  return c;
}

}  // namespace quodra::engine
