/*
 * Builds a closed polygon of straight and arc pieces, one answer at a time. polygon_boundary_input
 * sends an answer to add_point, answer_word or close_polygonal_boundary, which change the caller's
 * PolygonBoundaryInput. A piece's bulge sits on the vertex where it starts, so a piece gets its
 * shape only once its far end is known: at the next point or at the close. The prompt and the
 * preview only read that state, and the preview bends its arc with the same tangent computation as
 * add_point.
 */
#include "engine/layouts/polygon_boundary_input.h"

#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/core.h>

#include "base/ascii.h"

namespace quodra::engine {
namespace {

// The direction the boundary leaves its last vertex: east for a lone vertex, else the
// end tangent of the last piece.
geom::Vec2 end_tangent(const std::vector<geom::PolyVertex>& v) {
  if (v.size() < 2) return {1, 0};
  const geom::PolyVertex& p = v[v.size() - 2];
  const geom::Vec2 q = v.back().p;
  // A bulge is the tangent of a quarter of the arc's sweep, so 2 * atan(bulge) is half the sweep,
  // the angle between chord and end tangent. From (0, 0) to (10, 10) with bulge tan(pi/8) that is
  // 45 + 45 = 90 degrees, north.
  const double a = std::atan2(q.y - p.p.y, q.x - p.p.x) + 2 * std::atan(p.bulge);
  return {std::cos(a), std::sin(a)};
}

// The bulge of the arc that continues the boundary tangentially to `c`; none when the
// arc would turn back on itself.
std::optional<double> tangent_arc_bulge(const std::vector<geom::PolyVertex>& v, geom::Vec2 c) {
  const geom::Vec2 t = end_tangent(v);
  const geom::Vec2 d{c.x - v.back().p.x, c.y - v.back().p.y};
  // The cross and dot products give the signed turn from tangent to chord, positive to the left.
  // The arc sweeps 2f, hence the bulge tan(2f / 4). Heading east towards (10, 10), f is 45 degrees
  // and the bulge about 0.414.
  const double f = std::atan2(t.x * d.y - t.y * d.x, t.x * d.x + t.y * d.y);
  const double bulge = std::tan(f / 2);
  // The angle test is needed beside isfinite, since tan near pi / 2 comes out huge but finite.
  // Written as a negation, it refuses a NaN angle too.
  if (!(std::abs(f) < std::numbers::pi - 1e-6) || !std::isfinite(bulge)) return std::nullopt;
  return bulge;
}

BoundaryStep add_point(PolygonBoundaryInput& state, geom::Vec2 c) {
  // A repeated point would make a piece of no length, so it is passed over without a message. This
  // comes before the limit, so a repeat on a full boundary is no error.
  if (!state.vertices.empty() && geom::length(c - state.vertices.back().p) <= 1e-12) return BoundaryKeepAsking{};
  if (state.vertices.size() >= kMaxBoundaryPoints)
    return BoundaryError{fmt::format("At most {} points.", kMaxBoundaryPoints)};
  if (state.arc_mode && !state.vertices.empty()) {
    // The arc is worked out before anything is written, so a refused endpoint leaves the vertices
    // as they were.
    const std::optional<double> bulge = tangent_arc_bulge(state.vertices, c);
    if (!bulge) return invalid_arc_endpoint();
    state.vertices.back().bulge = *bulge;
  }
  state.vertices.push_back({c});
  return BoundaryKeepAsking{};
}

BoundaryStep answer_word(PolygonBoundaryInput& state, std::string_view typed) {
  const std::string word = base::ascii_to_lower(base::trim_ascii(typed));
  // An arc needs a vertex to start from; on an empty boundary the word falls through to the error
  // at the end.
  if ((word == "a" || word == "arc") && !state.vertices.empty()) {
    state.arc_mode = true;
    return BoundaryKeepAsking{};
  }
  if (word == "l" || word == "line") {
    state.arc_mode = false;
    return BoundaryKeepAsking{};
  }
  if (word == "c" || word == "close") return close_polygonal_boundary(state);
  if (word == "u" || word == "undo") {
    if (!state.vertices.empty()) state.vertices.pop_back();
    if (!state.vertices.empty()) state.vertices.back().bulge = 0;  // its piece is drawn anew
    return BoundaryKeepAsking{};
  }
  return BoundaryError{"Requires a point or option keyword."};
}

}  // namespace

BoundaryStep close_polygonal_boundary(PolygonBoundaryInput& state) {
  if (state.vertices.size() < 3) return BoundaryError{"A polygonal boundary needs at least three points."};
  if (state.arc_mode) state.vertices.back().bulge = tangent_arc_bulge(state.vertices, state.vertices.front().p).value_or(0);
  // The vertices are moved out before the reset, which also puts the next boundary back in line
  // mode.
  std::vector<geom::PolyVertex> done = std::move(state.vertices);
  state = {};
  return done;
}

BoundaryStep polygon_boundary_input(PolygonBoundaryInput& state, const CommandInput& input) {
  if (const auto* p = std::get_if<CommandInput::Point>(&input.v)) return add_point(state, {p->x, p->y});
  if (const auto* k = std::get_if<CommandInput::Keyword>(&input.v)) return answer_word(state, k->text);
  if (const auto* t = std::get_if<CommandInput::Text>(&input.v)) return answer_word(state, t->text);
  if (std::holds_alternative<CommandInput::Enter>(input.v)) return close_polygonal_boundary(state);
  return BoundaryKeepAsking{};
}

Prompt polygon_boundary_prompt(const PolygonBoundaryInput& state) {
  if (state.vertices.empty()) return new_prompt("Specify start point", true, false, true, false, false);
  Prompt p = state.arc_mode
                 ? prompt_with_keywords(new_prompt("Specify endpoint of arc", true, false, true, false, true),
                                        {"Line", "Close", "Undo"})
                 : prompt_with_keywords(new_prompt("Specify next point", true, false, true, false, true),
                                        {"Arc", "Close", "Undo"});
  p.base_point = state.vertices.back().p;
  return p;
}

doc::LwPolyline polygon_boundary_preview(const PolygonBoundaryInput& state, geom::Vec2 cursor) {
  doc::LwPolyline preview;
  if (state.vertices.empty()) return preview;
  preview.vertices = state.vertices;
  // The cursor resting on the last vertex gives no chord direction, and a cursor no arc can reach
  // shows a straight piece.
  if (state.arc_mode && geom::length(cursor - state.vertices.back().p) > 1e-12)
    if (const std::optional<double> bulge = tangent_arc_bulge(state.vertices, cursor))
      preview.vertices.back().bulge = *bulge;
  preview.vertices.push_back({cursor});
  preview.closed = true;
  return preview;
}

BoundaryError invalid_arc_endpoint() { return BoundaryError{"Invalid arc endpoint."}; }

}  // namespace quodra::engine
