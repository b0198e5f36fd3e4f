/*
 * Exercises the block dialogs from two sides: some tests call the functions behind a dialog on its
 * record, others draw the dialog in simulated frames, find the elements it listed and click them.
 * The shared fixture opens a new drawing, and its helpers put blocks straight into the drawing
 * without running a command. Results are read back from the records, the listed elements or the
 * drawing itself. Where a frame is needed, it has to be built before an element is looked up,
 * because drawing is what fills the list.
 */
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/dialogs/blocks/block_dialog_widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numbers>
#include <tuple>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/frame/interface_commands.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/page_command.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

// A session over a new drawing whose blocks are given by name; each block holds a line
// and, when asked, an attribute definition.
struct BlockDialogsTest : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  void SetUp() override { engine::new_drawing_document(app->session, true); }
  // edit() gives a drawing that may be changed, drawing() a read-only view of the one the slot
  // holds now. Both dereference the current document, so they need the one SetUp opens.
  doc::Drawing& edit() { return doc::drawing_make_mut(app->session.current_document()->drawing); }
  const doc::Drawing& drawing() { return *app->session.current_document()->drawing; }
  // The map key is the name exactly as given, so "DOOR" and "door" become two blocks, while the
  // same spelling again replaces the first. `length` sets the width of the block's picture, and a
  // leading '*' marks the block anonymous.
  void add_block(const std::string& name, bool with_attribute = false, double length = 2) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.anonymous = name.starts_with('*');
    doc::Drawing& d = edit();
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                     doc::Line{{0, 0, 0}, {length, 0, 0}}});
    if (with_attribute) {
      doc::AttDef def;
      def.tag = "TAG";
      def.prompt = "Tag value";
      def.text.value = "default";
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), def});
    }
    // Stored definitions are shared and const. Changing one later means copying it, editing the
    // copy and putting a new pointer in the map, as the helper below does.
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  // DOOR, with the attribute definitions TAG and W.
  void add_block_with_two_attributes() {
    add_block("DOOR", true);
    doc::Drawing& d = edit();
    doc::BlockDefinition door = *d.blocks["DOOR"];
    doc::AttDef w;
    w.tag = "W";
    doc::store_upsert_entity(door.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), w});
    d.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
  }
};

// The two lists differ in order as well as content. Definable names compare by lower-case form, so
// "b" falls between "A" and "C". Insertable names come in byte order: capitals first, then "b",
// then the accented names, where the bytes C3 89 of the capital precede C3 A9 of the small letter.
TEST_F(BlockDialogsTest, BlockListsLeaveOutWhatEachDialogCannotShow) {
  for (const char* n : {"b", "A", "C", "*U1", "X|ref", "\u00c9zz", "\u00e9aa"}) add_block(n);
  doc::BlockDefinition xref = doc::new_block_definition("EXT");
  // A bar in the name does not drop a block from either list, as "X|ref" shows; EXT is missing
  // from the definable names because its xref_path is set.
  xref.xref_path = "ext.dxf";
  edit().blocks["EXT"] = std::make_shared<const doc::BlockDefinition>(std::move(xref));
  EXPECT_EQ(definable_block_names(&drawing()), (std::vector<std::string>{"A", "b", "C", "X|ref", "\u00e9aa", "\u00c9zz"}));
  EXPECT_EQ(insertable_block_names(drawing()),
            (std::vector<std::string>{"A", "C", "EXT", "X|ref", "b", "\u00c9zz", "\u00e9aa"}));
  EXPECT_TRUE(definable_block_names(nullptr).empty());
}

// Follows one record through a load, a second call under the same name, a switch to another block
// and back, and then the parameters made from it. `loaded_from` is what tells a new match from one
// already copied.
TEST_F(BlockDialogsTest, BlockDefinitionLoadsAMatchingBlockOnceAndSendsTheTypedName) {
  add_block("DOOR");
  add_block("WINDOW");
  {
    doc::Drawing& d = edit();
    doc::BlockDefinition door = *d.blocks["DOOR"];
    door.base_point = {3, 4, 0};
    door.description = "a door";
    door.units = 4;
    door.explodable = false;
    d.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
  }
  std::optional<BlockDefinitionDialogState> s = new_block_definition_state(*app);
  ASSERT_TRUE(s);
  const std::vector<std::string> names = definable_block_names(&drawing());
  // The name is trimmed and compared without regard to case, and `loaded_from` takes the block's
  // own spelling: "  door " gives "DOOR".
  s->name = "  door ";
  load_matching_block(*s, &drawing(), names);
  EXPECT_EQ(s->loaded_from, "DOOR");
  EXPECT_EQ(s->base_x, 3);
  EXPECT_EQ(s->description, "a door");
  EXPECT_EQ(s->unit, 4);
  EXPECT_FALSE(s->explodable);
  // Later edits stay until another block is named; naming the first again reloads it.
  s->description = "edited";
  load_matching_block(*s, &drawing(), names);
  EXPECT_EQ(s->description, "edited");
  // WINDOW has no description, so the edited text must give way to an empty one: empty settings
  // are copied like others.
  s->name = "window";
  load_matching_block(*s, &drawing(), names);
  EXPECT_EQ(s->description, "");
  s->name = "DOOR";
  load_matching_block(*s, &drawing(), names);
  EXPECT_EQ(s->description, "a door");

  s->name = "  door ";
  s->handles = {doc::Handle{0x2a}, doc::Handle{0x1F0}};
  // JSON has no NaN, so this coordinate must arrive as null while the 3 beside it stays a number.
  s->base_y = std::nan("");
  const Json p = block_definition_params(*s);
  // The trimmed name goes out as typed, not as the matching block spells it. Handles become
  // upper-case hexadecimal without leading zeros: 0x2a gives "2A". `keep` still has its default of
  // 1, which is sent as "convert".
  EXPECT_EQ(p["name"], "door");
  EXPECT_EQ(p["handles"], Json::array({"2A", "1F0"}));
  EXPECT_EQ(p["base"], Json::array({3.0, nullptr}));
  EXPECT_EQ(p["keep"], "convert");
  EXPECT_EQ(p["units"], 4);
}

// Codes 0 to 24 are accepted. 4 is kept, while 25, -1, a text value and a missing variable all
// give 0.
TEST_F(BlockDialogsTest, BlockUnitFollowsInsunitsWhenInRange) {
  struct Case {
    std::optional<doc::HeaderValue> insunits;
    int unit;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{doc::HeaderValue(std::int64_t{4}), 4},
                        Case{doc::HeaderValue(std::int64_t{25}), 0}, Case{doc::HeaderValue(std::int64_t{-1}), 0},
                        Case{doc::HeaderValue(std::string("x")), 0}}) {
    // The cases share one drawing, so the variable is set or removed explicitly each time and no
    // case depends on what was there before.
    if (c.insunits) doc::set_header_var(edit().header, "INSUNITS", *c.insunits);
    else doc::remove_header_var(edit().header, "INSUNITS");
    EXPECT_EQ(new_block_definition_state(*app)->unit, c.unit);
  }
}

// Goes through the three outcomes of OK in turn: a blank name, a name the command refuses, and a
// valid one. The record has to survive the first two, since the same one is filled in further and
// sent again.
TEST_F(BlockDialogsTest, OkMakesTheBlockAndARefusalStaysInTheRecord) {
  auto line = engine::run_command_handler(app->session, "line", Json{{"points", Json::array({Json::array({0, 0}), Json::array({5, 0})})}});
  ASSERT_TRUE(line) << line.error().text();
  ASSERT_TRUE(prepare_block_dialog(*app, "block"));
  // The reference points into the optional that prepare_block_dialog has just filled. It holds
  // only while that record is neither reset nor made anew.
  BlockDefinitionDialogState& s = *block_dialogs(*app).definition;
  s.name = " ";
  EXPECT_FALSE(create_block_from_dialog(*app));  // blank: nothing runs
  s.name = "bad<name";
  EXPECT_FALSE(create_block_from_dialog(*app));
  ASSERT_TRUE(block_dialogs(*app).definition->error);
  s.name = "Made";
  s.handles = engine::selection_handles(app->session);
  // When nothing is selected, the handles come from model space, so the block still gets the line
  // drawn above.
  if (s.handles.empty()) drawing().model.for_each([&](const doc::Entity& e) { s.handles.push_back(e.handle); });
  EXPECT_TRUE(create_block_from_dialog(*app));
  // The block was made as "Made"; finding it as "MADE" shows that this lookup ignores case.
  EXPECT_TRUE(doc::block_by_name(drawing(), "MADE"));
}

// Resets the same record repeatedly while the header variables change between the calls. Values
// left by an earlier reset must therefore give way to the new settings, whereas the justification
// must stay.
TEST_F(BlockDialogsTest, AttributeDialogOpensFromTheDrawingsSettings) {
  AttributeDialogState s;
  s.justify = "MC";
  reset_attribute_dialog(s, &drawing());
  EXPECT_EQ(attribute_mode_word(s), 16);  // no AFLAGS: only Lock position
  EXPECT_EQ(s.justify, "MC");             // kept between openings
  doc::set_header_var(edit().header, "AFLAGS", std::int64_t{0});
  doc::set_header_var(edit().header, "TEXTSIZE", 2.5);
  reset_attribute_dialog(s, &drawing());
  EXPECT_EQ(attribute_mode_word(s), 0);
  EXPECT_EQ(s.height, 2.5);
  // With TEXTSIZE gone the height returns to 0.2, not to the 2.5 that the previous reset left in
  // the record.
  doc::remove_header_var(edit().header, "TEXTSIZE");
  reset_attribute_dialog(s, &drawing());
  EXPECT_EQ(s.height, 0.2);
  doc::TextStyle tall;
  tall.name = "Tall";
  // A style with a height of its own supplies the text height: 4 here, in place of the 0.2
  // fallback.
  tall.height = 4;
  edit().text_styles.push_back(tall);
  doc::set_header_var(edit().header, "TEXTSTYLE", std::string("tall"));
  reset_attribute_dialog(s, &drawing());
  EXPECT_EQ(s.style, "tall");  // as TEXTSTYLE spells it; only the height lookup ignores case
  EXPECT_EQ(s.height, 4.0);
  doc::set_header_var(edit().header, "TEXTSTYLE", std::string("Standard"));

  // The tag is trimmed, but the prompt keeps its leading blanks because they are part of the text
  // shown to the user. The NaN width turns into null, as in the block parameters.
  s.tag = "  ROOM ";
  s.prompt = "  Room";
  s.width = std::nan("");
  const Json p = attdef_params(s);
  EXPECT_EQ(p["tag"], "ROOM");
  EXPECT_EQ(p["prompt"], "  Room");
  EXPECT_TRUE(p["width"].is_null());
}

TEST_F(BlockDialogsTest, AttdefOkChangesAflagsAndRefusesABlankTag) {
  AttributeDialogState& s = block_dialogs(*app).attribute;
  reset_attribute_dialog(s, &drawing());
  EXPECT_FALSE(apply_attribute_definition(*app));
  EXPECT_EQ(s.error, "Enter a tag.");
  s.tag = "ROOM";
  s.invisible = true;
  // With on-screen placement off, OK uses the record's coordinates, so the definition is already
  // in model space when the call returns.
  s.specify_on_screen = false;
  s.insert_x = 2;
  ASSERT_TRUE(apply_attribute_definition(*app)) << s.error.value_or("");
  // Invisible adds 1 to the 16 of Lock position, which makes 17. The fallback of 16 differs from
  // that, so a missing AFLAGS cannot pass for a written one.
  EXPECT_EQ(doc::header_int_or(drawing().header, "AFLAGS", 16), 17);
  bool found = false;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const doc::AttDef* a = e.kind.get_if<doc::AttDef>()) found = a->tag == "ROOM" && a->invisible;
  });
  EXPECT_TRUE(found);
}

TEST_F(BlockDialogsTest, AttdefTakesTheHeightOfAStyleChosenInTheDialog) {
  doc::TextStyle fixed;
  fixed.name = "Titles";
  fixed.height = 3;
  edit().text_styles.push_back(fixed);
  AttributeDialogState& s = block_dialogs(*app).attribute;
  reset_attribute_dialog(s, &drawing());
  EXPECT_NE(s.height, 3.0);  // TEXTSTYLE names another style
  s.style = "Titles";  // picked from the list after the dialog opened
  UiState ui;
  bool open = true;
  {
    // Assigning `style` changes just the name. The fixed height is looked up while the dialog is
    // drawn, so one frame has to run before the parameters are read; attdef_params sees no drawing
    // and could not find the height itself.
    testing::HeadlessFrame frame;
    attribute_definition_dialog(*app, ui, open);
  }
  EXPECT_TRUE(open);
  EXPECT_EQ(attdef_params(s)["height"], 3.0);
}

// A row gives the justification and the multiple-lines flag, then the expected state of the three
// fields. Boundary width is usable only in the multiple-lines row, and Align switches the text
// height off.
TEST_F(BlockDialogsTest, AttdefTextSettingsFollowTheJustificationAndMultipleLines) {
  struct Case {
    std::string justify;
    bool multiline, height, rotation, width;
  };
  AttributeDialogState& s = block_dialogs(*app).attribute;
  UiState ui;
  bool open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { attribute_definition_dialog(*app, ui, open); };
  for (const Case& c : std::vector<Case>{
           {"A", false, false, true, false},
           {"F", false, true, true, false},
           {"MC", false, true, true, false},
           {"L", true, true, true, true},
       }) {
    // The reset keeps the justification from the previous case, so it is assigned afterwards
    // together with the multiple-lines flag.
    reset_attribute_dialog(s, &drawing());
    s.justify = c.justify;
    s.multiline = c.multiline;
    f.build();
    for (const auto& [label, on] : {std::pair{"Text height", c.height}, {"Rotation", c.rotation},
                                    {"Boundary width", c.width}}) {
      const ObservedElement* e = f.find(label, "field");
      ASSERT_NE(e, nullptr) << label;
      EXPECT_EQ(e->enabled, on) << c.justify << " " << label;
    }
    // The tag is empty after the reset: OK can still be pressed, to be told "Enter a tag.".
    const ObservedElement* ok = f.find("OK", "button");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->enabled);
  }
}

// The attribute and text-settings grids keep their cells 6 points apart down, the
// insertion point's 4.
TEST_F(BlockDialogsTest, AttdefGridsSpaceTheirRows) {
  AttributeDialogState& s = block_dialogs(*app).attribute;
  reset_attribute_dialog(s, &drawing());
  UiState ui;
  bool open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { attribute_definition_dialog(*app, ui, open); };
  f.build();
  // ImGui fits windows and columns to the contents measured in the frame before, so positions are
  // read after a second frame.
  f.build();
  for (const auto& [upper, lower, role, gap] :
       {std::tuple{"Tag", "Prompt", "textbox", 6.0f}, {"Prompt", "Default", "textbox", 6.0f},
        {"Text height", "Rotation", "field", 6.0f}, {"Rotation", "Boundary width", "field", 6.0f},
        {"X", "Y", "field", 4.0f}}) {
    const ObservedElement* a = f.find(upper, role);
    const ObservedElement* b = f.find(lower, role);
    ASSERT_TRUE(a && b) << upper;
    // The distance between two tops is the upper field's height plus the gap: a field 20 points
    // high with a gap of 6 puts the next one 26 lower. Half a point is allowed for rounding.
    EXPECT_NEAR(b->top - a->top, a->height + gap, 0.5) << upper;
  }
}

// Multiple-line attributes take neither Fit nor Align: ticking "Multiple lines" turns
// them into Left, which gives Rotation back; other justifications stay.
TEST_F(BlockDialogsTest, AttdefMultipleLinesTurnsAlignAndFitIntoLeft) {
  AttributeDialogState& s = block_dialogs(*app).attribute;
  UiState ui;
  bool open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { attribute_definition_dialog(*app, ui, open); };
  for (const auto& [before, after] : {std::pair{"A", "L"}, {"F", "L"}, {"MC", "MC"}}) {
    reset_attribute_dialog(s, &drawing());
    s.justify = before;
    // The box has to start unticked, because the click below toggles it: starting ticked, it would
    // end up off and the justification would not be converted.
    s.multiline = false;
    f.build();
    f.build();
    const ObservedElement* box = f.find("Multiple lines");
    ASSERT_NE(box, nullptr);
    f.click(testing::element_centre(*box));
    ASSERT_TRUE(s.multiline) << before;
    EXPECT_EQ(s.justify, after) << before;
    f.build();
    const ObservedElement* rotation = f.find("Rotation", "field");
    ASSERT_NE(rotation, nullptr);
    EXPECT_TRUE(rotation->enabled) << before;
  }
}

// An open dialog that finds no drawing closes without drawing anything.
TEST_F(BlockDialogsTest, AttdefDialogClosesWithoutADrawing) {
  // This session gets no new_drawing_document call, unlike the fixture's, so the dialog has no
  // drawing to work on. It reports that by clearing `open`.
  auto none = new_app_state(engine::new_session());
  UiState ui;
  bool open = true;
  {
    testing::HeadlessFrame frame;
    attribute_definition_dialog(*none, ui, open);
  }
  EXPECT_FALSE(open);
}

// Both attribute dialogs are wider than a window's usual first size; they open showing
// every control they list, the Move buttons in the order dialog's button row and both columns of the
// definition dialog, and no empty space under their buttons.
TEST_F(BlockDialogsTest, AttributeDialogsOpenWideEnoughForTheirControls) {
  add_block("DOOR", true);
  ASSERT_TRUE(engine::run_command_handler(app->session, "bedit", Json{{"name", "DOOR"}}));
  AttributeDialogState& s = block_dialogs(*app).attribute;
  // The rows are written by hand, without prepare_block_dialog, so the list shows a W that DOOR
  // does not define. That suffices here, since only the layout is measured.
  s.attribute_rows = {{"TAG", "Tag value", "default"}, {"W", "", ""}};
  s.selection = 0;
  UiState ui;
  for (const auto& [title, show, rightmost] :
       {std::tuple{"Attribute Order", &attribute_order_dialog, "Cancel"},
        {"Attribute Definition", &attribute_definition_dialog, "Boundary width"}}) {
    bool open = true;
    testing::PointerFrames f(*app);
    f.body = [&] { show(*app, ui, open); };
    // Several frames let the fitted size settle before anything is measured.
    for (int i = 0; i < 3; ++i) f.build();
    ASSERT_TRUE(open) << title;
    const ObservedElement* window = f.find(title, "dialog");
    const ObservedElement* control = f.find(rightmost);
    ASSERT_NE(window, nullptr) << title;
    ASSERT_NE(control, nullptr) << title;
    float lowest = 0;
    for (const ObservedElement& e : app->control.observed) {
      EXPECT_LE(e.left + e.width, window->left + window->width) << title << ": " << e.label;
      // The window itself is among the observed elements. Counting it would make its own bottom
      // edge the lowest one, and the check for empty space below would hold for a window of any
      // height.
      if (&e != window) lowest = std::max(lowest, e.top + e.height);
    }
    // Fitted downwards too: the window ends a padding below its button row.
    EXPECT_LE(window->top + window->height - lowest, 2 * ImGui::GetStyle().WindowPadding.y) << title;
    if (std::string_view(title) != "Attribute Order") continue;
    // One row under the list: Move Up, Move Down, OK, Cancel.
    const ObservedElement* previous = nullptr;
    for (const char* label : {"Move Up", "Move Down", "OK", "Cancel"}) {
      const ObservedElement* e = f.find(label, "button");
      ASSERT_NE(e, nullptr) << label;
      if (previous) {
        EXPECT_GT(e->left, previous->left) << label;
        // Equal tops put the buttons in one row, and growing left edges put them in the order of
        // the list.
        EXPECT_FLOAT_EQ(e->top, previous->top) << label;
      }
      previous = e;
    }
  }
}

// C starts last and moves up: A B C becomes A C B, then C A B. The other two steps of the loop and
// the extra call find no row above and change neither the order nor the selection.
TEST(AttributeOrder, MovesStayInsideTheList) {
  AttributeDialogState s;
  s.attribute_rows = {{"A", "", ""}, {"B", "", ""}, {"C", "", ""}};
  s.selection = 2;
  for (int i = 0; i < 4; ++i) move_attribute_row(s, -1);
  EXPECT_EQ(s.selection, 0u);
  EXPECT_EQ(s.attribute_rows.front().tag, "C");
  move_attribute_row(s, -1);
  EXPECT_EQ(s.attribute_rows.front().tag, "C");
}

TEST_F(BlockDialogsTest, AttributeManagerListsCountsAndFormats) {
  for (const char* n : {"DOOR", "Door2", "door", "*U1"}) add_block(n, true);
  add_block("PLAIN");
  // "*U1" is anonymous and PLAIN has no attributes, so both are left out. DOOR and door share one
  // upper-case form and stand together ahead of Door2.
  EXPECT_EQ(attribute_block_names(drawing()), (std::vector<std::string>{"DOOR", "door", "Door2"}));
  doc::Drawing& d = edit();
  for (int i = 0; i < 2; ++i) {
    doc::Insert ref;
    ref.block = i ? "door" : "DOOR";
    doc::store_upsert_entity(d.model, doc::Entity{*doc::take_handle(d), doc::default_common(), ref});
  }
  doc::BlockDefinition holder = *d.blocks["PLAIN"];
  doc::Insert nested;
  nested.block = "DOOR";
  doc::store_upsert_entity(holder.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), nested});
  d.blocks["PLAIN"] = std::make_shared<const doc::BlockDefinition>(std::move(holder));
  // Two references in model space, one spelled "door", and one nested in PLAIN make three: the
  // name is compared without regard to case, and definitions of other blocks are searched too.
  EXPECT_EQ(count_block_references(drawing(), "DOOR"), 3u);

  struct Case {
    double v;
    const char* text;
  };
  // Numbers show at most four decimals without trailing zeros, so 1/3 becomes "0.3333" and 0.00001
  // shrinks to "0".
  for (const Case& c : {Case{2.5, "2.5"}, {3, "3"}, {0.125, "0.125"}, {1.0 / 3, "0.3333"}, {0.00001, "0"}})
    EXPECT_EQ(format_field_number(c.v), c.text) << c.v;
  // An existing "sync" is overwritten by the flag, while a value that is not an object comes back
  // unchanged.
  EXPECT_EQ(battman_request(Json{{"name", "D"}, {"sync", true}}, false)["sync"], false);
  EXPECT_EQ(battman_request(Json("x"), true), Json("x"));
}

// While the Block Editor is open the drawing's spaces are parked aside; their references
// still count.
TEST_F(BlockDialogsTest, AttributeManagerCountsTheSpacesTheBlockEditorSetAside) {
  add_block("DOOR", true);
  doc::Drawing& d = edit();
  // Each call takes a new handle, so the references stay separate entities in whichever store they
  // go to.
  auto reference = [&] {
    doc::Insert ref;
    ref.block = "door";
    return doc::Entity{*doc::take_handle(d), doc::default_common(), ref};
  };
  auto saved = std::make_shared<doc::BlockEditorSaved>();
  saved->model = doc::new_entity_store();
  doc::store_upsert_entity(saved->model, reference());
  doc::store_upsert_entity(saved->model, reference());
  saved->layouts.emplace_back("Layout1", doc::new_entity_store());
  doc::store_upsert_entity(saved->layouts.back().second, reference());
  doc::store_upsert_entity(d.model, reference());
  d.block_editor_saved = std::move(saved);
  // Two in the saved model space, one in the saved layout and one in the space being edited make
  // four.
  EXPECT_EQ(count_block_references(drawing(), "DOOR"), 4u);
}

// The edit rows stand 6 points apart.
TEST_F(BlockDialogsTest, AttributeManagerSpacesTheEditRows) {
  add_block("DOOR", true);
  UiState ui;
  bool open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_block_attribute_manager(*app, ui, open); };
  f.build();
  f.build();
  const ObservedElement* tag = f.find("Tag", "textbox");
  const ObservedElement* prompt = f.find("Prompt", "textbox");
  ASSERT_TRUE(tag && prompt);
  EXPECT_FLOAT_EQ(prompt->top - tag->top, tag->height + 6);
}

// The Block Attribute Manager drawn over DOOR's attributes, with W picked in its list.
struct ManagerOnW {
  UiState ui;
  bool open = true;
  testing::PointerFrames f;
  explicit ManagerOnW(AppState& app) : f(app) {
    f.body = [this, &app] { show_block_attribute_manager(app, ui, open); };
    f.build();
    f.build();
    // A missing W is passed over silently here, which is why the tests assert selected("W") before
    // they go on.
    if (const ObservedElement* w = f.find("W", "option")) f.click(testing::element_centre(*w));
  }
  // A tag that is not listed counts as not selected, so a false answer alone does not show that
  // the row exists.
  bool selected(const char* tag) const {
    const ObservedElement* row = f.find(tag, "option");
    return row && row->selected == true;
  }
};

// Choosing a block, the shown one too, starts again from its first attribute.
TEST_F(BlockDialogsTest, AttributeManagerForgetsTheAttributeWhenABlockIsChosen) {
  add_block_with_two_attributes();
  ManagerOnW m(*app);
  testing::PointerFrames& f = m.f;
  ASSERT_TRUE(m.selected("W"));
  const ObservedElement* combo = f.find("Block:", "combobox");
  ASSERT_TRUE(combo);
  // Opening the list is a click of its own: its options can be found only after the popup has been
  // drawn.
  f.click(testing::element_centre(*combo));
  const ObservedElement* door = f.find("DOOR", "option");
  ASSERT_TRUE(door);
  f.click(testing::element_centre(*door));
  EXPECT_TRUE(m.selected("TAG"));
  EXPECT_FALSE(m.selected("W"));
}

// A rename the command refuses leaves the attribute being edited selected; one it takes
// follows the attribute to its new tag.
TEST_F(BlockDialogsTest, AttributeManagerKeepsTheSelectionThroughARefusedRename) {
  add_block_with_two_attributes();
  ManagerOnW m(*app);
  testing::PointerFrames& f = m.f;
  ASSERT_TRUE(m.selected("W"));
  // Types a new tag and builds one more frame, so that the list shows the outcome of the rename
  // before the selection is read. The assertion inside leaves just this lambda, not the whole
  // test.
  auto rename = [&](const char* typed) {
    const ObservedElement* field = f.find("Tag", "textbox");
    ASSERT_TRUE(field);
    f.replace_text(*field, typed);
    f.build();
  };
  rename("TAG");  // the block has a TAG already
  EXPECT_TRUE(m.selected("W"));
  EXPECT_FALSE(m.selected("TAG"));
  // The tag is typed in small letters and listed in capitals, so the selection has to follow the
  // name as stored, not as typed.
  rename("w2");
  EXPECT_TRUE(m.selected("W2"));
}

// A click in the Blocks window starts INSERT at its own prompts, past the interface that
// would open the Insert dialog for it, and answers the name prompt with the whole name,
// blanks and all: the user is asked where to place the chosen block.
TEST_F(BlockDialogsTest, BlocksWindowStartsInsertWithTheClickedName) {
  DesktopSettings settings;
  settings.ui = default_ui_state();
  InterfaceCommandState state;
  // Installs the interface's own command handling, so that a plain INSERT request could open the
  // dialog and be noticed below. The handler refers to the locals above and is usable only while
  // they exist.
  app->services.ui_command = [&](AppState& a, std::string_view id, const base::JsonValue& p) {
    return interface_command(a, settings, state, id, p);
  };
  add_block("A");
  add_block("DOOR");
  add_block("MY BLK");
  for (const char* name : {"DOOR", "MY BLK"}) {
    bool open = true;
    testing::PointerFrames f(*app);
    f.body = [&] { show_blocks_window(*app, settings.ui, open); };
    f.build();
    f.build();
    const ObservedElement* button = f.find(name, "button");
    ASSERT_TRUE(button) << name;
    f.click(testing::element_centre(*button));
    EXPECT_FALSE(settings.ui.dialog) << "no Insert dialog for " << name;
    ASSERT_TRUE(app->session.running) << name;
    EXPECT_EQ(app->session.running->name, "insert");
    std::optional<engine::Prompt> p = engine::active_prompt(app->session);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, "Specify insertion point");
    // The rest taken as offered: the reference placed is of the clicked block.
    ASSERT_TRUE(engine::submit_typed_line(app->session, "4,5"));
    // Empty lines accept the offered values. The loop ends when the command does, and the limit of
    // four keeps an INSERT that never finishes from hanging the test; the next assertion then
    // reports it.
    for (int i = 0; i < 4 && app->session.running; ++i) ASSERT_TRUE(engine::submit_typed_line(app->session, ""));
    ASSERT_FALSE(app->session.running);
    std::string placed;
    drawing().model.for_each([&](const doc::Entity& e) {
      // The variable keeps the last reference visited. In the second round the drawing still holds
      // DOOR's reference from the first, so the newer one has to be the last.
      if (const doc::Insert* i = e.kind.get_if<doc::Insert>()) placed = i->block;
    });
    EXPECT_EQ(placed, name);
  }
}

// Identity is compared by pointer: the same pointer means the kept picture was returned, a
// different one that it was built again. DOOR is 1000 long and WINDOW 2, so their pictures cannot
// be confused by width.
TEST_F(BlockDialogsTest, OnePreviewIsKeptUntilTheNameOrTheDrawingChanges) {
  add_block("DOOR", false, 1000);
  add_block("WINDOW");
  std::shared_ptr<const render::DisplayList> first = block_preview(*app, "door");
  ASSERT_TRUE(first);
  ASSERT_FALSE(first->primitives.empty());
  EXPECT_NEAR(first->extents.max.x - first->extents.min.x, 1000, 1e-6);
  EXPECT_EQ(block_preview(*app, "DOOR"), first);
  EXPECT_FALSE(block_preview(*app, "NONE"));
  EXPECT_EQ(block_preview(*app, "DOOR"), first) << "an unknown name leaves the kept picture";
  ASSERT_TRUE(block_preview(*app, "WINDOW"));
  // WINDOW took the single place, so DOOR is built anew. `first` still owns the old list, which
  // keeps its address from being reused and makes the comparison reliable.
  EXPECT_NE(block_preview(*app, "DOOR"), first) << "only one picture is kept";
  // Without `build` a row that has no picture yet gives none. Once built, the picture is also
  // found as "door", because the key is the upper-cased name.
  EXPECT_FALSE(block_row_picture(*app, "DOOR", false));
  const auto row = block_row_picture(*app, "DOOR", true);
  EXPECT_EQ(block_row_picture(*app, "door", false), row);

  // The block object stays the same, but its line on layer 0 now draws red.
  const auto before = block_preview(*app, "DOOR");
  // The command changes the layer and not the block, so a cache that watched only the block object
  // would go on showing the old colour.
  ASSERT_TRUE(engine::run_command_handler(app->session, "layer.set", Json{{"name", "0"}, {"color", "Red"}}));
  const auto after = block_preview(*app, "DOOR");
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  ASSERT_FALSE(after->primitives.empty());
  EXPECT_EQ(after->primitives.front().red, 255);
  EXPECT_EQ(after->primitives.front().green, 0);
  EXPECT_FALSE(block_row_picture(*app, "DOOR", false)) << "the rows' pictures of the old drawing are dropped";
}

// Types INSERT's answers up to the attributes, then hands over both values in one call and checks
// that they end up on the right tags.
TEST_F(BlockDialogsTest, AttributePromptFeedsEveryValueToInsert) {
  add_block("DOOR", true);
  doc::BlockDefinition two = *drawing().blocks.at("DOOR");
  doc::AttDef second;
  second.tag = "NUMBER";
  second.text.value = "1";
  doc::store_upsert_entity(two.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(), second});
  edit().blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(two));
  // ATTDIA 1 makes INSERT ask for the attributes as one request; the prompt would otherwise not
  // carry the `attributes` read below.
  doc::set_header_var(edit().header, "ATTDIA", std::int64_t{1});
  ASSERT_TRUE(engine::start_command(app->session, "insert"));
  // The lines answer the name, the insertion point, the two scale factors and the rotation, after
  // which only the attribute values are left to ask.
  for (const char* line : {"DOOR", "4,5", "1", "1", "0"}) ASSERT_TRUE(engine::submit_typed_line(app->session, line)) << line;
  std::optional<engine::Prompt> p = engine::active_prompt(app->session);
  ASSERT_TRUE(p && p->attributes);
  const engine::AttributeRequest request = *p->attributes;
  // TAG is labelled with its prompt text, whereas NUMBER has none and falls back to its tag.
  EXPECT_EQ(attribute_prompt_labels(request), (std::vector<std::string>{"Tag value", "NUMBER"}));
  EXPECT_EQ(attribute_prompt_values(request), (std::vector<std::string>{"default", "1"}));
  EXPECT_EQ(submit_attribute_values(*app, request, {"Oak", "7"}), std::nullopt);
  EXPECT_FALSE(app->session.running);
  std::map<std::string, std::string> values;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const doc::Insert* i = e.kind.get_if<doc::Insert>())
      for (const auto& a : i->attribs) values[a.tag] = a.text.value;
  });
  // Values are collected by tag, so the comparison does not depend on the order of the attributes
  // in the reference.
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"NUMBER", "7"}, {"TAG", "Oak"}}));
  // A request can also hold an attribute definition to edit; its labels are then fixed and do not
  // come from the texts T, P and D.
  EXPECT_EQ(attribute_prompt_labels(engine::AttributeDefinitionRequest{"T", "P", "D"}),
            (std::vector<std::string>{"Tag", "Prompt", "Default"}));
}

// TEXTEDIT of an attribute definition asks its tag, prompt and default; the dialog
// answers all three at once, and a refused tag keeps the definition as it was.
TEST_F(BlockDialogsTest, AttributePromptEditsADefinitionThroughTextedit) {
  doc::AttDef def;
  def.tag = "ROOM";
  def.prompt = "Room name";
  def.text.value = "101";
  // With a height of 1 the text is large enough for the pick at 1,0.5 below to hit it.
  def.text.height = 1;
  doc::Drawing& d = edit();
  const doc::Handle h = *doc::take_handle(d);
  doc::store_upsert_entity(d.model, doc::Entity{h, doc::default_common(), def});
  // Looks the definition up afresh and copies it, so a call after an edit sees the new state while
  // an earlier copy stays as it was.
  const auto definition = [&] { return *(*doc::entity_by_handle(drawing(), h))->kind.get_if<doc::AttDef>(); };
  ASSERT_TRUE(engine::start_command(app->session, "textedit"));
  ASSERT_TRUE(engine::submit_typed_line(app->session, "1,0.5"));
  std::optional<engine::Prompt> p = engine::active_prompt(app->session);
  ASSERT_TRUE(p && p->attributes);
  const engine::AttributeRequest request = *p->attributes;
  EXPECT_EQ(request, engine::AttributeRequest(engine::AttributeDefinitionRequest{"ROOM", "Room name", "101"}));
  EXPECT_EQ(attribute_prompt_values(request), (std::vector<std::string>{"ROOM", "Room name", "101"}));

  // The tag is the first of the three texts. Its refusal stops the submission there, so the
  // command still waits at the same request and the corrected texts can be sent from the start.
  EXPECT_EQ(submit_attribute_values(*app, request, {"A B", "Office", "202"}),
            "An attribute tag can't be empty or contain spaces.");
  EXPECT_EQ(definition().tag, "ROOM");
  p = engine::active_prompt(app->session);
  ASSERT_TRUE(p && p->attributes == request);  // still asking for the tag

  // The small letters are accepted and the tag is stored in capitals, while prompt and default
  // keep their spelling.
  EXPECT_EQ(submit_attribute_values(*app, request, {"office", "Office", "202"}), std::nullopt);
  const doc::AttDef edited = definition();
  EXPECT_EQ(edited.tag, "OFFICE");
  EXPECT_EQ(edited.prompt, "Office");
  EXPECT_EQ(edited.text.value, "202");
  p = engine::active_prompt(app->session);
  EXPECT_FALSE(p && p->attributes);
}

// Places a block without attributes and one with them, and expects the same position, scale and
// rotation from both, although the second passes through the command's prompts.
TEST_F(BlockDialogsTest, InsertPlacesWithTheChosenScaleAndRotationByEitherRoad) {
  add_block("PLAIN");
  add_block("TAGGED", true);
  doc::set_header_var(edit().header, "ATTDIA", std::int64_t{1});
  // With the base angle at 90 degrees, an angle taken relative to it would turn 30 into 120. Both
  // roads must still arrive at 30 degrees.
  doc::set_header_var(edit().header, "ANGBASE", std::numbers::pi / 2);  // the dialog's degrees stay absolute
  const auto inserts = [&] {
    std::vector<doc::Insert> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const doc::Insert* i = e.kind.get_if<doc::Insert>()) out.push_back(*i);
    });
    return out;
  };
  // Without attributes to ask the dialog makes one structured call; with them the
  // command asks, here through the attribute request of its prompt.
  for (const char* name : {"PLAIN", "TAGGED"}) {
    ASSERT_TRUE(prepare_block_dialog(*app, "insert"));
    block_dialogs(*app).insert = InsertDialogState{.name = name, .at_x = 3, .at_y = 4, .scale = 2, .rotation = 30};
    ASSERT_TRUE(insert_from_dialog(*app)) << block_dialogs(*app).insert->error.value_or("");
    // For TAGGED, OK returns true while the command is still waiting for its attribute, so the
    // reference exists only after this value is submitted.
    if (std::string_view(name) == "TAGGED") {
      std::optional<engine::Prompt> p = engine::active_prompt(app->session);
      ASSERT_TRUE(p && p->attributes);
      EXPECT_EQ(submit_attribute_values(*app, *p->attributes, {"Oak"}), std::nullopt);
    }
    const doc::Insert placed = inserts().back();
    EXPECT_EQ(placed.block, name);
    EXPECT_EQ(placed.insert.x, 3);
    EXPECT_EQ(placed.scale.x, 2);
    // 30 degrees is pi / 6 radians, about 0.5236; the drawing stores radians, the dialog degrees.
    EXPECT_NEAR(placed.rotation, std::numbers::pi / 6, 1e-12) << name;
  }
  EXPECT_EQ(inserts().back().attribs.at(0).text.value, "Oak");
  block_dialogs(*app).insert = InsertDialogState{.name = "NONE"};
  EXPECT_FALSE(insert_from_dialog(*app));
  EXPECT_EQ(block_dialogs(*app).insert->error, "Block \"NONE\" not found.");
}

// Walks through one editing session in order: the list outside the editor, opening a block, the
// state before any change and the state after one. The later steps rely on "door" being the block
// open in the editor.
TEST_F(BlockDialogsTest, BlockEditorDialogsFollowTheEditedBlock) {
  // Anonymous blocks, external references and their blocks are not listed.
  // Names sort by their full lower-case form, so an accented capital sits beside its small letter.
  for (const char* n : {"door", "Arch", "*U2", "SITE|Door", "SITE", "\u00c9zz", "\u00e9aa"}) add_block(n);
  {
    doc::BlockDefinition site = *drawing().blocks.at("SITE");
    site.xref_path = "site.dwg";
    edit().blocks["SITE"] = std::make_shared<const doc::BlockDefinition>(std::move(site));
  }
  auto line = engine::run_command_handler(app->session, "line", Json{{"points", Json::array({Json::array({0, 0}), Json::array({50, 0})})}});
  ASSERT_TRUE(line);
  EXPECT_EQ(bedit_block_names(drawing()), (std::vector<std::string>{"<Current Drawing>", "Arch", "door", "\u00e9aa", "\u00c9zz"}));
  block_dialogs(*app).block_name_input = "gone";
  ASSERT_TRUE(prepare_block_editor_dialog(*app, "bedit"));
  EXPECT_EQ(block_dialogs(*app).block_name_input, "<Current Drawing>");  // an unlisted name falls back
  EXPECT_FALSE(prepare_block_editor_dialog(*app, "bsaveas"));  // outside the Block Editor
  // The entry for the current drawing is matched without regard to case, like a block name. Its
  // picture is kept here to compare with the one made from inside the editor.
  const auto model = block_preview(*app, "<current drawing>");
  ASSERT_TRUE(model);
  // Opening the dialog for the command draws its pictures afresh.
  ASSERT_TRUE(block_dialogs(*app).block_preview_cache);
  ASSERT_TRUE(prepare_block_editor_dialog(*app, "bedit"));
  EXPECT_FALSE(block_dialogs(*app).block_preview_cache);

  ASSERT_TRUE(engine::run_command_handler(app->session, "bedit", Json{{"name", "door"}}));
  EXPECT_FALSE(prepare_block_editor_dialog(*app, "bclose"));  // nothing to save yet
  ASSERT_TRUE(prepare_block_editor_dialog(*app, "bsaveas"));
  EXPECT_EQ(block_dialogs(*app).block_name_input, "door");
  ASSERT_TRUE(prepare_block_editor_dialog(*app, "bedit"));
  EXPECT_EQ(block_dialogs(*app).block_name_input, "door");
  // The drawing outside the editor still shows as the current drawing.
  const auto outside = block_preview(*app, "<Current Drawing>");
  ASSERT_TRUE(outside);
  // The model space line reaches x = 50 and the line in "door" only 2, so equal extents show that
  // the picture comes from the drawing outside the editor.
  EXPECT_NEAR(outside->extents.max.x, model->extents.max.x, 1e-9);
  // Drawing a line changes the open block, so "bclose" now has something to ask about, unlike the
  // call made right after opening.
  ASSERT_TRUE(engine::run_command_handler(app->session, "line", Json{{"points", Json::array({Json::array({0, 0}), Json::array({0, 5})})}}));
  EXPECT_TRUE(prepare_block_editor_dialog(*app, "bclose"));
}

// A double-click on a name in Edit Block Definition opens that block at once; in Save Block
// As, which would overwrite a block, it only fills the field.
TEST_F(BlockDialogsTest, DoubleClickOpensAListedBlockOnlyInEditBlockDefinition) {
  add_block("alpha");
  add_block("beta");
  ASSERT_TRUE(prepare_block_editor_dialog(*app, "bedit"));
  UiState ui;
  bool open = true;
  // Takes either dialog's show function, draws it in frames of its own and double-clicks the named
  // row. `open` is shared with the test, which reads from it whether the dialog closed.
  const auto double_click = [&](auto show, const char* name) {
    testing::PointerFrames f(*app);
    f.body = [&] { show(*app, ui, open); };
    f.build();
    f.build();
    // The names stand in a column of 222 by 250 points: a 4-point margin inside the frame.
    const ImGuiWindow* list = nullptr;
    // The list is a child window that ImGui keeps under a generated name, so it is found by the
    // "-blocks" part of that name.
    for (const ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("-blocks") != std::string_view::npos) list = w;
    ASSERT_TRUE(list);
    // The window's size includes its padding, which is taken off on both sides to get the column
    // the names stand in.
    EXPECT_EQ(list->Size.x - 2 * list->WindowPadding.x, 222);
    EXPECT_EQ(list->Size.y - 2 * list->WindowPadding.y, 250);
    const ObservedElement* row = f.find(name, "option");
    ASSERT_TRUE(row) << name;
    f.double_click(testing::element_centre(*row));
    EXPECT_EQ(block_dialogs(*app).block_name_input, name);
  };
  double_click(show_bedit_dialog, "beta");
  // The cleared flag shows that the double-click acted like OK: the dialog closed, and the editor
  // below holds "beta".
  EXPECT_FALSE(open);
  std::shared_ptr<const engine::BlockEditorState> editor = engine::block_editor_state(*app->session.current_document());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, "beta");

  open = true;
  // The name is cleared so that the "alpha" read after the second double-click can only come from
  // that click.
  block_dialogs(*app).block_name_input.clear();
  double_click(show_bsaveas_dialog, "alpha");
  EXPECT_TRUE(open);
  // Had the double-click saved under the clicked name, the editor would no longer report "beta".
  EXPECT_EQ(engine::block_editor_state(*app->session.current_document())->name, "beta");
}

// A drawing whose model space is a dynamic block asks about the Block Editor once, in
// place of the dialog open when it was opened.
TEST_F(BlockDialogsTest, AuthoringQuestionReplacesAnOpenDialog) {
  engine::DocumentSlot& slot = *app->session.current_document();
  // The path makes the document count as opened from a file, without which the question is not
  // asked.
  slot.path = "/drawings/Plan.dwg";
  doc::DrawingObjects& k = doc::drawing_objects_make_mut(edit().objects);
  // Model space gets an extension dictionary under handle 0x90 with an ACAD_ENHANCEDBLOCK entry,
  // which marks it as a dynamic block. The dictionary object itself follows under the same handle.
  k.block_xdictionaries["*MODEL_SPACE"] = doc::Handle{0x90};
  k.dictionaries.push_back(doc::testing::object("DICTIONARY", 0x90, 0x1F, {{3, "ACAD_ENHANCEDBLOCK"}, {360, "91"}}));
  UiState ui;
  ui.dialog = "qselect";
  testing::PointerFrames f(*app);
  f.body = [&] { block_dialogs_frame(*app, ui); };
  f.build();
  EXPECT_EQ(ui.dialog, "authoring");
  // The document was noted as looked at in the first frame, so a dialog opened afterwards is left
  // alone by the second.
  ui.dialog = "qselect";
  f.build();
  EXPECT_EQ(ui.dialog, "qselect");
}

TEST_F(BlockDialogsTest, DialogsOpenOnlyWhereTheyHaveSomethingToShow) {
  EXPECT_EQ(block_dialog_of("bmake"), "block");
  // "-insert" is the form that asks at the command line, so it maps to no dialog and gives an
  // empty name.
  EXPECT_EQ(block_dialog_of("-insert"), "");
  EXPECT_FALSE(prepare_block_dialog(*app, "battorder"));  // not in the Block Editor
  // Insert opens even in a drawing without blocks; it needs only a current document with a
  // drawing, which the session below lacks.
  EXPECT_TRUE(prepare_block_dialog(*app, "insert"));
  auto none = new_app_state(engine::new_session());
  EXPECT_FALSE(prepare_block_dialog(*none, "block"));
}

}  // namespace
}  // namespace quodra::ui
