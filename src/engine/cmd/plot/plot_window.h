// The plot window: the part of the drawing the Plot dialog's "Window <" plots, picked
// by PLOTWINDOW or set by call and kept in the session.
#pragma once

#include <cstdint>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

/// Orders the corners into minimum and maximum and keeps the window; one of positive
/// width and height only. → {window: [[min x, min y], [max x, max y]]}.
HandlerResult set_plot_window(Session& session, geom::Vec2 a, geom::Vec2 b);

/// {p1: [x, y], p2: [x, y]}.
HandlerResult plotwindow_handler(Session& session, const Json& args);

/// PLOTWINDOW at the command line: two corners, the rectangle following the cursor.
class PlotWindowCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PLOTWINDOW"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<geom::Vec2> first_;
};

}  // namespace quodra::engine
