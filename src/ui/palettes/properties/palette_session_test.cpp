#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/properties_palette.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/shell/run_commands.h"
#include "ui/palettes/properties/selection_summary.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

struct PaletteFixture : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  void SetUp() override {
    engine::new_drawing_document(app->session, false);
    clear_row_refusal();
  }
  engine::DocumentSlot& doc() { return *app->session.current_document(); }
  doc::Handle add(doc::EntityKind k, doc::Color color = doc::Color::by_layer()) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::Common c = doc::default_common();
    c.color = color;
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  const doc::Entity& entity(doc::Handle h) { return **doc::entity_by_handle(*doc().drawing, h); }
  std::string last_history() { return app->session.history.empty() ? "" : app->session.history.back(); }

  // The palette drawn over the selection; the field of `row` clicked, its value selected
  // with Ctrl+A and replaced by `typed`, then Enter.
  void type_into_row(const char* row, const char* typed) {
    UiState ui;
    testing::PointerFrames f(*app, {1200, 800});
    f.body = [&] { show_properties_palette(*app, ui); };
    f.build();
    f.build();
    const ObservedElement* field = f.find(row, "field");
    ASSERT_NE(field, nullptr) << row;
    f.replace_text(*field, typed);
  }
};

TEST_F(PaletteFixture, HeaderNamesTheKindsInTheOrderTheyFirstOccur) {
  const doc::Handle l1 = add(doc::Line{}), c = add(doc::Circle{{}, 1}), l2 = add(doc::Line{});
  struct Case {
    std::vector<doc::Handle> selection;
    std::string header;
    std::size_t groups;
  };
  for (const Case& k : {Case{{}, "No selection", 0}, {{c}, "Circle", 1}, {{l1, l2}, "Line (2)", 1},
                        {{l1, c, l2}, "All (3)", 2}, {{doc::Handle{0xFFFFF}, c}, "Circle", 1}}) {
    const SelectionSummary s = summarise_selection(doc().drawing, k.selection);
    EXPECT_EQ(selection_header_text(s), k.header);
    ASSERT_EQ(s.groups.size(), k.groups);
    if (k.groups == 2) {
      EXPECT_EQ(s.groups[0], (SelectionGroup{"Line", {handle_text(l1), handle_text(l2)}}));
      EXPECT_EQ(s.groups[1], (SelectionGroup{"Circle", {handle_text(c)}}));
    }
  }
  // A first handle found nowhere: the rows below the header are not drawn.
  EXPECT_FALSE(summarise_selection(doc().drawing, {doc::Handle{0xFFFFF}, c}).first_found);
}

TEST_F(PaletteFixture, OneEditChangesEverySelectedObjectAndIsOneUndoStep) {
  const doc::Handle a = add(doc::Circle{{}, 1}, doc::Color::index(5)), b = add(doc::Circle{{5, 0, 0}, 1});
  const std::size_t steps = doc().undo.steps.size();
  PropertyEditSlots slots;
  slots.object_params = json{{"handles", {handle_text(a), handle_text(b)}}, {"color", "Red"}};
  apply_selection_edits(*app, slots, {}, 1, "Color");
  EXPECT_EQ(entity(a).common.color, doc::Color::index(1));
  EXPECT_EQ(entity(b).common.color, doc::Color::index(1));
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
  EXPECT_FALSE(row_refusal());
}

// A refused command and unreadable text are reported once, in the history, and nothing
// is added beside the row; a value no object takes is said nowhere else, so it is said
// beside its row.
TEST_F(PaletteFixture, RefusalsAreReportedInTheHistoryAndIgnoredValuesBesideTheRow) {
  const doc::Handle a = add(doc::Circle{{}, 1});
  PropertyEditSlots ignored;
  ignored.object_params = json{{"handles", {handle_text(a)}}, {"ltscale", -2}};
  apply_selection_edits(*app, ignored, {}, 7, "Linetype scale");
  EXPECT_EQ(entity(a).common.ltscale(), 1.0);
  ASSERT_TRUE(row_refusal());
  EXPECT_EQ(row_refusal()->row, "Linetype scale");
  keep_row_refusal_for(8);  // another selection: the message goes
  EXPECT_FALSE(row_refusal());

  PropertyEditSlots refused;
  refused.pending_command = CommandCall{"layer.current", json{{"name", "No such layer"}}};
  ASSERT_FALSE(run_command_from_ui_quietly(*app, refused.pending_command->id, refused.pending_command->params));
  apply_current_edits(*app, refused, 7, "Text height");
  EXPECT_FALSE(row_refusal()) << "the command runner reports a refusal itself";

  PropertyEditSlots typed;
  typed.invalid_text = " abc ";
  const doc::SharedDrawing before = doc().drawing;
  apply_current_edits(*app, typed, 7, "Text height");
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(last_history(), "Not a number or distance: abc");
  EXPECT_FALSE(row_refusal());
}

TEST_F(PaletteFixture, CurrentSettingChangesRunAsCommands) {
  PropertyEditSlots slots;
  slots.pending_command = CommandCall{"setvar", json{{"name", "CELTSCALE"}, {"value", 2.5}}};
  apply_current_edits(*app, slots, 1, "Linetype scale");
  EXPECT_FALSE(row_refusal());
  EXPECT_EQ(doc::header_real_or(doc().drawing->header, "CELTSCALE", 0), 2.5);
}

TEST_F(PaletteFixture, DrawsBothBodiesAndFollowsTheSelectionInTheSameFrame) {
  const doc::Handle a = add(doc::Circle{{}, 1}, doc::Color::index(5)), b = add(doc::Line{});
  testing::HeadlessFrame frame;
  UiState ui;
  const auto draw = [&] {
    ImGui::Begin("palette");
    show_properties_palette(*app, ui);
    ImGui::End();
  };
  draw();  // nothing selected: the current settings
  doc().selection = {a, b};
  frame.next();
  draw();
  const SelectionSummary& s = cached_selection_summary(doc().drawing, doc().selection);
  EXPECT_EQ(selection_header_text(s), "All (2)");
  EXPECT_FALSE(s.color.color);  // blue and ByLayer: *VARIES*
  EXPECT_EQ(s.layer, "0");
  doc().selection = {a};
  frame.next();
  draw();
  EXPECT_EQ(selection_header_text(cached_selection_summary(doc().drawing, doc().selection)), "Circle");
}

TEST_F(PaletteFixture, TheLineweightRowNamesDefaultInTheInterfaceLanguage) {
  const ScopedInterfaceLanguage german("de");
  doc::Common c = doc::default_common();
  c.lineweight = doc::Lineweight::default_weight();
  doc().selection = {*doc::add_entity(doc::drawing_make_mut(doc().drawing), doc::Space::model(), c, doc::Line{})};
  UiState ui;
  testing::PointerFrames f(*app);
  f.body = [&] {
    ImGui::Begin("palette");
    show_properties_palette(*app, ui);
    ImGui::End();
  };
  f.build();
  EXPECT_NE(f.find("Vorgabe", "value"), nullptr);
  EXPECT_EQ(f.find("Default", "value"), nullptr);
}

// The Color row's swatch shows what the objects show on screen: the layer's colour for
// ByLayer, and no swatch at all when they show different colours.
TEST_F(PaletteFixture, ColorRowSwatchFollowsTheShownColour) {
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  for (auto [name, aci] : {std::pair{"RED", 1}, std::pair{"GREEN", 3}}) {
    doc::Layer l = doc::new_layer(name);
    l.color = doc::Color::index(static_cast<std::uint8_t>(aci));
    d.layers.push_back(std::move(l));
  }
  const auto on = [&](const char* layer) {
    doc::Common c = doc::default_common();
    c.layer = layer;
    return *doc::add_entity(doc::drawing_make_mut(doc().drawing), doc::Space::model(), c, doc::Circle{{}, 1});
  };
  const doc::Handle red = on("RED"), green = on("GREEN");
  testing::HeadlessFrame frame;
  UiState ui;
  const auto painted = [&](std::vector<doc::Handle> selection, ImU32 colour) {
    doc().selection = std::move(selection);
    frame.next();
    ImGui::Begin("palette");
    show_properties_palette(*app, ui);
    const ImDrawList& list = *ImGui::GetWindowDrawList();
    const bool found = std::any_of(list.VtxBuffer.begin(), list.VtxBuffer.end(),
                                   [&](const ImDrawVert& v) { return v.col == colour; });
    ImGui::End();
    return found;
  };
  const ImU32 red_rgb = IM_COL32(255, 0, 0, 255), green_rgb = IM_COL32(0, 255, 0, 255);
  EXPECT_TRUE(painted({red}, red_rgb));
  EXPECT_FALSE(painted({red, green}, red_rgb));
  EXPECT_FALSE(painted({red, green}, green_rgb));
}

// A number row sends whatever reads as a number; what the circle cannot take comes back
// ignored and is said beside the row; text that reads as no number goes to the history.
TEST_F(PaletteFixture, NumberRowsSendEveryNumberAndTheEngineJudgesIt) {
  struct Case {
    const char* row;
    const char* typed;
    double radius, center_x;
    const char* beside;  // the message beside the row, or "" for none
  };
  for (const Case& c : {Case{"Radius", "-5", 5, 0, "Radius: that value can't be used here."},
                        Case{"Diameter", "0", 5, 0, "Diameter: that value can't be used here."},
                        Case{"Area", "-1", 5, 0, "Area: that value can't be used here."},
                        Case{"Radius", "7", 7, 0, ""}, Case{"Center X", "-5", 5, -5, ""},
                        Case{"Circumference", "abc", 5, 0, ""}}) {
    clear_row_refusal();
    const doc::Handle h = add(doc::Circle{{}, 5});
    doc().selection = {h};
    type_into_row(c.row, c.typed);
    const auto* circle = entity(h).kind.get_if<doc::Circle>();
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->radius, c.radius) << c.row << " " << c.typed;
    EXPECT_DOUBLE_EQ(circle->center.x, c.center_x) << c.row << " " << c.typed;
    EXPECT_EQ(row_refusal() ? row_refusal()->message : "", c.beside) << c.row << " " << c.typed;
    if (row_refusal()) {
      EXPECT_EQ(row_refusal()->row, c.row);
    }
  }
}

// A dimension's described rows name their fields by their labels, so that typing into
// one by its name sets that value.
TEST_F(PaletteFixture, DescribedFieldsAreNamedByTheirRows) {
  const auto made = engine::run_command_handler(app->session, "dimlinear",
                                                json{{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, -3}}});
  ASSERT_TRUE(made);
  const doc::Handle h = *doc::parse_hex_handle((*made)["handle"].get<std::string>());
  doc().selection = {h};
  type_into_row("Arrow size", "4");
  const auto* dim = entity(h).kind.get_if<doc::Dimension>();
  ASSERT_NE(dim, nullptr);
  ASSERT_TRUE(dim->overrides && dim->overrides->contains("arrowSize"));
  EXPECT_EQ(dim->overrides->at("arrowSize"), json(4.0));
}

// The custom scale takes only a positive number: zero or a negative one is called no
// number, as text is, and sends nothing.
TEST_F(PaletteFixture, CustomScaleRefusesZeroAndNegativeAsNoNumber) {
  doc::Viewport vp;
  vp.id = 2;
  vp.height = 1;
  vp.view_height = 100;
  struct Case {
    const char* typed;
    double view_height;  // afterwards
    const char* said;    // the history's new line, or ""
  };
  for (const Case& c : {Case{"0", 100, "Not a number or distance: 0"}, Case{"-2", 100, "Not a number or distance: -2"},
                        Case{"abc", 100, "Not a number or distance: abc"}, Case{"0.25", 4, ""}}) {
    clear_row_refusal();
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    const doc::Handle h = *doc::add_entity(d, doc::Space::paper("Layout1"), doc::default_common(), vp);
    doc().selection = {h};
    const std::size_t lines = app->session.history.size();
    type_into_row("Custom scale", c.typed);
    const auto* shown = entity(h).kind.get_if<doc::Viewport>();
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ(shown->view_height, c.view_height) << c.typed;
    EXPECT_FALSE(row_refusal()) << c.typed;
    // One line for the refusal and none from the command: it never ran.
    if (*c.said) {
      EXPECT_EQ(app->session.history.size(), lines + 1) << c.typed;
      EXPECT_EQ(last_history(), c.said);
    }
  }
}

}  // namespace
}  // namespace quodra::ui
