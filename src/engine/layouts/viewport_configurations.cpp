// Live and saved tiled viewport configurations.
#include "engine/layouts/viewport_configurations.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/session.h"

namespace quodra::engine {

bool is_live_tiling(const doc::ViewportConfig& c) { return base::ascii_iequal(c.name, "*Active"); }

bool same_saved_name(const doc::ViewportConfig& c, std::string_view name) {
  return !is_live_tiling(c) && base::ascii_iequal(c.name, name);
}

// The first match in table order wins. The pointer leads into d.vports, so it is good only until
// that vector changes.
const doc::ViewportConfig* saved_viewport_configuration(const doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.vports.begin(), d.vports.end(), [&](const auto& c) { return same_saved_name(c, name); });
  return it == d.vports.end() ? nullptr : &*it;
}

// Starts from the drawing's live record, lays the document's own tile views over it, puts the
// shown model view on the current tile and works out the aspects last, as they depend on which
// tile is current.
LiveTiles tiled_viewports(const DocumentSlot& doc, double canvas_width, double canvas_height) {
  // Of several views without a layout the last one counts; with none, the default view stands in.
  SpaceView shown;
  for (const SpaceView& v : doc.views)
    if (!v.layout) shown = v;
  LiveTiles live;
  std::vector<doc::VportTile>& tiles = live.tiles;
  for (const doc::ViewportConfig& c : doc.drawing->vports)
    if (is_live_tiling(c) && c.tiles.size() >= 2) {
      // A copy, so the changes below do not reach the drawing. A live record with fewer than two
      // tiles is passed over.
      tiles = c.tiles;
      break;
    }
  if (tiles.empty()) tiles.push_back({{0, 0}, {1, 1}, shown.center, shown.height, 1});
  // The document's own tile state counts only while it describes this very tiling.
  const std::size_t m = tiles.size();
  // The sizes are compared first so that the loop can index both lists. One differing corner drops
  // the document's views as a whole, and the current tile is then the first.
  bool own = m >= 2 && doc.tile_rects.size() == m && doc.tile_views.size() == m;
  for (std::size_t i = 0; own && i < m; ++i)
    own = doc.tile_rects[i].first == tiles[i].lower_left && doc.tile_rects[i].second == tiles[i].upper_right;
  if (own) {
    for (std::size_t i = 0; i < m; ++i) {
      tiles[i].center = doc.tile_views[i].center;
      tiles[i].height = doc.tile_views[i].height;
    }
    // A stale index is held to the last tile: 5 with three tiles becomes 2.
    live.current = std::min(m - 1, doc.current_tile);
  }
  doc::VportTile& current = tiles[live.current];
  current.center = shown.center;
  current.height = shown.height;
  const double w = std::max(canvas_width, 1.0), h = std::max(canvas_height, 1.0);
  // The canvas size is taken as the current tile's, so dividing by the tile's share gives the
  // whole area. With 800 x 600 and the left half current, that is 1600 x 600, and a tile of 0.5 x
  // 0.5 gets the aspect 800 / 300, about 2.67. The lower bounds prevent division by zero.
  const double W = w / std::max(current.upper_right.x - current.lower_left.x, 1e-6);
  const double H = h / std::max(current.upper_right.y - current.lower_left.y, 1e-6);
  for (doc::VportTile& t : tiles)
    t.aspect = std::max(
        ((t.upper_right.x - t.lower_left.x) * W) / std::max((t.upper_right.y - t.lower_left.y) * H, 1e-6), 1e-6);
  return live;
}

// Rectangles and views are filled in step, because tiled_viewports takes them up only when both
// match the tiling in number. The index is stored as given and limited when read there.
void keep_tile_state(DocumentSlot& doc, std::span<const doc::VportTile> tiles, std::size_t current) {
  doc.tile_rects.clear();
  doc.tile_views.clear();
  if (tiles.size() >= 2)
    for (const doc::VportTile& t : tiles) {
      doc.tile_rects.emplace_back(t.lower_left, t.upper_right);
      doc.tile_views.push_back({t.center, t.height});
    }
  doc.current_tile = current;
}

std::vector<std::string> vports_configuration_names(const Session& session) {
  std::vector<std::string> out;
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    for (const doc::ViewportConfig& c : doc->drawing->vports)
      if (!is_live_tiling(c)) out.push_back(c.name);
  return out;
}

std::optional<std::vector<doc::VportTile>> viewport_configuration_by_name(const Session& session,
                                                                          std::string_view name) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  name = base::trim_unicode(name);
  // The live tiling has to be answered before the lookup, which leaves its record out. It gives at
  // least one tile, whereas an unknown name gives nullopt.
  if (base::ascii_iequal(name, "*Active")) return tiled_viewports(*doc, session.canvas_width, session.canvas_height).tiles;
  if (const doc::ViewportConfig* c = saved_viewport_configuration(*doc->drawing, name)) return c->tiles;
  return std::nullopt;
}

namespace {

nlohmann::json config_json(const doc::ViewportConfig& c) {
  return nlohmann::json{{"name", c.name}, {"viewports", c.tiles.size()}};
}

}  // namespace

nlohmann::json viewport_configs_json(std::span<const doc::ViewportConfig> configs) {
  nlohmann::json out = nlohmann::json::array();
  for (const doc::ViewportConfig& c : configs)
    if (!is_live_tiling(c)) out.push_back(config_json(c));
  return out;
}

// The pointers are followed unchecked, so none may be null.
nlohmann::json picked_viewport_configs_json(std::span<const doc::ViewportConfig* const> configs) {
  nlohmann::json out = nlohmann::json::array();
  for (const doc::ViewportConfig* c : configs) out.push_back(config_json(*c));
  return out;
}

}  // namespace quodra::engine
