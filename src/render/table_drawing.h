// Tables drawn from their layout: cell fills, border segments and cell texts.
#pragma once

#include "doc/entity/sheet_kinds.h"
#include "render/render_context.h"

namespace quodra::render {

/// Emits the table's fills (when the request draws fills), borders and texts (when it
/// draws text). Pieces coloured ByLayer or ByBlock take `color`; borders of lineweight
/// ByLayer or ByBlock take `width` (millimetres).
void draw_table(RenderContext& ctx, const DrawState& ds, const doc::Table& t, PackedColor color, float width);

}  // namespace quodra::render
