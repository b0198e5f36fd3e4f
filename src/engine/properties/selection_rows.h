// The properties of a selection: the type census, the General group shared by every
// kind and the groups of one kind when every described object is of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/properties/property_row.h"

namespace quodra::engine {

/// The entities, in order, whose type label is the given one byte for byte; all of them
/// when no type is given.
std::vector<const doc::Entity*> filter_by_type_label(std::span<const doc::Entity* const> entities,
                                                     std::optional<std::string_view> type);

/// Describes the entities with the given handles (model space first, then each
/// layout's paper space; repeated and unknown handles left out). A filter names a type
/// of the census, ignoring ASCII case and surrounding white space; one that names none
/// is ignored. Only reads the drawing; never fails.
PropertyRows property_rows(const doc::Drawing& drawing, std::span<const std::uint64_t> handles,
                           std::optional<std::string_view> filter = std::nullopt);

}  // namespace quodra::engine
