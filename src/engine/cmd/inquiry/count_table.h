// COUNTTABLE and `counttable`: the block counts of a scope placed as a table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// One row per counted block in name order: the name and its count in decimal.
std::vector<std::vector<std::string>> count_table_rows(const std::map<std::string, std::uint64_t>& counts);

/// `{at, space?|handles?|handle?, nested?}` → `{handle, rows, selfCheck, message}`.
HandlerResult counttable_handler(Session& session, const Json& args);

CommandSpec counttable_entry();

}  // namespace quodra::engine
