// Table breaks and data links: the structured table.break, datalink and
// datalinkupdate, and TABLEBREAK and DATALINKUPDATE typed at the command line.
#pragma once

#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// Linked files larger than this are refused before they are read.
inline constexpr std::uint64_t kMaxDataLinkBytes = 8u << 20;

HandlerResult table_break_api(Session& session, const Json& args);
HandlerResult datalink_api(Session& session, const Json& args);
HandlerResult datalinkupdate_api(Session& session, const Json& args);

/// Reads the table's linked file and fills the table from it (the path as written, or
/// resolved against the drawing's folder); the table's rows and columns afterwards.
std::expected<std::pair<std::uint64_t, std::uint64_t>, CommandError> update_table_data_link(Session& session,
                                                                                           doc::Handle table,
                                                                                           bool path_as_written);

std::expected<CommandPtr, CommandError> new_tablebreak_command(Session& session);
std::expected<CommandPtr, CommandError> new_datalinkupdate_command(Session& session);

/// table.break, datalink, datalinkupdate.
std::vector<CommandSpec> table_break_command_specs();

}  // namespace quodra::engine
