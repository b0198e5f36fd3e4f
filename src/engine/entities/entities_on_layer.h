// New entities on a named layer, the layer made when the drawing has none of that
// name: what the commands that add a batch of objects from one call share (survey
// points, labels, ground surfaces).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/common.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"

namespace quodra::doc {
struct Drawing;
struct Space;
}  // namespace quodra::doc

namespace quodra::engine {

/// A new entity's geometry with the extended data it carries.
using NewEntity = std::pair<doc::EntityKind, base::ThinVec<doc::RawTag>>;

/// The layer's name as the drawing spells it (ASCII case ignored); when missing, a layer
/// of that name with layer "0"'s defaults but the colour is appended to the table.
std::string named_layer_or_new(doc::Drawing& d, std::string_view name, doc::Color color);

/// Adds the entities in order to the space, each with the properties, on that layer and
/// with its own extended data; the new handles in order. A failure stops there with its
/// text: what was added before it, and a layer made for it, stay.
std::expected<std::vector<doc::Handle>, CommandError> add_entities_on_layer(doc::Drawing& d, const doc::Space& space,
                                                                           const doc::Common& properties,
                                                                           std::string_view layer,
                                                                           doc::Color layer_color,
                                                                           std::vector<NewEntity> items);

}  // namespace quodra::engine
