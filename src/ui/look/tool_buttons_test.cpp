#include "ui/look/tool_buttons.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/look/combo_box.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// Frames of one toolkit context, each drawing one window at the top left with the
// pointer where the test puts it.
struct ButtonFrames {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());

  void draw(const std::function<void()>& body, ImVec2 mouse = {-1, -1}, bool down = false) {
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    app->control.observed.clear();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1200, 800});
    ImGui::Begin("tools", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
  }
  // Pressed and let go at `at`, in two frames; whether the second one reported a click.
  bool click(const std::function<bool()>& body, ImVec2 at) {
    draw([&] { body(); }, at, true);
    bool clicked = false;
    draw([&] { clicked = body(); }, at, false);
    return clicked;
  }
  const ObservedElement* listed(std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label) return &e;
    return nullptr;
  }
};

ImVec2 element_centre(const ObservedElement& e) { return {e.left + e.width / 2, e.top + e.height / 2}; }

TEST(ToolButtons, IconButtonsAreListedClickedAndTipped) {
  ButtonFrames f;
  ImGuiID id = 0;
  auto button = [&] {
    ImGui::Button("first");  // the control the toolkit gives the new window's focus
    const bool clicked = text_button_with_tip(f.app->control, 112, 24, "New Drawing", true);
    id = ImGui::GetItemID();
    return clicked;
  };
  f.draw([&] { button(); });
  const ObservedElement* e = f.listed("New Drawing");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->role, "button");
  EXPECT_EQ(e->selected, std::optional<bool>(true));
  EXPECT_TRUE(e->enabled);
  EXPECT_FLOAT_EQ(e->width, 24);
  EXPECT_FLOAT_EQ(e->height, 24);
  const ImVec2 at = element_centre(*e);
  EXPECT_FALSE(ImGui::FindWindowByName("##Tooltip_00") && ImGui::FindWindowByName("##Tooltip_00")->Active);

  EXPECT_TRUE(f.click(button, at));
  ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  EXPECT_TRUE(tip && tip->Active) << "the hover text shows over the button";
  // A click leaves the keyboard focus where it was.
  EXPECT_NE(GImGui->NavId, id);

  // Disabled, it is listed as such and cannot be clicked.
  auto disabled = [&] {
    ImGui::BeginDisabled();
    const bool clicked = button();
    ImGui::EndDisabled();
    return clicked;
  };
  EXPECT_FALSE(f.click(disabled, at));
  ASSERT_TRUE(f.listed("New Drawing"));
  EXPECT_FALSE(f.listed("New Drawing")->enabled);
}

TEST(ToolButtons, AScreenReaderReadsTheTipInTheInterfaceLanguage) {
  // The control channel lists the English tip in every language.
  for (const auto& [language, spoken] : {std::pair<const char*, std::optional<std::string>>{"en", std::nullopt},
                                         {"de", "Neue Zeichnung"}}) {
    const ScopedInterfaceLanguage scope(language);
    ButtonFrames f;
    f.draw([&] { text_button_with_tip(f.app->control, 112, 24, "New Drawing", false); });
    ASSERT_TRUE(f.listed("New Drawing")) << language;
    EXPECT_EQ(f.listed("New Drawing")->spoken_name, spoken) << language;
  }
}

TEST(ToolButtons, SizesOutsideTheRangeShowNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float side;
    bool shown;
  } cases[] = {{0, false}, {-3, false}, {inf, false}, {std::nanf(""), false}, {5000, false}, {4096, true}, {1, true}};
  for (const Case& c : cases) {
    ButtonFrames f;
    auto button = [&] { return text_button_with_tip(f.app->control, 3, c.side, "Line", false); };
    f.draw([&] { button(); });
    EXPECT_EQ(f.listed("Line") != nullptr, c.shown) << c.side;
    EXPECT_EQ(icon_button_size_valid(c.side, c.side), c.shown) << c.side;
    if (!c.shown) {
      EXPECT_FALSE(f.click(button, {5, 5})) << c.side;
    }
  }
}

TEST(ToolButtons, LookAndFocusFrameRules) {
  IconButtonStyle style = tool_button_style(builtin_palette(PaletteKind::Dark));
  EXPECT_EQ(style.selected.fill, (Rgba{0x4e, 0x5a, 0x6e, 255}));
  EXPECT_EQ(style.hovered.fill, (Rgba{0x37, 0x3e, 0x4a, 153}));  // entry 13 at 60 %
  EXPECT_EQ(style.normal.fill.a, 0);
  EXPECT_EQ(style.focus, (Rgba{0x3d, 0x8b, 0xfd, 255}));
  EXPECT_EQ(&icon_button_look(style, true, true, true), &style.selected);
  EXPECT_EQ(&icon_button_look(style, false, true, true), &style.hovered);  // no pressed look in this style
  style.pressed_enabled = true;
  EXPECT_EQ(&icon_button_look(style, false, true, false), &style.pressed);
  EXPECT_EQ(&icon_button_look(style, false, false, false), &style.normal);

  EXPECT_FALSE(focus_frame_rect(10, 10, 14, 14));
  EXPECT_FALSE(focus_frame_rect(10, 10, 40, 14));
  EXPECT_EQ(focus_frame_rect(10, 10, 15, 15), (dock::ScreenRect{12, 12, 13, 13}));
}

TEST(ToolButtons, TabsTakeTheFocusWhenClickedAndButtonsDoNot) {
  for (bool tab : {false, true}) {
    ButtonFrames f;
    ImGuiID id = 0;
    auto control = [&] {
      // The toolkit gives a new window's first control the focus; this one takes it.
      ImGui::Button("first");
      const bool clicked = ImGui::ButtonEx("Model", {80, 20}, ImGuiButtonFlags_NoNavFocus);
      id = ImGui::GetItemID();
      icon_tab_button(f.app->control, clicked, "Model", tab ? std::nullopt : std::optional<bool>(false), tab);
      return clicked;
    };
    f.draw([&] { control(); });
    ASSERT_TRUE(f.listed("Model"));
    EXPECT_EQ(f.listed("Model")->role, tab ? "tab" : "button");
    EXPECT_EQ(f.listed("Model")->selected, tab ? std::nullopt : std::optional<bool>(false));
    EXPECT_TRUE(f.click(control, element_centre(*f.listed("Model"))));
    EXPECT_EQ(GImGui->NavId == id, tab) << tab;
    // The clicked tab shows its focus frame in the focus colour; the button shows none.
    const ImU32 focus = packed(theme_palette()[26]);
    const ImDrawList* list = ImGui::FindWindowByName("tools")->DrawList;
    EXPECT_EQ(std::ranges::any_of(list->VtxBuffer, [&](const ImDrawVert& v) { return v.col == focus; }), tab) << tab;
  }
}

TEST(UnitsCombo, ShowsTheChosenLabelAndWritesTheChoice) {
  const std::vector<LabelledValue> options = {{4, "Architectural"}, {2, "Decimal"}, {3, "Engineering"}};
  EXPECT_EQ(labelled_value_text(2, options), "Decimal");
  EXPECT_EQ(labelled_value_text(7, options), "");

  ButtonFrames f;
  std::int64_t value = 7;  // in no option: shown empty and kept until a choice
  auto combo = [&] {
    units_combo("units_lunits", value, options);
    return false;
  };
  ImVec2 button_min, button_max;
  f.draw([&] {
    combo();
    button_min = ImGui::GetItemRectMin(), button_max = ImGui::GetItemRectMax();
  });
  EXPECT_FLOAT_EQ(button_max.x - button_min.x, 180);
  const ImVec2 button_at{button_min.x + 20, (button_min.y + button_max.y) / 2};
  f.click(combo, button_at);
  f.draw(combo);  // the popup measures itself
  f.draw(combo);
  ASSERT_GT(GImGui->OpenPopupStack.Size, 0);
  const ImGuiWindow* popup = GImGui->OpenPopupStack[0].Window;
  ASSERT_TRUE(popup);
  EXPECT_EQ(value, 7);
  // The third row: rows are a text line high with the item spacing between them.
  const float row = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
  const ImVec2 third{popup->Pos.x + 20, popup->DC.CursorStartPos.y + 2 * row + ImGui::GetTextLineHeight() / 2};
  f.click(combo, third);
  EXPECT_EQ(value, 3);
}

}  // namespace
}  // namespace quodra::ui
