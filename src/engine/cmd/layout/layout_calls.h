// The layout commands by structured call: create, copy, rename, delete and list the
// paper layouts of the current drawing, and `layout`, which reaches them by option.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {option: new|copy|delete|rename|saveas|set|list, …the option's arguments}
HandlerResult layout_api(Session& session, const Json& args);
/// {name?, viewport?: bool (default true)} → {name, viewport}
HandlerResult layout_new_api(Session& session, const Json& args);
/// {name} → {deleted}
HandlerResult layout_delete_api(Session& session, const Json& args);
/// {from?: current layout, to} → {from, to}
HandlerResult layout_rename_api(Session& session, const Json& args);
/// {from, to?} → {name}
HandlerResult layout_copy_api(Session& session, const Json& args);
/// → [{name, tabOrder, current, page, viewports}] in tab order
HandlerResult layout_list_api(Session& session, const Json& args);
/// The catalog's layout.saveas, which saves a layout as a template drawing.
HandlerResult layout_saveas_call(Session& session, const Json& args);

}  // namespace quodra::engine
