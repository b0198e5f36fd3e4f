/*
 * Turns the engine's tracking state into JSON for remote control. tracking_report is the outermost
 * form: it lists the acquired points and adds the last result if that has a path. The smaller
 * functions nest below it, from result to path to shape, and an acquired point may carry shapes of
 * its own. Numbers written here go through finite_or_null, because JSON cannot express infinity or
 * NaN.
 */
#include "ui/control/tracking_forms.h"

#include <nlohmann/json.hpp>

#include "base/overloads.h"
#include "ui/control/control_params.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

Json tracking_point(geom::Vec2 p) { return Json{{"x", finite_or_null(p.x)}, {"y", finite_or_null(p.y)}}; }

// The two angles mean something only for an arc; for a full circle or ellipse they are dropped and
// null is written, whatever they hold.
Json arc_gap(bool arc, double start, double end) {
  return arc ? Json::array({finite_or_null(start), finite_or_null(end)}) : Json(nullptr);
}

}  // namespace

// The names are part of what remote readers see and need not match the enumerator: Tracking is
// reported as "alignment". The views point at string literals, so they stay valid for the whole
// run.
std::string_view track_kind_name(engine::PathKind kind) {
  switch (kind) {
    case engine::PathKind::Polar: return "polar";
    case engine::PathKind::Tracking: return "alignment";
    case engine::PathKind::Extension: return "extension";
    case engine::PathKind::Parallel: return "parallel";
    case engine::PathKind::ApparentIntersection: return "apparent";
  }
  // Reached only by a value outside the enumerators above. The switch has no default, which lets
  // the compiler warn when a new kind is added without a name.
  return "polar";
}

// Has one overload per kind of shape and no catch-all, so a new alternative in TrackGeom does not
// compile until it gets a form here.
Json track_shape_to_json(const engine::TrackGeom& shape) {
  return std::visit(
      base::Overloads{
          [](std::monostate) { return Json(nullptr); },
          [](const engine::TrackRay& r) {
            return Json{{"kind", "ray"}, {"origin", tracking_point(r.origin)}, {"dir", tracking_point(r.dir)}};
          },
          [](const engine::TrackLine& l) {
            // The line's point goes out under "origin", the same member a ray uses, so a reader
            // can treat both alike and tell them apart by "kind".
            return Json{{"kind", "line"}, {"origin", tracking_point(l.point)}, {"dir", tracking_point(l.dir)}};
          },
          [](const engine::TrackCircle& c) {
            return Json{{"kind", "circle"},
                        {"center", tracking_point(c.center)},
                        {"radius", finite_or_null(c.radius)},
                        {"gap", arc_gap(c.arc, c.start, c.end)}};
          },
          [](const engine::TrackEllipse& e) {
            return Json{{"kind", "ellipse"},
                        {"center", tracking_point(e.center)},
                        {"major", tracking_point(e.major)},
                        {"ratio", finite_or_null(e.ratio)},
                        {"gap", arc_gap(e.arc, e.start, e.end)}};
          },
      },
      shape);
}

Json track_path_to_json(const engine::TrackingPath& path) {
  return Json{{"shape", track_shape_to_json(path.geometry)},
              {"kind", track_kind_name(path.kind)},
              {"from", tracking_point(path.origin)},
              {"name", path.label}};
}

Json track_state_to_json(const engine::TrackingResult& state) {
  Json paths = Json::array();
  for (const engine::TrackingPath& p : state.paths) paths.push_back(track_path_to_json(p));
  Json out{{"point", tracking_point(state.point)}, {"paths", std::move(paths)}};
  // Left out rather than written as null when there is no label, so readers must test whether the
  // member exists.
  if (state.label) out["object"] = *state.label;
  return out;
}

Json acquired_point_to_json(const engine::AcquiredPoint& point) {
  return std::visit(base::Overloads{
                        [](const engine::AcquiredSnapPoint& p) {
                          Json out{{"kind", "point"}, {"at", tracking_point(p.point)}, {"name", p.label}};
                          // The two extensions are tested separately: a point with only the second
                          // one gets "ext2" without "ext".
                          if (!std::holds_alternative<std::monostate>(p.first)) out["ext"] = track_shape_to_json(p.first);
                          if (!std::holds_alternative<std::monostate>(p.second))
                            out["ext2"] = track_shape_to_json(p.second);
                          return out;
                        },
                        [](const engine::AcquiredParallel& p) {
                          return Json{{"kind", "parallel"}, {"at", tracking_point(p.point)}, {"dir", tracking_point(p.dir)}};
                        },
                        [](const engine::AcquiredApparent& p) {
                          // The picked position is reported as "at", like the position of the
                          // other kinds, so "at" can be read without looking at "kind" first.
                          return Json{{"kind", "apparent"},
                                      {"at", tracking_point(p.pick)},
                                      {"shape", track_shape_to_json(p.geometry)}};
                        },
                        [](const engine::TempTrackPoint& p) {
                          return Json{{"kind", "temporary"}, {"at", tracking_point(p.point)}};
                        },
                    },
                    point);
}

Json tracking_report(const engine::TrackingState& state) {
  Json acquired = Json::array();
  for (const engine::AcquiredPoint& a : state.acquired) acquired.push_back(acquired_point_to_json(a));
  // A result without paths counts as no tracking: "track" is then null and the result's point and
  // label are not reported. The test also guards the dereference below, since last_result may be
  // empty.
  const bool tracking = state.last_result && !state.last_result->paths.empty();
  return Json{{"acquired", std::move(acquired)},
              {"track", tracking ? track_state_to_json(*state.last_result) : Json(nullptr)}};
}

}  // namespace quodra::ui
