// Tiled viewports of the Model tab and their saved configurations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/layouts/viewport_configurations.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// {option: single|2|3|4|join|save|restore|delete|list, arrangement?, applyTo?, name?,
/// names?, dominant?, join?}
HandlerResult vports_api(Session& session, const Json& args);
/// {index: tile number from 1}
HandlerResult vports_activate_api(Session& session, const Json& args);
/// {name?, delete?, p1?, p2?, layout?}: lists, restores or deletes a saved configuration.
HandlerResult vports_named_api(Session& session, const Json& args);
/// vports_api with the option replaced by the count ("single" for 1 or less).
HandlerResult vports_count_api(Session& session, const Json& args, int count);

/// The tile number under `key` (1..n) as an index; none when absent or null.
std::expected<std::optional<std::size_t>, CommandError> vports_tile_number(const Json& args, std::string_view key,
                                                                          std::size_t n);
/// Fails with the Model-tab message while a paper layout is current.
std::expected<void, CommandError> require_model_tab(const Session& session);
/// The number of live tiles of the current document (0 without one).
std::size_t vports_tile_count(Session& session);

/// 1 to 255 characters, not beginning with '*', none of < > / \ " : ; ? * | , = `.
bool is_valid_vports_name(std::string_view name);
/// A live tile as the canvas lays it out: its corners as fractions of the whole canvas
/// (y up), the view it shows, and whether it is the current one.
struct TiledViewport {
  geom::Vec2 lower_left, upper_right;
  geom::Vec2 center;
  double height = 0;
  bool current = false;
};

/// The live tiles of model space in tile-number order when more than one is shown;
/// empty otherwise, and always while a paper layout is current.
std::vector<TiledViewport> active_vports(const Session& session);
/// Makes the tile (index from 0) current. Tile numbers stay as they are and the drawing
/// is not changed; the tile left keeps its view in the document.
std::expected<void, CommandError> activate_vport(Session& session, std::size_t index);
/// One answer to a prompt that asks for a viewport: Enter or a point is the current
/// tile, a text a tile number from 1; the tile's index.
std::expected<std::size_t, CommandError> vports_pick_input(Session& session, const CommandInput& input);
/// A click in a tile: answers a viewport prompt of VPORTS with the tile's number,
/// otherwise makes the tile current.
std::expected<void, CommandError> pick_tiled_viewport(Session& session, std::size_t index);

/// What the Named Viewports window shows: the saved configurations in their stored
/// order, whether model space is current, and there the configuration that matches the
/// live tiling. Empty without a drawing.
struct NamedVportsView {
  std::vector<doc::ViewportConfig> saved;
  bool model_space = true;
  std::optional<std::string> current;
};
NamedVportsView named_vports_view(const Session& session);

/// -vports, vports.activate and vports.named.
std::vector<CommandSpec> vports_command_specs();

}  // namespace quodra::engine
