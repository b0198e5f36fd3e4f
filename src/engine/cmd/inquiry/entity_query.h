// The `entities` query: the entities of the current space that pass a kind, layer,
// selection and window filter, counted and returned one page at a time. The text
// query shares its argument readers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

#include "doc/handle.h"
#include "engine/forms/entity_names.h"
#include "engine/session/catalog.h"
#include "engine/spatial/spatial_cache.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// A non-negative JSON integer under `key` of `args`; absent or null give the default.
/// Anything else: invalid parameters for `command` with "`key` must be a whole number, 0 or more".
std::expected<std::uint64_t, CommandError> read_count_arg(const Json& args, std::string_view key,
                                                          std::uint64_t fallback, std::string_view command = "entities");

/// An optional text under `key`, ASCII lower-cased when `ascii` else Unicode lower-cased;
/// absent or null give none, any other value "`key` must be a string".
std::expected<std::optional<std::string>, CommandError> read_lower_text_arg(const Json& args, std::string_view key,
                                                                            std::string_view command, bool ascii);

/// `window`: none when absent or null, else two points read as the box between them.
std::expected<std::optional<geom::Extents>, CommandError> read_window_arg(const Json& args, std::string_view command);

/// A JSON boolean under `key`; absent or null give the default, anything else
/// "`key` must be true or false".
std::expected<bool, CommandError> read_flag_arg(const Json& args, std::string_view key, bool fallback,
                                                std::string_view command);

/// The kind, layer and window filter of an entity scan of one space (type and layer
/// already ASCII lower-cased). The window test is the box test of a window or crossing
/// pick, shown or not.
EntityQueryFilter entity_scan_filter(const doc::Drawing& drawing, SpaceRef space, std::optional<std::string> type,
                                     std::optional<std::string> layer, const std::optional<geom::Extents>& window,
                                     bool crossing);

std::unordered_set<doc::Handle> selected_handle_set(std::span<const doc::Handle> handles);

/// The handler of `entities`; only reads the document.
HandlerResult entities_api(Session& session, const Json& args);

CommandSpec entities_entry();

}  // namespace quodra::engine
