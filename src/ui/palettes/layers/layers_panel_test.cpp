// The Layers panel and the layer drop-down rows drawn and clicked as a user does: which
// layer is current, which command a click runs, what a refusal shows.
#include "ui/palettes/layers/layers_panel.h"

#include <imgui.h>

#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/state/drawing_ptr.h"
#include "ui/palettes/layers/layer_rows.h"
#include "ui/palettes/panel_title.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// A drawing with the layers 0, Walls (red) and Doors (frozen), Walls current unless the
// test says otherwise.
engine::DrawingPtr three_layers(std::optional<std::string> clayer = "WALLS") {
  doc::Drawing d = doc::new_metric_drawing();
  doc::Layer walls = doc::new_layer("Walls");
  walls.color = doc::Color::index(1);
  doc::Layer doors = doc::new_layer("Doors");
  doors.frozen = true;
  d.layers = {doc::default_layer_zero(), walls, doors};
  // The default "WALLS" differs in case from the layer's own "Walls", so tests on this fixture
  // also cover the case-blind match. Passing nullopt removes the variable, which is not the same
  // as storing an empty text.
  if (clayer) doc::set_header_text(d.header, "CLAYER", *clayer);
  else doc::remove_header_var(d.header, "CLAYER");
  return std::make_shared<const doc::Drawing>(std::move(d));
}

TEST(LayerList, CurrentLayerIsFoundIgnoringAsciiCaseOnly) {
  struct Case {
    std::optional<std::string> clayer;
    std::string name;                  // the current layer name read
    std::optional<std::string> found;  // the entry it finds
  };
  for (const Case& c : {Case{"WALLS", "WALLS", "Walls"}, {"walls", "walls", "Walls"}, {std::nullopt, "0", "0"},
                        {"", "", std::nullopt}, {"Roof", "Roof", std::nullopt}}) {
    // The name is read back exactly as stored; only the lookup ignores case. A missing variable
    // reads as "0" and finds that layer, while a stored empty text stays empty and finds nothing.
    const engine::DrawingPtr d = three_layers(c.clayer);
    const std::vector<LayerListEntry> entries = layer_list(*d);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "Walls");  // table order, not sorted
    EXPECT_TRUE(entries[2].frozen);
    EXPECT_EQ(current_layer_name(*d), c.name);
    const LayerListEntry* e = find_layer_entry(entries, c.name);
    EXPECT_EQ(e ? std::optional(e->name) : std::nullopt, c.found) << c.name;
  }
  // Only ASCII letters fold: É and é are different names.
  const std::vector<LayerListEntry> accented{{"\xc3\x89tage"}};
  // The second bytes, 0x89 and 0xA9, differ by 0x20, the same distance as between ASCII capitals
  // and small letters. A fold that set that bit in every byte would wrongly match here; the lookup
  // below differs only in ASCII letters and must match.
  EXPECT_EQ(find_layer_entry(accented, "\xc3\xa9tage"), nullptr);
  EXPECT_NE(find_layer_entry(accented, "\xc3\x89TAGE"), nullptr);
}

TEST(LayerList, SwatchesShowByLayerAndByBlockAsColourSeven) {
  // The two inherited colours are compared with whatever colour 7 resolves to, so this test does
  // not fix the value of colour 7 itself.
  const Rgba seven = layer_swatch_rgba(doc::Color::index(7));
  EXPECT_EQ(layer_swatch_rgba(doc::Color::by_layer()), seven);
  EXPECT_EQ(layer_swatch_rgba(doc::Color::by_block()), seven);
  EXPECT_EQ(layer_swatch_rgba(doc::Color::index(1)), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(layer_swatch_rgba(doc::Color::rgb(1, 2, 3)), (Rgba{1, 2, 3, 255}));
}

// Frames of one toolkit context with the panel in a window, the pointer where the test
// puts it.
struct LayerPanelFrames {
  // Declared first, so it is constructed before the other members and destroyed after them.
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui = default_ui_state();
  LayersPanelState state;
  dock::ScreenRect region{0, 0, 400, 780};
  // Tests replace this to draw another widget with the same window and pointer handling. The
  // default captures this, so a copied fixture would still draw the original's panel.
  std::function<void()> body = [this] { show_layers_panel(*app, ui, state, region); };

  explicit LayerPanelFrames(bool with_drawing = true) {
    if (with_drawing) engine::add_document(app->session, three_layers(), "Layers", std::nullopt);
    // Set before the first draw, so the layer rows are already observed when the constructor
    // returns.
    ui.show_layer_list = true;
    draw();
  }
  // The default pointer position lies outside the window, which starts at the origin, so a plain
  // draw() hovers nothing.
  void draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    // Leaves only the newest frame's elements to search. Pointers from listed and on_row point
    // into this vector, so they must not be used after another draw.
    app->control.observed.clear();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1200, 800});
    ImGui::Begin("dock", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
  }
  // Needs a current document with a drawing; a fixture built with false must not call this, nor
  // layer or clayer, which go through it.
  const doc::Drawing& drawing() const { return *app->session.current_document()->drawing; }
  const doc::Layer& layer(std::string_view name) const {
    for (const doc::Layer& l : drawing().layers)
      if (l.name == name) return l;
    // Throwing makes a misspelt name fail the test at once. The match above is exact, so "WALLS"
    // does not find "Walls".
    throw std::logic_error("no such layer");
  }
  std::string clayer() const { return current_layer_name(drawing()); }
  std::vector<const ObservedElement*> listed(std::string_view label, std::string_view role = "button") const {
    std::vector<const ObservedElement*> out;
    // An empty role matches elements of every role.
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && (role.empty() || e.role == role)) out.push_back(&e);
    return out;
  }
  // The control `label` on the line of layer `layer`'s name (the first one without a layer).
  const ObservedElement* on_row(std::string_view label, std::string_view layer = {}) const {
    const auto found = listed(label);
    if (layer.empty()) return found.empty() ? nullptr : found.front();
    // A button carries no layer name, so its row is found by position: the last list item labelled
    // with the layer gives the line, and the button whose vertical centre is less than 4 points
    // away belongs to it. Centres are compared because a name and its buttons may differ in
    // height.
    const auto names = listed(layer, "listitem");
    if (names.empty()) return nullptr;
    for (const ObservedElement* e : found)
      if (std::abs((e->top + e->height / 2) - (names.back()->top + names.back()->height / 2)) < 4) return e;
    return nullptr;
  }
  // Pressed and let go on a control of the last frame, then one frame more.
  void click(const ObservedElement* e) {
    // A failed assertion here leaves only this helper; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(e);
    // Worked out before the first draw, which clears the elements e points into.
    const ImVec2 at{e->left + e->width / 2, e->top + e->height / 2};
    // The first frame only hovers, so the control is known to be under the pointer when the press
    // comes. The panel runs the command at the end of a frame, after its rows are drawn, so the
    // last frame is needed to observe the result.
    draw(at, false);
    draw(at, true);
    draw(at, false);
    draw();
  }
};

TEST(LayersPanel, TogglesAndNamesRunTheLayerCommands) {
  LayerPanelFrames f;
  ASSERT_EQ(f.clayer(), "WALLS");
  EXPECT_EQ(f.listed("Walls", "listitem").at(0)->selected, std::optional(true));
  EXPECT_EQ(f.listed("0", "listitem").at(0)->selected, std::optional(false));

  // The fixture starts with layer 0 on, Doors frozen and Walls unlocked, so each click must flip
  // its flag the other way.
  f.click(f.on_row("On/Off", "0"));
  EXPECT_FALSE(f.layer("0").on);
  f.click(f.on_row("Freeze/Thaw", "Doors"));
  EXPECT_FALSE(f.layer("Doors").frozen);
  f.click(f.on_row("Lock/Unlock", "Walls"));
  EXPECT_TRUE(f.layer("Walls").locked);

  // A click on a name changes only the current layer.
  const doc::Layer doors = f.layer("Doors");
  f.click(f.listed("Doors", "listitem").at(0));
  EXPECT_EQ(f.clayer(), "Doors");
  EXPECT_EQ(f.layer("Doors"), doors);
  EXPECT_EQ(f.listed("Doors", "listitem").at(0)->selected, std::optional(true));
  EXPECT_TRUE(f.state.refusal.empty());

  // Each click was one command: one undo takes back the last.
  ASSERT_TRUE(engine::run_command_handler(f.app->session, "u", nlohmann::json::object()));
  // The stored spelling "WALLS" comes back, and the lock from the click before stays, which shows
  // that choosing the name was one undo step of its own.
  EXPECT_EQ(f.clayer(), "WALLS");
  EXPECT_TRUE(f.layer("Walls").locked);
}

TEST(LayersPanel, ARefusedToggleChangesNothingAndSaysWhy) {
  LayerPanelFrames f;
  f.click(f.on_row("Freeze/Thaw", "Walls"));  // the current layer
  EXPECT_FALSE(f.layer("Walls").frozen);
  EXPECT_NE(f.state.refusal.find("cannot freeze the current layer"), std::string::npos) << f.state.refusal;
  // The text can be found because click ends with an extra frame; the frame that ran the command
  // had already drawn its fields.
  EXPECT_FALSE(f.listed(f.state.refusal, "text").empty());
  // The next command that succeeds takes the message away.
  f.click(f.on_row("On/Off", "Doors"));
  EXPECT_FALSE(f.layer("Doors").on);
  EXPECT_TRUE(f.state.refusal.empty());
  EXPECT_TRUE(f.listed("cannot freeze the current layer", "text").empty());
}

TEST(LayersPanel, ANamesContextMenuOffersTheOppositeStatesAndRunsTheChoice) {
  LayerPanelFrames f;
  const ObservedElement* doors = f.listed("Doors", "listitem").at(0);
  const ImVec2 at{doors->left + doors->width / 2, doors->top + doors->height / 2};
  f.draw(at);
  f.draw(at);
  // draw passes on the state of a single button, so the right one, index 1, is set directly. The
  // frames around it give the toolkit a hover, a press, a release and time to lay out the menu.
  ImGui::GetIO().MouseDown[1] = true;
  f.draw(at);
  ImGui::GetIO().MouseDown[1] = false;
  f.draw(at);
  f.draw(at);
  // Doors is on, frozen and unlocked, so the menu must offer to turn it off, thaw it and lock it.
  for (const char* entry :
       {"Set Current", "Turn Off Layer", "Thaw Layer", "Lock Layer", "Delete Layer", "Layer Properties Manager"})
    EXPECT_EQ(f.listed(entry, "menuitem").size(), 1u) << entry;
  f.click(f.listed("Thaw Layer", "menuitem").at(0));
  EXPECT_FALSE(f.layer("Doors").frozen);
  EXPECT_TRUE(f.listed("Thaw Layer", "menuitem").empty());
}

TEST(LayersPanel, ListToggleShowsAndHidesTheRows) {
  LayerPanelFrames f;
  // Each row has one such button, so the count is the number of rows drawn.
  EXPECT_EQ(f.listed("On/Off").size(), 3u);
  f.click(f.on_row("Hide Layer List"));
  EXPECT_FALSE(f.ui.show_layer_list);
  EXPECT_TRUE(f.listed("On/Off").empty());
  EXPECT_FALSE(f.listed("Show Layer List").empty());
  f.click(f.on_row("Show Layer List"));
  EXPECT_TRUE(f.ui.show_layer_list);
}

TEST(LayersPanel, ItemsAreSpacedByExactlyTheirGaps) {
  LayerPanelFrames f;
  const ObservedElement* tools = f.listed("Previous Layer").at(0);
  const ObservedElement* field = f.listed("Walls", "combobox").at(0);
  const ObservedElement* toggle = f.listed("Hide Layer List").at(0);
  const ObservedElement* row = f.on_row("On/Off", "0");
  ASSERT_TRUE(row);
  const auto bottom = [](const ObservedElement* e) { return e->top + e->height; };
  // The state field, as high as the current layer field, sits between its two gaps of 4.
  struct Gap {
    const char* between;
    float from, to, expected;
  };
  // The state field is not looked up but allowed for by height: with a field 20 points high, the
  // middle distance must be 4 + 20 + 4 = 28. Spacing added by the toolkit between items would show
  // up in these distances and fail the check.
  for (const Gap& g : {Gap{"tools, field", bottom(tools), field->top, 4},
                       {"field, toggle", bottom(field), toggle->top, 4 + field->height + 4},
                       {"toggle, first row", bottom(toggle), row->top, 2}})
    EXPECT_FLOAT_EQ(g.to - g.from, g.expected) << g.between;
}

TEST(LayersPanel, WithoutADrawingOnlyTheTitleAndToolsShow) {
  LayerPanelFrames f(false);
  for (const LayerTool& t : LAYER_TOOLS) EXPECT_EQ(f.listed(t.tip).size(), 1u) << t.tip;
  EXPECT_TRUE(f.listed("Show Layer List").empty());
  EXPECT_TRUE(f.listed("Hide Layer List").empty());
  EXPECT_TRUE(f.listed("On/Off").empty());
  // A catalog tool still runs, and its refusal shows once a drawing is open.
  f.click(f.on_row("Previous Layer"));
  // Read from the state, because the panel draws the message only when there is a drawing.
  EXPECT_FALSE(f.state.refusal.empty());
}

TEST(LayersPanel, CurrentLayerDropDownTogglesStaysOpenAndNamesClose) {
  LayerPanelFrames f;
  // With the panel's own list hidden, any "On/Off" button observed later belongs to the drop-down.
  f.ui.show_layer_list = false;
  f.draw();
  // Searches again on every call, since each draw discards the earlier elements. It finds the
  // field only while Walls is the layer shown.
  const auto field = [&] { return f.listed("Walls", "combobox").at(0); };
  ASSERT_TRUE(f.listed("On/Off").empty());
  f.click(field());
  ASSERT_EQ(f.listed("On/Off").size(), 3u);  // the drop-down's rows
  f.click(f.on_row("On/Off", "Doors"));
  EXPECT_FALSE(f.layer("Doors").on);
  EXPECT_EQ(f.listed("On/Off").size(), 3u);  // still open
  f.click(f.listed("0", "listitem").at(0));
  EXPECT_EQ(f.clayer(), "0");
  EXPECT_TRUE(f.listed("On/Off").empty());  // closed by the choice
  // A second click on the field closes what the first opened.
  f.click(f.listed("0", "combobox").at(0));
  ASSERT_EQ(f.listed("On/Off").size(), 3u);
  // ImGui closes a popup on a press outside it, so a field that opened its list on every click
  // would bring the rows straight back.
  f.click(f.listed("0", "combobox").at(0));
  EXPECT_TRUE(f.listed("On/Off").empty());
}

TEST(LayersPanel, ACurrentLayerThatIsNotInTheTableShowsAnEmptyField) {
  LayerPanelFrames f;
  engine::add_document(f.app->session, three_layers("Roof"), "Roofless", std::nullopt);
  f.draw();
  EXPECT_FALSE(f.listed("", "combobox").empty());
  for (const ObservedElement* e : f.listed("", "listitem")) EXPECT_NE(e->selected, std::optional(true));
}

TEST(LayersPanel, ASqueezedPanelStillScrollsThroughSixtyFourPointsSquare) {
  LayerPanelFrames f;
  const auto body = [&] {
    const auto found = f.listed("Layers", "panel");
    // Gives an empty rectangle when the panel was not observed, so the comparison fails instead of
    // indexing an empty list.
    return found.empty() ? dock::ScreenRect{} : dock::ScreenRect{found[0]->left, found[0]->top,
                                                                   found[0]->left + found[0]->width,
                                                                   found[0]->top + found[0]->height};
  };
  // 30 points wide and 10 high, so both sides are raised to 64 from the same corner: 10 + 64 = 74
  // and 20 + 64 = 84.
  f.region = {10, 20, 40, 30};
  f.draw();
  EXPECT_EQ(body(), (dock::ScreenRect{10, 20, 74, 84}));
  f.region = {10, 20, 310, 420};
  f.draw();
  EXPECT_EQ(body(), f.region) << "a roomy region is used as it is";
}

TEST(LayerDropDownRows, ClicksAppendTheirCallsInOrder) {
  LayerPanelFrames f;
  std::vector<RunWithArguments> pending;
  // Taken once and never refreshed, which stays correct because the clicks below only queue calls
  // and leave the drawing as it is.
  const std::vector<LayerListEntry> rows = layer_list(f.drawing());
  f.body = [&] { show_layer_drop_down_rows(*f.app, rows, "walls", pending); };
  f.draw();
  EXPECT_EQ(f.listed("Walls", "listitem").at(0)->selected, std::optional(true));
  f.click(f.on_row("On/Off", "Walls"));
  f.click(f.on_row("Freeze/Thaw", "Doors"));
  f.click(f.listed("Walls", "listitem").at(0));  // already current: still sent
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].id, "layer.set");
  // The call names the state wanted, not a flip: Walls is on, so its click asks for on = false.
  EXPECT_EQ(pending[0].params.get(), (nlohmann::json{{"name", "Walls"}, {"on", false}}));
  EXPECT_EQ(pending[1].params.get(), (nlohmann::json{{"name", "Doors"}, {"frozen", false}}));
  EXPECT_EQ(pending[2].id, "layer.current");
  EXPECT_EQ(pending[2].params.get(), (nlohmann::json{{"name", "Walls"}}));
  EXPECT_TRUE(f.layer("Walls").on);  // nothing ran
}

TEST(PanelTitle, TakesTheWholeWidthAndTwentySixPoints) {
  LayerPanelFrames f;
  dock::ScreenRect band;
  float below = 0;
  f.body = [&] {
    // Starting away from the window's corner shows that the band follows the cursor. From x = 20
    // in a window 1200 wide, just under 1180 points remain, hence the bound of 1000 below.
    ImGui::SetCursorScreenPos({20, 30});
    band = panel_title("Layers");
    below = ImGui::GetCursorScreenPos().y;
  };
  f.draw();
  EXPECT_EQ(band.min_x, 20);
  EXPECT_EQ(band.min_y, 30);
  EXPECT_EQ(band.height(), kPanelTitleHeight);
  EXPECT_GT(band.width(), 1000);
  EXPECT_GE(below, band.max_y);
}

}  // namespace
}  // namespace quodra::ui
