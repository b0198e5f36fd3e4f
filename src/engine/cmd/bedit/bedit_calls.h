// The Block Editor's operations and structured calls: open (or switch to) a block,
// save, save under another name, close; the checks they share with the typed commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

// Catalog preconditions.
std::optional<std::string> bedit_precondition(const Session& session);
std::optional<std::string> editor_open_precondition(const Session& session);
std::optional<std::string> bsaveas_precondition(const Session& session);

/// Whether the editor may switch to the block (a trial save lets a block created in
/// the editor and not saved yet be named).
std::expected<void, CommandError> bedit_switch_check(Session& session, std::string_view name, bool create,
                                                     std::optional<bool> save);
/// Opens the block, first closing the block being edited (saving its changes when
/// `save` is true; changes not saved with `save` unspecified are refused).
HandlerResult bedit_open(Session& session, std::string_view name, bool create, std::optional<bool> save);
/// Closes the editor, saving first when asked: {block, saved}.
HandlerResult bclose_run(Session& session, bool save);
/// Whether the working content can be saved as the block `name`.
std::expected<void, CommandError> bsaveas_check(Session& session, std::string_view name, bool replace);

HandlerResult bedit_api(Session& session, const Json& args);
HandlerResult bsave_api(Session& session, const Json& args);
HandlerResult bsaveas_api(Session& session, const Json& args);
HandlerResult bclose_api(Session& session, const Json& args);

}  // namespace quodra::engine
