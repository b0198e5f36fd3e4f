/*
 * Grows a path of straight and arc segments in two vectors owned by the caller, where the bulge at
 * index i shapes the segment from point i to the next. ArcOptionState decides what an input does:
 * keywords set the mode or a pending option, and a pending option takes inputs until it yields an
 * arc. Tangent arcs and options start from the end direction computed from both vectors, so points
 * and bulges must change together. The prompt and preview functions read the same state without
 * changing it.
 */
#include "engine/inquiry/arc_path_input.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/curves/curve_helpers.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using Tag = PolylineArcStep::Tag;
constexpr const char* kInvalidArcEndpoint = "Invalid arc endpoint.";

void fill_bulges(std::vector<double>& bulges, std::size_t n) {
  if (bulges.size() < n) bulges.resize(n, 0.0);
}

// The bulge goes to the previous last point, where the new segment starts, and the new point gets
// 0. Appending (1, 2) with bulge 1 to two points with no bulges gives {0, 1, 0}. For a first point
// the bulge is ignored.
void append_vertex(std::vector<geom::Vec2>& points, std::vector<double>& bulges, geom::Vec2 end, double bulge) {
  fill_bulges(bulges, points.size());
  if (!points.empty()) bulges[points.size() - 1] = bulge;
  // Cuts off surplus entries, so that the 0 pushed below lands at the new point's index.
  bulges.resize(points.size());
  points.push_back(end);
  bulges.push_back(0.0);
}

doc::LwPolyline path_polyline(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges, bool closed) {
  doc::LwPolyline out;
  out.vertices = vertices_from_points(points, bulges);
  out.closed = closed;
  return out;
}

}  // namespace

std::vector<geom::PolyVertex> vertices_from_points(const std::vector<geom::Vec2>& points,
                                                   const std::vector<double>& bulges) {
  std::vector<geom::PolyVertex> out;
  out.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) out.push_back({points[i], i < bulges.size() ? bulges[i] : 0.0});
  return out;
}

std::optional<double> arc_path_tangent_bulge(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges,
                                             geom::Vec2 to) {
  if (points.empty()) return std::nullopt;
  const geom::Vec2 t = pline_end_tangent(points, bulges);
  const geom::Vec2 d = to - points.back();
  // The signed angle from the end direction to the chord, positive to the left. It is half the
  // arc's included angle, and a bulge is the tangent of a quarter of that angle, hence theta / 2.
  // Leaving (1, 0) along +x for (1, 2), theta is a quarter turn and the bulge 1, a half circle.
  const double theta = std::atan2(t.x * d.y - t.y * d.x, t.x * d.x + t.y * d.y);
  // For a straight reversal this is huge but still finite, since pi is rounded, so the check on
  // theta is what rejects it. Written as a negated comparison, that check also turns away NaN.
  const double bulge = std::tan(theta / 2);
  // Just short of a half turn: a chord straight back along the tangent has no arc.
  if (!(std::fabs(theta) < 3.141591653589793) || !std::isfinite(bulge)) return std::nullopt;
  return bulge;
}

std::expected<void, CommandError> add_boundary_vertex(const ArcOptionState& state, std::vector<geom::Vec2>& points,
                                                     std::vector<double>& bulges, geom::Vec2 p) {
  double bulge = 0.0;
  // The first point has no direction to be tangent to and is added with bulge 0 even in arc mode.
  // The bulge is found before anything is appended, so a failure changes neither vector.
  if (state.arc && !points.empty()) {
    const std::optional<double> b = arc_path_tangent_bulge(points, bulges, p);
    if (!b) return std::unexpected(CommandError::message(kInvalidArcEndpoint));
    bulge = *b;
  }
  append_vertex(points, bulges, p, bulge);
  return {};
}

std::expected<void, CommandError> close_with_arc(const std::vector<geom::Vec2>& points, std::vector<double>& bulges) {
  if (points.size() < 2) return std::unexpected(CommandError::message("CLose needs at least two points."));
  const std::optional<double> b = arc_path_tangent_bulge(points, bulges, points.front());
  if (!b) return std::unexpected(CommandError::message(kInvalidArcEndpoint));
  // Reached only after both checks, so a failure doesn't even pad the bulges. The last entry
  // describes the segment back to the first point once the figure is closed.
  fill_bulges(bulges, points.size());
  bulges[points.size() - 1] = *b;
  return {};
}

bool arc_option_word(ArcOptionState& state, std::string_view keyword, bool arcs_allowed) {
  if (keyword == "Line" && state.arc) {
    state.arc = false;
    return true;
  }
  if (keyword == "Arc" && arcs_allowed) {
    state.arc = true;
    return true;
  }
  // Option names count only in arc mode; in line mode they fall through to the caller.
  if (state.arc && arcs_allowed)
    if (std::optional<PolylineArcStep> option = arc_mode_keyword(keyword, true)) {
      state.option = *option;
      return true;
    }
  return false;
}

// False covers several outcomes: no option was pending, the option moved to its next step, or it
// ended without an arc. The caller has to look at state.option to tell them apart.
std::expected<bool, CommandError> arc_option_input(ArcOptionState& state, const Session& session, const CommandInput& input,
                                                std::vector<geom::Vec2>& points, std::vector<double>& bulges) {
  if (points.empty() || !state.option) {
    state.option.reset();
    return false;
  }
  const ArcStepResult r =
      polyline_arc_input(*state.option, session, input, points.back(), pline_end_tangent(points, bulges));
  if (const auto* message = std::get_if<std::string>(&r)) return std::unexpected(CommandError::message(*message));
  if (const auto* next = std::get_if<PolylineArcStep>(&r)) {
    state.option = *next;
    return false;
  }
  // Neither a message nor a further step, so the option is over whether or not it produced an arc.
  state.option.reset();
  const auto* arc = std::get_if<ArcSegmentVertex>(&r);
  if (!arc) return false;
  append_vertex(points, bulges, arc->end, arc->bulge);
  return true;
}

std::optional<Prompt> arc_mode_prompt(const ArcOptionState& state, const Session& session,
                                      const std::vector<geom::Vec2>& points, const std::vector<double>& bulges,
                                      std::string_view label) {
  if (points.empty()) return std::nullopt;
  // A pending option's prompt comes before the mode test and is shown whatever state.arc says.
  if (state.option) return polyline_arc_prompt(*state.option, session, points.back(), pline_end_tangent(points, bulges));
  if (!state.arc) return std::nullopt;
  Prompt p = prompt_with_keywords(
      new_prompt(fmt::format("{}Specify endpoint of arc", label), true, false, false, false, true),
      {"Angle", "CEnter", "CLose", "Direction", "Line", "Radius", "Second pt", "Undo"});
  p.base_point = points.back();
  return p;
}

std::vector<doc::EntityKind> arc_mode_preview(const ArcOptionState& state, const std::vector<geom::Vec2>& points,
                                              const std::vector<double>& bulges, geom::Vec2 cursor, bool closed) {
  if (points.empty()) return {};
  std::optional<ArcSegmentVertex> rubber;
  if (state.option) {
    rubber = polyline_arc_preview(*state.option, points.back(), pline_end_tangent(points, bulges), cursor);
  } else if (!state.arc) {
    rubber = ArcSegmentVertex{0.0, cursor};
  } else if (std::optional<double> b = arc_path_tangent_bulge(points, bulges, cursor)) {
    rubber = ArcSegmentVertex{*b, cursor};
  }
  doc::LwPolyline shown = path_polyline(points, bulges, closed);
  // Only the copy is extended, never the caller's path. A rubber segment with a bulge or end that
  // isn't finite is left out.
  if (rubber && std::isfinite(rubber->bulge) && std::isfinite(rubber->end.x) && std::isfinite(rubber->end.y)) {
    shown.vertices.back().bulge = rubber->bulge;
    shown.vertices.push_back({rubber->end});
  }
  return {shown};
}

// Typed text is rewritten only if it parses as a distance, so a coordinate such as "5,5" passes
// through, as do picked points. With a factor of 2, "5" becomes "10".
CommandInput rescale_length_input(const ArcOptionState& state, CommandInput input, double factor) {
  if (!state.option) return input;
  const Tag tag = state.option->tag;
  if (tag != Tag::RadiusAfterAngle && tag != Tag::ChordAfterCenter && tag != Tag::RadiusFirst) return input;
  auto* text = std::get_if<CommandInput::Text>(&input.v);
  if (!text) return input;
  const std::optional<double> length = parse_distance(text->text);
  if (!length) return input;
  const double scaled = *length * factor;
  // A product that overflows leaves the typed text as it was.
  if (!std::isfinite(scaled)) return input;
  text->text = fmt::format("{}", scaled);  // the shortest text that reads back the same
  return input;
}

}  // namespace quodra::engine
