// Tables drawn from their layout: cell fills, border segments and cell texts.
#pragma once

#include <functional>

#include "doc/entity/sheet_kinds.h"
#include "doc/entity/text_kinds.h"
#include "render/render_context.h"

namespace quodra::render {

/// How the caller draws one cell text: the entity renderer's multiline text path.
using TableTextDrawer = std::function<void(const doc::MText&, PackedColor)>;

/// Emits the table's fills (when the request draws fills), borders and texts (when it
/// draws text). Pieces coloured ByLayer or ByBlock take `color`; borders of lineweight
/// ByLayer or ByBlock take `width` (millimetres), and with lineweights off every border
/// is a hairline, as other entities are.
void draw_table(RenderContext& ctx, const DrawState& ds, const doc::Table& t, PackedColor color, float width,
                const TableTextDrawer& draw_text);

}  // namespace quodra::render
