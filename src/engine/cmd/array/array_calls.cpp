// arrayrect, arraypolar, arraypath and array by structured call.
#include "engine/cmd/array/array_calls.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/array/array_answers.h"
#include "engine/cmd/array/array_engine.h"
#include "engine/cmd/array/array_internal.h"
#include "engine/curves/curve_helpers.h"
#include "engine/grips/transform_entities.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using array_detail::kDegree;
using array_detail::u32;

// Builds arrays from JSON arguments instead of prompts. The rectangular and polar handlers resolve
// the objects, read the counts, test the total size, and then pass a parameter set and a base
// point to create_array. The path handler goes through path_array, which places transformed copies
// itself without create_array. The general handler picks one of the three by type and calls it
// through the session's catalog. Each step returns its error at once, so a bad count ends the call
// before anything is created.
std::expected<void, CommandError> check_maxarray(const Session& session, std::initializer_list<std::uint64_t> counts,
                                                 std::size_t objects) {
  std::uint64_t items = 1;
  // Saturation holds a huge product at the top of the range. Plain multiplication would wrap, so
  // that 2^32 times 2^32 would become 0 and look like a small array.
  for (std::uint64_t c : counts) items = saturating_mul(items, c);
  if (auto size = check_array_size(items, objects, session); !size) return std::unexpected(size.error());
  return {};
}

bool associative_arg(const Session& session, const Json& args) {
  return arg_bool(args, "associative", array_associativity_default(session));
}

double angle_of(geom::Vec2 v) {
  const double a = geom::normalize_angle(std::atan2(v.y, v.x));
  // A direction that is not finite counts as angle 0, so no NaN reaches the rotation in
  // path_array.
  return std::isfinite(a) ? a : 0.0;
}

}  // namespace

std::expected<std::uint64_t, CommandError> whole_number_arg(std::string_view command, const Json& args,
                                                            std::string_view key, std::uint64_t fallback) {
  if (!args.is_object()) return fallback;
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return fallback;
  // The JSON library stores integers as signed or unsigned depending on how the value was made, so
  // both forms are tried. A number stored as floating point, such as 3.0, matches neither and
  // fails.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() >= 1) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 1) return std::uint64_t(it->get<std::int64_t>());
  return std::unexpected(invalid_params(command, fmt::format("`{}` must be a whole number of at least 1", key)));
}

doc::ArrayParams polar_array_params(geom::Vec2 center, std::uint64_t items, double fill_degrees, bool rotate,
                                    std::uint64_t rows, double row_spacing, double row_elevation,
                                    std::uint64_t levels, double level_spacing) {
  // The center is stored as given. The callers pass it relative to the base point, as center minus
  // base, so a base that equals the center gives (0, 0).
  return doc::ArrayParams{.source = "*",
                          .kind = doc::PolarArray{center, u32(items), fill_degrees, rotate, u32(rows), row_spacing,
                                                  row_elevation},
                          .levels = u32(levels),
                          .level_spacing = level_spacing};
}

HandlerResult arrayrect_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto rows = whole_number_arg("arrayrect", args, "rows", 3);
  if (!rows) return std::unexpected(rows.error());
  auto cols = whole_number_arg("arrayrect", args, "cols", 4);
  if (!cols) return std::unexpected(cols.error());
  auto levels = whole_number_arg("arrayrect", args, "levels", 1);
  if (!levels) return std::unexpected(levels.error());
  // The size test covers the three counts and the number of source objects together, since each
  // count may be acceptable alone while their product is not.
  if (auto ok = check_maxarray(session, {*rows, *cols, *levels}, handles->size()); !ok)
    return std::unexpected(ok.error());
  const double col_spacing = json_arg_f64_or(args, "colSpacing", 1);
  const double row_spacing = json_arg_f64_or(args, "rowSpacing", 1);
  const double axis = json_arg_f64_or(args, "axisAngle", 0) * kDegree;
  const double row_elevation = json_arg_f64_or(args, "rowElevation", 0);
  // Level spacing falls back to the row spacing just read, so this line must stay after that one.
  const double level_spacing = json_arg_f64_or(args, "levelSpacing", row_spacing);
  std::optional<geom::Vec2> base = arg_point(args, "base");
  // Without a base point the center of the objects' extents is used, which needs an open drawing;
  // a given base skips this lookup.
  if (!base) {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    base = handles_extents_center(*slot->drawing, *handles);
  }
  doc::ArrayParams p{.source = "*",
                     .kind = doc::RectArray{u32(*cols), u32(*rows), col_spacing, row_spacing, axis, row_elevation},
                     .levels = u32(*levels),
                     .level_spacing = level_spacing};
  return create_array(session, *handles, *base, std::move(p), associative_arg(session, args));
}

HandlerResult arraypolar_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto center = require_point_arg(args, "center", "arraypolar");
  if (!center) return std::unexpected(center.error());
  auto count = whole_number_arg("arraypolar", args, "count", 6);
  if (!count) return std::unexpected(count.error());
  auto rows = whole_number_arg("arraypolar", args, "rows", 1);
  if (!rows) return std::unexpected(rows.error());
  auto levels = whole_number_arg("arraypolar", args, "levels", 1);
  if (!levels) return std::unexpected(levels.error());
  if (auto ok = check_maxarray(session, {*count, *rows, *levels}, handles->size()); !ok)
    return std::unexpected(ok.error());
  // The base is settled before the parameters because they hold the center as an offset from it.
  // When the base point rule yields nothing, the center itself serves as the base.
  const geom::Vec2 base = polar_array_base_point(arg_point(args, "base"), session, *handles).value_or(*center);
  const double row_spacing = json_arg_f64_or(args, "rowSpacing", 1);
  const double fill = json_arg_f64_or(args, "angle", 360);
  const bool rotate = arg_bool(args, "rotate", true);
  const double row_elevation = json_arg_f64_or(args, "rowElevation", 0);
  const double level_spacing = json_arg_f64_or(args, "levelSpacing", row_spacing);
  doc::ArrayParams p = polar_array_params(*center - base, *count, fill, rotate, *rows, row_spacing, row_elevation,
                                          *levels, level_spacing);
  return create_array(session, *handles, base, std::move(p), associative_arg(session, args));
}

std::expected<std::vector<doc::Handle>, CommandError> path_array(Session& session,
                                                                const std::vector<doc::Handle>& handles,
                                                                doc::Handle path, std::optional<std::uint64_t> count,
                                                                std::optional<double> spacing, bool align) {
  // The path must be an existing object that can be read as a curve with at least one segment; the
  // length test below then rules out a curve squeezed into a point.
  auto entity = require_current_entity(session, path);
  if (!entity) return std::unexpected(entity.error());
  std::optional<CurvePath> chain = curve_path_of_entity(entity->kind);
  if (!chain || chain->segments.empty())
    return std::unexpected(CommandError::message("Select a line, arc, circle, polyline, ellipse or spline as the path."));
  const double length = path_length(*chain);
  if (!(length > 1e-12)) return std::unexpected(CommandError::message("The path has no length."));
  std::vector<doc::Handle> sources;
  // The path is often part of the same selection. It is left out here so that it is not copied
  // along itself.
  for (doc::Handle h : handles)
    if (h != path) sources.push_back(h);
  if (sources.empty()) return std::unexpected(CommandError::message("Select objects to array."));
  std::uint64_t n = 6;
  double step = 0;
  if (spacing && std::isfinite(*spacing) && *spacing > 0) {
    // Spacing wins over count. A length of 10 with spacing 3 gives floor(3.33) + 1 = 4 items, at
    // 0, 3, 6 and 9.
    const double q = std::floor(length / *spacing) + 1;
    // Converting a double beyond the 64-bit range is undefined, so such a quotient becomes the
    // largest count and goes to the size check as that.
    n = q >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(q);
    step = *spacing;
  } else {
    if (count) n = std::max<std::uint64_t>(*count, 1);
    // An open path has its last item on the end: 6 items on length 10 are 2 apart. On a closed
    // path the end is the start, so the length is divided by 6, and no item lands on the first.
    // The lower bound of 1 avoids dividing by zero for a single item.
    step = chain->closed ? length / double(n) : length / double(std::max<std::uint64_t>(n - 1, 1));
  }
  if (auto size = check_array_size(n, sources.size(), session); !size) return std::unexpected(size.error());
  const std::vector<double> cumulative = geom::segments_cumulative_lengths(chain->segments);
  std::optional<geom::PathPoint> first = geom::segments_point_at_length(chain->segments, cumulative, 0);
  std::vector<doc::Handle> made;
  if (!first) return made;
  const double a0 = angle_of(first->direction);
  // The source objects themselves are item 0, so copying starts at 1 and n items give at most n -
  // 1 sets of copies.
  for (std::uint64_t i = 1; i < n; ++i) {
    const double at = double(i) * step;
    // The small tolerance keeps the last item when rounding puts i * step just above the length.
    if (at > length * (1 + 1e-12) + 1e-12) continue;  // past the end
    std::optional<geom::PathPoint> pi = geom::segments_point_at_length(chain->segments, cumulative, at);
    if (!pi) continue;
    // The turn is the change of direction since the start of the path, not the direction itself.
    // If the path starts at 30 degrees and runs at 90 here, the copies turn by 60.
    geom::Affine2 t = align ? geom::rotation_about_point(first->point, angle_of(pi->direction) - a0)
                            : geom::Affine2::identity();
    // Adding to the translation part applies the move after the rotation. The rotation leaves the
    // first point fixed, so the move carries exactly that point onto the path point.
    t.e += pi->point.x - first->point.x;
    t.f += pi->point.y - first->point.y;
    auto copies = copy_entities_transformed(session, sources, t, true);
    if (!copies) return std::unexpected(copies.error());
    made.insert(made.end(), copies->begin(), copies->end());
  }
  return made;
}

HandlerResult arraypath_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<doc::Handle> path;
  if (args.is_object() && args.contains("path")) {
    const Json& v = args.at("path");
    // A string is read as a hexadecimal handle, while a number is taken as the handle's value.
    if (v.is_string()) path = doc::parse_hex_handle(v.get<std::string>());
    else if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0))
      path = doc::Handle{v.get<std::uint64_t>()};
  }
  // This return also covers arguments that are not an object, so the lookups below can rely on
  // having one.
  if (!path) return std::unexpected(invalid_params_str("arraypath", "`path` (handle) is required"));
  std::optional<std::uint64_t> count;
  std::optional<double> spacing;
  if (args.contains("count")) {
    const Json& v = args.at("count");
    // A count of another kind, such as a negative number or a string, is ignored and path_array
    // uses its default of 6. A count of 0 is passed on and raised to 1 there.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) count = v.get<std::uint64_t>();
  }
  if (args.contains("spacing") && args.at("spacing").is_number()) spacing = args.at("spacing").get<double>();
  auto made = path_array(session, *handles, *path, count, spacing, arg_bool(args, "align", true));
  if (!made) return std::unexpected(made.error());
  // The list holds the copies without the source objects, in order along the path.
  Json list = Json::array();
  for (doc::Handle h : *made) list.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(list)}};
}

HandlerResult array_handler(Session& session, const Json& args) {
  std::string type = "rectangular";
  if (std::optional<std::string_view> t = arg_str(args, "type")) type = base::ascii_to_lower(*t);
  std::string_view id;
  if (type == "r" || type == "rect" || type == "rectangular") id = "arrayrect";
  else if (type == "po" || type == "polar") id = "arraypolar";
  else if (type == "pa" || type == "path") id = "arraypath";
  else return std::unexpected(invalid_params_str("array", "`type` must be \"rectangular\", \"polar\" or \"path\""));
  // Going through the catalog means the handler registered under the id runs, with the arguments
  // unchanged, including `type`.
  const CommandSpec* entry = find_command(*session.catalog, id);
  if (!entry || !entry->handler) return std::unexpected(CommandError::unknown_command(std::string(id)));
  return entry->handler(session, args);
}

}  // namespace quodra::engine
