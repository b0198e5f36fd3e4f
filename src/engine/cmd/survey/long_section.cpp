// The longsection call: stations along the alignment, the ground sampled under it and
// the sheet drawn on the section layers.
#include "engine/cmd/survey/long_section.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/forms/entity_names.h"
#include "engine/session/session.h"
#include "survey/point_file.h"
#include "survey/section_sheet.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kLongSectionCmd = "longsection";
// Above this many vertices the vertex stations are dropped altogether, not cut to the first 2000,
// and draw_long_section says so in its message.
constexpr std::size_t kMaxVertexStations = 2000;

// Looks in the model first, then in each block's entities. The pointer is borrowed from the
// drawing and holds only while that entity stays in place. Being found here doesn't mean the
// object is in the current space; longsection_handler checks that separately.
const doc::Entity* find_alignment(const doc::Drawing& d, doc::Handle h) {
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) return e->get();
  for (const auto& [name, block] : d.blocks)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(block->entities, h)) return e->get();
  return nullptr;
}

// The stations: both ends, the interval's multiples well inside them, and the vertices
// that stand clear of every other station. The count is estimated before any list is
// built, so a tiny interval over a long alignment is refused at once.
std::expected<std::vector<double>, CommandError> long_section_stations(const AlignmentPath& path,
                                                                       const LongSectionParams& p, double text_height) {
  const double start = p.start, end = p.start + path.length;
  // The margin keeps regular stations away from the two ends. With start 0, length 100, interval
  // 20 and text height 2.5 it is 3, so first is ceil(3/20) = 1 and last is floor(97/20) = 4,
  // giving 20, 40, 60 and 80 between the ends.
  const double margin = std::max(1.2 * text_height, 0.001);
  const double first = std::ceil((start + margin) / p.interval), last = std::floor((end - margin) / p.interval);
  auto too_many = [&](double estimate, std::size_t vertex_stations) {
    const std::string vertices =
        vertex_stations ? fmt::format(" and at {} of the alignment's vertices", vertex_stations) : std::string();
    return std::unexpected(CommandError::message(
        fmt::format("a long section with a station every {} m over {:.3f} m{} would have {} stations; a section has at "
                    "most {}",
                    p.interval, path.length, vertices, station_estimate_text(estimate), survey::MAX_SECTION_STATIONS)));
  };
  // Dividing by a minute interval can overflow to infinity, which must be refused before first and
  // last are used as multiples below.
  if (!std::isfinite(first) || !std::isfinite(last)) return too_many(INFINITY, 0);

  std::vector<double> vertices;
  if (path.vertex_chainages.size() <= kMaxVertexStations) {
    std::vector<double> sorted;
    for (double v : path.vertex_chainages) sorted.push_back(start + v);
    std::sort(sorted.begin(), sorted.end());
    const double gap = 2 * text_height;
    for (double v : sorted) {
      double nearest = INFINITY;
      // On a short alignment first can exceed last, meaning no regular stations. Then nearest
      // stays infinite and only the ends and other vertices matter; std::clamp also requires its
      // bounds in order.
      if (first <= last) {
        // Measures to the multiples on either side of the vertex. With interval 20 and gap 5, a
        // vertex at 47 is 7 from 40 and is kept, while one at 43 is 3 away and is dropped. The
        // clamp avoids measuring to a multiple that isn't a station.
        const double k = std::floor(v / p.interval);
        for (double m : {k, k + 1}) nearest = std::min(nearest, std::abs(v - std::clamp(m, first, last) * p.interval));
      }
      // Since the list is sorted, comparing with the last kept vertex is enough. A dropped vertex
      // doesn't hold back the one after it.
      if (nearest >= gap && v - start >= gap && end - v >= gap && (vertices.empty() || v - vertices.back() >= gap))
        vertices.push_back(v);
    }
  }
  auto stations = station_chainages(start, end, p.interval, first, last, vertices, survey::MAX_SECTION_STATIONS);
  if (!stations) return too_many(stations.error(), vertices.size());
  return std::move(*stations);
}

}  // namespace

// The result isn't sorted: regular stations come first, then the extras in their given order. The
// range must be finite and already limited in size, as station_chainages ensures, because nothing
// here bounds the loop.
std::vector<double> interior_stations(const StationRange& range, const std::vector<double>& extra) {
  std::vector<double> out;
  const auto inside = [&](double c) { return range.start + 0.001 < c && c < range.end - 0.001; };
  // Each chainage is its multiple times the interval, not a running sum, so rounding errors don't
  // build up. A range with last below first yields none.
  for (double i = 0; i < range.last - range.first + 1; ++i)
    if (const double c = (range.first + i) * range.interval; inside(c)) out.push_back(c);
  for (double c : extra)
    if (inside(c)) out.push_back(c);
  return out;
}

std::expected<std::vector<double>, double> station_chainages(double start, double end, double interval, double first,
                                                            double last, const std::vector<double>& extra,
                                                            std::size_t limit) {
  // Counts the extras, the regular stations and the two ends: one extra with multiples 1 to 4
  // gives 1 + 4 + 2 = 7. Near duplicates are dropped only later, so the final list can be shorter
  // than the estimate.
  const double estimate = double(extra.size()) + std::max(0.0, last - first + 1) + 2;
  if (!std::isfinite(estimate) || estimate > double(limit)) return std::unexpected(estimate);
  std::vector<double> candidates = interior_stations(StationRange{start, end, interval, first, last}, extra);
  std::sort(candidates.begin(), candidates.end());
  // The start goes in first so that candidates are also spaced from it. The end needs no such
  // test, because interior_stations has already removed whatever lies within 1 mm of it.
  std::vector<double> st = {start};
  for (double c : candidates)
    if (c >= st.back() + 0.001) st.push_back(c);
  st.push_back(end);
  return st;
}

std::vector<std::string> chainage_labels(const std::vector<double>& chainages, std::size_t limit) {
  std::vector<std::string> out;
  const std::size_t n = std::min(chainages.size(), limit);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back("CH " + survey::format_chainage(chainages[i]));
  return out;
}

std::string station_estimate_text(double estimate) {
  return std::isfinite(estimate) && estimate < 1e15 ? fmt::format("{:.0f}", estimate) : std::string("more than 10^15");
}

// Builds the plan points for each kind of object, with vertex_index giving each vertex's place
// among them. The running distance along the points then turns those places into chainages,
// measured from zero; the caller's start is added later.
std::expected<AlignmentPath, CommandError> alignment_path(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string hex = doc::handle_hex(handle);
  const doc::Entity* e = find_alignment(*slot->drawing, handle);
  if (!e) return std::unexpected(CommandError::message(fmt::format("there is no object {}", hex)));
  const auto too_many = [&] {
    return std::unexpected(CommandError::message(curve_following_error(handle, CurveFollowingFailure::TooManyPoints)));
  };
  AlignmentPath path;
  std::vector<std::size_t> vertex_index;
  if (const auto* l = e->kind.get_if<doc::Line>()) {
    path.points = {l->a.xy(), l->b.xy()};
    vertex_index = {0, 1};
    // A line with equal ends in plan keeps one point, and both vertices refer to it. Its length is
    // then 0, so it is refused further down.
    if (path.points[0] == path.points[1]) path.points.pop_back(), vertex_index = {0, 0};
  } else if (const auto* pl = e->kind.get_if<doc::LwPolyline>()) {
    auto f = follow_polyline_curves(pl->vertices, pl->closed);
    if (!f) return std::unexpected(CommandError::message(curve_following_error(handle, f.error())));
    path.points = std::move(f->points);
    // Arcs become several chord points, so a vertex's number isn't its point's number and the
    // mapping has to be kept.
    vertex_index.assign(f->vertex_points.begin(), f->vertex_points.end());
  } else if (const auto* p3 = e->kind.get_if<doc::Polyline3d>()) {
    if (p3->points.size() > kMaxFollowPoints) return too_many();
    for (const doc::Vec3& p : p3->points) {
      // Vertices that differ only in level share one plan point: (0,0,1), (0,0,5), (10,0,5) give
      // two points and the indices 0, 0, 1.
      if (path.points.empty() || !(path.points.back() == p.xy())) path.points.push_back(p.xy());
      vertex_index.push_back(path.points.size() - 1);
    }
    // The closing leg adds its length to the path, but the repeated first point gets no vertex
    // entry of its own.
    if (p3->closed && !path.points.empty() && !(path.points.back() == path.points.front())) path.points.push_back(path.points.front());
  } else {
    return std::unexpected(CommandError::message(fmt::format("object {} ({}) is not a line or a polyline: select the alignment",
                                                             hex, entity_display_name(e->kind))));
  }
  // Checked again because the closing point may have taken a 3D polyline one past the limit.
  if (path.points.size() > kMaxFollowPoints) return too_many();
  for (geom::Vec2 p : path.points)
    if (!survey::survey_usable(p.x) || !survey::survey_usable(p.y))
      return std::unexpected(CommandError::message(fmt::format("object {} has a point that isn't a usable coordinate", hex)));
  std::vector<double> along(path.points.size(), 0);
  // Points (0,0), (3,4), (3,10) give 0, 5, 11.
  for (std::size_t i = 1; i < path.points.size(); ++i) along[i] = along[i - 1] + geom::length(path.points[i] - path.points[i - 1]);
  path.length = along.empty() ? 0 : along.back();
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(path.length >= 0.01))
    return std::unexpected(CommandError::message(
        fmt::format("object {} ({}) has no length in plan to run a section along", hex, entity_display_name(e->kind))));
  if (path.length > 1e9) return std::unexpected(CommandError::message(fmt::format("object {} is longer than 1e9 m", hex)));
  for (std::size_t i : vertex_index) path.vertex_chainages.push_back(along[i]);
  return path;
}

std::expected<doc::Handle, CommandError> alignment_arg(std::string_view command, const Json& args) {
  return object_handle_arg(command, args, "alignment", "the handle of a line or polyline");
}

std::expected<std::vector<geom::Vec2>, CommandError> alignment_plan_points(const Session& session, doc::Handle handle) {
  auto path = alignment_path(session, handle);
  if (!path) return std::unexpected(path.error());
  return std::move(path->points);
}

// The surface profile counts from zero along the points. Adding the start puts it on the same
// scale as the stations: with start 100, ground at 20 moves to 120.
std::expected<survey::GroundProfile, CommandError> ground_profile_along(const survey::GroundSurface& surface,
                                                                        const std::vector<geom::Vec2>& points, double start) {
  auto profile = survey::long_section_profile(surface, points);
  if (!profile) return std::unexpected(CommandError::message("the ground along the alignment: " + profile.error().text()));
  for (survey::ProfileRun& run : *profile)
    for (auto& p : run) p.first += start;
  return std::move(*profile);
}

// Works everything out without touching the session. Stations come before the ground, so a request
// for too many is refused without sampling the surface.
std::expected<LongSectionPlan, CommandError> compute_long_section(const LongSectionParams& params,
                                                                  const survey::GroundSurface& surface,
                                                                  const AlignmentPath& path) {
  // The absolute value covers a large negative start, and the negated test also refuses NaN.
  if (!(std::abs(params.start + path.length) <= 1e9))
    return std::unexpected(CommandError::message("the chainages would run past 1e9 m: give a smaller `start`"));
  // This is the text height handed to the station rules: 2.5 at hscale 1000 and 1.25 at 500. A
  // larger hscale therefore spaces vertex stations further apart.
  const double k = 2.5 * params.hscale / 1000;
  auto found = long_section_stations(path, params, k);
  if (!found) return std::unexpected(found.error());
  auto ground = ground_profile_along(surface, path.points, params.start);
  if (!ground) return std::unexpected(ground.error());
  // With no ground there are no levels to settle a datum from, so one must be given. If it is, the
  // sheet is still planned and marked off_surface.
  if (ground->empty() && !params.datum)
    return std::unexpected(CommandError::message(
        "the alignment doesn't cross the ground surface: give a datum level to draw its long section anyway"));
  const double first = params.start, last = params.start + path.length;
  LongSectionPlan plan;
  plan.stations = std::move(*found);
  plan.ground = std::move(*ground);
  plan.hscale = params.hscale;
  plan.vscale = params.vscale;
  plan.off_surface = plan.ground.empty();
  // off_surface is tested first because front() and back() need a run to exist. For a path from 0
  // to 100, runs 0 to 60 and 70 to 100 count as partly off, and so does a single run ending at 95.
  // The 1e-6 absorbs rounding at the ends.
  plan.partly_off = plan.off_surface || plan.ground.size() > 1 || plan.ground.front().front().first > first + 1e-6 ||
                    plan.ground.back().back().first < last - 1e-6;
  // Laid out once here for the datum it settles on and the sheet's size.
  auto sheet = survey::layout_section_sheet(
      {params.datum, plan.title, plan.ground, plan.stations, {0, 0}, plan.hscale, plan.vscale, false});
  if (!sheet) return std::unexpected(CommandError::message(sheet.error().text()));
  // Keeping the settled datum lets long_section_items lay the sheet out again at its real position
  // with the datum fixed.
  plan.datum = sheet->datum;
  plan.width = sheet->width;
  plan.height = sheet->height;
  return plan;
}

std::expected<std::vector<survey::SurveyItem>, CommandError> long_section_items(const LongSectionPlan& plan,
                                                                               geom::Vec2 position) {
  auto sheet = survey::layout_section_sheet(
      {plan.datum, plan.title, plan.ground, plan.stations, position, plan.hscale, plan.vscale, false});
  if (!sheet) return std::unexpected(CommandError::message(sheet.error().text()));
  return std::move(sheet->items);
}

// The plan and its items must both succeed before add_survey_drawing is called, so a refusal from
// either adds nothing to the drawing.
HandlerResult draw_long_section(Session& session, const survey::GroundSurface& surface, const AlignmentPath& path,
                                const LongSectionParams& params, geom::Vec2 at) {
  auto plan = compute_long_section(params, surface, path);
  if (!plan) return std::unexpected(plan.error());
  auto items = long_section_items(*plan, at);
  if (!items) return std::unexpected(items.error());
  auto added = add_survey_drawing(session, *items);
  if (!added) return std::unexpected(added.error());
  const std::vector<double>& stations = plan->stations;
  // front() and back() are valid because station_chainages puts in both the start and the end.
  std::string message = fmt::format("Long section drawn: {} to {}, {} stations, datum {}", survey::format_chainage(stations.front()),
                                    survey::format_chainage(stations.back()), stations.size(), survey::format_survey_number(plan->datum));
  // off_surface sets partly_off as well, so it has to be tested first or the message would
  // understate it.
  if (plan->off_surface) {
    message += "; off the ground surface";
  } else if (plan->partly_off) {
    message += "; partly off the ground surface";
  }
  if (path.vertex_chainages.size() > kMaxVertexStations)
    message += fmt::format("; vertex stations left out: the alignment has {} vertices", path.vertex_chainages.size());
  return Json{{"handles_count", added->size()},
              {"stations", stations.size()},
              {"length", number_or_null(path.length)},
              {"datum", number_or_null(plan->datum)},
              {"width", number_or_null(plan->width)},
              {"height", number_or_null(plan->height)},
              {"partly_off", plan->partly_off},
              {"off_surface", plan->off_surface},
              {"message", std::move(message)}};
}

// Reads all the arguments before loading the surface, so a bad argument is reported first. The
// section is drawn only once the surface and the alignment have both been accepted.
HandlerResult longsection_handler(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  auto alignment = alignment_arg(kLongSectionCmd, args);
  if (!alignment) return std::unexpected(alignment.error());
  auto at = require_point_arg(args, "at", kLongSectionCmd);
  if (!at) return std::unexpected(at.error());
  LongSectionParams p;
  auto hscale = section_scale_arg(kLongSectionCmd, args, "hscale", 1000);
  if (!hscale) return std::unexpected(hscale.error());
  auto vscale = section_scale_arg(kLongSectionCmd, args, "vscale", 100);
  if (!vscale) return std::unexpected(vscale.error());
  auto interval = require_positive_number_arg(args, "interval", kLongSectionCmd, false);
  if (!interval) return std::unexpected(interval.error());
  if (*interval && **interval > 1e9)
    return std::unexpected(invalid_params(kLongSectionCmd, "`interval` must be at most 1e9 m"));
  auto start = optional_number_arg(args, kLongSectionCmd, "start");
  if (!start) return std::unexpected(start.error());
  auto datum = optional_number_arg(args, kLongSectionCmd, "datum");
  if (!datum) return std::unexpected(datum.error());
  auto layer = layer_from_args(kLongSectionCmd, args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  // An absent interval becomes 20 and an absent start 0. An absent datum stays empty, which leaves
  // the choice to the sheet layout.
  p.hscale = *hscale, p.vscale = *vscale, p.interval = interval->value_or(20), p.start = start->value_or(0), p.datum = *datum;
  auto surface = load_ground_surface(session, *layer);
  if (!surface) return std::unexpected(surface.error());
  // alignment_path finds objects in any block as well as the model, so this check is what holds
  // the call to the current space.
  if (auto ok = check_in_current_space(session, kLongSectionCmd, *alignment); !ok) return std::unexpected(ok.error());
  auto path = alignment_path(session, *alignment);
  if (!path) return std::unexpected(path.error());
  auto result = draw_long_section(session, *surface, *path, p, *at);
  if (!result) return result;
  return add_units_note(session, std::move(*result));
}

}  // namespace quodra::engine
