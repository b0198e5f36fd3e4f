// The structured calls that edit the text and the associations of existing dimensions:
// dimedit (home, new text, text angle, oblique extension lines), dimtedit (text moved,
// turned, justified or sent home), dimoverride (style overrides and override text),
// dimreassociate and dimdisassociate.
#pragma once

#include <string_view>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// {handles?, mode?: home|new|rotate|oblique, text?, angle?: degrees} → {changed, locked?}.
HandlerResult dimedit_handler(Session& session, const Json& args);
/// dimedit with the mode oblique.
HandlerResult dimedit_oblique_handler(Session& session, const Json& args);

/// {handles?, at?: [x,y], mode?: home|angle|left|center|right, angle?} → {changed, locked?}.
HandlerResult dimtedit_apply(Session& session, const Json& args);
HandlerResult dimtedit_home_handler(Session& session, const Json& args);
HandlerResult dimtedit_angle_handler(Session& session, const Json& args);
HandlerResult dimtedit_left_handler(Session& session, const Json& args);
HandlerResult dimtedit_center_handler(Session& session, const Json& args);
HandlerResult dimtedit_right_handler(Session& session, const Json& args);
/// dimtedit on the one dimension, its result dropped.
std::expected<void, CommandError> dimtedit_one(doc::Handle handle, Session& session, const Json& args);

/// Style overrides ({DIMxxx or field: value, clear?}) and, with `text`, the override text.
HandlerResult dimoverride_api(Session& session, const Json& args);
/// {dimensions, associated, points, message, locked?}.
HandlerResult dimreassociate_api(Session& session, const Json& args);
/// {disassociated, message, locked?}.
HandlerResult dimdisassociate_api(Session& session, const Json& args);

}  // namespace quodra::engine
