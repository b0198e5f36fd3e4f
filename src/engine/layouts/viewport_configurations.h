// The tiled viewport configurations of model space: the live tiling and the saved
// ones, as the tiled-viewport commands and the layout viewport commands both read them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::engine {

struct DocumentSlot;
struct Session;

/// The live tiling's record ("*Active", any case).
bool is_live_tiling(const doc::ViewportConfig& c);
/// A saved configuration (not the live tiling) of that name, ASCII case ignored.
bool same_saved_name(const doc::ViewportConfig& c, std::string_view name);
const doc::ViewportConfig* saved_viewport_configuration(const doc::Drawing& d, std::string_view name);

/// The live tiles in tile order and the index of the current one, which shows the
/// document's model view; one whole-area tile while model space is not split.
struct LiveTiles {
  std::vector<doc::VportTile> tiles;
  std::size_t current = 0;
};
/// The canvas size in pixels gives each tile its aspect.
LiveTiles tiled_viewports(const DocumentSlot& doc, double canvas_width, double canvas_height);
/// Keeps the tiles' rectangles and views and the current index in the document (emptied
/// for a single tile); the drawing is not touched.
void keep_tile_state(DocumentSlot& doc, std::span<const doc::VportTile> tiles, std::size_t current);

/// The saved configurations' names in table order, the live tiling left out.
std::vector<std::string> vports_configuration_names(const Session& session);
/// The tiles saved under the name (trimmed, ASCII case ignored; "*Active": the live tiles).
std::optional<std::vector<doc::VportTile>> viewport_configuration_by_name(const Session& session,
                                                                          std::string_view name);


/// {"name", "viewports"} per saved configuration; the live tiling ("*Active", any case)
/// is left out.
nlohmann::json viewport_configs_json(std::span<const doc::ViewportConfig> configs);
/// {"name", "viewports"} for every configuration given.
nlohmann::json picked_viewport_configs_json(std::span<const doc::ViewportConfig* const> configs);

}  // namespace quodra::engine
