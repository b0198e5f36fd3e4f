#include "ui/shell/faults.h"

#include <imgui.h>

#include <fmt/format.h>

#include "engine/files/autosave_service.h"
#include "engine/session/operations.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"

namespace quodra::ui {

namespace {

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
    app.fault_report_path = current_thread_crash_report();
    app.fault_details = app.fault_report_path ? std::optional(fmt::format("Crash report: {}", app.fault_report_path->string()))
                                              : std::nullopt;
    record_fault(app, failure_message(info.payload));
    return false;
  }
}

void details_section(const AppState& app) {
  if (gui::CollapsingHeader("Details")) {
    ImGui::TextWrapped("%s", app.fault_message ? app.fault_message->c_str() : "");
    if (app.fault_details) ImGui::TextWrapped("%s", app.fault_details->c_str());
  }
}

}  // namespace

std::string autosave_summary_line(std::uint64_t n, std::size_t u) {
  if (n < u) return "Quodra could not write a recovery copy of the unsaved changes.";
  if (n == 0) return "No drawing needed a new recovery copy.";
  if (n == 1) return "A recovery copy of the drawing with unsaved changes was autosaved.";
  return fmt::format("Recovery copies of {} drawings with unsaved changes were autosaved.", n);
}

void record_fault(AppState& app, std::string message) {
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
  if (!app.fault_stopped && !run_guarded(app, build) && app.fault_stopped && app.window.close_window)
    app.window.close_window();
  try {
    if (notices) notices();
  } catch (...) {
    if (app.fault_stopped && app.window.close_window) app.window.close_window();
  }
}

void show_fault_notice(AppState& app) {
  if (!app.fault_message) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.4f), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(460, 0), ImGuiCond_Appearing);
  bool open = true;
  if (gui::Begin("Internal error###qz_fault_notice", &open, ImGuiWindowFlags_NoCollapse)) {
    ImGui::TextWrapped("%s", tr("Part of Quodra failed, and the app kept running."));
    ImGui::TextWrapped("%s", autosave_summary_line(app.fault_autosaved, unsaved_document_count(app.session)).c_str());
    ImGui::TextWrapped("%s", tr("Save your work and restart Quodra."));
    details_section(app);
    if (gui::Button(tr("Close"))) open = false;
  }
  ImGui::End();
  if (!open) app.fault_message.reset();
}

void show_fault_close_screen(AppState& app) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.4f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(460, 0), ImGuiCond_Always);
  if (gui::Begin("Quodra has to close###qz_fault_broken", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove)) {
    ImGui::TextWrapped("%s", tr("Part of Quodra keeps failing, so it can't continue."));
    ImGui::TextWrapped("%s", autosave_summary_line(app.fault_autosaved, unsaved_document_count(app.session)).c_str());
    if (app.fault_autosaved != 0) ImGui::TextWrapped("%s", tr("Drawing Recovery offers the recovery copies at the next start."));
    details_section(app);
    if (gui::Button(tr("Close Quodra")) && app.window.close_window) app.window.close_window();
  }
  ImGui::End();
}

}  // namespace quodra::ui
