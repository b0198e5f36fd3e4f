/*
 * Tests both quick tools at three depths. Tables of cases check the functions that turn state into
 * engine arguments, titles, positions and angles; PointerFrames draws the filter's rows and clicks
 * in them; QuickApp gives the whole tools a real engine session with drawn objects. The last group
 * reads what the tools remember through quick_memory(), and begins a new frame before each further
 * call of a show function.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/look/translation.h"
#include "ui/palettes/quick/quick_memory.h"
#include "ui/palettes/quick/quick_pickers.h"
#include "ui/palettes/quick/quick_properties.h"
#include "ui/palettes/quick/quick_select.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

// The whole JSON object is compared, so a key that should have been left out fails a case as
// surely as a wrong value.
TEST(QuickSelect, OkSendsTheFilterTheDialogShows) {
  struct Case {
    const char* what;
    std::string type, property, op, value;
    bool selection, exclude, append;
    Json sent;
  };
  const Case cases[] = {
      {"all types, nothing more", "Multiple", "", "=", "", false, false, false, {{"applyTo", "drawing"}, {"mode", "new"}}},
      {"a number with blanks around it", "Circle", "radius", ">", " 2.5 ", true, false, false,
       {{"applyTo", "selection"}, {"mode", "new"}, {"type", "Circle"}, {"property", "radius"}, {"operator", ">"},
        {"value", 2.5}}},
      {"an empty value sends no test", "Line", "layer", "=", "  ", false, false, true,
       {{"applyTo", "drawing"}, {"mode", "append"}, {"type", "Line"}}},
      {"a wildcard with no value", "Multiple", "layer", "*", "", false, false, false,
       {{"applyTo", "drawing"}, {"mode", "new"}, {"property", "layer"}, {"operator", "*"}, {"value", ""}}},
      {"letters stay a text", "Multiple", "layer", "!=", "Walls", false, false, false,
       {{"applyTo", "drawing"}, {"mode", "new"}, {"property", "layer"}, {"operator", "!="}, {"value", "Walls"}}},
      {"an exponent is a number", "Multiple", "ltscale", "=", "1e3", false, false, false,
       {{"applyTo", "drawing"}, {"mode", "new"}, {"property", "ltscale"}, {"operator", "="}, {"value", 1000.0}}},
      {"not a number is null", "Multiple", "ltscale", "=", "NaN", false, false, false,
       {{"applyTo", "drawing"}, {"mode", "new"}, {"property", "ltscale"}, {"operator", "="}, {"value", nullptr}}},
      {"exclude wins over append", "Multiple", "", "=", "", false, true, true, {{"applyTo", "drawing"}, {"mode", "exclude"}}},
  };
  for (const Case& c : cases) {
    QuickSelectState s = default_quick_select_state();
    s.object_type = c.type, s.property = c.property, s.op = c.op, s.value = c.value;
    s.apply_to_selection = c.selection, s.exclude = c.exclude, s.append = c.append;
    EXPECT_EQ(quick_select_params(s), c.sent) << c.what;
  }
  QuickSelectState s = default_quick_select_state();
  // The default type is "Multiple", hence the null. The extra parentheses keep the commas inside
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(quick_select_info_params(s), (Json{{"applyTo", "drawing"}, {"type", nullptr}}));
  s.apply_to_selection = true, s.object_type = "Line";
  EXPECT_EQ(quick_select_info_params(s), (Json{{"applyTo", "selection"}, {"type", "Line"}}));
}

TEST(QuickSelect, ListsReadWhatTheEngineOffers) {
  QuickSelectState s = default_quick_select_state();
  // Good and faulty entries side by side: a missing or negative count reads as 0, an entry without
  // a type is dropped, and so is the property 7, which is not a string.
  const Json info = Json::parse(R"({"types": [{"type": "Line", "count": 12}, {"type": "Arc"}, {"count": 3},
                                              {"type": "Circle", "count": -1}],
                                    "properties": ["layer", 7, "plotStyle"]})");
  take_quick_select_info(s, &info);
  const std::vector<std::pair<std::string, std::uint64_t>> types = {{"Line", 12}, {"Arc", 0}, {"Circle", 0}};
  EXPECT_EQ(s.type_counts, types);
  EXPECT_EQ(s.properties, (std::vector<std::string>{"layer", "plotStyle"}));
  // Each entry pairs the text shown with the type stored. "Multiple" comes first, without a count.
  EXPECT_EQ(qs_type_entries(types), (std::vector<std::pair<std::string, std::string>>{
                                        {"Multiple", "Multiple"}, {"Line (12)", "Line"}, {"Arc (0)", "Arc"},
                                        {"Circle (0)", "Circle"}}));
  // nlohmann stores a parsed 12 as an unsigned number but an std::int64_t as a signed one, and
  // both kinds must be read as counts.
  const Json signed_count = {{"types", {{{"type", "Ellipse"}, {"count", std::int64_t{3}}}}}};
  take_quick_select_info(s, &signed_count);
  EXPECT_EQ(s.type_counts, (std::vector<std::pair<std::string, std::uint64_t>>{{"Ellipse", 3}}));
  take_quick_select_info(s, nullptr);  // a refusal: only "Multiple" and no properties are left
  // The optional must hold an empty list. An unset one would compare unequal here, and in the
  // dialog would ask the engine again on every frame.
  EXPECT_EQ(s.type_counts, (std::vector<std::pair<std::string, std::uint64_t>>{}));
  EXPECT_TRUE(s.properties.empty());

  for (const auto& [symbol, label] : std::vector<std::pair<std::string, std::string>>{
           {"!=", "<> Not Equal"}, {"*", "* Wildcard Match"}, {"~", "= Equals"}, {"", "= Equals"}})
    EXPECT_EQ(quick_select_operator_label(symbol), label) << symbol;

  doc::Drawing d = doc::new_drawing();
  s.property = "color";
  EXPECT_EQ(quick_select_suggestions(s, &d).size(), 9u);
  s.property = "layer";
  std::vector<std::string> layers;
  for (const doc::Layer& l : d.layers) layers.push_back(l.name);
  EXPECT_EQ(quick_select_suggestions(s, &d), layers);
  // Layer names come from the drawing, so without one there is nothing to offer; a lineweight has
  // no list even with a drawing.
  EXPECT_TRUE(quick_select_suggestions(s, nullptr).empty());
  s.property = "lineweight";
  EXPECT_TRUE(quick_select_suggestions(s, &d).empty());
}

TEST(QuickProperties, LinetypeListKeepsByLayerAndByBlockOnce) {
  // Names are compared with their case: "BYLAYER" is an entry of its own beside "ByLayer", while
  // the two that are already in the input do not appear a second time.
  const std::vector<std::string> names = {"ByLayer", "ByBlock", "Continuous", "BYLAYER"};
  EXPECT_EQ(qp_linetype_entries(names), (std::vector<std::string>{"ByLayer", "ByBlock", "Continuous", "BYLAYER"}));
}

doc::Entity entity(doc::EntityKind kind, std::string layer = "0", doc::Color color = doc::Color::by_layer()) {
  doc::Entity e;
  e.kind = std::move(kind);
  e.common.layer = std::move(layer);
  e.common.color = color;
  return e;
}

TEST(QuickProperties, TitleAndCommonValuesOfTheSelection) {
  const doc::Entity line = entity(doc::Line{}), line_a = entity(doc::Line{}, "A"), line_lower = entity(doc::Line{}, "a"),
                    circle = entity(doc::Circle{}, "0", doc::Color::index(1));
  struct Case {
    std::vector<const doc::Entity*> objects;
    std::string title, layer;
    std::optional<doc::Color> color;
  };
  // Three pointers to one line count as three objects. A line and a circle share the layer "0" but
  // not the colour, and layers "A" and "a" vary because the text must match exactly. No objects
  // give empty texts and no colour.
  const Case cases[] = {
      {{&line}, "Line", "0", doc::Color::by_layer()},
      {{&line, &line, &line}, "Line (3)", "0", doc::Color::by_layer()},
      {{&line, &circle}, "All (2)", "0", std::nullopt},
      {{&line_a, &line_lower}, "Line (2)", "*VARIES*", doc::Color::by_layer()},
      {{}, "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quick_properties_title(c.objects), c.title) << c.title;
    EXPECT_EQ(common_text_property(c.objects, entity_layer_name), c.layer) << c.title;
    EXPECT_EQ(common_color(c.objects), c.color) << c.title;
  }
}

TEST(QuickProperties, OpensBesideThePointerInsideTheCanvas) {
  using P = std::array<float, 2>;
  const std::array<float, 4> canvas = {100, 50, 1000, 700};  // right 1100, bottom 750
  struct Case {
    std::optional<std::array<float, 4>> canvas;
    std::optional<P> pointer;
    P at;
  };
  // The corner lies 28 points right of and below the pointer: 200 + 28 = 228. It stays at least
  // 270 points from the right edge and 200 from the bottom, so 1090 gives 1100 - 270 = 830 and 740
  // gives 750 - 200 = 550. The centre (600, 400) gives (628, 428). In the small canvas 200 - 270
  // is negative, so the left edge decides.
  const Case cases[] = {
      {canvas, P{200, 100}, P{228, 128}},
      {canvas, P{1090, 740}, P{830, 550}},          // limited from the right and bottom edges
      {canvas, P{50, 20}, P{628, 428}},             // outside: beside the centre
      {canvas, std::nullopt, P{628, 428}},
      {std::array<float, 4>{0, 0, 200, 100}, P{10, 10}, P{0, 0}},  // a small canvas: its corner wins
      {std::nullopt, P{10, 10}, P{38, 38}},         // no canvas known: 800 by 600
  };
  for (const Case& c : cases) EXPECT_EQ(quick_properties_position(c.canvas, c.pointer), c.at);
}

TEST(QuickProperties, RotationsFollowTheDrawingsAngleFrame) {
  const double pi = std::numbers::pi;
  struct Case {
    double typed;
    engine::AngleSettings angles;
    double sent;
  };
  // The second setting is the base angle in radians, the third is true for clockwise. Clockwise
  // turns 90 into -90, which is 270 in [0, 360); a base of pi / 2 adds 90 and gives 180; -30 wraps
  // to 330.
  const Case cases[] = {
      {90, {0, 0, false}, 90}, {90, {0, 0, true}, 270}, {90, {0, pi / 2, false}, 180}, {-30, {0, 0, false}, 330},
  };
  for (const Case& c : cases) EXPECT_NEAR(absolute_rotation(c.typed, c.angles).get().get<double>(), c.sent, 1e-9);
  EXPECT_TRUE(absolute_rotation(std::numeric_limits<double>::infinity(), {}).get().is_null());
  // The way back: absolute 90 less a base of 90 is 0, and clockwise it reads as -90, thus 270.
  EXPECT_NEAR(relative_rotation_degrees(pi / 2, {0, pi / 2, false}), 0, 1e-9);
  EXPECT_NEAR(relative_rotation_degrees(pi / 2, {0, 0, true}), 270, 1e-9);

  const std::vector<std::string> handles = {"1F", "20"};
  // Only "rotation" is converted, here from a clockwise 90 to 270; the layer below passes through
  // the same settings unchanged.
  EXPECT_EQ(quick_properties_params(handles, {"rotation", Json(90)}, {0, 0, true}).get(),
            (Json{{"handles", handles}, {"rotation", 270.0}}));
  EXPECT_EQ(quick_properties_params(handles, {"layer", Json("A")}, {0, 0, true}).get(),
            (Json{{"handles", handles}, {"layer", "A"}}));
}

TEST(QuickSelect, AValueSuggestionIsPickedFromItsMenu) {
  auto app = new_app_state(engine::new_session());
  const doc::Drawing d = doc::new_drawing();
  QuickSelectState s = default_quick_select_state();
  s.property = "color";
  testing::PointerFrames f(*app);
  // The body runs in every build and works on the local `s`, so the test can read the picked value
  // directly.
  f.body = [&] {
    if (ImGui::BeginTable("qs", 2)) {
      ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
      ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
      quick_select_rows(s, false, Rgba{}, &d);
      ImGui::EndTable();
    }
  };
  f.build();
  f.build();  // the table settles its column widths in the first frame
  const ObservedElement* menu = f.find("Value list", "button");
  ASSERT_NE(menu, nullptr);
  f.click(testing::element_centre(*menu));
  // The entries exist only while the open popup is drawn, so a frame is built before looking for
  // them.
  f.build();
  const ObservedElement* red = f.find("Red", "button");
  ASSERT_NE(red, nullptr) << "the menu lists the colours";
  f.click(testing::element_centre(*red));
  EXPECT_EQ(s.value, "Red") << "a click on the entry lands inside the menu";
  EXPECT_EQ(f.find("Red", "button"), nullptr) << "the choice closes the menu";
}

TEST(QuickSelect, PropertiesAreListedByTheirCaptions) {
  auto app = new_app_state(engine::new_session());
  QuickSelectState s = default_quick_select_state();
  s.properties = {"plotStyle", "centerX", "ltscale"};
  testing::PointerFrames f(*app);
  f.body = [&] {
    if (ImGui::BeginTable("qs", 2)) {
      quick_select_rows(s, false, Rgba{}, nullptr);
      ImGui::EndTable();
    }
  };
  // Builds a new frame before reading, so the captions follow the language in force at the call.
  auto items = [&] {
    f.build();
    std::vector<std::string> labels;
    for (const ObservedElement& e : f.listed("listitem")) labels.push_back(e.label);
    return labels;
  };
  EXPECT_EQ(items(), (std::vector<std::string>{"Plot Style", "Center X", "Ltscale"}));
  // In force until the end of the test. "Ltscale" reads the same in both languages.
  ScopedInterfaceLanguage german("de");
  EXPECT_EQ(items(), (std::vector<std::string>{"Plotstil", "Mittelpunkt X", "Ltscale"}));
}

// A session holding one line and two circles, with a frame already begun when the constructor
// ends, so a test can call a show function at once.
struct QuickApp {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  testing::HeadlessFrame frame;
  QuickApp() {
    engine::new_drawing_document(app->session, true);
    EXPECT_TRUE(engine::submit_typed_line(app->session, "LINE 0,0 10,10 "));
    EXPECT_TRUE(engine::submit_typed_line(app->session, "CIRCLE 0,0 4"));
    EXPECT_TRUE(engine::submit_typed_line(app->session, "CIRCLE 5,0 2"));
  }
  engine::DocumentSlot& doc() { return *app->session.current_document(); }
  // In the order of the model, where the line comes first; a test below relies on it when it
  // selects front().
  std::vector<doc::Handle> handles() {
    std::vector<doc::Handle> out;
    doc().drawing->model.for_each([&](const doc::Entity& e) { out.push_back(e.handle); });
    return out;
  }
};

TEST(QuickTools, QuickSelectAsksTheEngineAgainOnlyWhenItsKeyChanges) {
  QuickApp q;
  bool open = true;
  show_quick_select(*q.app, q.ui, open);
  QuickSelectState& s = quick_memory().select;
  using Types = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(s.type_counts, (Types{{"Circle", 2}, {"Line", 1}}));
  EXPECT_TRUE(open);

  // The scope turns to the selection: the next frame counts only what is selected.
  q.doc().selection = {q.handles().front()};
  q.frame.next();
  show_quick_select(*q.app, q.ui, open);
  EXPECT_EQ(s.type_counts, (Types{{"Circle", 2}, {"Line", 1}})) << "the selection alone is not part of the key";
  s.apply_to_selection = true;
  q.frame.next();
  show_quick_select(*q.app, q.ui, open);
  EXPECT_EQ(s.type_counts, (Types{{"Line", 1}}));

  // An edit of the drawing makes a new drawing, which is asked about anew.
  s.apply_to_selection = false;
  EXPECT_TRUE(engine::submit_typed_line(q.app->session, "CIRCLE 9,9 1"));
  q.frame.next();
  show_quick_select(*q.app, q.ui, open);
  EXPECT_EQ(s.type_counts, (Types{{"Circle", 3}, {"Line", 1}}));
}

TEST(QuickTools, QuickPropertiesShowsOnlyWhileWantedAndForgetsItsPlace) {
  QuickApp q;
  q.app->session.settings.qpmode = true;
  QuickPropertiesState& state = quick_memory().properties;
  show_quick_properties(*q.app, q.ui);
  EXPECT_TRUE(state.handles.empty()) << "nothing selected";
  // No object has this handle, so the selection is not empty and yet yields nothing to show.
  q.doc().selection = {doc::Handle{0xFFFFF}};
  q.frame.next({300, 200});
  show_quick_properties(*q.app, q.ui);
  EXPECT_TRUE(state.handles.empty()) << "no selected object found: nothing shown, nothing kept";

  q.doc().selection = q.handles();
  q.frame.next({300, 200});
  show_quick_properties(*q.app, q.ui);
  ASSERT_EQ(state.handles, q.doc().selection);
  const auto placed = state.position;
  // The pointer has moved, yet the place belongs to the selected handles and not to the pointer.
  q.frame.next({600, 400});
  show_quick_properties(*q.app, q.ui);
  EXPECT_EQ(state.position, placed) << "the same selection keeps its place";

  for (auto hide : std::initializer_list<std::function<void()>>{
           [&] { q.ui.dialog = "qselect"; }, [&] { q.app->session.settings.qpmode = false; },
           [&] { q.app->flags.start_tab = true; }}) {
    // Undoes the condition of the pass before, so each pass hides the window for one reason alone.
    q.ui.dialog.reset(), q.app->session.settings.qpmode = true, q.app->flags.start_tab = false;
    hide();
    q.frame.next();
    show_quick_properties(*q.app, q.ui);
    EXPECT_TRUE(state.handles.empty());
  }
}

}  // namespace
}  // namespace quodra::ui
