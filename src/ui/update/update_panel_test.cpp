#include "ui/update/update_panel.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(UpdatePanel, PromptPaletteFollowsThemeAndAccent) {
  struct Case {
    std::optional<Rgb3> accent;
    Rgb3 on_accent;
  };
  const Case cases[] = {
      {std::nullopt, {0, 0, 0}},          // the default blue (52,120,246): black contrasts more
      {Rgb3{36, 107, 71}, {255, 255, 255}},  // this program's green
      {Rgb3{255, 255, 255}, {0, 0, 0}},
      {Rgb3{0, 0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt_palette(true, c.accent).on_accent, c.on_accent);
  EXPECT_EQ(prompt_palette(true, std::nullopt).accent, (Rgb3{52, 120, 246}));
  const PromptPalette dark = prompt_palette(true, std::nullopt), light = prompt_palette(false, std::nullopt);
  EXPECT_EQ(dark.background, (Rgb3{26, 26, 28}));
  EXPECT_EQ(light.background, (Rgb3{255, 255, 255}));
  EXPECT_EQ(light.text, (Rgb3{20, 20, 25}));
  EXPECT_FALSE(light.dark);
}

}  // namespace
}  // namespace quodra::ui
