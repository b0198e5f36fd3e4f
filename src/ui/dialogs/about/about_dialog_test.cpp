/*
 * Tests the About window by building real ImGui frames through PointerFrames, then finding and
 * clicking the elements the dialog reported. The dialog keeps its tab in static memory, so tests
 * in one process influence each other and must not assume the first tab. The library tests draw
 * nothing: they hold library_credits() against the link line in the Ninja build file and against
 * the packages installed on the machine.
 */
#include "ui/dialogs/about/about_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/testing/paths.h"
#include "engine/session/session.h"
#include "ui/dialogs/about/libraries.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(AboutDialog, NamesTheVersionAndReopensOnTheLastTab) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  set_about_version("1.0.12");
  // A tab that was not reported counts as not selected, so a missing tab fails the expectation
  // instead of being dereferenced.
  const auto tab_selected = [&](testing::PointerFrames& f, const char* tab) {
    const ObservedElement* e = f.find(tab, "tab");
    return e && e->selected == true;
  };
  {
    // The scope ends the first set of frames before the second begins. The tab can then only come
    // from the dialog's own memory, since neither the app state nor ui is told of it here.
    testing::PointerFrames f(*app);
    bool keep_open = true;
    f.body = [&] { show_about_dialog(*app, ui, keep_open); };
    f.build();
    f.build();
    EXPECT_TRUE(tab_selected(f, "About"));
    EXPECT_NE(f.find("Version 1.0.12", "text"), nullptr);
    f.click(testing::element_centre(*f.find("Contributors", "tab")));
    f.build();
    EXPECT_TRUE(tab_selected(f, "Contributors"));
    EXPECT_NE(f.find("@quodra-lead", "text"), nullptr);
  }
  testing::PointerFrames again(*app);
  bool keep_open = true;
  again.body = [&] { show_about_dialog(*app, ui, keep_open); };
  again.build();
  EXPECT_TRUE(tab_selected(again, "Contributors"));
}

TEST(AboutDialog, NamesWhatItIsBuiltOnWithEachLicence) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  testing::PointerFrames f(*app);
  bool keep_open = true;
  f.body = [&] { show_about_dialog(*app, ui, keep_open); };
  f.build();
  // An earlier test in the same process may have left another tab open, so the About page is
  // chosen first if it is not showing.
  if (const ObservedElement* about = f.find("About", "tab"); about && about->selected != true) {
    f.click(testing::element_centre(*about));
    f.build();
  }
  f.build();
  EXPECT_NE(f.find("Dear ImGui \u2014 MIT", "text"), nullptr);
  // The two lines above the list take the theme's secondary and label text colours.
  const auto colours_in = [](const ObservedElement& e) {
    std::set<ImU32> out;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      for (const ImDrawVert& v : w->DrawList->VtxBuffer)
        if (v.pos.x >= e.left && v.pos.x <= e.left + e.width && v.pos.y >= e.top && v.pos.y <= e.top + e.height)
          out.insert(v.col);
    return out;
  };
  const Palette palette = theme_palette();
  const ObservedElement* based_on = f.find("Based on free and open-source libraries:", "text");
  const ObservedElement* licence = f.find("Each library is used under the licence shown beside it.", "text");
  ASSERT_NE(based_on, nullptr);
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(colours_in(*based_on), std::set<ImU32>{packed(palette[palette_index::kSecondaryText])});
  EXPECT_EQ(colours_in(*licence), std::set<ImU32>{packed(palette[palette_index::kLabelText])});
  EXPECT_NE(f.find("SDL \u2014 zlib", "text"), nullptr);
}

// The names a link line gives its libraries by: "libfmt" for /usr/lib/.../libfmt.so.9.1.0,
// "libdl" for -ldl; the program's own archives (inside the build tree) left out.
std::set<std::string> linked_system_libraries(const std::string& link_line) {
  std::set<std::string> names;
  std::istringstream words(link_line);
  for (std::string word; words >> word;) {
    std::string stem;
    if (word.starts_with("-l")) {
      // The -l form leaves out the prefix of the file name, so it is added: "-lfmt" becomes
      // "libfmt", the same stem a full path gives.
      stem = "lib" + word.substr(2);
    } else if (word.starts_with("/usr/")) {
      stem = std::filesystem::path(word).filename().string();
      // Cuts at the first dot, which drops the ending and the version together: "libfmt.so.9.1.0"
      // becomes "libfmt".
      stem = stem.substr(0, stem.find('.'));
    } else {
      // Skips the other words, such as the variable name, the equals sign and relative paths into
      // the build tree.
      continue;
    }
    names.insert(stem);
  }
  return names;
}

TEST(AboutLibraries, ListEveryLibraryTheDesktopProgramLinks) {
  const std::string build_ninja = std::string(quodra::testing::binary_dir()) + "/build.ninja";
  std::ifstream ninja(build_ninja);
  if (!ninja) GTEST_SKIP() << "no Ninja build file at " << build_ninja;
  std::string line, link_line;
  bool in_program = false;
  while (std::getline(ninja, line)) {
    // A "build" line opens a block and the variables follow it, so the flag holds until the next
    // "build" line. Without it, the link line of another target could be taken.
    if (line.starts_with("build ")) in_program = line.starts_with("build apps/quodra/quodra:");
    if (in_program && line.find("LINK_LIBRARIES =") != std::string::npos) link_line = line;
  }
  ASSERT_FALSE(link_line.empty()) << "the desktop program's link line was not found";
  std::set<std::string> listed;
  for (const LibraryCredit& library : library_credits()) {
    std::istringstream words{std::string(library.linked_as)};
    // One entry may cover several linked names, separated by spaces; each is entered on its own.
    for (std::string word; words >> word;) listed.insert(word);
  }
  const std::set<std::string> linked = linked_system_libraries(link_line);
  // Guards the loop below, which would pass without checking a thing if the link line had given no
  // names.
  EXPECT_TRUE(linked.contains("libimgui"));
  // Checks one direction only: a credited library that is not linked raises no complaint.
  for (const std::string& name : linked) EXPECT_TRUE(listed.contains(name)) << name << " is linked but not credited";
}

TEST(AboutLibraries, NameInstalledPackagesAndALicenceEach) {
  for (const LibraryCredit& library : library_credits()) {
    EXPECT_FALSE(library.licence.empty()) << library.name;
    const std::filesystem::path copyright =
        std::filesystem::path("/usr/share/doc") / std::string(library.package) / "copyright";
    EXPECT_TRUE(std::filesystem::exists(copyright)) << library.name << ": no " << copyright;
  }
}

}  // namespace
}  // namespace quodra::ui
