// GRIP for a dynamic block's parameter grip: the drag the canvas starts when such a grip
// is clicked, ended by a picked point (or, for a distance, a typed value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/dynamic/dynamic_blocks.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"

namespace quodra::engine {

/// The entities a block shows in a drag preview: the visible ones but attribute
/// definitions and wipeouts, in draw order and at most `limit`, placed by `place` and
/// taking the reference's properties where they defer to it; each with handle 0.
std::vector<doc::Entity> block_preview_entities(const doc::EntityStore& block, const geom::Affine2& place,
                                                const doc::Common& reference, std::size_t limit);

class GripStretchCommand : public InteractiveCommand {
 public:
  GripStretchCommand(doc::Handle reference, const doc::DynamicGrip& grip);
  std::string_view name() const override { return "GRIP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;
  /// The reference as it would look with the grip at the cursor: at most 2000 of its
  /// block's entities, then its visible attributes; the drawing is not touched.
  std::vector<doc::Entity> preview_entities(Session& session, geom::Vec2 cursor) override;

  bool accepts_value() const { return accepts_value_; }

 private:
  std::string parameter_;
  doc::Handle reference_;
  geom::Vec2 base_point_;
  std::int32_t node_ = 0;
  doc::GripPart part_ = doc::GripPart::At;
  bool accepts_value_ = false;
};

/// How a grip behaves: 0 dragged or given a typed distance, 1 only dragged, 2 a list.
std::uint8_t dynamic_grip_kind(const doc::DynamicGrip& grip);
/// The grip's point index among its parameter's points: 0 base, 1 end, 2 the single point.
std::uint8_t dynamic_grip_point_index(const doc::DynamicGrip& grip);

/// The canvas's door for a clicked parameter grip of a dynamic block reference: cancels
/// a running command, finds the grip by its parameter id and point index, refuses list
/// grips, and starts GRIP on it.
Outcome start_grip_drag(Session& session, doc::Handle reference, std::uint32_t grip_id, std::uint8_t point_index);

}  // namespace quodra::engine
