// The operations of the session: starting commands, routing input, ending and
// cancelling, structured calls, command lines and scripts, the pending-input queue and
// documents. All run on the thread that owns the session.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/session/session.h"

namespace quodra::engine {

using Outcome = std::expected<void, CommandError>;

// Starting commands.
/// Starts what a typed word names: a catalog command (with a leading apostrophe,
/// transparently), or a system variable through SETVAR.
Outcome start_command(Session& session, std::string_view typed);
/// The start checks and echo of one catalog entry; creates nothing.
Outcome start_catalog_command(Session& session, const CommandSpec& entry, bool transparent,
                              std::optional<std::string_view> display_name = std::nullopt);
/// Installs a command object as the running command and runs its start.
Outcome activate_command(Session& session, std::string_view id, CommandPtr command, bool transparent);
/// Starts the catalog command `id` for another that it serves, echoed and shown at the
/// command line under `shown` (upper-cased) and repeated as that.
Outcome start_command_as(Session& session, std::string_view id, std::string_view shown);
/// Starts a command object the caller built, under a catalog id.
Outcome start_prepared_command(Session& session, std::string_view id, CommandPtr command,
                               std::string_view display_name);
/// The prompt of PAN while it drags the view.
inline constexpr std::string_view kRealtimePanPrompt =
    "Drag to move the view; press Esc or Enter to exit, or right-click for options";
bool end_realtime_pan(Session& session);

// Input routing.
/// The one entry for every answer: the running command, or Enter's repeat.
Outcome submit_input(Session& session, CommandInput input);
/// Hands one input (none: the start call) to the running command and applies the step.
Outcome deliver_input(Session& session, std::optional<CommandInput> input);
/// A typed point with its z value; "Invalid point." when not finite.
Outcome submit_typed_point(Session& session, double x, double y, double z,
                           TypedPoint::Form form = TypedPoint::Form::Absolute);
/// A click on the canvas with the object snap found there: a deferred tangent or
/// perpendicular snap goes to the command as such when its prompt asks for deferred
/// snapping; otherwise the snapped point (the cursor when nothing snapped) is a point.
Outcome submit_snapped_point(Session& session, geom::Vec2 cursor, const SnapResult& snap);
/// Interprets one typed answer against the prompt in force: point modifiers, typed
/// distances along tracking and angle overrides, transparent starts, LISP, selection
/// words, keywords, coordinates and direct distances, else the text itself.
Outcome submit_text_input(Session& session, std::string_view text, bool allow_lisp);
/// A waiting LISP request takes the typed text as its answer (true), unless the text is
/// a point modifier at a point request or modifiers are stacked there.
bool lisp_takes_text(Session& session, std::string_view text);

// Point modifiers.
/// The prompt as the stacked point modifiers present it (the top one decides).
Prompt effective_prompt(Session& session, Prompt prompt);
/// Routes one input while point modifiers are stacked.
Outcome route_modifier_input(Session& session, CommandInput input);
/// Sends a point down the modifier stack; the finished point reaches the waiting LISP
/// point request, else the command.
Outcome apply_point_modifiers(Session& session, double x, double y);

// Prompt line and resume.
std::optional<Prompt> active_prompt(Session& session);
/// An interactive command runs, or a LISP routine waits for an answer at a prompt: the
/// drawing's input belongs to it, and the panels beside the canvas stay disabled.
bool command_active(Session& session);
/// The prompt of a LISP input request that takes points (GETPOINT, GETCORNER, GETDIST,
/// GETANGLE and the like), before any point modifiers; none when no such request waits.
std::optional<Prompt> lisp_point_request(Session& session);
std::string prompt_line(Session& session);
void resume_outer_command(Session& session);
void set_pending_edited_text(Session& session, std::string text);
/// Hands pending in-place edited text to the running command; true when it was taken.
std::expected<bool, CommandError> commit_edited_text(Session& session);
/// Before the session's documents change: text edited in place for the running command
/// is handed to it (unless a LISP evaluation is pending); its refusal comes back.
std::expected<void, CommandError> finish_text_edit(Session& session);
bool end_transparent_over_editor(Session& session);

// Ending and cancelling.
Outcome apply_step_result(Session& session, RunningCommand command, const StepResult& result);
void finish_command(Session& session, RunningCommand command, bool cancelled);
/// Rolls back a change that left an object with non-finite coordinates.
Outcome check_finite_result(Session& session, std::optional<std::uint64_t> document_id, const DrawingPtr& snapshot,
                            const std::vector<doc::Handle>& selection, std::string_view name);
void handle_escape(Session& session);
void cancel_command(Session& session);

// Structured calls.
using CommandLookup = const CommandSpec* (*)(const Catalog&, std::string_view);
/// Runs a catalog entry's handler with JSON arguments, with its refusals, rollback on
/// a fault, after-change checks and one undo step.
HandlerResult run_command_handler(Session& session, std::string_view name, const Json& args,
                                  CommandLookup lookup = &find_command);
HandlerResult finish_structured_call(Session& session, CallSnapshot snapshot, HandlerResult result);

// Command lines and scripts.
struct TokenSplit {
  std::string_view token;
  std::optional<std::string_view> rest;
};
/// Cuts a line's first token: a blank or tab ends it; a parenthesised expression is one.
TokenSplit split_first_input_token(std::string_view line);
Outcome run_line(Session& session, std::string_view text, bool from_script, bool first);
Outcome run_script(Session& session, std::string_view text);
Outcome submit_typed_line(Session& session, std::string_view text);

// Pending input.
void queue_pending_input(Session& session, decltype(PendingInput::payload) payload);
void replace_last_group_end(Session& session, PendingInput::GroupEnd end);
void run_pending_inputs(Session& session);
void drop_queued_script_inputs(Session& session, std::string_view text, bool only_assistant);
/// Moves the queued LISP texts and start-up calls of other drawings aside, in order.
void defer_other_document_inputs(Session& session);
/// After another drawing became current: the LISP work of other drawings moves aside and
/// what is left in the queue is the current drawing's.
void hand_queue_to_current_document(Session& session);
/// The per-frame LISP step (nothing without an interpreter).
void lisp_frame_pump(Session& session);
/// Esc for a LISP run that goes on over frames; false when none does.
bool cancel_yielded_lisp(Session& session);
/// Keeps a finished LISP call's result (the oldest goes once 16 are kept), and takes
/// it out by the call's id.
void keep_lisp_call_result(Session& session, LispCallResult result);
std::optional<std::variant<base::JsonValue, std::string>> take_lisp_call_result(Session& session, std::uint64_t id);

// Structured calls that read on a worker thread.
/// What a call hands to `run_in_background`: the progress notice's text, the failure it
/// gives when it is stopped, and its slow part, which must not touch the session (it runs
/// on a worker thread) and gives the finish.
struct BackgroundWork {
  std::string what;
  std::string cancelled;
  std::function<BackgroundFinish()> prepare;
};
/// In a session with a window, outside LISP and scripts, with a drawing open: starts the
/// slow part on a worker thread and answers null; the call finishes in a later frame
/// (`background_call_step`) and its result is kept as a yielded LISP call's is, under the
/// id in `pending_call_result`. Anywhere else, or when no thread can be started, the
/// whole call runs at once.
HandlerResult run_in_background(Session& session, BackgroundWork work);
/// Once a frame: finishes the call whose worker is done, as its own change and undo step,
/// and echoes its message or failure; stops it when its drawing is no longer current.
void background_call_step(Session& session);
/// Stops the call whose worker is reading, as Esc does: "*Cancel*", and its result is its
/// `cancelled` failure (the worker's work is dropped when it ends). False when none runs.
bool cancel_background_call(Session& session);

// Documents.
std::size_t add_document(Session& session, DrawingPtr drawing, std::string name, std::optional<std::string> path);
/// A new untitled drawing as the current document. With a standard font file name (the
/// headless programs pass "arial.ttf") its Standard text style takes that font and its
/// layouts the page setup a new layout of the drawing starts with (ISO A4 when metric).
std::size_t new_drawing_document(Session& session, bool metric, std::string_view standard_font = {});
/// Under the named plot-style policy (PSTYLEPOLICY off): PSTYLEMODE 0, CPLOTSTYLE the
/// default plot style, and layer "0" the default layer plot style. Otherwise nothing.
void apply_named_plot_style_defaults(const Session& session, doc::Drawing& drawing);
/// After the policy may have changed: a current drawing that is still untouched (no
/// file, no undo or redo step, unmodified) and has no valid PSTYLEMODE gets the named
/// defaults without counting as modified.
void convert_fresh_drawing_plot_styles(Session& session);
/// Stores the view as the current space's own entry, whatever viewport is active (see
/// `set_current_view` for the view the canvas shows); false when it would not be finite.
bool store_layout_view(DocumentSlot& slot, geom::Vec2 center, double height);
SpaceView current_view(const DocumentSlot& slot);
/// LIMMIN to LIMMAX, ordered; "no active document" without one.
std::expected<geom::Extents, CommandError> drawing_limits(const Session& session);
/// Zooms by a positive finite factor keeping the point where it is on the screen.
void zoom_view_about_point(Session& session, double factor, geom::Vec2 point);

}  // namespace quodra::engine
