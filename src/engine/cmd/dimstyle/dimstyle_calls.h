// The structured calls of dimension styles: create or change (dimstyle), list, rename,
// delete and make current.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {name, current?: bool, <DIM variable or field>: value ...} → {current, styles,
/// ignored?, message?}: creates the style (from the current one) or changes it.
HandlerResult dimstyle_api(Session& session, const Json& args);
/// {name?} → {current, styles, style?, variables?}.
HandlerResult dimstyle_list_api(Session& session, const Json& args);
/// {from, to} → {current, styles}; every reference follows.
HandlerResult dimstyle_rename_api(Session& session, const Json& args);
/// {name} → {current, styles}; refused while anything uses the style.
HandlerResult dimstyle_delete_api(Session& session, const Json& args);
/// {name} → {current, styles}; the header variables follow the style.
HandlerResult dimstyle_current_api(Session& session, const Json& args);

}  // namespace quodra::engine
