// Small collectors and predicates the layer commands share: which viewports name a
// layer, the quoted name lists of their messages, and the JSON rows of the layer and
// layer-state lists. Names compare by ASCII case only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::engine {

/// Lower-case (ASCII) forms of the layers a command removes.
using LayerNameSet = std::unordered_set<std::string>;

/// The layer's JSON form: name, on, frozen, locked, plot, color, colorRgb, linetype,
/// lineweight, transparency, description, current (as given), newVpFreeze, plotStyle.
nlohmann::json layer_json(const doc::Layer& layer, bool current);
/// The lower-case forms of the names.
LayerNameSet removed_layer_set(const std::vector<std::string>& names);
/// True when the name's lower-case form is not in the set.
bool name_outside_removed_set(std::string_view name, const LayerNameSet& removed);
/// A viewport whose frozen, colour or plot-style lists name a layer of the set.
bool viewport_mentions_any_layer(const doc::Entity& entity, const LayerNameSet& removed);
/// A viewport whose frozen or colour lists name the layer.
bool viewport_mentions_layer(const doc::Entity& entity, std::string_view name);
/// Each name between double quotes, nothing inside escaped.
std::vector<std::string> quote_names(const std::vector<std::string>& names);
/// {"name", "layers": the number of layer records}.
nlohmann::json layer_state_summary_json(const doc::LayerState& state);
/// The layer's row of the layer list, with "current" and "used".
nlohmann::json layer_json_with_use(const doc::Layer& layer, std::string_view current, const LayerNameSet& used);

}  // namespace quodra::engine
