// The structured modify commands, driven through the catalog as callers reach them.
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "doc/header_vars.h"
#include "engine/cmd/modify/modify_test_support.h"
#include "engine/session/associative_update.h"
#include "engine/undo/undo_steps.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using testing::ModifyFixture;
using testing::V3;

struct TransformCalls : ModifyFixture {};

void expect_near(const V3& got, const V3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

// Every refusal leaves the drawing, its change counter and the undo history as they were.
TEST_F(TransformCalls, RefusalsLeaveTheDrawingUnchanged) {
  Handle l = line(0, 0, 10, 0);
  const std::string h = hex(l);
  const std::string far = hex(line(1e308, 0, 1e308, 1));
  struct Case {
    std::string_view id;
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {"move", {{"handles", {h}}}, "`from` ([x, y]) is required"},
      {"move", {{"handles", {h}}, {"delta", "bad"}, {"to", {1, 1}}}, "`from` ([x, y]) is required"},
      {"move", {{"handles", {h}}, {"from", {0, 0}}}, "`to` ([x, y]) is required"},
      {"move", {{"handles", {h}}, {"delta", {1, 2, "x"}}}, "`delta`: its Z must be a number"},
      {"move", {{"handles", {h}}, {"from", {0, 0, "z"}}, {"to", {1, 1}}}, "`from`: its Z must be a number"},
      {"move", {{"handles", 7}, {"delta", {1, 1}}}, "`handles` must be an array of object handles, got 7"},
      {"move", {{"handles", {"zz"}}, {"delta", {1, 1}}}, "is not an object handle"},
      {"move", {{"handles", {h}}, {"delta", "1e999,0"}}, "`from` ([x, y]) is required"},
      {"move", {{"handles", {far}}, {"delta", {1e308, 0}}}, "infinite or undefined coordinates"},
      {"copy", {{"handles", {h}}, {"delta", {1, 0}}, {"count", 0}}, "`count` must be an integer from 1 to 10000"},
      {"copy", {{"handles", {h}}, {"delta", {1, 0}}, {"count", 10001}}, "`count` must be an integer from 1 to 10000"},
      {"copy", {{"handles", {h}}, {"delta", {1, 0}}, {"count", 2.0}}, "`count` must be an integer from 1 to 10000"},
      {"copy", {{"handles", {h}}, {"delta", {1, 0}}, {"count", nullptr}}, "`count` must be an integer from 1 to 10000"},
      {"rotate", {{"handles", {h}}, {"angle", 90}}, "`base` ([x, y]) is required"},
      {"rotate", {{"handles", {h}}, {"base", {0, 0}}}, "`angle` (number) is required"},
      {"scale", {{"handles", {h}}, {"base", {0, 0}}}, "`factor` (number) is required"},
      {"scale", {{"handles", {h}}, {"base", {0, 0, nullptr}}, {"factor", 0}}, "factor must be positive"},
      {"scale", {{"handles", {h}}, {"base", {0, 0}}, {"factor", -2}}, "factor must be positive"},
      {"scale", {{"handles", {h}}, {"base", {0, 0, nullptr}}, {"factor", 2}}, "`base` Z must be a number"},
      {"scale", {{"handles", {h}}, {"base", {0, 0}}, {"factor", 1e308}}, "infinite or undefined coordinates"},
      {"mirror", {{"handles", {h}}, {"p2", {0, 1}}}, "`p1` ([x, y]) is required"},
      {"mirror", {{"handles", {h}}, {"p1", {1, 1}}, {"p2", {1, 1}}}, "mirror line points coincide"},
  };
  for (const Case& c : cases) {
    const DrawingPtr before = doc().drawing;
    const std::uint64_t counter = doc().change_counter;
    const std::size_t steps = doc().undo.steps.size();
    auto r = call(c.id, c.args);
    ASSERT_FALSE(r.has_value()) << c.id << " " << c.args.dump();
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << c.args.dump() << ": " << r.error().text();
    EXPECT_EQ(doc().drawing, before) << c.args.dump();
    EXPECT_EQ(doc().change_counter, counter) << c.args.dump();
    EXPECT_EQ(doc().undo.steps.size(), steps) << c.args.dump();
  }
}

TEST_F(TransformCalls, EachCommandMapsItsPoints) {
  struct Case {
    std::string_view id;
    Json args;
    V3 a, b;  // where the line from (1, 0, 2) to (2, 3, 4) ends up
  };
  const Case cases[] = {
      {"move", {{"delta", {1, 1}}}, {2, 1, 2}, {3, 4, 4}},
      {"move", {{"from", {0, 0, 0}}, {"to", {1, 1, 5}}}, {2, 1, 7}, {3, 4, 9}},
      {"move", {{"delta", "3,4"}}, {4, 4, 2}, {5, 7, 4}},
      {"rotate", {{"base", {0, 0}}, {"angle", 90}}, {0, 1, 2}, {-3, 2, 4}},
      {"scale", {{"base", {0, 0, 2}}, {"factor", 2}}, {2, 0, 2}, {4, 6, 6}},
      {"mirror", {{"p1", {0, 0}}, {"p2", {0, 1}}, {"erase", true}}, {-1, 0, 2}, {-2, 3, 4}},
  };
  for (const Case& c : cases) {
    Handle l = add(doc::Line{{1, 0, 2}, {2, 3, 4}});
    Json args = c.args;
    args["handles"] = {hex(l)};
    const std::size_t steps = doc().undo.steps.size();
    auto r = call(c.id, args);
    ASSERT_TRUE(r) << c.id << " " << r.error().text();
    EXPECT_EQ(doc().undo.steps.size(), steps + 1) << "one undo step per call";
    expect_near(line_of(l).a, c.a);
    expect_near(line_of(l).b, c.b);
  }
}

TEST_F(TransformCalls, ScaleTakesElevationAndThickness) {
  doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, "ELEVATION", doc::HeaderValue{std::string(" 2.5 ")});
  Handle l = add(doc::Line{{2, 3, 12}, {0, 0, 2.5}}, "0", 3);
  ASSERT_TRUE(call("scale", {{"handles", {hex(l)}}, {"base", {1, 1}}, {"factor", 2}}));
  expect_near(line_of(l).a, {3, 5, 21.5});
  expect_near(line_of(l).b, {-1, -1, 2.5});
  EXPECT_EQ(entity(l)->common.thickness(), 6);
}

TEST_F(TransformCalls, CopiesAreNewObjectsInOrder) {
  Handle l = line(0, 0, 1, 0);
  auto r = call("copy", {{"handles", {hex(l)}}, {"delta", {10, 0}}, {"count", 3}});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ((*r)["handles"].size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line_of(handle_of((*r)["handles"][i])).a.x, 10.0 * (i + 1));
  EXPECT_EQ(line_of(l).a.x, 0);

  // A handle listed twice is copied twice; mirror with a non-boolean erase copies.
  auto twice = call("rotate", {{"handles", {hex(l), hex(l)}}, {"base", {0, 0}}, {"angle", 180}, {"copy", true}});
  ASSERT_TRUE(twice);
  EXPECT_EQ((*twice)["handles"].size(), 2u);
  EXPECT_NE((*twice)["handles"][0], (*twice)["handles"][1]);
  auto mirrored = call("mirror", {{"handles", {hex(l)}}, {"p1", {0, 0}}, {"p2", {0, 1}}, {"erase", "yes"}});
  ASSERT_TRUE(mirrored);
  EXPECT_NE((*mirrored)["handles"][0], hex(l));
  EXPECT_EQ(line_of(handle_of((*mirrored)["handles"][0])).b.x, -1);

  // count 10000 is the largest accepted.
  Handle small = line(0, 5, 0, 6);
  auto many = call("copy", {{"handles", {hex(small)}}, {"delta", {0, 0.001}}, {"count", 10000}});
  ASSERT_TRUE(many);
  EXPECT_EQ((*many)["handles"].size(), 10000u);
}

// In place, objects on locked layers stay; copies of them are made.
TEST_F(TransformCalls, LockedLayersStayInPlaceButCopy) {
  lock_layer("L");
  Handle locked = line(0, 0, 1, 0, "L");
  Handle free = line(0, 1, 1, 1);
  const Json both = {hex(locked), hex(free)};
  struct Case {
    std::string_view id;
    Json args;
    std::string key;
    std::size_t count;
  };
  const Case cases[] = {
      {"move", {{"delta", {1, 0}}}, "moved", 1},
      {"rotate", {{"base", {0, 0}}, {"angle", 30}}, "handles", 1},
      {"scale", {{"base", {0, 0}}, {"factor", 3}}, "handles", 1},
      {"mirror", {{"p1", {0, 0}}, {"p2", {1, 1}}, {"erase", true}}, "handles", 1},
      {"copy", {{"delta", {1, 0}}}, "handles", 2},
      {"rotate", {{"base", {0, 0}}, {"angle", 30}, {"copy", true}}, "handles", 2},
      {"erase", Json::object(), "erased", 1},
  };
  for (const Case& c : cases) {
    Json args = c.args;
    args["handles"] = both;
    auto r = call(c.id, args);
    ASSERT_TRUE(r) << c.id;
    const Json& v = (*r)[c.key];
    EXPECT_EQ(v.is_array() ? v.size() : v.get<std::size_t>(), c.count) << c.id;
    EXPECT_EQ(line_of(locked).a, (V3{0, 0, 0})) << c.id;
  }
  EXPECT_EQ(entity(free), nullptr);
}

TEST_F(TransformCalls, EmptyOrUnknownHandlesChangeNothing) {
  Handle l = line(0, 0, 1, 0);
  const std::uint64_t counter = doc().change_counter;
  EXPECT_EQ(*call("erase", Json::object()), (Json{{"erased", 0}}));
  EXPECT_EQ(*call("move", {{"handles", {"FFFF"}}, {"delta", {1, 1}}}), (Json{{"moved", 0}}));
  EXPECT_EQ(*call("rotate", {{"handles", Json::array()}, {"base", {0, 0}}, {"angle", 1}}),
            (Json{{"handles", Json::array()}}));
  EXPECT_EQ(doc().change_counter, counter);
  // An object kept only as read cannot follow a transform: it is left out, and said so.
  Handle mesh = add(doc::Unknown{"MESH", {}});
  EXPECT_EQ(*call("move", {{"handles", {hex(mesh)}}, {"delta", {1, 1}}}), (Json{{"moved", 0}}));
  EXPECT_EQ(last_echo(), "1 object (MESH) cannot be transformed and stays where it was.");
  EXPECT_EQ(*call("copy", {{"handles", {hex(mesh)}}, {"delta", {1, 1}}}), (Json{{"handles", Json::array()}}));
  // The selection is what a call without handles works on.
  set_selection(s, {l});
  EXPECT_EQ(*call("erase", Json::object()), (Json{{"erased", 1}}));
  EXPECT_TRUE(s.current_document()->selection.empty());
}

TEST_F(TransformCalls, UndoPutsTheObjectsBack) {
  Handle l = line(0, 0, 1, 0);
  ASSERT_TRUE(call("move", {{"handles", {hex(l)}}, {"delta", {5, 5}}}));
  auto label = undo_one_step(s);
  ASSERT_TRUE(label && *label);
  EXPECT_EQ(**label, "Move");
  EXPECT_EQ(line_of(l).a, (V3{0, 0, 0}));
}

// An associative hatch follows when all its boundary objects move; an associative
// dimension follows its line.
TEST_F(TransformCalls, AssociatedObjectsFollowTheirBoundary) {
  doc::LwPolyline square;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}})
    square.vertices.push_back(doc::PolyVertex{{x, y}, 0, 0, 0});
  square.closed = true;
  Handle boundary = add(square);
  doc::Hatch hatch;
  hatch.associative = true;
  hatch.loops.push_back(doc::HatchLoop{square.vertices, true, {boundary}, {}});
  Handle filled = add(hatch);
  Handle measured = line(0, 10, 6, 10);
  doc::Dimension dim;
  dim.p13 = {0, 10, 0};
  dim.p14 = {6, 10, 0};
  dim.defpt = {0, 12, 0};
  dim.assoc = {{"p13", measured, {doc::DimSnap::Start{}}}, {"p14", measured, {doc::DimSnap::End{}}}};
  Handle dimension = add(dim);

  ASSERT_TRUE(call("move", {{"handles", {hex(boundary), hex(measured)}}, {"delta", {10, 0}}}));
  const auto* h = entity(filled)->kind.get_if<doc::Hatch>();
  EXPECT_EQ(h->loops[0].vertices[0].p, (geom::Vec2{10, 0}));
  EXPECT_EQ(h->loops[0].vertices[2].p, (geom::Vec2{14, 4}));
  const auto* d = entity(dimension)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(d->p13, (V3{10, 10, 0}));
  EXPECT_EQ(d->defpt, (V3{10, 12, 0}));

  // Moving the hatch with its boundary moves it once.
  ASSERT_TRUE(call("move", {{"handles", {hex(boundary), hex(filled)}}, {"delta", {-10, 0}}}));
  EXPECT_EQ(entity(filled)->kind.get_if<doc::Hatch>()->loops[0].vertices[0].p, (geom::Vec2{0, 0}));

  // A copy made with its boundary follows the boundary's copy; one made alone follows
  // nothing, so moving the original boundary leaves both copies where they are.
  auto both = call("copy", {{"handles", {hex(boundary), hex(filled)}}, {"delta", {0, 20}}});
  auto alone = call("copy", {{"handles", {hex(filled)}}, {"delta", {0, 40}}});
  ASSERT_TRUE(both && alone);
  const auto* with = entity(handle_of((*both)["handles"][1]))->kind.get_if<doc::Hatch>();
  EXPECT_EQ(with->loops[0].sources, std::vector<Handle>{handle_of((*both)["handles"][0])});
  const auto* without = entity(handle_of((*alone)["handles"][0]))->kind.get_if<doc::Hatch>();
  EXPECT_FALSE(without->associative);
  ASSERT_TRUE(call("move", {{"handles", {hex(boundary)}}, {"delta", {5, 0}}}));
  EXPECT_EQ(entity(handle_of((*both)["handles"][1]))->kind.get_if<doc::Hatch>()->loops[0].vertices[0].p,
            (geom::Vec2{0, 20}));
  EXPECT_EQ(entity(filled)->kind.get_if<doc::Hatch>()->loops[0].vertices[0].p, (geom::Vec2{5, 0}));
}

// A dimension attached to two lines: moving one moves only the point on it; erasing the
// other ends that attachment and leaves the dimension where it is.
TEST_F(TransformCalls, DimensionPointFollowsTheOneObjectMoved) {
  Handle left = line(0, 0, 0, 5), right = line(6, 0, 6, 5);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {6, 0, 0};
  dim.defpt = {6, -2, 0};
  dim.text_mid = {3, -2, 0};
  dim.block = "*D1";
  dim.assoc = {{"p13", left, {doc::DimSnap::Start{}}}, {"p14", right, {doc::DimSnap::Start{}}}};
  Handle dimension = add(dim);

  ASSERT_TRUE(call("move", {{"handles", {hex(right)}}, {"delta", {4, 1}}}));
  const auto* d = entity(dimension)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(d->p14, (V3{10, 1, 0}));
  EXPECT_EQ(d->p13, (V3{0, 0, 0}));
  EXPECT_EQ(d->text_mid, (V3{3, -2, 0}));
  EXPECT_EQ(d->defpt, (V3{6, -2, 0}));
  EXPECT_FALSE(d->block.has_value());  // its graphics are built again
  EXPECT_EQ(d->assoc.size(), 2u);

  ASSERT_TRUE(call("erase", {{"handles", {hex(left)}}}));
  d = entity(dimension)->kind.get_if<doc::Dimension>();
  ASSERT_EQ(d->assoc.size(), 1u);
  EXPECT_EQ(d->assoc[0].handle, right);
  EXPECT_EQ(d->p13, (V3{0, 0, 0}));

  // A reference whose object did not lie on the point (a stale one, as files may hold)
  // is dropped rather than followed.
  Handle far = line(50, 50, 60, 50);
  doc::Dimension stale = dim;
  stale.assoc = {{"p13", far, {doc::DimSnap::Start{}}}, {"p14", right, {doc::DimSnap::Start{}}}};
  stale.p14 = {10, 1, 0};
  Handle kept = add(stale);
  ASSERT_TRUE(call("move", {{"handles", {hex(far)}}, {"delta", {1, 0}}}));
  d = entity(kept)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(d->p13, (V3{0, 0, 0}));
  ASSERT_EQ(d->assoc.size(), 1u);
  EXPECT_EQ(d->assoc[0].handle, right);
}

// A dimension transformed together with the circle and arc it hangs on ends exactly
// where the same command puts a twin without attachments, its references aimed again
// at the points (the circle's stored angle does not turn with it, the mirrored arc's
// start is its other end). Transformed without the arc, each attached point goes where
// its unchanged reference now lies, and the points no reference drives stay where the
// command put them.
TEST_F(TransformCalls, DimensionPointsGoWhereTheirReferencesLieAfterATransform) {
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Aligned{};
  dim.p13 = {0, 5, 0};
  dim.p14 = {24, 0, 0};
  dim.defpt = {25, 4, 0};
  dim.text_mid = {13, 9, 0};
  struct Case {
    std::string_view id;
    Json args;
    bool with_arc;
  };
  const Case cases[] = {
      {"rotate", {{"base", {3, 4}}, {"angle", 30}}, true},
      {"mirror", {{"p1", {0, 0}}, {"p2", {1, 2}}, {"erase", true}}, true},
      {"scale", {{"base", {3, 4, 0}}, {"factor", 2.5}}, true},
      {"move", {{"delta", {12.5, -7.25}}}, true},
      {"rotate", {{"base", {3, 4}}, {"angle", 30}}, false},
  };
  for (const Case& c : cases) {
    const Handle circle = add(doc::Circle{{0, 0, 0}, 5});
    const Handle arc = add(doc::Arc{{20, 0, 0}, 4, 0, std::numbers::pi / 2});
    doc::Dimension attached = dim;
    attached.assoc = {{"p13", circle, {doc::DimSnap::OnCircle{std::numbers::pi / 2}}},
                      {"p14", arc, {doc::DimSnap::Start{}}}};
    const Handle followed = add(attached), twin = add(dim);
    Json args = c.args;
    args["handles"] = {hex(circle), hex(followed), hex(twin)};
    if (c.with_arc) args["handles"].push_back(hex(arc));
    ASSERT_TRUE(call(c.id, args)) << c.id;
    const auto* got = entity(followed)->kind.get_if<doc::Dimension>();
    const auto* want = entity(twin)->kind.get_if<doc::Dimension>();
    if (c.with_arc) {
      EXPECT_EQ(got->p13, want->p13) << c.id;
      EXPECT_EQ(got->p14, want->p14) << c.id;
    } else {
      EXPECT_EQ(got->assoc, attached.assoc) << c.id;
    }
    EXPECT_EQ(got->defpt, want->defpt) << c.id;
    EXPECT_EQ(got->text_mid, want->text_mid) << c.id;
    ASSERT_EQ(got->assoc.size(), 2u) << c.id;
    for (const auto& [ref, point] : {std::pair{got->assoc[0], got->p13}, {got->assoc[1], got->p14}}) {
      const std::optional<geom::Vec2> lies = resolve_assoc_point(*doc().drawing, ref);
      ASSERT_TRUE(lies) << c.id;
      EXPECT_NEAR(geom::length(point.xy() - *lies), 0, 1e-9) << c.id << " " << ref.point;
    }

    // Moving the objects alone afterwards keeps both references and takes the points along.
    const V3 p13 = got->p13, p14 = got->p14;
    ASSERT_TRUE(call("move", {{"handles", {hex(circle), hex(arc)}}, {"delta", {1, 2}}})) << c.id;
    got = entity(followed)->kind.get_if<doc::Dimension>();
    EXPECT_EQ(got->assoc.size(), 2u) << c.id;
    expect_near(got->p13, {p13.x + 1, p13.y + 2, 0});
    expect_near(got->p14, {p14.x + 1, p14.y + 2, 0});
  }
}

// A radius dimension turned with its circle turns as one piece, its stored angle aimed
// again at the turned point; an ordinate dimension keeps its origin when its feature
// moves; a dimension moved off its line no longer follows it.
TEST_F(TransformCalls, AttachedDimensionsTurnWithTheirCircleKeepTheirOriginAndStaleness) {
  const Handle circle = add(doc::Circle{{0, 0, 0}, 5});
  doc::Dimension radius;
  radius.kind.v = doc::DimKind::Radius{};
  radius.p15 = {5, 0, 0};
  radius.text_mid = {10, 0, 0};
  radius.assoc = {{"defpt", circle, {doc::DimSnap::Center{}}}, {"p15", circle, {doc::DimSnap::OnCircle{0}}}};
  const Handle r = add(radius);
  ASSERT_TRUE(call("rotate", {{"handles", {hex(circle), hex(r)}}, {"base", {10, 10}}, {"angle", 90}}));
  const auto* d = entity(r)->kind.get_if<doc::Dimension>();
  expect_near(d->defpt, {20, 0, 0});
  expect_near(d->p15, {20, 5, 0});
  expect_near(d->text_mid, {20, 10, 0});
  ASSERT_EQ(d->assoc.size(), 2u);
  EXPECT_EQ(d->assoc[0], radius.assoc[0]);
  const auto* turned = std::get_if<doc::DimSnap::OnCircle>(&d->assoc[1].snap.v);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->angle, std::numbers::pi / 2, 1e-12);

  const Handle feature = add(doc::Point{{3, 4, 0}});
  doc::Dimension ordinate;
  ordinate.kind.v = doc::DimKind::Ordinate{true};
  ordinate.p13 = {3, 4, 0};
  ordinate.p14 = {3, 20, 0};
  ordinate.assoc = {{"p13", feature, {doc::DimSnap::Start{}}}};
  const Handle o = add(ordinate);
  ASSERT_TRUE(call("move", {{"handles", {hex(feature)}}, {"delta", {1, 2}}}));
  d = entity(o)->kind.get_if<doc::Dimension>();
  EXPECT_EQ(d->defpt, (V3{0, 0, 0}));
  EXPECT_EQ(d->p13, (V3{4, 6, 0}));
  EXPECT_EQ(d->p14, (V3{4, 22, 0}));

  const Handle measured = line(0, 30, 10, 30);
  doc::Dimension linear;
  linear.p13 = {0, 30, 0};
  linear.p14 = {10, 30, 0};
  linear.defpt = {10, 35, 0};
  linear.assoc = {{"p13", measured, {doc::DimSnap::Start{}}}, {"p14", measured, {doc::DimSnap::End{}}}};
  const Handle l = add(linear);
  ASSERT_TRUE(call("move", {{"handles", {hex(l)}}, {"delta", {20, 0}}}));
  EXPECT_EQ(entity(l)->kind.get_if<doc::Dimension>()->assoc.size(), 2u);
  ASSERT_TRUE(call("move", {{"handles", {hex(measured)}}, {"delta", {0, 7}}}));
  d = entity(l)->kind.get_if<doc::Dimension>();
  EXPECT_TRUE(d->assoc.empty());
  EXPECT_EQ(d->p13, (V3{20, 30, 0}));
  EXPECT_EQ(d->p14, (V3{30, 30, 0}));
}

// A drawing that runs out of handles part way: each copying command reports the
// drawing's message instead of a count, and the copies made before stay as one undo step.
TEST_F(TransformCalls, CopiesStopWithTheDrawingsMessageWhenHandlesRunOut) {
  struct Case {
    std::string_view id;
    Json args;  // handles are added below
    std::uint64_t room;
  };
  const Case cases[] = {
      {"copy", {{"delta", {5, 0}}, {"count", 5}}, 4},
      {"rotate", {{"base", {0, 0}}, {"angle", 90}, {"copy", true}}, 1},
      {"scale", {{"base", {0, 0}}, {"factor", 2}, {"copy", true}}, 1},
      {"mirror", {{"p1", {0, 0}}, {"p2", {0, 1}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    SetUp();
    Json args = c.args;
    args["handles"] = {hex(line(0, 0, 1, 0)), hex(line(0, 1, 1, 1))};
    edit().handle_seed = UINT64_MAX - c.room;
    const std::size_t count = model_count();
    const std::size_t steps = undo_steps();
    auto r = call(c.id, args);
    ASSERT_FALSE(r) << r->dump();
    EXPECT_EQ(r.error().text(), doc::kHandlesExhausted);
    EXPECT_EQ(model_count(), count + c.room);
    EXPECT_EQ(undo_steps(), steps + 1);
  }
}

}  // namespace
}  // namespace quodra::engine
