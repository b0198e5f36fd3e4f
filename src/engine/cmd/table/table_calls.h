// The structured table calls: create a table, set a cell, insert and delete rows and
// columns, merge and unmerge cells, and recalculate the formulas of tables.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

HandlerResult table_create_api(Session& session, const Json& args);
HandlerResult table_set_api(Session& session, const Json& args);
HandlerResult table_insert_row_api(Session& session, const Json& args);
HandlerResult table_delete_row_api(Session& session, const Json& args);
HandlerResult table_insert_col_api(Session& session, const Json& args);
HandlerResult table_delete_col_api(Session& session, const Json& args);
HandlerResult table_merge_api(Session& session, const Json& args);
HandlerResult table_unmerge_api(Session& session, const Json& args);

/// {"changed": n}: the named table (`handle` as hexadecimal text), else every table.
HandlerResult table_recalc_api(Session& session, const Json& args);

}  // namespace quodra::engine
