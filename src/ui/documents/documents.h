// The open documents as the interface handles them: opening paths (in the background),
// the close flow with its save prompts, and the autosave hooks with the recovery
// offers. The state lives in `Documents`, kept by the frame's document services; what
// belongs to the rest of the interface (running commands, the command line, the status
// line, the recent drawings, the assistant, background saves, the window's close) is
// reached through `DocumentsHost`, which the services implement over the application
// object and tests implement over a bare session.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/file/file_writer_job.h"
#include "engine/files/autosave_files.h"
#include "ui/documents/background_reads.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::engine {
struct Session;
struct DocumentSlot;
struct Autosaver;
}  // namespace quodra::engine

namespace quodra::ui {

enum class RowAnswer : std::uint8_t;

class DocumentsHost {
 public:
  virtual ~DocumentsHost() = default;
  virtual engine::Session& session() = 0;
  /// Runs a command as the interface's buttons do; the JSON result or the failure text.
  virtual std::expected<nlohmann::json, std::string> run_command(std::string_view id, const nlohmann::json& params) = 0;
  /// The command-line history and the status line.
  virtual void report_message(const std::string& text) = 0;
  /// The command-line history only.
  virtual void push_command_log(const std::string& text) = 0;
  virtual void set_status_message(const std::string& text) = 0;
  /// The preference list of recent drawings, most recent first.
  virtual std::vector<std::string>& recent_files() = 0;
  /// A drawing was opened or switched to: the start page gives way to it.
  virtual void hide_start_page() {}
  /// The canvas zooms to the new drawing's extents in its next frame.
  virtual void zoom_extents_next_frame() {}
  virtual bool background_save_running() const { return false; }
  /// Runs a save command ("qsave", "saveas") as the interface's Save does: written in
  /// the background where it can (a null result: the save has started), else at once.
  virtual std::expected<nlohmann::json, std::string> save_drawing(std::string_view id, const nlohmann::json& params);
  /// A save command failed with this message; the interface keeps it for the user.
  virtual void note_save_failure(std::string_view /*id*/, const std::string& /*message*/) {}
  /// A save-with-loss confirmation waits for the user.
  virtual bool save_loss_prompt_pending() const { return false; }
  /// Asks the user for the current drawing's file as Save As does (the file dialog, or
  /// the command line's file name prompt); false when it could not be asked.
  virtual bool ask_save_as_name() { return false; }
  /// The question `ask_save_as_name` put still waits for the user's answer.
  virtual bool save_as_name_asked() { return false; }
  /// The session is busy (a LISP evaluation or an interactive command) or a control
  /// request waits for it.
  virtual bool work_running();
  virtual bool assistant_turn_active() const { return false; }
  virtual std::optional<std::uint64_t> assistant_document() const { return std::nullopt; }
  virtual void stop_assistant_turn() {}
  /// Empties the input held back while work runs.
  virtual void drop_held_input() {}
  /// Empties the command line's typed text and the list kept with it.
  virtual void discard_typed_input() {}
  /// Answers a waiting control request whose work has ended.
  virtual void finish_waiting_control_request() {}
  virtual void repaint() {}
  // The window's close, which the frame carries out.
  /// The window's close was refused while work runs: the frame asks again when it ends.
  virtual void retry_close_later() {}
  /// The window closes at the end of this frame; later close requests skip the check.
  virtual void close_window_now() {}
  virtual bool close_confirmed() const { return false; }
};

enum class CloseAnswer { Save, DontSave, Cancel };

/// The close in progress: documents by id, since indexes shift as documents close.
struct CloseFlow {
  enum class Step { Running, Asking };
  Step step = Step::Running;
  std::uint64_t asking = 0;  // the document the close prompt asks about (step Asking)
  // The document whose save the flow waits for: a background save, or the name of a
  // drawing that has no file yet.
  std::optional<std::uint64_t> awaiting_save;
  // Why that save failed, for the line that ends the closing.
  std::string save_error;
  std::deque<std::uint64_t> queue;
  bool exit_after = false;
};

struct OpenFailures {
  std::vector<std::string> texts;  // at most 8
  std::uint64_t overflow = 0;
};

using RecoveryOffer = engine::RecoverableAutosave;

/// A save whose file is being written on a worker thread: the job's channel, the
/// document saved, the save command with its parameters, and the file's name.
struct RunningSave {
  engine::FileWriterChannel::Receiver channel;
  std::uint64_t document_id = 0;
  std::string command;
  std::shared_ptr<const nlohmann::json> params;
  std::string file_name;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

/// A save that would remove content waits for the user: the file it would write, the
/// drawing (by id), the kinds of object the format can't keep with their counts, the
/// records of the file left out when it was read, and the save-as parameters (none for
/// a plain save).
struct SaveLossPrompt {
  std::string path;
  std::uint64_t document = 0;
  std::map<std::string, std::uint64_t> lost_objects;
  std::uint64_t records_left_out = 0;
  std::shared_ptr<const nlohmann::json> params;
  /// The same loss of the same drawing to the same file (whatever the parameters).
  bool same_loss(const SaveLossPrompt& o) const {
    return path == o.path && document == o.document && lost_objects == o.lost_objects &&
           records_left_out == o.records_left_out;
  }
};

struct Documents {
  // Opening.
  std::vector<std::pair<std::string, bool>> lisp_loads_waiting;  // at most 16
  PendingReads loaded_drawings;
  OpenFailures open_failures;
  // Closing.
  std::optional<CloseFlow> close_flow;
  std::optional<std::vector<std::uint64_t>> deferred_close;
  // Saving: at most one save at a time runs in the background.
  std::optional<RunningSave> running_save;
  std::optional<SaveLossPrompt> save_loss_prompt;
  /// The loss the user agreed to last: the same save then goes ahead without asking.
  std::optional<SaveLossPrompt> confirmed_loss;
  // The recovery copies of earlier runs, as the Drawing Recovery window offers them.
  std::vector<RecoveryOffer> recovery_offers;
  /// The copy whose Discard waits for its confirmation (its path).
  std::optional<std::string> recovery_confirm;
};

// Opening files.
/// Two path texts name the same file: equal texts, equal components, or the same
/// canonical path (a path that can't be resolved matches only by text or components).
bool same_path_components(const std::string& a, const std::string& b);
/// Puts a path first in the recent drawings, once, keeping at most nine.
void push_recent_file(std::vector<std::string>& recent, const std::string& path);
/// An LISP file waits for the user's consent; an open drawing is switched to; a
/// drawing being read is not read twice; anything else is read in the background.
void open_path_in_app(Documents& docs, DocumentsHost& host, const std::string& path, DrawingReader reader = {});
/// The user's answer for the first LISP file waiting for consent: loaded through the
/// `appload` call, or dropped with a line saying so. An unreadable file is reported like
/// a failed open.
void answer_lisp_load(Documents& docs, DocumentsHost& host, bool load);
/// After a drawing was added (a JSON object) or failed (the text).
void report_open_result(Documents& docs, DocumentsHost& host, const std::expected<nlohmann::json, std::string>& outcome);
/// Once a frame: the finished reads become documents or failures. The number taken.
std::size_t add_loaded_drawings(Documents& docs, DocumentsHost& host);

// Closing.
void request_close(Documents& docs, DocumentsHost& host, std::vector<std::uint64_t> ids);
void close_document(Documents& docs, DocumentsHost& host, std::optional<std::size_t> index);
void close_all_documents(Documents& docs, DocumentsHost& host);
void close_other_documents(Documents& docs, DocumentsHost& host, std::size_t index);
void advance_close_flow(Documents& docs, DocumentsHost& host);
void close_document_now(Documents& docs, DocumentsHost& host, std::size_t index);
void answer_close_prompt(Documents& docs, DocumentsHost& host, CloseAnswer answer);
/// Once the save the flow waits for has ended: its drawing closes when it was saved, else
/// the flow ends. Nothing happens while the save or the question for its name goes on.
void resume_close_after_save(Documents& docs, DocumentsHost& host);
/// Whether the closing is saving that drawing now (its prompt's Save, or the save it
/// waits for): the closing's own line then tells why the save failed.
bool closing_saves(const Documents& docs, std::uint64_t id);
/// A save of that drawing failed with `text`: kept for the closing that waits for it.
void note_closing_save_failure(Documents& docs, std::uint64_t id, const std::string& text);
/// The window's close request; true keeps the window open for now.
bool on_close_requested(Documents& docs, DocumentsHost& host);
/// A background save ended: a close request put off meanwhile starts, and a close
/// that waited for the save goes on.
void after_background_save(Documents& docs, DocumentsHost& host);
void switch_to_document(DocumentsHost& host, std::size_t index);
/// The position of the open document with that id.
std::optional<std::size_t> document_index(const engine::Session& session, std::uint64_t id);

// Saving in the background.
inline constexpr std::string_view kSaveStillRunning = "A save is still running.";
/// Starts "qsave" or "saveas" of the current drawing on a worker thread: Done when it
/// started or the save-loss prompt took it over, an Error while another save runs, NotHandled
/// when the save is to run at once (work or the assistant running, no file to encode
/// ahead, no thread).
UiCommandResult ui_save_drawing(Documents& docs, DocumentsHost& host, std::string_view id,
                                const nlohmann::json& params);
/// Runs the save command ("qsave" or "saveas") at once; a drawing saved under a name
/// goes to the front of the recent drawings, as one opened does.
std::expected<nlohmann::json, std::string> run_save_command(DocumentsHost& host, std::string_view id,
                                                            const nlohmann::json& params);
/// Once a frame: when the running save's file is ready, the save command runs with it
/// (its drawing made current first); a drawing closed meanwhile is not saved.
void poll_ui_save(Documents& docs, DocumentsHost& host);
/// Before a save from the interface ("qsave" or "saveas" with its parameters): true when
/// the save would remove content the user has not agreed to lose, in which case the
/// save-loss prompt is raised in place of the save.
bool check_save_loss(Documents& docs, DocumentsHost& host, std::string_view id, const nlohmann::json& params);
/// The save-loss prompt's answer (SaveAnyway, SaveAs, or anything else for Cancel): the
/// held save goes ahead, Save As asks for another file, or nothing is written.
void answer_save_loss_prompt(Documents& docs, DocumentsHost& host, RowAnswer answer);
/// The document the close prompt asks about, when it is still open.
const engine::DocumentSlot* close_prompt_document(const Documents& docs, DocumentsHost& host);

// Autosave and recovery. The service itself belongs to the application object, whose
// frame runs its periodic step, its fault step and its exit step.
/// Starts the service in the SAVEFILEPATH folder (set to `default_folder` when empty)
/// and lists the recovery copies earlier runs left.
void start_autosave_service(Documents& docs, std::unique_ptr<engine::Autosaver>& service,
                            const std::filesystem::path& default_folder);
/// Lists the folder again (nothing changes without a service); the number of offers.
std::size_t refresh_recovery_list(Documents& docs, const engine::Autosaver* service);
/// Opens an offer as an unsaved copy titled with its drawing's name; the service then
/// keeps that copy as the reopened drawing's autosave file.
std::expected<void, std::string> open_recovery_entry(Documents& docs, DocumentsHost& host, engine::Autosaver* service,
                                                    std::size_t index);
void discard_recovery_entry(Documents& docs, std::size_t index);

/// Drops the offers without deleting their copies (DRAWINGRECOVERY lists them again).
void dismiss_recovery_offers(Documents& docs);

/// The Drawing Recovery window: the offers with Open and Discard (confirmed first), and
/// Later, while `open` is set.
void show_drawing_recovery(Documents& docs, DocumentsHost& host, engine::Autosaver* service, bool& open);

}  // namespace quodra::ui
