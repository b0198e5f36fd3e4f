#include "ui/managers/layers/layer_manager.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

struct ManagerFixture {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  ManagerFixture() {
    doc::Drawing d = doc::new_drawing();
    d.layers.push_back(doc::new_layer("Walls"));
    engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "T", std::nullopt);
  }
  const doc::Layer& layer(std::string_view name) const {
    for (const doc::Layer& l : app->session.current_document()->drawing->layers)
      if (l.name == name) return l;
    throw std::runtime_error("no layer");
  }
  bool frame() {
    observe_frame_start(app->control);
    bool keep_open = true;
    show_layer_manager(*app, ui, keep_open);
    return keep_open;
  }
  const ObservedElement& element(std::string_view role, std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == role && e.label == label) return e;
    throw std::runtime_error("no element");
  }
  // The centre of the index-th control drawn with that label in the last frame.
  ImVec2 control(std::string_view label, std::size_t index) const {
    std::size_t seen = 0;
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && seen++ == index) return ImVec2(e.left + e.width / 2, e.top + e.height / 2);
    throw std::runtime_error("no control");
  }
};

TEST(LayerManager, ClosesWithoutADrawing) {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  bool keep_open = true;
  show_layer_manager(*app, ui, keep_open);
  EXPECT_FALSE(keep_open);
}

TEST(LayerManager, AClickRunsOneLayerCommandAndARefusalIsKept) {
  testing::HeadlessFrame frame;
  ManagerFixture f;
  ASSERT_TRUE(f.frame());
  // The window takes its place once its size is known.
  frame.next();
  ASSERT_TRUE(f.frame());
  // Rows are "0", "Defpoints" and "Walls"; click the third On toggle: press, then release.
  const ImVec2 on = f.control("On/Off", 2);
  for (bool down : {false, true, false}) {
    frame.next(on, down);
    f.frame();
  }
  EXPECT_FALSE(f.layer("Walls").on);
  EXPECT_FALSE(layer_manager_state(*f.app).refusal);
  ASSERT_TRUE(submit_command_line(*f.app, "u"));
  EXPECT_TRUE(f.layer("Walls").on);

  // Freezing the current layer is refused: the drawing stays and the message is kept
  // for the cell that asked.
  const ImVec2 freeze = f.control("Freeze/Thaw in all viewports", 0);
  for (bool down : {false, true, false}) {
    frame.next(freeze, down);
    f.frame();
  }
  EXPECT_FALSE(f.layer("0").frozen);
  const auto& refusal = layer_manager_state(*f.app).refusal;
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->layer, "0");
  EXPECT_EQ(refusal->field, "frozen");
  EXPECT_NE(refusal->message.find("cannot freeze the current layer"), std::string::npos) << refusal->message;
}

// A toolbar command the engine refuses (deleting the current layer) leaves the drawing
// and says why on the command line; the status line keeps its one label.
TEST(LayerManager, ARefusedDeleteGoesToTheCommandLineAndTheStatusLineStaysOneLabel) {
  testing::HeadlessFrame frame;
  ManagerFixture f;
  layer_manager_state(*f.app).selected_layer = "0";
  ASSERT_TRUE(f.frame());
  frame.next();
  ASSERT_TRUE(f.frame());
  const ImVec2 remove = f.control("Delete Layer", 0);
  for (bool down : {false, true, false}) {
    frame.next(remove, down);
    f.frame();
  }
  frame.next();
  f.frame();
  ASSERT_TRUE(layer_manager_state(*f.app).refusal);
  const std::string message = layer_manager_state(*f.app).refusal->message;
  EXPECT_EQ(f.app->session.history.back(), message);
  std::vector<std::string> texts;
  for (const ObservedElement& e : f.app->control.observed)
    if (e.role == "text" && !e.label.starts_with("Color_")) texts.push_back(e.label);
  EXPECT_EQ(texts, std::vector<std::string>{"Layers displayed: 3 of 3.   Current layer: 0"});
}

TEST(LayerManager, TheSearchFieldIsListedAndEditsTheFilter) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  UiState ui;
  std::string typing;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] {
    ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
    typing.clear();
    show_layer_manager(*app, ui, keep_open);
  };
  f.build();
  f.build();
  const ObservedElement* search = f.find("Search for layer", "textbox");
  ASSERT_NE(search, nullptr);
  // The field ends the row, its magnifier over the field's right end and nothing drawn in
  // the 18 points of room left of it.
  const ImGuiWindow* manager = nullptr;
  for (const ImGuiWindow* w : GImGui->Windows)
    if (std::string_view(w->Name).starts_with("Layer Properties Manager") && !w->ParentWindow) manager = w;
  ASSERT_NE(manager, nullptr);
  const float right = search->left + search->width;
  EXPECT_NEAR(right, manager->ContentRegionRect.Max.x, 0.5f);
  const auto drawn_between = [&](float from, float to) {
    int n = 0;
    for (const ImDrawVert& v : manager->DrawList->VtxBuffer)
      n += v.pos.x > from && v.pos.x < to && v.pos.y > search->top + 1 && v.pos.y < search->top + search->height - 1;
    return n;
  };
  EXPECT_GT(drawn_between(right - 13, right - 4), 0) << "the magnifier";
  EXPECT_EQ(drawn_between(search->left - 15, search->left - 2), 0) << "the room before the field";
  f.click(testing::element_centre(*search));
  typing = "wal";
  f.build();
  f.build();
  EXPECT_EQ(layer_manager_state(*app).filter_text, "wal");
}

TEST(LayerManager, TheLinetypeCellLoadsALibraryLinetypeForItsLayerOrLoadsThemAll) {
  struct Case {
    const char* entry;
    const char* walls_linetype;
  };
  for (const Case& c : {Case{"DASHED", "DASHED"}, {"Load all", "Continuous"}}) {
    testing::HeadlessFrame frame;
    ManagerFixture f;
    auto at = [&](ImVec2 pointer, bool down) {
      frame.next(pointer, down);
      f.frame();
    };
    auto click = [&](ImVec2 pointer) {
      for (bool down : {false, true, false}) at(pointer, down);
    };
    f.frame();
    at({-1, -1}, false);
    click(f.control("Continuous", 2));  // the linetype cell of "Walls", the third row
    const ImVec2 load = f.control("Load...", 0);
    for (int i = 0; i < 3; ++i) at(load, false);  // resting on it opens the submenu
    click(f.control(c.entry, 0));
    at({-1, -1}, false);
    EXPECT_EQ(f.layer("Walls").linetype, c.walls_linetype) << c.entry;
    const auto& linetypes = f.app->session.current_document()->drawing->linetypes;
    EXPECT_TRUE(std::ranges::any_of(linetypes, [](const doc::Linetype& l) { return l.name == "DASHED"; })) << c.entry;
    EXPECT_EQ(std::ranges::any_of(linetypes, [](const doc::Linetype& l) { return l.name == "HIDDEN"; }),
              c.walls_linetype == std::string_view("Continuous"))
        << c.entry;
    EXPECT_EQ(f.app->control.observed.end(),
              std::ranges::find(f.app->control.observed, std::string("Load..."), &ObservedElement::label))
        << "the menu closes";
  }
}

TEST(LayerManager, EveryColumnHasRoomForItsCaption) {
  testing::HeadlessFrame frame;
  ManagerFixture f;
  for (int i = 0; i < 3; ++i) {
    f.frame();
    frame.next();
  }
  f.frame();
  const std::vector<const char*> labels = layer_column_labels(false);
  const ImGuiTable* grid = nullptr;
  for (int i = 0; i < GImGui->Tables.GetMapSize(); ++i)
    if (const ImGuiTable* t = GImGui->Tables.TryGetMapData(i); t && t->ColumnsCount == int(labels.size())) grid = t;
  ASSERT_NE(grid, nullptr);
  for (std::size_t i = 0; i < labels.size(); ++i)
    EXPECT_GE(grid->Columns[i].WidthGiven, ImGui::CalcTextSize(labels[i]).x) << labels[i];
  // With no row listed the Name and Linetype columns keep their least widths.
  layer_manager_state(*f.app).filter_text = "nothing is called this";
  for (int i = 0; i < 3; ++i) {
    f.frame();
    frame.next();
  }
  f.frame();
  layer_manager_state(*f.app).filter_text.clear();
  const auto column = [&](std::string_view label) {
    const auto at = std::find_if(labels.begin(), labels.end(), [&](const char* l) { return label == l; });
    return grid->Columns[at - labels.begin()].WidthGiven;
  };
  EXPECT_GE(column("Name"), 150);
  EXPECT_GE(column("Linetype"), 130);
}

// The main area fills a tall window down to the status line at its foot; the filters and
// the grid in it keep 330 points, and so does the area in a short window.
TEST(LayerManager, TheMainAreaFillsATallWindowWhileTheFiltersAndTheGridKeep330) {
  for (const float window_height : {300.0f, 700.0f}) {
    testing::HeadlessFrame frame;
    ManagerFixture f;
    f.frame();
    // As a drag of the window's corner does: the manager asks for its first-use size only.
    ImGui::SetWindowSize("###lpm_window", {900, window_height});
    for (int i = 0; i < 3; ++i) {
      frame.next();
      f.frame();
    }
    const ImGuiTable* grid = nullptr;
    for (int i = 0; i < GImGui->Tables.GetMapSize(); ++i)
      if (const ImGuiTable* t = GImGui->Tables.TryGetMapData(i); t && t->ColumnsCount == 13) grid = t;
    ASSERT_NE(grid, nullptr);
    const ImGuiWindow* filters = nullptr;
    for (const ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("lpm_filters") != std::string_view::npos) filters = w;
    ASSERT_NE(filters, nullptr);
    EXPECT_FLOAT_EQ(grid->OuterRect.GetHeight(), 330) << window_height;
    EXPECT_FLOAT_EQ(filters->Size.y, 330) << window_height;
    const ObservedElement& status = f.element("text", "Layers displayed: 3 of 3.   Current layer: 0");
    const ObservedElement& dialog = f.element("dialog", "Layer Properties Manager");
    const float foot = dialog.top + dialog.height - ImGui::GetStyle().WindowPadding.y;
    if (window_height < 400)
      EXPECT_GT(status.top + status.height, foot) << "a short window scrolls: the area keeps 330";
    else
      EXPECT_NEAR(status.top + status.height, foot, 1);
  }
}

// The rows are sorted afresh every frame: a renamed layer moves to its sorted place at
// once, and layers made while the window is open take theirs.
TEST(LayerManager, RowsStaySortedAfterARenameAndNewLayers) {
  testing::HeadlessFrame frame;
  ManagerFixture f;
  constexpr int kEnter = 5;
  ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnter;
  f.frame();
  frame.next();
  f.frame();
  // "Walls", the third row, renamed "Area", which sorts second.
  layer_manager_state(*f.app).rename = {"Walls", "  Area  "};
  for (int i = 0; i < 3; ++i) {
    frame.next();
    f.frame();
  }
  for (bool down : {true, false}) {
    ImGui::GetIO().KeysDown[kEnter] = down;
    frame.next();
    f.frame();
  }
  ASSERT_NO_THROW(f.layer("Area"));
  for (const char* name : {"b", "C", "a1", "X"})
    ASSERT_TRUE(run_command_from_ui(*f.app, "layer.new", nlohmann::json{{"name", name}}));
  frame.next();
  f.frame();
  std::vector<std::string> names;
  const LayerManagerState& state = layer_manager_state(*f.app);
  for (const doc::Layer& l : build_layer_manager_view(*f.app->session.current_document(), state).rows)
    names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "a1", "Area", "b", "C", "Defpoints", "X"}));
  // The third row's toggle is the renamed layer's.
  const ImVec2 on = f.control("On/Off", 2);
  for (bool down : {false, true, false}) {
    frame.next(on, down);
    f.frame();
  }
  EXPECT_FALSE(f.layer("Area").on);
  EXPECT_TRUE(f.layer("a1").on);
}

// Leaving a rename field by clicking a toggle: the field lets go on the press and the
// toggle fires on the release, yet both commands run in the release frame, in the order
// of the rows, and a toggle of the renamed row itself before the rename.
TEST(LayerManager, ARenameLeftByClickingAToggleRunsWithItInTheReleaseFrameInRowOrder) {
  struct Case {
    const char* renamed;
    std::size_t toggled_row;
    std::vector<std::string> expected;
  };
  const std::string rename_doors = R"(layer.set {"name":"Doors","newName":"2"})";
  const std::string walls_off = R"(layer.set {"name":"Walls","on":false})";
  const std::string rename_walls = R"(layer.set {"name":"Walls","newName":"2"})";
  const std::string doors_off = R"(layer.set {"name":"Doors","on":false})";
  // Sorted, the rows are 0, Defpoints, DEFPOINTS, Doors, Walls.
  for (const Case& c : {Case{"Doors", 4, {rename_doors, walls_off}},  // the toggle a row below
                        Case{"Walls", 3, {doors_off, rename_walls}},  // a row above
                        Case{"Doors", 3, {doors_off, rename_doors}}}) {  // its own row: the rename last
    testing::HeadlessFrame frame;
    ManagerFixture f;
    {
      auto drawing = std::make_shared<doc::Drawing>(*f.app->session.current_document()->drawing);
      for (const char* name : {"DEFPOINTS", "Doors"}) drawing->layers.push_back(doc::new_layer(name));
      f.app->session.current_document()->drawing = std::move(drawing);
    }
    std::vector<std::string> ran;
    f.app->services.ui_command = [&ran](AppState&, std::string_view id, const base::JsonValue& p) {
      ran.push_back(std::string(id) + " " + p.get().dump());
      return UiCommandResult{};
    };
    std::vector<std::vector<std::string>> frames;
    auto at = [&](ImVec2 pointer, bool down) {
      frame.next(pointer, down);
      ran.clear();
      f.frame();
      if (!ran.empty()) frames.push_back(ran);
    };
    auto idle = [&] {
      for (int i = 0; i < 30; ++i) at({-1, -1}, false);
    };
    f.frame();
    idle();
    const ImVec2 name = f.control(c.renamed, 0);
    for (bool down : {false, true, false, true, false}) at(name, down);
    ASSERT_TRUE(layer_manager_state(*f.app).rename) << c.renamed;
    at({-1, -1}, false);
    frame.next();
    ImGui::GetIO().AddInputCharacter('2');
    f.frame();
    idle();
    const ImVec2 toggle = f.control("On/Off", c.toggled_row);
    for (bool down : {false, true, false}) at(toggle, down);
    idle();
    EXPECT_EQ(frames, std::vector<std::vector<std::string>>{c.expected}) << c.renamed << " " << c.toggled_row;
  }
}

}  // namespace
}  // namespace quodra::ui
