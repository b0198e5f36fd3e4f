// The drawing's named groups of objects: the name rule, lookups, every change made to
// the group list, the listings in text and JSON, and the clean-up after commands that
// drops members which no longer exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing_group.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// A drawing holds at most this many groups.
inline constexpr std::size_t kMaxDrawingGroups = 100000;

/// Not empty after trimming, at most 255 bytes, no leading '*', no control characters
/// (C0, DEL, C1) and none of < > / \ " : ; ? * | , = `.
bool is_valid_group_name(std::string_view name);
/// The first group whose name equals the trimmed text, ASCII letter case folded.
std::optional<std::size_t> find_group_by_name(const std::vector<doc::DrawingGroup>& groups, std::string_view name);
/// The active document's groups; none without a document.
const std::vector<doc::DrawingGroup>& active_groups(const Session& session);
/// Whether an entity of that handle lies in model space or in a layout's paper space.
bool group_member_exists(const doc::Drawing& d, doc::Handle h);

/// Appends a group of the given objects that exist (each once, in order); a missing or
/// blank name gives the lowest free "*A<n>". Failures under `group`.
std::expected<std::string, CommandError> create_group(Session& session, std::optional<std::string_view> name,
                                                      std::string description,
                                                      const std::vector<doc::Handle>& handles, bool selectable);
/// A change of letter case only is allowed. Failures under `groupedit`.
std::expected<void, CommandError> rename_group(Session& session, std::size_t index, std::string_view new_name);
/// Appends the objects that exist and are no members yet; the number appended.
std::expected<std::size_t, CommandError> add_group_members(Session& session, std::size_t index,
                                                           const std::vector<doc::Handle>& handles);
struct RemovedMembers {
  std::size_t removed = 0;
  bool deleted = false;  // the group lost its last member and is gone
};
std::expected<RemovedMembers, CommandError> remove_group_members(Session& session, std::size_t index,
                                                                 const std::vector<doc::Handle>& handles);
/// Indices ascending, each once; those past the end are ignored. The deleted names.
std::expected<std::vector<std::string>, CommandError> delete_groups(Session& session,
                                                                    const std::vector<std::size_t>& indices);
/// Moves count members from position from to position to. Failures under `-group`.
std::expected<void, CommandError> reorder_group_members(Session& session, std::size_t index, std::uint64_t from,
                                                        std::uint64_t to, std::uint64_t count);
/// Sets the selectable flag; nothing is copied when it already has that value.
std::expected<void, CommandError> set_group_selectable(Session& session, std::size_t index, bool selectable);

/// The latest group holding the first handle that any group holds.
std::optional<std::size_t> find_group_of_objects(const std::vector<doc::DrawingGroup>& groups,
                                                 const std::vector<doc::Handle>& handles);
/// For each handle in order, the indices of the groups whose stored members hold it,
/// from the last group to the first; a handle given twice gives its groups twice.
std::vector<std::size_t> groups_containing_handles(const std::vector<doc::DrawingGroup>& groups,
                                                   const std::vector<doc::Handle>& handles);

/// The groups with only their existing members; groups left empty are dropped.
std::vector<doc::DrawingGroup> live_groups(const doc::Drawing& d);
/// One listing line per group (at most kMaxDrawingGroups), counting existing members:
/// "Doors: Front doors, 3 object(s), selectable".
std::vector<std::string> group_list_lines(const doc::Drawing& d);
/// Echoes the listing, or "No groups defined.".
std::expected<void, CommandError> echo_group_list(Session& session);
/// The groups.list entries: name, description, selectable, unnamed, existing members.
nlohmann::json group_list_json(const doc::Drawing& d);

/// Comma-separated wildcard patterns, each trimmed, empty ones dropped.
std::vector<std::string> split_group_patterns(std::string_view text);
/// The groups matching any pattern (all when none), as -GROUP lists them: every stored
/// member counts.
std::vector<std::string> group_line_matching(const std::vector<doc::DrawingGroup>& groups,
                                             const std::vector<std::string>& patterns);
nlohmann::json group_json_matching(const std::vector<doc::DrawingGroup>& groups,
                                   const std::vector<std::string>& patterns);

/// One element of a GROUPEDIT handle array: hexadecimal text or a non-negative integer,
/// else "`{key}`: {json} is not an object handle".
std::expected<doc::Handle, CommandError> groupedit_handle_value(std::string_view key, const nlohmann::json& value);
/// One element of UNGROUP's `name` array: a text, trimmed of white space, else "`name`
/// must hold group names".
std::expected<std::string, CommandError> ungroup_name_value(const nlohmann::json& value);

/// After a command or call: drops the members that no longer exist and the groups left
/// empty. Nothing happens when the drawing is still the one before, or when every
/// group is whole.
void prune_group_members(Session& session, const DrawingPtr& before);

}  // namespace quodra::engine
