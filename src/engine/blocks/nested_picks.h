// Helpers over block references that reference editing, nested copy and the Block
// Editor share: the texts a reference's attributes show, handle lists from JSON, the
// objects made during a reference edit, the object nearest a point inside a block, and
// taking the layouts' paper spaces out.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

/// The exact inverse when |det| is at least 1e-300 and finite.
std::optional<geom::Affine2> invert_affine(const geom::Affine2& t);

/// One text per attribute the ATTMODE value shows (0 none, 2 all, else the visible
/// ones), with the properties of its definition in the block and what follows the
/// reference (layer 0, ByBlock colour, lineweight and linetype) taken from it. The
/// texts lie where the reference shows its attributes, in the reference's own space.
std::vector<doc::Entity> attribute_texts(const doc::Entity& reference, const doc::BlockDefinition* block,
                                         std::int64_t attmode);

/// Handles from a JSON array of hexadecimal texts or non-negative integers; the first
/// other element fails as invalid parameters of the command: "`{arg}`: {element} is
/// not an object handle".
std::expected<std::vector<doc::Handle>, CommandError> json_handle_list(const nlohmann::json& list, std::string_view command,
                                                                       std::string_view argument);

/// Objects of the space made since the mark (handle not below it) that are neither the
/// edited reference nor in one of the edit's lists, in draw order.
std::vector<doc::Handle> new_working_set_handles(const doc::EntityStore& space, std::uint64_t mark,
                                                 const doc::ReferenceEdit& edit);

/// The visible object of the store (attribute definitions left out) nearest a point
/// given in the coordinates the transform maps the store into, within the radius; the
/// earlier on a tie. Its handle and distance in the store's coordinates.
std::optional<std::pair<doc::Handle, double>> nearest_pickable_entity(const doc::Drawing& drawing,
                                                                      const doc::EntityStore& space, geom::Vec2 point,
                                                                      double radius, const geom::Affine2& transform);

/// Each layout's name with its paper-space objects, in layout order; the layouts are
/// left with empty paper spaces.
std::vector<std::pair<std::string, doc::EntityStore>> take_layout_paper_spaces(std::vector<doc::DrawingLayout>& layouts);

}  // namespace quodra::engine
