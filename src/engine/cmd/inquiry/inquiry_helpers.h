// Small pieces the inquiry commands share: finding an object in any space, the
// drawing's length units, plan angles, numbers for JSON, and a clicked point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// The object in model space, else in the first layout's paper space that holds it;
/// block definitions are not searched. `in_model` tells which.
const doc::Entity* entity_in_any_space(const doc::Drawing& drawing, doc::Handle handle, bool* in_model = nullptr);

/// LUNITS and LUPREC of the current drawing (2 and 4 when missing or without one).
std::pair<std::int64_t, std::int64_t> drawing_length_units(const Session& session);

/// A volume in the drawing's length units, decimals in place of feet and inches.
std::string format_drawing_volume(const Session& session, double volume);

/// atan2(dy, dx) in [0, 2π); a non-finite angle is 0.
double plane_angle(double dy, double dx);

/// The number, or null when it is not finite.
Json finite_or_null(double v);

/// The point of a point input.
std::optional<geom::Vec2> clicked_point(const CommandInput& input);

// The family's own constants, apart so that their plain names meet no other family's.
namespace inquiry_detail {

inline constexpr double kDegreesPerRadian = 180.0 / geom::kPi;

}  // namespace inquiry_detail

}  // namespace quodra::engine
