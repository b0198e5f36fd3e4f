// The catalog entries of the drafting aids: the ten toggles, isometric drafting and its
// planes, object snap modes and the drafting-settings values.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session/catalog.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// ortho, grid, snap, polar, otrack, dynmode, lwdisplay, isodraft, isoplane,
/// transparencydisplay, qpmode, selectioncycling, osnap and dsettings, in that order;
/// setvar, getvar and sysvars follow them in the catalog.
std::vector<CommandSpec> drafting_settings_command_specs();

/// The isometric plane a word names, 0 left, 1 top, 2 right: a beginning of the plane's
/// name, blanks around it and ASCII case ignored ("L", "to", "RIGHT").
std::optional<std::uint8_t> parse_iso_plane(std::string_view text);

/// The `plane` member of structured arguments: absent (no object, no such member, or
/// not a string), orthographic (a beginning of "orthographic"), or a plane 0 to 2; any
/// other text is invalid parameters of `command`.
enum class PlaneArg { Absent, Orthographic, Left, Top, Right };
std::expected<PlaneArg, CommandError> read_plane_arg(std::string_view command, const nlohmann::json& args);

}  // namespace quodra::engine
