// Long sections: the ground along an alignment drawn against chainage as a section
// sheet, from a line, polyline or 3D polyline read in plan.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/ground_surface.h"
#include "survey/section_profile.h"
#include "survey/section_sheet.h"

namespace quodra::engine {

struct Session;

/// An alignment in plan: its path (arcs in chords, no repeated points), the chainage
/// of each of its own vertices, and its length.
struct AlignmentPath {
  std::vector<geom::Vec2> points;
  std::vector<double> vertex_chainages;
  double length = 0;
};

struct LongSectionParams {
  std::optional<double> datum;
  double hscale = 1000;
  double vscale = 100;
  double interval = 20;
  double start = 0;
};

/// The `alignment` argument: an object handle, as an integer or a hexadecimal text.
std::expected<doc::Handle, CommandError> alignment_arg(std::string_view command, const Json& args);
std::expected<AlignmentPath, CommandError> alignment_path(const Session& session, doc::Handle handle);
/// The plan path alone, for work that needs no vertex chainages.
std::expected<std::vector<geom::Vec2>, CommandError> alignment_plan_points(const Session& session, doc::Handle handle);
/// The profile along the points with the start added to every chainage.
std::expected<survey::GroundProfile, CommandError> ground_profile_along(const survey::GroundSurface& surface,
                                                                        const std::vector<geom::Vec2>& points, double start);
/// Stations `first` to `last` at `interval`, from `start` to `end`.
struct StationRange {
  double start = 0, end = 0, interval = 0, first = 0, last = 0;
};
/// The regular stations of the range, then the extra chainages, that lie more than 1 mm
/// inside both ends.
std::vector<double> interior_stations(const StationRange& range, const std::vector<double>& extra);
/// Stations from `start` to `end`: both ends, and between them the multiples `first` to
/// `last` of `interval` and the `extra` chainages, each at least 1 mm past the one before.
/// More than `limit` (counted before any list is built) gives the estimated count instead.
std::expected<std::vector<double>, double> station_chainages(double start, double end, double interval, double first,
                                                            double last, const std::vector<double>& extra,
                                                            std::size_t limit);
/// The station labels "CH " and the chainage (0+020.000), one for each of the first `limit`
/// chainages.
std::vector<std::string> chainage_labels(const std::vector<double>& chainages, std::size_t limit);
/// A count as a refusal shows it: whole, or "more than 10^15".
std::string station_estimate_text(double estimate);
/// A long section worked out but not yet placed: its stations and ground, the datum it
/// settles on and the size of its sheet.
struct LongSectionPlan {
  std::string title = "LONG SECTION";
  std::vector<double> stations;
  survey::GroundProfile ground;
  double datum = 0;
  double width = 0, height = 0;
  double hscale = 1000, vscale = 100;
  bool partly_off = false;
  bool off_surface = false;
};
std::expected<LongSectionPlan, CommandError> compute_long_section(const LongSectionParams& params,
                                                                  const survey::GroundSurface& surface,
                                                                  const AlignmentPath& path);
/// The items of the plan's sheet with its bottom-left corner at `position`.
std::expected<std::vector<survey::SurveyItem>, CommandError> long_section_items(const LongSectionPlan& plan,
                                                                               geom::Vec2 position);
/// Computes, lays out and adds the long section with its bottom-left corner at `at`.
HandlerResult draw_long_section(Session& session, const survey::GroundSurface& surface, const AlignmentPath& path,
                                const LongSectionParams& params, geom::Vec2 at);

/// The `longsection` call.
HandlerResult longsection_handler(Session& session, const Json& args);

}  // namespace quodra::engine
