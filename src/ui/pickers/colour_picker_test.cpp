#include "ui/pickers/colour_picker.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "ui/bars/bar_popups.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// A window at the top left holding one picker (or one swatch control); each frame
// reports what it picked and where it began.
struct ColourPickerFrames {
  testing::HeadlessFrame frame;
  std::function<std::optional<doc::Color>()> body;
  ImVec2 origin;
  ImVec2 last_min, last_max;  // the body's last item

  std::optional<doc::Color> draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 600});
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    origin = ImGui::GetCursorScreenPos();
    std::optional<doc::Color> picked = body();
    last_min = ImGui::GetItemRectMin();
    last_max = ImGui::GetItemRectMax();
    ImGui::End();
    return picked;
  }
  // A press and a release at the point; what the release frame picked.
  std::optional<doc::Color> click(ImVec2 at) {
    draw(at, true);
    std::optional<doc::Color> picked = draw(at, false);
    draw();  // the pointer leaves, so no press stays on the next point
    return picked;
  }
  // The top of the index grid: the first height at which the left column picks index 10.
  float grid_top() {
    for (float dy = 0; dy < 80; dy += 1)
      if (click({origin.x + 5, origin.y + dy}) == doc::Color::index(10)) return origin.y + dy;
    ADD_FAILURE() << "no grid found";
    return 0;
  }
};

TEST(ColourPicker, CellsPickTheirIndicesInGridAndStandardRowOrder) {
  ColourPickerFrames f;
  f.body = [] { return show_color_picker("p", doc::Color::by_layer(), false); };
  f.draw();
  const float top = f.grid_top();
  const float x = f.origin.x;
  struct Case {
    float dx, dy;
    int index;
  };
  const float standard = top + 110 + 6 + 9;  // the standard row's middle
  for (const Case& c : {Case{5, 5, 10}, {5 + 11 * 23, 5, 240}, {5, 5 + 11, 12}, {5 + 11, 5 + 11, 22},
                        {5, 5 + 11 * 5, 11}, {5 + 11 * 23, 5 + 11 * 9, 249}, {9, 0, 1}, {9 + 20 * 6, 0, 7},
                        {9 + 20 * 8, 0, 9}, {9 + 20 * 9 + 10, 0, 250}, {9 + 20 * 14 + 10, 0, 255}}) {
    const float y = c.dy == 0 ? standard : top + c.dy;
    EXPECT_EQ(f.click({x + c.dx, y}), doc::Color::index(static_cast<std::uint8_t>(c.index))) << c.index;
  }
  // The 10 points between the groups pick nothing.
  EXPECT_EQ(f.click({x + 20 * 9 + 4, standard}), std::nullopt);
}

TEST(ColourPicker, FramesOnlyTheCurrentIndex) {
  struct Case {
    doc::Color current;
    std::uint8_t index;
    bool hovered;
    float width;
  };
  for (const Case& c : {Case{doc::Color::index(12), 12, false, 2}, {doc::Color::index(12), 12, true, 2},
                        {doc::Color::index(12), 22, false, 0}, {doc::Color::index(12), 22, true, 1},
                        {doc::Color::by_layer(), 7, false, 0}, {doc::Color::rgb(0, 0, 12), 12, false, 0}})
    EXPECT_EQ(index_swatch_frame_width(c.current, c.index, c.hovered), c.width) << int(c.index);
}

TEST(ColourPicker, ByLayerAndByBlockOnlyWhereOffered) {
  for (bool offered : {true, false}) {
    ColourPickerFrames f;
    f.body = [offered] { return show_color_picker("p", doc::Color::index(3), offered); };
    f.draw();
    // The last item is the "Current:" line; the buttons stand just above it when offered.
    const ImVec2 above(f.last_min.x + 10, f.last_min.y - 10);
    if (offered)
      EXPECT_EQ(f.click(above), doc::Color::by_layer());
    else
      EXPECT_NE(f.click(above), doc::Color::by_layer());
  }
}

TEST(ColourPicker, ByLayerStandsSixPointsBelowTheStandardRow) {
  ColourPickerFrames f;
  f.body = [] { return show_color_picker("p", doc::Color::index(3), true); };
  f.draw();
  // Down the left edge: the standard row's first swatch picks an index below 10.
  float standard_bottom = -1, by_layer_top = -1;
  for (float dy = 0; dy < 300 && by_layer_top < 0; dy += 1) {
    const std::optional<doc::Color> c = f.click({f.origin.x + 5, f.origin.y + dy + 0.5f});
    const auto* index = c ? std::get_if<doc::Color::Index>(&c->v) : nullptr;
    if (index && index->value < 10) standard_bottom = dy + 1;
    if (c == doc::Color::by_layer()) by_layer_top = dy;
  }
  ASSERT_GT(standard_bottom, 0);
  EXPECT_EQ(by_layer_top - standard_bottom, 6);
}

TEST(ColourPicker, TrueColourEditorOpensForTrueColoursAndAppliesTheTriple) {
  {  // one toolkit context at a time
  ColourPickerFrames f;
  doc::Color current = doc::Color::rgb(10, 20, 30);
  bool shown = true;  // a pick closes the picker, as its pop-up does
  f.body = [&]() -> std::optional<doc::Color> {
    if (!shown) return std::nullopt;
    std::optional<doc::Color> picked = show_color_picker("p", current, true);
    if (picked) shown = false;
    return picked;
  };
  f.draw();
  // The first showing of a true colour is the editor, whose last item is "Apply true color".
  const ImVec2 apply((f.last_min.x + f.last_max.x) / 2, (f.last_min.y + f.last_max.y) / 2);
  EXPECT_EQ(f.click(apply), doc::Color::rgb(10, 20, 30));
  // Opened again for another colour: the mode is kept, and the applied triple was
  // forgotten, so editing starts from the new colour.
  current = doc::Color::index(5);
  shown = true;
  f.draw();
  EXPECT_EQ(f.click(apply), doc::Color::rgb(0, 0, 255));
  }
  ColourPickerFrames g;
  g.body = [] { return show_color_picker("q", doc::Color::by_layer(), true); };
  g.draw();
  EXPECT_EQ(g.click({g.origin.x + 5, g.grid_top() + 5}), doc::Color::index(10));  // index mode for ByLayer
}

// Each byte field of the true colour editor is listed as a number field named by the
// letter drawn beside it, so that it can be found and typed into without coordinates.
TEST(ColourPicker, TrueColourFieldsAreNamedByTheirLetters) {
  ColourPickerFrames f;
  ObservedControls seen;
  f.body = [&] {
    observe_frame_start(seen);
    return show_color_picker("p", doc::Color::rgb(10, 20, 30), true);
  };
  f.draw();
  f.draw();
  stop_observing(seen);
  auto find = [&](std::string_view label, std::string_view role) -> const ObservedElement* {
    for (const ObservedElement& e : seen.observed)
      if (e.label == label && e.role == role) return &e;
    return nullptr;
  };
  for (const char* letter : {"R", "G", "B"}) {
    const ObservedElement* field = find(letter, "spinbutton");
    const ObservedElement* text = find(letter, "text");
    ASSERT_TRUE(field && text) << letter;
    EXPECT_EQ(field->labelled_by, text->id) << letter;
    EXPECT_GT(field->left, text->left) << letter;
  }
}

TEST(ColourPicker, SwatchControlOpensThePickerAndClosesOnAPick) {
  ColourPickerFrames f;
  f.body = [] { return color_swatch_label("c", doc::Color::index(1), true, 150); };
  f.draw();
  EXPECT_EQ(f.click({f.origin.x + 40, f.origin.y + 10}), std::nullopt);  // opens the pop-up
  // The pop-up opens below the control; its grid's first cell picks index 10 and closes it.
  std::optional<doc::Color> picked;
  for (float dy = 24; dy < 100 && !picked; dy += 1) picked = f.click({f.origin.x + 14, f.origin.y + dy});
  EXPECT_EQ(picked, doc::Color::index(10));
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  // Clicks below the control no longer pick anything: the pop-up is closed.
  EXPECT_EQ(f.click({f.origin.x + 14, f.origin.y + 60}), std::nullopt);
}

// The hovered swatch control is tinted with half of palette entry 13, handed to the
// painter in straight alpha: the tint keeps the entry's colour at half its opacity.
TEST(ColourPicker, HoveredSwatchControlIsTintedAtHalfStrength) {
  ColourPickerFrames f;
  f.body = [] { return color_swatch_combo("c", doc::Color::index(1), doc::Rgb{255, 0, 0}, "Red", true, 150); };
  f.draw();
  f.draw({f.origin.x + 80, f.origin.y + 5});
  const ImU32 tint = packed(straight_alpha(scaled_colour(theme_palette()[13], 0.5f)));
  bool found = false;
  for (const ImDrawVert& v : ImGui::FindWindowByName("host")->DrawList->VtxBuffer) found = found || v.col == tint;
  EXPECT_TRUE(found);
}

TEST(ColourPicker, SwatchPopupShowsTheWholeStandardRow) {
  ColourPickerFrames f;
  f.body = [] { return color_swatch_label("c", doc::Color::index(1), true, 150); };
  f.draw();
  f.click({f.origin.x + 40, f.origin.y + 10});
  // Index 255 is the row's last cell, 290 to 308 points after the pop-up's padding;
  // a click outside the pop-up would close it and pick nothing.
  const float x = f.origin.x + ImGui::GetStyle().WindowPadding.x + 300;
  std::optional<doc::Color> picked;
  for (float dy = 24; dy < 200 && !picked; dy += 1) picked = f.click({x, f.origin.y + dy});
  EXPECT_EQ(picked, doc::Color::index(255));
}

}  // namespace
}  // namespace quodra::ui
