// The structured array calls: arrayrect, arraypolar, arraypath and array (which picks
// one of them by `type`), and the path array engine behind arraypath and ARRAYPATH.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/array_params.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// An absent or null key gives the default; a JSON integer of at least 1 is taken;
/// anything else fails with "`{key}` must be a whole number of at least 1".
std::expected<std::uint64_t, CommandError> whole_number_arg(std::string_view command, const Json& args,
                                                            std::string_view key, std::uint64_t fallback);

/// Polar parameters with source "*", counts limited to 32 bits.
doc::ArrayParams polar_array_params(geom::Vec2 center, std::uint64_t items, double fill_degrees, bool rotate,
                                    std::uint64_t rows, double row_spacing, double row_elevation,
                                    std::uint64_t levels, double level_spacing);

/// Copies of the objects at even distances along a path curve, turned with it when
/// `align`; the handles of the copies in order.
std::expected<std::vector<doc::Handle>, CommandError> path_array(Session& session,
                                                                const std::vector<doc::Handle>& handles,
                                                                doc::Handle path, std::optional<std::uint64_t> count,
                                                                std::optional<double> spacing, bool align);

HandlerResult arrayrect_handler(Session& session, const Json& args);
HandlerResult arraypolar_handler(Session& session, const Json& args);
HandlerResult arraypath_handler(Session& session, const Json& args);
HandlerResult array_handler(Session& session, const Json& args);

}  // namespace quodra::engine
