// Saving one paper layout as a drawing of its own (a layout template): that layout with
// its sheet and the named records it still uses, no model space and no other layout.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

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

/// The layouts of the drawing file at `path`, by tab order; a file that cannot be read,
/// or that holds no layout, is invalid parameters of `layout.template`.
std::expected<std::vector<std::string>, CommandError> template_layout_names(const std::string& path);

/// {path, name?} → {name, from, path}: the layout `name` of the drawing file at `path`
/// (its first tab when absent) added to the current drawing as a new layout, with its
/// page setup, its sheet's objects and viewports, and the layers, styles and blocks
/// they use that the drawing lacks (those it has stay as they are). The new layout keeps
/// the template's name unless that is taken ("Plan (2)" then); it is not made current.
/// With {list: true} nothing changes: → {path, layouts}, the file's layouts by tab order.
HandlerResult layout_template_api(Session& session, const Json& args);

}  // namespace quodra::engine
