/*
 * Exercises the Dimension Style Manager from its state functions up to its drawn window. The first
 * tests build small drawings and drive the state by hand: an edit is begun, OK fills a queue, and
 * running that queue either returns to the list or leaves the edit open with a status. Later ones
 * check names, selection, comparison and the storing of field values. The last tests draw real
 * frames without a display and press what the frame reports, so there the order of frames matters
 * as much as the values.
 */
#include "ui/managers/dimstyles/dimstyle_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/properties/dim_style_fields.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/managers/dimstyles/dimstyle_fields.h"
#include "ui/managers/dimstyles/dimstyle_manager.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/look/number_text.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

// A copy of the standard style under another name, so two of them differ in nothing but the name
// until a test changes a field.
doc::DimStyle named_style(std::string name) {
  doc::DimStyle s = doc::standard_dim_style();
  s.name = std::move(name);
  return s;
}

// A drawing with Standard and "Wide", DIMSTYLE naming Standard.
doc::Drawing two_styles() {
  // The arrow size of 0.5 is the only field in which Wide departs from Standard. The comparison
  // and Create tests below count on that single difference.
  doc::Drawing d = doc::new_drawing();
  d.dim_styles = {named_style("Standard"), named_style("Wide")};
  d.dim_styles[1].arrow_size = 0.5;
  doc::set_header_text(d.header, "DIMSTYLE", "Standard");
  return d;
}

// The key must be one of the field table's, since the lookup result is dereferenced directly.
const engine::DimStyleField& field(std::string_view key) { return *engine::dim_style_field_by_key(key); }

// Each case opens an edit on Standard, swaps in a working copy and compares what OK queued with
// the expected commands. Modify and Override send the changed fields only, while New sends the
// whole style.
TEST(DimStyleEditOk, QueuesWhatEachKindOfEditSends) {
  const doc::Drawing plain = two_styles();
  doc::Drawing overridden = two_styles();
  // One dimension variable in the header is enough for the drawing to count as having overrides.
  // That is what makes the "set back" case queue a lone clear, where the plain drawing queues
  // nothing.
  doc::set_header_var(overridden.header, "DIMASZ", doc::HeaderValue(0.4));
  // Serves both as the baseline of every edit and as the unchanged working copy.
  const Json standard = doc::dim_style_to_value(plain.dim_styles[0]);
  Json bigger = standard;
  bigger["arrowSize"] = 0.3;
  bigger["name"] = "Renamed in the copy";  // a name entry is never a difference
  struct Case {
    const char* what;
    DimStyleEditKind kind;
    Json working;
    const doc::Drawing* drawing;
    std::vector<std::pair<std::string, Json>> queued;
    const char* pending;
  };
  // What a new style must send although no field was touched: all fields, its name, and current
  // set to false.
  Json whole = standard;
  whole.erase("name");
  whole["name"] = "Standard";
  whole["current"] = false;
  const Case cases[] = {
      {"modify, unchanged", DimStyleEditKind::Modify, standard, &plain, {}, "Standard"},
      {"modify, one field", DimStyleEditKind::Modify, bigger, &plain,
       {{"dimstyle", Json{{"arrowSize", 0.3}, {"name", "Standard"}, {"current", false}}}}, "Standard"},
      {"new, unchanged: the whole style", DimStyleEditKind::New, standard, &plain, {{"dimstyle", whole}}, "Standard"},
      {"override, one field", DimStyleEditKind::Override, bigger, &plain,
       {{"dimstyle.overrides", Json{{"arrowSize", 0.3}, {"clear", true}}}}, "<style overrides>"},
      {"override set back, overrides present", DimStyleEditKind::Override, standard, &overridden,
       {{"dimstyle.overrides", Json{{"clear", true}}}}, "<style overrides>"},
      {"override set back, none present", DimStyleEditKind::Override, standard, &plain, {}, "<style overrides>"},
  };
  for (const Case& c : cases) {
    DimStyleManagerState state;
    // Beginning the edit writes both the working copy and the baseline, so the case's working copy
    // has to be put in afterwards or it would be overwritten.
    begin_style_edit(state, "Standard", c.kind, standard);
    state.working = c.working;
    StyleCommandQueue queue;
    queue_edit_ok(state, *c.drawing, queue);
    // Fatal on a mismatch, because the loop below indexes the expected list by the queue's
    // positions.
    ASSERT_EQ(queue.size(), c.queued.size()) << c.what;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      EXPECT_EQ(queue[i].id, c.queued[i].first) << c.what;
      EXPECT_EQ(queue[i].params.get(), c.queued[i].second) << c.what;
    }
    // The selection is left pending even when nothing was queued, and the mode is still Edit:
    // going back to the list is the work of run_style_commands, not of OK itself.
    EXPECT_EQ(state.pending_selection, std::optional<std::string>(c.pending)) << c.what;
    EXPECT_EQ(state.mode, DimStyleManagerMode::Edit) << c.what;
  }
}

// The defaults are checked first, then a page is set by hand to stand for an earlier edit.
TEST(DimStyleEditOk, BeginEditKeepsThePageOfTheLastEdit) {
  DimStyleManagerState state;
  EXPECT_EQ(state.mode, DimStyleManagerMode::List);
  EXPECT_EQ(state.edit_kind, DimStyleEditKind::Modify);
  EXPECT_EQ(state.working.get(), Json::object());
  EXPECT_EQ(state.baseline.get(), Json::object());
  state.page = 4;
  // A form with a single field will do here: the object is taken as it is for both copies.
  begin_style_edit(state, "Wide", DimStyleEditKind::New, Json{{"arrowSize", 1.0}});
  EXPECT_EQ(state.page, 4u);
  EXPECT_EQ(state.mode, DimStyleManagerMode::Edit);
  EXPECT_EQ(state.baseline.get(), state.working.get());
}

// Each case lists the runner's answers in order, one per queued command, and how many of them are
// reached. A first refusal with two commands queued must give one run, not two.
TEST(DimStyleCommands, FirstRefusalStopsTheQueueAndKeepsTheEdit) {
  struct Case {
    const char* what;
    std::vector<std::expected<Json, std::string>> answers;
    std::size_t runs;
    std::optional<std::string> status;
    DimStyleManagerMode mode;
  };
  // A refusal that arrives as a successful result: the command ran but reports keys it did not
  // take. Its message becomes the status. Without a message the ignored names are joined instead
  // and entries that are not text are skipped, so "DIMDEC", 3, "bogus" reads "DIMDEC, bogus".
  const Json ignored{{"ignored", {"arrowSize"}}, {"message", "Ignored invalid value for: arrowSize"}};
  const Case cases[] = {
      {"both succeed", {Json::object(), Json::object()}, 2, std::nullopt, DimStyleManagerMode::List},
      {"first fails", {std::unexpected("in use"), Json::object()}, 1, "in use", DimStyleManagerMode::Edit},
      {"first ignores a key", {ignored, Json::object()}, 1, "Ignored invalid value for: arrowSize",
       DimStyleManagerMode::Edit},
      {"ignored without a message", {Json{{"ignored", {"DIMDEC", 3, "bogus"}}}}, 1, "DIMDEC, bogus",
       DimStyleManagerMode::Edit},
      {"nothing queued", {}, 0, std::nullopt, DimStyleManagerMode::List},
  };
  // The case with nothing queued still ends in the list with Wide selected, so pressing OK on an
  // unchanged style closes the edit.
  for (const Case& c : cases) {
    DimStyleManagerState state;
    state.mode = DimStyleManagerMode::Edit;
    state.selected = "Standard";
    state.pending_selection = "Wide";
    StyleCommandQueue queue;
    // One command per answer. The number in the parameters only tells them apart, as the runner
    // does not look at it.
    for (std::size_t i = 0; i < c.answers.size(); ++i) queue.push_back({"dimstyle", Json{{"n", i}}});
    std::size_t runs = 0;
    // The counter is captured by reference, so it picks the next answer and also records how often
    // the runner was called.
    run_style_commands(state, queue, [&](std::string_view, const Json&) { return c.answers[runs++]; });
    EXPECT_EQ(runs, c.runs) << c.what;
    EXPECT_EQ(state.status, c.status) << c.what;
    EXPECT_EQ(state.mode, c.mode) << c.what;
    // The pending name is taken over only after a clean run. After a refusal the old selection
    // stays.
    EXPECT_EQ(state.selected, c.mode == DimStyleManagerMode::List ? "Wide" : "Standard") << c.what;
    // Pending selection and queue are emptied in both outcomes, so a refused edit leaves nothing
    // behind to run in a later frame.
    EXPECT_FALSE(state.pending_selection) << c.what;
    EXPECT_TRUE(queue.empty()) << c.what;
  }
}

TEST(DimStyleList, NamesDeletionAndSelection) {
  doc::Drawing d = two_styles();
  EXPECT_EQ(proposed_copy_name(d, "Standard"), "Copy of Standard");
  // Both taken names are written in another letter case. "Copy of Standard" and its "(2)" form
  // therefore count as used, and the proposal moves on to "(3)".
  d.dim_styles.push_back(named_style("copy of standard"));
  d.dim_styles.push_back(named_style("COPY OF STANDARD (2)"));
  EXPECT_EQ(proposed_copy_name(d, "Standard"), "Copy of Standard (3)");

  const std::vector<std::string> used{"Wide"};
  // Each refusal is tried alone: Standard while another style is current, then the current style,
  // then one in use. The letter case differs from the stored name in all three.
  EXPECT_FALSE(can_delete_dim_style("standard", "Other", {}));
  EXPECT_FALSE(can_delete_dim_style("other", "Other", {}));
  EXPECT_FALSE(can_delete_dim_style("WIDE", "Standard", used));
  EXPECT_TRUE(can_delete_dim_style("copy of standard", "Standard", used));

  // A free name passes. The others fail for one reason each: taken in another letter case, holding
  // a character that is not allowed, and empty.
  EXPECT_TRUE(new_style_name_ok(d, "Narrow"));
  EXPECT_FALSE(new_style_name_ok(d, "standard"));
  EXPECT_FALSE(new_style_name_ok(d, "a<b"));
  EXPECT_FALSE(new_style_name_ok(d, ""));

  DimStyleManagerState state;
  // The typed name has blanks around it and the start style is given in lower case. The edit must
  // still open on "Narrow" with Wide's fields.
  state.new_name = "  Narrow ";
  state.start_with = "wide";
  state.new_annotative = true;
  continue_new_style(state, d);
  EXPECT_EQ(state.edit_name, "Narrow");
  EXPECT_EQ(state.edit_kind, DimStyleEditKind::New);
  // 0.5 is Wide's arrow size, which shows that the form came from the start style. Name and
  // annotative flag are then set over it.
  EXPECT_EQ(state.working.get()["arrowSize"], 0.5);
  EXPECT_EQ(state.working.get()["name"], "Narrow");
  EXPECT_EQ(state.working.get()["annotative"], true);
}

TEST(DimStyleList, FrameStartResetsOnDocumentChangeAndRevalidatesSelection) {
  const doc::Drawing d = two_styles();
  DimStyleManagerState state;
  // The state belongs to document 1 and stands in Compare, so the frame over document 2 must
  // discard it: the filter goes off and the selection falls back to the current style.
  state.document_id = 1;
  state.mode = DimStyleManagerMode::Compare;
  state.in_use_only = true;
  state.selected = "Wide";
  settle_state_for_frame(state, d, 2, "Standard", Json::object());
  EXPECT_EQ(state.mode, DimStyleManagerMode::List);
  EXPECT_FALSE(state.in_use_only);
  EXPECT_EQ(state.selected, "Standard");
  EXPECT_EQ(state.document_id, 2u);

  // Now the document changes while the list is showing. In that mode the filter and a selection
  // that still names a style are kept.
  state.in_use_only = true;
  state.selected = "wide";  // another letter case still names the style
  settle_state_for_frame(state, d, 3, "Standard", Json::object());
  EXPECT_TRUE(state.in_use_only);
  EXPECT_EQ(state.selected, "wide");

  state.selected = "<style overrides>";
  // The overrides entry can stay selected only while there are overrides. The next call passes
  // none, and the selection returns to the current style.
  settle_state_for_frame(state, d, 3, "Standard", Json{{"arrowSize", 1.0}});
  EXPECT_EQ(state.selected, "<style overrides>");
  settle_state_for_frame(state, d, 3, "Standard", Json::object());
  EXPECT_EQ(state.selected, "Standard");

  doc::Drawing unset = two_styles();
  // The variable holds an integer instead of a text, which counts as no name at all.
  doc::set_header_var(unset.header, "DIMSTYLE", doc::HeaderValue(std::int64_t{3}));
  EXPECT_EQ(current_dim_style_name(unset), "Standard");
}

// Runs real commands, so the name found is the one a dimension actually received.
TEST(DimStyleList, UsedNamesAreTheStylesDimensionsTake) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  // The style has to be current before the dimension is made, since dimlinear is given no style of
  // its own.
  ASSERT_TRUE(engine::run_command_handler(s, "dimstyle", Json{{"name", "Wide"}, {"current", true}}));
  ASSERT_TRUE(engine::run_command_handler(s, "dimlinear", Json{{"p1", {0, 0}}, {"p2", {10, 0}}, {"at", {5, -3}}}));
  const std::vector<std::string> used = used_dim_style_names(*s.current_document()->drawing);
  EXPECT_EQ(used, std::vector<std::string>{"Wide"});
}

TEST(DimStyleCompare, ListsExactlyTheFieldsThatDiffer) {
  doc::Drawing d = two_styles();
  const Json overrides{{"arrowSize", 0.4}, {"textHeight", 0.18}};  // textHeight equals the style's own
  const Json standard = style_json_by_name(d, "Standard", overrides, "Standard");
  // With the same flag set, every field is listed although nothing differs. 67 is the size of the
  // field table and equals the sum of the per-page counts in PagesAndStoredValues.
  EXPECT_EQ(differing_fields(true, standard, standard).size(), 67u);
  // Both override values are laid over Standard, but only the arrow size changes its value, so one
  // row remains.
  const Json with = style_json_by_name(d, "Standard", overrides, "<style overrides>");
  const auto rows = differing_fields(false, with, standard);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->key, "arrowSize");

  // 0.18 against 0.1800001 is a difference: values are compared exactly, with no tolerance.
  Json close = standard;
  close["textHeight"] = 0.1800001;
  EXPECT_EQ(differing_fields(false, standard, close).size(), 1u);
  // A deleted style compares as the standard one.
  EXPECT_EQ(style_json_by_name(d, "Standard", Json::object(), "Gone"), standard);

  // A value that is not a number (read from a damaged file) is the same in both styles:
  // it shows as no difference.
  d.dim_styles[0].text_gap = d.dim_styles[1].text_gap = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal even to itself, so a plain number comparison would list the text gap here. Only
  // the arrow size, 0.5 in Wide, may appear.
  const auto nan_rows = differing_fields(false, style_json_by_name(d, "Standard", Json::object(), "Standard"),
                                         style_json_by_name(d, "Standard", Json::object(), "Wide"));
  ASSERT_EQ(nan_rows.size(), 1u);
  EXPECT_EQ(nan_rows[0]->key, "arrowSize");
}

// Covers one field of each kind: a numbered choice shown by its label, flags as Yes or No, a text
// as it is, and a number as compact JSON. The values are set explicitly so that the results do not
// hang on the standard style's own.
TEST(DimStyleCompare, ValueTexts) {
  Json style = doc::dim_style_to_value(doc::standard_dim_style());
  style["fit"] = 3;
  style["alt"] = true;
  style["textStyle"] = "Notes";
  style["arrowSize"] = 0.25;
  style["suppressExt1"] = false;
  EXPECT_EQ(style_value_text(field("fit"), style), "Best fit");
  EXPECT_EQ(style_value_text(field("alt"), style), "Yes");
  EXPECT_EQ(style_value_text(field("suppressExt1"), style), "No");
  EXPECT_EQ(style_value_text(field("textStyle"), style), "Notes");
  EXPECT_EQ(style_value_text(field("arrowSize"), style), "0.25");
}

TEST(DimStyleFields, PagesAndStoredValues) {
  EXPECT_EQ(dimstyle_field_page(field("arrowSize")), 1u);
  EXPECT_EQ(dimstyle_field_page(field("dimLineColor")), 0u);
  EXPECT_EQ(dimstyle_field_page(field("textHeight")), 2u);
  EXPECT_EQ(dimstyle_field_page(field("tolJust")), 6u);
  // The page number indexes this array directly, so every field must report a page from 0 to 6.
  // Adding a field to the table changes one of these counts and the total of 67 in the comparison
  // test.
  std::array<int, 7> per_page{};
  for (const engine::DimStyleField& f : engine::DIM_STYLE_FIELDS) ++per_page[dimstyle_field_page(f)];
  EXPECT_EQ(per_page, (std::array<int, 7>{17, 9, 9, 6, 11, 7, 8}));

  Json working{{"arrowBlock", "_DOT"}, {"arrowSize", 0.18}};
  // Arrow 1 follows Arrowheads: picking the block it already shows writes nothing.
  EXPECT_FALSE(store_dimstyle_field(working, field("arrowBlock1"), "_DOT"));
  // The key stays absent, so arrow 1 goes on following the common arrowhead. Writing it would have
  // tied it to that block.
  EXPECT_FALSE(working.contains("arrowBlock1"));
  EXPECT_TRUE(store_dimstyle_field(working, field("arrowBlock1"), ""));
  EXPECT_EQ(working["arrowBlock1"], "_CLOSEDFILLED");
  EXPECT_TRUE(store_dimstyle_field(working, field("arrowBlock"), ""));
  EXPECT_EQ(working["arrowBlock"], "");
  // Storing the value already held reports false and leaves the object untouched, so the result
  // tells whether anything changed.
  const Json before = working;
  EXPECT_FALSE(store_dimstyle_field(working, field("arrowSize"), 0.18));
  EXPECT_EQ(working, before);

  // The two parts are joined around "<>".
  EXPECT_EQ(join_prefix_suffix("P", "S"), "P<>S");
  EXPECT_EQ(join_prefix_suffix("", "S"), "S");
  // Numbers are written out in full, without an exponent however small or large, and negative zero
  // loses its sign.
  for (auto [value, text] : {std::pair{1.0, "1"}, {0.18, "0.18"}, {-0.0, "0"}, {0.00001, "0.00001"}, {1e21, "1000000000000000000000"}})
    EXPECT_EQ(plain_number_text(value), text) << value;
  // Text that is no number gives no value, and neither does 1e999, which lies beyond the range of
  // a double.
  EXPECT_EQ(typed_field_number("2.5"), 2.5);
  EXPECT_FALSE(typed_field_number("two"));
  EXPECT_FALSE(typed_field_number("1e999"));
}

// A number row is the dialogs' text field: 150 wide, and what it hands back is trimmed.
TEST(DimStyleFields, NumberRowTakesTheTypedValue) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  const doc::Drawing d = doc::new_drawing();
  DimStyleManagerState state;
  // Page 1 is the one arrowSize belongs to. On another page its row would not be drawn and could
  // not be found.
  state.page = 1;
  state.working = base::JsonValue(Json{{"arrowSize", 2.5}});
  testing::PointerFrames f(*app);
  // The rows are laid out in a two-column table the caller must have open. The table is ended only
  // when it was begun, as the toolkit requires.
  f.body = [&] {
    if (ImGui::BeginTable("grid", 2)) {
      show_dimstyle_fields(*app, d, state);
      ImGui::EndTable();
    }
  };
  // A frame has to be drawn before its elements can be looked up.
  f.build();
  const ObservedElement* field = f.find("Arrow size", "text");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->width, 150);
  f.replace_text(*field, " 3 ");
  EXPECT_EQ(state.working.get().at("arrowSize"), Json(3.0));
}

}  // namespace
}  // namespace quodra::ui

namespace quodra::ui {
namespace {

// Checks two ways of closing the window: through its open flag, and by not drawing it for a frame.
TEST(DimStyleManagerWindow, ClosingStartsTheNextOpeningAfresh) {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  doc::Drawing& d = doc::drawing_make_mut(app->session.current_document()->drawing);
  d.dim_styles = two_styles().dim_styles;
  doc::set_header_text(d.header, "DIMSTYLE", "Standard");
  UiState ui;
  // A reference to the state the window itself uses, which outlives a single opening. It is reset
  // here so that nothing from an earlier use remains.
  DimStyleManagerState& state = dimstyle_manager_state();
  state = {};
  state.selected = "Wide";
  state.in_use_only = true;
  bool open = true;
  show_dimstyle_manager(*app, ui, open);
  EXPECT_EQ(state.selected, "Wide");  // an open window keeps what the user picked
  open = false;                       // the close button was pressed in this frame
  show_dimstyle_manager(*app, ui, open);
  open = true;
  // Only one frame passes, so the fresh state comes from the close seen above and not from a gap
  // in drawing.
  frame.next();
  show_dimstyle_manager(*app, ui, open);
  EXPECT_EQ(state.selected, "Standard");
  EXPECT_FALSE(state.in_use_only);
  EXPECT_EQ(state.mode, DimStyleManagerMode::List);

  // Closed by a command, the window is simply not drawn for a frame: it opens afresh too.
  state.page = 3;
  state.in_use_only = true;
  // Drawn in the very next frame, the window counts as still open and keeps page and filter.
  frame.next();
  show_dimstyle_manager(*app, ui, open);
  EXPECT_EQ(state.page, 3u);
  // Two steps leave one frame in which the window was not drawn. If it was last drawn in frame n,
  // it is now drawn in n + 2, which counts as a new opening.
  frame.next();
  frame.next();
  show_dimstyle_manager(*app, ui, open);
  EXPECT_EQ(state.page, 0u);
  EXPECT_FALSE(state.in_use_only);
}

TEST(DimStyleManagerWindow, TheRenameRowSitsUnderTheFilterWhileItsStyleStaysListed) {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  doc::Drawing& d = doc::drawing_make_mut(app->session.current_document()->drawing);
  d.dim_styles = {named_style("Standard"), named_style("Wide"), named_style("Plans")};
  doc::set_header_text(d.header, "DIMSTYLE", "Standard");
  UiState ui;
  DimStyleManagerState& state = dimstyle_manager_state();
  state = {};
  bool open = true;
  // Draws one frame with the given pointer. The observed elements are cleared first, so a lookup
  // sees only what this frame drew. By default the pointer is off the window.
  const auto draw = [&](ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    app->control.observed.clear();
    show_dimstyle_manager(*app, ui, open);
  };
  // Returns a copy, because the next draw clears the list the element was found in.
  const auto find = [&](std::string_view label, std::string_view role) -> std::optional<ObservedElement> {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && e.role == role) return e;
    return std::nullopt;
  };
  draw();
  state.rename = {"Wide", "Narrow"};  // as if Rename was chosen and a new name typed
  draw();
  draw();
  // Looked up after two frames with the rename open, so its position comes from a layout that
  // already had the row in the frame before.
  const std::optional<ObservedElement> field = find("Name", "field");
  ASSERT_TRUE(field);
  EXPECT_TRUE(find("Wide", "row"));
  EXPECT_TRUE(find("Plans", "row"));
  const ObservedElement filter = find("List", "combo").value();
  // The field begins at or below the filter's lower edge and lines up with its left side to within
  // one unit.
  EXPECT_GE(field->top, filter.top + filter.height);
  EXPECT_NEAR(field->left, filter.left, 1);
  // Filtering the style out of the list leaves the row open with what was typed.
  state.in_use_only = true;
  // No dimension uses Wide, so the filter hides it while the rename stays as it was.
  draw();
  EXPECT_FALSE(find("Wide", "row"));
  ASSERT_TRUE(find("Name", "field"));
  EXPECT_EQ(state.rename, (std::pair<std::string, std::string>{"Wide", "Narrow"}));
  // OK renames the hidden style and closes the row.
  const ObservedElement ok = find("OK", "button").value();
  const ImVec2 at{ok.left + ok.width / 2, ok.top + ok.height / 2};
  // A click takes several frames: the pointer arrives on the button, presses, then releases. The
  // last frame moves it away and shows the window without the row.
  draw(at);
  draw(at, true);
  draw(at);
  draw();
  EXPECT_FALSE(state.rename);
  EXPECT_FALSE(find("Name", "field"));
  // Read through the session again, to see the drawing it holds after the rename. The style keeps
  // its place in the list.
  EXPECT_EQ(app->session.current_document()->drawing->dim_styles[1].name, "Narrow");
}

}  // namespace
}  // namespace quodra::ui
