// The levelat and levelinterp calls.
#include "engine/cmd/survey/level_tools.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/args/result_listings.h"
#include "engine/cmd/survey/levels_from_text.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/current_properties.h"
#include "engine/draw/draw_call_helpers.h"
#include "survey/point_file.h"
#include "survey/survey_error.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kInterp = "levelinterp";
// Limits one levelinterp run, both for stations worked out from `spacing` and for points listed in
// `at`.
constexpr std::size_t MAX_LEVEL_STATIONS = 10000;

// The shortest decimal that reads back as the same spacing, never in exponent form
// (0.00001, not 1e-05), so a surveyor reads the figure as typed.
std::string plain_spacing(double s) {
  // Fixed notation can be long, as 1e300 takes 301 digits, so the buffer is generous. to_chars
  // writes no terminating zero, which is why the string is built up to r.ptr.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : fmt::format("{}", s);
}

// Tells apart a missing or null argument, a value that is not a point, and a point without a
// level. The level read has two layers: an error of its own, or an empty optional when the list is
// just [x, y].
std::expected<geom::Vec3, CommandError> levelled_point_arg(const Json& args, std::string_view key) {
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null())
    return std::unexpected(invalid_params(kInterp, fmt::format("`{}` ([x, y, z], a levelled point) is required", key)));
  const std::optional<geom::Vec2> plan = json_point2(*it);
  if (!plan) return std::unexpected(invalid_params(kInterp, fmt::format("`{}` must be a levelled point [x, y, z]", key)));
  auto z = json_point_z(kInterp, key, *it);
  if (!z) return std::unexpected(z.error());
  if (!*z) return std::unexpected(invalid_params(kInterp, fmt::format("`{}` needs its level: [x, y, z]", key)));
  return geom::Vec3{plan->x, plan->y, **z};
}

// Here t is the fraction of the plan length, 0 at `from` and 1 at `to`. It is not limited here, so
// a value outside that range gives a point beyond the ends.
geom::Vec3 station(const LevelledPair& p, double t) {
  return {p.from.x + t * (p.to.x - p.from.x), p.from.y + t * (p.to.y - p.from.y), p.from.z + t * (p.to.z - p.from.z)};
}

}  // namespace

std::optional<geom::Vec3> project_on_levelled_line(const LevelledPair& pair, geom::Vec2 p) {
  const geom::Vec2 d{pair.to.x - pair.from.x, pair.to.y - pair.from.y};
  const geom::Vec2 rel{p.x - pair.from.x, p.y - pair.from.y};
  // The dot product over the squared length gives the fraction along the line and drops any
  // sideways offset. For a line from (0, 0) to (10, 0), the point (5, 3) gives 50 / 100 = 0.5 and
  // lands on (5, 0). pair.length must be the plan length of this same pair.
  const double t = geom::dot(rel, d) / (pair.length * pair.length);
  // The finite test is needed because NaN would pass both comparisons. The slack is a billionth of
  // the length, so on a 10 m line x = 10.000000001 gives t = 1.0000000001, which is accepted and
  // then clamped to the end.
  if (!std::isfinite(t) || t < -1e-9 || t > 1.000000001) return std::nullopt;
  return station(pair, std::clamp(t, 0.0, 1.0));
}

// Expects an array, which levelinterp_api has checked, and keeps the order of the values.
std::expected<std::vector<geom::Vec2>, CommandError> levelinterp_points(const Json& values) {
  std::vector<geom::Vec2> points;
  points.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto p = json_point2(values[i]);
    if (!p) return std::unexpected(invalid_params(kInterp, fmt::format("`at` point {} is not a point [x, y]", i + 1)));
    points.push_back(*p);
  }
  return points;
}

std::expected<std::vector<geom::Vec3>, CommandError> levelinterp_project(std::span<const geom::Vec2> points,
                                                                         const LevelledPair& line) {
  std::vector<geom::Vec3> placed;
  placed.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::optional<geom::Vec3> at_line = project_on_levelled_line(line, points[i]);
    if (!at_line)
      return std::unexpected(invalid_params(
          kInterp, fmt::format("`at` point {} ({}, {}) is beyond the ends of the line from `from` to `to`", i + 1,
                               survey::format_survey_number(points[i].x), survey::format_survey_number(points[i].y))));
    placed.push_back(*at_line);
  }
  return placed;
}

// The two levels are those of `from` and `to` in that order, not lowest and highest. A run with
// `at` passes no spacing, and the last part of the sentence is left out.
std::string levelinterp_message(std::size_t count, const LevelledPair& pair, std::optional<double> spacing) {
  return fmt::format("Placed {} levelled point{} on layer {} between levels {} and {}{}", count, plural(count),
                     kLevelsLayer, survey::format_survey_number(pair.from.z), survey::format_survey_number(pair.to.z), spacing ? fmt::format(", every {} m", *spacing) : std::string());
}

std::expected<LevelledPair, CommandError> check_levelled_pair(geom::Vec3 from, geom::Vec3 to) {
  // Bounding the six values first keeps the length computed below finite.
  for (double v : {from.x, from.y, from.z, to.x, to.y, to.z})
    if (!survey::survey_usable(v))
      return std::unexpected(invalid_params(kInterp, "the levelled points' coordinates and levels must be numbers within ±1e9"));
  // Length is measured in plan only, so two points one above the other are refused however far
  // apart their levels are. Later steps divide by this length and rely on it being above 1e-6.
  const double d = std::hypot(to.x - from.x, to.y - from.y);
  if (d <= 1e-6)
    return std::unexpected(
        invalid_params(kInterp, "the two levelled points are at the same place in plan, so there is no line between them"));
  return LevelledPair{from, to, d};
}

std::expected<std::vector<geom::Vec3>, CommandError> level_interp_stations(const LevelledPair& pair, double s) {
  // Counts the stations strictly between the ends. For 10 m and a spacing of 2, 5 is shaved to
  // just under 5, rounded up to 5, less 1 gives 4: at 2, 4, 6 and 8. Without the shaving, a
  // quotient rounded slightly above 5 would put a fifth station on `to`. A spacing of 3 gives 4 -
  // 1 = 3.
  const double n = std::ceil(pair.length / s * 0.999999999999) - 1;
  // Written as a negated comparison so that NaN is refused too. The count stays a double until
  // both bounds have been checked, since converting an out-of-range double to an integer is
  // undefined.
  if (!(n <= double(MAX_LEVEL_STATIONS)))
    return std::unexpected(invalid_params(kInterp, fmt::format("a level every {} m over {:.3f} m would be more than the {} "
                                                               "levels one run places",
                                                               plain_spacing(s), pair.length, MAX_LEVEL_STATIONS)));
  if (n < 1)
    return std::unexpected(invalid_params(
        kInterp, fmt::format("the spacing ({} m) is not shorter than the {:.3f} m between the two points: no levels between them",
                             plain_spacing(s), pair.length)));
  // Starts at 1 because station 0 would be `from` itself.
  return interpolated_level_points(pair, s, 1, std::size_t(n));
}

std::vector<geom::Vec3> interpolated_level_points(const LevelledPair& pair, double spacing, std::size_t first,
                                                  std::size_t last) {
  std::vector<geom::Vec3> out;
  // Each station is computed from its own index rather than by adding to the one before, so
  // rounding does not build up. With length 10 and spacing 2.5, i = 3 gives t = 0.75. When first
  // is greater than last the result is empty.
  for (std::size_t i = first; i <= last; ++i) out.push_back(station(pair, double(i) * spacing / pair.length));
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> place_level_points(Session& session,
                                                                         const std::vector<geom::Vec3>& points, bool label) {
  const std::string style = current_textstyle_name(session);
  std::vector<SurveyEntity> items;
  for (const geom::Vec3& p : points) {
    // Each POINT is followed at once by its label, so a labelled run adds two entities per level
    // and 4 levels give 8 handles.
    items.emplace_back(doc::Point{p}, base::ThinVec<doc::RawTag>{});
    if (label) items.emplace_back(survey_label_text(style, p, "", ""), base::ThinVec<doc::RawTag>{});
  }
  return add_survey_entities(session, kLevelsLayer, doc::Color::index(7), std::move(items));
}

HandlerResult levelat_api(Session& session, const Json& raw) {
  constexpr std::string_view kCommand = "levelat";
  // Arguments that are not an object are treated as an empty one, so they meet the usual refusal
  // for a missing `at`.
  const Json args = raw.is_object() ? raw : Json::object();
  auto at = require_point_arg(args, "at", kCommand);
  if (!at) return std::unexpected(at.error());
  auto label = arg_optional_bool(kCommand, args, "label", true);
  if (!label) return std::unexpected(label.error());
  auto layer = layer_from_args(kCommand, args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  auto surface = load_ground_surface(session, *layer);
  if (!surface) return std::unexpected(surface.error());
  // The surface is looked up in coordinates relative to its origin, so the plan point is shifted
  // by the same amount. The shift is in plan only, and the level found is used as it is.
  const std::optional<double> level = survey::surface_level_at(*surface, at->x - surface->origin.x, at->y - surface->origin.y);
  if (!level)
    return std::unexpected(CommandError::message(
        fmt::format("({}, {}) is outside the ground surface on layer {}", survey::format_survey_number(at->x), survey::format_survey_number(at->y), *layer)));
  // The `level` field carries the full value, while the message shows the formatted one.
  Json result{{"level", *level}, {"message", fmt::format("Level = {}", survey::format_survey_number(*level))}};
  // Without a label nothing is drawn, not even the POINT, and the result has no `handles`.
  if (*label) {
    auto handles = place_level_points(session, {{at->x, at->y, *level}}, true);
    if (!handles) return std::unexpected(handles.error());
    Json hs = Json::array();
    for (doc::Handle h : *handles) hs.push_back(doc::handle_hex(h));
    result["handles"] = std::move(hs);
  }
  return add_units_note(session, std::move(result));
}

HandlerResult levelinterp_api(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  auto from = levelled_point_arg(args, "from");
  if (!from) return std::unexpected(from.error());
  auto to = levelled_point_arg(args, "to");
  if (!to) return std::unexpected(to.error());
  // The line is checked before `spacing` and `at` are looked at, so a bad pair is reported first.
  auto pair = check_levelled_pair(*from, *to);
  if (!pair) return std::unexpected(pair.error());
  auto spacing = require_positive_number_arg(args, "spacing", kInterp, false);
  if (!spacing) return std::unexpected(spacing.error());
  auto label = arg_optional_bool(kInterp, args, "label", true);
  if (!label) return std::unexpected(label.error());
  const auto at = args.find("at");
  // A null `at` counts as not given, so it can stand beside `spacing`.
  const bool has_at = at != args.end() && !at->is_null();
  if (*spacing && has_at) return std::unexpected(invalid_params(kInterp, "give `spacing` or `at`, not both"));
  if (!*spacing && !has_at) return std::unexpected(invalid_params(kInterp, "`spacing` (m) or `at` (points on the line) is required"));

  std::vector<geom::Vec3> stations;
  if (*spacing) {
    auto s = level_interp_stations(*pair, **spacing);
    if (!s) return std::unexpected(s.error());
    stations = std::move(*s);
  } else {
    if (!at->is_array()) return std::unexpected(invalid_params(kInterp, "`at` must be a list of points [[x, y], …]"));
    // The size is checked before the points are read, so an overlong list is refused without
    // parsing it.
    if (at->empty() || at->size() > MAX_LEVEL_STATIONS)
      return std::unexpected(invalid_params(
          kInterp, fmt::format("`at` must list from 1 to {} points; it lists {}", MAX_LEVEL_STATIONS, at->size())));
    auto points = levelinterp_points(*at);
    if (!points) return std::unexpected(points.error());
    auto projected = levelinterp_project(*points, *pair);
    if (!projected) return std::unexpected(projected.error());
    stations = std::move(*projected);
  }
  // Every argument has been checked by now, so a refusal above leaves the drawing as it was.
  auto handles = place_level_points(session, stations, *label);
  if (!handles) return std::unexpected(handles.error());
  // The reply lists at most the first 100 stations, with `count` giving the full number. The
  // minimum keeps first() within the span when there are fewer.
  Json points = points_xyz_json(std::span(stations).first(std::min<std::size_t>(stations.size(), 100)));
  std::string message = levelinterp_message(stations.size(), *pair, *spacing);
  return add_units_note(session, Json{{"count", stations.size()},
                                      {"length", pair->length},
                                      {"handles_count", handles->size()},
                                      {"points", std::move(points)},
                                      {"message", std::move(message)}});
}

}  // namespace quodra::engine
