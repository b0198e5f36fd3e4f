#include "ui/shell/faults.h"

#include <algorithm>

#include <imgui.h>

#include <fmt/format.h>

#include "engine/files/autosave_service.h"
#include "engine/session/operations.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/text_size.h"
#include "ui/look/theme.h"
#include "ui/look/ui_fonts.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"

namespace quodra::ui {

namespace {

constexpr float kNoticeWidth = 440;

// Runs the frame body; a caught failure goes through the failure hook (crash report and
// log) and becomes a fault. True when the body completed.
bool run_guarded(AppState& app, const std::function<void()>& body) {
  clear_crash_report_record();
  try {
    body();
    return true;
  } catch (...) {
    FailureInfo info = current_failure_info();
    report_failure(info);
    app.fault_report_path = take_crash_report_path();
    handle_frame_fault(app, failure_message(info.payload));
    return false;
  }
}

// The collapsible details under both notices: the failure's message and the crash report.
void details_section(const AppState& app, const std::string& message) {
  if (!gui::CollapsingHeader(tr("Details"))) return;
  ImFont* mono = ui_monospace_font();
  if (mono) ImGui::PushFont(mono);
  fault_details(message, app.fault_report_path, theme_palette()[palette_index::kSecondaryText]);
  if (mono) ImGui::PopFont();
}

// The body keeps its width: long messages wrap inside it.
void begin_notice_body() {
  ImGui::Dummy(ImVec2(kNoticeWidth, 0));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kNoticeWidth);
}

// A row whose one button stands at the right edge of the body.
bool right_button(const char* label) {
  ImGui::PopTextWrapPos();
  const float width = ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, kNoticeWidth - width));
  return gui::Button(label);
}

constexpr ImGuiWindowFlags kNoticeFlags =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;

}  // namespace

std::string autosave_summary_line(std::uint64_t n, std::size_t u) {
  if (n < u) return tr("Quodra could not write a recovery copy of the unsaved changes.");
  if (n == 0) return tr("No drawing needed a new recovery copy.");
  if (n == 1) return tr("A recovery copy of the drawing with unsaved changes was autosaved.");
  return tr_fill("Recovery copies of {n} drawings with unsaved changes were autosaved.", {{"n", fmt::format("{}", n)}});
}

void handle_frame_fault(AppState& app, std::string message) {
  const double now = program_ms();
  if (app.last_fault_time_ms && now - *app.last_fault_time_ms < kFaultRunMs) {
    if (app.fault_count < UINT32_MAX) ++app.fault_count;
  } else {
    app.fault_count = 1;
  }
  app.last_fault_time_ms = now;
  if (app.session.pending_edit_text && !app.session.lisp_running) {
    try {
      (void)engine::commit_edited_text(app.session);
    } catch (...) {
    }
  }
  if (app.autosave) {
    try {
      app.fault_autosaved = engine::autosave_on_fault(*app.autosave, app.session.documents);
    } catch (...) {
      app.fault_autosaved = 0;
    }
  }
  if (app.fault_count > 2) app.fault_stopped = app.fault_autosaved >= unsaved_document_count(app.session);
  app.fault_message = std::move(message);
  request_repaint(app);
}

void guarded_logic_frame(AppState& app, const std::function<void()>& logic) {
  if (app.fault_stopped) return;
  run_guarded(app, logic);
}

void guarded_ui_frame(AppState& app, const std::function<void()>& build, const std::function<void()>& notices) {
  // A failure that stops the interface still leaves this frame's closing screen to say so
  // and to offer the close; only a closing screen that fails itself closes the window.
  if (!app.fault_stopped) (void)run_guarded(app, build);
  try {
    if (notices) notices();
  } catch (...) {
    if (app.fault_stopped && app.window.close_window) app.window.close_window();
  }
}

void show_fault_notice(AppState& app) {
  if (!app.fault_message) return;
  // A failure while the notice is drawn replaces the message; this frame shows the one it began with.
  const std::string message = *app.fault_message;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + 48), ImGuiCond_Always, ImVec2(0.5f, 0));
  bool dismissed = false;
  const std::string title = std::string(tr("Internal error")) + "###cc_fault_notice";
  if (gui::Begin(title.c_str(), nullptr, kNoticeFlags)) {
    begin_notice_body();
    ImGui::TextWrapped("%s", tr("Part of Quodra failed, and the app kept running."));
    ImGui::TextWrapped("%s", autosave_summary_line(app.fault_autosaved, unsaved_document_count(app.session)).c_str());
    strong_text(tr("Save your work and restart Quodra."));
    ImGui::Dummy(ImVec2(0, 4));
    details_section(app, message);
    dismissed = right_button(tr("Dismiss"));
  }
  ImGui::End();
  if (dismissed) app.fault_message.reset();
}

void show_fault_close_screen(AppState& app) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  const std::string title = std::string(tr("Quodra has to close")) + "###cc_fault_broken";
  if (gui::Begin(title.c_str(), nullptr, kNoticeFlags)) {
    begin_notice_body();
    ImGui::TextWrapped("%s", tr("Part of Quodra keeps failing, so it can't continue."));
    ImGui::TextWrapped("%s", autosave_summary_line(app.fault_autosaved, unsaved_document_count(app.session)).c_str());
    if (app.fault_autosaved != 0) strong_text(tr("Drawing Recovery offers the recovery copies at the next start."));
    ImGui::Dummy(ImVec2(0, 4));
    if (app.fault_message) details_section(app, *app.fault_message);
    if (right_button(tr("Close Quodra")) && app.window.close_window) app.window.close_window();
  }
  ImGui::End();
}

}  // namespace quodra::ui
