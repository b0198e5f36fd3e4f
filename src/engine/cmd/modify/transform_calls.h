// The structured forms of the basic modify commands: JSON arguments in, JSON result
// out, every edit done through the copy and transform service.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {handles?} → {"erased": n}.
HandlerResult erase_api(Session& session, const Json& args);
/// {handles?, delta | from, to} → {"moved": n}.
HandlerResult move_api(Session& session, const Json& args);
/// {handles?, delta | from, to, count?} → {"handles": [...]} of the copies.
HandlerResult copy_api(Session& session, const Json& args);
/// {handles?, base, angle (degrees), copy?} → {"handles": [...]}.
HandlerResult rotate_api(Session& session, const Json& args);
/// {handles?, base (Z optional), factor, copy?} → {"handles": [...]}.
HandlerResult scale_api(Session& session, const Json& args);
/// {handles?, p1, p2, erase?} → {"handles": [...]}.
HandlerResult mirror_api(Session& session, const Json& args);

}  // namespace quodra::engine
