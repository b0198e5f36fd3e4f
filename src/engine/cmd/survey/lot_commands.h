// Lots: closed polylines and circles with their plan areas, labelled in place or
// numbered in reading order into a ruled area table.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/draw_item.h"

namespace quodra::engine {

struct Session;

inline constexpr std::size_t MAX_LOT_OBJECTS = 5000;

struct Lot {
  geom::Vec2 label;
  doc::Handle handle;
  double area = 0;  // square metres, finite and above zero
};

/// The refusal of an object with no inside or no area to measure.
CommandError encloses_no_area_error(std::string_view command, doc::Handle handle);
/// The lots of the handles in their order, refused at the first unusable object.
std::expected<std::vector<Lot>, CommandError> collect_lots(const Session& session, std::string_view command,
                                                           const std::vector<doc::Handle>& handles);
/// The total area and "2 lots, 1,500.00 sq m (0.1500 ha, 0.3707 ac) in all".
std::pair<double, std::string> lots_summary(const std::vector<Lot>& lots);
/// Three area labels per lot (square metres, hectares, acres), none for a lot whose label
/// point is not finite or when the height is not a positive number.
std::vector<survey::SurveyLabel> lot_label_lines(const std::vector<Lot>& lots, double h);
/// The JSON form of each lot, in order.
Json lots_json(const std::vector<Lot>& lots);
/// Each lot's JSON form with its "number": the first number plus its position.
Json numbered_lot_rows(const std::vector<Lot>& lots, std::uint64_t first);
/// Each lot's number in parentheses, 2.7 heights above its label point.
std::vector<survey::SurveyLabel> lot_number_labels(const std::vector<Lot>& lots, std::uint64_t first, double h);
/// The table of the lots in reading order at the corner, with "(n)" tags when asked.
HandlerResult build_area_table(Session& session, std::vector<Lot> lots, geom::Vec2 corner, double scale, bool tags);

/// The `lotarea` call: {handles?, scale?, height?}.
HandlerResult lotarea_handler(Session& session, const Json& args);
/// The `areatable` call: {at, handles?, scale?, tags?}.
HandlerResult areatable_handler(Session& session, const Json& args);

}  // namespace quodra::engine
