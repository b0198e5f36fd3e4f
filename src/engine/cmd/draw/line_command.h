// LINE: a run of independent straight segments, typed one point at a time or given
// all at once by the `line` structured call.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "engine/snap/deferred_snap.h"

namespace quodra::engine {

/// {points: [[x,y],...], closed?} → {"handles": [...]}, one line per pair of points.
HandlerResult line_api(Session& session, const Json& args);

/// The interactive LINE: each point after the first adds its segment at once. A first
/// point picked with a deferred tangent or perpendicular snap waits in `pending_` until
/// the next point settles where on the object the line starts.
/// Invariants: handles holds the lines of this run except a closing one; pending is
/// present only while points is empty.
class LineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LINE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult add_segment_to(Session& session, geom::Vec2 p);
  /// Draws the first segment from the pending snap to the second end; refuses, keeping
  /// the pending point, when no line satisfies the snaps.
  StepResult line_from_deferred_snap(Session& session, const DeferredSnap& pending, const LineEnd& second);
  /// Opens the run with its first segment a → b.
  StepResult start_run(Session& session, geom::Vec2 a, geom::Vec2 b);

  std::optional<DeferredSnap> pending_;
  std::vector<geom::Vec2> points_;
  std::vector<doc::Handle> handles_;
};

}  // namespace quodra::engine
