// Saving one paper layout as a drawing file of its own (a layout template): the layout
// with its sheet and the named definitions it still uses, nothing of model space and
// no other layout. The current drawing is not changed.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The template of an existing layout (its stored name): every other layout and model
/// space emptied, groups of objects that went with them removed, and the definitions
/// nothing uses any more purged; the layers the layout's viewports freeze or recolour
/// are kept.
std::expected<doc::Drawing, CommandError> make_layout_template(const doc::Drawing& drawing, const std::string& layout);

/// {name?: layout (default the current layout, else the first tab), path: .dwt, .dwg or
/// .dxf (no extension adds .dwt)} → {name, path, bytes, notSaved?}.
HandlerResult layout_saveas_api(Session& session, const Json& args);

/// The catalog entry of layout.saveas (the layout family reaches it through the catalog).
std::vector<CommandSpec> layout_template_commands();

}  // namespace quodra::engine
