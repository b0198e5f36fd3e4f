// The frame's raw input as the window shell delivered it, before the interface toolkit
// sees it: the events by role, and the hook that edits them (injected and menu events,
// input held back while work runs, Tab as text when no field has focus), and the key
// changes spread over frames so that the toolkit sees every press.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quodra::ui {

struct AppState;

struct Modifiers {
  bool ctrl = false, shift = false, alt = false, super = false, caps = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// Keys the hook treats specially; the toolkit's own code travels beside.
enum class KeyRole : std::uint8_t { Other, Tab, Escape };

struct ModifierEvent {
  Modifiers modifiers;
};
struct PointerMoveEvent {
  double x = 0, y = 0;
  /// Reported by the window system, whose pointer is already there (or has moved on);
  /// other moves (a control client's) move the window system's pointer.
  bool from_window = false;
};
struct PointerButtonEvent {
  double x = 0, y = 0;
  int button = 0;
  bool pressed = false;
  Modifiers modifiers;
};
struct KeyEvent {
  int key = 0;  ///< the window shell's key code
  int scancode = 0;
  KeyRole role = KeyRole::Other;
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers;
};
struct TextEvent {
  char32_t code_point = 0;
};
/// What one step of a wheel's movement counts in.
enum class WheelUnit : std::uint8_t { Points, Lines, Pages };
/// A wheel's movement (positive: left, away from the user), with the modifier keys held.
struct ScrollEvent {
  double dx = 0, dy = 0;
  WheelUnit unit = WheelUnit::Lines;
  Modifiers modifiers;
};
struct FocusEvent {
  bool focused = false;
};
/// The input method's text still being composed, UTF-8, with its cursor in code points;
/// empty when the composition ended. What it finally commits arrives as text events.
struct CompositionEvent {
  std::string text;
  std::size_t cursor = 0;
};
/// One step of a two-finger touch gesture: how much it pinched or spread since the last
/// step (a factor, above 1 spreading) and its centre in interface points.
struct TouchZoomEvent {
  double factor = 1;
  double x = 0, y = 0;
};
/// One finger held still on a touch screen, at its point in interface points.
struct LongTouchEvent {
  double x = 0, y = 0;
};
using RawEvent = std::variant<ModifierEvent, PointerMoveEvent, PointerButtonEvent, KeyEvent, TextEvent, ScrollEvent,
                              FocusEvent, CompositionEvent, TouchZoomEvent, LongTouchEvent>;

struct InputFrames;

/// Edits the frame's events in place: injected and replayed modifier state, one step of
/// the menus' events, holding back user input while work runs, key changes spread over
/// frames by `frames` (when given; `now` is the steady clock in seconds), and (when no
/// widget has keyboard focus) each Tab press as the text character U+0009. The command
/// line and the other readers of the frame's keys get the events the toolkit gets, in
/// the same frames: keys taken ahead of the toolkit could go to a prompt or a dialog the
/// toolkit's earlier keys are about to close or open.
void raw_input_hook(AppState& app, std::vector<RawEvent>& events, bool widget_has_focus, InputFrames* frames = nullptr,
                    double now = 0);

/// Events handed back by the dock surface, fed into the next frame in full.
void queue_injected_events(AppState& app, std::vector<RawEvent> events, std::optional<Modifiers> modifiers,
                           Modifiers current);

/// Counts the batch and holds user input while work runs; releases it later in order.
/// Typing (an input method's composition too) is held; pointer presses are withheld
/// (never delivered later) with their releases, except the middle button's and those on
/// the window's own frame; the wheel and a touch zoom go on except while a save runs.
void hold_input(AppState& app, std::vector<RawEvent>& events);
/// Esc while input waits, from the keyboard or a control client: empties the held input
/// and the command line's typed text, and cancels the running command (or the call
/// reading on a worker thread, or the LISP run going on over frames) as Esc does.
void drop_held_input(AppState& app);
/// True while held input must stay held: a background save, a LISP evaluation, a call
/// reading on a worker thread, or a control request waiting (with no assistant turn and
/// no close flow).
bool input_must_wait(const AppState& app);
/// True while held input must stay held or some is still held: an Esc then drops it.
bool input_waiting(const AppState& app);

/// Takes the presses of Escape, and with `enter` also of Enter, out of the events (Shift
/// and Alt may be held, Ctrl and the command key not); true when there was one. Whoever
/// takes them first in a frame answers them: a notice or a menu, not also the command line.
bool take_dismiss_keys(std::vector<RawEvent>& events, bool enter);
/// Takes the presses of Escape made with no modifier held (Caps Lock is a lock, not a
/// modifier) out of the events; true when there was one. Escape with a modifier stays
/// for whoever answers that combination.
bool consume_escape(std::vector<RawEvent>& events);

inline constexpr std::size_t kMaxHeldInput = 10000;

/// The interface toolkit reads a key or a pointer button as up or down once a frame, so
/// a key pressed and let go between two frames (a quick tap, or any key on a busy frame)
/// never showed as pressed, and a fast double click on a slow frame was one click. Each
/// key and button therefore changes at most once a frame: the release of a key pressed
/// in this frame, or a new press of one let go in it, waits for the next frame, and so
/// does a second press of a button, or a press while the last frame still showed it
/// down. A modifier that changes after another key went down in the frame waits too: the
/// toolkit reads the modifiers once a frame, and the key must be seen with those held
/// when it went down (Shift with Right selects, Right alone moves). Keys, text,
/// compositions and buttons are one queue: once one of them waits, those after it wait
/// behind it, so that a click made right after typing cannot overtake the typed
/// characters. Typing that follows a press waits for the next frame: the press may move
/// the keyboard (into a field, out of one), and the command line reads the frame's keys
/// before the toolkit has acted on the press, so both would take them. Pointer moves and
/// other events go on at once.
struct InputFrames {
  static constexpr int kKeyCount = 512;  ///< the window shell's key codes are below this
  static constexpr int kButtonCount = 8;
  std::vector<RawEvent> waiting;

  /// The events of this frame, from those that waited and the new ones (in that order);
  /// `now` is when the new ones arrived, in seconds of a steady clock.
  std::vector<RawEvent> take(std::vector<RawEvent> arrived, double now = 0);
  /// Whether the button shows as down in the frame whose events `take` just gave.
  bool shown_down(int button) const;
  /// How much longer than usual the toolkit must allow between the two presses of a
  /// double click in the frame whose events `take` just gave. The toolkit times a double
  /// click by its frames, and a press that waited for this frame came that much earlier
  /// than the frame shows it: on slow frames a quick double click would time out. Never
  /// below zero.
  double double_click_allowance() const { return allowance_; }
  /// Where the frame must show the pointer (in interface points), when a button changes
  /// in it: where that press or release happened. The toolkit reads the pointer from the
  /// window system, which by a slow frame's end may be far on, so a click followed at
  /// once by a move elsewhere would land where the move went. None: where it is now.
  std::optional<std::array<double, 2>> shown_pointer() const { return shown_pointer_; }

 private:
  std::optional<std::array<double, 2>> shown_pointer_;
  std::optional<std::array<double, 2>> release_next_;  ///< a release the next frame shows
  std::vector<double> waiting_since_;  ///< when each waiting event arrived
  std::array<double, kButtonCount> last_press_waited_{};  ///< how long each button's last press waited
  double allowance_ = 0;
  std::array<bool, kKeyCount> down_{};  ///< as the events delivered so far leave it
  std::array<bool, kButtonCount> button_down_{};
  std::array<bool, kButtonCount> button_shown_{};  ///< what the last frame showed
};

}  // namespace quodra::ui
