// Small readers and result shapers that the structured handlers of many command
// families share: optional numbers, one handle, the editable objects and "locked", a
// mode argument, positive factors and the default base point of a polar array.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The member `key` of an object as a finite real; the default for anything else
/// (absent, not a number, a number written as text, infinite, not an object).
double json_arg_f64_or(const nlohmann::json& args, std::string_view key, double fallback);

/// One handle from hexadecimal text (trimmed) or an unsigned JSON integer; anything
/// else fails with "`{key}`: {json} is not an object handle (a hex string such as \"1A2\")".
std::expected<doc::Handle, CommandError> handle_arg_value(std::string_view key, const nlohmann::json& value);

/// True when the object may not be edited: its layer is locked, or a reference edit
/// is open and the object is not one of its working set. No document: false.
bool entity_is_locked(const Session& session, doc::Handle handle);

/// How many of the listed objects `entity_is_locked` refuses; a handle listed twice
/// counts twice. Cheap when the drawing has no locked layer and no reference edit.
std::uint64_t edit_locked_count(const Session& session, std::span<const doc::Handle> handles);

/// Tells the command line how many objects an edit left alone for their locked layer:
/// "1 object was on a locked layer.", "{n} objects were on a locked layer."; nothing
/// for 0.
void echo_locked_objects(Session& session, std::uint64_t count);

/// The handles of the call that may be edited, in order with duplicates kept.
struct UnlockedHandles {
  std::vector<doc::Handle> handles;
  std::uint64_t locked = 0;  ///< how many of the handles read were left out
};
std::expected<UnlockedHandles, CommandError> selection_handles_unlocked(const Session& session,
                                                                        const nlohmann::json& args);

/// Sets "locked" to the count on an object result when the count is not 0; any other
/// result is returned unchanged.
nlohmann::json json_set_locked_count(nlohmann::json result, std::uint64_t count);

/// A copy of the arguments (an empty object when they are not one) with "mode" set, so
/// that several catalog entries can send their own mode to one shared handler.
nlohmann::json json_with_mode(const nlohmann::json& args, std::string_view mode);

/// A finite number above 1e-12, else "Requires a positive number.".
std::expected<double, CommandError> positive_number(double x);

/// The given base point, else the centre of the extents of the first object (model
/// space, then the layouts); none without a drawing, objects or finite extents.
std::optional<geom::Vec2> polar_array_base_point(std::optional<geom::Vec2> base, const Session& session,
                                                 const std::vector<doc::Handle>& handles);

/// Deep equality that tells number forms apart: 1 never equals 1.0, NaN equals nothing.
bool json_object_eq(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace quodra::engine
