// Small readers and result shapers that the structured handlers of many command
// families share: optional numbers, one handle, the editable objects and "locked".
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/session/command_error.h"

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
bool entity_edit_locked(const Session& session, doc::Handle handle);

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

/// Deep equality that tells number forms apart: 1 never equals 1.0, NaN equals nothing.
bool json_object_eq(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace quodra::engine
