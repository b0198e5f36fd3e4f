/*
 * Checks the plot style manager from its helper functions up to the drawn dialog. The helper tests
 * call the selection, linetype and load-parameter functions directly, and the command tests send
 * the editor's own parameters through run_command_from_ui. Where the dialog itself is tested,
 * PointerFrames draws it frame by frame; the test finds elements by label and role, clicks their
 * centres and reads the outcome from the observed elements, from UiState or from the current
 * document's drawing. Elements come from frames already built, which is why build() calls stand
 * between clicks and look-ups.
 */
#include "ui/dialogs/plotstyles/plot_style_manager.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/linetype.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_lookup.h"
#include "engine/session/operations.h"
#include "ui/dialogs/plotstyles/plot_style_props.h"
#include "ui/documents/file_dialogs.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(PlotStyleManager, PicksFollowClicksRunsAndToggles) {
  // One click on a list row: `run` extends from the anchor, `toggle` adds or drops that row alone,
  // and neither replaces the picks.
  struct Click {
    std::size_t index;
    bool run, toggle;
  };
  // The clicks are played in order on an empty selection. `picked` holds positions in list order,
  // not click order: clicking 4, then toggling 1, 7 and 4 leaves {1, 7}.
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    std::vector<std::size_t> picked;
  };
  // Indices are zero-based over eight names, so 9 lies past the end. With the anchor at 4, a run
  // to 6 and then one to 3 gives {3, 4}, because the second run replaces the first instead of
  // growing it to 3 to 6.
  const std::vector<Case> cases = {
      {"a plain click picks one", {{3, false, false}, {5, false, false}}, {5}},
      {"a run goes either way from the anchor", {{5, false, false}, {2, true, false}}, {2, 3, 4, 5}},
      {"runs keep their anchor", {{4, false, false}, {6, true, false}, {3, true, false}}, {3, 4}},
      {"a toggle adds in order and drops", {{4, false, false}, {1, false, true}, {7, false, true}, {4, false, true}}, {1, 7}},
      {"a run without an anchor picks one", {{2, true, false}}, {2}},
      {"a click past the end changes nothing", {{1, false, false}, {9, false, false}, {9, true, false}}, {1}},
  };
  // The table and the name list must hold the same names in the same order, since clicks index
  // `names` while the result indexes `table.styles`.
  doc::PlotStyleTable table;
  std::vector<std::string> names;
  for (const char* name : {"Color_1", "Color_2", "Color_3", "Color_4", "Color_5", "Color_6", "Color_7", "Color_8"}) {
    table.styles.push_back(doc::PlotStyle{.name = name});
    names.emplace_back(name);
  }
  for (const Case& c : cases) {
    NameListSelection picks;
    // The toggle flag is passed before the run flag, the reverse of their order in Click.
    for (const Click& k : c.clicks) select_name_in_list(picks, names, k.index, k.toggle, k.run);
    EXPECT_EQ(picked_style_indices(picks, table), c.picked) << c.what;
  }
  // The picks follow the names, in whatever case the list now writes them.
  NameListSelection picks;
  select_name_in_list(picks, names, 2, false, false);
  // Picking index 2 chose Color_3. Erasing Color_1 moves that style to index 1, and the rename
  // changes only its case, so the answer must be {1} and not the old position 2.
  table.styles.erase(table.styles.begin());
  table.styles[1].name = "COLOR_3";
  EXPECT_EQ(picked_style_indices(picks, table), (std::vector<std::size_t>{1}));
}

TEST(PlotStyleManager, LinetypeNamesAreTheDrawingsThenTheBuiltInOnesItLacks) {
  doc::Drawing d = doc::new_drawing();
  // Only "dashed" is meant to meet a built-in linetype, and it differs from it in case, so a
  // case-sensitive comparison would list it twice.
  d.linetypes = {doc::simple_linetype("ByBlock", "", {}), doc::simple_linetype("dashed", "", {0.5, -0.25}),
                 doc::simple_linetype("BYLAYER", "", {}), doc::simple_linetype("Mine", "", {1, -1})};
  const std::vector<std::string> names = plot_style_linetype_names(d);
  // Stops the test before begin() + 4 could run past the end of a shorter list.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"ByBlock", "dashed", "BYLAYER", "Mine"}));
  EXPECT_EQ(std::ranges::count_if(names, [](const std::string& n) { return base::ascii_iequal(n, "DASHED"); }), 1);
  // Four names of the drawing plus the built-in ones, less the one that "dashed" already stands
  // for. The sum holds only while ByBlock, ByLayer and Mine are not among standard_linetypes().
  EXPECT_EQ(names.size(), 4 + doc::standard_linetypes().size() - 1);
}

// The calls the editor makes are the ones the command takes: one style or several.
TEST(PlotStyleManager, EditsReachTheTableAndRefusalsChangeNothing) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager",
                                  base::JsonValue(Json{{"action", "new"}, {"name", "pens.ctb"}})));
  // Returns a copy of the table as it is at the time of the call, so a copy taken earlier can be
  // compared with a later state.
  const auto table = [&] { return *doc::find_plot_style_table(*app->session.current_document()->drawing, "pens.ctb"); };
  const std::vector<std::string> one{"Color_1"}, three{"Color_2", "Color_3", "Color_4"};
  // The edits build on one another in a single table, and a failed one ends the test because the
  // checks below rely on all four.
  for (const auto& [names, field, value] :
       std::vector<std::tuple<std::vector<std::string>, std::string, Json>>{{one, "color", "#ff0000"},
                                                                             {three, "pen", 7},
                                                                             {three, "lineweight", 0.5},
                                                                             {one, "screening", 40}})
    ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(plot_style_set_params("pens.ctb", names, field, value))))
        << field;
  // A snapshot after the accepted edits; the refused ones below are measured against it.
  const doc::PlotStyleTable t = table();
  EXPECT_EQ(t.styles[0].color, (doc::Rgb{255, 0, 0}));
  EXPECT_EQ(t.styles[0].screening, 40);
  // Styles 1 to 3 are Color_2 to Color_4, the three named together. The lineweight goes in as 0.5
  // and is read back as 50, so the table holds it in hundredths of the unit the command takes.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t.styles[i].pen, 7);
    EXPECT_EQ(t.styles[i].lineweight, 50);
  }
  // Color_5 was not named in any edit, so its pen still has the starting value 0.
  EXPECT_EQ(t.styles[4].pen, 0);

  // Each value breaks its field in its own way: a colour with too few digits, a word for a number,
  // a screening above 100, and a lineweight given as text with a unit.
  for (const auto& [field, value] : std::vector<std::pair<std::string, Json>>{
           {"color", "#12"}, {"pen", "seven"}, {"screening", 140}, {"lineweight", "0.35mm"}}) {
    auto refused = run_command_from_ui(*app, "stylesmanager", base::JsonValue(plot_style_set_params("pens.ctb", three, field, value)));
    EXPECT_FALSE(refused) << field;
    // Comparing the whole table also catches a refusal that had already changed the first of the
    // three named styles.
    EXPECT_TRUE(table() == t) << field;
  }
}

// Chooses `name` in the table box; the name the box marks as chosen.
void choose_table(testing::PointerFrames& f, std::string_view name) {
  // The box must be on screen, as the result of find() is used unchecked. The click opens the
  // list, and its options can be found only once the next frame has drawn them.
  f.build();
  f.click(testing::element_centre(*f.find("Plot style table", "combobox")));
  f.build();
  const ObservedElement* option = f.find(name, "option");
  // A failure here leaves this helper only; the calling test carries on with the table unchanged.
  ASSERT_NE(option, nullptr) << name;
  f.click(testing::element_centre(*option));
  f.build();
}

std::string chosen_table(testing::PointerFrames& f) {
  f.build();
  f.click(testing::element_centre(*f.find("Plot style table", "combobox")));
  f.build();
  // Stays empty when no option is marked as selected; were several marked, the last would be
  // returned.
  std::string chosen;
  for (const ObservedElement& e : f.app.control.observed)
    if (e.role == "option" && e.selected == std::optional<bool>(true)) chosen = e.label;
  // Clicking the box once more shuts the list without choosing an option, so asking for the name
  // leaves the dialog ready for the next click.
  f.click(testing::element_centre(*f.find("Plot style table", "combobox")));
  f.build();
  return chosen;
}

// The style's linetype box offers the object's own first, then the drawing's linetypes
// without ByBlock and ByLayer, which the manager still lends, and a choice reaches the table.
TEST(PlotStyleManager, TheLinetypeBoxOffersTheDrawingsLinetypes) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", "pens.ctb"}})));
  UiState ui;
  bool keep_open = true;
  // Declared after the state its body captures by reference, so it is destroyed before that state.
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  f.build();
  choose_table(f, "pens.ctb");
  f.click(testing::element_centre(*f.find("Linetype", "combobox")));
  f.build();
  // Labels are copied out because the observed elements belong to the frame just built.
  std::vector<std::string> offered;
  for (const ObservedElement& e : f.app.control.observed)
    if (e.role == "option") offered.push_back(e.label);
  const doc::Drawing& d = *app->session.current_document()->drawing;
  const std::vector<std::string> lent = plot_style_linetype_names(d);
  ASSERT_GE(lent.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lent.begin(), lent.begin() + 3),
            (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
  // ByBlock and ByLayer drop out and "Use object linetype" comes in, a net loss of one: ten names
  // lent would give nine options.
  ASSERT_EQ(offered.size(), lent.size() - 1);
  EXPECT_EQ(offered[0], "Use object linetype");
  // Skips the one added option on the left and the two left-out names on the right, then requires
  // the same names in the same order.
  EXPECT_EQ(std::vector<std::string>(offered.begin() + 1, offered.end()),
            std::vector<std::string>(lent.begin() + 2, lent.end()));
  const ObservedElement* continuous = f.find("Continuous", "option");
  ASSERT_NE(continuous, nullptr);
  f.click(testing::element_centre(*continuous));
  f.build();
  // Looked up again through the current document, so the check reads the table as it stands after
  // the click.
  const auto pens = doc::find_plot_style_table(*app->session.current_document()->drawing, "pens.ctb");
  // No style was clicked, yet styles[0] changes, because a newly chosen table starts with its
  // first style picked.
  EXPECT_EQ(pens->styles[0].linetype, std::optional<std::string>("Continuous"));
}

TEST(PlotStyleManager, ATableChosenAnewStartsOnItsFirstStyle) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", "a.ctb"}})));
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", "b.stb"}})));
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  // Gives no value when the row is not listed, so a comparison with false also proves that the row
  // is there and unpicked.
  auto picked = [&](std::string_view style) {
    f.build();
    const ObservedElement* e = f.find(style, "listitem");
    return e ? e->selected : std::nullopt;
  };
  f.build();
  f.build();
  // Opened, the first listed table shows with its first style picked.
  const std::string first = chosen_table(f);
  // Which table comes first in the list is left open; only that one is marked.
  EXPECT_FALSE(first.empty());
  choose_table(f, "a.ctb");
  EXPECT_EQ(picked("Color_1"), std::optional<bool>(true));
  EXPECT_EQ(picked("Color_2"), std::optional<bool>(false));
  // The rows lie one widget and one item spacing apart.
  const ObservedElement *row1 = f.find("Color_1", "listitem"), *row2 = f.find("Color_2", "listitem");
  ASSERT_TRUE(row1 && row2);
  EXPECT_FLOAT_EQ(row2->top - row1->top, ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y);
  f.click(testing::element_centre(*f.find("Color_2", "listitem")));
  // Choosing the shown table again keeps the picks; another table starts on its first.
  choose_table(f, "a.ctb");
  EXPECT_EQ(picked("Color_2"), std::optional<bool>(true));
  choose_table(f, "b.stb");
  EXPECT_EQ(picked("Normal"), std::optional<bool>(true));
  // Color_2 was picked when a.ctb was left, but coming back picks Color_1: picks are not
  // remembered per table.
  choose_table(f, "a.ctb");
  EXPECT_EQ(picked("Color_1"), std::optional<bool>(true));
  EXPECT_EQ(picked("Color_2"), std::optional<bool>(false));
  f.click(testing::element_centre(*f.find("Color_2", "listitem")));
  f.build();
  f.click(testing::element_centre(*f.find("Close", "button")));
  EXPECT_FALSE(keep_open);
  // Opened again, it shows the table and the pick it was closed with.
  keep_open = true;
  // The same app and ui are used again, so the dialog starts from the state it was closed with.
  f.build();
  EXPECT_EQ(chosen_table(f), "a.ctb");
  EXPECT_EQ(picked("Color_2"), std::optional<bool>(true));
  EXPECT_EQ(picked("Color_1"), std::optional<bool>(false));
}

// With no drawing open the window holds the notice alone.
TEST(PlotStyleManager, WithoutADrawingOnlyTheNoticeShows) {
  // The session is left without a document, unlike in the other dialog tests.
  auto app = new_app_state(engine::new_session());
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  f.build();
  f.build();
  // The dialog and its notice make up the two elements; a box, list or button drawn as well would
  // raise the count.
  ASSERT_EQ(f.app.control.observed.size(), 2u);
  EXPECT_TRUE(f.find("Plot Style Manager", "dialog"));
  EXPECT_TRUE(f.find("Open a drawing first.", "text"));
  EXPECT_TRUE(keep_open);
}

// Opened from the Plot or Page Setup dialog, the manager shows that dialog's table and
// gives the user back to the dialog when closed; opened again later on its own, it does not.
TEST(PlotStyleManager, OpenedToEditATableReturnsToItsDialog) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  for (const char* name : {"a.ctb", "b.ctb"})
    ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", name}})));
  UiState ui;
  bool keep_open = true;
  // Lets frames pass without drawing the manager, while its state in ui and app lives on.
  bool shown = true;
  testing::PointerFrames f(*app);
  f.body = [&] {
    if (shown) show_plot_style_manager(*app, ui, keep_open);
  };
  // Builds first so that the button belongs to the current frame. The caller must set keep_open
  // back to true before the manager is used again.
  auto close = [&] {
    f.build();
    const ObservedElement* button = f.find("Close", "button");
    ASSERT_NE(button, nullptr);
    f.click(testing::element_centre(*button));
    EXPECT_FALSE(keep_open);
  };
  f.build();
  open_plot_style_manager_at(ui, "B.CTB", "plot");  // a layout may store it in another letter case
  f.build();
  EXPECT_EQ(chosen_table(f), "b.ctb");
  close();
  EXPECT_EQ(ui.dialog, std::optional<std::string>("plot"));

  // Not drawn for a couple of frames after being asked for, it forgets where it came from.
  keep_open = true;
  // Clears the "plot" left by the first closing, so the last check starts without a dialog name.
  ui.dialog.reset();
  open_plot_style_manager_at(ui, "a.ctb", "pagesetup");
  // Two frames without the manager are the break that makes it drop "pagesetup"; close() then
  // draws it again and presses its button.
  shown = false;
  f.build();
  f.build();
  shown = true;
  close();
  EXPECT_NE(ui.dialog, std::optional<std::string>("pagesetup"));
}

TEST(PlotStyleManager, ATableFileIsLoadedUnderItsFileName) {
  // An empty `name` means that the parameters must have no "name" key at all. "/tables/ctb" shows
  // that a file merely called ctb does not count as having the extension.
  const struct {
    const char* path;
    std::optional<std::string> name;
  } cases[] = {
      {"/tables/Pens.CTB", "Pens.CTB"},
      {"/tables/grey.stb", "grey.stb"},
      {"/tables/grey.json", std::nullopt},
      {"/tables/ctb", std::nullopt},
  };
  for (const auto& c : cases) {
    const Json args = plot_style_load_params(c.path);
    EXPECT_EQ(args.at("action"), "load");
    EXPECT_EQ(args.at("path"), c.path);
    // Asks contains() first because at() throws when the key is missing.
    EXPECT_EQ(args.contains("name") ? std::optional(args.at("name").get<std::string>()) : std::nullopt, c.name) << c.path;
  }
}

// Enter in these frames' key map.
constexpr int kManagerEnterKey = 5;

TEST(PlotStyleManager, TheTableIsDescribedAndGivenToTheLayout) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  for (const char* name : {"a.ctb", "ba.ctb"})
    ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", name}})));
  // Makes Layout1 the current layout, the one that "Use for this layout" acts on further down.
  ASSERT_TRUE(run_command_from_ui(*app, "layout", base::JsonValue(Json{{"option", "set"}, {"name", "Layout1"}})));
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  ImGuiIO& io = ImGui::GetIO();
  // KeyMap tells ImGui which KeysDown slot stands for Enter, so setting slot 5 reads as that key.
  io.KeyMap[ImGuiKey_Enter] = kManagerEnterKey;
  // Draws a frame and returns the element's centre. A missing element is recorded as a failure and
  // gives (-1, -1), a point outside the window, so the test can go on without using a null
  // pointer.
  auto at = [&](std::string_view label, std::string_view role) {
    f.build();
    const ObservedElement* e = f.find(label, role);
    EXPECT_NE(e, nullptr) << label;
    return e ? testing::element_centre(*e) : ImVec2{-1, -1};
  };
  // Holds the key for one frame and releases it in the next; without the release, ImGui would take
  // a second press as the same key still held.
  auto press = [&](int key) {
    io.KeysDown[key] = true;
    f.build();
    io.KeysDown[key] = false;
    f.build();
  };
  auto type = [&](const char* text) { f.type(text); };
  const doc::Drawing* d = nullptr;
  // Asks the current document at each call, so a check made after an edit reads the drawing of
  // that moment.
  auto drawing = [&]() -> const doc::Drawing& { return *(d = app->session.current_document()->drawing.get()); };
  choose_table(f, "a.ctb");

  f.click(at("Table description", "textbox"));
  type("Pens");
  press(kManagerEnterKey);

  EXPECT_EQ(doc::find_plot_style_table(drawing(), "a.ctb")->description, "Pens");

  f.click(at("Use for this layout", "button"));
  EXPECT_EQ(doc::layout_by_name(drawing(), "Layout1")->plot_settings.plot_style_table, "a.ctb");
  // Once the layout uses the shown table there is nothing left to give, so the button stays
  // visible but disabled.
  EXPECT_FALSE(f.find("Use for this layout", "button")->enabled);

  // A typed screening is kept within 0 to 100, so the command never refuses one.
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager",
                                  base::JsonValue(Json{{"action", "set"}, {"name", "a.ctb"},
                                                       {"style", Json{{"name", "Color_1"}, {"screening", 30}}}})));
  f.click(at("Color_1", "listitem"));
  // The screening was set to 30 beforehand, so the 100 found afterwards can only come from the
  // typed 150 being cut to the upper limit.
  f.double_click(at("Screening", "field"));
  type("150");
  press(kManagerEnterKey);
  EXPECT_EQ(doc::find_plot_style_table(drawing(), "a.ctb")->styles[0].screening, 100);
  EXPECT_EQ(f.find("invalid parameters for `stylesmanager`: `screening` must be 0 to 100", "notice"), nullptr);
}

// With its own table gone, the manager takes the layout's table as the page setup spells
// it, marks that table in the box and offers no change to the layout.
TEST(PlotStyleManager, AGoneTableGivesWayToTheLayoutsAsItIsWritten) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "stylesmanager", base::JsonValue(Json{{"action", "new"}, {"name", "a.ctb"}})));
  ASSERT_TRUE(run_command_from_ui(*app, "layout", base::JsonValue(Json{{"option", "set"}, {"name", "Layout1"}})));
  // Written in capitals on purpose of the checks below: the table box lists the same table as
  // "monochrome.ctb", which makes the two spellings tell their sources apart.
  ASSERT_TRUE(run_command_from_ui(*app, "pagesetup",
                                  base::JsonValue(Json{{"layout", "Layout1"}, {"plotStyleTable", "MONOCHROME.CTB"}})));
  std::string suggested;
  // Stands in for the file chooser: it notes the file name the dialog proposes, opens no window
  // and leaves the callback uncalled, so no file is written.
  app->services.choose_file = [&](AppState&, const FileDialogRequest& request, auto) {
    suggested = request.file_name;
    return true;
  };
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] { show_plot_style_manager(*app, ui, keep_open); };
  f.build();
  choose_table(f, "a.ctb");
  // Deletes the table on show, which forces the manager to find another one in the next frame.
  f.click(testing::element_centre(*f.find("Delete", "button")));
  f.build();
  EXPECT_EQ(chosen_table(f), "monochrome.ctb");
  // The fallback is the layout's own table, so giving it to the layout would change nothing.
  EXPECT_FALSE(f.find("Use for this layout", "button")->enabled);
  f.click(testing::element_centre(*f.find("Save As...", "button")));
  // The proposed file name keeps the page setup's capitals, although the box marks the lower-case
  // entry.
  EXPECT_EQ(suggested, "MONOCHROME.CTB");
}

}  // namespace
}  // namespace quodra::ui
