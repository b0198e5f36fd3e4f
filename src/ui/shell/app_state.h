// The interface state of the desktop program: the editing session with every open
// drawing, and what the per-frame logic and the interface build keep between frames.
// One UI thread owns it; other threads reach it only through the UI request queue.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dock/capture_slot.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/app_storage.h"
#include "ui/shell/assistant_changes.h"
#include "ui/shell/clipboard_exchange.h"
#include "ui/look/interface_helpers.h"
#include "ui/shell/graphics_notice.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/ui_command_result.h"
#include "ui/shell/ui_request.h"
#include "ui/shell/window_drop.h"

namespace quodra::engine {
struct Autosaver;
}

namespace quodra::assistant {
class AssistantBackend;
}

namespace quodra::dock {
enum class Panel : std::uint8_t;
}

namespace quodra::ui {

struct AppState;
struct CommandLineState;
struct AliasEditorState;
struct BlockDialogs;  // ui/dialogs/blocks/block_dialogs.h
struct HatchDialogState;  // ui/dialogs/hatch/hatch_dialog_state.h
struct LayerManagerState;  // ui/managers/layers/layer_manager_model.h
struct CanvasState;  // ui/canvas/canvas.h
struct WindowFrame;  // ui/shell/window_frame.h
struct FileDialogRequest;  // ui/documents/file_dialogs.h

/// The services other parts of the interface plug into the frame. Each is optional;
/// the frame runs without it.
struct ShellServices {
  // Frame logic, in the order the frame calls them.
  std::function<void(AppState&)> finish_background_work;  ///< background saves and reads finishing
  std::function<void(AppState&)> add_loaded_drawings;     ///< drawings read on worker threads join the session
  std::function<void(AppState&)> autosave_hook;           ///< recovery copies on schedule
  /// The window's close was asked for: true when it must stay open (a prompt opened, or
  /// work runs and the close is retried).
  std::function<bool(AppState&)> on_close_requested;
  std::function<bool(const AppState&)> background_save_running;
  /// Drawings are being closed one by one: a prompt about one may be asking.
  std::function<bool(const AppState&)> close_flow_running;
  /// The name of the drawing whose prompt to save its changes before closing is open.
  std::function<std::optional<std::string>(AppState&)> close_prompt_name;
  std::function<bool(const AppState&)> loaded_drawings_pending;
  // Interface build.
  std::function<void(AppState&)> frame_setup;   ///< fonts, translation, theme before a frame begins
  /// The document tabs bar at the top of the work area (x, y, width); its height.
  std::function<float(AppState&, float x, float y, float width)> file_tabs;
  /// The panels around the drawings in the work area (x, y, width, height); gives the
  /// rectangle left to the drawings in the same form, none to leave them the whole area.
  std::function<std::optional<std::array<float, 4>>(AppState&, float x, float y, float width, float height)>
      central_area;
  /// What the drawings' place (x, y, width, height) shows while no drawing is open.
  std::function<void(AppState&, float x, float y, float width, float height)> start_page;
  std::function<void(AppState&)> dialogs;       ///< the open dialog and the always-live tool windows
  std::function<void(AppState&)> prompts;       ///< close prompt, open failures, recovery offer
  /// The 3D mouse settings window for one frame, shown by the dialog host; its close
  /// button clears the flag.
  std::function<void(AppState&, bool& open)> spacemouse_window;
  /// Before anything is drawn: a notice of `prompts` that is up takes its keys out of the
  /// frame's key events (Escape and Enter dismiss it).
  std::function<void(AppState&, std::vector<RawEvent>& keys)> notice_keys;
  /// The same for a notice of `prompts` shown as a modal prompt, asked while a modal is the
  /// innermost pop-up; true when it took a key.
  std::function<bool(AppState&, std::vector<RawEvent>& keys)> modal_notice_keys;
  /// A text field of a panel or dialog holds the keyboard focus, or one of their menus is
  /// open: the command line leaves the frame's keys alone.
  std::function<bool(const AppState&)> keys_elsewhere;
  /// Interface commands of other parts (theme, language, panels); NotHandled leaves the id to
  /// the shell's own table and then to the session.
  std::function<UiCommandResult(AppState&, std::string_view id, const base::JsonValue& params)> ui_command;
  /// A typed line the interface answers before the session (the answer to a question of
  /// its own); none leaves the line to the rest.
  std::function<std::optional<std::expected<void, std::string>>(AppState&, std::string_view line)> typed_line;
  /// The interface's own question the command line shows; empty when none is asked.
  std::function<std::string(const AppState&)> pending_prompt;
  /// The check mark of an entry showing a stored setting; none leaves it to the shell.
  std::function<std::optional<bool>(const AppState&, std::string_view id)> checked_state;
  /// The recently used drawing paths, most recent first.
  std::function<const std::vector<std::string>&(const AppState&)> recent_files;
  /// Takes the files dropped on a window that a panel keeps (pictures for the
  /// assistant's chat); gives back the rest, in order, to be opened as drawings. The
  /// site is that of a floating panel window's drop; none for the main window's.
  std::function<std::vector<std::string>(AppState&, std::vector<std::string> dropped, const std::optional<DropSite>& site)>
      take_dropped_pictures;
  /// Opens a file named at launch or dropped on the window.
  std::function<void(AppState&, const std::string& path)> open_path;
  /// Saves the current drawing under a file name typed at the command line.
  std::function<void(AppState&, const std::string& path)> save_as_path;
  /// Asks for a linetype file in the file dialog and loads every linetype of the chosen
  /// one into the current drawing (nothing when the dialog is cancelled).
  std::function<void(AppState&)> choose_linetype_file;
  /// Shows a file dialog and hands its answer (none when given up) to `then` in a later
  /// frame; false when another file dialog is open already.
  std::function<bool(AppState&, const FileDialogRequest& request,
                     std::function<void(AppState&, const std::optional<std::string>& path)> then)>
      choose_file;
  /// The file dialog drawn in the window now, none when none is.
  std::function<const FileDialogRequest*(const AppState&)> in_window_file_dialog;
  /// The block a double-clicked reference names becomes the one the Edit Block
  /// Definition dialog opens on when BEDIT starts next; false when the dialog does not
  /// list that block (the command then edits the selected reference).
  std::function<bool(AppState&, std::string_view block)> edit_block_in_dialog;
  // Stored state (the application's key-value store).
  std::function<void(AppState&)> save_state;  ///< puts its keys into `store`
  std::function<void(AppState&)> on_exit;
  // Interface settings as their settings file stores them: read, and replaced (the
  // refusal's text when the new state is not accepted).
  std::function<base::JsonValue(const AppState&)> ui_state_json;
  std::function<std::expected<void, std::string>(AppState&, const base::JsonValue&)> apply_ui_state;
  /// Every option as the command "options" answers it (the Options dialog reads it).
  std::function<base::JsonValue(const AppState&)> options_json;
};

/// What the interface switches on and off; the stored preferences replace these.
struct InterfaceFlags {
  bool show_command_line = true;
  bool show_file_tabs = true;
  bool show_status_bar = true;
  bool show_toolsets = false;
  bool show_toolbar = true;  ///< the title toolbar in the ribbon workspace
  bool in_window_menu = true;
  bool show_ucs_icon = true;
  bool ribbon_workspace = true;
  bool start_tab = false;  ///< the Start tab is the active one: the start page shows
  bool show_ribbon = false;         ///< follows the workspace's stored arrangement
  std::string ribbon_tab = "Home";  ///< the ribbon's current tab
  bool ribbon_minimized = false;    ///< only the ribbon's tab row shows
  /// The system pointer stays visible over the canvas. Read from the interface state,
  /// which keeps the setting; never written back.
  bool system_cursor = false;
};

struct AssistantTurn {
  std::uint64_t document_id = 0;
  bool stop_requested = false;
};

/// A control request whose reply waits until the session is idle: `finish` builds it.
struct WaitingControlRequest {
  std::optional<base::JsonValue> finished;
  std::function<base::JsonValue(AppState&)> finish;
  ReplySender reply;
};

/// How the frame reaches the window shell; the program fills it, tests leave it empty.
struct WindowLink {
  std::function<void()> request_repaint;  ///< any thread
  std::function<void(std::chrono::nanoseconds)> request_repaint_after;
  std::function<void()> close_window;
  std::function<bool()> minimized_or_hidden;
  std::function<std::pair<float, float>()> inner_size;  ///< points; empty without a window
  std::function<void(float width, float height)> set_inner_size;  ///< points
  std::function<float()> pixel_scale;  ///< device pixels a window pixel; empty means 1
  std::function<void()> focus_window;
  std::function<bool()> has_input_focus;  ///< the system's keyboard focus; empty means it has it
  /// Where the text being typed into and its caret are (left, top, right, bottom in
  /// points), for the input method's candidate window; empty where the window shell
  /// cannot place it.
  std::function<void(std::array<float, 4> text_area, std::array<float, 4> caret)> set_text_input_area;
};

/// What a screenshot must find unchanged when it is taken: the open document, the
/// drawing it shows (by identity) and the control with the keyboard focus.
struct CaptureContent {
  std::optional<std::uint64_t> document;
  const void* drawing = nullptr;
  std::optional<std::uint64_t> focus;
  friend bool operator==(const CaptureContent&, const CaptureContent&) = default;
};
/// The window as a screenshot sees it: its size in points when known, the pixels a point,
/// the window's state and the largest picture side the graphics device takes (0: any).
struct CaptureGeometry {
  bool size_known = false;
  float width = 0, height = 0;
  float pixels_per_point = 1;
  bool minimized = false, focused = true;
  std::uint64_t max_texture_side = 0;
  friend bool operator==(const CaptureGeometry&, const CaptureGeometry&) = default;
};
struct CaptureSnapshot {
  CaptureContent content;
  CaptureGeometry geometry;
  friend bool operator==(const CaptureSnapshot&, const CaptureSnapshot&) = default;
};

/// A screenshot asked for over the control channel, waiting for the interface to settle
/// and then taken from a presented frame. Once issued, its callback belongs to the window
/// shell, which fills the slot with the frame it presents next.
struct PendingScreenshot {
  std::optional<std::string> path;
  std::uint64_t request = 0;
  ReplySender reply;
  CaptureContent content;
  std::uint64_t content_epoch = 0;
  /// The window as it stood at the request, then as it stood when the capture was issued.
  CaptureGeometry geometry;
  std::uint64_t geometry_epoch = 0;
  std::uint64_t width = 0, height = 0;  ///< the picture's expected pixels
  std::chrono::steady_clock::time_point settle_at, deadline;
  std::uint32_t frames = 0;
  std::uint64_t reserved_bytes = 0;
  std::optional<dock::CaptureHandle> slot;
  dock::CaptureCallback callback;  ///< empty once issued
  bool issued = false;
};

/// What the control channel reads from the canvas and the command line, which fill the
/// slots; every request still has a sound answer while a slot is empty. Its base is the
/// record of the controls drawn in the last frame, which every window reports into.
struct ControlLinks : ObservedControls {
  /// The canvas rectangle in window points: left, top, width, height; none before the
  /// canvas was laid out.
  std::function<std::optional<std::array<float, 4>>()> canvas_rect;
  /// Window points to drawing coordinates and back; none while the canvas has no view.
  std::function<std::optional<geom::Vec2>(geom::Vec2)> screen_to_world;
  std::function<std::optional<geom::Vec2>(geom::Vec2)> world_to_screen;
  /// Puts the canvas's cursor at a drawing point and clears its snap marker.
  std::function<void(geom::Vec2)> set_cursor_point;
  /// The canvas's members of the inspection report: "cursor", "snap", "tracking" and the
  /// canvas's "perf" members ("buildMs", "drawMs", "meshMs", "building", "renderer",
  /// "prims"); absent ones are null.
  std::function<base::JsonValue()> canvas_report;
  /// The canvas is still drawing its list for the view on a background thread, so the
  /// window shows the old picture.
  std::function<bool()> canvas_rebuilding;
  /// The text typed in the command-line box and not yet submitted.
  std::function<std::string()> cmdline_buffer;
  std::function<bool()> history_expanded;
  /// The expanded history showed its newest line in the last frame.
  std::function<bool()> history_at_end;

  std::vector<PendingScreenshot> screenshots;
  /// The captures issued in this frame: the window shell reads the frame it is about to
  /// present and hands the picture to each.
  std::vector<dock::CaptureCallback> capture_commands;
  std::uint64_t screenshot_requests = 0;
  /// Answers the screenshots still waiting when the application closes, so that their
  /// clients are not left to their time-outs; set when the first one is queued.
  std::function<void(AppState&)> answer_waiting_screenshots;
  /// The state the last refresh saw (none while the window's scale is unknown) and the
  /// counts of its changes.
  std::optional<CaptureSnapshot> capture_snapshot;
  std::uint64_t capture_content_epoch = 0, capture_geometry_epoch = 0;
};

struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  engine::Session session;
  ShellServices services;
  WindowLink window;
  InterfaceFlags flags;

  // Control requests.
  std::shared_ptr<UiRequestQueue> ui_request_queue;
  std::vector<std::pair<std::uint64_t, UiRequest>> deferred_control_requests;
  std::optional<WaitingControlRequest> waiting_control_request;
  bool inside_control_request = false;  ///< true only while a control request runs
  ControlLinks control;

  // Input carried across frames.
  std::uint64_t input_batch = 0;
  std::deque<std::pair<std::uint64_t, RawEvent>> held_input;
  bool held_input_released = false;
  /// Pointer buttons whose press was withheld while work ran: their releases go too.
  std::vector<int> withheld_buttons;
  /// The keys down now, as the raw events report them: a held press replayed after its
  /// key was let go gets a release of its own.
  std::vector<int> held_keys;
  std::vector<RawEvent> menu_events;
  bool menu_events_fed = false;
  std::vector<RawEvent> injected_events;
  std::optional<Modifiers> pending_modifiers;
  std::optional<Modifiers> replay_event;
  ClipboardMarks clipboard_marks;

  std::optional<AssistantTurn> assistant_turn;
  /// The assistant of this run (switched off, or the hosted one opened at first use);
  /// none before the program's start-up has made it.
  std::unique_ptr<assistant::AssistantBackend> assistant;
  /// The drawing canvas: its view mapping, pointer state and display lists; made by its
  /// first frame.
  std::shared_ptr<CanvasState> canvas;
  /// The window's own caption and edges and the commands queued for the window; none
  /// without a window.
  std::shared_ptr<WindowFrame> window_frame;
  /// Files dropped on the window since the last frame, in the order dropped.
  std::vector<std::string> dropped_files;
  /// Files dropped on the floating panel windows since the last frame, with where.
  std::vector<WindowDrop> panel_window_drops;
  /// What the assistant's last turn changed, which the canvas highlights.
  AssistantChanges assistant_changes;
  /// The canvas shows the drawing's extents in its next frame (a drawing just opened).
  bool zoom_extents_pending = false;
  /// The panel a request just opened or activated, which the next frame of the dock area
  /// brings forward (raises its floating window, opens its flyout) and then forgets.
  std::optional<dock::Panel> panel_to_reveal;

  // Closing.
  bool close_requested = false;  ///< the user asked the window to close in this frame
  bool cancel_close = false;     ///< the frame's answer: keep the window open
  bool close_retry = false;
  bool close_now = false;
  bool close_confirmed = false;
  bool exit_after_close_flow = false;

  // Frame bookkeeping.
  /// Which build of the frame this is: 0, or 1 when the frame is built again unseen
  /// before it is shown (a dialog opened in it was only measured); the second build takes
  /// no input.
  std::uint32_t pass_index = 0;
  /// The interface zoom last given to the toolkit; none before the first frame.
  std::optional<float> applied_zoom;
  double ui_build_ms = 0;
  std::uint64_t frames_shown = 0;
  bool keep_painting = false;  ///< work is pending: the loop must not sleep

  // Outcomes shown to the user.
  std::optional<std::string> save_failure_text;
  std::optional<GraphicsNotice> graphics_notice;
  Notice status_notice;  ///< the status line's transient message

  // Faults.
  std::optional<std::string> fault_message;
  std::optional<std::filesystem::path> fault_report_path;
  std::uint32_t fault_count = 0;
  std::optional<double> last_fault_time_ms;
  std::uint64_t fault_autosaved = 0;
  bool fault_stopped = false;

  /// Set up by the autosave hooks; the fault step and the exit use it.
  std::unique_ptr<engine::Autosaver> autosave;
  /// The texts kept between runs under their keys; none without a settings folder.
  std::optional<AppStorage> store;
  /// The command line over the canvas, made when first used.
  std::shared_ptr<CommandLineState> command_line;
  /// The Layer Properties Manager's state, kept while the program runs; made when the
  /// manager first shows.
  std::shared_ptr<LayerManagerState> layer_manager;
  /// The Command Aliases dialog's working copy, alive while the dialog is open.
  std::shared_ptr<AliasEditorState> alias_editor;
  /// The block and attribute dialogs' records; made when one is first used.
  std::shared_ptr<BlockDialogs> block_dialogs;
  /// The Hatch and Gradient dialog, kept while it is shown and while it hides for a pick
  /// on the canvas; and the action of the pick it started last (255: none).
  std::shared_ptr<HatchDialogState> hatch_dialog;
  std::uint8_t hatch_pick_action = 255;
  /// The search text of the floating hatch pattern list, kept while it is away.
  std::string hatch_pattern_filter;
  /// The open dialog is brought to the front in the next frame (it was asked for again).
  bool raise_dialog = false;
  /// The toolkit windows the open dialog drew in the last frame, and whether Escape with
  /// the focus in one of them cancels it in this frame.
  std::vector<std::uint32_t> dialog_windows;
  bool cancel_dialog = false;
  /// An in-place field of the open dialog that held the keyboard lately (a layer being
  /// renamed), or a question it asked in place (a delete to confirm): Escape then ends
  /// the edit or the question and leaves the dialog open.
  TextFocusMarker dialog_field_edit;
  /// The letter of a temporary override key held with Shift at a point prompt, kept
  /// from the command line while the key is down: a pick made meanwhile used it as the
  /// override, else it is typed when the key comes up.
  struct HeldOverrideLetter {
    std::uint32_t kind = 0, snap_mode = 0;
    std::optional<char32_t> letter;
    bool used = false;
    std::string notice;  ///< the status-bar text that says the override acts
  } held_override_letter;
  /// Where logs, crash reports and recovery copies live; none without a settings folder.
  std::optional<std::filesystem::path> state_folder;

  /// Test builds of the control channel may arm a fault for the next frame's build
  /// (only when the program was started with its test switch).
  bool test_faults_enabled = false;
  bool fault_armed_for_ui = false;
};

/// The interface state around a fresh session (interactive-interface flag set).
std::unique_ptr<AppState> new_app_state(engine::Session session);

/// Milliseconds since the program's start clock; `mark_program_start` sets it early.
void mark_program_start();
double program_ms();

/// True while a LISP evaluation runs or an interactive command is active.
bool session_busy(const engine::Session& session);
using engine::document_has_unsaved_changes;
std::size_t unsaved_document_count(const engine::Session& session);

void request_repaint(AppState& app);

/// The start page stands where the drawings go: no drawing is open, or the Start tab is
/// the current one.
bool start_page_shown(const AppState& app);

}  // namespace quodra::ui
