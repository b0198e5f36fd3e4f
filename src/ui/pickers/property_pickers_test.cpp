/*
 * Clicks rows of the property lists in headless frames and compares the commands or pending values
 * with the expected JSON. A row is found by its position, not its label, so the pitch a test
 * passes must match the widget its list draws. The list body runs in every frame, while the output
 * variables live outside it, so they gather whatever any frame emits. Comparing whole command
 * lists thus also catches one sent twice.
 */
#include "ui/pickers/property_pickers.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "doc/layer.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// One list drawn in a window at the top left; a click lands in the middle of row `row`
// for rows `pitch` points apart.
struct PropertyListFrames {
  testing::HeadlessFrame frame;
  std::function<void()> body;
  ImVec2 origin;

  // The default mouse position lies outside the window, so a plain draw hovers and clicks nothing.
  void draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 800});
    // Without a title bar the first row starts right at the content origin, which is recorded
    // before the body moves the cursor.
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    origin = ImGui::GetCursorScreenPos();
    body();
    ImGui::End();
  }
  // The first draw measures the origin the click position needs. Press and release then take a
  // frame each, because ImGui reports a button click on release over the same item. With a pitch
  // of 24 and a height of 20, row 8 is hit 8 * 24 + 10 = 202 points below the origin.
  void click_row(int row, float pitch, float height) {
    draw();
    const ImVec2 at(origin.x + 10, origin.y + row * pitch + height / 2);
    draw(at, true);
    draw(at, false);
    // An idle frame after the click: a list that kept emitting without one would add a second
    // command here.
    draw();
  }
  // Selectables advance by a text line and buttons by the taller framed height. Both values come
  // from the current ImGui style, so the tests ask for them after making their frames.
  static float selectable_pitch() { return ImGui::GetTextLineHeightWithSpacing(); }
  static float button_pitch() { return ImGui::GetFrameHeightWithSpacing(); }
};

// An action of another kind makes std::get throw, which fails the test instead of skipping the
// action.
std::vector<nlohmann::json> requests(const MenuActions& actions) {
  std::vector<nlohmann::json> out;
  for (const MenuAction& a : actions) {
    const auto& r = std::get<RunWithArguments>(a);
    out.push_back({{"id", r.id}, {"params", r.params.get()}});
  }
  return out;
}

TEST(PropertyPickers, LayerLineweightRowsSendDefaultOrMillimetresEvenWhenCurrent) {
  doc::Layer layer = doc::new_layer("Walls");
  layer.lineweight = doc::Lineweight::mm100(25);
  struct Case {
    int row;
    nlohmann::json lineweight;
  };
  // Row 8 is the layer's current 0.25 mm and must still be sent. Row 1 is a true width of zero,
  // unlike "Default" in row 0, and row 24 gives 2.11.
  for (const Case& c : {Case{0, "Default"}, {8, 0.25}, {24, 2.11}, {1, 0.0}}) {
    MenuActions actions;
    PropertyListFrames f;
    f.body = [&] { layer_lineweight_list(layer, {255, 255, 255, 255}, {0, 120, 215, 255}, actions); };
    // These rows are buttons of a fixed 20 points, so the pitch is 20 plus the item spacing and
    // not a text line.
    f.click_row(c.row, 20 + ImGui::GetStyle().ItemSpacing.y, 20);
    const nlohmann::json want = {{"id", "layer.set"}, {"params", {{"name", "Walls"}, {"lineweight", c.lineweight}}}};
    EXPECT_EQ(requests(actions), std::vector<nlohmann::json>{want}) << c.row;
  }
}

TEST(PropertyPickers, LayerPlotStyleSendsOnlyAChange) {
  doc::Layer layer = doc::new_layer("Walls");
  layer.plot_style = "normal";  // matches "Normal" ignoring case
  // Row 0 is the layer's own style and must send nothing, while row 1 is a change and must send
  // one command.
  for (int row : {0, 1}) {
    MenuActions actions;
    PropertyListFrames f;
    f.body = [&] { layer_plot_style_list(layer, {"Normal", "Style 1"}, actions); };
    f.click_row(row, PropertyListFrames::selectable_pitch(), ImGui::GetTextLineHeight());
    if (row == 0)
      EXPECT_TRUE(actions.empty());
    else
      EXPECT_EQ(requests(actions), (std::vector<nlohmann::json>{
                                       {{"id", "layer.set"}, {"params", {{"name", "Walls"}, {"plotStyle", "Style 1"}}}}}));
  }
}

TEST(PropertyPickers, LinetypeLoadMenuKeepsTheSlotWhenTheFileChoiceIsCancelled) {
  struct Case {
    std::optional<std::string> chosen;
    nlohmann::json expected;  // null: the slot keeps its earlier command
  };
  for (const Case& c : {Case{std::nullopt, nullptr}, {"/tmp/my.lin", {{"load", "*"}, {"file", "/tmp/my.lin"}}}}) {
    // Filled beforehand, so that a slot left alone can be told from one that was cleared or
    // overwritten.
    PageCommandSlot slot = PageCommand{"linetype", nlohmann::json{{"load", "DASHED"}}};
    const FileChooser chooser = [&] { return c.chosen; };
    PropertyListFrames f;
    f.body = [&] { linetype_load_menu({}, slot, &chooser); };
    // The notice stands in the first row, then the separator, then "From File...".
    f.draw();
    const float notice = ImGui::GetTextLineHeightWithSpacing();
    // The separator is one point high plus spacing, which breaks the even pitch click_row relies
    // on; the position is therefore worked out by hand.
    const float from_file = notice + 1 + ImGui::GetStyle().ItemSpacing.y;
    const ImVec2 at(f.origin.x + 10, f.origin.y + from_file + ImGui::GetTextLineHeight() / 2);
    f.draw(at, true);
    f.draw(at, false);
    ASSERT_TRUE(slot);
    const nlohmann::json kept = {{"load", "DASHED"}};
    EXPECT_EQ(slot->params.get(), c.expected.is_null() ? kept : c.expected);
  }
}

TEST(PropertyPickers, PaletteLayerMenuLeavesTheSelectionsMove) {
  std::optional<base::JsonValue> pending;
  PropertyListFrames f;
  // "0" is a layer name, so it must arrive as a string, next to both handles in their given order.
  f.body = [&] { palette_layer_menu({"0", "Walls"}, {"1F", "2A"}, pending); };
  f.click_row(0, PropertyListFrames::button_pitch(), ImGui::GetFrameHeight());
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->get(), (nlohmann::json{{"handles", {"1F", "2A"}}, {"layer", "0"}}));
}

TEST(PropertyPickers, PlotStyleListsEditOnlyWhatChanges) {
  using State = PlotStyleFieldValue::State;
  // Returns the field name and the value as one object, so a single comparison checks both.
  const PlotStyleFieldEdit edit = [](std::string_view field, const base::JsonValue& v) {
    return base::JsonValue(nlohmann::json{{std::string(field), v.get()}});
  };
  struct Case {
    PlotStyleFieldValue value;
    int row;
    nlohmann::json expected;  // null: nothing pending
  };
  // Width 25 is row 8, so clicking that row again leaves nothing pending. A varying value marks no
  // row, so even row 0 is a change there, whereas for an unset value row 0 is already current.
  for (const Case& c : {Case{{State::NotSet}, 0, nullptr},
                        {{State::Set, "", 25}, 8, nullptr},
                        {{State::Set, "", 25}, 0, {{"lineweight", nullptr}}},
                        {{State::Varies}, 0, {{"lineweight", nullptr}}},
                        {{State::NotSet}, 24, {{"lineweight", 2.11}}}}) {
    std::optional<base::JsonValue> pending;
    PropertyListFrames f;
    f.body = [&] { plot_style_lineweight_list("Use object lineweight", c.value, edit, pending); };
    f.click_row(c.row, PropertyListFrames::selectable_pitch(), ImGui::GetTextLineHeight());
    // An object holding a null, as row 0 produces, is not null itself, so clearing the field stays
    // distinct from no edit.
    if (c.expected.is_null())
      EXPECT_FALSE(pending) << c.row;
    else
      EXPECT_EQ(pending.value_or(base::JsonValue()).get(), c.expected) << c.row;
  }
  std::optional<base::JsonValue> pending;
  PropertyListFrames f;
  // Row 0 is the "use object" entry, which puts the only linetype in row 1.
  f.body = [&] { plot_style_linetype_list("Use object linetype", {"DASHED"}, {State::Set, "dashed"}, edit, pending); };
  f.click_row(1, PropertyListFrames::selectable_pitch(), ImGui::GetTextLineHeight());
  EXPECT_FALSE(pending);  // already the style's linetype, ignoring case
}

}  // namespace
}  // namespace quodra::ui
