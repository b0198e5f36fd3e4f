// The constraint overlay: its formatting and badges, how bars are grouped and stacked,
// the dimension geometry, the bar icons, and on a live canvas the caches, the hover
// highlight and the in-place editing of an expression.
#include "ui/canvas/constraint_overlay.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "doc/constraint.h"
#include "doc/drawing_lookup.h"
#include "ui/canvas/canvas_menus.h"
#include "ui/canvas/test_canvas_for_tests.h"
#include "ui/look/translation.h"

namespace quodra::ui {
namespace {

using engine_records::Glyph;

TEST(ConstraintOverlay, NumbersLoseTrailingZerosAndBadgesFollowTheStatus) {
  // 0.125 is exact in binary, so two decimals is a true tie and goes to the even digit, 0.12. The
  // 10 printed with no decimals has no point, so its zero belongs to the number and has to stay.
  const std::pair<double, unsigned> numbers[] = {{2.5, 2}, {3, 2}, {10, 0}, {0.125, 2}, {-1.5, 4}};
  const char* texts[] = {"2.5", "3", "10", "0.12", "-1.5"};
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    EXPECT_EQ(format_trimmed(numbers[i].first, numbers[i].second), texts[i]) << i;

  // The count of 3 does not show in the text: over-constrained is reported without a number. A
  // fully constrained status needs no count, while under without one has nothing to print and
  // gives no badge.
  EXPECT_EQ(dof_badge("over", 3)->text, "Over-constrained");
  EXPECT_EQ(dof_badge("fully", std::nullopt)->text, "Degrees of freedom: 0");
  EXPECT_EQ(dof_badge("under", 4)->text, "Degrees of freedom: 4");
  EXPECT_FALSE(dof_badge("under", std::nullopt));
  EXPECT_FALSE(dof_badge("unknown", 2));
}

TEST(ConstraintOverlay, LabelsShowFormulasAsTypedAndPlainNumbersInDrawingUnits) {
  // Each row pairs a stored expression with its solved value. Blanks around a number, an exponent
  // and a bare trailing point still make a plain number, which is reformatted. "e5" and "1e" are
  // not numbers, so they show as typed although a value is known, as does the formula. A plain 10
  // without a value also stays as stored.
  struct Case {
    const char* kind;
    const char* expr;
    std::optional<double> value;
    const char* shown;
  } cases[] = {
      {"Aligned", "d1*2", 50, "d1*2"},         {"Aligned", " 25 ", 25, "25.0000"},
      {"Aligned", "1e3", 1000, "1000.0000"},   {"Aligned", "10", std::nullopt, "10"},
      {"Angular", "45", 45, "45\u00b0"},       {"Angular", "30.25", 30.25, "30.25\u00b0"},
      {"Radius", "2.", 2, "2.0000"},           {"Radius", "e5", 1, "e5"},
      {"Diameter", "1e", 1, "1e"},
  };
  for (const Case& c : cases) EXPECT_EQ(dimension_value_text(c.kind, c.expr, c.value, 2, 4), c.shown) << c.expr;
  // The last argument sets the decimals of a length, and its trailing zeros stay: 3 at one decimal
  // reads 3.0. Angles above drop theirs, 45 rather than 45.0000.
  EXPECT_EQ(dimension_value_text("Aligned", "3", 3, 2, 1), "3.0");
}

TEST(ConstraintOverlay, BarsGroupByObjectAndSkipDimensionsHiddenAndRepeatedHandles) {
  const std::vector<Glyph> glyphs = {
      {1, "Parallel", false, {"A", "B"}, {{1, 1}, {2, 2}}, "", "", std::nullopt, true},
      {2, "Aligned", true, {"A"}, {{1, 1}}, "d1", "10", 10.0, true},
      {3, "Coincident", false, {"A", "B"}, {{5, 5}, {5, 5}}, "", "", std::nullopt, true},
      {4, "Equal", false, {"B", "B", "C", "zz"}, {{7, 7}}, "", "", std::nullopt, true},  // anchors ≠ handles
      {5, "Horizontal", false, {"C"}, {}, "", "", std::nullopt, true},                     // no anchor
  };
  // Object C is refused by this test, so neither Equal nor Horizontal opens a group for it. "zz"
  // is no hexadecimal handle and adds none either, which leaves the groups of A and B.
  const BarLayout out = collect_constraint_bars(glyphs, [](doc::Handle h) { return h.value != 0xC; });
  ASSERT_EQ(out.coincident.size(), 1u);
  EXPECT_EQ(out.coincident[0].x, 5);
  ASSERT_EQ(out.groups.size(), 2u);
  EXPECT_EQ(out.groups[0].handle.value, 0xAu);
  // A is also named by the dimensional and the coincident glyph, but the first is skipped and the
  // second becomes a marker, so only Parallel reaches its bar.
  EXPECT_EQ(out.groups[0].entries, (std::vector<std::pair<std::string, std::uint32_t>>{{"Parallel", 1}}));
  EXPECT_EQ(out.groups[1].anchor.x, 2);  // kept from the group's first constraint
  // Equal names B twice and still adds one entry, after Parallel.
  EXPECT_EQ(out.groups[1].entries.size(), 2u);
  EXPECT_EQ(out.groups[1].entries[1], (std::pair<std::string, std::uint32_t>{"Equal", 4}));
}

TEST(ConstraintOverlay, OverlappingBarsStackDownwardAtMostTwelveTimes) {
  BarPlacer placer;
  // A braced list is evaluated from left to right, so the three bars are placed in this order. The
  // second goes from 10 to 34, clear of the first, which ends at 32. The third starts at 20, moves
  // to 44, where it meets the second (34 to 56), and comes to rest at 68.
  const float ys[] = {placer.place({10, 10, 40, 22}).y, placer.place({10, 10, 40, 22}).y, placer.place({30, 20, 40, 22}).y};
  EXPECT_EQ(ys[1], 34);
  EXPECT_EQ(ys[2], 68);  // meets the first, then the second: moved past both
  EXPECT_EQ(placer.place({200, 10, 40, 22}).y, 10);  // clear of the others
  BarPlacer tall;
  tall.place({0, 0, 100, 1000});
  // Twelve moves of 24 points bring the bar to 298, still inside the 1000-point one. It is left
  // overlapping there, so a crowded place cannot push a bar down without end.
  EXPECT_EQ(tall.place({10, 10, 20, 22}).y, 10 + 12 * 24);
}

TEST(ConstraintOverlay, OfOverlappingLabelsTheLastOneIsEdited) {
  doc::Drawing d;
  d.constraints = {doc::Constraint{.id = 1, .kind = doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), .name = "d1", .expr = "10"},
                   doc::Constraint{.id = 2, .kind = doc::ConstraintKind::distance(doc::DistanceDirection::Aligned), .name = "d2", .expr = "20"}};
  ConstraintOverlayState state;
  // The layout is filled by hand, so no engine or frame is needed. The boxes run from 0 to 40 and
  // from 10 to 50, and each constraint index leads back to the name and expression in the drawing.
  for (std::size_t i : {0u, 1u})
    state.layout.dimensions.push_back(
        PlacedDimension{.constraint = i, .labelled = true, .lo_x = 10.0f * static_cast<float>(i), .lo_y = 0, .hi_x = 10.0f * static_cast<float>(i) + 40, .hi_y = 12});
  ASSERT_TRUE(start_constraint_label_edit(d, state, {15, 6}));  // inside both
  EXPECT_EQ(state.editing->name, "d2");
  // The edit of d2 is still open here: a new start replaces it without its being closed first.
  ASSERT_TRUE(start_constraint_label_edit(d, state, {5, 6}));   // inside the first only
  EXPECT_EQ(state.editing->name, "d1");
  EXPECT_FALSE(start_constraint_label_edit(d, state, {60, 6}));
}

TEST(ConstraintOverlay, ReferencePointsAndDimensionGeometry) {
  doc::Drawing d = doc::new_metric_drawing();
  const doc::Handle line = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  const doc::Handle arc =
      *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Arc{{0, 0, 0}, 2, 0, 0});  // full turn
  const doc::Handle pline = *doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                             doc::LwPolyline{{{{0, 0}}, {{4, 0}}, {{4, 3}}}, true});
  using S = doc::Sub;
  // Sub-object indices count from zero. Segment 2 of the closed polyline runs from (4, 3) back to
  // (0, 0), so its middle is (2, 1.5), and vertex 3 is one past the last. A whole line stands for
  // its midpoint, and the middle of the full-turn arc lies half a turn from its start, at (-2, 0).
  const struct {
    doc::GeomRef ref;
    std::optional<geom::Vec2> point;
  } points[] = {
      {{line, {S::End{}}}, geom::Vec2{10, 0}},     {{line, {S::Whole{}}}, geom::Vec2{5, 0}},
      {{arc, {S::Mid{}}}, geom::Vec2{-2, 0}},      {{pline, {S::Segment{2}}}, geom::Vec2{2, 1.5}},
      {{pline, {S::Vertex{3}}}, std::nullopt},     {{doc::Handle{0x999}, {S::Whole{}}}, std::nullopt},
  };
  for (const auto& c : points) {
    const std::optional<geom::Vec2> p = geom_ref_point(d, c.ref);
    // This has to stop the test on a mismatch, since the expected point is dereferenced below
    // whenever a point was found.
    ASSERT_EQ(p.has_value(), c.point.has_value()) << doc::sub_text(c.ref.sub);
    if (p) {
      EXPECT_NEAR(p->x, c.point->x, 1e-9);
      EXPECT_NEAR(p->y, c.point->y, 1e-9);
    }
  }
  const CanvasTransform view{0, 0, 1000, 800, 5, 0, 10, 0};  // the line runs 450..550 at y 400
  const auto aligned = dimension_shape(d, "Aligned", {{line, {S::Whole{}}}}, view);
  ASSERT_TRUE(aligned);
  EXPECT_FLOAT_EQ(aligned->label.x, 500);
  EXPECT_FLOAT_EQ(aligned->label.y, 374);  // 26 points above the line
  EXPECT_EQ(aligned->arrows.size(), 2u);
  // A line and the polyline's closing segment meet at the origin at a right angle.
  const auto angular = dimension_shape(d, "Angular", {{line, {S::Whole{}}}, {pline, {S::Segment{2}}}}, view);
  ASSERT_TRUE(angular);
  // From the origin the line runs towards (10, 0) and the segment towards (4, 3), about 37 degrees
  // apart. The arc between them is a run of 25 points, thus 24 strokes.
  EXPECT_EQ(angular->arc.size(), 25u);
  // One line given twice has no crossing point to serve as the angle's vertex, so there is no
  // dimension.
  EXPECT_FALSE(dimension_shape(d, "Angular", {{line, {S::Whole{}}}, {line, {S::Whole{}}}}, view));  // parallel
  EXPECT_FALSE(dimension_shape(d, "Aligned", {{arc, {S::Whole{}}}}, view));
  // A radius is drawn to the rim at 45 degrees and labelled beyond it.
  const auto radius = dimension_shape(d, "Radius", {{arc, {S::Whole{}}}}, view);
  ASSERT_TRUE(radius);
  // The radius of 2 at 10 points a unit is 20 on screen, from a centre at (450, 400). The rim at
  // 45 degrees is 14.14 points right and up, and the label 18 and 12 points further, near (482.14,
  // 373.86). Screen y grows downward, hence the minus signs below.
  EXPECT_NEAR(radius->label.x, 450 + 20 * std::numbers::sqrt2 / 2 + 18, 1e-3);
  EXPECT_NEAR(radius->label.y, 400 - 20 * std::numbers::sqrt2 / 2 - 12, 1e-3);
}

TEST(ConstraintOverlay, CachesTheQueriesUntilTheDrawingChangesAndHighlightsTheHoveredGeometry) {
  testing::TestCanvas c;
  const doc::Handle line = c.add(doc::Line{{0, 0, 0}, {10, 0, 0}});
  c.frame();
  // The pointer is taken once and used over all later frames, so the canvas has to keep the same
  // state object while the drawing changes.
  ConstraintOverlayState* state = canvas_state(*c.app).constraints.get();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->glyphs.empty());
  const std::string hex = doc::handle_hex(line);
  // The order of these two commands matters below: the dimension is the second glyph, read as
  // glyphs[1].
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "gchorizontal", {{"h1", hex}}));
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "dimconstraint", {{"h1", hex}}));
  c.frame();
  // Read after a frame has taken in both commands, so that any further refresh would come from an
  // unchanged drawing.
  const std::uint64_t refreshes = state->refreshes;
  EXPECT_EQ(state->glyphs.size(), 2u);
  // A line in the plane has four degrees of freedom. A direction and a length take two, and it can
  // still be moved about.
  EXPECT_EQ(state->dof.status, "under");
  c.frame();
  c.frame();
  EXPECT_EQ(state->refreshes, refreshes);  // nothing changed: no new queries
  // The line runs from (500, 420) to (580, 420); its dimension's label sits 26 points above.
  c.move(540, 394);
  EXPECT_EQ(state->hovered, std::vector<doc::Handle>{line});
  c.move(540, 600);
  EXPECT_TRUE(state->hovered.empty());
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "parameters", {{"name", "d1"}, {"expr", "12"}}));
  c.frame();
  // Exactly one more since the first count, so the two pointer moves in between asked the engine
  // nothing either.
  EXPECT_EQ(state->refreshes, refreshes + 1);
  ASSERT_EQ(state->glyphs.size(), 2u);
  EXPECT_EQ(state->glyphs[1].value, 12.0);
}


TEST(ConstraintOverlay, EveryKindHasAnIconInsideItsCell) {
  testing::HeadlessImGui imgui;
  // The background draw list belongs to a frame, so one has to be begun before icons can be
  // painted.
  ImGui::NewFrame();
  ImDrawList& draw = *ImGui::GetBackgroundDrawList();
  for (std::string_view kind : {"Horizontal", "Vertical", "Perpendicular", "Parallel", "Tangent", "Smooth", "Coincident",
                                "Concentric", "Collinear", "Symmetric", "Equal", "Fix"}) {
    // All kinds paint into the same list, so only the vertices added since this mark belong to the
    // current one.
    const int start = draw.VtxBuffer.Size;
    ASSERT_TRUE(paint_constraint_icon(draw, kind, 109, 209, 0xff000000)) << kind;
    // Without this an icon that drew nothing would pass, as the loop below would have no vertex to
    // check.
    ASSERT_GT(draw.VtxBuffer.Size, start) << kind;
    for (int i = start; i < draw.VtxBuffer.Size; ++i) {
      const ImVec2 p = draw.VtxBuffer[i].pos;  // the cell runs 100..118 by 200..218
      EXPECT_TRUE(p.x >= 100 && p.x <= 118 && p.y >= 200 && p.y <= 218) << kind << " " << p.x << "," << p.y;
    }
  }
  EXPECT_FALSE(paint_constraint_icon(draw, "Distance", 109, 209, 0xff000000));
  ImGui::EndFrame();
}

TEST(ConstraintOverlay, IconStrokesHaveTheirWidths) {
  // Headless, without anti-aliasing, a horizontal stroke's vertices span exactly its width.
  struct Case {
    std::string_view kind;
    float grid_y, width;
  };
  // Each kind gets a toolkit context and frame of its own.
  for (const Case& k : {Case{"Horizontal", 8, 1.4f}, Case{"Equal", 6, 1.6f}}) {
    testing::HeadlessImGui imgui;
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    const int start = draw.VtxBuffer.Size;
    ASSERT_TRUE(paint_constraint_icon(draw, k.kind, 109, 209, 0xff000000));
    // Icons are designed on a 16-unit grid scaled to 14 points, with grid 8 at the centre.
    // Horizontal's stroke lies at 209, and Equal's upper one at 209 - 2 * 14 / 16 = 207.25.
    const float y = 209 + (k.grid_y - 8) * 14 / 16;
    float lo = y, hi = y;
    for (int i = start; i < draw.VtxBuffer.Size; ++i) {
      const float vy = draw.VtxBuffer[i].pos.y;
      // Vertices further than 1.5 points away are left out, so that other strokes do not widen the
      // span; half of the widest stroke is only 0.8. Both bounds start on the stroke's centre, so
      // if no vertex is found the width is 0 and the check fails.
      if (std::abs(vy - y) < 1.5f) lo = std::min(lo, vy), hi = std::max(hi, vy);
    }
    EXPECT_NEAR(hi - lo, k.width, 1e-3) << k.kind;
    ImGui::EndFrame();
  }
}

// A line from (0, 0) to (10, 0) on the test canvas, held horizontal with its length d1.
struct ConstrainedCanvas : ::testing::Test {
  // Declared before the line, whose initialiser adds to this canvas: members are built in the
  // order of declaration.
  testing::TestCanvas c;
  doc::Handle line = c.add(doc::Line{{0, 0, 0}, {10, 0, 0}});
  ConstraintOverlayState* state = nullptr;

  void SetUp() override {
    const std::string hex = doc::handle_hex(line);
    // Fixing the start takes two degrees of freedom, the direction one and the length one, which
    // leaves none of the line's four. With the start held at the origin, a new length can only
    // move the end.
    ASSERT_TRUE(engine::run_command_handler(c.app->session, "gcfix", {{"h1", hex}, {"p1", "start"}}));
    ASSERT_TRUE(engine::run_command_handler(c.app->session, "gchorizontal", {{"h1", hex}}));
    ASSERT_TRUE(engine::run_command_handler(c.app->session, "dimconstraint", {{"h1", hex}}));
    c.frame();
    c.frame();
    state = canvas_state(*c.app).constraints.get();
    ASSERT_NE(state, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    // The toolkit finds its named keys through this map of indices into KeysDown, the same ones
    // that press() sets. Without it Enter and Escape would not be recognised.
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
  }
  static constexpr int kEnter = 257, kEscape = 256;
  // Looked up afresh at each call, so it gives the line as the current drawing has it. The
  // reference should not be held over a change.
  const doc::Line& shape() const {
    return *doc::entity_by_handle(*c.app->session.current_document()->drawing, line)->get()->kind.get_if<doc::Line>();
  }
  // One frame with the key down and one with it up. Without the second, the key would still count
  // as held at the next press.
  void press(int key) {
    ImGui::GetIO().KeysDown[key] = true;
    c.frame();
    ImGui::GetIO().KeysDown[key] = false;
    c.frame();
  }
  void type(const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    c.frame();
  }
};

TEST_F(ConstrainedCanvas, TheLayoutIsKeptUntilTheViewTheLanguageOrTheShownSetChanges) {
  // The pointer's position is no part of the layout key, so neither an idle frame nor a move may
  // raise this count.
  const std::uint64_t builds = state->layout.builds;
  c.frame();
  c.move(300, 300);
  EXPECT_EQ(state->layout.builds, builds);
  ASSERT_EQ(state->layout.dimensions.size(), 1u);
  EXPECT_EQ(state->layout.dimensions[0].label, "d1=10.0000");
  // The label's box is laid out for 11.5-point text, whatever the interface font's size.
  const PlacedDimension& dim = state->layout.dimensions[0];
  // The box is the text plus 22 points across and 4 down. The dimension is a reference into the
  // layout's own list, so it is used only before the view change below causes a rebuild.
  const ImVec2 text = ImGui::GetFont()->CalcTextSizeA(11.5f, FLT_MAX, 0, dim.label.c_str());
  EXPECT_FLOAT_EQ(dim.hi_x - dim.lo_x, text.x + 22);
  EXPECT_FLOAT_EQ(dim.hi_y - dim.lo_y, text.y + 4);
  ASSERT_EQ(state->layout.placed.size(), 1u);
  EXPECT_EQ(state->layout.placed[0].icons, 2u);  // fix and horizontal

  engine::store_layout_view(c.doc(), {0, 0}, 50);
  c.frame();
  EXPECT_EQ(state->layout.builds, builds + 1);

  // The strip's hover text is the badge: the next frame in another language shows it translated.
  ASSERT_TRUE(state->layout.placed[0].badge);
  EXPECT_EQ(state->layout.placed[0].badge->text, "Degrees of freedom: 0");
  {
    // The language holds until the end of this block. The drawing and view stay as they were, so
    // only the language in the key can bring the new text.
    const ScopedInterfaceLanguage german("de");
    c.frame();
    ASSERT_TRUE(state->layout.placed[0].badge);
    EXPECT_EQ(state->layout.placed[0].badge->text, "Freiheitsgrade: 0");
  }
  c.frame();
  EXPECT_EQ(state->layout.placed[0].badge->text, "Degrees of freedom: 0");
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "constraintsettings", {{"dimsVisible", false}}));
  c.frame();
  EXPECT_TRUE(state->layout.dimensions.empty());
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "constraintbar.hideall", nlohmann::json::object()));
  c.frame();
  EXPECT_TRUE(state->layout.placed.empty());
}

TEST_F(ConstrainedCanvas, ADoubleClickedLabelIsEditedInPlace) {
  // The line runs from (500, 420) to (580, 420); its label sits 26 points above.
  c.double_click(540, 394);
  ASSERT_TRUE(state->editing);
  // The field starts from the stored expression, not from the 10.0000 that the label shows.
  EXPECT_EQ(state->editing->expr, "10");
  // The field floats in the toolkit's popup frame, with its corner radius, not a window's.
  ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiStyle kept = style;
  // The two radii differ, so that the check below can tell which one the field's window took.
  style.WindowRounding = 6, style.PopupRounding = 5;
  c.frame();
  ASSERT_TRUE(c.control("d1 Expression", "text"));
  const ImGuiWindow* popup = ImGui::FindWindowByName("dimcon_edit");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->WindowRounding, 5);
  // The style is shared by the whole toolkit context, so it is put back before the rest of the
  // test.
  style = kept;
  // The typed text takes the place of the old 10 rather than joining it, as the label d1=3*4 shows
  // further down.
  type("3*4");
  press(kEnter);
  EXPECT_FALSE(state->editing);
  EXPECT_NEAR(shape().b.x, 12, 1e-9);
  EXPECT_NEAR(shape().b.y, 0, 1e-9);
  c.frame();
  ASSERT_EQ(state->layout.dimensions.size(), 1u);
  EXPECT_EQ(state->layout.dimensions[0].label, "d1=3*4");  // the formula, not its value

  // Refused: the solver's message beside the field, the drawing as it was.
  const auto before = c.doc().drawing;
  // The line is now 12 units long, from 500 to 596 at 8 points a unit, so the middle of its label
  // has moved from 540 to 548.
  c.double_click(548, 394);
  ASSERT_TRUE(state->editing);
  c.frame();
  type("q+1");
  press(kEnter);
  ASSERT_TRUE(state->editing);
  ASSERT_TRUE(state->edit_refusal);
  EXPECT_NE(state->edit_refusal->find("unknown parameter `q`"), std::string::npos) << *state->edit_refusal;
  // This compares which drawing is held, not its contents: after a refusal it must be the very
  // same one.
  EXPECT_EQ(c.doc().drawing, before);
  c.frame();
  EXPECT_TRUE(c.control(*state->edit_refusal, "label"));

  // Escape leaves an edit without running anything.
  type("7");
  press(kEscape);
  EXPECT_FALSE(state->editing);
  EXPECT_EQ(c.doc().drawing, before);

  // The editor closes with the last constraint of the drawing.
  c.double_click(548, 394);
  ASSERT_TRUE(state->editing);
  // Deleting by the line's handle removes all its constraints, the edited dimension included, so
  // the open field has nothing left to apply to.
  ASSERT_TRUE(engine::run_command_handler(c.app->session, "delconstraint", {{"handles", {doc::handle_hex(line)}}}));
  c.frame();
  EXPECT_FALSE(state->editing);
}

TEST_F(ConstrainedCanvas, AClickOnABarIconDoesNothingAndOneBesideTheBarWorksAsUsual) {
  ASSERT_EQ(state->layout.placed.size(), 1u);
  const BarRect bar = state->layout.placed[0].rect;
  const float cx = bar.x + 11, cy = bar.y + 11;  // the first icon's cell
  // Two identical lines run under that cell (not the second one) and on to its left.
  const double y = (420 - cy) / 8;
  // The test canvas puts x = 0 at screen 500, with 8 points a unit. The lines therefore run from
  // bar.x - 30 to bar.x + 14: under the first cell's centre at bar.x + 11, but short of the
  // second's at bar.x + 29.
  for (int i = 0; i < 2; ++i) c.add(doc::Line{{(bar.x - 530) / 8.0, y, 0}, {(bar.x - 486) / 8.0, y, 0}});
  c.frame();
  EXPECT_EQ(constraint_bar_hit(*state, {cx, cy}), (ConstraintBarItem{line, state->glyphs[0].id}));
  // Three points in from the right end lies the degrees-of-freedom strip, which names the object
  // but no constraint.
  EXPECT_EQ(constraint_bar_hit(*state, {bar.x + bar.w - 3, cy}), (ConstraintBarItem{line, std::nullopt}));

  struct Case {
    const char* what;
    bool cycling_list;
    float x, y;
    bool corner, list;
    std::size_t selected;
  };
  // A click on empty canvas sets a window corner, and one on stacked lines opens the list or
  // selects a single line. On the bar none of these may happen, whether or not geometry lies under
  // the cell.
  const Case cases[] = {
      {"cell, no list display", false, cx, cy, false, false, 0},
      {"second cell, nothing under it", false, cx + 18, cy, false, false, 0},
      {"cell, list display", true, cx, cy, false, false, 0},
      {"empty canvas below the bar", false, cx, bar.y + 60, true, false, 0},
      {"the two lines beside the bar", true, bar.x - 20, cy, false, true, 0},
      {"the two lines beside the bar, no list display", false, bar.x - 20, cy, false, false, 1},
  };
  engine::Session& s = c.app->session;
  CanvasMenusState& menus = canvas_menus_state(*c.app);
  for (const Case& k : cases) {
    s.settings.selectionCycling = k.cycling_list;
    s.settings.selectionCyclingDisplay = k.cycling_list ? 2 : 0;
    c.click(k.x, k.y);
    EXPECT_EQ(s.window_corner.has_value(), k.corner) << k.what;
    EXPECT_EQ(!menus.cycling.empty(), k.list) << k.what;
    EXPECT_EQ(c.doc().selection.size(), k.selected) << k.what;
    // Whatever one click leaves behind is cleared, or an open corner, list or selection would
    // count as the next case's result.
    s.window_corner.reset();
    menus.cycling.clear();
    engine::set_selection(s, {});
  }

  // Nor does a running command take the icon's point; beside the bar it does.
  ASSERT_TRUE(engine::start_command(s, "line"));
  c.frame();
  const std::string first = engine::active_prompt(s)->text;
  c.click(cx, cy);
  EXPECT_EQ(engine::active_prompt(s)->text, first);
  // This point is left of the bar and below the two lines, so the command takes it and its prompt
  // moves on.
  c.click(bar.x - 20, bar.y + 60);
  EXPECT_NE(engine::active_prompt(s)->text, first);
}

}  // namespace
}  // namespace quodra::ui
