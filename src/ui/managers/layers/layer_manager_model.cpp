/*
 * Prepares what the layer manager shows and asks for, without drawing anything or changing the
 * drawing. build_layer_manager_view is the centre: it collects the used layers, the linetypes and
 * the viewport's overrides, then copies, sorts and filters the layers into rows. The smaller
 * functions serve the cells, with labels, widths, colours and status text, or turn an edit into a
 * pending layer.set command.
 */
#include "ui/palettes/layers/layer_rows.h"
#include "ui/managers/layers/layer_manager_model.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/header_vars.h"
#include "engine/plotting/plot_style_names.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "text/unicode.h"
#include "ui/look/name_text.h"
#include "ui/look/translation.h"

namespace quodra::ui {

bool same_layer_name(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

// Returns lower-case names, so look-ups must fold theirs too. The limit counts entities over all
// stores together: with a limit of 5, 3 entities in the model leave 2 for the layouts. Layers used
// only beyond the limit are missing from the set.
std::unordered_set<std::string> scan_used_layers(const doc::Drawing& d, std::uint64_t limit) {
  std::unordered_set<std::string> used;
  std::uint64_t seen = 0;
  const doc::SharedName* last = nullptr;  // runs of one layer are common: fold each run once
  auto scan = [&](const doc::EntityStore& store) {
    for (const auto& chunk : store.chunks())
      for (const auto& e : chunk->entities) {
        // Leaves only the lambda; the stores that follow are still entered but stop at their first
        // entity.
        if (seen >= limit) return;
        ++seen;
        if (last && *last == e->common.layer) continue;
        last = &e->common.layer;
        used.insert(base::ascii_to_lower(e->common.layer));
      }
  };
  scan(d.model);
  for (const doc::DrawingLayout& l : d.layouts) scan(l.entities);
  // Contents of a block count as used whether or not the block is inserted anywhere.
  for (const auto& [name, block] : d.blocks)
    if (block) scan(block->entities);
  return used;
}

namespace {

// The rows in the order of their indices in `order`.
void reorder_layer_rows(std::vector<doc::Layer>& rows, std::span<const std::size_t> order) {
  std::vector<doc::Layer> ordered;
  ordered.reserve(rows.size());
  // Moves the rows out, so `order` must name each index exactly once; a repeated one would yield
  // an emptied layer.
  for (std::size_t i : order) ordered.push_back(std::move(rows[i]));
  rows = std::move(ordered);
}

}  // namespace

// Plain text order after folding case, so "Layer10" comes before "Layer2". Equal keys keep the
// drawing's order when ascending and are reversed with the rest when descending: b, A, a becomes
// A, a, b or b, a, A.
void sort_layer_rows(std::vector<doc::Layer>& rows, bool descending) {
  if (rows.size() >= 2) {
    // Each key once: thousands of layers would otherwise fold their names at every comparison.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const doc::Layer& l : rows) keys.push_back(text::unicode_lower(l.name));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices rather than rows, so that keys[i] keeps belonging to rows[i] during the sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    reorder_layer_rows(rows, order);
  }
  if (descending) std::reverse(rows.begin(), rows.end());
}

// A layer must pass both filters; an empty filter text lets every name through.
bool layer_row_listed(const doc::Layer& layer, const LayerManagerState& state,
                      const std::unordered_set<std::string>& used) {
  if (state.used_only && !used.contains(base::ascii_to_lower(layer.name))) return false;
  if (state.filter_text.empty()) return true;
  return wildcard_match(text::unicode_lower(state.filter_text), text::unicode_lower(layer.name));
}

LayerManagerView build_layer_manager_view(const engine::DocumentSlot& slot, const LayerManagerState& state) {
  const doc::Drawing& d = *slot.drawing;
  LayerManagerView v;
  v.current_layer = current_layer_name(d);
  v.used_layers = scan_used_layers(d);
  if (auto vp = engine::active_viewport(slot))
    v.viewport = ActiveViewportView{vp->first.value, vp->second.frozen_layers, vp->second.layer_colors};
  v.linetypes = doc::clone_linetypes(d.linetypes);
  // Offers only the standard linetypes that the drawing does not have yet, so no name is in both
  // lists.
  for (const doc::Linetype& lt : doc::standard_linetypes()) {
    const bool loaded = std::any_of(d.linetypes.begin(), d.linetypes.end(),
                                    [&](const doc::Linetype& l) { return same_layer_name(l.name, lt.name); });
    if (!loaded) v.library_linetypes.push_back(lt.name);
  }
  for (const doc::LayerState& s : d.layer_states) v.state_names.push_back(s.name);
  if (slot.current_layout)
    v.plot_style_names = engine::available_plot_style_names(d, std::string_view(*slot.current_layout));
  else
    v.plot_style_names = engine::available_plot_style_names(d);
  v.rows = d.layers;
  sort_layer_rows(v.rows, state.sort_descending);
  // Counted before filtering, so the status line can say how many of all layers are shown.
  v.total = v.rows.size();
  std::erase_if(v.rows, [&](const doc::Layer& l) { return !layer_row_listed(l, state, v.used_layers); });
  return v;
}

// Takes the lowest free number: with Layer1 and layer3 present the result is Layer2. Needs the
// full layer list, since a filtered one could hide a name already taken.
std::string next_new_layer_name(std::span<const doc::Layer> layers) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = fmt::format("Layer{}", n);
    if (std::none_of(layers.begin(), layers.end(), [&](const doc::Layer& l) { return same_layer_name(l.name, name); }))
      return name;
  }
}

// 13 columns, or 15 with a viewport. The order must match the cells layer_grid_row draws, and
// show_layer_grid looks for "Name" and "Linetype" by these exact texts.
std::vector<const char*> layer_column_labels(bool viewport) {
  std::vector<const char*> labels = {"Status", "Name",       "On",           "Freeze",    "Lock", "Plot",
                                     "Color",  "Linetype",   "Lineweight",   "Transparency", "Plot Style"};
  if (viewport) labels.insert(labels.end(), {"VP Freeze", "VP Color"});
  labels.insert(labels.end(), {"New VP Freeze", "Description"});
  return labels;
}

namespace {

float clamped_width(float widest, float extra, float low, float high) {
  if (!(widest == widest)) widest = 0;  // a width that is not a number counts as none
  return std::clamp(widest + extra, low, high);
}

}  // namespace

// A widest name of 200 gives 208, 100 gives the minimum 150 and 500 the maximum 420.
float name_column_width(float widest_name) { return clamped_width(widest_name, 8, 150, 420); }
float linetype_column_width(float widest_linetype) { return clamped_width(widest_linetype, 44, 130, 300); }

std::uint8_t plot_style_color_number(const doc::Color& c) {
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) return i->value;
  if (const auto* t = std::get_if<doc::Color::True>(&c.v)) return doc::nearest_aci(t->value);
  // A colour that is neither an index nor a true colour gets number 7.
  return 7;
}

float lineweight_stroke_width(const doc::Lineweight& lw) {
  // A value of 50 gives a stroke of 1.5; 20 would give 0.6 and is raised to 1, and values above
  // 233 stop at 7.
  if (const auto* w = std::get_if<doc::Lineweight::Mm100>(&lw.v)) return std::clamp(w->value / 100.0f * 3.0f, 1.0f, 7.0f);
  return 1.0f;
}

// Upper case without prefix or padding: 255 becomes "FF".
std::string handle_hex(std::uint64_t handle) { return fmt::format("{:X}", handle); }

std::optional<doc::Color> viewport_color_override(const ActiveViewportView& vp, std::string_view layer) {
  for (const auto& [name, color] : vp.layer_colors)
    if (same_layer_name(name, layer)) return color;
  return std::nullopt;
}

bool frozen_in_viewport(const ActiveViewportView& vp, std::string_view layer) {
  return std::any_of(vp.frozen_layers.begin(), vp.frozen_layers.end(),
                     [&](const std::string& n) { return same_layer_name(n, layer); });
}

// The key serves twice, as the parameter's name and as the field a refusal is reported against.
// Setting newName of Walls to Doors gives {"name": "Walls", "newName": "Doors"}. The key must not
// be "name", which would overwrite the layer addressed.
PendingCommand layer_set(std::string_view layer, std::string_view key, base::JsonValue value) {
  nlohmann::json params{{"name", layer}};
  params[std::string(key)] = std::move(value.get());
  return {"layer.set", std::move(params), std::string(layer), std::string(key)};
}

std::optional<PendingCommand> rename_command(const doc::Layer& layer, std::string_view text) {
  const std::string_view trimmed = base::trim_unicode(text);
  // The comparison is exact, so changing only the case, as from walls to Walls, still queues a
  // rename.
  if (trimmed.empty() || trimmed == layer.name) return std::nullopt;
  return layer_set(layer.name, "newName", nlohmann::json(trimmed));
}

bool renamable_by_double_click(std::string_view name) {
  return !same_layer_name(name, "0") && !same_layer_name(name, "Defpoints");
}

std::string layer_status_text(std::size_t shown, std::size_t total, std::string_view current) {
  const std::string s = std::to_string(shown), t = std::to_string(total);
  return tr_fill("Layers displayed: {shown} of {total}.   Current layer: {layer}",
                 {{"shown", s}, {"total", t}, {"layer", current}});
}

}  // namespace quodra::ui
