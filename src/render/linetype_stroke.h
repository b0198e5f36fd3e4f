// Laying a linetype's dashes, gaps and dots along a stroke.
#pragma once

#include <span>

#include "render/entity_style.h"
#include "render/render_context.h"

namespace quodra::render {

/// Most dash pieces one stroke may produce; past it the stroke is drawn solid.
inline constexpr std::uint64_t kMaxDashPieces = 2000000;

/// Draws the polyline with the pattern (solid when it is empty, when its period is
/// below the tolerance so dashes could not be told apart, or when it would exceed
/// kMaxDashPieces). The pattern starts afresh on every call.
void emit_linetype_stroke(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                          const DashPattern& dashes, std::span<const Vec2> points, double tolerance);

}  // namespace quodra::render
