#include "ui/pickers/dialog_lists.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;
using Color = EditorTextColor;

// A list drawn frame after frame in a window of its own; a click on its n-th entry (the
// entries are one text line each, one under another).
struct ListFrames {
  testing::HeadlessFrame frame;
  std::function<void()> list;
  explicit ListFrames(std::function<void()> body) : list(std::move(body)) { draw(); }
  void draw() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 400});
    ImGui::Begin("list");
    list();
    ImGui::End();
  }
  void click_entry(int n) {
    const ImGuiStyle& s = ImGui::GetStyle();
    const ImVec2 at{40, s.WindowPadding.y + n * ImGui::GetTextLineHeightWithSpacing() + ImGui::GetFontSize() / 2 +
                            ImGui::GetFrameHeight()};  // below the title bar
    frame.next(at, true);
    draw();
    frame.next(at, false);
    draw();
  }
};

TEST(DialogLists, ColourFieldWritesTheNumberUnlessAlreadyShown) {
  struct Case {
    Json value;
    bool varies;
    int entry;  // 0 ByBlock, 1 ByLayer, 2 Red ... 6 Blue
    FieldResult written;
  };
  const Case cases[] = {
      {"Blue", false, 6, std::nullopt},
      {"Blue", true, 6, Json(5)},
      {5, false, 6, Json(5)},
      {"Blue", false, 0, Json(0)},
      {"ByLayer", false, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    PickerField field{c.value, c.varies, {}};
    FieldResult result;
    ListFrames f([&] { field_color_list(field, result); });
    f.click_entry(c.entry);
    EXPECT_EQ(result, c.written) << c.value << c.varies << c.entry;
  }
}

TEST(DialogLists, LinetypeAndChoiceFields) {
  const std::vector<std::string> names = {"Continuous", "BYLAYER", "byblock", "Dashed"};
  for (const auto& [n, written] : {std::pair{0, Json("ByBlock")}, {1, Json("Continuous")}, {2, Json("Dashed")}}) {
    FieldResult result;
    ListFrames f([&] { field_linetype_list(names, result); });
    f.click_entry(n);
    EXPECT_EQ(result, base::JsonValue(written)) << n;
  }
  {
    PickerField field{Json(1), false, {{"Above", Json(1)}, {"Centered", Json{{"v", 0}}}}};
    FieldResult result;
    ListFrames f([&] { field_choice_list(field, true, result); });
    f.click_entry(1);
    EXPECT_EQ(result, base::JsonValue(Json{{"v", 0}}));
  }
  FieldResult yes_no;
  ListFrames g([&] { field_yes_no_list(yes_no); });
  g.click_entry(1);
  EXPECT_EQ(yes_no, base::JsonValue(Json(false)));
}

TEST(DialogLists, LayerLinetypeLoading) {
  const std::vector<std::string> library = {"DASHED", "HIDDEN"};
  std::vector<PageCommand> queue;
  ListFrames f([&] { layer_linetype_load_list(library, "Walls", queue); });
  f.click_entry(1);
  EXPECT_EQ(queue, (std::vector<PageCommand>{{"linetype", Json{{"load", "HIDDEN"}}},
                                              {"layer.set", Json{{"name", "Walls"}, {"linetype", "HIDDEN"}}}}));
}

TEST(DialogLists, LoadAllQueuesOneCommand) {
  std::vector<PageCommand> queue;
  ImVec2 last{};  // the centre of the list's last entry
  ListFrames f([&] {
    layer_linetype_load_list({}, "Walls", queue);
    last = {(ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2};
  });
  const ImVec2 at = last;
  f.frame.next(at, true);
  f.draw();
  f.frame.next(at, false);
  f.draw();
  EXPECT_EQ(queue, (std::vector<PageCommand>{{"linetype", Json{{"load", "*"}}}}));
}

TEST(DialogLists, EditorColourGoesToTheSelectionOrTheTyping) {
  const Color red{std::uint16_t{1}};
  struct Case {
    std::size_t anchor, cursor;
    std::vector<bool> coloured;  // which of six characters turn red
    bool typing;
  };
  const Case cases[] = {
      {3, 3, {false, false, false, false, false, false}, true},
      {5, 2, {false, false, true, true, true, false}, false},
      {4, 99, {false, false, false, false, true, true}, false},  // cut at the last character
  };
  for (const Case& c : cases) {
    EditorColorState s;
    s.characters.assign(6, Color{Color::ByLayer{}});
    s.anchor = c.anchor;
    s.cursor = c.cursor;
    set_editor_text_color(s, red);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.characters[i] == red, c.coloured[i]) << c.anchor << c.cursor << i;
    EXPECT_EQ(s.typing == red, c.typing);
  }
  EXPECT_EQ(editor_color_rgb({Color::ByLayer{}}), (Color::Rgb{255, 255, 255}));
  EXPECT_EQ(editor_color_rgb({std::uint16_t{1}}), (Color::Rgb{255, 0, 0}));
  EXPECT_EQ(editor_color_rgb({std::uint16_t{300}}), editor_color_rgb({std::uint16_t{7}}));
  EXPECT_EQ(editor_color_rgb({Color::Rgb{1, 2, 3}}), (Color::Rgb{1, 2, 3}));
}

TEST(DialogLists, EditorColourMenu) {
  EditorColorState s;
  s.characters.assign(3, Color{Color::ByLayer{}});
  ListFrames f([&] { mtext_color_list(s); });
  // The first swatch, on the row under "ByLayer": only what is typed next turns red.
  const ImGuiStyle& st = ImGui::GetStyle();
  const ImVec2 at{st.WindowPadding.x + 9, ImGui::GetFrameHeight() + st.WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() + 9};
  f.frame.next(at, true);
  f.draw();
  f.frame.next(at, false);
  f.draw();
  EXPECT_EQ(s.typing, (Color{std::uint16_t{1}}));
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.characters, std::vector<Color>(3, Color{Color::ByLayer{}}));
}

}  // namespace
}  // namespace quodra::ui
