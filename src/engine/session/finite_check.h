// The after-command check that no changed object got infinite or undefined coordinates.
#pragma once

#include <optional>

#include "doc/handle.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// The first object, in model space and then each layout, that differs from its
/// record in `before` and has a coordinate or length that is not finite.
std::optional<doc::Handle> find_non_finite_object(const doc::Drawing& before, const doc::Drawing& after);

}  // namespace quodra::engine
