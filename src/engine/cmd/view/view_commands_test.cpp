// The zoom core, view.set/view.get, pan and the regeneration requests through the
// catalog, as structured calls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/handle.h"
#include "doc/header_vars.h"
#include "doc/layout.h"
#include "engine/cmd/view/zoom.h"
#include "engine/cmd/view/zoom_command.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {
namespace {

// One drawing on a 1500 by 1000 canvas. The aspect of 1.5 decides in many expected heights below
// whether a box is limited by its width or its height.
struct ViewFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override {
    new_drawing_document(s, false);
    s.canvas_width = 1500;
    s.canvas_height = 1000;
  }
  DocumentSlot& doc() { return *s.current_document(); }
  // The view that requests act on. Inside a viewport it differs from current_view, which stays
  // with the sheet.
  ViewState view() { return current_working_view(doc()); }
  // Calls go through the catalog by id, so the entries' registration is tested together with their
  // handlers.
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  doc::Handle add_line(geom::Vec3 a, geom::Vec3 b) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    return *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{a, b});
  }
};

TEST_F(ViewFixture, ModesAndTheirErrors) {
  struct Case {
    Json args;
    std::string error;  // empty: success
  };
  // Null and empty arguments both count as a plain zoom. Mode names ignore case, but "i" is no
  // short form of "in", although "w" is accepted for window.
  const Case cases[] = {
      {nullptr, ""},
      {Json::object(), ""},
      {{{"mode", 3}}, ""},  // a mode that is no text zooms to the extents
      {{{"mode", ""}}, "unknown mode"},
      {{{"mode", "i"}}, "unknown mode"},
      {{{"mode", "IN"}}, ""},
      {{{"mode", "realtime"}, {"factor", 0}}, "factor must be positive"},
      {{{"mode", "center"}, {"factor", nullptr}, {"center", {0, 0}}}, "`factor` (number) is required"},
      {{{"mode", "w"}, {"p1", {0, 0}}}, "`p2` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    auto r = call("zoom", c.args);
    // The text after << is evaluated only when the expectation fails, so error() is not read from
    // a successful result here.
    if (c.error.empty())
      EXPECT_TRUE(r.has_value()) << c.args.dump() << ": " << r.error().text();
    else
      EXPECT_NE(r.error().text().find(c.error), std::string::npos) << c.args.dump() << ": " << r.error().text();
  }
}

TEST_F(ViewFixture, InOutRealtimeAndPrevious) {
  ASSERT_TRUE(call("view.set", {{"center", {0, 0}}, {"height", 10}}).has_value());
  // Counted after view.set, so the two extra entries expected below come from the zoom in and the
  // zoom out alone.
  std::size_t before = doc().view_history.views.size();
  // Zooming in halves the height, 10 to 5, and zooming out doubles it back to 10.
  ASSERT_TRUE(call("zoom.in", Json::object()).has_value());
  EXPECT_DOUBLE_EQ(view().height, 5);
  ASSERT_TRUE(call("zoom.out", {{"ignored", 1}}).has_value());
  EXPECT_DOUBLE_EQ(view().height, 10);
  EXPECT_EQ(doc().view_history.views.size(), before + 2);

  // The height stops at fixed ends. 10 / 1e30 is far below the smallest height and gives 1e-9;
  // from there a factor of 1e-30 would ask for 1e21 and gives 1e12.
  ASSERT_TRUE(call("zoom.realtime", {{"factor", 1e30}}).has_value());
  EXPECT_DOUBLE_EQ(view().height, 1e-9);
  ASSERT_TRUE(call("zoom.realtime", {{"factor", 1e-30}}).has_value());
  EXPECT_DOUBLE_EQ(view().height, 1e12);

  // Previous steps back without recording; an empty history says so.
  doc().view_history.views = {ViewState{{1, 2}, 3}};
  // The single stored view is shown and taken off the history, which leaves it empty for the
  // second call.
  ASSERT_TRUE(call("zoom.previous", Json::object()).has_value());
  EXPECT_EQ(view(), (ViewState{{1, 2}, 3}));
  auto again = call("zoom.previous", Json::object());
  ASSERT_TRUE(again.has_value());
  // Having nothing to go back to is a message in a successful result, not an error.
  EXPECT_EQ((*again)["message"], "No previous view saved.");
}

TEST_F(ViewFixture, ScaleAllWindowAndObject) {
  // Limits (0,0)-(12,9), canvas aspect 1.5: max(9, 12 / 1.5) / 2.
  ASSERT_TRUE(call("view.set", {{"center", {7, 7}}, {"height", 10}}).has_value());
  // With limits set, the factor applies to the view that fits the limits, not to the current
  // height of 10: 9 / 2 is 4.5, and the center stays put.
  ASSERT_TRUE(call("zoom", {{"mode", "scale"}, {"factor", 2}, {"limits", true}}).has_value());
  EXPECT_DOUBLE_EQ(view().height, 4.5);
  EXPECT_EQ(view().center, (geom::Vec2{7, 7}));

  // An empty model space: the limits grown by 2 % of 12 on every side.
  ASSERT_TRUE(call("zoom.all", Json::object()).has_value());
  // 2 % of 12 is 0.24 on each side, so the height becomes 9.48. The grown width needs only 12.48 /
  // 1.5 = 8.32, so the height decides.
  EXPECT_NEAR(view().height, 9 + 0.48, 1e-9);
  EXPECT_NEAR(view().center.x, 6, 1e-9);

  ASSERT_TRUE(call("zoom.window", {{"p1", {0, 0}}, {"p2", {30, 10}}}).has_value());
  EXPECT_NEAR(view().height, 20, 1e-9);  // 30 wide on a 1.5 canvas
  EXPECT_NEAR(view().center.x, 15, 1e-9);

  doc::Handle h = add_line({100, 100, 0}, {110, 100, 0});
  ViewState before = view();
  // No object has this handle; the call still succeeds.
  ASSERT_TRUE(call("zoom.object", {{"handles", {"FFFF"}}}).has_value());
  EXPECT_EQ(view(), before);  // nothing found: unchanged
  ASSERT_TRUE(call("zoom.object", {{"handles", {h.value}}}).has_value());
  EXPECT_NEAR(view().center.x, 105, 1e-9);
  EXPECT_NEAR(view().height, 11.0 / 1.5, 1e-9);  // 10 grown by 5 % of 10 on each side
}

TEST_F(ViewFixture, TwistedWorldBoxAndHugeBox) {
  // The header stores the twist in radians.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "VIEWTWIST", 30 * M_PI / 180);
  ASSERT_TRUE(zoom_to_world_box(s, geom::Extents{{0, 0}, {10, 0}}).has_value());
  // A world box keeps its own middle as the view center, (5, 0), whatever the twist.
  EXPECT_NEAR(view().center.x, 5, 1e-9);
  EXPECT_NEAR(view().center.y, 0, 1e-9);

  // Without a twist, view axes and world axes agree, so the box below can be read in either.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "VIEWTWIST", 0.0);
  // The box is 2e308 across, more than a double can hold, so a plain subtraction of its sides
  // would give infinity. The middle must still come out as (0, 0) and the height as a finite
  // number.
  ASSERT_TRUE(zoom_to_view_box(s, geom::Extents{{-1e308, -1e308}, {1e308, 1e308}}).has_value());
  EXPECT_EQ(view().center, (geom::Vec2{0, 0}));
  EXPECT_TRUE(std::isfinite(view().height));
}

// With the bottom quarter of the canvas under the command line, every fit shows its box
// whole in the rest, centred there, turned view or not.
TEST_F(ViewFixture, FitsKeepAboveTheCoveredStrip) {
  s.canvas_covered_bottom = 250;  // of 1000
  struct Case {
    const char* mode;
    geom::Vec2 far;  // the box is (0, 0) to this corner
    double twist;    // degrees
  };
  // The free area is 1500 by 750, twice as wide as high. The 300 by 20 boxes are limited by its
  // width, the 20 by 300 ones by its height, and the twisted cases check the turned corners too.
  const Case cases[] = {
      {"extents", {300, 20}, 0}, {"extents", {20, 300}, 0}, {"extents", {300, 20}, 30},
      {"all", {300, 200}, 0},    {"window", {300, 20}, 0},  {"window", {20, 300}, 30},
      {"object", {20, 300}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.far.x) + " " + std::to_string(c.twist));
    // A fresh drawing for each case keeps earlier lines out of the extents.
    new_drawing_document(s, false);
    const double t = c.twist * M_PI / 180;
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "VIEWTWIST", t);
    // The bottom and left edges together already span the whole box, so these two handles are
    // enough for the object mode.
    const doc::Handle a = add_line({0, 0, 0}, {c.far.x, 0, 0}), b = add_line({0, 0, 0}, {0, c.far.y, 0});
    (void)add_line({c.far.x, 0, 0}, {c.far.x, c.far.y, 0});
    Json args{{"mode", c.mode}};
    if (std::string_view(c.mode) == "window") args["p1"] = {0, 0}, args["p2"] = {c.far.x, c.far.y};
    if (std::string_view(c.mode) == "object") args["handles"] = {a.value, b.value};
    ASSERT_TRUE(call("zoom", args).has_value());
    // Where each corner lands on the 1500 × 1000 canvas (y down).
    const ViewState v = view();
    // Pixels per drawing unit: the view's height fills all 1000 canvas rows, the covered ones
    // included.
    const double per_unit = 1000 / v.height;
    // Start values far outside the canvas, so the first corner replaces both.
    double top = 1e9, bottom = -1e9;
    for (geom::Vec2 p : {geom::Vec2{0, 0}, geom::Vec2{c.far.x, 0}, c.far, geom::Vec2{0, c.far.y}}) {
      const geom::Vec2 d = p - v.center;
      // Turns the corner's offset from the view center by the twist, from drawing axes into screen
      // axes.
      const double x = d.x * std::cos(t) - d.y * std::sin(t), y = d.x * std::sin(t) + d.y * std::cos(t);
      // The view center sits at pixel (750, 500), and y is subtracted because pixel rows count
      // downward.
      const double sx = 750 + x * per_unit, sy = 500 - y * per_unit;
      EXPECT_GE(sx, -1e-6);
      EXPECT_LE(sx, 1500 + 1e-6);
      top = std::min(top, sy), bottom = std::max(bottom, sy);
    }
    EXPECT_GE(top, -1e-6);
    // Row 750 is where the covered strip begins, 1000 - 250.
    EXPECT_LE(bottom, 750 + 1e-6);
    // The middle of the 750 free rows is 375, so the box has equal space above and below it.
    EXPECT_NEAR((top + bottom) / 2, 375, 1e-6);
  }
}

TEST_F(ViewFixture, ViewSetGetAndPan) {
  ASSERT_TRUE(call("view.set", {{"center", {10, 20}}, {"height", 50}}).has_value());
  auto got = call("view.get", nullptr);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)["center"], Json({10.0, 20.0}));
  EXPECT_EQ((*got)["height"], 50.0);
  EXPECT_EQ((*got)["viewportPx"], Json({1500.0, 1000.0}));
  std::size_t n = doc().view_history.views.size();
  ASSERT_TRUE(call("view.set", {{"center", {10, 20}}, {"height", 50}}).has_value());
  EXPECT_EQ(doc().view_history.views.size(), n);  // the same view records nothing
  // A height of zero is refused, and so is a height given as text, even though "5" reads as a
  // number.
  for (Json bad : {Json{{"center", {0, 0}}, {"height", 0}}, Json{{"center", {0, 0}}, {"height", "5"}}})
    EXPECT_FALSE(call("view.set", bad).has_value()) << bad.dump();

  struct PanCase {
    Json args;
    geom::Vec2 center;
  };
  // The first two forms describe the same move and must agree. The third shows that center wins
  // when delta is given as well.
  const PanCase pans[] = {
      {{{"delta", {5, 0}}}, {-5, 0}},
      {{{"from", {0, 0}}, {"to", {5, 0}}}, {-5, 0}},
      {{{"center", {3, 4}}, {"delta", {5, 0}}}, {3, 4}},
  };
  for (const PanCase& p : pans) {
    // Each case starts again from center (0, 0), so the expected centers do not depend on the case
    // before.
    ASSERT_TRUE(call("view.set", {{"center", {0, 0}}, {"height", 10}}).has_value());
    ASSERT_TRUE(call("pan", p.args).has_value()) << p.args.dump();
    EXPECT_EQ(view().center, p.center) << p.args.dump();
  }
  EXPECT_EQ(call("pan", Json::object()).error().text().find("`from` ([x, y]) is required") != std::string::npos, true);

  // The aspect is now 2, so a height of 10 is 20 wide and a quarter step to the right moves the
  // center by 5.
  s.canvas_width = 1000;
  s.canvas_height = 500;
  ASSERT_TRUE(call("view.set", {{"center", {0, 0}}, {"height", 10}}).has_value());
  ASSERT_TRUE(call("pan.right", nullptr).has_value());
  EXPECT_NEAR(view().center.x, 5, 1e-12);
}

TEST_F(ViewFixture, RegenerationBumpsTheCounter) {
  // One regen and two redraws follow, each adding one, which gives the g + 3 below.
  std::uint64_t g = doc().display_generation;
  auto regen = call("regen", nullptr);
  ASSERT_TRUE(regen.has_value());
  EXPECT_EQ((*regen)["message"], "Regenerating model.");
  EXPECT_TRUE(call("redraw", nullptr)->is_null());
  EXPECT_TRUE(call("redraw", nullptr)->is_null());
  EXPECT_EQ(doc().display_generation, g + 3);
  // A redraw may run inside another command, a regen may not.
  EXPECT_TRUE(find_command(command_catalog(), "redraw")->transparent);
  EXPECT_FALSE(find_command(command_catalog(), "regen")->transparent);
}

TEST_F(ViewFixture, RegenBringsTableFormulasUpToDateFirst) {
  doc::Table t;
  t.col_widths = {1.0, 1.0};
  t.row_heights = {1.0};
  t.cells = {{doc::TableCell{}, doc::TableCell{}}};
  t.title = t.header = false;
  t.cells[0][0].text = "2";
  t.cells[0][1].text = "stale";
  // A1 is the first cell, which holds 2, so the formula must give 8. The text starts out wrong on
  // purpose, to show when it is recalculated.
  t.cells[0][1].formula = "=A1*4";
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  // Looks the table up by its handle on each call instead of going through d, so it reads the
  // drawing the session holds at that moment.
  auto shown = [&] { return (*doc::entity_by_handle(*doc().drawing, h))->kind.get_if<doc::Table>()->cells[0][1].text; };
  // Redrawing alone leaves the cell as it is.
  ASSERT_TRUE(call("redraw", nullptr).has_value());
  EXPECT_EQ(shown(), "stale");
  ASSERT_TRUE(call("regen", nullptr).has_value());
  EXPECT_EQ(shown(), "8");
}

TEST_F(ViewFixture, ZoomObjectFromTheMenuAsksForObjectsThenZooms) {
  ASSERT_TRUE(call("view.set", {{"center", {0, 0}}, {"height", 10}}).has_value());
  const doc::Handle far = add_line({100, 100, 0}, {110, 104, 0});
  // Started without arguments, so the entry has to open an interactive command instead of calling
  // its handler.
  ASSERT_TRUE(start_command(s, "zoom.object").has_value());
  ASSERT_TRUE(s.running.has_value()) << "the menu entry asks for objects";
  // The menu entry runs the ordinary ZOOM command, already at its question for objects.
  EXPECT_EQ(s.running->command->name(), "ZOOM");
  ASSERT_TRUE(submit_input(s, CommandInput::handles({far})).has_value());
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running.has_value());
  // The line runs from (100, 100) to (110, 104), so the middle of its box is (105, 102).
  EXPECT_NEAR(view().center.x, 105, 1e-9);
  EXPECT_NEAR(view().center.y, 102, 1e-9);
}

TEST_F(ViewFixture, TypedZoom) {
  // ASSERT_TRUE needs a function that returns nothing, which this lambda is; a failure leaves the
  // lambda and not the whole test.
  auto set = [&](double x, double y, double h) {
    ASSERT_TRUE(call("view.set", {{"center", {x, y}}, {"height", h}}).has_value());
  };
  auto typed = [&](std::string_view line) { return submit_typed_line(s, line); };
  set(0, 0, 10);
  // A factor with "x" works on the current view: 10 / 2 is 5.
  ASSERT_TRUE(typed("ZOOM 2x").has_value());
  EXPECT_DOUBLE_EQ(view().height, 5);
  EXPECT_FALSE(s.running.has_value());

  // A bad factor keeps the command at its prompt with the message.
  ASSERT_TRUE(typed("zoom").has_value());
  (void)typed("-2x");
  EXPECT_EQ(s.history.back(), "Requires a point, scale factor or option keyword.");
  EXPECT_TRUE(s.running.has_value());
  // The refused answer left ZOOM running, so it has to be cancelled before the next line is typed.
  ASSERT_TRUE(submit_input(s, CommandInput::cancel()).has_value());

  set(0, 0, 10);
  // After the center comes a plain number, taken as the new height. In the next line "2x" divides
  // the current height instead, 5 / 2 = 2.5.
  ASSERT_TRUE(typed("zoom c 3,4 5").has_value());
  EXPECT_EQ(view(), (ViewState{{3, 4}, 5}));
  ASSERT_TRUE(typed("zoom c 1,1 2x").has_value());
  EXPECT_EQ(view(), (ViewState{{1, 1}, 2.5}));

  // Two points typed at the first prompt make a window without the "w". It is 30 wide, which on an
  // aspect of 1.5 needs a height of 20.
  ASSERT_TRUE(typed("zoom 0,0 30,10").has_value());
  EXPECT_NEAR(view().height, 20, 1e-9);
  ViewState before = view();
  ASSERT_TRUE(typed("zoom w 0,0 ").has_value());  // Enter at the opposite corner
  EXPECT_EQ(view(), before);
  EXPECT_FALSE(s.running.has_value());

  // Dynamic: an accepted moved box adds exactly the view from before.
  set(0, 0, 10);
  // Taken after the view is set, so the one entry expected below must come from the dynamic zoom
  // itself.
  std::size_t n = doc().view_history.views.size();
  ASSERT_TRUE(typed("zoom d 20,20 ").has_value());
  EXPECT_EQ(view().center, (geom::Vec2{20, 20}));
  ASSERT_EQ(doc().view_history.views.size(), n + 1);
  EXPECT_EQ(doc().view_history.views.back(), (ViewState{{0, 0}, 10}));

  // Real time starts on Enter at the first prompt and pushes the view.
  ASSERT_TRUE(typed("zoom").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_EQ(active_prompt(s)->text, kRealtimeZoomPrompt);
}

TEST_F(ViewFixture, LayoutSwitch) {
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  ASSERT_FALSE(d.layouts.empty());
  // A copy of the name, so the comparisons below do not depend on the layout list staying in
  // place.
  const std::string sheet = d.layouts.front().name;
  // Something has to be selected beforehand, or the empty selection after the switch would prove
  // nothing.
  set_selection(s, {doc::Handle{5}});
  std::uint64_t g = doc().display_generation;
  // The upper-case spelling checks that layout names are matched without regard to case.
  ASSERT_TRUE(call("layout.set", {{"name", base::ascii_to_upper(sheet)}}).has_value());
  EXPECT_EQ(doc().current_layout, sheet);  // the stored spelling
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(doc().display_generation, g + 1);
  // The first visit shows the whole sheet: in inches for a drawing that is not metric.
  const doc::PlotSettings& ps = d.layouts.front().plot_settings;
  // On a landscape sheet the paper is turned, so its width becomes the height on screen. 25.4
  // converts millimetres to inches.
  double h = (ps.landscape ? ps.width_mm : ps.height_mm) / 25.4;
  // The factor 1.15 leaves a margin of 15 % of the sheet's height in total.
  EXPECT_NEAR(view().height, h * 1.15, 1e-9);
  // Moves the sheet's view away from the first-visit one, so that coming back can be told from
  // showing the whole sheet again.
  ASSERT_TRUE(call("view.set", {{"center", {1, 1}}, {"height", 3}}).has_value());
  ASSERT_TRUE(call("layout.set", {{"name", "mOdEl"}}).has_value());
  // Model space is stored as no layout at all.
  EXPECT_FALSE(doc().current_layout.has_value());
  ASSERT_TRUE(call("layout.set", {{"name", sheet}}).has_value());
  EXPECT_EQ(view(), (ViewState{{1, 1}, 3}));  // it reopens where it was left
  auto missing = call("layout.set", {{"name", "Nowhere"}});
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().text().find("no layout `Nowhere`"), std::string::npos);
}

TEST_F(ViewFixture, ThroughAViewportTheViewportsOwnViewChanges) {
  const std::string sheet = doc().drawing->layouts.front().name;
  ASSERT_TRUE(call("layout.set", {{"name", sheet}}).has_value());
  auto made = call("mview", {{"p1", {10, 10}}, {"p2", {110, 60}}});
  ASSERT_TRUE(made.has_value()) << made.error().text();
  // The reply lists the new viewports as hexadecimal handles; the first one is followed through
  // the rest of the test.
  const doc::Handle vp = *doc::parse_hex_handle((*made)["viewports"][0].get<std::string>());
  // Returns a copy, so first and locked below keep the values of their moment while the viewport
  // goes on changing.
  auto viewport = [&] { return *(*doc::entity_by_handle(*doc().drawing, vp))->kind.get_if<doc::Viewport>(); };
  const SpaceView sheet_view = current_view(doc());
  const doc::Viewport first = viewport();
  // From here on requests go to the viewport, while current_view still reports the sheet.
  ASSERT_TRUE(call("mspace", Json::object()).has_value());

  // A request names what the viewport shows; the sheet stays where it was.
  ASSERT_TRUE(call("zoom", {{"mode", "center"}, {"center", {3, 4}}, {"height", 100}}).has_value());
  EXPECT_EQ(viewport().view_center, (geom::Vec2{3, 4}));
  EXPECT_DOUBLE_EQ(viewport().view_height, 100);
  EXPECT_EQ(current_view(doc()).center, sheet_view.center);
  EXPECT_EQ(current_view(doc()).height, sheet_view.height);
  // view.set and pan take the canvas-wide window in model units and move the viewport's view.
  const ViewState window = view();
  ASSERT_TRUE(call("pan", {{"delta", {5, 0}}}).has_value());
  EXPECT_NEAR(view().center.x, window.center.x - 5, 1e-9);
  // The viewport showed center x = 3 after the zoom, and a drag of 5 to the right takes it to 3 -
  // 5 = -2.
  EXPECT_NEAR(viewport().view_center.x, -2, 1e-9);
  EXPECT_EQ(current_view(doc()).center, sheet_view.center);
  // Stepping back restores the viewport's views.
  ASSERT_TRUE(call("zoom.previous", Json()).has_value());
  // Two requests changed the viewport, the zoom and the pan, so two steps back are needed to reach
  // the first view.
  ASSERT_TRUE(call("zoom.previous", Json()).has_value());
  EXPECT_NEAR(viewport().view_center.x, first.view_center.x, 1e-9);
  EXPECT_NEAR(viewport().view_height, first.view_height, 1e-9);

  // A display-locked viewport keeps its view: the sheet moves under it.
  ASSERT_TRUE(doc::edit_entity(doc::drawing_make_mut(doc().drawing), vp,
                               [](doc::Entity& e) { e.kind.get_if<doc::Viewport>()->locked = true; }));
  const doc::Viewport locked = viewport();
  // Doubling the height makes sure the request really changes something, so an unchanged viewport
  // is due to the lock.
  ASSERT_TRUE(call("view.set", {{"center", {0, 0}}, {"height", 2 * view().height}}).has_value());
  EXPECT_EQ(viewport().view_center, locked.view_center);
  EXPECT_EQ(viewport().view_height, locked.view_height);
  EXPECT_NEAR(view().center.x, 0, 1e-9);
  // The sheet's own height did change, which shows that the request was carried out there.
  EXPECT_NE(current_view(doc()).height, sheet_view.height);
}

TEST(ZoomScale, TypedScaleForms) {
  // Spaces around the text and the case of the suffix do not matter. "xp" sets its own flag, "x"
  // sets none, and a bare number turns limits on.
  EXPECT_EQ(parse_zoom_scale(" 2XP "), (Json{{"factor", 2.0}, {"limits", false}, {"xp", true}}));
  EXPECT_EQ(parse_zoom_scale("0.5x"), (Json{{"factor", 0.5}, {"limits", false}, {"xp", false}}));
  EXPECT_EQ(parse_zoom_scale("3"), (Json{{"factor", 3.0}, {"limits", true}, {"xp", false}}));
  // A factor of zero is refused, and so is a suffix with no number before it.
  EXPECT_FALSE(parse_zoom_scale("0x").has_value());
  EXPECT_FALSE(parse_zoom_scale("x").has_value());
}

}  // namespace
}  // namespace quodra::engine
