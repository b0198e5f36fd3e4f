// What the page setup tests share: the message of a refused call.
#pragma once

#include <string>

#include "engine/session/catalog.h"

namespace quodra::engine::testing {

/// The error's text, empty when the call succeeded.
inline std::string error_of(const HandlerResult& r) { return r ? std::string() : r.error().text(); }

}  // namespace quodra::engine::testing
