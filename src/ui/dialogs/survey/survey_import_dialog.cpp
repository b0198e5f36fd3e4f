/*
 * Runs the import dialog and the per-frame hook shared by the survey dialogs. open_survey_import
 * offers a typed word to the symbols and export dialogs first, then takes `surveyimport` itself
 * and asks for a file. The answer arrives in survey_file_chosen, which fills `dialogs.import` with
 * the head of the file and the default choices. show_survey_import draws that state each frame and
 * hands the choices to the `surveyimport` command when Import is pressed. The state carries the id
 * of the drawing it was opened for and is dropped once another drawing is current.
 */
#include "ui/dialogs/survey/survey_import_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "ui/dialogs/survey/survey_export_dialog.h"
#include "ui/dialogs/survey/survey_symbols_dialog.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/modal_dialog.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// A longer file is cut here, possibly inside a character; preview_text then shows a question mark
// for the broken piece.
constexpr std::size_t kSurveyHeadBytes = 4096;
// ImGui builds the ID from the part after ###, so the visible title can change without making it
// another dialog.
constexpr const char* kSurveyImportModal = "Import Survey Points###cc_survey_import";

std::string cannot_read_message(const std::string& path, const std::error_code& ec) {
  return tr_fill("Can't read {file}: {error}", {{"file", path}, {"error", ec.message()}});
}

// ImGui adds its item spacing around the dummy, so the visible gap is larger than `points`.
void survey_gap(float points) { ImGui::Dummy({1, points}); }

enum class SurveyImportAction { None, Import, Cancel };

// Edits `d` in place and only reports which button was pressed; running the command and closing
// are left to show_survey_import.
SurveyImportAction survey_import_body(AppState& app, SurveyImportDialog& d, const Palette& palette) {
  SurveyImportAction action = SurveyImportAction::None;
  // The body is exactly 480 points wide: longer texts, such as a long file name, wrap.
  ImGui::Dummy({480, 0});
  // The wrap position is measured within the window, hence the cursor's own x is added to the
  // width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 480);
  ImGui::TextUnformatted(tr("Import Survey Points"));
  survey_gap(4);
  const std::filesystem::path p(d.path);
  // A path without a last part, such as one ending in a slash, is shown whole.
  const std::string shown = p.has_filename() ? p.filename().string() : d.path;
  ImGui::PushStyleColor(ImGuiCol_Text, packed(palette[palette_index::kSecondaryText]));
  ImGui::TextUnformatted(shown.c_str());
  // The path goes through "%s" because a per cent sign in it would otherwise be read as a format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", d.path.c_str());
  ImGui::PopStyleColor();
  survey_gap(6);
  ImGui::TextUnformatted(tr("First lines of the file"));
  survey_preview_box(app, "survey_import_preview", d.preview, palette);
  survey_gap(8);

  survey_order_combo(app, "survey_import_order", d.order, palette);
  survey_gap(4);
  gui::Checkbox(tr("Label points"), &d.label);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Write each point's number, level and description beside it"));
  observe_last_item(app.control, tr_string("Label points"), "checkbox");
  // 2 hides the box. A click writes back only 0 or 1, so the box cannot vanish under the pointer.
  if (d.metres != 2) {
    bool on = d.metres == 1;
    if (gui::Checkbox(tr("Set this drawing's units to metres"), &on)) d.metres = on ? 1 : 0;
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", tr("The survey tools read 1 drawing unit as 1 metre; Undo puts the units back with the points"));
    observe_last_item(app.control, tr_string("Set this drawing's units to metres"), "checkbox");
  }
  if (d.error) {
    survey_gap(4);
    survey_note(app, *d.error, packed(palette[palette_index::kWarning]));
  }
  ImGui::PopTextWrapPos();
  survey_gap(10);
  // The row is not ready while the preview holds an error instead of text. Any answer other than
  // Import counts as Cancel.
  if (const std::optional<RowAnswer> a =
          show_prompt_row(PromptRow::SurveyImport, {.ready = d.preview.has_value()}, prompt_accent()))
    action = *a == RowAnswer::Import ? SurveyImportAction::Import : SurveyImportAction::Cancel;
  return action;
}

}  // namespace

std::expected<std::string, std::string> read_survey_preview(const std::string& path) {
  std::error_code ec;
  // status follows links, so a link to a regular file passes. Testing the type before opening also
  // keeps a named pipe from blocking the open.
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) return std::unexpected(cannot_read_message(path, ec));
  if (!std::filesystem::is_regular_file(status)) return std::unexpected(tr_string("That isn't a file that can be read."));
  // Cleared so that an older failure is not reported as the reason for this one.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  // The stream keeps no reason of its own; the failed open left it in errno.
  if (!in) {
    const int why = errno != 0 ? errno : EIO;
    return std::unexpected(cannot_read_message(path, std::error_code(why, std::generic_category())));
  }
  std::string bytes(kSurveyHeadBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail bits but not the bad bit, so only bad()
  // means a real read error. A 28-byte file then has a gcount of 28, and the buffer shrinks to
  // that.
  if (in.bad()) return std::unexpected(cannot_read_message(path, std::make_error_code(std::errc::io_error)));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return preview_text(bytes);
}

// An unreadable file still gives a dialog, with the reason in `preview`.
SurveyImportDialog new_survey_import(const std::string& path, std::uint64_t document) {
  // Every opening starts from PENZD; the user picks the order the file was written in.
  return SurveyImportDialog{read_survey_preview(path), path, std::nullopt, document};
}

std::uint8_t metres_option_state(const AppState& app) {
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing) return 2;
  if (const doc::HeaderValue* v = doc::header_var(doc->drawing->header, "INSUNITS"))
    if (doc::header_value_as_int(*v) == std::optional<std::int64_t>(6)) return 2;
  const doc::EntityStore* space = engine::current_space_store(app.session);
  return !space || space->empty() ? 1 : 0;
}

// The order travels by name, not by index: 2 is sent as "ENZ". A hidden metres option (2) is sent
// as false, like an unticked one.
base::JsonValue survey_import_args(const SurveyImportDialog& d) {
  return base::JsonValue(nlohmann::json{{"path", d.path},
                                        {"order", SURVEY_COLUMN_ORDERS[d.order]},
                                        {"label", d.label},
                                        {"metres", d.metres == 1}});
}

UiCommandResult open_survey_import(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                   const base::JsonValue& params) {
  // Any result other than NotHandled ends the search, a failure included.
  if (UiCommandResult taken = intercept_survey_symbols(app, dialogs, word, params); taken.kind != UiCommandResult::Kind::NotHandled)
    return taken;
  if (UiCommandResult taken = intercept_survey_export(app, dialogs, word, params); taken.kind != UiCommandResult::Kind::NotHandled)
    return taken;
  if (!params.get().is_null() || !app.session.catalog || !app.services.choose_file) return {};
  if (engine::resolve_command_alias(*app.session.catalog, word) != "surveyimport") return {};
  // This ends a running command and may commit its text, so it comes only after the word is known
  // to be `surveyimport`.
  const std::optional<std::uint64_t> document = begin_dialog_command(app, "surveyimport");
  if (!document) return {};
  app.services.choose_file(app, open_survey_points_dialog(tr_string),
                           [&dialogs, id = *document](AppState& a, const std::optional<std::string>& path) {
                             if (path) survey_file_chosen(a, dialogs, *path, id);
                           });
  return UiCommandResult{UiCommandResult::Kind::Done, {}};
}

void survey_file_chosen(AppState& app, SurveyDialogs& dialogs, const std::string& path, std::uint64_t document) {
  // This looks at the drawing current now. If that is no longer `document`, the next frame drops
  // the dialog before the value is used.
  const std::uint8_t metres = metres_option_state(app);
  dialogs.import = new_survey_import(path, document);
  dialogs.import->metres = metres;
  request_repaint(app);
}

void open_pending_survey_dialog(AppState& app, SurveyDialogs& dialogs) {
  if (!dialogs.pending) return;
  engine::Session& s = app.session;
  if (s.running) {
    // A transparent zoom inside the selection keeps the request.
    const bool selecting = s.running->name == "select" || (s.suspended && s.suspended->name == "select");
    if (!selecting) dialogs.pending.reset();
    return;
  }
  const PendingSurveySelection pending = *dialogs.pending;
  // Cleared before opening, so that a failed opening is not tried again on every frame.
  dialogs.pending.reset();
  const engine::DocumentSlot* doc = s.current_document();
  if (!doc || doc->id != pending.document || doc->selection.empty()) return;
  const bool to_export = pending.kind == PendingSurveySelection::Kind::Export;
  s.repeat_command = to_export ? "surveyexport" : "surveysymbols";
  // A copy is needed because scan_survey_codes empties the selection while it still holds this
  // list by reference.
  const std::vector<doc::Handle> handles = doc->selection;
  auto opened = to_export ? open_survey_export(app, dialogs, handles, pending.document)
                          : scan_survey_codes(app, dialogs, handles, pending.document);
  if (!opened) {
    // No dialog is open to show the reason, so it goes to the command line and the status bar.
    engine::session_echo(s, opened.error());
    set_status_message(app, opened.error());
  }
}

void show_survey_import(AppState& app, SurveyDialogs& dialogs) {
  // This runs first so that a dialog whose selection has just ended is drawn in the same frame.
  open_pending_survey_dialog(app, dialogs);
  show_survey_symbols(app, dialogs);
  show_survey_export(app, dialogs);
  if (!dialogs.import) return;
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || doc->id != dialogs.import->document) {
    dialogs.import.reset();
    drop_modal_dialog(kSurveyImportModal);
    request_repaint(app);
    return;
  }
  if (!new_modal(kSurveyImportModal)) return;
  observe_current_window(app.control, tr_string("Import Survey Points"), "dialog");
  SurveyImportAction action = survey_import_body(app, *dialogs.import, theme_palette());
  // Escape closes the order list first, not the dialog.
  if (survey_escape_cancels(dialogs.import->popup_open) && action == SurveyImportAction::None)
    action = SurveyImportAction::Cancel;
  bool closed = action == SurveyImportAction::Cancel;
  if (action == SurveyImportAction::Import) {
    auto ran = run_command_from_ui(app, "surveyimport", survey_import_args(*dialogs.import));
    if (ran) {
      closed = true;  // the command line has its report, skipped lines included
    } else if (dialogs.import) {
      dialogs.import->error = ran.error();
    }
  }
  end_modal_dialog(closed);
  if (closed) dialogs.import.reset();
  if (action != SurveyImportAction::None) request_repaint(app);
}

}  // namespace quodra::ui
