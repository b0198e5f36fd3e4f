// The structured calls of the group family.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult group_api(Session& session, const Json& args);
HandlerResult ungroup_api(Session& session, const Json& args);
HandlerResult groupedit_api(Session& session, const Json& args);
HandlerResult groups_list_api(Session& session, const Json& args);
HandlerResult dash_group_api(Session& session, const Json& args);

}  // namespace quodra::engine
