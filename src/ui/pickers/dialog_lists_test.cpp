/*
 * Clicks one entry of a dialog list in headless ImGui frames and compares what the list leaves in
 * its FieldResult with the expected JSON. Each case builds a ListFrames whose lambda captures the
 * field and the result, so the list writes straight into the test's variable. Construction draws
 * the first frame, and click_entry then adds one frame for the press and one for the release. The
 * last test draws nothing and checks a colour conversion directly.
 */
#include "ui/pickers/dialog_lists.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "doc/properties.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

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
    // Entry 0 is hit half a font height below the title bar and the padding; each further entry
    // lies one spaced text line lower.
    const ImVec2 at{40, s.WindowPadding.y + n * ImGui::GetTextLineHeightWithSpacing() + ImGui::GetFontSize() / 2 +
                            ImGui::GetFrameHeight()};  // below the title bar
    // The press and the release need a frame each, and the list must be drawn in both for ImGui to
    // see a click on it.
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
  // A shown "Blue" is not written again, but a varying field writes 5 even over the same name. A
  // value held as the number 5 does not count as shown.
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
  // BYLAYER and byblock take no row between Continuous and Dashed in any letter case: Dashed,
  // fourth here, is entry 2, and entry 0 writes the spelling "ByBlock".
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

TEST(DialogLists, TheColourEditStartsFromTheEditorsColour) {
  struct Case {
    text::CharColor colour;
    doc::Rgb rgb;
  };
  // No colour at all gives white, and 0x010203 splits into 1, 2, 3 with red in the highest byte.
  const Case cases[] = {{std::monostate{}, {255, 255, 255}},
                        {text::CharIndexColor{1}, {255, 0, 0}},
                        {text::CharRgbColor{0x010203}, {1, 2, 3}}};
  for (const Case& c : cases) EXPECT_EQ(editor_color_rgb(c.colour), c.rgb) << c.colour.index();
}

}  // namespace
}  // namespace quodra::ui
