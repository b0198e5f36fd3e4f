// Nested copy: objects inside a block reference (and the references nested in its
// block) copied out into the current space as independent objects, where they appear.
#pragma once

#include <expected>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// One object taken out of a reference: its properties as the block stores them and its
/// geometry in the coordinates of the space that holds the outermost reference.
struct NestedObject {
  doc::Common common;
  doc::EntityKind geometry;
};

/// Nesting is followed this deep; no further reference is opened once this many
/// objects are collected.
inline constexpr std::uint32_t kMaxNestingDepth = 16;
inline constexpr std::size_t kMaxNestedObjects = 20000;

/// The objects of the block reference, through nested references; attribute
/// definitions and the nested references themselves are not among them.
std::expected<std::vector<NestedObject>, CommandError> nested_objects_of_reference(const Session& session,
                                                                                    doc::Handle handle);
/// Adds the objects, moved by the displacement, to the current space; the new handles.
std::expected<std::vector<doc::Handle>, CommandError> add_nested_copies(Session& session,
                                                                        const std::vector<NestedObject>& objects,
                                                                        geom::Vec2 delta);

HandlerResult ncopy_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> ncopy_command_factory(Session& session);

}  // namespace quodra::engine
