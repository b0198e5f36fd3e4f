// The drawing's list of annotation scales: adding (name rules and the ratio syntax),
// deleting (refused while current or in use), resetting to the standard lists, the
// scales in use, and the structured `scalelistedit` call.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// "paper:drawing" (or "paper=drawing" without a colon), each side a distance in any
/// typed form; none unless both are finite and above 0.
std::optional<std::pair<double, double>> parse_scale_ratio(std::string_view text);

std::expected<void, CommandError> add_anno_scale(doc::Drawing& drawing, std::string_view name, double paper_units,
                                                 double drawing_units);
std::expected<void, CommandError> delete_anno_scale(doc::Drawing& drawing, std::string_view name);
/// The metric or the full standard list, followed by the scales in use it lacks.
void reset_anno_scales(doc::Drawing& drawing, bool metric);
/// The current scale, then each scale carried in model space and the layouts (not in
/// blocks), first of each name, at most 1000.
std::vector<doc::AnnoScale> anno_scales_in_use(const doc::Drawing& drawing);

/// {"scales": [{name, paperUnits, drawingUnits}], "current"}.
Json scale_list_result(const doc::Drawing& drawing);
/// Echoes the active drawing's list, one line a scale; nothing without a drawing.
void echo_anno_scale_list(Session& session);

/// {add?: {name, ratio | paperUnits + drawingUnits}, delete?, reset?}; every argument
/// is read first, and a step that fails leaves the drawing as the call found it.
HandlerResult scalelistedit_api(Session& session, const Json& args);

}  // namespace quodra::engine
