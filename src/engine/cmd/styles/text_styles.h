// The text-style calls: style (create or change), style.list, style.rename,
// style.delete and style.current.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult style_api(Session& session, const Json& args);
HandlerResult style_list_api(Session& session, const Json& args);
HandlerResult style_rename_api(Session& session, const Json& args);
HandlerResult style_delete_api(Session& session, const Json& args);
HandlerResult style_current_api(Session& session, const Json& args);

}  // namespace quodra::engine
