// The options of -DIMSTYLE as operations (save, restore, status, variables, apply,
// list) and the current overrides by structured call.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "doc/dim_style.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// {option: save|annotative|restore|status|variables|apply|list, name?, handle?,
/// handles?, annotative?, replace?, pattern?} → the option's result.
HandlerResult dimstyle_cli_api(Session& session, const Json& args);
/// {clear?: bool, <DIM variable or field>: value ...} → {overrides}: the current
/// overrides after checking every value and writing them as system variables.
HandlerResult dimstyle_overrides_api(Session& session, const Json& args);

/// The dimension's style (else "Standard") with its own overrides; "not a dimension"
/// for a handle that names no dimension of model space or a layout.
std::expected<doc::DimStyle, CommandError> dim_style_of_dimension(Session& session, doc::Handle handle);
/// Makes the stored style current and drops the overrides → {current}.
HandlerResult restore_dim_style(Session& session, std::string_view name);
/// Stores the current settings under the name (annotative set, cleared, or kept when
/// none), redefining an existing style only with `replace`, and makes it current → {style}.
HandlerResult save_dim_style(Session& session, std::string_view name, std::optional<bool> annotative, bool replace);
/// Gives the current settings to the dimensions among the handles → {changed, locked?}.
HandlerResult apply_dim_settings(Session& session, const std::vector<doc::Handle>& handles);
/// Echoes "Named dimension styles: a, b" (or "none") for the pattern (empty: all).
std::expected<void, CommandError> echo_dim_style_names(Session& session, std::string_view pattern);

}  // namespace quodra::engine
