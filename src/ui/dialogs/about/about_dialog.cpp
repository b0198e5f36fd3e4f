#include "ui/dialogs/about/about_dialog.h"

#include <imgui.h>

#include <array>
#include <cstdint>

#include "ui/dialogs/about/credits.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

struct AboutMemory {
  std::string version;
  std::uint8_t tab = 0;  // 0 About, 1 Contributors, 2 Models
  CreditsViewState credits;
};

AboutMemory& about_memory() {
  static AboutMemory kept;
  return kept;
}

}  // namespace

void set_about_version(std::string_view version) { about_memory().version = std::string(version); }

void show_about_dialog(AppState& app, UiState&, bool& keep_open) {
  AboutMemory& m = about_memory();
  ImGui::SetNextWindowSize({640, 420}, ImGuiCond_FirstUseEver);
  // The id stays the same in every interface language.
  const std::string title = tr_string("About Quodra") + "###About Vantel";
  if (ImGui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, "About Quodra", "dialog");
    static constexpr std::array<const char*, 3> kTabs{"About", "Contributors", "Models"};
    for (std::uint8_t i = 0; i < kTabs.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      const char* label = tr(kTabs[i]);
      if (ImGui::Selectable(label, m.tab == i, 0, ImGui::CalcTextSize(label))) m.tab = i;
      observe_last_item(app.control, kTabs[i], "tab", true, m.tab == i);
    }
    ImGui::Separator();
    if (m.tab == 1) {
      show_credits_view(m.credits);
    } else if (m.tab == 2) {
      if (ImGui::BeginChild("about_models", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar))
        show_credit_models(0);
      ImGui::EndChild();
    } else {
      ImGui::SetWindowFontScale(1.6f);
      ImGui::TextUnformatted("Quodra");
      ImGui::SetWindowFontScale(1.0f);
      const std::string version = tr_fill("Version {version}", {{"version", m.version}});
      ImGui::TextUnformatted(version.c_str());
      observe_last_item(app.control, version, "text");
      ImGui::TextUnformatted(tr("Computer-aided design and drafting."));
    }
  }
  ImGui::End();
}

}  // namespace quodra::ui
