// The lotarea and areatable calls.
#include "engine/cmd/survey/lot_commands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/args/drawing_scale_arg.h"
#include "engine/cmd/survey/survey_boundary.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "survey/lot_table.h"
#include "survey/surface_measure.h"

namespace quodra::engine {

namespace {

// Turns object handles into measured lots and draws either their area labels or a numbered table.
// Both handlers read their arguments, let collect_lots check every object and call
// add_survey_drawing last, so a bad argument or object is refused before anything is drawn. Each
// Lot carries its label point, handle and area from lot_from_handle on to the label, table and
// JSON builders. Areas stay in square metres throughout; hectares and acres are worked out for
// output only.
Json lot_json(const Lot& lot) {
  return Json{{"handle", doc::handle_hex(lot.handle)},
              {"area", number_or_null(lot.area)},
              {"hectares", number_or_null(lot.area / survey::SQUARE_METRES_PER_HECTARE)},
              {"acres", number_or_null(lot.area / survey::SQUARE_METRES_PER_ACRE)}};
}

// Checks come before measuring: the object must be in the current space, give a closed ring and
// pass the self-crossing check. crossing_budget is a reference because all lots of one call draw
// on the same allowance.
std::expected<Lot, CommandError> lot_from_handle(const Session& session, std::string_view command, doc::Handle handle,
                                                 std::uint64_t& crossing_budget) {
  if (auto ok = check_in_current_space(session, command, handle); !ok) return std::unexpected(ok.error());
  auto ring = closed_boundary_points(session, handle);
  if (!ring) return std::unexpected(ring.error());
  if (auto ok = check_boundary_self_crossing(handle, *ring, crossing_budget); !ok) return std::unexpected(ok.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Circles and polylines are measured exactly, not from their chords.
  double area = survey::polygon_area(*ring);
  // The ring's area stands only for other kinds of object. A circle of radius 5 gives pi * 25,
  // about 78.54, where a polygon of chords inside it would give less.
  if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle)) {
    if (const auto* c = (*e)->kind.get_if<doc::Circle>()) area = M_PI * c->radius * c->radius;
    // The area's sign depends on the direction in which the polyline was drawn, so it is dropped.
    if (const auto* pl = (*e)->kind.get_if<doc::LwPolyline>())
      area = std::abs(geom::polyline_area(geom::BulgePolyline{pl->vertices, true}));
  }
  const std::optional<geom::Vec2> label = survey::lot_label_point(*ring);
  // Refuses shapes that collapse to a line or whose area overflows, so a Lot that leaves here has
  // a finite area above zero and a label point.
  if (!label || !std::isfinite(area) || !(area > 0))
    return std::unexpected(encloses_no_area_error(command, handle));
  return Lot{*label, handle, area};
}

}  // namespace

CommandError encloses_no_area_error(std::string_view command, doc::Handle handle) {
  return invalid_params(command, fmt::format("object {} encloses no area", doc::handle_hex(handle)));
}

namespace {

std::string plain_number(double v) { return fmt::format("{}", v); }

}  // namespace

// Stacks three texts around the label point, 1.6 text heights apart, each lowered by half a height
// to centre the block. With h = 1.25 the offsets in y are 1.375, -0.625 and -2.625. An unusable
// height gives no labels at all, and a lot without a finite label point is skipped.
std::vector<SurveyLabel> lot_label_lines(const std::vector<Lot>& lots, double h) {
  std::vector<SurveyLabel> items;
  if (!(std::isfinite(h) && h > 0)) return items;
  for (const Lot& lot : lots) {
    if (!std::isfinite(lot.label.x) || !std::isfinite(lot.label.y)) continue;
    const auto texts = survey::area_texts(lot.area);
    // k runs down from the top line while i runs up through the texts, so square metres come
    // first, then hectares, then acres.
    for (int k = 1, i = 0; k >= -1; --k, ++i)
      items.push_back({SurveyText{{lot.label.x, lot.label.y + k * 1.6 * h - 0.5 * h}, h, 0, texts[i]}, SurveyLayer::SurveyArea, 1});
  }
  return items;
}

Json lots_json(const std::vector<Lot>& lots) {
  Json rows = Json::array();
  for (const Lot& lot : lots) rows.push_back(lot_json(lot));
  return rows;
}

// Numbers follow the order of the vector, so the caller must pass the lots in the order used for
// the table and the tags.
Json numbered_lot_rows(const std::vector<Lot>& lots, std::uint64_t first) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < lots.size(); ++i) {
    Json j = lot_json(lots[i]);
    j["number"] = first + i;
    rows.push_back(std::move(j));
  }
  return rows;
}

// The tag sits 2.7 heights above the label point. The top area line of lot_label_lines is at 1.1,
// so the tag falls one line spacing of 1.6 above it and the two can stand together.
std::vector<SurveyLabel> lot_number_labels(const std::vector<Lot>& lots, std::uint64_t first, double h) {
  std::vector<SurveyLabel> items;
  for (std::size_t i = 0; i < lots.size(); ++i)
    items.push_back({SurveyText{{lots[i].label.x, lots[i].label.y + 2.7 * h}, h, 0, fmt::format("({})", first + i)},
                     SurveyLayer::SurveyArea, 1});
  return items;
}

std::expected<std::vector<Lot>, CommandError> collect_lots(const Session& session, std::string_view command,
                                                           const std::vector<doc::Handle>& handles) {
  // The limit counts the handles as given, before duplicates are removed, so an oversized list is
  // refused without being walked.
  if (handles.size() > MAX_LOT_OBJECTS)
    return std::unexpected(
        invalid_params(command, fmt::format("{} objects given; the limit is {} lots", handles.size(), MAX_LOT_OBJECTS)));
  std::vector<doc::Handle> distinct;
  std::unordered_set<doc::Handle> seen;
  // Drops repeated handles but keeps the order of first mention; a lot given twice would otherwise
  // count twice in the total.
  for (doc::Handle h : handles)
    if (seen.insert(h).second) distinct.push_back(h);
  if (distinct.empty()) return std::unexpected(invalid_params(command, "select the lots: closed polylines or circles"));
  std::uint64_t crossing_budget = CROSSING_CHECK_BUDGET;
  std::vector<Lot> lots;
  // The first object that fails refuses the whole call, so the result never holds only some of the
  // lots.
  for (doc::Handle h : distinct) {
    auto lot = lot_from_handle(session, command, h, crossing_budget);
    if (!lot) return std::unexpected(lot.error());
    lots.push_back(*lot);
  }
  return lots;
}

std::pair<double, std::string> lots_summary(const std::vector<Lot>& lots) {
  double total = 0;
  for (const Lot& l : lots) total += l.area;
  const auto t = survey::area_texts(total);
  return {total, fmt::format("{} lot{}, {} ({}, {}) in all", lots.size(), plural(lots.size()), t[0], t[1], t[2])};
}

HandlerResult lotarea_handler(Session& session, const Json& raw) {
  constexpr std::string_view kCommand = "lotarea";
  // Arguments that aren't an object are treated as empty, so they fail with the usual messages for
  // missing values.
  const Json args = raw.is_object() ? raw : Json::object();
  auto scale = drawing_scale_arg(args, "scale", kCommand, 500);
  if (!scale) return std::unexpected(scale.error());
  auto height = require_positive_number_arg(args, "height", kCommand, false);
  if (!height) return std::unexpected(height.error());
  // height is optional inside an expected: the first star tests whether it was given, the second
  // reads its value.
  if (*height && **height > 1000000) return std::unexpected(invalid_params(kCommand, "`height` must be at most 1000000"));
  // Without a height the text is sized from the scale: at 1:500 it is 500 * 2.5 / 1000 = 1.25. The
  // note about the scale is added only in this case, since a given height doesn't depend on it.
  const double h = height->value_or(*scale * 2.5 / 1000);
  const std::string note = *height ? "" : fmt::format("; text for 1:{}", plain_number(*scale));
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto lots = collect_lots(session, kCommand, *handles);
  if (!lots) return std::unexpected(lots.error());
  auto added = add_survey_drawing(session, lot_label_lines(*lots, h));
  if (!added) return std::unexpected(added.error());
  const auto [total, summary] = lots_summary(*lots);
  // These are the handles of the new texts; the lots' own handles are in the rows under "lots".
  Json hs = Json::array();
  for (doc::Handle x : *added) hs.push_back(doc::handle_hex(x));
  return add_units_note(session, Json{{"handles", std::move(hs)},
                                      {"lots", lots_json(*lots)},
                                      {"total", number_or_null(total)},
                                      {"message", "Labelled " + summary + note}});
}

// Takes the lots by value because it sorts them in place. Nothing is drawn until the table has
// been built without an error.
HandlerResult build_area_table(Session& session, std::vector<Lot> lots, geom::Vec2 corner, double scale, bool tags) {
  const double h = scale * 2.5 / 1000;
  // Reading order: rows from the top, a new row when a lot lies more than 4 text heights
  // below the first of the row; each row from the left.
  std::stable_sort(lots.begin(), lots.end(), [](const Lot& a, const Lot& b) { return std::strong_order(b.label.y, a.label.y) < 0; });
  std::vector<Lot> ordered;
  std::size_t row_start = 0;
  // Sorts the open row from the left, appends it to ordered and starts the next row at end. Lots
  // from end onwards aren't touched, so lots[row_start] is still the highest of the new row.
  auto finish_row = [&](std::size_t end) {
    // strong_order ranks every double, NaN included, so the comparison stays consistent, as
    // stable_sort requires. The sort by height above swaps its arguments to run from the top down.
    std::stable_sort(lots.begin() + std::ptrdiff_t(row_start), lots.begin() + std::ptrdiff_t(end),
                     [](const Lot& a, const Lot& b) { return std::strong_order(a.label.x, b.label.x) < 0; });
    ordered.insert(ordered.end(), lots.begin() + std::ptrdiff_t(row_start), lots.begin() + std::ptrdiff_t(end));
    row_start = end;
  };
  // With h = 1.25 the limit is 5: labels at y = 100, 96 and 94 give a row of the first two, as 100
  // - 94 is 6. Comparing with the row's first lot, not the previous one, stops a slanting row from
  // growing without end.
  for (std::size_t i = 0; i < lots.size(); ++i)
    if (i > row_start && lots[row_start].label.y - lots[i].label.y > 4 * h) finish_row(i);
  // Closes the last row, which the loop leaves open.
  finish_row(lots.size());

  std::vector<survey::LotTableEntry> entries;
  for (const Lot& l : ordered) entries.push_back({l.label, l.area});
  auto table = survey::lot_area_table(entries, corner.x, corner.y, h);
  if (!table) return std::unexpected(invalid_params("areatable", table.error().text()));
  std::vector<SurveyItem> items = std::move(*table);
  // The table numbers its lots from 1 in reading order.
  constexpr std::uint64_t kFirstLot = 1;
  // Tags and rows both count from kFirstLot over ordered, which keeps the number on a lot equal to
  // its number in the table.
  if (tags) {
    std::vector<SurveyItem> labels = lot_number_labels(ordered, kFirstLot, h);
    items.insert(items.end(), std::make_move_iterator(labels.begin()), std::make_move_iterator(labels.end()));
  }
  // Table and tags go in through a single call.
  auto added = add_survey_drawing(session, items);
  if (!added) return std::unexpected(added.error());
  const auto [total, summary] = lots_summary(ordered);
  Json hs = Json::array();
  for (doc::Handle x : *added) hs.push_back(doc::handle_hex(x));
  return add_units_note(session, Json{{"handles", std::move(hs)},
                                      {"lots", numbered_lot_rows(ordered, kFirstLot)},
                                      {"total", number_or_null(total)},
                                      {"message", "Lot area table: " + summary}});
}

HandlerResult areatable_handler(Session& session, const Json& raw) {
  constexpr std::string_view kCommand = "areatable";
  const Json args = raw.is_object() ? raw : Json::object();
  auto at = require_point_arg(args, "at", kCommand);
  if (!at) return std::unexpected(at.error());
  auto scale = drawing_scale_arg(args, "scale", kCommand, 500);
  if (!scale) return std::unexpected(scale.error());
  // The numbers on the lots are drawn unless the caller turns them off.
  auto tags = arg_optional_bool(kCommand, args, "tags", true);
  if (!tags) return std::unexpected(tags.error());
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto lots = collect_lots(session, kCommand, *handles);
  if (!lots) return std::unexpected(lots.error());
  return build_area_table(session, std::move(*lots), *at, *scale, *tags);
}

}  // namespace quodra::engine
