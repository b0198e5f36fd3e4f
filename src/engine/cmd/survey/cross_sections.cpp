// The crosssection call.
#include "engine/cmd/survey/cross_sections.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/survey/long_section.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "survey/section_sheet.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kCrossSectionCmd = "crosssection";
constexpr std::size_t kMaxCrossSections = 500;

// The point at a distance along the path and the direction of the leg arriving there.
std::pair<geom::Vec2, geom::Vec2> point_along(const std::vector<geom::Vec2>& pts, double distance) {
  double run = 0;
  geom::Vec2 dir{1, 0};
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const geom::Vec2 d = pts[i + 1] - pts[i];
    const double len = geom::length(d);
    if (len <= 0) continue;
    dir = d * (1 / len);
    if (run + len >= distance) return {pts[i] + dir * (distance - run), dir};
    run += len;
  }
  return {pts.back(), dir};
}

// The offsets across: both edges and every multiple of the step well inside them.
std::expected<std::vector<double>, CommandError> offsets(const CrossSectionParams& p, double text_height) {
  const double margin = std::max(1.2 * text_height, 0.001);
  const double first = std::ceil((margin - p.left) / p.step), last = std::floor((p.right - margin) / p.step);
  auto out = std::isfinite(first) && std::isfinite(last)
                 ? station_chainages(-p.left, p.right, p.step, first, last, {}, survey::MAX_SECTION_STATIONS)
                 : std::expected<std::vector<double>, double>(std::unexpected(INFINITY));
  if (!out)
    return std::unexpected(CommandError::message(
        fmt::format("an offset every {} m from {} m left to {} m right would be {} in each section; a section has at "
                    "most {}",
                    p.step, p.left, p.right, station_estimate_text(out.error()), survey::MAX_SECTION_STATIONS)));
  return std::move(*out);
}

std::expected<double, CommandError> bounded_positive(const Json& args, std::string_view key, double fallback, bool zero) {
  auto v = require_positive_number_arg(args, key, kCrossSectionCmd, zero);
  if (!v) return std::unexpected(v.error());
  if (*v && **v > 1e9)
    return std::unexpected(invalid_params(kCrossSectionCmd, fmt::format("`{}` must be at most 1e9 m", key)));
  return v->value_or(fallback);
}

}  // namespace

std::expected<std::uint32_t, CommandError> columns_arg(const Json& args) {
  constexpr std::uint32_t kMaxColumns = 100;
  auto it = args.find("columns");
  if (it == args.end() || it->is_null()) return 4;
  const double c = it->is_number() ? it->get<double>() : 0;
  if (!(c >= 1 && c <= kMaxColumns && std::floor(c) == c))
    return std::unexpected(
        invalid_params(kCrossSectionCmd, fmt::format("`columns` must be a whole number from 1 to {}", kMaxColumns)));
  return std::uint32_t(c);
}

std::expected<void, std::string> check_section_width(double left, double right) {
  if (left + right >= 0.01) return {};
  return std::unexpected("a cross section needs some width: `left` and `right` together must be at least 0.01 m");
}

std::expected<CrossSectionLayout, CommandError> build_cross_sections(const survey::GroundSurface& surface,
                                                                    const std::vector<geom::Vec2>& points,
                                                                    const CrossSectionParams& p) {
  double length = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) length += geom::length(points[i + 1] - points[i]);
  const double end = p.start + length;
  if (!(std::abs(end) <= 1e9))
    return std::unexpected(CommandError::message("the chainages would run past 1e9 m: give a smaller `start`"));
  // Both ends, and every multiple of the interval of the chainage between them (the
  // chainage counts from `start`, as the long section's stations do).
  const double first = std::ceil((p.start + 0.001) / p.interval), last = std::floor((end - 0.001) / p.interval);
  auto along = std::isfinite(first) && std::isfinite(last)
                   ? station_chainages(p.start, end, p.interval, first, last, {}, kMaxCrossSections)
                   : std::expected<std::vector<double>, double>(std::unexpected(INFINITY));
  if (!along)
    return std::unexpected(CommandError::message(
        fmt::format("a cross section every {} m over {:.3f} m would be {} sections; one run draws at most {}", p.interval,
                    length, station_estimate_text(along.error()), kMaxCrossSections)));
  const double k = 2.5 * p.hscale / 1000;
  auto across = offsets(p, k);
  if (!across) return std::unexpected(across.error());
  const std::vector<double> stations = std::move(*across);

  CrossSectionLayout out;
  out.length = length;
  std::vector<survey::SectionSheet>& sheets = out.sheets;
  const std::vector<std::string> labels = chainage_labels(*along, kMaxCrossSections);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double chainage = (*along)[i];
    const auto [centre, dir] = point_along(points, std::min(length, std::max(0.0, chainage - p.start)));
    const geom::Vec2 normal{-dir.y, dir.x};  // to the left of the direction of travel
    const std::vector<geom::Vec2> cut = {centre + normal * p.left, centre - normal * p.right};
    auto ground = ground_profile_along(surface, cut, -p.left);
    if (!ground) return std::unexpected(ground.error());
    survey::SectionSheetSpec layout{std::nullopt, "CROSS SECTION " + labels[i],
                                    *ground, stations, {0, 0}, p.hscale, p.vscale, true};
    auto sheet = survey::layout_section_sheet(layout);
    if (!sheet) {
      if (sheet.error().is_no_result()) {
        out.skipped.push_back(chainage);
        continue;
      }
      return std::unexpected(CommandError::message(sheet.error().text()));
    }
    const bool partly_off = ground->size() > 1 || ground->front().front().first > -p.left + 1e-6 ||
                            ground->back().back().first < p.right - 1e-6;
    if (partly_off) out.partly_off.push_back(chainage);
    out.chainages.push_back(chainage);
    sheets.push_back(std::move(*sheet));
  }
  if (sheets.empty()) return std::unexpected(CommandError::message("none of the cross sections reaches the ground surface"));

  // A grid of equal cells, the widest and tallest section's, 4 text heights apart.
  for (const auto& s : sheets) out.cell_w = std::max(out.cell_w, s.width), out.cell_h = std::max(out.cell_h, s.height);
  out.gap = 4 * k;
  return out;
}

geom::Vec2 cross_section_corner(const CrossSectionLayout& layout, std::size_t i, std::uint32_t columns, geom::Vec2 at) {
  const double col = double(i % columns), row = double(i / columns);
  return {at.x + col * (layout.cell_w + layout.gap), at.y - (row + 1) * layout.cell_h - row * layout.gap};
}

HandlerResult draw_cross_sections(Session& session, const survey::GroundSurface& surface,
                                  const std::vector<geom::Vec2>& points, const CrossSectionParams& p, geom::Vec2 at) {
  auto layout = build_cross_sections(surface, points, p);
  if (!layout) return std::unexpected(layout.error());
  const std::vector<survey::SectionSheet>& sheets = layout->sheets;
  std::vector<SurveyItem> items;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const geom::Vec2 corner = cross_section_corner(*layout, i, p.columns, at);
    // The sheets were laid out at the origin: move each to its cell.
    for (SurveyItem item : sheets[i].items) {
      std::visit(
          [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, SurveyLine>) g.from = g.from + corner, g.to = g.to + corner;
            if constexpr (std::is_same_v<G, SurveyPolyline>)
              for (geom::Vec2& q : g.points) q = q + corner;
            if constexpr (std::is_same_v<G, SurveySolid>)
              for (geom::Vec2& q : g.corners) q = q + corner;
            if constexpr (std::is_same_v<G, SurveyText>) g.position = g.position + corner;
          },
          item.geometry);
      items.push_back(std::move(item));
    }
    if (items.size() > kMaxSurveyObjects)
      return std::unexpected(CommandError::message(
          fmt::format("the {} cross sections would add more than {} objects, more than one survey command adds: use a "
                      "longer interval or offset step",
                      sheets.size(), kMaxSurveyObjects)));
  }
  auto added = add_survey_drawing(session, items);
  if (!added) return std::unexpected(added.error());
  std::string message = fmt::format("{} cross section{} drawn", sheets.size(), plural(sheets.size()));
  if (!layout->partly_off.empty()) message += fmt::format("; {} partly off the ground surface", layout->partly_off.size());
  if (const std::size_t k = layout->skipped.size()) {
    std::string list;
    for (std::size_t i = 0; i < std::min<std::size_t>(k, 5); ++i)
      list += (i ? ", " : "") + survey::format_chainage(layout->skipped[i]);
    if (k > 5) list += fmt::format(" and {} more", k - 5);
    message += fmt::format("; {} {} altogether, not drawn ({})", k,
                           layout->partly_off.empty() ? "off the ground surface" : "off it", list);
  }
  return Json{{"count", sheets.size()},
              {"handles_count", added->size()},
              {"length", layout->length},
              {"chainages", layout->chainages},
              {"partly_off", layout->partly_off},
              {"skipped", layout->skipped},
              {"message", std::move(message)}};
}

HandlerResult crosssection_handler(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  auto handle = alignment_arg(kCrossSectionCmd, args);
  if (!handle) return std::unexpected(handle.error());
  auto at = require_point_arg(args, "at", kCrossSectionCmd);
  if (!at) return std::unexpected(at.error());
  CrossSectionParams p;
  for (auto [key, target, fallback, zero] : {std::tuple{"interval", &p.interval, 20.0, false}, {"left", &p.left, 15.0, true},
                                             {"right", &p.right, 15.0, true}, {"step", &p.step, 5.0, false}}) {
    auto v = bounded_positive(args, key, fallback, zero);
    if (!v) return std::unexpected(v.error());
    *target = *v;
  }
  auto hscale = section_scale_arg(kCrossSectionCmd, args, "hscale", 200);
  if (!hscale) return std::unexpected(hscale.error());
  auto vscale = section_scale_arg(kCrossSectionCmd, args, "vscale", 100);
  if (!vscale) return std::unexpected(vscale.error());
  p.hscale = *hscale, p.vscale = *vscale;
  auto columns = columns_arg(args);
  if (!columns) return std::unexpected(columns.error());
  p.columns = *columns;
  auto start = optional_number_arg(args, kCrossSectionCmd, "start");
  if (!start) return std::unexpected(start.error());
  p.start = start->value_or(0);
  if (auto wide = check_section_width(p.left, p.right); !wide)
    return std::unexpected(invalid_params(kCrossSectionCmd, wide.error()));
  auto layer = layer_from_args(kCrossSectionCmd, args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  auto surface = load_ground_surface(session, *layer);
  if (!surface) return std::unexpected(surface.error());
  if (auto ok = check_in_current_space(session, kCrossSectionCmd, *handle); !ok) return std::unexpected(ok.error());
  auto points = alignment_plan_points(session, *handle);
  if (!points) return std::unexpected(points.error());
  auto result = draw_cross_sections(session, *surface, *points, p, *at);
  if (!result) return result;
  return add_units_note(session, std::move(*result));
}

}  // namespace quodra::engine
