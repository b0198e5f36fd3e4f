// The plot style manager by structured call: the plot style tables of the drawing, the
// built-in ones and the plot styles folder listed, shown, created, copied, deleted,
// renamed, read from files and written to them.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "doc/plot_style_table.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// {action?: list|get|new|delete|rename|load|save, ...}; refusals are invalid
/// parameters of "stylesmanager".
HandlerResult stylesmanager_handler(Session& session, const Json& args);

/// {from?, name?, folder?}: a named table made from a colour-dependent one, added to
/// the drawing (and saved in the plot styles folder when asked), with the style each
/// colour maps to.
HandlerResult convertctb_handler(Session& session, const Json& args);

/// The trimmed name with the extension of the table's kind (appended when missing), or
/// the refusal when it is blank or carries the other kind's extension.
std::expected<std::string, CommandError> normalize_table_name(std::string_view text, bool named);

}  // namespace quodra::engine
