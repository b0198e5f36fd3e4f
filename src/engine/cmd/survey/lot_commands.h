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

namespace quodra::engine {

struct Session;

inline constexpr std::size_t kMaxLotObjects = 5000;

struct Lot {
  geom::Vec2 label;
  doc::Handle handle;
  double area = 0;  // square metres, finite and above zero
};

/// The lots of the handles in their order, refused at the first unusable object.
std::expected<std::vector<Lot>, CommandError> collect_lots(const Session& session, std::string_view command,
                                                           const std::vector<doc::Handle>& handles);
/// The total area and "2 lots, 1,500.00 sq m (0.1500 ha, 0.3707 ac) in all".
std::pair<double, std::string> lots_summary(const std::vector<Lot>& lots);
/// The table of the lots in reading order at the corner, with "(n)" tags when asked.
HandlerResult build_area_table(Session& session, std::vector<Lot> lots, geom::Vec2 corner, double scale, bool tags);

/// The `lotarea` call: {handles?, scale?, height?}.
HandlerResult lotarea_api(Session& session, const Json& args);
/// The `areatable` call: {at, handles?, scale?, tags?}.
HandlerResult areatable_api(Session& session, const Json& args);

}  // namespace quodra::engine
