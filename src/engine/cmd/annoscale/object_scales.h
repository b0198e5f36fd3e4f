// The scales annotative objects carry: adding and deleting named scales, the current
// scale added or removed, positions synchronised, objects turned annotative or not as
// their styles are; the visibility switch and the factor an object is shown at.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct DocumentSlot;

/// The annotative objects among the handles (`handles`, `handle` or the selection),
/// and how many handles were asked for; "nothing selected" under `command` when none.
std::expected<std::pair<std::vector<doc::Handle>, std::size_t>, CommandError> annotative_targets(
    Session& session, const Json& args, std::string_view command);

/// {handles?, add?, delete?} → {changed, annotative, objects, message}.
HandlerResult objectscale_api(Session& session, const Json& args);
HandlerResult aiobjectscaleadd_api(Session& session, const Json& args);
HandlerResult aiobjectscaleremove_api(Session& session, const Json& args);
/// Every scale of an object shares its one position: nothing to change, only counted.
HandlerResult annoreset_api(Session& session, const Json& args);
HandlerResult annoupdate_api(Session& session, const Json& args);

enum class AnnoVisibleMode : std::uint8_t { Off, On, Toggle };
/// Stores ANNOALLVISIBLE 0 or 1 → {"annoallvisible"}.
HandlerResult set_annoallvisible(Session& session, AnnoVisibleMode mode);
HandlerResult annovisible_current_api(Session& session, const Json& args);
HandlerResult annovisible_all_api(Session& session, const Json& args);
HandlerResult annovisible_toggle_api(Session& session, const Json& args);

/// The factor at which the text being edited in place shows in the current drawing: the
/// edited object's (found by its handle in model space or a layout) or, for a new text,
/// that of the properties it will get; 1 when there is no drawing or no such object.
double edited_text_annotation_factor(Session& session, const TextEditorState& state);

}  // namespace quodra::engine
