/*
 * Draws one frame of the About window: a row of three tabs, then the page of the chosen one. What
 * must outlast a frame (the version text, the tab, the state of the contributors page) lives in a
 * single static AboutMemory, so closing and reopening the window does not reset it. The
 * contributors and models pages are drawn by the credits functions, the library list by
 * about_libraries. Texts and tabs drawn here are also reported to app.control, right after the
 * item they describe.
 */
#include "ui/dialogs/about/about_dialog.h"

#include <imgui.h>

#include <array>
#include <cstdint>

#include "ui/dialogs/about/credits.h"
#include "ui/dialogs/about/libraries.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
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

// Created on the first call and kept until the program ends. set_about_version and
// show_about_dialog share this one object.
AboutMemory& about_memory() {
  static AboutMemory kept;
  return kept;
}

// The line naming what the program is built on, the licence line, and the libraries
// themselves, each with the licence it is used under.
void about_libraries(AppState& app) {
  const Palette palette = theme_palette();
  ImGui::Dummy({0, 6});
  const std::string based_on = tr_string("Based on free and open-source libraries:");
  // The text goes in through "%s" because TextColored takes a format string, and a translation may
  // contain a percent sign.
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packed(palette[palette_index::kSecondaryText])), "%s",
                     based_on.c_str());
  // Texts have no id of their own: each is listed under one, so that none replaces another.
  observe_last_item_as(app.control, ImGui::GetID("about_based_on"), based_on, "text");
  ImGui::Dummy({0, 6});
  const std::string licence = tr_string("Each library is used under the licence shown beside it.");
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packed(palette[palette_index::kLabelText])), "%s",
                     licence.c_str());
  observe_last_item_as(app.control, ImGui::GetID("about_licence"), licence, "text");
  // ImGui wants EndChild even when BeginChild returns false, hence the call in the early return.
  // The zero size takes all the space left, so the list has to come last on the page.
  if (!ImGui::BeginChild("about_libraries", ImVec2(0, 0), false)) return ImGui::EndChild();
  if (ImGui::BeginTable("about_library_grid", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
    for (const LibraryCredit& library : library_credits()) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // The name is passed as begin and end, so it needs no terminating zero.
      ImGui::TextUnformatted(library.name.data(), library.name.data() + library.name.size());
      // Reports name and licence as one text, such as "SDL — zlib", although the cell just drawn
      // shows the name alone. It must follow the name directly, as it describes the last item.
      observe_last_item_as(app.control, ImGui::GetID(library.name.data(), library.name.data() + library.name.size()),
                           std::string(library.name) + " \u2014 " + std::string(library.licence), "text");
      // Also refers to the last item: placed after the licence cell, the package tooltip would
      // belong to the licence instead of the name.
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(library.package).c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(library.licence.data(), library.licence.data() + library.licence.size());
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
}

}  // namespace

// Keeps its own copy, so the caller's text may go away. Until this is called the window shows an
// empty version.
void set_about_version(std::string_view version) { about_memory().version = std::string(version); }

void show_about_dialog(AppState& app, UiState&, bool& keep_open) {
  AboutMemory& m = about_memory();
  ImGui::SetNextWindowSize({640, 420}, ImGuiCond_FirstUseEver);
  // The id stays the same in every interface language.
  const std::string title = tr_string("About Quodra") + "###About Vantel";
  if (gui::Begin(title.c_str(), &keep_open, ImGuiWindowFlags_NoCollapse)) {
    observe_current_window(app.control, tr_string("About Quodra"), "dialog");
    static constexpr std::array<const char*, 3> kTabs{"About", "Contributors", "Models"};
    for (std::uint8_t i = 0; i < kTabs.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      const char* label = tr(kTabs[i]);
      // The size of the label is given because a Selectable otherwise fills the rest of the row
      // and leaves no room for the next tab. A click changes m.tab at once, so the page below
      // already follows it in this frame.
      if (gui::Selectable(label, m.tab == i, 0, ImGui::CalcTextSize(label))) m.tab = i;
      observe_last_item(app.control, tr_string(kTabs[i]), "tab", true, m.tab == i);
    }
    ImGui::Separator();
    if (m.tab == 1) {
      show_credits_view(m.credits);
    } else if (m.tab == 2) {
      // Zero stands for an unknown commit total; the shares are then worked out from the
      // contributors' commits.
      if (ImGui::BeginChild("about_models", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar))
        show_credit_models(0);
      ImGui::EndChild();
    } else {
      ImGui::SetWindowFontScale(1.6f);
      ImGui::TextUnformatted("Quodra");
      // The scale stays with the window until changed, so it is put back before the version and
      // the library list are drawn.
      ImGui::SetWindowFontScale(1.0f);
      const std::string version = tr_fill("Version {version}", {{"version", m.version}});
      ImGui::TextUnformatted(version.c_str());
      observe_last_item(app.control, version, "text");
      ImGui::TextUnformatted(tr("Computer-aided design and drafting."));
      about_libraries(app);
    }
  }
  // Stands outside the if because ImGui wants End after Begin whatever Begin returned.
  ImGui::End();
}

}  // namespace quodra::ui
