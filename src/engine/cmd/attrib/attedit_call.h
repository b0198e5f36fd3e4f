// Editing attribute values of block references: the values of one reference from a
// {TAG: value} object, and the find-and-replace over the attributes that match block,
// tag and value patterns.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// One attribute of a reference: the reference's handle and the attribute's index.
struct MatchedAttribute {
  doc::Handle reference;
  std::size_t index = 0;
  friend bool operator==(const MatchedAttribute&, const MatchedAttribute&) = default;
};

/// A comma-separated list of wildcard patterns (each trimmed; a lone backslash matches
/// only the empty text) against a text.
bool pattern_list_match(std::string_view pattern, std::string_view text);

/// The handles of every entity of the current space in draw order.
std::expected<std::vector<doc::Handle>, CommandError> current_space_entity_handles(const Session& session);

/// The non-constant attributes of those references whose block, tag and value match;
/// invisible ones only with `include_invisible` or ATTMODE 2.
std::expected<std::vector<MatchedAttribute>, CommandError> collect_matching_attributes(
    const Session& session, const std::vector<doc::Handle>& handles, std::string_view block_pattern,
    std::string_view tag_pattern, std::string_view value_pattern, bool include_invisible);

/// Every occurrence replaced in one pass; none when there is none or the result would
/// be longer than 65536 bytes.
std::optional<std::string> replace_all_bounded(std::string_view text, std::string_view find, std::string_view replace);

/// The number of attributes whose value changed; references locked against editing
/// are left alone.
std::expected<std::size_t, CommandError> replace_in_attributes(Session& session,
                                                               const std::vector<MatchedAttribute>& matched,
                                                               std::string_view find, std::string_view replace);

/// The attribute's record, when its reference and the attribute still exist.
std::optional<doc::Attrib> matched_attribute(const Session& session, const MatchedAttribute& m);

/// Changes one attribute of a reference through the edit given (value, layer, colour).
std::expected<void, CommandError> edit_reference_attribute(Session& session, const MatchedAttribute& m,
                                                           const std::function<void(doc::Attrib&)>& edit);

HandlerResult attedit_handler(Session& session, const Json& args);
HandlerResult attedit_global_handler(Session& session, const Json& args);

}  // namespace quodra::engine
