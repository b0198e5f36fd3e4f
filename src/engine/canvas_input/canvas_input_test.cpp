// The session side of canvas input: window and crossing selection with the PICKADD
// rules, panning and realtime zoom from pointer movements, the angle base, and where
// the cursor resolves under grid snap and point modifiers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/canvas_input/canvas_input_testing.h"
#include "engine/canvas_input/cursor_point.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/snap/osnap_modes.h"
#include "engine/snap/tracking.h"

namespace quodra::engine {
namespace {

using doc::Handle;

struct Fixture {
  Session session = new_session();
  DocumentSlot* doc = nullptr;

  Fixture() {
    new_drawing_document(session, false);
    doc = session.current_document();
    session.canvas_height = 800;
    session.canvas_width = 1000;
    store_layout_view(*doc, {0, 0}, 100);
  }
  Handle add_line(double x0, double y0, double x1, double y1) {
    doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
    return *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x0, y0, 0}, {x1, y1, 0}});
  }
  void set_header(std::string_view name, doc::HeaderValue v) {
    doc::set_header_var(doc::drawing_make_mut(doc->drawing).header, name, std::move(v));
  }
  void run(std::string name, Prompt prompt) {
    testing::run_prompt(session, *doc, std::move(name), std::move(prompt));
  }
};

TEST(CanvasSelection, WindowAndCrossingFollowTheDragDirection) {
  Fixture f;
  const Handle inside = f.add_line(1, 1, 4, 4);
  const Handle across = f.add_line(3, 3, 20, 3);
  struct Case {
    double first_x, second_x;
    std::vector<Handle> selected;
  };
  for (const Case& c : {Case{0, 10, {inside}}, Case{10, 0, {inside, across}}}) {
    f.doc->selection.clear();
    ASSERT_TRUE(finish_window_selection(f.session, c.first_x, 0, false));  // empty space: first corner
    ASSERT_TRUE(f.session.window_corner);
    ASSERT_TRUE(finish_window_selection(f.session, c.second_x, 10, false));
    EXPECT_FALSE(f.session.window_corner);
    EXPECT_EQ(f.doc->selection, c.selected) << c.first_x << " to " << c.second_x;
  }
}

TEST(CanvasSelection, CrossingIsJudgedOnTheScreenInATwistedView) {
  Fixture f;
  const Handle inside = f.add_line(1, 1, 4, 4);
  const Handle across = f.add_line(3, 3, 3, 20);
  // Turned by a quarter, the drawing's +y is the screen's left: a drag towards +x and
  // +y ends left of where it began, a crossing.
  f.set_header("VIEWTWIST", std::numbers::pi / 2);
  ASSERT_TRUE(finish_window_selection(f.session, 0, 0, false));
  ASSERT_TRUE(finish_window_selection(f.session, 10, 10, false));
  EXPECT_EQ(f.doc->selection, (std::vector<Handle>{inside, across}));
}

TEST(CanvasSelection, PickaddRulesForClicks) {
  struct Case {
    bool pickadd, shift;
    std::vector<int> after;  // of lines 0 and 1, line 0 selected before, line 1 clicked
  };
  for (const Case& c : {Case{true, false, {0, 1}}, Case{true, true, {0}}, Case{false, false, {1}},
                        Case{false, true, {0, 1}}}) {
    Fixture f;
    const Handle lines[] = {f.add_line(0, 0, 10, 0), f.add_line(0, 20, 10, 20)};
    f.session.settings.pickadd = c.pickadd;
    f.doc->selection = {lines[0]};
    ASSERT_TRUE(finish_window_selection(f.session, 5, 20, c.shift));
    std::vector<Handle> want;
    for (int i : c.after) want.push_back(lines[i]);
    EXPECT_EQ(f.doc->selection, want) << c.pickadd << c.shift;
  }
  // Shift with PICKADD on takes a selected object out.
  Fixture f;
  const Handle l = f.add_line(0, 0, 10, 0);
  f.doc->selection = {l};
  ASSERT_TRUE(finish_window_selection(f.session, 5, 0, true));
  EXPECT_TRUE(f.doc->selection.empty());
}

// Keeps every input it is given, at an object selection prompt.
class Recorder : public InteractiveCommand {
 public:
  explicit Recorder(std::vector<CommandInput>& got) : got_(got) {}
  std::string_view name() const override { return "TEST"; }
  Prompt prompt(Session&) override { return new_prompt("Select objects", true, false, false, true, true); }
  StepResult input(Session&, const CommandInput& in) override {
    got_.push_back(in);
    return Step::Continue;
  }

 private:
  std::vector<CommandInput>& got_;
};

TEST(CanvasSelection, ClickingAnObjectByItsHandle) {
  Fixture f;
  const Handle lines[] = {f.add_line(0, 0, 10, 0), f.add_line(0, 20, 10, 20), f.add_line(0, 40, 10, 40)};
  doc::drawing_make_mut(f.doc->drawing).groups.push_back(doc::DrawingGroup{"Pair", "", {lines[0], lines[1]}});
  // Idle: selected with its group by the PICKADD rules; Shift takes it out again.
  ASSERT_TRUE(click_object(f.session, lines[0], false));
  EXPECT_EQ(f.doc->selection, (std::vector<Handle>{lines[0], lines[1]}));
  ASSERT_TRUE(click_object(f.session, lines[1], true));
  EXPECT_TRUE(f.doc->selection.empty());
  // A handle of no space changes nothing.
  ASSERT_TRUE(click_object(f.session, Handle{0xFFFFF}, false));
  EXPECT_TRUE(f.doc->selection.empty());
  // With a command running the object and its group go to it as one input.
  std::vector<CommandInput> got;
  f.session.running = RunningCommand{"test", {}, std::make_unique<Recorder>(got), f.doc->drawing};
  ASSERT_TRUE(click_object(f.session, lines[1], false));
  ASSERT_TRUE(click_object(f.session, Handle{0xFFFFF}, false));
  ASSERT_TRUE(click_object(f.session, lines[2], false));
  EXPECT_EQ(got, (std::vector<CommandInput>{CommandInput::handles({lines[1], lines[0]}),
                                            CommandInput::handles({lines[2]})}));
  EXPECT_TRUE(f.doc->selection.empty());
  Session bare = new_session();
  EXPECT_EQ(click_object(bare, lines[0], false), std::unexpected(CommandError::no_active_document()));
}

TEST(CanvasSelection, DragWindowNeedsPickdragAndASelectionPrompt) {
  Fixture f;
  f.session.settings.pickdrag = false;
  EXPECT_FALSE(begin_window_corner(f.session, 1, 1));
  f.session.settings.pickdrag = true;
  EXPECT_FALSE(begin_window_corner(f.session, std::numeric_limits<double>::quiet_NaN(), 1));
  f.run("line", new_prompt("Specify first point", true, false, false, false, false));
  EXPECT_FALSE(begin_window_corner(f.session, 1, 1));
  EXPECT_FALSE(canvas_click_selects(f.session));
  f.run("erase", new_prompt("Select objects", true, false, false, true, true));
  EXPECT_TRUE(canvas_click_selects(f.session));
  EXPECT_TRUE(begin_window_corner(f.session, 1, 1));
  EXPECT_FALSE(canvas_click_selects(f.session));  // the corner waits for its release
}

TEST(CanvasSelection, CyclingCandidatesWheneverThePromptTakesAnObjectPick) {
  Fixture f;
  const Handle a = f.add_line(-10, 0, 10, 0);
  const Handle b = f.add_line(-10, 0.01, 10, 0.01);
  const std::vector<Handle> both{a, b};
  EXPECT_EQ(cycling_candidates(f.session, 0, 0), both);  // idle
  Prompt one = new_prompt("Select object", false, false, false, true, false);
  one.single_object = true;
  Prompt whole = new_prompt("Select first line", true, false, false, false, false);
  whole.accepts_pick = true;
  Prompt located = new_prompt("Specify base point", true, false, false, false, false);
  located.modifiers_at_select = true;
  struct Case {
    Prompt prompt;
    bool picks;
  };
  for (const Case& c : {Case{new_prompt("Select objects", true, false, false, true, true), true},
                        Case{one, true}, Case{whole, true},
                        // The command finds the object under the point it is given.
                        Case{new_prompt("Select arc or circle", true, false, false, false, true), true},
                        Case{new_prompt("Specify first point", true, false, false, false, false), false},
                        Case{located, false}}) {
    f.run("test", c.prompt);
    EXPECT_EQ(selection_pick_allowed(f.session), c.picks) << c.prompt.text;
    EXPECT_EQ(cycling_candidates(f.session, 0, 0), c.picks ? both : std::vector<Handle>{}) << c.prompt.text;
  }
  f.run("erase", new_prompt("Select objects", true, false, false, true, true));
  f.session.selection_mode = SelectionModeRecord{};  // a window being given by its corners
  EXPECT_TRUE(cycling_candidates(f.session, 0, 0).empty());
}

TEST(CanvasNavigation, PanFollowsThePointerAlsoWhenTwisted) {
  for (double twist : {0.0, 0.7}) {
    Fixture f;
    f.set_header("VIEWTWIST", twist);
    // 100 units over 800 points: a drag of 80 points right carries the drawing 10 units
    // along the screen's right, so the centre moves 10 units the other way.
    ASSERT_TRUE(pan_view_by_pixels(f.session, 80, 0));
    const geom::Vec2 c = current_view(*f.doc).center;
    EXPECT_NEAR(c.x, -10 * std::cos(twist), 1e-9);
    EXPECT_NEAR(c.y, 10 * std::sin(twist), 1e-9);
    EXPECT_DOUBLE_EQ(current_view(*f.doc).height, 100);
  }
  Fixture f;
  ASSERT_TRUE(pan_view_by_pixels(f.session, std::numeric_limits<double>::infinity(), 0));
  EXPECT_EQ(current_view(*f.doc).center, (geom::Vec2{0, 0}));
  f.session.current = 5;
  EXPECT_FALSE(pan_view_by_pixels(f.session, 1, 1));
}

TEST(CanvasNavigation, RealtimeZoomDrag) {
  const std::string prompt = "Drag up to zoom in or down to zoom out; press Esc or Enter to exit";
  struct Case {
    double dy, height;
  };
  for (const Case& c : {Case{-800, 25}, Case{-400, 50}, Case{400, 200}, Case{-1e9, 100 / 65536.0}}) {
    Fixture f;
    f.run("zoom", new_prompt(prompt, true, false, false, false, true));
    const std::uint64_t revision = f.doc->change_counter, content = content_revision(*f.doc);
    ASSERT_TRUE(realtime_zoom_drag(f.session, c.dy));
    EXPECT_DOUBLE_EQ(current_view(*f.doc).height, c.height) << c.dy;
    EXPECT_EQ(f.doc->change_counter, revision + 1) << c.dy;
    EXPECT_EQ(content_revision(*f.doc), content) << "what the drawing shows is as it was";
  }
  Fixture f;
  f.run("zoom", new_prompt("Specify corner of window", true, false, false, false, true));
  const std::uint64_t revision = f.doc->change_counter;
  ASSERT_TRUE(realtime_zoom_drag(f.session, -800));
  EXPECT_DOUBLE_EQ(current_view(*f.doc).height, 100);
  EXPECT_EQ(f.doc->change_counter, revision) << "no zoom, no change";
}

TEST(CanvasInput, AngleBase) {
  struct Case {
    doc::HeaderValue value;
    double degrees;
  };
  for (const Case& c : {Case{std::int64_t{30}, 30}, Case{45.5, 45.5}, Case{std::string(" 90 "), 90},
                        Case{std::string("east"), 0}, Case{geom::Vec3{1, 2, 3}, 0}}) {
    Fixture f;
    f.set_header("ANGBASE", c.value);
    EXPECT_DOUBLE_EQ(angbase_value(f.session), c.degrees);
  }
}

TEST(CursorPoint, GridSnapAndUnsnappedCursors) {
  Fixture f;
  f.session.settings.osmode = 0;
  f.session.settings.otrack = false;
  f.session.settings.polarmode = false;
  f.session.settings.snapmode = true;
  const CursorContext ctx{.aperture = 1, .track_size = 1};
  EXPECT_EQ(resolve_cursor_point(f.session, {2.4, 3.6}, ctx).point, (geom::Vec2{2.5, 3.5}));  // 0.5 without SNAPUNIT
  f.set_header("SNAPUNIT", geom::Vec3{1, 1, 0});
  EXPECT_EQ(resolve_cursor_point(f.session, {2.4, 3.6}, ctx).point, (geom::Vec2{2, 4}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(resolve_cursor_point(f.session, {nan, 1}, ctx).point.x));
  f.session.settings.snapmode = false;
  EXPECT_EQ(resolve_cursor_point(f.session, {2.4, 3.6}, ctx).point, (geom::Vec2{2.4, 3.6}));
}

// Grid snap moves the cursor first (the isometric lattice in its place when drawing
// isometrically); polar tracking then follows its ray from that grid point.
TEST(CursorPoint, PolarTrackingFollowsFromTheGridPoint) {
  Fixture f;
  f.session.settings.osmode = 0;
  f.session.settings.otrack = false;
  f.session.settings.polarmode = true;
  f.session.settings.polarang = std::numbers::pi / 4;
  f.session.settings.snapmode = true;
  f.session.settings.polarsnap = false;
  f.set_header("SNAPUNIT", geom::Vec3{1, 1, 0});
  const CursorContext ctx{.base = geom::Vec2{0, 0}, .aperture = 1, .track_size = 1};
  // (5.3, 5.6) snaps to (5, 6), whose nearest point on the 45 degree ray is (5.5, 5.5).
  const ResolvedCursor r = resolve_cursor_point(f.session, {5.3, 5.6}, ctx);
  ASSERT_TRUE(r.alignment.has_value());
  EXPECT_NEAR(r.point.x, 5.5, 1e-12);
  EXPECT_NEAR(r.point.y, 5.5, 1e-12);
}

TEST(CursorPoint, GridTurnedAboutItsBase) {
  const double a = std::numbers::pi / 4;
  const geom::Vec2 p = grid_snap_point({1.0, 0.9}, {0, 0}, a, {1, 1});
  // Lattice points along the turned axes: (cos a, sin a) is one of them.
  EXPECT_NEAR(p.x, std::cos(a), 1e-12);
  EXPECT_NEAR(p.y, std::sin(a), 1e-12);
  EXPECT_EQ(grid_snap_point({1.3, 1.7}, {0, 0}, 0, {0, 1}), (geom::Vec2{1.3, 2}));
}

TEST(CursorPoint, PointModifiersConstrainTheCursor) {
  Fixture f;
  f.session.settings.osmode = 0;
  f.session.settings.otrack = false;
  f.session.settings.polarmode = false;
  const CursorContext ctx{.aperture = 1, .track_size = 1};
  f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::AngleOverride, .base = {0, 0}, .dir = {1, 0}}};
  EXPECT_EQ(resolve_cursor_point(f.session, {5, 7}, ctx).point, (geom::Vec2{5, 0}));
  f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::Tracking, .stored = geom::Vec2{1, 1}}};
  EXPECT_EQ(resolve_cursor_point(f.session, {5, 2}, ctx).point, (geom::Vec2{5, 1}));
  EXPECT_EQ(resolve_cursor_point(f.session, {2, 5}, ctx).point, (geom::Vec2{1, 5}));
}

TEST(CursorPoint, ObjectSnapWinsOverGridSnap) {
  Fixture f;
  f.add_line(0.3, 0.3, 10.3, 0.3);
  f.session.settings.osmode = 1;  // endpoints
  f.session.settings.snapmode = true;
  const ResolvedCursor r = resolve_cursor_point(f.session, {0.4, 0.35}, CursorContext{.aperture = 0.5, .track_size = 0.5});
  EXPECT_NE(r.snap.where, SnapWhere::None);
  EXPECT_NEAR(r.point.x, 0.3, 1e-12);
  EXPECT_NEAR(r.point.y, 0.3, 1e-12);
}

TEST(CursorPoint, AnAreaPickIsTakenWhereItIsClicked) {
  Fixture f;
  f.add_line(0, 0, 200, 0);
  f.session.settings.osmode = 2;  // midpoints
  f.session.settings.snapmode = true;
  const CursorContext ctx{.aperture = 5, .track_size = 5};
  const geom::Vec2 click{101, 2};
  // A point prompt snaps onto the wall's middle; a point that picks an area stays put.
  f.run("LINE", new_prompt("Specify first point", true, false, false, false, false));
  EXPECT_EQ(resolve_cursor_point(f.session, click, ctx).point, (geom::Vec2{100, 0}));
  f.run("HATCH", prompt_as_clicked(new_prompt("Pick internal point", true, false, false, false, true)));
  const ResolvedCursor r = resolve_cursor_point(f.session, click, ctx);
  EXPECT_EQ(r.snap.where, SnapWhere::None);
  EXPECT_EQ(r.point, click);
  // A snap typed for that one point still acts.
  f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::SnapOverride, .modes = 2}};
  EXPECT_EQ(resolve_cursor_point(f.session, click, ctx).point, (geom::Vec2{100, 0}));
}

// A typed one-shot snap acts only while a command or a LISP routine asks for a point;
// left over with nothing asking, the running snaps act as set.
TEST(CursorPoint, AOneShotSnapActsOnlyWhileSomethingAsksForAPoint) {
  enum class Asker { Nothing, Command, Routine };
  struct Case {
    const char* name;
    Asker asker;
    std::uint32_t osmode, one_shot;
    bool snaps;
  } cases[] = {
      {"endpoint one-shot, nothing asks", Asker::Nothing, 0, kOsnapEnd, false},
      {"endpoint one-shot at a command's prompt", Asker::Command, 0, kOsnapEnd, true},
      {"endpoint one-shot at a routine's request", Asker::Routine, 0, kOsnapEnd, true},
      {"empty one-shot, nothing asks: running endpoint snap", Asker::Nothing, kOsnapEnd, 0, true},
      {"empty one-shot at a command's prompt", Asker::Command, kOsnapEnd, 0, false},
      {"empty one-shot at a routine's request", Asker::Routine, kOsnapEnd, 0, false},
  };
  const LispWaitHooks saved = lisp_wait_hooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.add_line(0.3, 0.3, 10.3, 0.3);
    f.session.settings.osmode = c.osmode;
    f.session.settings.otrack = false;
    f.session.settings.polarmode = false;
    f.session.settings.snapmode = false;
    if (c.asker == Asker::Command) f.run("LINE", new_prompt("Specify first point", true, false, false, false, false));
    LispWaitHooks hooks = saved;
    if (c.asker == Asker::Routine)
      hooks.prompt = [](Session&) -> std::optional<Prompt> { return new_prompt("Point: ", true, false, false, false, true); };
    set_lisp_wait_hooks(hooks);
    f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::SnapOverride, .modes = c.one_shot}};
    const ResolvedCursor r = resolve_cursor_point(f.session, {0.4, 0.35}, CursorContext{.aperture = 1, .track_size = 1});
    set_lisp_wait_hooks(saved);
    EXPECT_EQ(r.snap.where != SnapWhere::None, c.snaps);
    EXPECT_EQ(r.point, c.snaps ? (geom::Vec2{0.3, 0.3}) : (geom::Vec2{0.4, 0.35}));
  }
}

// After the first object of an intersection override the cursor is not snapped: the
// second object is picked where it is.
TEST(CursorPoint, TheSecondObjectOfAnIntersectionIsPickedUnsnapped) {
  Fixture f;
  f.add_line(0.3, 0.3, 10.3, 0.3);
  f.session.settings.osmode = 1;
  const CursorContext ctx{.aperture = 0.5, .track_size = 0.5};
  f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::SnapSecond,
                                             .modes = kOsnapIntersection | kOsnapEnd, .stored = geom::Vec2{5, 5}}};
  const ResolvedCursor r = resolve_cursor_point(f.session, {0.4, 0.35}, ctx);
  EXPECT_EQ(r.snap.where, SnapWhere::None);
  EXPECT_EQ(r.point, (geom::Vec2{0.4, 0.35}));
}

// A typed extension override acquires the end it rests on and then follows its
// extension, also with object snap tracking off.
TEST(CursorPoint, ExtensionOverrideAcquiresWithoutAutoTrack) {
  Fixture f;
  f.add_line(0, 0, 10, 0);
  f.session.settings.otrack = false;
  f.session.settings.polarmode = false;
  f.session.settings.osmode = 0;
  f.run("LINE", new_prompt("Specify first point", true, false, false, false, false));
  f.session.point_modifiers = {PointModifier{.kind = PointModifier::Kind::SnapOverride, .modes = kOsnapExtension}};
  CursorContext ctx{.aperture = 0.5, .track_size = 0.5};
  (void)resolve_cursor_point(f.session, {10.1, 0.1}, ctx);
  ctx.time = 0.5;  // rested long enough to acquire
  (void)resolve_cursor_point(f.session, {10.1, 0.1}, ctx);
  ctx.time = 1.0;
  const ResolvedCursor r = resolve_cursor_point(f.session, {15, 0.2}, ctx);
  ASSERT_TRUE(r.alignment.has_value());
  EXPECT_NEAR(r.point.x, 15, 1e-9);
  EXPECT_NEAR(r.point.y, 0, 1e-9);
}

TEST(TrackingTooltip, AnglesFromTheAngleBaseOrTheLastSegment) {
  Fixture f;
  constexpr double deg = std::numbers::pi / 180;
  f.set_header("LUPREC", std::int64_t{0});
  f.set_header("ANGBASE", 30 * deg);
  const std::vector<TrackingPath> markers{
      {TrackRay{{5, 5}, {0.6, 0.8}}, "Relative Polar", {5, 5}, PathKind::Polar},
      {TrackRay{{5, 5}, {0.6, 0.8}}, "Polar", {5, 5}, PathKind::Polar},
      // Below and left of its start: the direction is taken in [0, 360).
      {TrackRay{{20, 20}, {0.6, 0.8}}, "Polar", {20, 20}, PathKind::Polar}};
  f.session.last_segment = {{geom::Vec2{0, 5}, geom::Vec2{5, 5}}};
  EXPECT_EQ(tracking_tooltip_texts(f.session, markers, {10, 10}),
            (std::vector<TrackingTooltipText>{
                {"45°", "7", "Relative Polar"}, {"15°", "7", "Polar"}, {"195°", "14", "Polar"}}));
  // A last segment ending elsewhere: the relative path counts from ANGBASE too.
  f.session.last_segment = {{geom::Vec2{0, 0}, geom::Vec2{1, 1}}};
  EXPECT_EQ(tracking_tooltip_texts(f.session, markers, {10, 10})[0].angle, "15°");
  Session bare = new_session();
  EXPECT_TRUE(tracking_tooltip_texts(bare, markers, {10, 10}).empty());
}

}  // namespace
}  // namespace quodra::engine
