// Session: the editing state of one program run — the open drawings, the drafting
// settings, the running command and a suspended one, the command-line history and the
// queue of pending input. It belongs to the thread that owns the drawings.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "base/one_shot.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "engine/session/point_modifier.h"
#include "engine/session/selection_mode.h"
#include "engine/session/typed_point.h"
#include "engine/snap/snap_points.h"
#include "engine/snap/tracking.h"
#include "engine/state/breakline_settings.h"
#include "engine/state/drawing_ptr.h"
#include "engine/state/kept_routines.h"
#include "engine/state/mleader_settings.h"
#include "engine/state/rectangle_settings.h"
#include "engine/state/settings.h"
#include "engine/state/txt2mtxt_settings.h"
#include "engine/state/undo_history.h"
#include "engine/state/view_history.h"
#include "geom/types.h"

namespace quodra::engine {

/// The view of one space: none is model space. A space without one shows (6, 4.5), 10.
struct SpaceView {
  std::optional<std::string> layout;
  geom::Vec2 center{6.0, 4.5};
  double height = 10.0;
};

/// The session's one LISP run in progress; the LISP host makes and reads it.
struct LispRun;
/// The value or error a LISP run ended with; the LISP host makes and reads it.
struct LispRunOutcome;

/// A copy of one drawing's LISP global environment. The session core knows no LISP, so
/// it holds the copy without looking inside (engine/session/lisp_hooks.h makes it).
using LispEnvCopy = std::shared_ptr<const void>;

/// An assistant turn open on a drawing: the drawing it began from (the same shared
/// object, so keeping it costs nothing until the drawing changes), and the LISP globals
/// and drafting settings that the turn puts back when it closes.
struct AssistantTurn {
  DrawingPtr before;
  LispEnvCopy lisp_env;
  std::uint32_t selectsimilarmode = 0;
  std::uint8_t projmode = 0;
  bool trimextendmode = false;
  bool edgemode = false;
  bool offseterase = false;
  bool view_layer_snapshot = false;
};

/// What `assistant.undo` checks before it takes the last turn back: the drawing object
/// right after that turn (none when the turn left no undo step or was undone) and the
/// undo position right after it.
struct LastAssistantTurn {
  DrawingPtr drawing;
  std::size_t position = 0;
};

/// A file path and the number of that file's records the program left out when it read
/// it: a save to that file loses them.
struct LeftOutMemo {
  std::string path;
  std::uint64_t count = 0;
};

/// One open drawing.
struct DocumentSlot {
  DrawingPtr drawing;
  DrawingPtr saved_drawing;  // modified exactly when it is not the same object as drawing
  std::uint64_t change_counter = 1;  // raised by one each time a command or call changes the drawing
  // Of those increments, the ones that moved only the view (a realtime zoom drag's steps):
  // caches of what the drawing shows key on `content_revision`, so a drag does not
  // rebuild them every frame.
  std::uint64_t view_only_changes = 0;
  std::uint64_t id = 0;  // unique per program run, from 1
  std::string title;
  std::optional<std::string> path;
  // What the file it was opened from holds beyond the drawing.
  std::optional<LeftOutMemo> unread_records_notice;
  std::optional<std::string> current_layout;  // none: model space
  std::optional<doc::Handle> active_viewport_handle;
  std::vector<SpaceView> views;
  // The live tiles of model space as this document last showed them: their rectangles
  // and views in tile order, and which one is current. Kept beside the drawing, whose
  // "*Active" record is not touched when another tile becomes current; when the
  // rectangles no longer match that record (after an open or an undo) the record's own
  // views count and its first tile is current.
  struct TileView {
    geom::Vec2 center;
    double height = 0;
  };
  std::vector<std::pair<geom::Vec2, geom::Vec2>> tile_rects;
  std::vector<TileView> tile_views;
  std::size_t current_tile = 0;
  std::vector<doc::Handle> selection;  // without duplicates
  std::vector<doc::Handle> previous_selection;
  UndoHistory undo;
  ViewHistory view_history;  // earlier views for zoom previous
  // The paper layout made current last (TILEMODE 0 returns to it from model space), and
  // the layouts that get their first floating viewport when they are next made current.
  std::optional<std::string> last_paper_layout;
  std::vector<std::string> layouts_awaiting_viewport;
  bool block_editor_open = false;
  std::uint64_t display_generation = 0;  // the canvas rebuilds its display list when it changes
  // The shown box of one store of one drawing, kept since measuring a large drawing
  // takes a while and opening and inquiring both ask for it; a drawing never changes,
  // so the box holds while it is that drawing (an edit makes a new one).
  struct ShownBox {
    std::weak_ptr<const doc::Drawing> drawing;
    const doc::EntityStore* store = nullptr;
    bool off_layers_count = true;  // the zoom box, or the inquiries' box of what is shown
    geom::Extents box;
  };
  mutable std::optional<ShownBox> shown_box;
  std::optional<AssistantTurn> assistant_turn;
  LastAssistantTurn last_assistant_turn;

  bool modified() const { return drawing != saved_drawing; }
};

/// The drawing revision less the increments that moved only the view.
inline std::uint64_t content_revision(const DocumentSlot& slot) { return slot.change_counter - slot.view_only_changes; }

/// Makes a slot for a drawing, in model space with the default view.
DocumentSlot new_document_slot(DrawingPtr drawing, std::string title, std::optional<std::string> path);

/// A command in progress with what a rollback restores.
struct RunningCommand {
  std::string name;  // the lower-case id it was started under
  std::vector<doc::Handle> selection;
  CommandPtr command;
  DrawingPtr snapshot;
  /// The name its prompts go under when it runs for another (SETVAR for DIMSCALE, ID for
  /// the Insert dialog's point); empty for its own.
  std::string shown_name = {};
};

/// The upper-case name the command line shows before the running command's prompts: its
/// own label, the name it runs under, or its id without a variant's suffix ("ARC" for
/// arc.cse).
std::string running_command_name(const RunningCommand& running);

/// A text height chosen in the in-place editor, with what it was chosen for: the command
/// (by its serial number), the editor's content (by its generation) and the text edited.
/// A commit hands the height on only while all three still hold, so a height chosen for
/// one text never reaches another.
struct InPlaceEdit {
  double height = 0;
  std::uint64_t command_serial = 0;
  std::uint64_t generation = 0;
  std::optional<doc::Handle> target;  // none: a new text
};

/// The snapshot a structured call takes before its handler runs.
struct DocumentSnapshot {
  std::vector<doc::Handle> selection;
  DrawingPtr drawing;
  std::uint64_t document_id = 0;
};
struct CallSnapshot {
  std::optional<DocumentSnapshot> document;
  const CommandSpec* entry = nullptr;
  bool block_editor_open = false;
};

/// Input that waits: the rest of a script or line, a call result, the end of a script.
struct PendingInput {
  struct Line {
    std::string text;
    bool from_script = false;
    bool first = false;
    /// Of a script under a watch that ends scripts at refused input: its number in the
    /// script text, which it keeps while it waits, for the watch's rule is kept then too.
    std::optional<std::size_t> watched_line;
  };
  struct CallResult {
    std::optional<std::uint64_t> call;
    std::variant<base::JsonValue, std::string> value;  // a value or an error text
  };
  struct LispText {
    std::string label;
    std::string source;
  };
  struct Startup {};
  struct GroupEnd {
    std::optional<CallSnapshot> snapshot;
  };
  std::variant<Line, CallResult, LispText, Startup, GroupEnd> payload;
  std::uint64_t document_id = 0;
  bool assistant = false;
  bool script_input = false;
};

/// The picks of the hatch dialog waiting to be taken: a pattern origin, internal points,
/// boundary objects or existing hatches, and which kind of pick made them.
struct HatchDialogPick {
  enum class Mode : std::uint8_t { Points, Objects, Origin, Hatch };
  std::optional<geom::Vec2> origin;
  std::vector<geom::Vec2> points;
  std::vector<doc::Handle> handles;
  Mode mode = Mode::Points;
  friend bool operator==(const HatchDialogPick&, const HatchDialogPick&) = default;
};

/// The LISP interpreter as the session drives it; absent until one is installed.
struct LispBridge {
  virtual ~LispBridge() = default;
  /// Evaluates a line typed at the command line; echoes the value when echo is set.
  virtual std::expected<void, CommandError> eval_line(Session& session, std::string_view source, bool echo) = 0;
  /// A queued LISP text: runs without asking the user (requests get nil), and may
  /// yield between frames in an interactive session.
  virtual std::expected<void, CommandError> run_queued_text(Session& session, std::string_view source) = 0;
  /// Calls S::STARTUP when the current drawing's LISP defines it as a function.
  virtual void call_startup(Session& session) = 0;
  /// The per-frame LISP step: continues a yielded run (or cancels it when its drawing
  /// is no longer current), queues the start-up files of a drawing seen for the first
  /// time, and runs the queued input.
  virtual void frame_step(Session& session) = 0;
  /// Stops a yielded run as Esc does ("*Cancel*", then the run's error path); false
  /// when no run is yielded.
  virtual bool cancel_yielded(Session& session) = 0;
};

/// A structured call whose LISP work yielded: its result comes when the run ends.
struct PendingLispCall {
  std::optional<std::string> name;                // a loaded file's displayed name
  std::optional<std::vector<std::string>> names;  // the C: commands before a load
  std::optional<CallSnapshot> snapshot;           // the structured call to finish
  std::uint64_t id = 0;
  std::size_t mark = 0;  // history length when the call began
};
/// A finished LISP call's result: a JSON value or an error text.
struct LispCallResult {
  std::uint64_t id = 0;
  std::variant<base::JsonValue, std::string> value;
};

/// The part of a structured call that applies what its worker made, on the session's
/// thread: the call's answer or failure.
using BackgroundFinish = std::function<HandlerResult(Session&)>;
/// A structured call whose slow part (reading and decoding a file) runs on a worker
/// thread while the window goes on: the worker hands over the finish, which the per-frame
/// step runs as the call's one change and undo step (`run_in_background`).
struct BackgroundCall {
  std::uint64_t id = 0;           // its result is kept among the call results under this id
  std::uint64_t document_id = 0;  // the drawing it is for: it stops when that one is no longer current
  const CommandSpec* entry = nullptr;
  std::string what;       // the progress notice's text ("Importing layer states from a.json")
  std::string cancelled;  // its failure when it is stopped
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<base::OneShot<std::shared_ptr<BackgroundFinish>>::Receiver> outcome;
};

/// While set on a thread, work runs on the assistant's behalf and only ordinary
/// commands may run.
bool assistant_file_flag();
/// The text of a refusal of work on the assistant's behalf.
inline constexpr std::string_view kAssistantRefusal = "Scrivel can't do that; ask the user.";
class AssistantScope {
 public:
  explicit AssistantScope(bool on);
  ~AssistantScope();
  AssistantScope(const AssistantScope&) = delete;
  AssistantScope& operator=(const AssistantScope&) = delete;

 private:
  bool previous_;
};

/// The editing session of one program run.
/// A drawing file encoded ahead of its save, off the interface thread: the bytes or the
/// writer's message, the target path, the options and the very drawing it was made from.
/// The next save takes it out and uses it only when it was made for exactly that save.
struct PreparedSave {
  std::expected<std::string, std::string> bytes;
  std::string path;
  bool binary = false;
  std::uint8_t version = 255;
  DrawingPtr drawing;
  // What the DWG writer left out of these bytes, by type, as it noted on its own thread.
  std::map<std::string, std::uint64_t> writer_left_out;
};

struct Session;

/// A kept routine's run in progress: what its end puts back in the drawing's LISP world
/// (made by the LISP library), whether the drawing's environment was set aside for it
/// (its refusals are then worded for the routine from `history_mark` on), and whether no
/// command was running when it started (one it leaves running is cancelled at its end).
struct RoutineRun {
  std::function<void(Session&)> end;
  bool environment_set_aside = false;
  std::size_t history_mark = 0;
  bool idle_at_start = false;
};

struct Session {
  const Catalog* catalog = &command_catalog();

  // Documents and drawing area.
  std::vector<DocumentSlot> documents;
  std::size_t current = 0;  // no current document when not below documents.size()
  std::uint64_t document_list_changes = 0;
  std::uint32_t untitled_counter = 0;
  // Taken out by the next save; the save commands leave it empty.
  std::optional<PreparedSave> prepared_save;
  double canvas_width = 1200;
  double canvas_height = 800;
  // The strip at the canvas's bottom, in the units of canvas_height, that the interface
  // covers with its floating command line; views fitted to something keep above it.
  double canvas_covered_bottom = 0;

  // Drafting settings.
  Settings settings = default_drafting_settings();
  TempOverride temporary_override;

  // Commands and input.
  std::optional<RunningCommand> running;
  std::optional<RunningCommand> suspended;  // the outer command of a transparent one
  std::optional<std::pair<std::string, bool>> last_finished;  // name, cancelled
  std::optional<std::string> repeat_command;
  std::uint64_t command_serial = 0;
  std::optional<std::string> pending_edit_text;
  std::optional<InPlaceEdit> in_place_edit;
  std::optional<geom::Vec2> window_corner;  // first corner of an implied window
  // The object chosen from the selection-cycling list while it is handed to a command as
  // a pick at this point: a pick at exactly the point answers with that object.
  std::optional<std::pair<doc::Handle, geom::Vec2>> pick_context;
  std::optional<SelectionModeRecord> selection_mode;  // a window, fence … in progress
  bool single_selection = false;
  std::optional<std::pair<geom::Vec2, geom::Vec2>> last_segment;
  geom::Vec3 last_point;
  geom::Vec2 cursor_point;
  // What the canvas last reported: the Ctrl key (it switches the direction of the arc
  // commands), the Shift key (a shift-pick in TRIM extends, in EXTEND trims) and the
  // object snap under the cursor.
  bool ctrl_held = false;
  bool shift_held = false;
  std::optional<SnapResult> hover_snap;
  // While a point found by an object snap through a floating viewport onto model space
  // is delivered: the model-space point behind it, the viewport and its scale (paper
  // units per model unit). The point itself is the paper-space one.
  struct ViewportSnap {
    geom::Vec2 model_point;
    doc::Handle viewport;
    double scale = 1;
    friend bool operator==(const ViewportSnap&, const ViewportSnap&) = default;
  };
  std::optional<ViewportSnap> viewport_snap;
  // While a point found by an object snap is delivered: the height of the object the
  // snap found it on, when that object tells one.
  std::optional<double> snapped_z;
  // The length and angle (radians) of a point typed in relative polar form, while that
  // point is delivered; a command that uses them clears them.
  std::optional<std::pair<double, double>> point_length_angle;

  // Point modifiers: the stack typed in front of a point (the last entry is the top),
  // the typed point while it is delivered (none at all other times, and none while
  // modifiers are stacked), and the form of the last coordinates typed.
  std::vector<PointModifier> point_modifiers;
  std::optional<TypedPoint> modifier_state;
  std::optional<TypedPoint> point_context;
  // Object snap tracking: acquired points and the last alignment, with the cursor it
  // was found for (a typed distance runs along it only while the cursor is there).
  TrackingState tracking;
  std::optional<geom::Vec2> tracking_cursor;

  // Queued input, structured calls and scripts.
  std::deque<PendingInput> pending_inputs;
  std::vector<PendingInput> deferred_inputs;
  std::optional<std::string> first_error;
  std::optional<std::uint64_t> pending_call_result;
  std::uint64_t queued_script_groups = 0;
  bool script_running = false;
  bool script_input = false;
  // Set by a program with an interface: a script line, at its start and with nothing
  // waiting for input, offered to the interface first, for the switches it answers
  // itself as it answers them typed. None: the line is the engine's; a failure is a
  // refusal the interface has already written to the history.
  std::function<std::optional<std::expected<void, std::string>>(Session&, std::string_view line)>
      interface_script_line;

  // LISP.
  LispBridge* lisp = nullptr;
  // The LISP run from its start to its end, also while it waits or gave the frame back.
  std::shared_ptr<LispRun> lisp_run;
  bool lisp_running = false;
  // What the last run ended with, until the next run starts (its starter takes it).
  std::shared_ptr<LispRunOutcome> lisp_outcome;
  // Set by the desktop program: LISP runs may then give the frame back between slices
  // and go on in the next frame, and typed runs are not held to the step limit.
  bool interactive = false;
  // A LISP run gave the frame back and waits for the next per-frame step.
  bool lisp_yielded = false;
  // Steps in one slice while the per-frame step runs (none: the interpreter's own).
  std::optional<std::uint64_t> step_slice_override;
  // The most evaluation steps of a script, file, structured call or routine run: a run
  // that goes beyond it is cancelled, so a loop that never ends cannot hang the program.
  std::uint64_t lisp_step_limit = 500000000;
  // The folder the start-up files "acad.lsp" and "acaddoc.lsp" are read from (none:
  // no start-up files), whether "acad.lsp" was queued once, and the drawings whose
  // start-up files were queued.
  std::optional<std::filesystem::path> lisp_startup_folder;
  bool acad_lsp_loaded = false;
  std::vector<std::uint64_t> lisp_started_documents;
  // The texts of the LISP files loaded in this session, by source key, for LOAD to find
  // without reading the file again.
  std::map<std::string, std::string> loaded_lisp_files;
  // Structured calls whose LISP work yielded: the one still running, the last id given,
  // and the last 16 finished results, oldest first.
  std::optional<PendingLispCall> pending_lisp_call;
  std::uint64_t lisp_call_serial = 0;
  std::deque<LispCallResult> lisp_call_results;
  // The structured call whose worker is reading for it, in a session with a window.
  std::optional<BackgroundCall> background_call;
  // Kept routines: the routines folder (none: no kept routines), the files last read
  // from it (read again before each use, left as they are while the assistant works),
  // the file names passed over, why files were refused, how many routines were over
  // the cap, the index from stored name to file, a use stamp per routine name, and the
  // kept routine running now.
  std::optional<std::filesystem::path> routines_folder;
  std::vector<RoutineFile> routines;
  std::vector<std::string> routine_problems;
  std::vector<std::string> routine_refusals;
  std::uint64_t routines_skipped = 0;
  RoutineIndex routine_index;
  std::map<std::string, std::uint64_t> routine_use_stamps;
  std::uint64_t routine_use_counter = 0;
  std::optional<RoutineRun> routine_run;

  // Hatching: the dialog's pending pick, and whether HATCH and GRADIENT last picked
  // objects rather than internal points.
  std::optional<HatchDialogPick> hatch_dialog_pick;
  bool hatch_picks_objects = false;
  // RECTANG's chamfers, fillet, width, elevation, thickness and rotation of the last run.
  RectangleSettings rectangle_settings;
  // ROTATE's last angle (radians) and SCALE's last factor, the defaults of their next run.
  double last_rotation_angle = 0.0;
  double last_scale_factor = 1.0;
  // MLEADER's options of the last run, the start of its next run.
  MleaderSettings mleader_settings;
  // BREAKLINE's block, size and extension as last changed, the start of its next run.
  BreaklineSettings breakline_settings;
  // TXT2MTXT's answers to its SEttings questions, the start of its next run.
  Txt2MtxtOptions txt2mtxt_options;
  // MATCHPROP's property switches as last set, in its switch order; none: all on.
  std::optional<std::array<bool, 15>> match_switches;
  // SURVEYSYMBOLS' code → block pairs as last answered (at most 1000), offered again.
  std::map<std::string, std::string> survey_symbol_blocks;
  // The drawing scale n of 1:n the typed survey commands size their texts for (LOTAREA's
  // and AREATABLE's Scale option); a value outside 1 … 1000000, unset included, means 500.
  double survey_scale = 0;
  // SCALEBAR's scale n of 1:n typed last at its scale prompt, and whether the type
  // chosen last at -ARRAY was polar: the defaults of their next run.
  std::optional<double> scale_bar_scale;
  bool classic_array_polar = false;
  // The window the Plot dialog's "Window <" plots, as PLOTWINDOW set it last: always of
  // positive width and height; none until one is set.
  std::optional<geom::Extents> plot_window;
  // The last dimension a dimension command made, the base of continue and baseline
  // dimensions; never cleared (a base that is gone is found missing when used).
  std::optional<doc::Handle> last_dimension;

  // Command-line history, oldest first; at most 5000 lines after any echo.
  std::vector<std::string> history;

  bool has_document() const { return current < documents.size(); }
  DocumentSlot* current_document() { return has_document() ? &documents[current] : nullptr; }
  const DocumentSlot* current_document() const { return has_document() ? &documents[current] : nullptr; }
};

Session new_session();

/// The layout that receives new objects; none for model space or no document.
std::optional<std::string> current_space(const Session& session);
/// AUNITS, ANGBASE and ANGDIR of the current drawing, as typed angles are read in; the
/// defaults (decimal degrees, east, counter-clockwise) with no drawing open.
AngleSettings current_angle_settings(const Session& session);
std::vector<doc::Handle> selection_handles(const Session& session);
/// The z that came with the point being delivered: from the snapped object, else typed
/// with three coordinates; none when the point came without one.
std::optional<double> current_point_z(const Session& session);
/// The viewport snap of the point being delivered; none when it was not snapped through
/// a floating viewport onto model space.
const std::optional<Session::ViewportSnap>& current_viewport_snap(const Session& session);
/// Replaces the selection, dropping later duplicates; without a document nothing.
void set_selection(Session& session, std::vector<doc::Handle> handles);

/// Records one undoable step in the slot's history (the redo steps are dropped).
void push_undo_step(DocumentSlot& slot, UndoStep step);

// Command-line history: the text as one line, or as many as it has line feeds (a CR
// before one is dropped); the oldest lines go past 5000.
void session_echo(Session& session, std::string_view text);
/// The same for a text the caller gives away: one line is kept without a copy.
void session_echo_string(Session& session, std::string text);
/// At most limit catalog ids of recently started commands, most recent first.
std::vector<std::string> recent_command_ids(const Session& session, std::size_t limit);

}  // namespace quodra::engine
