#include "ui/dialogs/plotstyles/plot_style_props.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/plot_style_table.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

constexpr int kPropsEscapeKey = 3;

// The column over a small named table: "A" red, grey, full screening and its own
// description; "B" without a colour, half screening, linetype "dashed" and a 0.25 mm
// lineweight.
struct PropsFrames {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  doc::PlotStyleTable table;
  std::vector<std::size_t> picked{1};
  std::vector<std::string> linetypes{"Continuous", "DASHED"};
  std::vector<PlotStyleEdit> edits;
  testing::PointerFrames f{*app};

  PropsFrames() {
    table.name = "t.stb";
    table.kind = doc::PlotStyleKind::Named;
    doc::PlotStyle a{.name = "A", .description = "one", .color = doc::Rgb{255, 0, 0}, .grayscale = true};
    doc::PlotStyle b{.name = "B", .description = "two", .screening = 50, .linetype = "dashed", .lineweight = 25};
    table.styles = {doc::normal_plot_style(), a, b};
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kPropsEscapeKey;
    f.body = [this] {
      if (auto e = plot_style_props_column(*app, table, picked, linetypes, std::nullopt)) edits.push_back(*e);
    };
    f.build();
    f.build();
  }
  ImVec2 at(std::string_view label, std::string_view role) {
    const ObservedElement* e = f.find(label, role);
    EXPECT_NE(e, nullptr) << label << " " << role;
    return e ? testing::element_centre(*e) : ImVec2{-1, -1};
  }
  // The one edit the steps left, as the command's parameters.
  Json sent() {
    EXPECT_EQ(edits.size(), 1u);
    Json out = edits.empty() ? Json() : edits.back().params.get();
    edits.clear();
    return out;
  }
  void type(const char* text) { f.type(text); }
  // A pick of other styles: the grid under a new id settles its columns in its second frame.
  void pick(std::vector<std::size_t> styles) {
    picked = std::move(styles);
    f.build();
    f.build();
  }
};

Json one(const char* style, const char* key, Json value) {
  return {{"action", "set"}, {"name", "t.stb"}, {"style", {{"name", style}, {key, std::move(value)}}}};
}
Json both(const char* key, Json value) {
  return {{"action", "set"}, {"name", "t.stb"}, {"styles", {"A", "B"}}, {"style", {{key, std::move(value)}}}};
}

TEST(PlotStyleProps, TheHeaderNamesThePickAndMixedValuesAreSetForEveryStyle) {
  PropsFrames p;
  EXPECT_NE(p.f.find("A", "heading"), nullptr);
  p.pick({1, 2});
  EXPECT_NE(p.f.find("2 styles selected", "heading"), nullptr);
  // A mixed check box turns on; a click on the mixed screening settles the shown value.
  p.f.click(p.at("Grayscale", "checkbox"));
  EXPECT_EQ(p.sent(), both("grayscale", true));
  p.f.click(p.at("Screening", "field"));
  EXPECT_EQ(p.sent(), both("screening", 100));
  p.pick({});
  EXPECT_EQ(p.f.find("Grayscale", "checkbox"), nullptr);
}

TEST(PlotStyleProps, ChoiceBoxesSendTheCommandsValues) {
  struct Case {
    std::size_t style;  // 1 "A", 2 "B"
    const char* box;
    const char* option;
    const char* key;
    Json value;  // null with an empty key: the choice is the style's own value, nothing is sent
  };
  const Case cases[] = {
      {1, "Lineweight", "0.25 mm", "lineweight", 0.25},
      {2, "Lineweight", "Use object lineweight", "lineweight", nullptr},
      {1, "Lineweight", "Use object lineweight", "", nullptr},
      {1, "Linetype", "DASHED", "linetype", "DASHED"},
      {2, "Linetype", "DASHED", "", nullptr},  // the style's own, in other letter case
      {2, "Linetype", "Use object linetype", "linetype", nullptr},
      {1, "Linetype", "Use object linetype", "", nullptr},
      {1, "Fill style", "Slant left", "fill", "slantLeft"},
      {1, "Line join style", "Bevel", "join", "bevel"},
  };
  for (const Case& c : cases) {
    PropsFrames p;
    p.pick({c.style});
    p.f.click(p.at(c.box, "combobox"));
    p.f.click(p.at(c.option, "option"));
    const std::string name = c.style == 1 ? "A" : "B";
    if (*c.key == '\0') EXPECT_TRUE(p.edits.empty()) << name << " " << c.box << " " << c.option;
    else EXPECT_EQ(p.sent(), one(name.c_str(), c.key, c.value)) << name << " " << c.box << " " << c.option;
  }
  EXPECT_EQ(plot_style_lineweight_label(50), "0.50 mm");
  EXPECT_EQ(plot_style_lineweight_label(std::nullopt), "Use object lineweight");
}

TEST(PlotStyleProps, ScreeningIsSentWhenTheDragEndsOrTheTypingIsLeft) {
  PropsFrames p;
  const ImVec2 field = p.at("Screening", "field");
  p.f.build(field);
  p.f.build(field, true);
  for (float dx = 10; dx <= 60; dx += 10) p.f.build({field.x - dx, field.y}, true);
  EXPECT_TRUE(p.edits.empty());  // nothing while dragging
  p.f.build({field.x - 60, field.y});
  ASSERT_EQ(p.edits.size(), 1u);
  const int dragged = p.edits[0].params.get()["style"]["screening"].get<int>();
  EXPECT_LT(dragged, 100);
  EXPECT_GE(dragged, 70);
  p.edits.clear();

  // Typed numbers are held to the range: past 100 is the 100 the style has already, and
  // for a style at 50 it is sent as 100.
  p.f.double_click(field);
  p.type("150");
  p.f.click({1100, 700});
  EXPECT_TRUE(p.edits.empty());
  p.pick({2});
  const ImVec2 b_field = p.at("Screening", "field");
  p.f.double_click(b_field);
  p.type("150");
  p.f.click({1100, 700});
  EXPECT_EQ(p.sent()["style"]["screening"], 100);
  p.pick({1});

  // Escape while typing keeps the style's value.
  p.f.double_click(field);
  p.type("40");
  ImGui::GetIO().KeysDown[kPropsEscapeKey] = true;
  p.f.build();
  ImGui::GetIO().KeysDown[kPropsEscapeKey] = false;
  p.f.build();
  EXPECT_TRUE(p.edits.empty());
}

TEST(PlotStyleProps, TheColourCellTogglesTheObjectColourAndPicksFromThePopup) {
  PropsFrames p;
  p.f.click(p.at("Use object color", "checkbox"));
  EXPECT_EQ(p.sent(), one("A", "color", nullptr));
  p.f.click(p.at("Style color", "button"));
  p.f.click(p.at("Blue", "swatch"));
  EXPECT_EQ(p.sent(), one("A", "color", "#0000ff"));
  EXPECT_EQ(p.f.find("Blue", "swatch"), nullptr);  // the pick closed the pop-up
  // The colour the style has already: nothing to send.
  p.f.click(p.at("Style color", "button"));
  p.f.click(p.at("Red", "swatch"));
  EXPECT_TRUE(p.edits.empty());

  p.pick({2});
  EXPECT_EQ(p.f.find("Style color", "button"), nullptr);
  p.f.click(p.at("Use object color", "checkbox"));
  EXPECT_EQ(p.sent(), one("B", "color", "#000000"));
}

TEST(PlotStyleProps, TheColourBeingPickedIsSentWhenThePopupCloses) {
  PropsFrames p;
  const ImVec2 outside{1100, 700};
  // Opened and closed unchanged: the style keeps its red, nothing to send.
  p.f.click(p.at("Style color", "button"));
  p.f.click(outside);
  EXPECT_TRUE(p.edits.empty());

  // A colour moved in the true-colour square is held while the pop-up is open, then sent.
  p.f.click(p.at("Style color", "button"));
  p.f.click(p.at("True Color", "tab"));
  const ObservedElement* tab = p.f.find("Index Color", "tab");
  ASSERT_NE(tab, nullptr);
  p.f.click({tab->left + 40, tab->top + tab->height + 90});  // inside the square, off its red corner
  EXPECT_TRUE(p.edits.empty());
  p.f.click(outside);
  ASSERT_EQ(p.edits.size(), 1u);
  const std::string sent = p.sent()["style"]["color"].get<std::string>();
  EXPECT_EQ(sent.size(), 7u);
  EXPECT_NE(sent, "#ff0000");

  // Red beside a style of the object's colour: closing sends the shown red for both.
  p.pick({1, 2});
  p.f.click(p.at("Style color", "button"));
  p.f.click(outside);
  EXPECT_EQ(p.sent(), both("color", "#ff0000"));
}

TEST(PlotStyleProps, EveryValueIsNamedByItsRowsLabel) {
  PropsFrames p;  // style "A" has a colour of its own, so its colour button is drawn
  struct Case {
    const char* row;
    const char* control;
    const char* role;
  };
  for (const Case& c : {Case{"Description", "Description", "textbox"}, {"Color", "Style color", "button"},
                        {"Screening", "Screening", "field"}, {"Line end style", "Line end style", "combobox"}}) {
    const ObservedElement* label = p.f.find(c.row, "text");
    const ObservedElement* control = p.f.find(c.control, c.role);
    ASSERT_NE(label, nullptr) << c.row;
    ASSERT_NE(control, nullptr) << c.control;
    EXPECT_EQ(control->labelled_by, label->id) << c.control;
  }
}

TEST(PlotStyleProps, TextFieldsCommitOnlyAChangedText) {
  PropsFrames p;
  const ImVec2 field = p.at("Description", "textbox");
  p.f.click(field);
  p.f.click({1100, 700});
  EXPECT_TRUE(p.edits.empty());  // focused and left
  p.f.click(field);
  p.type("x");
  p.f.click({1100, 700});
  EXPECT_EQ(p.sent(), one("A", "description", "onex"));

  p.pick({1, 2});
  p.f.click(p.at("Description", "textbox"));
  p.type("both");
  p.f.click({1100, 700});
  EXPECT_EQ(p.sent(), both("description", "both"));
}

}  // namespace
}  // namespace quodra::ui
