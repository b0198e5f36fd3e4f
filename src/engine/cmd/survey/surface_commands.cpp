// The surfacearea and surveyvolume calls.
#include "engine/cmd/survey/surface_commands.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/survey/survey_boundary.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "survey/lot_table.h"
#include "survey/point_file.h"
#include "survey/surface_measure.h"

namespace quodra::engine {

namespace {

// Joins the three texts of one area in the form "100.00 sq m (0.0100 ha, 0.0247 ac)", so plan and
// sloped areas read alike in the message.
std::string area_phrase(double a) {
  const auto t = survey::area_texts(a);
  return fmt::format("{} ({}, {})", t[0], t[1], t[2]);
}

// Fixed decimals with the integer digits grouped in threes; no sign on a zero.
std::string format_grouped(double v, int decimals) {
  // Rounding comes first, so the sign and the grouping below are decided from the digits that will
  // be shown and not from the raw value.
  std::string t = fmt::format("{:.{}f}", v, decimals);
  std::string sign;
  if (t.starts_with('-')) {
    t.erase(0, 1);
    // Keeps the minus only if some digit other than zero is left after rounding: -0.0004 at three
    // decimals becomes "-0.000" and is shown as "0.000".
    if (t.find_first_of("123456789") != std::string::npos) sign = "-";
  }
  // With zero decimals the text has no point, find gives npos, and the minimum turns that into the
  // length of the text, so the whole text is treated as integer digits.
  const std::size_t dot = std::min(t.find('.'), t.size());
  std::string out = sign;
  for (std::size_t i = 0; i < dot; ++i) {
    // A comma goes in where the number of integer digits still to come is a multiple of three, but
    // not at the very front. For "50000.000" dot is 5, so the comma comes before index 2, giving
    // "50,000.000".
    if (i > 0 && (dot - i) % 3 == 0) out += ',';
    out += t[i];
  }
  return out + t.substr(dot);
}

}  // namespace

// Reads the ring, measures it against the surface and builds both the sentence and the figures
// from the same result. The first failure ends the report, and errors from the measuring step are
// prefixed with the object's handle so the user can find it.
HandlerResult surface_area_report(Session& session, const survey::GroundSurface& surface, doc::Handle boundary) {
  auto ring = read_survey_boundary(session, "surfacearea", boundary);
  if (!ring) return std::unexpected(ring.error());
  auto areas = survey::surface_area_in_boundary(surface, *ring);
  if (!areas)
    return std::unexpected(CommandError::message(fmt::format("object {}: {}", doc::handle_hex(boundary), areas.error().text())));
  std::string message = fmt::format("Plan area {}; sloped ground area {}", area_phrase(areas->plan), area_phrase(areas->sloped));
  // The cover warning becomes a further line of the message, so a caller that shows only the
  // message still shows it.
  if (auto w = surface_cover_warning(areas->plan, areas->covered)) message += "\n" + *w;
  // Overlapping faces can make covered larger than plan. The uncovered part is therefore held at
  // zero: plan 100 and covered 100.01 give 0, not -0.01.
  return Json{{"plan", number_or_null(areas->plan)},
              {"covered", number_or_null(areas->covered)},
              {"sloped", number_or_null(areas->sloped)},
              {"uncovered", number_or_null(std::max(areas->plan - areas->covered, 0.0))},
              {"message", std::move(message)}};
}

// Checks the arguments, then loads the surface, then reads the boundary. A request with both an
// unknown layer and an open boundary therefore reports the missing surface.
HandlerResult surfacearea_api(Session& session, const Json& raw) {
  // Anything but a JSON object is treated as an empty one, so it ends in the ordinary "boundary is
  // required" error instead of failing on a lookup.
  const Json args = raw.is_object() ? raw : Json::object();
  auto boundary = object_handle_arg("surfacearea", args, "boundary", "a closed polyline or circle");
  if (!boundary) return std::unexpected(boundary.error());
  auto layer = layer_from_args("surfacearea", args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  auto surface = load_ground_surface(session, *layer);
  if (!surface) return std::unexpected(surface.error());
  auto result = surface_area_report(session, *surface, *boundary);
  if (!result) return result;
  // The units note is added only to a successful result; errors return before this.
  return add_units_note(session, std::move(*result));
}

// Follows the same path as surfacearea_api, with the level checked between the boundary argument
// and the layer.
HandlerResult surveyvolume_api(Session& session, const Json& raw) {
  constexpr std::string_view kCommand = "surveyvolume";
  const Json args = raw.is_object() ? raw : Json::object();
  // Only the presence of the key counts, so "path": null is refused as well. It is tested before
  // the other arguments, so a caller expecting a file learns at once that none is written.
  if (args.contains("path"))
    return std::unexpected(invalid_params(kCommand, "Volume to Level doesn't save files; the figures come back as `csv` "
                                                    "text (at the command line it offers to save them)"));
  auto boundary = object_handle_arg(kCommand, args, "boundary", "a closed polyline or circle");
  if (!boundary) return std::unexpected(boundary.error());
  auto it = args.find("level");
  // A null level is treated like an absent one and reported as required, while a value of the
  // wrong type or size gets the separate message below.
  if (it == args.end() || it->is_null())
    return std::unexpected(invalid_params(kCommand, "`level` (the formation level, m) is required"));
  // The type test must come first, because get<double> throws on a string such as "4". JSON
  // integers count as numbers and are converted.
  if (!it->is_number() || !survey::survey_usable(it->get<double>()))
    return std::unexpected(invalid_params(kCommand, "`level` (the formation level, m) must be a number within ±1e9"));
  const double level = it->get<double>();
  auto layer = layer_from_args(kCommand, args, kSurfaceLayer);
  if (!layer) return std::unexpected(layer.error());
  auto surface = load_ground_surface(session, *layer);
  if (!surface) return std::unexpected(surface.error());
  auto result = volume_report(session, *surface, *boundary, level);
  if (!result) return result;
  return add_units_note(session, std::move(*result));
}

// Measures cut and fill, words them for the user and returns the same figures unrounded as JSON,
// together with a CSV text. It takes a surface already loaded and a level already checked.
HandlerResult volume_report(Session& session, const survey::GroundSurface& surface, doc::Handle boundary, double level) {
  auto ring = read_survey_boundary(session, "surveyvolume", boundary);
  if (!ring) return std::unexpected(ring.error());
  // Kept as a variable because it names the object both in the error and in the label of the CSV
  // row.
  const std::string hex = doc::handle_hex(boundary);
  auto v = survey::volume_to_level(surface, *ring, level);
  if (!v) return std::unexpected(CommandError::message(fmt::format("object {}: {}", hex, v.error().text())));
  const double net = v->cut - v->fill;
  // The absolute value is printed because the direction is given in words next to it.
  const std::string net_text = format_grouped(std::abs(net), 3);
  // The rounded text decides whether there is a direction at all. A net of 0.0004 prints as 0.000
  // and gets neither "(cut)" nor "(fill)"; a net of -50000 prints as 50,000.000 with "(fill)".
  const std::string side = net_text == "0.000" ? "" : net > 0 ? " (cut)" : " (fill)";
  std::string message = fmt::format("Cut {} m³, fill {} m³, net {} m³{} over {} m² (formation level {})",
                                    format_grouped(v->cut, 3), format_grouped(v->fill, 3), net_text, side,
                                    format_grouped(v->plan, 2), survey::format_survey_number(level));
  if (auto w = surface_cover_warning(v->plan, v->covered)) message += "\n" + *w;
  // The net stored here keeps its sign and full precision, unlike the net in the message.
  Json result{{"plan", number_or_null(v->plan)},
              {"covered", number_or_null(v->covered)},
              {"cut", number_or_null(v->cut)},
              {"fill", number_or_null(v->fill)},
              {"net", number_or_null(net)},
              {"level", level},
              {"csv", survey::volume_report_csv(*v, level, "Boundary " + hex)},
              {"message", std::move(message)}};
  return result;
}

}  // namespace quodra::engine
