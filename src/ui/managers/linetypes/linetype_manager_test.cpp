/*
 * Tests the linetype manager at three depths: the sample arithmetic as plain numbers, the page
 * built from a drawing, and the drawn page driven by simulated input. PageFrames owns a headless
 * frame, an app state, a page and a slot; its click, type_into and idle advance the frame and
 * redraw, and the first two return the command left behind. Controls are found by their observed
 * label, so the tests name no button positions. The last test calls the whole dialog, whose
 * selection passes through page_text.
 */
#include "ui/managers/linetypes/linetype_manager.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"
#include "engine/session/operations.h"
#include "ui/managers/linetypes/linetype_list.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(LinetypeSample, FitsThePatternTwiceAcross) {
  struct Case {
    const char* what;
    std::vector<double> dashes;
    std::vector<std::pair<float, float>> lines;
    std::vector<float> dots;
  };
  // The sample starts at 10 and is 120 wide. For {1, -1} an element is 30 points: dash 10 to 40,
  // gap to 70, dash to 100. For the dotted pattern the scale is 60: dash to 40, gap of 15 to 55,
  // dot, then 1 point on to 56 and a gap to 71, where the second round begins.
  const Case cases[] = {
      {"continuous", {}, {{10, 130}}, {}},
      {"zero length", {0, 0}, {{10, 130}}, {}},
      {"not finite", {1, std::numeric_limits<double>::infinity()}, {{10, 130}}, {}},
      {"dash and gap", {1, -1}, {{10, 40}, {70, 100}}, {}},
      // A dot takes no length of its own but moves on a point.
      {"dash, dot", {0.5, -0.25, 0, -0.25}, {{10, 40}, {71, 101}}, {55, 116}},
  };
  for (const Case& c : cases) {
    const SampleMarks m = linetype_sample_marks(c.dashes, 10, kSampleWidth);
    EXPECT_EQ(m.dashes, c.lines) << c.what;
    EXPECT_EQ(m.dots, c.dots) << c.what;
  }
  // Tiny elements beside a long gap: each advances a point, and no more than 400 are
  // walked however wide the sample.
  std::vector<double> tiny(500, 1e-9);
  // The gap brings the total to about 1, so at a width of 1000 a tiny dash is far below a point
  // long and moves the walk by exactly 1; the 400th dash therefore starts at 399.
  tiny.push_back(-1);
  const SampleMarks many = linetype_sample_marks(tiny, 0, 1000);
  EXPECT_EQ(many.dashes.size(), 400u);
  EXPECT_EQ(many.dashes.back().first, 399);
}

doc::Drawing drawing_with(std::vector<doc::Linetype> linetypes, std::optional<std::string> celtype = std::nullopt) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes = std::move(linetypes);
  if (celtype) doc::set_header_text(d.header, "CELTYPE", *celtype);
  return d;
}

TEST(LinetypeManagerPage, SelectionCurrentAndLoadableNames) {
  const doc::Drawing d = drawing_with({doc::simple_linetype("Continuous", "", {}), doc::simple_linetype("dashed", "", {1, -1})});
  struct Case {
    const char* kept;
    const char* selected;
  };
  // Two matches in another case, then an unknown and an empty name, which fall back to the current
  // linetype.
  for (const Case& c : {Case{"continuous", "Continuous"}, {"BYBLOCK", "ByBlock"}, {"Nowhere", "ByLayer"}, {"", "ByLayer"}})
    EXPECT_EQ(prepare_linetype_page(d, c.kept).selected, c.selected) << c.kept;
  const LinetypeManagerPage page = prepare_linetype_page(d, "");
  EXPECT_EQ(page.current, "ByLayer");
  EXPECT_EQ(page.scale, 1.0);
  // One fewer than the library: the drawing's "dashed" hides DASHED although the case differs.
  EXPECT_EQ(page.loadable.size(), doc::standard_linetypes().size() - 1);
  EXPECT_EQ(std::count(page.loadable.begin(), page.loadable.end(), "DASHED"), 0);
  EXPECT_EQ(page.loadable.front(), "BORDER");
  EXPECT_EQ(prepare_linetype_page(drawing_with({}, "dashed"), "").current, "dashed");
}

// The page drawn in a window of its own, frame after frame, with what it left.
struct PageFrames {
  // Declared first, so it is built before the other members and outlives them; the constructor's
  // draw() already makes ImGui calls.
  testing::HeadlessFrame frame;
  AppState app;
  LinetypeManagerPage page;
  PageCommandSlot slot;

  explicit PageFrames(LinetypeManagerPage p) : page(std::move(p)) {
    forget_page_texts();
    draw();
  }
  void draw() {
    slot.reset();
    observe_frame_start(app.control);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("page");
    linetype_manager_frame(app, page, slot);
    ImGui::End();
  }
  const ObservedElement& element(std::string_view label) {
    auto it = std::find_if(app.control.observed.begin(), app.control.observed.end(),
                           [&](const ObservedElement& e) { return e.label == label && e.visible; });
    EXPECT_NE(it, app.control.observed.end()) << label;
    return *it;
  }
  // A press and a release over the control, each a frame; what either left (a double
  // click acts on its press).
  // Typed into the field, then a click on the window's empty corner takes the focus
  // away; what the field left.
  PageCommandSlot type_into(std::string_view label, const char* text) {
    click(label);
    frame.next();  // the frame's characters, read by the field as it draws
    for (const char* c = text; *c; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
    draw();
    const ImVec2 away{590, 390};
    frame.next(away, true);
    draw();
    PageCommandSlot left = slot;
    frame.next(away, false);
    draw();
    return slot ? slot : left;
  }
  PageCommandSlot click(std::string_view label) {
    // A copy, because element() returns a reference into the list of observed elements and draw()
    // records into that list again.
    const ObservedElement e = element(label);
    const ImVec2 at{e.left + e.width / 2, e.top + e.height / 2};
    frame.next(at, true);
    draw();
    // Kept aside, since the release frame's draw() resets the slot; if both frames leave a
    // command, the release's is returned.
    PageCommandSlot left = slot;
    frame.next(at, false);
    draw();
    return slot ? slot : left;
  }
  void idle(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      frame.next();
      draw();
    }
  }
};

LinetypeManagerPage sample_page() {
  LinetypeManagerPage page = prepare_linetype_page(
      drawing_with({doc::simple_linetype("Continuous", "Solid", {}), doc::simple_linetype("HIDDEN", "Hidden", {0.25, -0.125})}),
      "bylayer");
  // Fixed names in place of the library's, so the load tests do not depend on its contents.
  page.loadable = {"DASHED", "DOT"};
  return page;
}

TEST(LinetypeManagerPage, ClickSelectsDoubleClickMakesCurrent) {
  PageFrames f(sample_page());
  EXPECT_EQ(f.page.selected, "ByLayer");
  EXPECT_FALSE(f.element("Current").enabled);  // the selection is the current linetype

  EXPECT_FALSE(f.click("HIDDEN"));
  EXPECT_EQ(f.page.selected, "HIDDEN");
  // The toolbar is drawn before the list, so the button sees the new selection from the next
  // frame.
  f.idle();
  EXPECT_TRUE(f.element("Current").enabled);
  EXPECT_EQ(f.click("Current"), (PageCommand{"linetype", Json{{"current", "HIDDEN"}}}));

  f.idle(30);  // well apart from the earlier clicks
  EXPECT_FALSE(f.click("Continuous"));
  // Follows the previous click on the same row within a few frames, so its press counts as a
  // double click and leaves the command without the button.
  EXPECT_EQ(f.click("Continuous"), (PageCommand{"linetype", Json{{"current", "Continuous"}}}));
  EXPECT_EQ(f.page.selected, "Continuous");
}

TEST(LinetypeManagerPage, LoadListLeavesTheLoadCommand) {
  struct Case {
    const char* pick;
    Json params;
  };
  for (const Case& c : {Case{"All", {{"load", "*"}}}, {"DOT", {{"load", "DOT"}}}}) {
    PageFrames f(sample_page());
    f.click("Load...");
    f.idle(2);  // the list is measured hidden in its first frame
    EXPECT_EQ(f.click(c.pick), (PageCommand{"linetype", c.params})) << c.pick;
  }
  LinetypeManagerPage none = sample_page();
  none.loadable.clear();
  // This hook answers at once, so the path is in the command the click leaves; the entry shows
  // even with no loadable names.
  none.open_file = [] { return std::optional<std::string>("/tmp/my.lin"); };
  PageFrames f(std::move(none));
  f.click("Load...");
  f.idle(2);
  EXPECT_EQ(f.click("From File..."), (PageCommand{"linetype", Json{{"load", "*"}, {"file", "/tmp/my.lin"}}}));
}

TEST(LinetypeManagerPage, ScaleFieldLeavesOnlyPositiveValues) {
  struct Case {
    const char* typed;
    PageCommandSlot left;
  };
  // Zero and -1 are numbers but fail the page's test for a value above 0; abc yields no value at
  // all.
  const Case cases[] = {{"0", std::nullopt},
                        {"-1", std::nullopt},
                        {"abc", std::nullopt},
                        {"0.5", PageCommand{"ltscale", Json{{"scale", 0.5}}}}};
  for (const Case& c : cases) {
    LinetypeManagerPage page = sample_page();
    page.scale = 1.0 / 3;
    PageFrames f(std::move(page));
    EXPECT_EQ(f.type_into("Global scale factor", c.typed), c.left) << c.typed;
  }
}

TEST(LinetypeManagerPage, TheDialogRunsWhatThePageLeft) {
  forget_page_texts();
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::add_document(app->session, std::make_shared<doc::Drawing>(doc::new_drawing()), "A", std::nullopt);
  UiState ui;
  bool open = true;
  show_linetype_manager(*app, ui, open);
  // Nothing was kept, so the page fell back to the current linetype and the dialog stored that
  // name.
  EXPECT_EQ(page_text("ltmgr_sel"), "ByLayer");
  // A kept selection in another case shows as the row's own name.
  page_text("ltmgr_sel") = "continuous";
  frame.next();
  show_linetype_manager(*app, ui, open);
  EXPECT_EQ(page_text("ltmgr_sel"), "Continuous");
}

}  // namespace
}  // namespace quodra::ui
