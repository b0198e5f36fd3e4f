// New drawings from a template file: the part of NEW that reads the template given by
// the call or by QNEWTEMPLATE and opens its content as a new untitled drawing.
#pragma once

#include <optional>

#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// None when no template applies (the caller makes a blank drawing); otherwise the
/// call's answer {index, title, template} or its failure, an invalid-parameters error
/// of `new`.
std::optional<HandlerResult> new_from_template(Session& session, const Json& args);

}  // namespace quodra::engine
