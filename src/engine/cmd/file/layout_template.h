// Saving one paper layout as a drawing of its own (a layout template): that layout with
// its sheet and the named records it still uses, no model space and no other layout.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The template of the layout `name` (its stored spelling): a copy of the drawing with
/// only that layout, current; model space, hidden objects and groups reaching outside
/// the layout emptied; then purged until a round removes nothing. The layers the
/// layout's viewports freeze or recolour are kept although nothing is drawn on them.
/// The purge is the catalog's "purge" handler, run on a scratch session.
std::expected<doc::Drawing, CommandError> make_layout_template(const Catalog& catalog, const doc::Drawing& drawing,
                                                               std::string_view name);

/// Writes the template's bytes; a failure is invalid parameters of `layout.saveas`: the
/// path, ": " and the reason.
std::expected<void, CommandError> write_layout_template(const std::string& path, std::string_view bytes);

/// {name?, path} → {name, path, bytes, notSaved?}. The current drawing never changes.
HandlerResult layout_saveas_api(Session& session, const Json& args);

}  // namespace quodra::engine
