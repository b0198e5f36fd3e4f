// Reading and setting the view, panning, and the regeneration requests.
#pragma once

#include <vector>

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult view_set_api(Session& session, const Json& args);
HandlerResult view_get_api(Session& session, const Json& args);
HandlerResult pan_api(Session& session, const Json& args);
/// Moves the view by a share of its width (fx) and height (fy), in the view's axes.
HandlerResult pan_by_view_fraction(Session& session, double fx, double fy);

/// A view-family entry: it needs an open drawing and changes no drawing data.
CommandSpec view_entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                       std::vector<std::string_view> aliases, std::string_view argument_text, StructuredHandler handler,
                       bool transparent, CommandFactory factory = nullptr);

/// The pan entries, then regen, regenall, redraw, view.set and view.get.
std::vector<CommandSpec> pan_and_view_command_specs();

}  // namespace quodra::engine
