/*
 * Turns a graphics failure into an autosave and a dialog that stays until it is dismissed. A
 * failure found by the monitor, or reported directly, goes through record_graphics_failure, which
 * autosaves first and then fills app.graphics_notice. That optional is what links recording to
 * drawing: while it holds a value, show_gpu_notice draws the window from it, and Dismiss empties
 * it.
 */
#include "ui/shell/graphics_notice.h"

#include <imgui.h>

#include <fmt/format.h>

#include "engine/files/autosave_service.h"
#include "ui/gpu/gpu_monitor.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

void check_graphics_device_failure(AppState& app, gpu::GpuDeviceMonitor& monitor) {
  if (std::optional<gpu::GpuNotice> notice = monitor.take_gpu_notice())
    record_graphics_failure(app, std::move(notice->message), notice->error_count, notice->lost);
}

void record_graphics_failure(AppState& app, std::string error, std::uint64_t error_count, bool device_lost) {
  std::uint64_t autosaved = 0;
  if (app.autosave) {
    try {
      autosaved = engine::autosave_all_now(*app.autosave, app.session.documents);
    } catch (...) {
      autosaved = 0;  // the notice is the report; a failing autosave must not hide it
    }
  }
  // A notice still on screen is reused, so its autosave count carries over: a failure that saves 2
  // drawings and a later one that saves 1 leave 3, while the other fields hold just the latest
  // failure.
  GraphicsNotice& notice = app.graphics_notice ? *app.graphics_notice : app.graphics_notice.emplace();
  notice.error = std::move(error);
  notice.error_count = error_count;
  notice.device_lost = device_lost;
  notice.autosaved += autosaved;
  request_repaint(app);
}

std::vector<std::string> graphics_notice_lines(const GraphicsNotice& n) {
  std::vector<std::string> lines;
  if (n.device_lost) {
    lines.emplace_back(
        "The graphics device stopped working (a driver reset or a GPU that stopped responding). Quodra can't draw "
        "again until it restarts.");
  } else {
    std::string head = "The graphics driver reported an error";
    // Only a count of 1 goes without the parenthesis, so 0 reads "(0 times)" and 3 reads "(3
    // times)".
    if (n.error_count != 1) head += fmt::format(" ({} times)", n.error_count);
    lines.push_back(head + ". Quodra kept running, but the drawing may not display correctly.");
  }
  if (n.autosaved == 0) lines.emplace_back("Nothing needed autosaving.");
  else if (n.autosaved == 1) lines.emplace_back("A recovery copy of the open drawing with unsaved changes is being autosaved.");
  else lines.push_back(fmt::format("Recovery copies of {} drawings with unsaved changes are being autosaved.", n.autosaved));
  lines.emplace_back("Save your work and restart Quodra. Recovery copies are offered at the next start if needed.");
  return lines;
}

void graphics_device_notice(AppState& app, const GraphicsNotice& notice, const Rgba& details_colour, bool& dismiss) {
  ImGui::PushTextWrapPos(0.0f);
  const std::vector<std::string> lines = graphics_notice_lines(notice);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 1) ImGui::Dummy(ImVec2(0, 4));
    ImGui::TextWrapped("%s", lines[i].c_str());
    // Plain text has no ID of its own in Dear ImGui, so one is hashed from the line to record it
    // under.
    observe_last_item_as(app.control, ImGui::GetID(lines[i].c_str()), lines[i], "text");
  }
  ImGui::Dummy(ImVec2(0, 4));
  if (gui::CollapsingHeader("Details")) device_lost_details(notice.error, details_colour);
  ImGui::PopTextWrapPos();
  if (gui::Button("Dismiss")) dismiss = true;
  observe_last_item(app.control, "Dismiss", "button");
}

void show_gpu_notice(AppState& app) {
  if (!app.graphics_notice) return;
  const GraphicsNotice& notice = *app.graphics_notice;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot of one half puts the window's centre, not its corner, at this point: (600, 320) in a
  // 1200 by 800 viewport at the origin.
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.4f), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  // It opens at 340 by 420 points and the user may resize it. Its body is 440 points wide
  // whatever the window's width, so each text keeps its lines; a narrower window scrolls.
  ImGui::SetNextWindowSize(ImVec2(340, 420), ImGuiCond_Appearing);
  // Set on every frame, unlike position and size, because Dear ImGui uses this setting for the
  // next Begin only. The zero height leaves the vertical extent to the contents.
  ImGui::SetNextWindowContentSize(ImVec2(440, 0));
  bool dismiss = false;
  if (gui::Begin("Graphics error###vt_gpu_notice", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_HorizontalScrollbar)) {
    observe_current_window(app.control, "Graphics error", "dialog");
    graphics_device_notice(app, notice, theme_palette()[palette_index::kSecondaryText], dismiss);
  }
  ImGui::End();
  // `notice` refers into this optional, so it is emptied only after the last use.
  if (dismiss) app.graphics_notice.reset();
}

}  // namespace quodra::ui
