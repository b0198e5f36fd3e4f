// OFFSET by structured call and at the command line.
#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/curve/offset_engine.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/curves/offset_helpers.h"
#include "engine/session/session.h"
#include "geom/ellipse.h"
#include "geom/spline_eval.h"

namespace quodra::engine {
namespace {

using doc::Handle;

struct Offset : testing::CurveFixture {
  // Checks that a call made exactly one copy and returns its handle. After a failed call it
  // returns an empty handle, so callers that go on to dereference the entity should assert on it
  // first.
  Handle only_copy(const HandlerResult& r) {
    // error() may be read only when the result holds no value, hence the condition inside the
    // message.
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    if (!r) return {};
    EXPECT_EQ((*r)["handles"].size(), 1u);
    return handle_of((*r)["handle"]);
  }
};

TEST_F(Offset, EachCurveKindMovesToTheSideOfThePoint) {
  struct Case {
    doc::EntityKind source;
    double distance;
    geom::Vec2 side;
    doc::EntityKind copy;
  };
  // Sources lie along the axes or are centred on the origin, so the results are exact and can be
  // compared with ==. In the ray row the direction is (0, 1) and the side (5, 5): the cross
  // product is -5, the left normal (-1, 0), and the shift -3 times that, which moves the base to
  // (3, 0).
  const Case cases[] = {
      {doc::Line{{0, 0, 1}, {10, 0, 1}}, 2, {5, 3}, doc::Line{{0, 2, 1}, {10, 2, 1}}},
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, 2, {5, -3}, doc::Line{{0, -2, 0}, {10, -2, 0}}},
      // A side point on the line's own extension counts as left.
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, 2, {20, 0}, doc::Line{{0, 2, 0}, {10, 2, 0}}},
      {doc::Circle{{0, 0, 0}, 5}, 2, {1, 0}, doc::Circle{{0, 0, 0}, 3}},
      {doc::Circle{{0, 0, 0}, 5}, 2, {5, 0}, doc::Circle{{0, 0, 0}, 7}},
      // Inside the circle but away from the arc's sweep: still the smaller arc.
      {doc::Arc{{0, 0, 0}, 5, 0, 1}, 1, {0, -1}, doc::Arc{{0, 0, 0}, 4, 0, 1}},
      {doc::Ray{{{0, 0, 0}, {0, 1, 0}}}, 3, {5, 5}, doc::Ray{{{3, 0, 0}, {0, 1, 0}}}},
      {doc::XLine{{{1, 1, 0}, {1, 0, 0}}}, 1, {0, 0}, doc::XLine{{{1, 0, 0}, {1, 0, 0}}}},
  };
  // All rows share one drawing. Each copy is found by the handle the call returns, so the objects
  // of earlier rows do not matter.
  for (const Case& c : cases) {
    Handle h = add(c.source);
    Handle copy = only_copy(call("offset", {{"handle", hex(h)}, {"distance", c.distance}, {"side", {c.side.x, c.side.y}}}));
    ASSERT_TRUE(entity(copy));
    EXPECT_EQ(entity(copy)->kind, c.copy);
  }
}

TEST_F(Offset, RefusalsLeaveTheDrawingAlone) {
  Handle circle = add(doc::Circle{{0, 0, 0}, 5});
  // A point entity stands for the kinds that have no offset.
  Handle text = add(doc::Point{{0, 0, 0}});
  const std::string c = hex(circle);
  struct Case {
    Json args;
    std::string message;
  };
  // Each row reaches a different check or a different edge of one. At (5 + 1e-11, 0) the distance
  // from the circle is 1e-11, under the tolerance of about 6e-10, so the point still counts as on
  // it. A distance of 0 is refused as not positive, while a missing one asks for `distance` or
  // `through`.
  const Case cases[] = {
      {Json::object(), "`handle` is required"},
      {{{"handle", c}, {"through", "x"}}, "`through` ([x, y]) is required"},
      {{{"handle", "FFFF"}, {"distance", 1}, {"side", {0, 0}}}, "no such object"},
      {{{"handle", hex(text)}, {"through", {3, 3}}}, "cannot offset that object"},
      {{{"handle", c}, {"through", {5, 0}}}, "the through point is on the object"},
      {{{"handle", c}, {"through", {5 + 1e-11, 0}}}, "the through point is on the object"},
      {{{"handle", c}, {"distance", 0}, {"side", {0, 0}}}, "`distance` must be positive"},
      {{{"handle", c}, {"distance", -1}, {"side", {0, 0}}}, "`distance` must be positive"},
      {{{"handle", c}, {"side", {0, 0}}}, "`distance` (number) or `through` is required"},
      {{{"handle", c}, {"distance", 1}}, "`side` ([x, y]) is required"},
      // The offset inwards by the radius collapses the circle.
      {{{"handle", c}, {"distance", 5}, {"side", {1, 0}}}, "cannot offset that object"},
      {{{"handle", c}, {"distance", 1}, {"side", {1, 0}}, {"layer", "Current"}}, "`layer` is \"source\" or \"current\""},
  };
  for (const Case& k : cases) expect_refused("offset", k.args, k.message);
}

// Copies and pieces stay in their source's space, whatever space is current: a sheet's
// line offset while model space is current, and model objects while the current layout
// is gone.
TEST_F(Offset, CopiesAndPiecesStayInTheSourcesSpace) {
  const std::string sheet = drawing().layouts.front().name;
  const doc::Space paper = doc::Space::paper(sheet);
  // The line is put straight on the sheet, because the call under test has to find that space from
  // the handle alone.
  Handle on_sheet = *doc::add_entity(edit(), paper, doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  Handle copy = only_copy(call("offset", {{"handle", hex(on_sheet)}, {"distance", 1}, {"side", {5, 5}}}));
  EXPECT_EQ(doc::space_of_entity(drawing(), copy), paper);
  // The model count shows that the copy was not placed in model space, which is current here.
  EXPECT_EQ(model_count(), 0u);

  Handle circle = add(doc::Circle{{0, 0, 0}, 5});
  const std::string l = hex(line(0, 0, 10, 0));
  // A layout name that does not exist makes receiving_space refuse. The offset below still
  // succeeds because the source's own space is looked up first.
  doc().current_layout = "Gone";
  // (9, 0) lies outside the radius of 5, so the circle grows to 6, and the source is erased
  // although the current layout is gone.
  copy = only_copy(call("offset", {{"handle", hex(circle)}, {"distance", 1}, {"side", {9, 0}}, {"erase", true}}));
  EXPECT_EQ(doc::space_of_entity(drawing(), copy), doc::Space::model());
  EXPECT_FALSE(entity(circle));
  // Breaking a line follows the same rule: both halves stay in the space of the line they came
  // from.
  auto pieces = call("breakatpoint", {{"handle", l}, {"at", {5, 0}}});
  ASSERT_TRUE(pieces) << pieces.error().text();
  ASSERT_EQ((*pieces)["handles"].size(), 2u);
  for (const Json& h : (*pieces)["handles"])
    EXPECT_EQ(doc::space_of_entity(drawing(), handle_of(h)), doc::Space::model());
}

TEST_F(Offset, ThroughPointErasureLayerAndThickness) {
  Handle circle = add(doc::Circle{{0, 0, 0}, 5}, "0", 2.5);
  // A point may also be typed text: "0,8" lies 3 from the circle of radius 5, so the copy has
  // radius 8. A `layer` that is not a string is treated as absent, not refused.
  Handle copy = only_copy(call("offset", {{"handle", hex(circle)}, {"through", "0,8"}, {"layer", 5}}));
  EXPECT_EQ(*entity(copy)->kind.get_if<doc::Circle>(), (doc::Circle{{0, 0, 0}, 8}));
  EXPECT_EQ(entity(copy)->common.thickness(), 0);
  // A line keeps its thickness; "current" takes CLAYER.
  Handle l = add(doc::Line{{0, 0, 0}, {1, 0, 0}}, "A", 3);
  doc::set_header_text(doc::drawing_make_mut(doc().drawing).header, "CLAYER", "B");
  // Two handles are given, but only the line, the first, is offset. Its layer "A" differs from
  // CLAYER "B", so the check on the layer can tell source from current.
  copy = only_copy(call("offset", {{"handles", {hex(l), hex(circle)}}, {"through", {0, 1}}, {"layer", "current"}}));
  EXPECT_EQ(entity(copy)->common.layer, "B");
  EXPECT_EQ(entity(copy)->common.thickness(), 3);
  // Erasure: the source goes unless its layer is locked.
  Handle erased = line(0, 0, 1, 0);
  only_copy(call("offset", {{"handle", hex(erased)}, {"distance", 1}, {"side", {0, 1}}, {"erase", true}}));
  EXPECT_FALSE(entity(erased));
  lock_layer("L");
  Handle kept = line(0, 0, 1, 0, "L");
  // The call still has to return a copy; the lock only protects the source from erasure.
  only_copy(call("offset", {{"handle", hex(kept)}, {"distance", 1}, {"side", {0, 1}}, {"erase", true}}));
  EXPECT_TRUE(entity(kept));
  // Nothing named: the first selected object.
  set_selection(s, {kept});
  only_copy(call("offset", {{"distance", 1}, {"side", {0, 1}}}));
  // Five offset calls succeeded in this test and each left one undo step; the objects, header
  // value and lock set up by the fixture added none. A new call here changes the count.
  EXPECT_EQ(doc().undo.steps.size(), 5u);
}

TEST_F(Offset, PolylinePiecesAndSmoothCurvesLieAtTheDistance) {
  // A U whose inward offset by more than half its width splits into two pieces.
  doc::LwPolyline u;
  for (geom::Vec2 p : {geom::Vec2{0, 10}, {0, 0}, {10, 0}, {10, 10}}) u.vertices.push_back({p});
  // A non-zero elevation shows whether the pieces take it from the source polyline.
  u.elevation = 4;
  Handle pl = add(u);
  auto r = call("offset", {{"handle", hex(pl)}, {"distance", 1}, {"side", {5, 5}}});
  ASSERT_TRUE(r);
  ASSERT_EQ((*r)["handles"].size(), 1u);
  const auto* inner = entity(handle_of((*r)["handle"]))->kind.get_if<doc::LwPolyline>();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->elevation, 4);
  // The first leg runs down from (0, 10) to (0, 0), so its left is towards +x. Distance 1 puts it
  // at x = 1, and the free end moves square to the leg to (1, 10). The corner at (0, 0) moves to
  // (1, 1), where the shifted legs meet.
  EXPECT_EQ(inner->vertices.front().p, (geom::Vec2{1, 10}));
  EXPECT_EQ(inner->vertices[1].p, (geom::Vec2{1, 1}));

  // The half axes are 4 and 2, so the side point (0, 3) used below lies outside and the copy is
  // the larger curve.
  Handle e = add(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, geom::kTau});
  Handle copy = only_copy(call("offset", {{"handle", hex(e)}, {"distance", 0.5}, {"side", {0, 3}}}));
  const auto* sp = entity(copy)->kind.get_if<doc::Spline>();
  ASSERT_TRUE(sp);
  const geom::EllipseGeom eg{{0, 0}, {4, 0}, 0.5, 0, geom::kTau};
  const auto [lo, hi] = geom::spline_domain(*sp);
  // The copy is an approximating spline, so it is checked by its distance from the ellipse at 41
  // points over the whole domain, ends included. The tolerance is 0.5 * 1e-4 = 5e-5.
  for (int i = 0; i <= 40; ++i) {
    const geom::Vec2 p = geom::spline_point_at(*sp, lo + (hi - lo) * i / 40);
    EXPECT_NEAR(geom::length(p - geom::ellipse_closest_point(eg, p, 1e-9)), 0.5, 0.5 * 1e-4);
  }
}

TEST_F(Offset, TypedDistanceMultipleAndUndo) {
  Handle h = line(0, 0, 10, 0);
  // The preselected line answers the object prompt, which is why the command asks for the side
  // right after the distance.
  set_selection(s, {h});
  (void)submit_typed_line(s, "offset");
  EXPECT_EQ(last_echo(), "Current settings: Erase source=No  Layer=Source  OFFSETGAPTYPE=0");
  EXPECT_EQ(prompt(), "Specify offset distance");
  (void)submit_typed_line(s, "2");
  EXPECT_EQ(prompt(), "Specify point on side to offset");
  (void)submit_typed_line(s, "m");
  // In multiple mode each pick offsets the copy made last. The picks at (5, 100) are above the
  // line, so the copies land at y = 2, 4 and 6 and the model holds four lines with the source.
  for (int i = 0; i < 3; ++i) (void)submit_input(s, CommandInput::point(5, 100));
  const std::size_t count = doc().drawing->model.count();
  EXPECT_EQ(count, 4u);
  // This change is made behind the command's back, between a copy and its undo. The undo option
  // must remove only the last copy, so LTSCALE has to stay 2 afterwards; bringing back a whole
  // earlier drawing would lose it.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "LTSCALE", doc::HeaderValue{2.0});
  (void)submit_typed_line(s, "u");
  EXPECT_EQ(doc().drawing->model.count(), 3u);
  EXPECT_EQ(doc::header_real_or(doc().drawing->header, "LTSCALE", 0), 2.0);
  (void)submit_input(s, CommandInput::point(5, 100));
  // Two copies at y = 4 now: the last one was taken back and made again from the second.
  std::size_t at4 = 0;
  doc().drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* l = e.kind.get_if<doc::Line>(); l && std::abs(l->a.y - 6) < 1e-12) ++at4;
  });
  EXPECT_EQ(at4, 1u);
  (void)submit_input(s, CommandInput::enter());
  // The first Enter leaves multiple mode and returns to picking objects; the second ends the
  // command.
  EXPECT_EQ(prompt(), "Select object to offset");
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  // The typed distance is stored in the drawing header.
  EXPECT_EQ(doc::header_real_or(doc().drawing->header, "OFFSETDIST", 0), 2.0);
}

TEST_F(Offset, TypedDistancePromptAndQuestions) {
  Handle text = add(doc::Point{{50, 50, 0}});
  (void)text;
  // Sets a known starting value, which the distance prompt then offers as its default.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "OFFSETDIST", doc::HeaderValue{0.0});
  (void)submit_typed_line(s, "offset");
  EXPECT_EQ(active_prompt(s)->default_keyword, "0.0000");
  (void)submit_typed_line(s, "0,0");
  (void)submit_typed_line(s, "0,0");
  // The same point given twice makes a distance of zero. The first point is kept, and only the
  // second is asked for again.
  EXPECT_EQ(last_echo(), "Requires a positive distance.");
  EXPECT_EQ(prompt(), "Specify second point");
  (void)submit_typed_line(s, "3,4");
  // From (0, 0) to (3, 4) is 5, and the measured distance is stored like a typed one.
  EXPECT_EQ(doc::header_real_or(doc().drawing->header, "OFFSETDIST", 0), 5.0);
  EXPECT_EQ(prompt(), "Select object to offset");
  (void)submit_input(s, CommandInput::handles({text}));
  // An unsuitable object gives a message and the command keeps running.
  EXPECT_EQ(last_echo(), "Cannot offset that object.");
  (void)submit_typed_line(s, "m");  // ignored without a source
  EXPECT_EQ(prompt(), "Select object to offset");
  (void)submit_input(s, CommandInput::enter());

  // Enter at a zero OFFSETDIST turns through mode on; the questions take the first letter.
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "OFFSETDIST", doc::HeaderValue{0.0});
  (void)submit_typed_line(s, "offset");
  (void)submit_typed_line(s, "e");
  (void)submit_input(s, CommandInput::text("xyz"));
  // Text that begins with neither answer is refused and the question stays open, so "Yeah" on the
  // next line still answers it.
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  (void)submit_input(s, CommandInput::text("Yeah"));
  EXPECT_TRUE(s.settings.offseterase);
  (void)submit_typed_line(s, "l");
  (void)submit_typed_line(s, "c");
  // The answer is kept in the header, where 1 stands for the current layer.
  EXPECT_EQ(doc::header_int_or(doc().drawing->header, "OFFSETLAYER", 0), 1);
  (void)submit_input(s, CommandInput::enter());
  Handle c = add(doc::Circle{{0, 0, 0}, 5}, "A");
  (void)submit_input(s, CommandInput::handles({c}));
  EXPECT_EQ(prompt(), "Specify through point");
  (void)submit_input(s, CommandInput::point(5, 0));
  // (5, 0) lies on the circle of radius 5. The refusal drops the picked object too, so the circle
  // has to be picked again before the next point.
  EXPECT_EQ(last_echo(), "The through point is on the object.");
  (void)submit_input(s, CommandInput::handles({c}));
  (void)submit_input(s, CommandInput::point(0, 9));
  EXPECT_FALSE(entity(c));  // erased, the copy on the current layer
  bool found = false;
  doc().drawing->model.for_each([&](const doc::Entity& e) {
    // The through point (0, 9) gives radius 9, which tells the copy from the source of radius 5.
    // The source was on layer "A", so finding "0" shows that the copy took the current layer.
    if (const auto* k = e.kind.get_if<doc::Circle>(); k && k->radius == 9) found = e.common.layer == "0";
  });
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quodra::engine
