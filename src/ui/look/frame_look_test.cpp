/*
 * Calls begin_frame_look three times in one ImGui context: following the system, repeated
 * unchanged, then with a language and theme chosen. It checks the language, palette and font
 * reloads that come out.
 */
#include "ui/look/frame_look.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <thread>

#include "ui/look/translation.h"

namespace quodra::ui {
namespace {

TEST(FrameLook, SetsLanguageThemeAndLoadsFontsOncePerLanguage) {
  // The join keeps the test from ending before the thread's expectations have run.
  std::thread([] {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx);
    const std::vector<std::string> locales{"de_DE.UTF-8"};
    LookSettings settings;  // auto, following the system
    settings.system_is_light = true;
    const FrameLook first = begin_frame_look(settings, locales);
    EXPECT_EQ(first.language, "de");
    EXPECT_EQ(current_interface_language(), "de");
    EXPECT_TRUE(first.fonts_reloaded);
    EXPECT_GE(ImGui::GetIO().Fonts->Fonts.Size, 2);
    EXPECT_EQ(current_palette_kind(), PaletteKind::Light);
    // Nothing has changed since the first call, so the fonts it loaded are kept.
    EXPECT_FALSE(begin_frame_look(settings, locales).fonts_reloaded);
    settings.interface_language = 1;  // English
    settings.theme = Theme::Forest;
    const FrameLook english = begin_frame_look(settings, locales);
    EXPECT_EQ(english.language, "en");
    EXPECT_TRUE(english.fonts_reloaded);
    EXPECT_EQ(current_palette_kind(), PaletteKind::Forest);
    ImGui::DestroyContext(ctx);
  }).join();
}

}  // namespace
}  // namespace quodra::ui
