// Linear, aligned and ordinate dimensions by structured call.
#include "engine/cmd/dim/dim_linear_calls.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/cmd/dim/dim_test_support.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

// Reads the linear rotation back from a call's result, so the tests can check a direction in one
// expression.
struct DimLinearCalls : testing::DimFixture {
  double rotation_of(const HandlerResult& r) {
    const doc::Dimension* d = dim(r);
    EXPECT_TRUE(d);
    const auto* l = d ? std::get_if<doc::DimKind::Linear>(&d->kind.v) : nullptr;
    EXPECT_TRUE(l);
    // NaN equals nothing, itself included, so a result without a linear dimension also fails the
    // caller's comparison. ASSERT macros cannot be used here because the function returns a value.
    return l ? l->rotation : NAN;
  }
};

// The measured box runs from (0, 0) to (10, 5). (-1, 5) lies on its upper level and is still
// vertical, (10, 2) lies on the x bound and is horizontal, and (12, 6) is beside but above. Exact
// comparison works because the function returns one of two constants.
TEST(DimLinearRotation, FromTheLocation) {
  const struct {
    Vec2 at;
    double rotation;
  } cases[] = {{{5, 8}, 0}, {{12, 2}, std::numbers::pi / 2}, {{-1, 5}, std::numbers::pi / 2},
               {{10, 2}, 0}, {{12, 6}, 0}, {{5, 20}, 0}, {{20, 2}, std::numbers::pi / 2}};
  for (const auto& c : cases)
    EXPECT_EQ(linear_rotation_from_location({0, 0}, {10, 5}, c.at), c.rotation) << c.at.x << "," << c.at.y;
}

TEST(DimOrdinateAxis, FromTheLeader) {
  EXPECT_FALSE(ordinate_x_type_from_leader({0, 0}, {3, 3}));  // a tie is Y type
  EXPECT_TRUE(ordinate_x_type_from_leader({0, 0}, {1, 5}));
  // Offsets count, not coordinates: the leader runs 10 across and 1 up from the feature.
  EXPECT_FALSE(ordinate_x_type_from_leader({10, 10}, {20, 11}));
}

TEST_F(DimLinearCalls, FromPoints) {
  // The three points are given in three accepted forms: an array, a "x,y" string and an object
  // with `x` and `y`.
  HandlerResult r = call("dimlinear", {{"p1", {0, 0}}, {"p2", "10,5"}, {"at", {{"x", 12}, {"y", 2}}}, {"text", "<> mm"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(rotation_of(r), std::numbers::pi / 2);
  const doc::Dimension* d = dim(r);
  expect_near(d->p13, {0, 0});
  expect_near(d->p14, {10, 5});
  expect_near(d->defpt, {12, 2});
  EXPECT_EQ(d->text, "<> mm");
  // The location (12, 2) makes the dimension vertical, so it measures the height 5 and not the
  // width 10.
  EXPECT_DOUBLE_EQ(d->measurement, 5);
  // The session remembers the new dimension, and the call returns the same handle as hex text.
  EXPECT_EQ(s.last_dimension, doc::parse_hex_handle((*r)["handle"].get<std::string>()));

  // A given rotation wins over the location; a rotation that is no number is ignored.
  EXPECT_NEAR(rotation_of(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 5}}, {"at", {12, 2}}, {"rotation", 30}})),
              std::numbers::pi / 6, 1e-15);
  // (5, 8) lies above the points, so the location gives 0. Had the string "30" been read as a
  // number, the result would be π/6.
  EXPECT_EQ(rotation_of(call("dimlinear", {{"p1", {0, 0}}, {"p2", {10, 5}}, {"at", {5, 8}}, {"rotation", "30"}})), 0);
  // `dim` is the same call and reports as dimlinear.
  EXPECT_EQ(rotation_of(call("dim", {{"p1", {0, 0}}, {"p2", {10, 5}}, {"at", {12, 2}}})), std::numbers::pi / 2);
}

// Runs one object of each measurable sort through the call. The location is the same for all, as
// only the two origins are compared.
TEST_F(DimLinearCalls, FromAnObject) {
  const doc::Handle circle = add(doc::Circle{{2, 3, 0}, 4});
  // The polyline is open and has two pieces. Its first, (1, 1) to (4, 1), is the one measured.
  doc::LwPolyline pl;
  for (Vec2 v : {Vec2{1, 1}, Vec2{4, 1}, Vec2{4, 6}}) pl.vertices.push_back(geom::PolyVertex{v});
  const doc::Handle poly = add(pl);
  const doc::Handle l = line({7, 7}, {9, 8});
  // A quarter circle of radius 2 from angle 0 to π/2, so its ends are (2, 0) and (0, 2).
  const doc::Handle arc = add(doc::Arc{{0, 0, 0}, 2, 0, std::numbers::pi / 2});
  const struct {
    Json object;
    Vec2 p1, p2;
  } cases[] = {{doc::handle_hex(circle), {-2, 3}, {6, 3}},
               {doc::handle_hex(poly), {1, 1}, {4, 1}},
               {l.value, {7, 7}, {9, 8}},  // a handle as a number
               {doc::handle_hex(arc), {2, 0}, {0, 2}}};
  for (const auto& c : cases) {
    HandlerResult r = call("dimlinear", {{"object", c.object}, {"at", {3, 20}}});
    ASSERT_TRUE(r) << c.object.dump() << ": " << r.error().text();
    expect_near(dim(r)->p13, c.p1, c.object.dump().c_str());
    expect_near(dim(r)->p14, c.p2, c.object.dump().c_str());
  }
  // Measured objects attach their dimension.
  EXPECT_EQ(dim(call("dimlinear", {{"object", doc::handle_hex(l)}, {"at", {8, 12}}}))->assoc.size(), 2u);
  // A text has no line or arc piece, and FFFF is a handle that no object holds. Both get the same
  // message.
  const doc::Handle text = add(doc::Text{});
  for (const Json& bad : {Json(doc::handle_hex(text)), Json("FFFF")})
    expect_refused("dimlinear", {{"object", bad}, {"at", {0, 0}}},
                   "invalid parameters for `dimlinear`: `object` must be a line, arc, circle or polyline segment");
  // An object that is no handle falls back to the points, and reports them.
  expect_refused("dim", {{"object", "xyz"}, {"at", {0, 0}}},
                 "invalid parameters for `dimlinear`: `p1` ([x, y]) is required");
}

TEST_F(DimLinearCalls, BadInputLeavesTheDrawing) {
  line({0, 0}, {1, 1});
  // Each case gives input that stops the call at one argument, and the message must name that
  // argument and the command. The first goes through `dim` but is reported as `dimlinear`. The
  // array case has no keys at all, so the first required point is the one named.
  const struct {
    const char* id;
    Json args;
    const char* text;
  } cases[] = {
      {"dim", {{"p2", {1, 1}}, {"at", {0, 0}}}, "invalid parameters for `dimlinear`: `p1` ([x, y]) is required"},
      {"dimlinear", {{"p1", {0, 0}}, {"p2", {1, 1}}}, "invalid parameters for `dimlinear`: `at` ([x, y]) is required"},
      {"dimlinear", {{"p1", {0, 0}}, {"p2", {1, "a"}}, {"at", {0, 0}}},
       "invalid parameters for `dimlinear`: `p2` ([x, y]) is required"},
      {"dimlinear", {{"p1", {0, 0}}, {"p2", {1, 1}}, {"at", {0, 0}}, {"rotation", HUGE_VAL}},
       "invalid parameters for `dimlinear`: `rotation` must be a finite number of degrees"},
      {"dimaligned", {{"p1", {0, 0}}, {"at", {0, 0}}}, "invalid parameters for `dimaligned`: `p2` ([x, y]) is required"},
      {"dimordinate", {{"leader", {0, 0}}}, "invalid parameters for `dimordinate`: `feature` ([x, y]) is required"},
      {"dimordinate", Json::array(), "invalid parameters for `dimordinate`: `feature` ([x, y]) is required"},
  };
  for (const auto& c : cases) expect_refused(c.id, c.args, c.text);
}

// The aligned points form a 3-4-5 triangle, so the measurement is the slanted length 5, not 3 or
// 4.
TEST_F(DimLinearCalls, AlignedAndOrdinate) {
  HandlerResult a = call("dimaligned", {{"p1", {0, 0}}, {"p2", {3, 4}}, {"at", {0, 5}}, {"text", 12}});
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Aligned>(dim(a)->kind.v));
  EXPECT_EQ(dim(a)->text, "");  // a text that is no string shows the measurement
  EXPECT_DOUBLE_EQ(dim(a)->measurement, 5);

  // The third case has a steep leader that alone would give X type, but the boolean false wins. In
  // the last, "yes" is no boolean, so the flat leader decides and gives Y type.
  const struct {
    Json args;
    bool x_type;
  } cases[] = {{{{"feature", {0, 0}}, {"leader", {3, 3}}}, false},
               {{{"feature", {0, 0}}, {"leader", {1, 5}}}, true},
               {{{"feature", {0, 0}}, {"leader", {1, 5}}, {"xtype", false}}, false},
               {{{"feature", {0, 0}}, {"leader", {5, 1}}, {"xtype", "yes"}}, false}};
  for (const auto& c : cases) {
    HandlerResult r = call("dimordinate", c.args);
    ASSERT_TRUE(r) << r.error().text();
    const doc::Dimension* d = dim(r);
    EXPECT_EQ(std::get<doc::DimKind::Ordinate>(d->kind.v).x_type, c.x_type) << c.args.dump();
    // The definition point holds the datum, which stays at the origin whatever the feature.
    expect_near(d->defpt, {0, 0});
    EXPECT_TRUE(d->text.empty());
  }
  // The leader goes straight up, so the type is X and the feature's x, 4, is measured rather than
  // its y, 7.
  HandlerResult r = call("dimordinate", {{"feature", {4, 7}}, {"leader", {4, 9}}});
  EXPECT_DOUBLE_EQ(dim(r)->measurement, 4);  // the X coordinate from the origin
}

// Equal points are accepted and not refused: a distance becomes 0. The ordinate case has both
// offsets 0, which is a tie, so it measures the feature's y, 5.
TEST_F(DimLinearCalls, CoincidentPointsAreMeasured) {
  const struct {
    const char* id;
    Json args;
    double measurement;
  } cases[] = {
      {"dimlinear", {{"p1", {3, 3}}, {"p2", {3, 3}}, {"at", {0, 0}}}, 0},
      {"dimaligned", {{"p1", {1e6, 1}}, {"p2", {1e6, 1}}, {"at", {0, 0}}}, 0},
      {"dimordinate", {{"feature", {2, 5}}, {"leader", {2, 5}}}, 5},  // a tie measures Y
  };
  for (const auto& c : cases) {
    HandlerResult r = call(c.id, c.args);
    ASSERT_TRUE(r) << c.id << ": " << r.error().text();
    EXPECT_DOUBLE_EQ(dim(r)->measurement, c.measurement) << c.id;
  }
}

}  // namespace
}  // namespace quodra::engine
