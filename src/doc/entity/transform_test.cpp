// The entity transform, kind by kind, under translation, rotation, mirror and
// non-uniform scale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "doc/entity/transform.h"
#include "doc/test_util.h"

namespace quodra::doc {
namespace {

using geom::Affine2;
using geom::kPi;
using testing::deg;
// Runs one sample record of an entity kind through transform_entity and compares the result with
// values worked out by hand. The matrices below are shared constants, and the table kCases holds a
// named function for each case, which the parameterised test TransformKinds runs as a test of its
// own. A case builds a record, passes it to transformed, which works on a copy, and so can reuse
// the same record under several matrices. The plain tests after the table cover non-finite input,
// pure translation, the properties around the geometry, and insert_transform.
constexpr double kTransformEps = 1e-9;  // rounding of a few trigonometric steps

const Affine2 kMove = Affine2::translation(10, -5);
// The first pair is the image of the x axis, the second that of the y axis, the last the
// translation. Here (1, 0) goes to (0, 1) and (0, 1) to (-1, 0).
const Affine2 kRot90 = {0, 1, -1, 0, 0, 0};      // quarter turn about the origin
const Affine2 kMirrorX = {1, 0, 0, -1, 0, 0};    // about the x axis: θ = 0
const Affine2 kMirrorY = {-1, 0, 0, 1, 0, 0};    // about the y axis: θ = π
// The determinant is 2, so lengths grow by sqrt(2), while points are still mapped exactly and only
// their x doubles.
const Affine2 kStretch = Affine2::scaling(2, 1);  // non-uniform, s = √2
// Sends every point to (1, 1) and every direction to the zero vector, which has no angle and
// cannot be made unit length.
const Affine2 kCollapse = {0, 0, 0, 0, 1, 1};      // degenerate: det 0

// Compares x and y within the tolerance but z exactly, because a z is either kept as stored or set
// to zero, never computed. It is a macro so that a failure is reported at the line of the case.
// The argument v is evaluated three times, so it must give the same value each time.
#define EXPECT_VEC3(v, X, Y, Z)    \
  do {                             \
    EXPECT_NEAR((v).x, (X), kTransformEps); \
    EXPECT_NEAR((v).y, (Y), kTransformEps); \
    EXPECT_EQ((v).z, (Z));         \
  } while (0)

// Takes the record by value, so the caller's copy stays as the reference to compare with.
template <class T>
T transformed(T record, const Affine2& t) {
  EntityKind k{std::move(record)};
  transform_entity(k, t);
  // Dereferenced without a check: this relies on the transform never changing the kind held.
  return *k.template get_if<T>();
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and a valid
  // googletest name: letters, digits and underscores.
  const char* name;
  std::function<void()> run;
};

class TransformKinds : public ::testing::TestWithParam<Case> {};

TEST_P(TransformKinds, FollowsItsRule) { GetParam().run(); }

// A reference turned by 30° whose attribute is turned by 10°, so that a result shows which of the
// two angles a rule started from. The attribute carries the same 10° and height 1 both as
// single-line text and as multiline text, which lets the cases check that the two forms stay
// together.
Insert sample_insert() {
  Insert ins;
  ins.block = "B";
  ins.insert = {1, 2, 3};
  ins.rotation = deg(30);
  ins.col_spacing = 2;
  ins.row_spacing = 3;
  Attrib a;
  a.text.insert = {1, 0, 0};
  a.text.rotation = deg(10);
  a.text.height = 1;
  a.multiline = MultilineAttrib{MText{}, "v"};
  a.multiline->mtext.height = 1;
  a.multiline->mtext.rotation = deg(10);
  ins.attribs.push_back(a);
  return ins;
}

const Case kCases[] = {
    {"LineMovesBothEnds",
     [] {
       Line l = transformed(Line{{0, 0, 7}, {1, 2, 8}}, kMove);
       EXPECT_VEC3(l.a, 10, -5, 7);
       EXPECT_VEC3(l.b, 11, -3, 8);
     }},
    {"PointKeepsItsAngle",
     [] {
       // The angle of a point is stored data, not geometry: a quarter turn moves the position and
       // leaves 0.5 as it was.
       Point p = transformed(Point{{1, 0, 2}, 0.5}, kRot90);
       EXPECT_VEC3(p.p, 0, 1, 2);
       EXPECT_EQ(p.angle, 0.5);
     }},
    {"CircleStaysCircleUnderStretch",
     [] {
       // A true stretch would give an ellipse. The kind is kept instead, with the radius 1 ·
       // sqrt(2) and the centre at its exact image (2, 1).
       Circle c = transformed(Circle{{1, 1, 0}, 1}, kStretch);
       EXPECT_VEC3(c.center, 2, 1, 0);
       EXPECT_NEAR(c.radius, std::sqrt(2.0), kTransformEps);
     }},
    {"ArcMirroredAboutXAxis",
     [] {
       // Mirroring turns 30° into -30° and 120° into -120°, and reverses the sweep. The ends are
       // swapped to keep it counter-clockwise: start -120° = 240°, end -30° = 330°. Without the
       // swap the arc would cover the other 270° of the circle.
       Arc a = transformed(Arc{{0, 0, 0}, 2, deg(30), deg(120)}, kMirrorX);
       EXPECT_NEAR(a.start, deg(240), kTransformEps);
       EXPECT_NEAR(a.end, deg(330), kTransformEps);
       EXPECT_EQ(a.radius, 2);
     }},
    {"ArcRotatedAndTranslatedComesBackNormalised",
     [] {
       // 300° + 90° = 390° comes back as 30°, and the negative end -20° + 90° as 70°.
       Arc a = transformed(Arc{{0, 0, 0}, 1, deg(300), deg(-20)}, kRot90);
       EXPECT_NEAR(a.start, deg(30), kTransformEps);
       EXPECT_NEAR(a.end, deg(70), kTransformEps);
       Arc m = transformed(Arc{{0, 0, 0}, 1, deg(10), deg(20)}, kMove);
       EXPECT_NEAR(m.start, deg(10), kTransformEps);
       EXPECT_GE(m.end, 0.0);
     }},
    {"EllipseKeepsRatioAndFullParameters",
     [] {
       // A full ellipse spans the parameters 0 to 2π. The end must stay exactly 2π: normalised
       // into [0, 2π) it would become 0, the same as the start, and the ellipse would have no
       // extent.
       Ellipse full{{0, 0, 0}, {2, 0, 5}, 0.5, 0, 2 * kPi};
       Ellipse e = transformed(full, kStretch);
       EXPECT_VEC3(e.major, 4, 0, 0);  // stretched, and its z cleared
       EXPECT_EQ(e.ratio, 0.5);
       EXPECT_EQ(e.start, 0);
       EXPECT_EQ(e.end, 2 * kPi);
       Ellipse r = transformed(full, kRot90);
       EXPECT_VEC3(r.major, 0, 2, 0);
     }},
    {"EllipticalArcEndsFollowTheMappedPoints",
     [] {
       // The arc runs from (2, 0) at parameter 0° to (0, 1) at 90°.
       Ellipse arc{{0, 0, 0}, {2, 0, 0}, 0.5, deg(0), deg(90)};
       Ellipse m = transformed(arc, kMirrorX);
       // The upper quarter becomes the lower one; ends swap to stay counter-clockwise.
       EXPECT_NEAR(m.start, deg(270), kTransformEps);
       // The end is the image of the old start, (2, 0), and is expected as 0 rather than 2π.
       EXPECT_NEAR(m.end, 0.0, kTransformEps);
       // The major axis turns along with the arc, and parameters are measured from that axis, so
       // they stay 0° to 90°.
       Ellipse r = transformed(arc, kRot90);
       EXPECT_NEAR(r.start, 0.0, kTransformEps);
       EXPECT_NEAR(r.end, deg(90), kTransformEps);
     }},
    {"LwPolylineMirrorNegatesBulgesAndScalesWidths",
     [] {
       // The sign of a bulge tells to which side the segment curves, so a reflection negates it
       // and leaves its size alone. Both vertex widths and the constant width are lengths and take
       // the factor sqrt(2); the elevation 4 is a z value and does not.
       LwPolyline pl{{PolyVertex{{0, 0}, 0.5, 1, 2}, PolyVertex{{1, 0}, -1, 0, 0}}, true, 0.5, 4, true};
       LwPolyline m = transformed(pl, kMirrorX);
       EXPECT_EQ(m.vertices[0].bulge, -0.5);
       EXPECT_EQ(m.vertices[1].bulge, 1);
       LwPolyline s = transformed(pl, kStretch);
       EXPECT_NEAR(s.vertices[0].start_width, std::sqrt(2.0), kTransformEps);
       EXPECT_NEAR(s.vertices[0].end_width, 2 * std::sqrt(2.0), kTransformEps);
       EXPECT_NEAR(s.const_width, 0.5 * std::sqrt(2.0), kTransformEps);
       EXPECT_EQ(s.vertices[1].p, (Vec2{2, 0}));
       EXPECT_EQ(s.elevation, 4);
       EXPECT_TRUE(s.closed && s.plinegen);
     }},
    {"Polyline3dKeepsElevations",
     [] {
       Polyline3d p = transformed(Polyline3d{{{1, 1, 5}, {2, 2, 6}}, false}, kMove);
       EXPECT_VEC3(p.points[1], 12, -3, 6);
     }},
    {"SplineTangentsTurnAndStayUnit",
     [] {
       // Tangents are directions: stretched, (1, 0) becomes (2, 0) and is brought back to unit
       // length. Control and fit points are mapped as points, and the knots do not depend on
       // position.
       Spline s;
       s.control = {{0, 0}, {1, 0}};
       s.fit = {{0, 1}};
       s.knots = {0, 0, 1, 1};
       s.fit_opts.start_tangent = Vec2{1, 0};
       s.fit_opts.end_tangent = Vec2{0, 1};
       Spline r = transformed(s, kStretch);
       EXPECT_EQ(r.control[1], (Vec2{2, 0}));
       EXPECT_EQ(r.fit[0], (Vec2{0, 1}));
       EXPECT_EQ(*r.fit_opts.start_tangent, (Vec2{1, 0}));
       EXPECT_EQ(*r.fit_opts.end_tangent, (Vec2{0, 1}));
       EXPECT_EQ(r.knots, s.knots);
       // The image of the tangent has zero length, so there is no direction left to store and the
       // tangent is dropped.
       Spline c = transformed(s, kCollapse);
       EXPECT_FALSE(c.fit_opts.start_tangent.has_value());
     }},
    {"HelixMirrorFlipsTurningSense",
     [] {
       // A reflection reverses the turning sense and sends the start angle 90° to -90°, stored as
       // 270°. Radii and height scale as lengths, while the number of turns is a count and stays
       // 4.
       Helix h{{0, 0, 1}, 1, 2, 3, 4, deg(90), true, HelixConstrain::Height};
       Helix m = transformed(h, kMirrorX);
       EXPECT_FALSE(m.ccw);
       EXPECT_NEAR(m.start_angle, deg(270), kTransformEps);
       EXPECT_EQ(m.turns, 4);
       EXPECT_EQ(m.constrain, HelixConstrain::Height);
       Helix s = transformed(h, Affine2::scaling(2, 2));
       EXPECT_EQ(s.base_radius, 2);
       EXPECT_EQ(s.top_radius, 4);
       EXPECT_EQ(s.height, 6);
     }},
    {"RayDirectionIsUnitOrCollapses",
     [] {
       // The stretched direction (2, 0) is brought back to unit length, and the z of 0.5 is
       // cleared.
       Ray r = transformed(Ray{{{0, 0, 0}, {1, 0, 0.5}}}, kStretch);
       EXPECT_VEC3(r.dir, 1, 0, 0.0);
       // (1, 1) becomes (1, 3), of length sqrt(10), so this checks the normalisation on a
       // direction that lies on neither axis.
       XLine x = transformed(XLine{{{0, 0, 0}, {1, 1, 0}}}, Affine2::scaling(1, 3));
       EXPECT_NEAR(std::hypot(x.dir.x, x.dir.y), 1.0, kTransformEps);
       // A collapsed direction becomes the zero vector instead of NaN from a division by zero,
       // while the base is still mapped as a point to (1, 1).
       Ray c = transformed(Ray{{{0, 0, 0}, {1, 0, 0}}}, kCollapse);
       EXPECT_EQ(c.dir, (Vec3{0, 0, 0}));
       EXPECT_EQ(c.base, (Vec3{1, 1, 0}));
     }},
    {"TextKeepsRotationWhenMirrored",
     [] {
       Text t;
       t.insert = {1, 1, 0};
       t.align_pt = Vec3{2, 1, 0};
       t.rotation = deg(30);
       t.height = 2;
       // A mirrored text keeps its 30° and only its points move. Under a rotation the angle does
       // turn: 30° + 90° = 120° below.
       Text m = transformed(t, kMirrorX);
       EXPECT_NEAR(m.rotation, deg(30), kTransformEps);
       EXPECT_VEC3(*m.align_pt, 2, -1, 0);
       Text r = transformed(t, kRot90);
       EXPECT_NEAR(r.rotation, deg(120), kTransformEps);
       Text s = transformed(t, kStretch);
       EXPECT_NEAR(s.height, 2 * std::sqrt(2.0), kTransformEps);
       EXPECT_EQ(s.width_factor, 1.0);
     }},
    {"MTextTurnsEvenWhenMirroredAndScalesColumns",
     [] {
       // Multiline text adds the turn of the x axis even under a reflection. Mirroring about the x
       // axis leaves that axis in place, so the turn is 0° and 30° stays.
       MText m;
       m.rotation = deg(30);
       m.height = 1;
       m.width = 10;
       m.columns = MTextColumns{MTextColumnKind::Static, 2, 1, 5, false, {5, 6}};
       MText mm = transformed(m, kMirrorX);
       EXPECT_NEAR(mm.rotation, deg(30), kTransformEps);
       // The frame width, the gutter and each column height are lengths, so the factor 3 applies
       // to all of them: 10 to 30, 1 to 3, and 5 and 6 to 15 and 18.
       MText s = transformed(m, Affine2::scaling(3, 3));
       EXPECT_EQ(s.width, 30);
       EXPECT_EQ(s.columns->gutter, 3);
       EXPECT_EQ(s.columns->heights, (std::vector<double>{15, 18}));
       MText r = transformed(m, kRot90);
       EXPECT_NEAR(r.rotation, deg(120), kTransformEps);
     }},
    {"AttDefFollowsTextRuleAndItsMultilineTurns",
     [] {
       // The single-line text and the multiline part are turned by separate rules, so both are set
       // to 30° and checked on their own.
       AttDef d;
       d.text.rotation = deg(30);
       d.multiline = MultilineAttrib{MText{}, "x"};
       d.multiline->mtext.rotation = deg(30);
       AttDef m = transformed(d, kMirrorX);
       EXPECT_NEAR(m.text.rotation, deg(30), kTransformEps);
       EXPECT_EQ(m.multiline->read_as, "x");
       AttDef r = transformed(d, kRot90);
       EXPECT_NEAR(r.multiline->mtext.rotation, deg(120), kTransformEps);
     }},
    {"InsertMirroredAboutXAxis",
     [] {
       // The reference direction 30° is mirrored to -30°, stored as 330°, and the reflection
       // itself is carried by the negative y scale. The attribute adds only the turn of the x
       // axis, here 0°, and keeps 10°. The spacings keep their sign.
       Insert m = transformed(sample_insert(), kMirrorX);
       EXPECT_NEAR(m.rotation, deg(330), kTransformEps);
       EXPECT_EQ(m.scale, (Vec3{1, -1, 1}));
       EXPECT_VEC3(m.insert, 1, -2, 3);
       EXPECT_NEAR(m.attribs[0].text.rotation, deg(10), kTransformEps);
       EXPECT_NEAR(m.attribs[0].multiline->mtext.rotation, deg(10), kTransformEps);
       EXPECT_VEC3(m.attribs[0].text.insert, 1, 0, 0);
       EXPECT_EQ(m.col_spacing, 2);
       EXPECT_EQ(m.row_spacing, 3);
     }},
    {"InsertMirroredAboutYAxis",
     [] {
       Insert ins;
       // A half turn together with y scale -1 maps (x, y) to (-x, y), which is the mirror about
       // the y axis.
       Insert m = transformed(ins, kMirrorY);
       EXPECT_NEAR(m.rotation, kPi, kTransformEps);
       EXPECT_EQ(m.scale, (Vec3{1, -1, 1}));
       // Its attributes turn with it as well, single line and multiline alike: they
       // stay in the reference's frame instead of taking the text mirror rule.
       Insert a = transformed(sample_insert(), kMirrorY);
       // The direction 30° is mirrored to 180° - 30° = 150°, while the attributes add the 180°
       // turn of the x axis: 10° + 180° = 190°.
       EXPECT_NEAR(a.rotation, deg(150), kTransformEps);
       EXPECT_NEAR(a.attribs[0].text.rotation, deg(190), kTransformEps);
       EXPECT_NEAR(a.attribs[0].multiline->mtext.rotation, deg(190), kTransformEps);
       EXPECT_VEC3(a.attribs[0].text.insert, -1, 0, 0);
       // The x axis goes to the y axis, a turn of 90°, so the attribute angle is 10° + 90° = 100°.
       Insert diagonal = transformed(sample_insert(), Affine2{0, 1, 1, 0, 0, 0});  // about y = x
       EXPECT_NEAR(diagonal.attribs[0].text.rotation, deg(100), kTransformEps);
       EXPECT_NEAR(diagonal.attribs[0].multiline->mtext.rotation, deg(100), kTransformEps);
     }},
    {"InsertScaledAndRotated",
     [] {
       // A quarter turn with factor 2: the determinant is 4 and its root 2. All three scale
       // components double, z included, and so do the spacing and the attribute heights.
       Insert r = transformed(sample_insert(), Affine2{0, 2, -2, 0, 0, 0});
       EXPECT_NEAR(r.rotation, deg(120), kTransformEps);
       EXPECT_EQ(r.scale, (Vec3{2, 2, 2}));
       EXPECT_EQ(r.col_spacing, 4);
       EXPECT_NEAR(r.attribs[0].text.rotation, deg(100), kTransformEps);
       EXPECT_EQ(r.attribs[0].text.height, 2);
       EXPECT_NEAR(r.attribs[0].multiline->mtext.rotation, deg(100), kTransformEps);
       EXPECT_EQ(r.attribs[0].multiline->mtext.height, 2);
     }},
    {"DimensionLosesBlockEvenUnderIdentity",
     [] {
       Dimension d;
       d.kind.v = DimKind::Linear{deg(10)};
       d.block = "*D3";
       d.defpt = {1, 2, 0};
       d.marks.oblique = deg(60);
       d.marks.breaks = {DimBreak{{1, 1, 0}, 2, true}};
       d.marks.jogged = JoggedRadius{{1, 0, 0}, {0, 1, 0}};
       // The block is dropped even when nothing moves, so code that holds a transformed dimension
       // must not expect its old block name.
       Dimension same = transformed(d, Affine2::identity());
       EXPECT_FALSE(same.block.has_value());
       EXPECT_EQ(same.defpt, d.defpt);
       Dimension r = transformed(d, kRot90);
       EXPECT_NEAR(std::get<DimKind::Linear>(r.kind.v).rotation, deg(100), kTransformEps);
       EXPECT_NEAR(*r.marks.oblique, deg(150), kTransformEps);
       EXPECT_VEC3(r.marks.jogged->jog, -1, 0, 0);
       // The oblique angle is negated by the mirror, -60° = 300°. As the direction of a line that
       // equals 120°, the mirror image of 60°.
       Dimension my = transformed(d, kMirrorY);
       EXPECT_NEAR(*my.marks.oblique, 2 * kPi - deg(60), kTransformEps);
       Dimension s = transformed(d, Affine2::scaling(2, 2));
       EXPECT_EQ(s.marks.breaks[0].size, 4);
       EXPECT_EQ(s.marks.breaks[0].at, (Vec3{2, 2, 0}));
       EXPECT_EQ(s.measurement, d.measurement);
     }},
    {"MLineScaleChangesSignWhenMirrored",
     [] {
       // The sign of the scale records the reflection, which the mapped vertices alone cannot
       // show. Cut positions are lengths and double from 0.5 and 1.5 to 1 and 3, while the element
       // is an index and stays.
       MLine ml;
       ml.vertices = {MLineVertex{{0, 0, 0}, {MLineCut{1, 0.5, 1.5}}}, MLineVertex{{4, 0, 0}, {}}};
       MLine m = transformed(ml, kMirrorX);
       EXPECT_EQ(m.scale, -1);
       MLine s = transformed(ml, Affine2::scaling(2, 2));
       EXPECT_EQ(s.scale, 2);
       EXPECT_EQ(s.vertices[0].cuts[0].start, 1);
       EXPECT_EQ(s.vertices[0].cuts[0].end, 3);
       EXPECT_EQ(s.vertices[0].cuts[0].element, 1u);
       EXPECT_EQ(s.def, ml.def);
     }},
    {"LeaderMapsVertices",
     [] {
       Leader l = transformed(Leader{{{0, 0, 0}, {1, 1, 0}}, true, false, "Standard"}, kMove);
       EXPECT_VEC3(l.vertices[1], 11, -4, 0);
     }},
    {"MLeaderTextKeepsRotationAndBlockFollowsInsertRule",
     [] {
       MLeader ml;
       ml.leaders = {{{0, 0, 0}, {1, 0, 0}}};
       ml.landing = {1, 0, 0};
       ml.text = MText{};
       ml.text->rotation = deg(30);
       ml.text->height = 1;
       ml.block = sample_insert();
       ml.dogleg = 2;
       // The text of a multileader does not turn even under a plain rotation, unlike a separate
       // MText, whereas its block adds the quarter turn: 30° + 90° = 120°.
       MLeader r = transformed(ml, kRot90);
       EXPECT_NEAR(r.text->rotation, deg(30), kTransformEps);
       EXPECT_VEC3(r.leaders[0][1], 0, 1, 0);
       EXPECT_NEAR(r.block->rotation, deg(120), kTransformEps);
       MLeader m = transformed(ml, kMirrorX);
       EXPECT_EQ(m.block->scale.y, -1);
       EXPECT_EQ(m.dogleg, 2);
       // Scaled, the text grows while the dogleg and the arrow keep their sizes.
       ml.arrow_size = 0.18;
       MLeader big = transformed(ml, Affine2{2.5, 0, 0, 2.5, 0, 0});
       EXPECT_EQ(big.dogleg, 2);
       EXPECT_EQ(big.arrow_size, 0.18);
       EXPECT_DOUBLE_EQ(big.text->height, 2.5);
     }},
    {"HatchTurnsPatternAndMirrorsLoops",
     [] {
       Hatch h;
       h.solid = false;
       h.pattern = "ANSI31";
       h.angle = deg(45);
       h.scale = 2;
       h.origin = {1, 1};
       h.loops = {HatchLoop{{PolyVertex{{0, 0}, 0.25, 1, 1}, PolyVertex{{1, 0}}}, true, {Handle{9}}}};
       h.pattern_lines = {PatternLine{45, {0, 0}, {0, 3.175}, {}}};
       // Only the hatch's own angle and origin carry the change. The pattern lines stay as stored,
       // and the loops keep the handles of their source objects.
       Hatch m = transformed(h, kMirrorX);
       EXPECT_EQ(m.loops[0].vertices[0].bulge, -0.25);
       EXPECT_EQ(m.loops[0].vertices[0].start_width, 1);  // loop widths are not lengths here
       EXPECT_NEAR(m.angle, deg(45), kTransformEps);      // turns, also when mirrored
       EXPECT_EQ(m.origin, (Vec2{1, -1}));
       Hatch r = transformed(h, kRot90);
       EXPECT_NEAR(r.angle, deg(135), kTransformEps);
       EXPECT_EQ(r.pattern_lines, h.pattern_lines);
       EXPECT_EQ(r.loops[0].sources, h.loops[0].sources);
     }},
    {"SolidTraceAndFaceMapCorners",
     [] {
       Solid s = transformed(Solid{{Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 1, 1}}}, kMove);
       EXPECT_VEC3(s.corners[3], 11, -4, 1);
       Trace t = transformed(Trace{{{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}}}, kMirrorX);
       EXPECT_VEC3(t.corners[2], 0, -1, 0);
       Face3d f = transformed(Face3d{{Vec3{1, 0, 2}, {}, {}, {}}, 5}, kRot90);
       EXPECT_VEC3(f.corners[0], 0, 1, 2);
       EXPECT_EQ(f.hidden_edges, 5);
     }},
    {"RegionMirrorNegatesBulges",
     [] {
       // Two vertices with bulge 1 are two half circles, together a full circle of diameter 2.
       // Mirrored, it runs the other way round, so both bulges become -1.
       Region r = transformed(Region{{HatchLoop{{PolyVertex{{0, 0}, 1}, PolyVertex{{2, 0}, 1}}, true, {}}}},
                              kMirrorY);
       EXPECT_EQ(r.loops[0].vertices[1].p, (Vec2{-2, 0}));
       EXPECT_EQ(r.loops[0].vertices[1].bulge, -1);
     }},
    {"ViewportScalesSheetSizeOnly",
     [] {
       // Centre, width and height belong to the sheet and scale. The view centre and view height
       // say what the viewport shows, and must stay or the contents would shift.
       Viewport v;
       v.center = {5, 5, 0};
       v.width = 10;
       v.height = 4;
       v.view_center = {100, 100};
       v.view_height = 50;
       Viewport s = transformed(v, Affine2::scaling(2, 2));
       EXPECT_EQ(s.center, (Vec3{10, 10, 0}));
       EXPECT_EQ(s.width, 20);
       EXPECT_EQ(s.height, 8);
       EXPECT_EQ(s.view_center, v.view_center);
       EXPECT_EQ(s.view_height, 50);
     }},
    {"ImageTurnsPixelVectors",
     [] {
       // The pixel vectors are turned as directions with their length kept and their z cleared.
       // The size counts pixels, so it is not touched.
       Image im;
       im.u = {0.5, 0, 0.25};
       im.size = {640, 480};
       Image r = transformed(im, kRot90);
       EXPECT_VEC3(r.u, 0, 0.5, 0.0);
       EXPECT_VEC3(r.v, -1, 0, 0.0);
       EXPECT_EQ(r.size, im.size);
     }},
    {"WipeoutMapsBoundary",
     [] {
       Wipeout w = transformed(Wipeout{{{0, 0}, {1, 0}, {1, 1}}}, kMove);
       EXPECT_EQ(w.boundary[2], (Vec2{11, -4}));
     }},
    {"TableScalesSizesButNotCellHeights",
     [] {
       // Here the factor is 2. The table's own text height doubles from 0.25 to 0.5, but a height
       // set on a single cell stays 0.1. A break offset is mapped as a vector, so (1, 0) is both
       // turned and scaled to (0, 2).
       Table t;
       t.col_widths = {1, 2};
       t.row_heights = {0.5};
       t.text_height = 0.25;
       t.cells = {{TableCell{"a", std::nullopt, "Data", std::nullopt, 0.1}, TableCell{}}};
       t.breaks = TableBreak{true, BreakDirection::Down, false, false, 10, {5, 6}, 1, {{1, 0}}};
       Table s = transformed(t, Affine2{0, 2, -2, 0, 0, 0});
       EXPECT_EQ(s.col_widths, (std::vector<double>{2, 4}));
       EXPECT_EQ(s.row_heights, (std::vector<double>{1}));
       EXPECT_EQ(s.text_height, 0.5);
       EXPECT_EQ(*s.cells[0][0].text_height, 0.1);
       EXPECT_EQ(s.breaks->height, 20);
       EXPECT_EQ(s.breaks->spacing, 2);
       EXPECT_EQ(s.breaks->heights, (std::vector<double>{10, 12}));
       EXPECT_EQ(s.breaks->offsets[0], (Vec2{0, 2}));
     }},
    {"ToleranceDirectionTurnsOrDefaultsToAngleZero",
     [] {
       // A zero direction counts as angle 0°, so the quarter turn gives (0, 1) and not another
       // zero vector.
       Tolerance t;
       t.dir = {0, 0, 0};
       Tolerance r = transformed(t, kRot90);
       EXPECT_VEC3(r.dir, 0, 1, 0.0);
       t.dir = {1, 1, 0};
       // The direction turns with the x axis instead of being reflected: the turn is 0°, so 45°
       // stays and (1, 1) is only brought to unit length.
       Tolerance m = transformed(t, kMirrorX);
       EXPECT_VEC3(m.dir, std::sqrt(0.5), std::sqrt(0.5), 0.0);
       // An infinite component gives no usable direction either and falls back to angle 0°.
       t.dir = {std::numeric_limits<double>::infinity(), 0, 0};
       EXPECT_VEC3(transformed(t, Affine2::identity()).dir, 1, 0, 0.0);
     }},
    {"UnknownIsUnchanged",
     [] {
       Unknown u{"PROXY", {RawTag{10, "1.0"}}};
       EXPECT_EQ(transformed(u, kRot90), u);
     }},
};

INSTANTIATE_TEST_SUITE_P(AllKinds, TransformKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Transform, EveryKindSurvivesNonFiniteInputWithNormalisedAngles) {
  // Non-finite values pass through; every angle the rules produce is normalised.
  const double inf = std::numeric_limits<double>::infinity();
  // Only the range of the resulting start is checked, as no particular angle is right for an
  // infinite one.
  Arc a{{0, 0, 0}, 1, inf, 1};
  Arc out = transformed(a, kRot90);
  EXPECT_GE(out.start, 0.0);
  EXPECT_LT(out.start, 2 * kPi);
  Text t;
  t.rotation = std::numeric_limits<double>::quiet_NaN();
  // An angle that is not finite is normalised to 0 instead of spreading NaN.
  EXPECT_EQ(transformed(t, kMove).rotation, 0.0);
  Insert i;
  i.rotation = -inf;
  EXPECT_EQ(transformed(i, kMirrorX).rotation, 0.0);
}

TEST(Transform, TranslationLeavesShapesAlone) {
  Arc a{{0, 0, 0}, 3, deg(10), deg(200)};
  Arc m = transformed(a, kMove);
  // The length factor of a translation is exactly 1, so the radius is compared without a
  // tolerance.
  EXPECT_EQ(m.radius, 3);
  EXPECT_NEAR(m.start, deg(10), kTransformEps);
  EXPECT_NEAR(m.end, deg(200), kTransformEps);
  Text t;
  t.rotation = deg(400);  // comes back normalised
  EXPECT_NEAR(transformed(t, kMove).rotation, deg(40), kTransformEps);
}

TEST(Transform, CommonPropertiesAndHandleAreUntouched) {
  Entity e{Handle{0x1F}, {}, Line{{0, 0, 0}, {1, 0, 0}}};
  e.common.layer = "A";
  Entity before = e;
  transform_entity(e.kind, kRot90);
  EXPECT_EQ(e.handle, before.handle);
  EXPECT_EQ(e.common, before.common);
  // Guards the two checks above: the geometry has to have changed, or they would prove nothing.
  EXPECT_NE(e.kind, before.kind);
}

TEST(Transform, InsertTransformMapsBlockToDrawing) {
  Insert ref;
  ref.insert = {10, 20, 0};
  ref.rotation = deg(90);
  ref.scale = {2, 3, 1};
  Affine2 t = insert_transform(ref, {1, 1});
  Vec2 base = t.apply({1, 1});
  EXPECT_NEAR(base.x, 10, kTransformEps);
  EXPECT_NEAR(base.y, 20, kTransformEps);
  // (2, 1) less the base point is (1, 0), scaled (2, 0), turned (0, 2), and moved to the insertion
  // point (10, 22). Any other order of these steps would give a different point.
  Vec2 p = t.apply({2, 1});  // one unit along the block's x: scaled by 2, turned 90°
  EXPECT_NEAR(p.x, 10, kTransformEps);
  EXPECT_NEAR(p.y, 22, kTransformEps);
}

}  // namespace
}  // namespace quodra::doc
