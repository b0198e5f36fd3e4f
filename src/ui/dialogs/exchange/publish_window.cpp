/*
 * Draws the publish window and drives the publish it starts, one step a frame. Each frame
 * show_publish_window remakes the sheet list from the drawing, draws the controls and, once the
 * window has ended, advances the run if there is one. Publish turns the ticks, the path and the
 * one-file choice into JSON parameters for the engine, after asking for a file when the field is
 * empty. The helpers share one state per thread, which is cleared when another document becomes
 * current. A run is stepped until it reports its end, after a cancel too, before it is released.
 */
#include "ui/dialogs/exchange/publish_window.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <thread>

#include "doc/drawing.h"
#include "engine/cmd/plot/publish.h"
#include "engine/session/session.h"
#include "ui/dialogs/exchange/exchange_front_ends.h"
#include "ui/dialogs/plot/plot_form.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// What the window keeps between frames, for the document it was filled for.
struct PublishWindowState {
  std::uint64_t document = 0;
  // Remade every frame; ticks are carried over by sheet name.
  std::vector<PublishSheetTick> sheets;
  bool one_file = false;
  std::string path;
  std::string said;  // the last publish's answer or refusal
  bool said_failure = false;
  // Set exactly while a publish is in progress; the controls are disabled on it.
  std::unique_ptr<engine::PublishRun> run;
};

PublishWindowState& publish_state() {
  thread_local PublishWindowState state;
  return state;
}

void say(PublishWindowState& st, std::string text, bool failure) {
  st.said = std::move(text);
  st.said_failure = failure;
}

// Must not be called while a run is in progress, since a new run would replace it unfinished: the
// Publish button is disabled then, and the file dialog's answer checks for it. A refusal leaves
// st.run empty and shows the engine's text; a start clears the last message.
void start_publish_run(AppState& app, PublishWindowState& st) {
  auto run = engine::start_publish(app.session, publish_window_params(st.sheets, st.path, st.one_file));
  if (!run) return say(st, run.error().text(), true);
  st.run = std::move(*run);
  say(st, {}, false);
}

// One piece of the publish a frame: the window repaints and Cancel is seen in between.
void advance_publish_run(AppState& app, PublishWindowState& st) {
  if (st.run->step(app.session)) {
    // Asks for the next frame even when the user does nothing, as the publish only moves on when a
    // frame is drawn. The delay is used where the window offers it.
    if (app.window.request_repaint_after) app.window.request_repaint_after(std::chrono::milliseconds(30));
    else request_repaint(app);
    return;
  }
  // The result is read through the run, so its text is copied into st.said before the run is
  // released below.
  const engine::HandlerResult& r = *st.run->result();
  if (r) {
    const Json& v = *r;
    say(st, v.is_object() && v.contains("message") && v["message"].is_string() ? v["message"].get<std::string>()
                                                                                : tr_string("Published."),
        false);
  } else {
    say(st, r.error().text(), true);
  }
  report_message(app, st.said);
  st.run.reset();
  request_repaint(app);
}

// A run left behind by a closed window stops, and cleans up after itself, before it goes.
void stop_publish_run(AppState& app, PublishWindowState& st) {
  // Blocks until the run has ended: cancel only asks for the stop, and the remaining steps carry
  // it out. Nothing is reported, unlike a cancel from the button, which ends in
  // advance_publish_run.
  if (!st.run) return;
  st.run->cancel();
  while (st.run->step(app.session)) std::this_thread::yield();
  st.run.reset();
}

// The file chosen goes into the field; after Publish without one, the publish starts.
void ask_publish_file(AppState& app, const engine::DocumentSlot& doc, bool then_publish) {
  FileDialogRequest request;
  request.kind = FileDialogKind::Save;
  request.title = "Publish";
  request.file_name = exchange_file_stem(doc.path) + ".pdf";
  request.filters = {{"PDF", {"pdf"}}};
  // The answer may come in a later frame, so the state is fetched again rather than captured, and
  // a run begun in the meantime is left alone. A dialog given up changes nothing.
  app.services.choose_file(app, request, [then_publish](AppState& a, const std::optional<std::string>& path) {
    if (!path) return;
    PublishWindowState& st = publish_state();
    st.path = *path;
    if (then_publish && !st.run) start_publish_run(a, st);
  });
}

void progress_rows(AppState& app, PublishWindowState& st) {
  const std::size_t done = st.run->done(), total = st.run->total();
  ImGui::TextUnformatted(tr_fill("Publishing: {done} of {total} sheet(s) done", {{"done", std::to_string(done)},
                                                                               {"total", std::to_string(total)}})
                             .c_str());
  const std::string overlay = fmt::format("{} / {}", done, total);
  // A total of 0 shows an empty bar instead of dividing by zero; 3 of 4 gives 0.75.
  ImGui::ProgressBar(total == 0 ? 0.0f : float(done) / float(total), {-1, 0}, overlay.c_str());
  observe_last_item(app.control, tr_string("Publishing"), "progress");
  // Only asks for the stop. The run stays in place, and advance_publish_run goes on stepping it
  // until it ends and its answer is shown.
  if (gui::Button(tr("Cancel"))) st.run->cancel();
  observe_last_item(app.control, tr_string("Cancel"), "button");
}

}  // namespace

std::vector<PublishSheetTick> publish_sheet_ticks(const doc::Drawing& drawing, const std::vector<PublishSheetTick>& before) {
  std::vector<PublishSheetTick> out;
  for (std::string& name : plot_target_list(drawing)) {
    // The default counts only for a name not listed before, because a match below overrides it. A
    // renamed layout therefore comes as a new sheet, ticked.
    bool ticked = name != "Model" || drawing.model.count() > 0;
    for (const PublishSheetTick& b : before)
      if (b.name == name) ticked = b.ticked;
    out.push_back({std::move(name), ticked});
  }
  return out;
}

// Keeps the order of the list, which becomes the order of the layouts; with nothing ticked,
// layouts is an empty array.
Json publish_window_params(const std::vector<PublishSheetTick>& sheets, const std::string& path, bool one_file) {
  Json layouts = Json::array();
  for (const PublishSheetTick& s : sheets)
    if (s.ticked) layouts.push_back(s.name);
  return Json{{"layouts", std::move(layouts)}, {"path", path}, {"single", one_file}};
}

void show_publish_window(AppState& app, UiState&, bool& keep_open) {
  PublishWindowState& st = publish_state();
  // ImGui takes the window's id from the part after ###, so the window keeps its place and size
  // when the translated title changes.
  const std::string title = std::string(tr("Publish")) + "###Publish";
  ImGui::SetNextWindowSize({520, 440}, ImGuiCond_FirstUseEver);
  const bool shown = gui::Begin(title.c_str(), &keep_open);
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!shown || !doc || !doc->drawing) {
    if (shown) {
      observe_current_window(app.control, tr_string("Publish"), "dialog");
      open_a_drawing_first();
    }
    // End must follow Begin even when Begin returned false, so this path calls it as well.
    ImGui::End();
    // A collapsed window goes on publishing; without a drawing there is nothing to go on with.
    if (!keep_open || !doc) stop_publish_run(app, st);
    else if (st.run) advance_publish_run(app, st);
    return;
  }
  observe_current_window(app.control, "Publish", "dialog");
  if (st.document != doc->id) {
    // The old run is stopped first, since the assignment below would destroy it in the middle of
    // its work.
    stop_publish_run(app, st);
    st = PublishWindowState{};
    st.document = doc->id;
  }
  st.sheets = publish_sheet_ticks(*doc->drawing, st.sheets);
  // Taken once, so that a publish started further down does not change the disabled state halfway
  // through this frame.
  const bool running = st.run != nullptr;

  ImGui::BeginDisabled(running);
  ImGui::TextUnformatted(tr("Sheets to publish"));
  // The list grows with its rows up to 200 pixels and scrolls beyond that.
  if (ImGui::BeginChild("publish_sheets", {0, std::min(200.0f, ImGui::GetFrameHeightWithSpacing() * st.sheets.size() + 8)},
                        true)) {
    for (PublishSheetTick& s : st.sheets) {
      // The part after ## is not shown; it gives the checkbox an id from the sheet's own name,
      // whatever the translation of Model.
      const std::string caption = (s.name == "Model" ? tr_string("Model") : s.name) + "##sheet_" + s.name;
      gui::Checkbox(caption.c_str(), &s.ticked);
      observe_last_item(app.control, s.name, "checkbox", !running, s.ticked);
    }
  }
  ImGui::EndChild();
  if (gui::RadioButton(tr("One PDF file a sheet"), !st.one_file)) st.one_file = false;
  observe_last_item(app.control, tr_string("One PDF file a sheet"), "radio", !running, !st.one_file);
  if (gui::RadioButton(tr("All sheets in one PDF file"), st.one_file)) st.one_file = true;
  observe_last_item(app.control, tr_string("All sheets in one PDF file"), "radio", !running, st.one_file);
  ImGui::TextUnformatted(tr("File"));
  ImGui::SetNextItemWidth(-110);
  edit_text_field("##publish_path", st.path, 0, tr("The PDF file (one a sheet: NAME-sheet.pdf beside it)"));
  observe_last_item(app.control, tr_string("Publish file"), "field", !running);
  ImGui::SameLine();
  const bool can_browse = bool(app.services.choose_file);
  ImGui::BeginDisabled(!can_browse);
  if (gui::Button(tr("Browse..."))) ask_publish_file(app, *doc, false);
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string("Browse..."), "button", can_browse && !running);
  bool any = false;
  for (const PublishSheetTick& s : st.sheets) any = any || s.ticked;
  ImGui::BeginDisabled(!any);
  const bool publish = gui::Button(tr("Publish"));
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string("Publish"), "button", any && !running);
  ImGui::EndDisabled();
  if (publish) {
    // Without a file name, the file is asked for first.
    if (!st.path.empty()) start_publish_run(app, st);
    else if (can_browse) ask_publish_file(app, *doc, true);
    else say(st, tr_string("Give the PDF file's name."), true);
  }

  if (st.run) progress_rows(app, st);
  if (!st.said.empty()) {
    ImGui::PushTextWrapPos(0);
    if (st.said_failure) ImGui::TextColored({0.9f, 0.3f, 0.3f, 1}, "%s", st.said.c_str());
    else ImGui::TextUnformatted(st.said.c_str());
    ImGui::PopTextWrapPos();
    observe_last_item(app.control, st.said, st.said_failure ? "refusal" : "text");
  }
  ImGui::End();
  // Stepping comes after the drawing, so a publish started in this frame shows its progress rows
  // before its first step. Closing the window in the same frame stops it instead.
  if (!keep_open) return stop_publish_run(app, st);
  if (st.run) advance_publish_run(app, st);
}

}  // namespace quodra::ui
