// LINE: a run of independent straight segments, typed one point at a time or given
// all at once by the `line` structured call.
#pragma once

#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {points: [[x,y],...], closed?} → {"handles": [...]}, one line per pair of points.
HandlerResult line_api(Session& session, const Json& args);

/// The interactive LINE: each point after the first adds its segment at once.
/// Invariant: handles holds the lines of this run except a closing one.
class LineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LINE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult add_segment_to(Session& session, geom::Vec2 p);

  std::vector<geom::Vec2> points_;
  std::vector<doc::Handle> handles_;
};

}  // namespace quodra::engine
