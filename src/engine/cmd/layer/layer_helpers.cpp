/*
 * Folds layer names to ASCII lower case to find which viewports refer to given layers, and turns
 * layers and layer states into JSON for the lists. A command first builds a set with
 * removed_layer_set, then tests viewports or single names against it; the one-layer test compares
 * directly through layer_name_equal instead. The functions keep no state and leave their arguments
 * unchanged.
 */
#include "engine/cmd/layer/layer_helpers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "engine/cmd/layer/layer_rules.h"

namespace quodra::engine {

LayerNameSet removed_layer_set(const std::vector<std::string>& names) {
  LayerNameSet out;
  // Names that differ only in ASCII case collapse into one entry, so {"Walls", "WALLS"} gives a
  // set of one.
  for (const std::string& n : names) out.insert(base::ascii_to_lower(n));
  return out;
}

bool name_outside_removed_set(std::string_view name, const LayerNameSet& removed) {
  // The set holds folded names, so the name must be folded the same way before the lookup; bytes
  // outside ASCII have to match exactly.
  return !removed.contains(base::ascii_to_lower(name));
}

bool viewport_mentions_any_layer(const doc::Entity& entity, const LayerNameSet& removed) {
  const auto* vp = entity.kind.get_if<doc::Viewport>();
  // An entity of another kind has no such lists and counts as naming nothing.
  if (!vp) return false;
  auto named = [&](std::string_view n) { return !name_outside_removed_set(n, removed); };
  return std::ranges::any_of(vp->frozen_layers, named) ||
         std::ranges::any_of(vp->layer_colors, [&](const auto& p) { return named(p.first); }) ||
         std::ranges::any_of(vp->layer_plot_styles, [&](const auto& p) { return named(p.first); });
}

bool viewport_mentions_layer(const doc::Entity& entity, std::string_view name) {
  const auto* vp = entity.kind.get_if<doc::Viewport>();
  if (!vp) return false;
  auto same = [&](std::string_view n) { return layer_name_equal(n, name); };
  return std::ranges::any_of(vp->frozen_layers, same) ||
         std::ranges::any_of(vp->layer_colors, [&](const auto& p) { return same(p.first); });
}

std::vector<std::string> quote_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& n : names) out.push_back("\"" + n + "\"");
  return out;
}

nlohmann::json layer_state_summary_json(const doc::LayerState& state) {
  return nlohmann::json{{"name", state.name}, {"layers", state.layers.size()}};
}

nlohmann::json layer_json(const doc::Layer& l, bool current) {
  // A layer has nothing to take ByLayer or ByBlock from, so colorRgb shows index 7 for them, while
  // "color" still reports the stored value.
  const doc::Color shown = l.color.is_by_layer() || l.color.is_by_block() ? doc::Color::index(7) : l.color;
  const doc::Rgb rgb = doc::color_to_rgb(shown, doc::Color::index(7), doc::Color::index(7));
  return nlohmann::json{{"name", l.name},
                        {"on", l.on},
                        {"frozen", l.frozen},
                        {"locked", l.locked},
                        {"plot", l.plot},
                        {"color", doc::color_display_name(l.color)},
                        {"colorRgb", fmt::format("#{:02x}{:02x}{:02x}", rgb.r, rgb.g, rgb.b)},
                        {"linetype", l.linetype},
                        {"lineweight", doc::lineweight_display_name(l.lineweight)},
                        {"transparency", l.transparency},
                        {"description", l.description},
                        {"current", current},
                        {"newVpFreeze", l.vp_freeze_new},
                        {"plotStyle", l.plot_style}};
}

nlohmann::json layer_json_with_use(const doc::Layer& l, std::string_view current, const LayerNameSet& used) {
  nlohmann::json row = layer_json(l, layer_name_equal(l.name, current));
  // The lookup folds the layer's name, so the caller must fill the used set with lower-case names,
  // as removed_layer_set does.
  if (row.is_object()) row["used"] = used.contains(base::ascii_to_lower(l.name));
  return row;
}

}  // namespace quodra::engine
