/*
 * Runs the export dialog from the typed word to the written file. `intercept_survey_export` opens
 * it for the selection or starts `select` first; `show_survey_export` then draws it each frame and
 * renews the preview when the order changes. Save hands over to the file dialog, whose answer
 * comes back through `save_survey_export`, possibly after the dialog has closed or the drawing has
 * changed. That function only sets `written` or `error` in the shared
 * `SurveyDialogs::export_points`, and the next frame closes the dialog or shows the error.
 */
#include "ui/dialogs/survey/survey_export_dialog.h"

#include <imgui.h>

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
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

// Must not exceed the number of lines `preview_text` keeps, or `lines` would count some that are
// not shown and the "more lines" note would come out too small.
constexpr std::size_t kExportPreviewLines = 8;
constexpr std::size_t kExportLineCharacters = 200;
// ImGui makes the id only from "###" on, so the words before it can change without making another
// window.
constexpr const char* kSurveyExportModal = "Export Survey Points###cc_survey_export";

enum class SurveyExportAction { None, Save, Cancel };

// The order list is drawn before the buttons, so in the frame of a change `order` is already new
// while the preview is still the old one; comparing the two keeps Save off until they match.
bool export_can_save(const SurveyExportState& s) {
  return s.preview && s.preview->count > 0 && s.order == s.previewed_order;
}

SurveyExportAction survey_export_body(AppState& app, SurveyExportState& s, const Palette& palette) {
  SurveyExportAction action = SurveyExportAction::None;
  const std::uint32_t secondary = packed(palette[palette_index::kSecondaryText]);
  const std::uint32_t warning = packed(palette[palette_index::kWarning]);
  ImGui::Dummy({480, 0});
  ImGui::TextUnformatted(tr("Export Survey Points"));
  ImGui::Dummy({1, 4});
  // What would be written, above the order that decides how.
  if (s.preview) {
    survey_note(app, survey_export_summary(*s.preview), secondary);
    if (s.preview->warning) survey_note(app, *s.preview->warning, warning);
  }
  ImGui::Dummy({1, 6});
  survey_order_combo(app, "survey_export_order", s.order, palette);
  ImGui::Dummy({1, 6});
  ImGui::TextUnformatted(tr("First lines of the file"));
  std::expected<std::string, std::string> shown =
      s.preview ? std::expected<std::string, std::string>(s.preview->text) : std::unexpected(s.preview.error());
  survey_preview_box(app, "survey_export_preview", shown, palette);
  // The test also guards the unsigned subtraction: 20 points with 8 lines shown give 12 more, and
  // a count below `lines` gives no note instead of a huge number.
  if (s.preview && s.preview->lines < s.preview->count)
    survey_note(app, tr_fill("and {count} more lines", {{"count", fmt::format("{}", s.preview->count - s.preview->lines)}}),
                         secondary);
  if (s.error) {
    ImGui::Dummy({1, 4});
    survey_note(app, *s.error, warning);
  }
  ImGui::Dummy({1, 10});
  // No answer leaves the action at None; an answer other than Save counts as Cancel.
  if (const std::optional<RowAnswer> a =
          show_prompt_row(PromptRow::SurveyExport, {.ready = export_can_save(s)}, prompt_accent()))
    action = *a == RowAnswer::Save ? SurveyExportAction::Save : SurveyExportAction::Cancel;
  return action;
}

}  // namespace

std::string clip_preview_line(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < kExportLineCharacters; ++n) {
    // Tested before each step, so a short text returns whole. With 200 characters the loop ends at
    // the end of the text and nothing is cut; with 201 the first 200 and the ellipsis remain.
    // Stepping by code point keeps the cut out of the middle of a UTF-8 sequence.
    if (at >= text.size()) return std::string(text);
    base::next_code_point(text, at);
  }
  if (at >= text.size()) return std::string(text);
  return std::string(text.substr(0, at)) + "\u2026";
}

SurveyExportPreview parse_survey_export_preview(const nlohmann::json& result) {
  SurveyExportPreview p;
  if (!result.is_object()) return p;
  if (const auto it = result.find("preview"); it != result.end() && it->is_array()) {
    std::string joined;
    for (const nlohmann::json& line : *it) {
      // Entries that are not text are passed over without using up one of the eight lines.
      if (!line.is_string()) continue;
      if (p.lines == kExportPreviewLines) break;
      if (p.lines > 0) joined += '\n';
      joined += clip_preview_line(line.get_ref<const std::string&>());
      ++p.lines;
    }
    if (p.lines > 0) p.text = preview_text(joined);
  }
  // A missing member is replaced by null, which `survey_count` reads as 0.
  p.count = survey_count(result.value("count", nlohmann::json()));
  p.ignored = survey_count(result.value("ignored", nlohmann::json()));
  if (const auto it = result.find("warning"); it != result.end() && it->is_string()) p.warning = it->get<std::string>();
  return p;
}

std::string survey_export_summary(const SurveyExportPreview& p) {
  std::string out = tr_fill("Points to write: {count}", {{"count", fmt::format("{}", p.count)}});
  if (p.ignored)
    out += "; " + tr_fill("other objects left out: {count}", {{"count", fmt::format("{}", p.ignored)}});
  return out;
}

std::string survey_export_file_name(std::optional<std::string_view> drawing_name) {
  // The stem keeps ".hidden" and ".." whole; blanks belong to the name and stay.
  const std::string stem =
      drawing_name ? std::filesystem::path(std::string(*drawing_name)).stem().string() : std::string();
  // "Site 4.abc" gives "Site 4-points.txt", and ".hidden" gives ".hidden-points.txt".
  return stem.empty() ? std::string("survey-points.txt") : stem + "-points.txt";
}

base::JsonValue survey_export_args(const std::vector<std::string>& handles, std::uint8_t order,
                                   const std::optional<std::string>& path) {
  // The JSON library reads a brace list of pairs that each begin with a string as an object.
  // `order` is an unchecked index below 8; 1 sends "PNEZD".
  nlohmann::json args{{"handles", handles}, {"order", SURVEY_COLUMN_ORDERS[order]}};
  // The key is left out, not set to null, when there is no path: its absence is what asks for a
  // preview instead of a file.
  if (path) args["path"] = *path;
  return base::JsonValue(std::move(args));
}

std::expected<SurveyExportPreview, std::string> compute_survey_export_preview(AppState& app,
                                                                              const std::vector<std::string>& handles,
                                                                              std::uint8_t order) {
  engine::HandlerResult r =
      engine::run_command_handler(app.session, "surveyexport", survey_export_args(handles, order, std::nullopt).get());
  if (!r) return std::unexpected(r.error().text());
  return parse_survey_export_preview(*r);
}

void save_survey_export(AppState& app, SurveyDialogs& dialogs, std::uint64_t document, const std::string& path) {
  std::optional<SurveyExportState>& s = dialogs.export_points;
  const engine::DocumentSlot* doc = app.session.current_document();
  // The answer may come late: it is dropped when the dialog is gone, has already written, or
  // belongs to a drawing that is no longer the current one.
  if (!s || s->written || s->document != document || !doc || doc->id != document) return;
  const std::uint8_t order = s->order;
  auto ran = run_command_from_ui(app, "surveyexport", survey_export_args(s->handles, order, path));
  // `s` refers to the shared optional, which is tested again after the command has run; `order`
  // was copied beforehand for the same reason.
  if (!dialogs.export_points) return;
  if (ran) {
    // The file dialog answers outside the dialog's frame: the next one closes it.
    dialogs.export_points->written = true;
    dialogs.last_export_order = order;
  } else {
    dialogs.export_points->error = ran.error();
  }
  request_repaint(app);
}

std::expected<void, std::string> open_survey_export(AppState& app, SurveyDialogs& dialogs,
                                                    const std::vector<doc::Handle>& handles, std::uint64_t document) {
  std::vector<std::string> texts = survey_handle_texts(handles);
  // The handles are already held as text, so the dialog no longer depends on the selection. It
  // stays cleared even if the preview then fails.
  engine::set_selection(app.session, {});
  auto preview = compute_survey_export_preview(app, texts, dialogs.last_export_order);
  if (!preview) return std::unexpected(preview.error());
  // Filled by position, so the order of the struct's fields matters. `order` and `previewed_order`
  // start equal, which spares the first frame a second preview.
  dialogs.export_points = SurveyExportState{std::move(texts), std::move(*preview), std::nullopt, document,
                                            dialogs.last_export_order, dialogs.last_export_order};
  request_repaint(app);
  return {};
}

UiCommandResult intercept_survey_export(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                        const base::JsonValue& params) {
  // Each empty result from here on means that no dialog was opened for the word; one with
  // arguments is never taken.
  if (!params.get().is_null() || !app.session.catalog) return {};
  if (engine::resolve_command_alias(*app.session.catalog, word) != "surveyexport") return {};
  // Without a file dialog the engine's own command asks for the file name.
  if (!app.services.choose_file) return {};
  const std::optional<std::uint64_t> document = begin_dialog_command(app, "surveyexport");
  if (!document) return {};
  // Read after `begin_dialog_command`, which may have committed an edit or cancelled a command, so
  // the dialog gets the selection as those left it.
  const std::vector<doc::Handle> selected = engine::selection_handles(app.session);
  auto opened = selected.empty()
                    ? select_for_survey_dialog(app, dialogs, PendingSurveySelection::Kind::Export, *document)
                    : open_survey_export(app, dialogs, selected, *document);
  if (!opened) return UiCommandResult{UiCommandResult::Kind::Failed, opened.error()};
  return UiCommandResult{UiCommandResult::Kind::Done, {}};
}

void show_survey_export(AppState& app, SurveyDialogs& dialogs) {
  if (!dialogs.export_points) return;
  const engine::DocumentSlot* doc = app.session.current_document();
  // The handles belong to one drawing. Once another is current, or none, the dialog goes away
  // instead of following the change.
  if (!doc || doc->id != dialogs.export_points->document) {
    dialogs.export_points.reset();
    drop_modal_dialog(kSurveyExportModal);
    request_repaint(app);
    return;
  }
  if (!new_modal(kSurveyExportModal)) return;
  SurveyExportState& s = *dialogs.export_points;
  // Tested once the modal has begun, because closing goes through `end_modal_dialog`, which pairs
  // with `new_modal`.
  if (s.written) {
    end_modal_dialog(true);
    dialogs.export_points.reset();
    request_repaint(app);
    return;
  }
  observe_current_window(app.control, tr_string("Export Survey Points"), "dialog");
  SurveyExportAction action = survey_export_body(app, s, theme_palette());
  // Escape closes the order list first, not the dialog.
  if (survey_escape_cancels(s.popup_open) && action == SurveyExportAction::None) action = SurveyExportAction::Cancel;
  // Renewed after the body, so a new order shows the old lines for one frame, until the repaint
  // requested here.
  if (s.order != s.previewed_order) {
    s.preview = compute_survey_export_preview(app, s.handles, s.order);
    // Set even when the preview failed: the refusal stays in the box, and the command is not asked
    // again in every frame.
    s.previewed_order = s.order;
    s.error.reset();
    request_repaint(app);
  }
  const bool closed = action == SurveyExportAction::Cancel;
  end_modal_dialog(closed);
  // From here `s` is dangling if the dialog was cancelled; the Save branch may use it only because
  // the action cannot be both.
  if (closed) dialogs.export_points.reset();
  if (action == SurveyExportAction::Save) {
    FileDialogRequest request = save_one_kind_dialog(
        {suggest_path_in_drawing_folder(doc->path, survey_export_file_name(doc->title)), "Export Survey Points",
         "Survey points (TXT, CSV)", {"txt", "csv"}},
        tr_string);
    // The callback may run in a later frame, so it keeps the drawing's id by value and not `s`.
    // `dialogs` is held by reference and has to outlive the file dialog. An answer without a path
    // changes nothing, and the export dialog stays open.
    app.services.choose_file(app, request,
                             [&dialogs, id = s.document](AppState& a, const std::optional<std::string>& path) {
                               if (path) save_survey_export(a, dialogs, id, *path);
                             });
  }
  if (action != SurveyExportAction::None) request_repaint(app);
}

}  // namespace quodra::ui
