/*
 * Builds the JSON arrays that list drawing records, along with short name texts for messages. Each
 * listing starts from an explicit empty array, so an empty input gives [] rather than null, and it
 * appends in the order of its input. Points of the plane go through `xy` and other reals through
 * json_number_or_null, while view_space_label supplies the `space` of a named view.
 */
#include "engine/args/result_listings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/forms/color_json.h"
#include "engine/forms/json_helpers.h"
#include "engine/forms/entity_names.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

// Returns by value, so the result does not refer into the temporary that point2_to_json made.
Json xy(geom::Vec2 p) { return std::move(point2_to_json(p).get()); }

}  // namespace

std::string view_space_label(const doc::NamedView& view) {
  if (!view.layout) return "Model";
  return view.layout->empty() ? "Paper space" : *view.layout;
}

Json named_views_json(std::span<const doc::NamedView* const> views) {
  Json out = Json::array();
  for (const doc::NamedView* v : views)
    out.push_back(Json{{"name", v->name},
                       {"space", view_space_label(*v)},
                       {"center", xy(v->center)},
                       {"height", json_number_or_null(v->height)},
                       {"width", json_number_or_null(v->width)},
                       {"layerSnapshot", v->layer_state.has_value()}});
  return out;
}

// `index` counts from 1 but `current` from 0, both across the lists: with `before` 3 and `current`
// 4, the second tile here has index 5 and is the current one.
Json tiled_viewports_json(std::span<const doc::VportTile> tiles, std::size_t before, std::size_t current) {
  Json out = Json::array();
  for (std::size_t i = 0; i < tiles.size(); ++i)
    out.push_back(Json{{"index", before + i + 1},
                       {"min", xy(tiles[i].lower_left)},
                       {"max", xy(tiles[i].upper_right)},
                       {"center", xy(tiles[i].center)},
                       {"height", json_number_or_null(tiles[i].height)},
                       {"current", before + i == current}});
  return out;
}

Json points_xyz_json(std::span<const geom::Vec3> points) {
  Json out = Json::array();
  for (const geom::Vec3& p : points)
    out.push_back(Json::array({json_number_or_null(p.x), json_number_or_null(p.y), json_number_or_null(p.z)}));
  return out;
}

// A handle that is not found leaves no gap, so the result can be shorter than `handles` and its
// positions need not match the input's.
Json compare_entity_json(std::span<const doc::Handle> handles, const doc::Drawing& drawing) {
  Json out = Json::array();
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(drawing, h))
      out.push_back(Json{{"handle", doc::handle_hex((*e)->handle)}, {"type", std::string(entity_display_name((*e)->kind))}});
  return out;
}

Json compare_boxes_json(std::span<const geom::Extents> boxes) {
  Json out = Json::array();
  for (const geom::Extents& b : boxes) out.push_back(Json::array({xy(b.min), xy(b.max)}));
  return out;
}

nlohmann::json linetypes_json(std::span<const doc::Linetype> linetypes) {
  nlohmann::json out = nlohmann::json::array();
  // Both inner pairs start with a text, so the braces make one object per linetype, not nested
  // arrays.
  for (const doc::Linetype& l : linetypes) out.push_back({{"description", l.description}, {"name", l.name}});
  return out;
}

// Cut to a length a message can carry, so a flood of long keys still reads; the cut
// falls between characters, never inside one.
std::vector<std::string> backquoted_names(std::span<const std::string> names, std::size_t limit) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size() && i < limit; ++i)
    out.push_back("`" + std::string(base::first_chars(names[i], 40)) + "`");
  return out;
}

}  // namespace quodra::engine
