// Centre marks (a cross through a circle's or arc's centre) and centre lines (midway
// between two lines), drawn as lines on the CENTER linetype.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// CENTEREXE when usable, else 3.5 in metric drawings and 0.12 otherwise.
double center_extension(const Session& session);
/// Adds a line on the CENTER linetype, adding that linetype to the drawing first when
/// it has none.
std::expected<doc::Handle, CommandError> add_center_line(Session& session, geom::Vec2 p, geom::Vec2 q);

/// {handle | handles} → {"handles": [...]}, two lines per circle or arc.
HandlerResult centermark_api(Session& session, const Json& args);
/// {h1, h2} → {handle}.
HandlerResult centerline_api(Session& session, const Json& args);

class CenterMarkCommand : public InteractiveCommand {
 public:
  explicit CenterMarkCommand(bool mark_mode) : mark_mode_(mark_mode) {}
  std::string_view name() const override { return mark_mode_ ? "CENTERMARK" : "CENTERLINE"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  std::optional<doc::Handle> first_line_;
  bool mark_mode_;
};

}  // namespace quodra::engine
