// GRIP, the interactive hot-grip command: grips of selected objects are made hot and
// edited in the modes Stretch, Move, Rotate, Scale and Mirror, with copies, a base
// point, references and a single grip's vertex options.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/cmd/grip/grip_commands.h"
#include "engine/grips/grip_edit.h"
#include "engine/session/command.h"
#include "engine/session/operations.h"
#include "engine/units/typed_angle.h"

namespace quodra::engine {

enum class GripStep : std::uint8_t { Main, BasePoint, ReferenceValue, ReferenceSecondPoint, NewValue, VertexOption };

/// The state of a grip edit, from the click on the first grip until the edit ends.
struct HotGripState {
  std::vector<GripRef> grips;          // the hot grips in the order picked, at most 1000
  std::vector<doc::Handle> objects;    // what the edit applies to, the first grip's object first
  std::vector<DrawingPtr> copies;      // the drawing before each copy placed in copy mode
  GripStep step = GripStep::Main;
  GripAction grip_option = GripAction::AddVertex;  // the option of the VertexOption step
  double reference = 0;  // the reference angle (radians) or length of Reference
  geom::Vec2 base;       // the first hot grip's point unless set otherwise
  bool copy = false;
  GripMode mode = GripMode::Stretch;
};

/// Makes a grip hot: ignored when already hot or 1000 are; "no such object" or "no such
/// grip" when it does not exist. The first one sets the base point and the objects (its
/// own, then the rest of the selection).
std::expected<void, CommandError> add_hot_grip(HotGripState& state, Session& session, doc::Handle handle,
                                               std::size_t index);
/// A new state with the grips made hot in order; the first failure instead.
std::expected<HotGripState, CommandError> hot_grips_from(Session& session, const std::vector<GripRef>& grips);
/// The transform the mode gives for the cursor, or none (always none in Stretch).
std::optional<geom::Affine2> hot_grip_transform(const HotGripState& state, geom::Vec2 cursor);
/// Applies the edit: Stretch moves the hot grips by cursor − base, the other modes apply
/// the transform to the objects ("Invalid point." without one). Continue in copy mode
/// (the drawing before is kept for Undo), finish otherwise.
StepResult commit_hot_grip_edit(HotGripState& state, Session& session, geom::Vec2 cursor,
                                std::optional<geom::Affine2> transform);
/// A typed reference or new value: an absolute angle (ANGBASE and ANGDIR applied) for
/// Rotate, a positive length for Scale.
std::expected<double, CommandError> parse_grip_value(bool angle, const AngleSettings& settings, std::string_view text);

class HotGripCommand : public InteractiveCommand {
 public:
  explicit HotGripCommand(HotGripState state = {}) : state_(std::move(state)) {}
  std::string_view name() const override { return "GRIP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  std::expected<void, CommandError> add_hot_grip(Session& session, doc::Handle handle, std::size_t index) {
    return engine::add_hot_grip(state_, session, handle, index);
  }
  void set_selecting(bool on) { selecting_ = on; }

  GripMode mode() const { return state_.mode; }
  GripStep step() const { return state_.step; }
  bool selecting() const { return selecting_; }
  const std::vector<GripRef>& hot_grips() const { return state_.grips; }
  const std::vector<doc::Handle>& objects() const { return state_.objects; }
  geom::Vec2 base_point() const { return state_.base; }

 private:
  StepResult pick_grips(Session& session, geom::Vec2 p);
  StepResult main_input(Session& session, const CommandInput& input);
  StepResult main_keyword(Session& session, const std::string& keyword);
  StepResult main_text(Session& session, std::string_view text);
  StepResult reference_input(Session& session, const CommandInput& input);
  StepResult vertex_input(Session& session, const CommandInput& input);
  std::vector<GripAction> vertex_options(Session& session) const;

  HotGripState state_;
  geom::Vec2 reference_point_;  // the first point of a reference given by two points
  bool selecting_ = false;
};

/// The grip points of the object in the current drawing (model space, then each
/// layout); "no such object" when no space holds it.
std::expected<std::vector<geom::Vec2>, CommandError> current_grip_points(const Session& session, doc::Handle handle);

/// The grip edit's Undo: the drawing goes back to the newest of the copies' snapshots,
/// which is dropped; its header variables stay as they are now. "Nothing to undo." when
/// no copy is left.
Outcome hot_grip_undo(Session& session, std::vector<DrawingPtr>& copies);

/// One vertex option on the first hot grip's object: finishes, or fails with "The
/// object is on a locked layer." or "That would make a degenerate object." (also when
/// there is no hot grip, no drawing or no such object).
StepResult apply_grip_option(const std::vector<GripRef>& hot_grips, Session& session, GripAction option,
                             std::optional<geom::Vec2> point, std::optional<double> value);

/// A command with the given grips hot, in the Stretch step; the first error of
/// making them hot instead.
std::expected<std::unique_ptr<HotGripCommand>, CommandError> new_hot_grip_command(Session& session,
                                                                                  const std::vector<GripRef>& grips);

/// The canvas's door: cancels a running command, starts GRIP with the clicked grips hot
/// and echoes the mode label.
Outcome start_hot_grip_editing(Session& session, const std::vector<GripRef>& grips);

}  // namespace quodra::engine
