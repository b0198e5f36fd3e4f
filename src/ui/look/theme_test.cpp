/*
 * Checks that theme names, palettes, overrides and the toolkit style agree with one another.
 * Look-ups such as builtin_palette and apply_accent_color are called directly, while
 * select_frame_theme changes state that theme_palette, snap_marker_size and the toolkit style then
 * show, so those checks run inside on_fresh_thread. Palette entries are addressed by bare index,
 * so the numbers here have to move together with the palette tables. Within one thread the calls
 * build on each other and their order matters.
 */
#include "ui/look/theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <thread>

namespace quodra::ui {
namespace {

// The narrowing casts keep the low eight bits, so the shifts alone pick the channels: 0x48505c
// gives 0x48, 0x50 and 0x5c.
Rgba hex(std::uint32_t rgb, std::uint8_t a = 255) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), a};
}

// Rounds each 0 to 1 float to the nearest byte, as 0.5 becomes 128, since comparing floats exactly
// could fail on equal byte colours.
bool same(const ImVec4& c, Rgba want) {
  auto b = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
  return b(c.x) == want.r && b(c.y) == want.g && b(c.z) == want.b && b(c.w) == want.a;
}

// The theme state is per thread: each check starts from what a fresh UI thread has, with
// a toolkit context of its own (the toolkit's current context is process-wide, so the
// threads run one at a time).
class ThemeTest : public ::testing::Test {
 protected:
  // The join keeps f and its captures alive while the thread uses them, and ends this context
  // before another is made.
  template <class F>
  static void on_fresh_thread(F f) {
    std::thread([&] {
      ImGuiContext* ctx = ImGui::CreateContext();
      // CreateContext puts back a context that was already current, so the new one is selected
      // explicitly.
      ImGui::SetCurrentContext(ctx);
      f();
      ImGui::DestroyContext(ctx);
    }).join();
  }
};

// Case and surrounding spaces are ignored, yet the whole word must match: "darker" is refused
// although it starts with "dark".
TEST_F(ThemeTest, NamesAreReadLeniently) {
  EXPECT_EQ(theme_from_name(" Dark "), Theme::Dark);
  EXPECT_EQ(theme_from_name("FOREST"), Theme::Forest);
  EXPECT_EQ(theme_from_name("system"), Theme::System);
  EXPECT_EQ(theme_from_name("Light"), Theme::Light);
  EXPECT_EQ(theme_from_name("darker"), std::nullopt);
  EXPECT_EQ(theme_from_name(""), std::nullopt);
  for (Theme t : {Theme::System, Theme::Light, Theme::Dark, Theme::Forest}) EXPECT_EQ(theme_from_name(theme_name(t)), t);
}

TEST_F(ThemeTest, BuiltinPalettesCarryTheirTables) {
  struct Spot { PaletteKind kind; std::size_t index; Rgba colour; };
  const Spot spots[] = {
      {PaletteKind::Light, 0, hex(0x48505c)},  {PaletteKind::Light, 40, hex(0xeaebec, 240)},
      {PaletteKind::Light, 45, hex(0xcfd1d3, 220)}, {PaletteKind::Light, 55, hex(0x505763)},
      {PaletteKind::Dark, 8, hex(0x3b4453)},   {PaletteKind::Dark, 45, hex(0x1c2027, 170)},
      {PaletteKind::Dark, 51, hex(0xffd080)},  {PaletteKind::Forest, 27, hex(0x3b7357)},
      {PaletteKind::Forest, 42, hex(0x141917)}, {PaletteKind::Forest, 55, hex(0x4a544f)},
  };
  for (const Spot& s : spots) EXPECT_EQ(builtin_palette(s.kind)[s.index], s.colour) << s.index;
  // Only the colours the table marks carry an alpha below 255.
  for (PaletteKind k : {PaletteKind::Light, PaletteKind::Dark, PaletteKind::Forest}) {
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
      // Entries 40 and 45 are the translucent ones, at 240 and 220 in the Light palette.
      if (i != 40 && i != 45) {
        EXPECT_EQ(builtin_palette(k)[i].a, 255) << i;
      }
    }
  }
}

// An unknown system mode counts as not light, and a fixed theme ignores the mode.
TEST_F(ThemeTest, SystemThemeShowsLightOrForest) {
  EXPECT_EQ(palette_for_theme(Theme::System, true), PaletteKind::Light);
  EXPECT_EQ(palette_for_theme(Theme::System, false), PaletteKind::Forest);
  EXPECT_EQ(palette_for_theme(Theme::System, std::nullopt), PaletteKind::Forest);
  EXPECT_EQ(palette_for_theme(Theme::Dark, true), PaletteKind::Dark);
  on_fresh_thread([] {
    // Before the first select_frame_theme on a thread, the Dark palette is in force.
    EXPECT_EQ(theme_palette(), builtin_palette(PaletteKind::Dark));
    select_frame_theme(Theme::System, {}, false);
    EXPECT_EQ(theme_palette(), builtin_palette(PaletteKind::Forest));
    select_frame_theme(Theme::System, {}, true);
    EXPECT_EQ(theme_palette(), builtin_palette(PaletteKind::Light));
  });
}

TEST_F(ThemeTest, ModelBackgroundRetintsTheCanvasColours) {
  // An empty c44 means that entry 44 keeps the base palette's colour.
  struct Case { Rgba bg; Rgba c16, c17, c18, c19, c53; std::optional<Rgba> c44; };
  const Case cases[] = {
      {hex(0xffffff), {242, 242, 242}, {227, 227, 227}, {241, 193, 193}, {193, 231, 198}, {32, 32, 32}, hex(0x47505c)},
      {hex(0x000000), {13, 13, 13}, {28, 28, 28}, {62, 14, 14}, {14, 53, 19}, {232, 232, 232}, std::nullopt},
  };
  const Palette& base = builtin_palette(PaletteKind::Dark);
  for (const Case& c : cases) {
    // Entries 16 and 17 lie 13 and 28 steps from the background: down from white (242, 227), up
    // from black (13, 28).
    const Palette p = apply_accent_color(base, c.bg);
    EXPECT_EQ(p[15], c.bg);
    EXPECT_EQ(p[16], c.c16);
    EXPECT_EQ(p[17], c.c17);
    EXPECT_EQ(p[18], c.c18);
    EXPECT_EQ(p[19], c.c19);
    EXPECT_EQ(p[53], c.c53);
    EXPECT_EQ(p[44], c.c44.value_or(base[44]));
    for (std::size_t i : {0u, 20u, 28u, 54u}) EXPECT_EQ(p[i], base[i]);
  }
  // Luminance above one half is light; 128 grey is, 127 is not.
  EXPECT_EQ(apply_accent_color(base, {128, 128, 128})[53], (Rgba{32, 32, 32}));
  // As fractions of 255 the two greys are about 0.502 and 0.498, the nearest bytes on either side
  // of the limit.
  EXPECT_EQ(apply_accent_color(base, {127, 127, 127})[53], (Rgba{232, 232, 232}));
}

TEST_F(ThemeTest, OverridesReplacePaperAndSelectionInEveryPalette) {
  on_fresh_thread([] {
    ThemeOverrides o;
    o.paper_background = hex(0x101010);
    o.selection = hex(0xff00ff);
    o.model_background = hex(0xffffff);
    o.snap_marker_size = 15.0f;
    for (Theme t : {Theme::Light, Theme::Dark, Theme::Forest}) {
      select_frame_theme(t, o, std::nullopt);
      const Palette p = theme_palette();
      EXPECT_EQ(p[54], hex(0x101010));
      EXPECT_EQ(p[28], hex(0xff00ff));
      // This tint derives from the white model background, so it is the same in all three themes.
      EXPECT_EQ(p[17], (Rgba{227, 227, 227}));
      EXPECT_EQ(snap_marker_size(), 15.0f);
    }
    // Empty overrides must bring back the plain table; one left over from the loop would show
    // here.
    select_frame_theme(Theme::Light, {}, std::nullopt);
    EXPECT_EQ(theme_palette(), builtin_palette(PaletteKind::Light));
  });
}

TEST_F(ThemeTest, ToolkitStyleTakesThePaletteAndIsRebuiltOnlyOnChange) {
  on_fresh_thread([] {
    const ImGuiStyle& style = ImGui::GetStyle();
    select_frame_theme(Theme::Forest, {}, std::nullopt);
    const Palette& forest = builtin_palette(PaletteKind::Forest);
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], forest[8]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_ButtonActive], forest[27]));
    // The selection and scrollbar entries depend on the theme: 43 and 42 here, 26 and 9 for Dark
    // below.
    EXPECT_TRUE(same(style.Colors[ImGuiCol_TextSelectedBg], forest[43]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_ScrollbarBg], forest[42]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_CheckMark], forest[24]));
    EXPECT_EQ(style.WindowRounding, 6.0f);
    EXPECT_EQ(style.PopupRounding, 5.0f);
    EXPECT_EQ(style.ItemSpacing.x, 6.0f);
    EXPECT_EQ(style.FramePadding.y, 3.0f);

    // Red is planted by hand; finding it after the repeated call shows that the style was not
    // written again.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(1, 0, 0, 1);
    select_frame_theme(Theme::Forest, {}, std::nullopt);  // nothing changed: left alone
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], Rgba{255, 0, 0}));

    select_frame_theme(Theme::Dark, {}, std::nullopt);
    const Palette& dark = builtin_palette(PaletteKind::Dark);
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], dark[8]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_TextSelectedBg], dark[26]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_ScrollbarBg], dark[9]));

    select_frame_theme(Theme::Light, {}, std::nullopt);
    const Palette& light = builtin_palette(PaletteKind::Light);
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], light[8]));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_Text], light[20]));

    // Following the system: the style follows the system's mode as it changes.
    select_frame_theme(Theme::System, {}, false);
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], forest[8]));
    // Only the system mode differs from the call before, and that alone must trigger a rebuild.
    select_frame_theme(Theme::System, {}, true);
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], light[8]));
  });
}

}  // namespace
}  // namespace quodra::ui
