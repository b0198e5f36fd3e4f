// PAGESETUP by structured call: edit a named page setup, make one current for sheets,
// change or show one sheet's page setup, or give the overview of them all.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult pagesetup_api(Session& session, const Json& args);

}  // namespace quodra::engine
