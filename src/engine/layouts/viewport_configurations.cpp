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

const doc::ViewportConfig* saved_viewport_configuration(const doc::Drawing& d, std::string_view name) {
  auto it = std::find_if(d.vports.begin(), d.vports.end(), [&](const auto& c) { return same_saved_name(c, name); });
  return it == d.vports.end() ? nullptr : &*it;
}

std::vector<doc::VportTile> live_viewport_tiles(const Session& session, const DocumentSlot& doc) {
  SpaceView shown;
  for (const SpaceView& v : doc.views)
    if (!v.layout) shown = v;
  std::vector<doc::VportTile> tiles;
  for (const doc::ViewportConfig& c : doc.drawing->vports)
    if (is_live_tiling(c) && c.tiles.size() >= 2) {
      tiles = c.tiles;
      break;
    }
  if (tiles.empty()) tiles.push_back({{0, 0}, {1, 1}, shown.center, shown.height, 1});
  tiles[0].center = shown.center;
  tiles[0].height = shown.height;
  const double w = std::max(session.canvas_width, 1.0), h = std::max(session.canvas_height, 1.0);
  const double W = w / std::max(tiles[0].upper_right.x - tiles[0].lower_left.x, 1e-6);
  const double H = h / std::max(tiles[0].upper_right.y - tiles[0].lower_left.y, 1e-6);
  for (doc::VportTile& t : tiles)
    t.aspect = std::max(
        ((t.upper_right.x - t.lower_left.x) * W) / std::max((t.upper_right.y - t.lower_left.y) * H, 1e-6), 1e-6);
  return tiles;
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
  if (base::ascii_iequal(name, "*Active")) return live_viewport_tiles(session, *doc);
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

nlohmann::json picked_viewport_configs_json(std::span<const doc::ViewportConfig* const> configs) {
  nlohmann::json out = nlohmann::json::array();
  for (const doc::ViewportConfig* c : configs) out.push_back(config_json(*c));
  return out;
}

}  // namespace quodra::engine
