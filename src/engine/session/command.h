// The interface of a running interactive command: the inputs it receives, the step
// results it answers, and the defaults a command inherits.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/prompt.h"
#include "engine/snap/deferred_snap.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// An object picked on the canvas: its handle and the pick point.
struct PickRecord {
  doc::Handle handle;
  geom::Vec2 point;
  friend bool operator==(const PickRecord&, const PickRecord&) = default;
};

/// One answer handed to a running command or a waiting input request.
struct CommandInput {
  struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  /// A click with a deferred tangent or perpendicular snap, sent only to a prompt that
  /// asks for deferred snapping; the command settles the point once the other end of
  /// the line is known.
  struct DetailedPoint {
    DeferredSnap snap;
    friend bool operator==(const DetailedPoint&, const DetailedPoint&) = default;
  };
  struct Pick {
    PickRecord pick;
    friend bool operator==(const Pick&, const Pick&) = default;
  };
  struct Keyword {
    std::string text;
    friend bool operator==(const Keyword&, const Keyword&) = default;
  };
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Handles {
    std::vector<doc::Handle> handles;
    friend bool operator==(const Handles&, const Handles&) = default;
  };
  struct Points {
    std::vector<geom::Vec2> points;  // a freehand stroke
    friend bool operator==(const Points&, const Points&) = default;
  };
  struct Enter {
    friend bool operator==(Enter, Enter) = default;
  };
  struct Cancel {
    friend bool operator==(Cancel, Cancel) = default;
  };
  std::variant<Point, DetailedPoint, Pick, Keyword, Text, Handles, Points, Enter, Cancel> v;

  static CommandInput point(double x, double y) { return {Point{x, y}}; }
  static CommandInput deferred(DeferredSnap snap) { return {DetailedPoint{std::move(snap)}}; }
  static CommandInput keyword(std::string k) { return {Keyword{std::move(k)}}; }
  static CommandInput text(std::string t) { return {Text{std::move(t)}}; }
  static CommandInput handles(std::vector<doc::Handle> h) { return {Handles{std::move(h)}}; }
  static CommandInput enter() { return {Enter{}}; }
  static CommandInput cancel() { return {Cancel{}}; }
  friend bool operator==(const CommandInput&, const CommandInput&) = default;
};

/// Continue: waiting for the next input. Done: finished. Cancel: cancelled.
enum class Step : std::uint8_t { Continue, Done, Cancel };

/// A step, or an error. An error is echoed and the command keeps running, except
/// Internal, which ends it and puts the drawing back.
using StepResult = std::expected<Step, CommandError>;

/// Ends a command that cannot do what it was given: the message is echoed as refused
/// input, so that a script being watched fails at that line, and the command is done.
/// A refusal that leaves the command asking again is an error step instead.
Step finish_refused(Session& session, std::string_view message);

/// What a command moves with the pointer, and extra geometry drawn with it.
struct DragTransform {
  geom::Affine2 transform;
  std::vector<doc::EntityKind> extra;
  /// The objects of the drawing that move: the command's own list, which lives as long as
  /// the command, so a drag asked for every frame copies nothing.
  std::span<const doc::Handle> handles;
  /// Set when what moves is this list instead (objects outside the drawing, such as the
  /// clipboard's, which outlives the frame), with a version that changes with its content.
  const std::vector<doc::Entity>* entities = nullptr;
  std::uint64_t entities_version = 0;
};

/// The frame of a multiline text being placed.
struct TextFrame {
  geom::Vec2 insert;
  double width = 0.0;
  double height = 0.0;
};

/// The box a new multiline text was dragged as, whose width it keeps while it is typed
/// (MTEXTFIT); its height stays the current text height.
struct FitBox {
  double width = 0.0;
  double height = 0.0;
};

/// The in-place text editor a command offers at a text prompt.
struct TextEditorState {
  std::optional<doc::Handle> target;  // none: the command creates a new text
  doc::EntityKind geometry;           // a Text or MText value
  std::uint64_t generation = 0;       // identifies the editor's content
  bool multiline = false;
  std::optional<geom::Vec2> pick_point;  // where an existing text was picked, when known
  /// The frame of the multiline text being placed (the command's `text_frame`).
  std::optional<TextFrame> frame;
  /// Set when the text keeps the width of the box the user dragged.
  std::optional<FitBox> fit_box;
  /// Set when the text's width follows its contents (a box clicked rather than dragged,
  /// too narrow to wrap at): the editor measures it as the text grows.
  bool measured_width = false;
};

/// What a command that takes no text answers: "This command takes no text.".
StepResult text_input_default();
/// The start of a command that never acts on what was selected before it: the
/// selection is emptied and the command goes on to its first prompt.
StepResult start_clearing_selection(Session& session);

/// A running command. name, prompt and input are the command's own; the other
/// operations have defaults.
class InteractiveCommand {
 public:
  virtual ~InteractiveCommand() = default;

  /// Upper-case name, e.g. "LINE".
  virtual std::string_view name() const = 0;
  /// Shown instead of the name on the prompt line and in the resume message.
  virtual std::optional<std::string> label() const { return std::nullopt; }
  virtual Prompt prompt(Session& session) = 0;
  virtual StepResult input(Session& session, const CommandInput& input) = 0;
  /// Called once, right after the command becomes the running command.
  virtual StepResult start(Session&) { return Step::Continue; }
  virtual std::vector<doc::EntityKind> preview(Session&, geom::Vec2) { return {}; }
  virtual std::vector<doc::Entity> preview_entities(Session&, geom::Vec2) { return {}; }
  virtual std::optional<DragTransform> drag_transform(Session&) { return std::nullopt; }
  virtual std::vector<doc::EntityKind> hover_preview(Session&) { return {}; }
  virtual std::vector<doc::Handle> highlighted(Session&) { return {}; }
  virtual std::optional<TextFrame> text_frame(Session&) { return std::nullopt; }
  virtual std::optional<TextEditorState> text_editor(Session&) { return std::nullopt; }
  virtual StepResult text_input(Session&, std::string_view /*text*/, std::optional<double> /*height*/) {
    return text_input_default();
  }
};

using CommandPtr = std::unique_ptr<InteractiveCommand>;

/// Wraps a command so that a fault (an exception) inside one of its operations is
/// contained: input and start answer Internal, prompt a text prompt, previews nothing.
CommandPtr guard_command(CommandPtr inner);

}  // namespace quodra::engine
