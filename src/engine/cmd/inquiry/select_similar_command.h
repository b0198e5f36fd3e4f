// SELECTSIMILAR and `selectsimilar`: the shown objects of the current space that are of
// the type of one of the given objects and equal to it in the SELECTSIMILARMODE properties.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

HandlerResult selectsimilar_api(Session& session, const Json& args);

CommandSpec selectsimilar_entry();

}  // namespace quodra::engine
