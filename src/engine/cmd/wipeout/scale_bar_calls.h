// The `scalebar` structured call and the placing of a survey scale bar that the
// SCALEBAR command shares with it.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotation/scale_bar_builder.h"
#include "engine/args/drawing_scale_arg.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// The bar's items, or the builder's sentence as invalid parameters of `scalebar`.
std::expected<std::vector<ScaleBarItem>, CommandError> build_scale_bar_checked(geom::Vec2 corner,
                                                                               const ScaleBarSettings& settings);

/// Adds the bar to the current space on the layer SURVEY-ANNO (made when missing) and
/// describes it: {handles, length, divisions, message, warning?}. Nothing is added on
/// failure.
HandlerResult draw_scale_bar(Session& session, geom::Vec2 corner, const ScaleBarSettings& settings);

/// The current drawing's TEXTSTYLE when it holds a text, else "Standard": the style of
/// the bar's figures and caption.
std::string scale_bar_text_style(const Session& session);

/// {at, scale, length?, divisions?}, checked in that order, then draw_scale_bar.
HandlerResult scale_bar_api(Session& session, const Json& args);

}  // namespace quodra::engine
