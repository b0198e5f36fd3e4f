// The structured edit of an associative array: reset of replaced items, items replaced
// by other objects, a new base point and changed counts, spacings and angles, each a
// rebuild of the array; the opening and closing of a source edit.
#pragma once

#include "doc/array_params.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// Applies the parameter keys of an arrayedit call to a copy of the parameters; `center`
/// is mapped into the array block's frame by the inverse placement.
std::expected<void, CommandError> apply_arrayedit_params(doc::ArrayParams& p, const Json& args,
                                                        const geom::Affine2& inverse_placement);

HandlerResult arrayedit_handler(Session& session, const Json& args);
/// Ends the open source edit: {save?: bool (default true)} → {"saved": bool}.
HandlerResult arrayclose_handler(Session& session, const Json& args);

}  // namespace quodra::engine
