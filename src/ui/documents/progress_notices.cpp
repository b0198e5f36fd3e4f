#include "ui/documents/progress_notices.h"

#include <imgui.h>

#include <filesystem>

#include <fmt/format.h>

#include "base/utf8.h"
#include "ui/look/observed_widgets.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Clock = std::chrono::steady_clock;

std::string shown_file_name(const std::string& path) {
  const std::string name = base::utf8_lossy(std::filesystem::path(path).filename().string());
  return name.empty() ? base::utf8_lossy(path) : name;
}

void repaint_soon(AppState& app) {
  if (app.window.request_repaint_after) app.window.request_repaint_after(std::chrono::milliseconds(50));
  else request_repaint(app);
}

// A small floating text that takes no input, at the top of the work area.
void floating_notice(AppState& app, const char* id, const std::string& text, float from_top) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + from_top), ImGuiCond_Always,
                          ImVec2(0.5f, 0));
  ImGui::SetNextWindowBgAlpha(0.9f);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (gui::Begin(id, nullptr, kFlags)) {
    ImGui::TextUnformatted(text.c_str());
    observe_last_item(app.control, text, "status");
  }
  ImGui::End();
}

}  // namespace

std::string opening_overlay_text(const PendingReads& reads, Clock::time_point now) {
  if (reads.empty()) return {};
  const PendingRead& first = reads.front();
  const float seconds = now > first.started ? std::chrono::duration<float>(now - first.started).count() : 0.0f;
  const std::string name = shown_file_name(first.path);
  if (reads.size() == 1) return fmt::format("Opening {}... {:.0f} s", name, seconds);
  return fmt::format("Opening {} and {} more... {:.0f} s", name, reads.size() - 1, seconds);
}

std::optional<std::string> saving_indicator_text(const std::string& file_name, double seconds) {
  if (!(seconds >= 0.3)) return std::nullopt;
  return fmt::format("Saving {}... {:.0f} s", file_name, seconds);
}

void show_opening_overlay(AppState& app, const PendingReads& reads) {
  if (reads.empty()) return;
  floating_notice(app, "##cc_opening", opening_overlay_text(reads, Clock::now()), 48);
  repaint_soon(app);
}

void show_saving_indicator(AppState& app, const std::string& file_name, Clock::time_point started) {
  repaint_soon(app);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (auto text = saving_indicator_text(file_name, seconds)) floating_notice(app, "##cc_saving", *text, 84);
}

}  // namespace quodra::ui
