#include "ui/documents/document_services.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "dxf/drawing_version.h"
#include "engine/files/autosave_service.h"
#include "engine/files/backup_copy.h"
#include "engine/log/engine_log.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/cmdline/command_line.h"
#include "ui/control/control_dispatch.h"
#include "ui/documents/document_tabs.h"
#include "ui/documents/documents.h"
#include "ui/documents/file_dialogs.h"
#include "ui/documents/progress_notices.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/translation.h"
#include "ui/menus/modal_dialog.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/languages.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

struct Wiring {
  explicit Wiring(std::optional<std::string> dialog_program) : dialogs(std::move(dialog_program)) {}
  Documents docs;
  UiState own_settings;
  UiState* settings = &own_settings;  ///< the stored preferences when given
  FileDialogs dialogs;
  /// What the open file dialog was shown for.
  enum class Purpose {
    Open, SaveAs, Template, Recover, ExportPdf, Routine, LinetypeFile, Callback, FilePrompt
  } purpose = Purpose::Open;
  /// Who takes the answer of a dialog shown for Purpose::Callback.
  std::function<void(AppState&, const std::optional<std::string>&)> answer_to;
  /// The file prompt the dialog was opened for has been answered, or is still open:
  /// one dialog a request; cleared once no prompt wants a file.
  bool file_prompt_handled = false;
  std::string file_prompt_command;  ///< the command whose prompt the dialog answers
  bool recovery_open = false;
  /// Escape reached the LISP question: it answers "Don't Load" when next drawn.
  bool lisp_escaped = false;
  /// The same for the save-loss prompt (Cancel) and the notice of a failed save (OK).
  bool loss_escaped = false;
  bool save_failure_escaped = false;
  // The drawing the tab bar showed as current in the last frame.
  std::optional<std::uint64_t> shown_current;
};

// One file dialog at a time: a second one asked for while one is open is refused (the
// purpose of the open one stays); false then.
bool start_dialog(AppState& app, Wiring& w, Wiring::Purpose purpose, FileDialogRequest request) {
  if (!w.dialogs.start(std::move(request))) {
    report_message(app, "A file dialog is already open.");
    return false;
  }
  w.purpose = purpose;
  return true;
}

// Save As without a name asks for one: on the command line when typed with FILEDIA 0,
// else in the file dialog, which suggests the drawing's name with the default save
// format's extension in the drawing's folder; false when the dialog could not be opened.
// Without a drawing it asks all the same, for Drawing and the extension, and the save
// command refuses the chosen name.
bool ask_file_name(AppState& app, Wiring& w, const engine::DocumentSlot* doc, bool typed) {
  if (typed && !app.session.settings.filedia) {
    ask_save_as_name(app);
    return true;
  }
  const std::string name = suggested_save_name(doc ? std::optional<std::string>(doc->title) : std::nullopt,
                                               w.settings->save_format == SaveFormat::Dwg);
  const std::optional<std::string> drawing_path = doc ? doc->path : std::nullopt;
  return start_dialog(app, w, Wiring::Purpose::SaveAs,
                      save_file_dialog(suggest_path_in_drawing_folder(drawing_path, name), tr_string));
}

// What the application object gives the documents.
class AppHost final : public DocumentsHost {
 public:
  AppHost(AppState& app, Wiring& w) : app_(app), w_(w) {}
  engine::Session& session() override { return app_.session; }
  std::expected<nlohmann::json, std::string> run_command(std::string_view id, const nlohmann::json& params) override {
    auto r = closing_saves_current(id) ? run_command_from_ui_quietly(app_, id, base::JsonValue(params))
                                       : run_command_from_ui(app_, id, base::JsonValue(params));
    if (!r) return std::unexpected(std::move(r.error()));
    return r->get();
  }
  void report_message(const std::string& text) override { ui::report_message(app_, text); }
  void push_command_log(const std::string& text) override { engine::session_echo(app_.session, text); }
  void set_status_message(const std::string& text) override { ui::set_status_message(app_, text); }
  std::vector<std::string>& recent_files() override { return w_.settings->recent_files; }
  void hide_start_page() override { app_.flags.start_tab = false; }
  bool background_save_running() const override {
    return app_.services.background_save_running && app_.services.background_save_running(app_);
  }
  bool save_loss_prompt_pending() const override { return w_.docs.save_loss_prompt.has_value(); }
  std::expected<nlohmann::json, std::string> save_drawing(std::string_view id, const nlohmann::json& params) override {
    UiCommandResult started = ui_save_drawing(w_.docs, *this, id, params);
    // The frames go on while the file is written, so that its end is seen at once.
    if (started.kind == UiCommandResult::Kind::Done) return request_repaint(app_), nlohmann::json();
    if (started.kind == UiCommandResult::Kind::Failed) {
      if (!closing_saves_current(id)) ui::report_message(app_, started.error);
      return std::unexpected(std::move(started.error));
    }
    // A save that runs at once (work running, nothing to encode ahead) fails as visibly
    // as one written in the background.
    auto saved = run_save_command(*this, id, params);
    if (!saved) remember_save_failure(app_, id, saved.error());
    return saved;
  }
  void note_save_failure(std::string_view id, const std::string& message) override {
    remember_save_failure(app_, id, message);
  }
  // The close prompt's Save of a drawing that has no file yet: as QSAVE typed for it.
  bool ask_save_as_name() override {
    const engine::DocumentSlot* doc = app_.session.current_document();
    return doc && ask_file_name(app_, w_, doc, true);
  }
  bool save_as_name_asked() override {
    return (w_.purpose == Wiring::Purpose::SaveAs && w_.dialogs.pending()) ||
           command_line_state(app_).save_as_prompt.has_value();
  }
  bool work_running() override { return session_busy(app_.session) || app_.waiting_control_request.has_value(); }
  bool assistant_turn_active() const override { return app_.assistant_turn.has_value(); }
  std::optional<std::uint64_t> assistant_document() const override {
    if (!app_.assistant_turn) return std::nullopt;
    return app_.assistant_turn->document_id;
  }
  void stop_assistant_turn() override {
    if (app_.assistant_turn) app_.assistant_turn->stop_requested = true;
  }
  void drop_held_input() override { app_.held_input.clear(); }
  // A close asked for while work runs takes back the half-typed line, as a close that
  // goes ahead would; the command that runs is left to end or to Esc.
  void discard_typed_input() override {
    CommandLineState& cl = command_line_state(app_);
    cl.line.clear();
    cl.recall.reset();
  }
  void finish_waiting_control_request() override { ui::finish_waiting_control_request(app_); }
  void repaint() override { request_repaint(app_); }
  void retry_close_later() override { app_.close_retry = true; }
  void close_window_now() override { app_.close_now = app_.close_confirmed = true; }
  bool close_confirmed() const override { return app_.close_confirmed; }

 private:
  // A save the closing makes: its failure is told in the closing's own line.
  bool closing_saves_current(std::string_view id) const {
    const engine::DocumentSlot* doc = app_.session.current_document();
    return is_save_command(id) && doc && closing_saves(w_.docs, doc->id);
  }

  AppState& app_;
  Wiring& w_;
};

// The frame's closing waits for a flow that ends by closing the window.
void sync_close_state(AppState& app, const Wiring& w) {
  app.exit_after_close_flow = w.docs.close_flow && w.docs.close_flow->exit_after;
}

// The Save As question was answered: with a name (none when it was given up) the drawing
// is saved under it, and a closing that waited for the answer goes on.
void answer_save_as(AppState& app, Wiring& w, const std::optional<std::string>& path) {
  AppHost host(app, w);
  if (path) {
    nlohmann::json args{{"path", *path}};
    // A drawing's first file is written in the default version; later saves keep theirs.
    const engine::DocumentSlot* doc = app.session.current_document();
    if (doc && !doc->path) {
      const std::string year = dxf::version_year_of(w.settings->save_version);
      if (!year.empty()) args["version"] = year;
    }
    const std::uint64_t id = doc ? doc->id : 0;
    auto saved = host.save_drawing("saveas", args);
    if (!saved) {
      remember_save_failure(app, "saveas", saved.error());
      if (doc) note_closing_save_failure(w.docs, id, saved.error());
    }
  }
  resume_close_after_save(w.docs, host);
  sync_close_state(app, w);
}

// APPLOAD with a chosen file: the command's own prompt takes its name.
void load_routine(AppState& app, Wiring& w, const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty()) w.settings->last_lisp_dir = folder;
  if (engine::Outcome started = engine::start_command(app.session, "appload"); !started)
    return report_message(app, started.error().text());
  (void)submit_command_line(app, path);
}

// The prompt that wants a file, when it is the one a command or routine shows now.
std::optional<engine::FileRequest> active_file_request(AppState& app) {
  const std::optional<engine::Prompt> p = engine::active_prompt(app.session);
  return p ? p->file_request : std::nullopt;
}

std::string running_command_name(const AppState& app) {
  return app.session.running ? app.session.running->name : std::string();
}

// The chosen file goes to the prompt as typed, a cancel as Enter; a refusal is written
// to the command line. Nothing goes when the prompt was answered otherwise meanwhile.
void answer_file_prompt(AppState& app, Wiring& w, const std::optional<std::string>& path) {
  if (!active_file_request(app) || running_command_name(app) != w.file_prompt_command) return;
  engine::Outcome given = engine::submit_input(
      app.session, path ? engine::CommandInput{engine::CommandInput::Text{*path}} : engine::CommandInput{engine::CommandInput::Enter{}});
  auto report = [&](const engine::Outcome& r) {
    if (r) return;
    std::string text;
    engine::fmt_command_error(r.error(), text);
    engine::session_echo(app.session, text);
  };
  report(given);
  // The file dialog has already asked whether to replace the chosen file: the command's
  // own question is answered for the user.
  if (given && path && running_command_name(app) == w.file_prompt_command)
    if (const std::optional<engine::Prompt> p = engine::active_prompt(app.session); p && p->confirms_file)
      report(engine::submit_input(app.session, engine::CommandInput{engine::CommandInput::Text{"Yes"}}));
  // A command that asks for a file again at once gets the name typed.
  w.file_prompt_handled = active_file_request(app).has_value();
  request_repaint(app);
}

// A prompt that wants a file name gets the file dialog, once a request, unless FILEDIA
// is 0 or a script or routine is answering prompts: those type the name.
void file_prompt_dialog_step(AppState& app, Wiring& w) {
  const std::optional<engine::FileRequest> request = active_file_request(app);
  if (!request) {
    w.file_prompt_handled = false;
    return;
  }
  const engine::Session& s = app.session;
  if (w.file_prompt_handled || !s.settings.filedia || s.lisp_running || s.script_running || !s.pending_inputs.empty() ||
      w.dialogs.pending())
    return;
  const engine::DocumentSlot* doc = s.current_document();
  w.file_prompt_command = running_command_name(app);
  if (start_dialog(app, w, Wiring::Purpose::FilePrompt,
                   file_prompt_dialog(*request, w.file_prompt_command, doc ? doc->path : std::nullopt,
                                      [](std::string_view t) { return tr_string(t); }))) {
    w.file_prompt_handled = true;
    // The system dialog holds this frame until it closes, so no other input comes
    // between the request and its answer.
    if (w.dialogs.in_window()) return;
    w.dialogs.wait();
    if (auto answer = w.dialogs.poll()) answer_file_prompt(app, w, *answer);
  }
}

void take_dialog_answer(AppState& app, Wiring& w) {
  auto answer = w.dialogs.poll();
  if (!answer) return;
  if (w.purpose == Wiring::Purpose::SaveAs) return answer_save_as(app, w, *answer);
  if (w.purpose == Wiring::Purpose::Callback) {
    auto then = std::exchange(w.answer_to, nullptr);
    if (then) then(app, *answer);
    return;
  }
  if (w.purpose == Wiring::Purpose::FilePrompt) return answer_file_prompt(app, w, *answer);
  if (!*answer) return;
  const std::string& path = **answer;
  AppHost host(app, w);
  switch (w.purpose) {
    case Wiring::Purpose::Open: return open_path_in_app(w.docs, host, path);
    case Wiring::Purpose::Template:
      if (auto made = host.run_command("new", nlohmann::json{{"template", path}}); !made)
        set_status_message(app, made.error());
      else
        host.hide_start_page();
      return;
    case Wiring::Purpose::Recover:
      return report_open_result(w.docs, host, host.run_command("recover", nlohmann::json{{"path", path}}));
    case Wiring::Purpose::ExportPdf:
      // Quietly, so that a failure reaches the command line once, from here.
      if (auto plotted = run_command_from_ui_quietly(app, "exportpdf", base::JsonValue(nlohmann::json{{"path", path}})))
        host.push_command_log(fmt::format("Plotted to {}", path));
      else
        report_message(app, plotted.error());
      return;
    case Wiring::Purpose::Routine: return load_routine(app, w, path);
    case Wiring::Purpose::LinetypeFile:
      if (auto loaded = host.run_command("linetype", nlohmann::json{{"load", "*"}, {"file", path}}); !loaded)
        set_status_message(app, loaded.error());
      return;
    case Wiring::Purpose::SaveAs:
    case Wiring::Purpose::Callback:
    case Wiring::Purpose::FilePrompt: return;
  }
}

// QSAVE: a drawing without a file goes to Save As, except on the assistant's behalf,
// where the engine refuses the file command; one with a file is saved in the background
// where it can, else by the engine's QSAVE.
UiCommandResult quick_save_from_ui(AppState& app, Wiring& w, const engine::DocumentSlot* doc) {
  if (!doc) return {};
  if (!doc->path) {
    if (engine::assistant_file_flag()) return {};
    return ask_file_name(app, w, doc, true), UiCommandResult{UiCommandResult::Kind::Done, {}};
  }
  AppHost host(app, w);
  UiCommandResult started = ui_save_drawing(w.docs, host, "qsave", nlohmann::json::object());
  if (started.kind == UiCommandResult::Kind::Done) request_repaint(app);
  return started;
}

// SAVEAS asks for the file name; the engine's SAVEAS then writes it.
UiCommandResult save_as_from_ui(AppState& app, Wiring& w, const engine::DocumentSlot* doc, std::string_view id) {
  (void)ask_file_name(app, w, doc, id == "saveas");
  return {UiCommandResult::Kind::Done, {}};
}

// Export to PDF asks for the file, suggested beside the drawing under its name.
UiCommandResult export_pdf_flow(AppState& app, Wiring& w, const engine::DocumentSlot* doc) {
  if (!doc) return {};
  const std::string stem = std::filesystem::path(doc->title).stem().string();
  const std::string name = (stem.empty() ? std::string("Drawing") : stem) + ".pdf";
  start_dialog(app, w, Wiring::Purpose::ExportPdf,
               save_one_kind_dialog({suggest_path_in_drawing_folder(doc->path, name), "Export to PDF", "PDF", {"pdf"}},
                                    tr_string));
  return {UiCommandResult::Kind::Done, {}};
}

UiCommandResult answer_ui_command(AppState& app, Wiring& w, std::string_view id, const nlohmann::json& params) {
  using K = UiCommandResult::Kind;
  const UiCommandResult done{K::Done, {}};
  // The file flows that ask for a file run only for a call that may ask; a script's call
  // with a path is the engine command's. With FILEDIA 0 a typed command asks for its
  // file on the command line; the interface's own ids still show their dialogs. The
  // user's file dialog never answers the assistant: its call goes to the engine, which
  // refuses it the files.
  const bool interactive = interactive_call(id, base::JsonValue(params));
  const bool may_ask = interactive && !engine::assistant_file_flag();
  // The interface's own file ids have no engine command to refuse them.
  if (interactive && !may_ask && (id == "ui.open" || id == "ui.newtemplate" || id == "ui.saveas"))
    return {K::Failed, engine::CommandError::not_available(std::string(id), std::string(engine::kAssistantRefusal)).text()};
  const bool by_dialog = may_ask && (app.session.settings.filedia || id.starts_with("ui."));
  const engine::DocumentSlot* doc = app.session.current_document();
  if (id == "open" || id == "ui.open") {
    if (!by_dialog) return {};
    start_dialog(app, w, Wiring::Purpose::Open, open_drawing_dialog());
    return done;
  }
  if (id == "ui.newtemplate") {
    if (!may_ask) return {};
    start_dialog(app, w, Wiring::Purpose::Template, open_drawing_dialog());
    return done;
  }
  if (id == "recover") {
    if (!by_dialog) return {};
    start_dialog(app, w, Wiring::Purpose::Recover, open_drawing_dialog());
    return done;
  }
  if (id == "exportpdf") return by_dialog ? export_pdf_flow(app, w, doc) : UiCommandResult{};
  if (id == "appload" || id == "ap") {
    if (!by_dialog) return {};
    start_dialog(app, w, Wiring::Purpose::Routine, open_routine_dialog(w.settings->last_lisp_dir.value_or("")));
    return done;
  }
  if (id == "drawingrecovery") {
    if (!params.is_null()) return {};
    w.recovery_open = refresh_recovery_list(w.docs, app.autosave.get()) > 0;
    if (!w.recovery_open) engine::session_echo(app.session, "No autosaved drawings are waiting to be recovered.");
    request_repaint(app);
    return done;
  }
  // Closing as the user asks for it (typed, chosen or by its keys) asks about unsaved
  // changes first; a structured call with arguments (the close flow's own) closes at once.
  if ((id == "close" || id == "closeall") && params.is_null() && app.session.has_document()) {
    AppHost host(app, w);
    if (id == "close") close_document(w.docs, host, std::nullopt);
    else close_all_documents(w.docs, host);
    sync_close_state(app, w);
    return done;
  }
  if (id == "qsave") return interactive ? quick_save_from_ui(app, w, doc) : UiCommandResult{};
  if (id == "saveas" || id == "ui.saveas") return may_ask ? save_as_from_ui(app, w, doc, id) : UiCommandResult{};
  return {};
}

float file_tabs(AppState& app, Wiring& w, float x, float y, float width) {
  engine::Session& s = app.session;
  // A drawing made, opened or switched to elsewhere (the start page, a menu, a typed
  // command) is shown in place of the Start tab.
  const std::optional<std::uint64_t> current =
      s.has_document() ? std::optional<std::uint64_t>(s.documents[s.current].id) : std::nullopt;
  if (current != w.shown_current) app.flags.start_tab = false;
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, kDocumentTabsHeight));
  // An edge bar: no frame border or rounding, a separator along the edge facing the drawings.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // Lower than the toolkit's smallest window, which would lay its fill over the canvas's top.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(theme_palette()[9]));
  DocumentTabChoice choice;
  if (gui::Begin("cc_file_tabs", nullptr, kBarFlags | ImGuiWindowFlags_NoScrollWithMouse)) {
    choice = show_document_tabs(app, x, y, width, chrome_waits_for_dialog(app));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, y + kDocumentTabsHeight - 1), ImVec2(x + width, y + kDocumentTabsHeight - 1),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
  AppHost host(app, w);
  carry_out_tab_choice(app, choice, [&](std::vector<std::uint64_t> ids) { request_close(w.docs, host, std::move(ids)); });
  w.shown_current = s.has_document() ? std::optional<std::uint64_t>(s.documents[s.current].id) : std::nullopt;
  sync_close_state(app, w);
  return kDocumentTabsHeight;
}

void show_close_prompt(AppState& app, Wiring& w) {
  static constexpr const char* kPrompt = "Quodra###cc_close_prompt";
  if (!w.docs.close_flow) return drop_modal_dialog(kPrompt);
  AppHost host(app, w);
  // A file name asked on the command line can also be given up there (Esc, an empty
  // line, another command's prompt), which nothing else reports.
  if (w.docs.close_flow->awaiting_save) {
    drop_modal_dialog(kPrompt);
    return resume_close_after_save(w.docs, host);
  }
  const engine::DocumentSlot* doc = close_prompt_document(w.docs, host);
  if (!doc) {
    drop_modal_dialog(kPrompt);
    advance_close_flow(w.docs, host);
    return;
  }
  std::optional<CloseAnswer> answer;
  if (new_modal(kPrompt)) {
    observe_current_window(app.control, "Quodra", "dialog");
    std::optional<RowAnswer> row;
    close_prompt_body(app, doc->title, row);
    if (row == RowAnswer::Save) answer = CloseAnswer::Save;
    if (row == RowAnswer::DontSave) answer = CloseAnswer::DontSave;
    if (row == RowAnswer::Cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
      answer = CloseAnswer::Cancel;
    end_modal_dialog(answer.has_value());
  }
  if (answer) {
    answer_close_prompt(w.docs, host, *answer);
    request_repaint(app);
  }
}

// The save-loss prompt, before a save that would remove content.
void save_loss_prompt(AppState& app, Wiring& w) {
  static constexpr const char* kPrompt = "Quodra###cc_save_loss_prompt";
  if (!w.docs.save_loss_prompt) {
    w.loss_escaped = false;
    return drop_modal_dialog(kPrompt);
  }
  const SaveLossPrompt& p = w.docs.save_loss_prompt.value();
  const std::filesystem::path path(p.path);
  const std::string file = base::utf8_lossy(path.filename().string());
  std::error_code ec;
  SaveLossTexts texts;
  texts.name = file.empty() ? base::utf8_lossy(p.path) : file;
  texts.backup_name = base::utf8_lossy(engine::backup_path_for(path).filename().string());
  texts.records_left_out = p.records_left_out;
  texts.objects = summarize_object_types(p.lost_objects);
  texts.target_exists = std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
  texts.backup_kept = texts.target_exists && engine::save_would_write_backup(path);
  texts.backups_on = engine::isavebak();
  const PromptLayout layout = save_loss_layout(texts);
  std::optional<RowAnswer> answer;
  if (new_modal(kPrompt)) {
    observe_current_window(app.control, layout.title, "dialog");
    answer = draw_prompt_body(app, layout);
    if (std::exchange(w.loss_escaped, false)) answer = RowAnswer::Cancel;
    end_modal_dialog(answer.has_value());
  }
  if (answer) {
    AppHost host(app, w);
    answer_save_loss_prompt(w.docs, host, *answer);
    request_repaint(app);
  }
}

// The notice of a failed save waits behind the save-loss prompt and the close prompt of
// an open drawing.
bool save_failure_shown(AppState& app, Wiring& w) {
  if (!app.save_failure_text || w.docs.save_loss_prompt) return false;
  AppHost host(app, w);
  return close_prompt_document(w.docs, host) == nullptr;
}

void save_failure_notice(AppState& app, Wiring& w) {
  static constexpr const char* kNotice = "Quodra###cc_save_failed";
  if (!save_failure_shown(app, w)) {
    w.save_failure_escaped = false;
    return drop_modal_dialog(kNotice);
  }
  const PromptLayout layout = save_failed_layout(*app.save_failure_text);
  std::optional<RowAnswer> answer;
  if (new_modal(kNotice)) {
    observe_current_window(app.control, layout.title, "dialog");
    answer = draw_prompt_body(app, layout);
    if (std::exchange(w.save_failure_escaped, false)) answer = RowAnswer::Dismiss;
    end_modal_dialog(answer.has_value());
  }
  if (!answer) return;
  app.save_failure_text.reset();
  if (*answer == RowAnswer::SaveAs) (void)run_command_from_ui(app, "ui.saveas", base::JsonValue(nlohmann::json()));
  request_repaint(app);
}

void open_failures_notice(AppState& app, Wiring& w) {
  static constexpr const char* kNotice = "Quodra###cc_open_failed";
  OpenFailures& f = w.docs.open_failures;
  // The close prompt of an open drawing and the save-loss prompt go first.
  if (f.texts.empty() || w.docs.save_loss_prompt || w.docs.close_flow) return drop_modal_dialog(kNotice);
  std::optional<RowAnswer> answer;
  if (new_modal(kNotice)) {
    observe_current_window(app.control, "Quodra", "dialog");
    answer = draw_prompt_body(app, open_failed_layout(f.texts, f.overflow));
    end_modal_dialog(answer.has_value());
  }
  if (answer) {
    f = OpenFailures{};
    request_repaint(app);
  }
}

// Loading an LISP file runs its code on the drawing, so opening one asks first, one
// file at a time.
void lisp_load_question(AppState& app, Wiring& w) {
  static constexpr const char* kQuestion = "Load LISP file?###cc_lisp_load";
  // The save prompts and notices, the notice of failed opens and the recovery notice go
  // first.
  if (w.docs.lisp_loads_waiting.empty() || w.docs.close_flow || w.docs.save_loss_prompt || app.save_failure_text ||
      !w.docs.open_failures.texts.empty() || w.recovery_open) {
    w.lisp_escaped = false;
    return drop_modal_dialog(kQuestion);
  }
  const std::filesystem::path path(w.docs.lisp_loads_waiting.front().first);
  const std::string name = base::utf8_lossy(path.filename().string());
  const PromptLayout layout = lisp_load_layout(name.empty() ? base::utf8_lossy(path.string()) : name,
                                               base::utf8_lossy(path.parent_path().string()));
  std::optional<bool> answer;
  if (new_modal(kQuestion)) {
    observe_current_window(app.control, "Load LISP file?", "dialog");
    const std::optional<RowAnswer> row = draw_prompt_body(app, layout);
    if (row == RowAnswer::Load) answer = true;
    if (row == RowAnswer::DontLoad || std::exchange(w.lisp_escaped, false)) answer = false;
    end_modal_dialog(answer.has_value());
  }
  if (answer) {
    AppHost host(app, w);
    answer_lisp_load(w.docs, host, *answer);
    request_repaint(app);
  }
}

void prompts(AppState& app, Wiring& w) {
  show_close_prompt(app, w);
  save_loss_prompt(app, w);
  save_failure_notice(app, w);
  show_opening_overlay(app, w.docs.loaded_drawings);
  show_background_call_notice(app);
  if (w.docs.running_save) show_saving_indicator(app, w.docs.running_save->file_name, w.docs.running_save->started);
  open_failures_notice(app, w);
  lisp_load_question(app, w);
  AppHost host(app, w);
  // One modal at a time: the recovery notice waits while a prompt about an open drawing
  // is up, and the LISP question waits for it.
  bool recovery_shown = w.recovery_open && !w.docs.close_flow && !w.docs.save_loss_prompt && !app.save_failure_text;
  const bool recovery_was_shown = recovery_shown;
  show_drawing_recovery(w.docs, host, app.autosave.get(), recovery_shown);
  if (recovery_was_shown) w.recovery_open = recovery_shown;
  w.dialogs.draw();
  sync_close_state(app, w);
}

}  // namespace

void install_document_services(AppState& app, UiState* settings) {
  install_document_services(app, settings, find_zenity());
}

void install_document_services(AppState& app, UiState* settings,
                               std::optional<std::string> dialog_program) {
  auto w = std::make_shared<Wiring>(std::move(dialog_program));
  if (settings) w->settings = settings;
  w->dialogs.on_answer([repaint = app.window.request_repaint] {
    if (repaint) repaint();
  });
  ShellServices& s = app.services;
  s.open_path = [w](AppState& a, const std::string& path) {
    AppHost host(a, *w);
    open_path_in_app(w->docs, host, path);
    request_repaint(a);
  };
  s.in_window_file_dialog = [w](const AppState&) { return w->dialogs.in_window_request(); };
  s.choose_linetype_file = [w](AppState& a) {
    start_dialog(a, *w, Wiring::Purpose::LinetypeFile, open_linetype_file_dialog());
  };
  s.choose_file = [w](AppState& a, const FileDialogRequest& request,
                      std::function<void(AppState&, const std::optional<std::string>&)> then) {
    if (!start_dialog(a, *w, Wiring::Purpose::Callback, request)) return false;
    w->answer_to = std::move(then);
    return true;
  };
  s.background_save_running = [w](const AppState&) { return w->docs.running_save.has_value(); };
  s.close_flow_running = [w](const AppState&) { return w->docs.close_flow.has_value(); };
  s.close_prompt_name = [w](AppState& a) -> std::optional<std::string> {
    AppHost host(a, *w);
    const engine::DocumentSlot* doc = close_prompt_document(w->docs, host);
    return doc ? std::optional(doc->title) : std::nullopt;
  };
  s.finish_background_work = [w](AppState& a) {
    take_dialog_answer(a, *w);
    file_prompt_dialog_step(a, *w);
    AppHost host(a, *w);
    poll_ui_save(w->docs, host);
    after_background_save(w->docs, host);
    sync_close_state(a, *w);
  };
  s.add_loaded_drawings = [w](AppState& a) {
    AppHost host(a, *w);
    if (add_loaded_drawings(w->docs, host) > 0) request_repaint(a);
  };
  s.loaded_drawings_pending = [w](const AppState&) { return !w->docs.loaded_drawings.empty(); };
  s.on_close_requested = [w](AppState& a) {
    AppHost host(a, *w);
    const bool stay = on_close_requested(w->docs, host);
    sync_close_state(a, *w);
    return stay;
  };
  s.recent_files = [w](const AppState&) -> const std::vector<std::string>& { return w->settings->recent_files; };
  s.file_tabs = [w](AppState& a, float x, float y, float width) { return file_tabs(a, *w, x, y, width); };
  s.prompts = [w](AppState& a) { prompts(a, *w); };
  // The notice of drawings that could not be opened goes with Escape (or its one button),
  // unless the close prompt, which takes Escape itself, is up. Enter does not answer it.
  s.notice_keys = [w](AppState&, std::vector<RawEvent>& keys) {
    if (!w->docs.open_failures.texts.empty() && !w->docs.close_flow && take_dismiss_keys(keys, false))
      w->docs.open_failures = OpenFailures{};
  };
  // The save prompts, the notice of failed opens and the LISP question are modal prompts:
  // while one is the one shown, Escape answers it (the question with "Don't Load") before
  // the pop-ups' Escape or the command line take it. Only the one shown when the frame
  // began takes the press: a failure notice that opens in the frame the save-loss prompt
  // was cancelled in waits for a press of its own. The save prompts answer only a plain
  // Escape.
  s.modal_notice_keys = [w](AppState& a, std::vector<RawEvent>& keys) {
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    if (!modal) return false;
    const std::string_view name(modal->Name);
    if (w->docs.save_loss_prompt && name.ends_with("###cc_save_loss_prompt")) {
      w->loss_escaped = consume_escape(keys) || w->loss_escaped;
      return true;
    }
    if (a.save_failure_text && name.ends_with("###cc_save_failed")) {
      w->save_failure_escaped = consume_escape(keys) || w->save_failure_escaped;
      return true;
    }
    if (w->docs.close_flow || w->docs.save_loss_prompt) return false;
    if (!w->docs.open_failures.texts.empty() && name.ends_with("###cc_open_failed")) {
      if (!take_dismiss_keys(keys, false)) return false;
      w->docs.open_failures = OpenFailures{};
      return true;
    }
    if (!w->docs.lisp_loads_waiting.empty() && name.ends_with("###cc_lisp_load")) {
      if (!take_dismiss_keys(keys, false)) return false;
      w->lisp_escaped = true;
      return true;
    }
    return false;
  };
  s.ui_command = [w](AppState& a, std::string_view id, const base::JsonValue& params) {
    return answer_ui_command(a, *w, id, params.get());
  };
  s.save_as_path = [w](AppState& a, const std::string& path) { answer_save_as(a, *w, path); };

  if (!app.state_folder) return;
  start_autosave_service(w->docs, app.autosave, *app.state_folder / "autosave");
  if (const std::size_t n = w->docs.recovery_offers.size(); n > 0) {
    w->recovery_open = true;
    if (engine::log_enabled(engine::LogLevel::Info))
      engine::log_record(engine::LogLevel::Info, "vantel_ui",
                         fmt::format("Drawing Recovery offers {} recovery {}", n, n == 1 ? "copy" : "copies"));
  }
}

}  // namespace quodra::ui
