// Changing a dynamic block reference of the active drawing, as the structured calls and
// the canvas's grip editing do it: the reference checked and unlocked, the change made
// on a copy that replaces the drawing only when it succeeded.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "doc/common.h"
#include "doc/dynamic/dynamic_blocks.h"

namespace quodra::engine {

struct Session;

/// Drags one parameter grip of a reference to a point in drawing coordinates; the
/// error text of a refusal, the drawing unchanged.
std::expected<void, std::string> drag_grip_in_drawing(Session& session, doc::Handle reference, std::int32_t node,
                                                      doc::GripPart part, double x, double y);
/// Sets one custom property of a reference by name and value text.
std::expected<void, std::string> set_property_in_drawing(Session& session, doc::Handle reference, std::string_view name,
                                                         std::string_view value);

/// The common properties of a block entity drawn through a reference: layer "0" and
/// the ByBlock colour, linetype, lineweight and transparency take the reference's.
doc::Common resolve_block_content_common(const doc::Common& entity, const doc::Common& reference);

}  // namespace quodra::engine
