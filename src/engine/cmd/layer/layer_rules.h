// The rules every layer command shares: the layer-name rule, name look-ups (ASCII case
// folded only), the current layer, the property keys of a structured call, the stores
// a layer edit must reach, and the previous-layer snapshot kept in the header.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/args/property_values.h"
#include "engine/cmd/layer/layer_helpers.h"
#include "engine/args/result_echo.h"
#include "engine/names/layer_names.h"
#include "engine/names/name_references.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct DocumentSlot;

/// Same length and equal after folding A-Z to a-z.
bool layer_name_equal(std::string_view a, std::string_view b);
/// "0" exactly, or Defpoints in any ASCII case.
bool is_protected_layer_name(std::string_view name);

/// The first record in table order whose name is equal; null when none.
doc::Layer* find_layer(doc::Drawing& d, std::string_view name);
const doc::Layer* find_layer(const doc::Drawing& d, std::string_view name);

/// CLAYER as text; "0" when it is missing or not text.
std::string current_layer_of(const doc::Drawing& d);

/// Applies the property keys of a structured call to the record, in their fixed order,
/// stopping at the first refusal (errors are those of the command `layer`).
std::expected<void, CommandError> apply_layer_properties(doc::Layer& layer, const nlohmann::json& args);

/// The stored name of the loaded linetype `linetype` names, none without the key.
std::expected<std::optional<std::string>, CommandError> layer_linetype_arg(const doc::Drawing& d,
                                                                          std::string_view command,
                                                                          const nlohmann::json& args);


/// The entities on a folded layer-name set are given `to` as their layer, in every
/// space and every block (blocks of external references only when `xrefs`); blocks
/// without such an entity stay shared. Returns how many changed.
std::uint64_t move_entities_to_layer(doc::Drawing& d, const LayerNameSet& folded_names,
                                     std::string_view to, bool xrefs);

/// Drops the entries of the folded names from the three per-layer lists of every
/// paper-space viewport.
void remove_layers_from_viewports(doc::Drawing& d, const LayerNameSet& folded_names);

/// Writes VANTEL_LAYERP from the layer table.
void save_previous_layer_state(doc::Drawing& d);
/// The layer table kept in a header variable as JSON; none when missing or damaged.
std::optional<std::vector<doc::Layer>> layer_table_from_header(const doc::Drawing& d, std::string_view var);
/// Puts a kept layer table in place of the drawing's. Layer "0" always stays: a kept
/// table without it (an empty or hand-edited one) keeps the drawing's own record first.
void restore_layer_table(doc::Drawing& d, std::vector<doc::Layer> layers);

/// The current document when it holds a drawing.
DocumentSlot* open_document(Session& session);
/// The names joined by ", ".
std::string joined_names(const std::vector<std::string>& names);

/// The catalog entry's handler on the arguments; "unknown command" when there is none.
HandlerResult run_catalog_handler(Session& session, std::string_view id, const Json& args);
/// The message alone for invalid parameters, the full text otherwise.
std::string step_error_text(const CommandError& error);

}  // namespace quodra::engine
