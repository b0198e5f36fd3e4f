// The creation core: style name, association switch, references, measurement, text
// position and the last dimension.
#include "engine/cmd/dim/dim_create.h"

#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/dim_style.h"
#include "engine/cmd/dim/dim_test_support.h"
#include "engine/dimensions/assoc_snap_index.h"

namespace quodra::engine {
namespace {

using geom::Vec2;
using testing::expect_near;

// Exercises the creation core directly, without typed commands. `linear` makes a horizontal
// dimension value, which the tests pass to `add_dimension`; they then read the stored entity back
// by its handle, since references and measurement are filled in there and not in the caller's
// copy. Header variables are changed between additions to show that a dimension follows the
// settings in force when it is made. The reference tests also call `dimension_assoc_from_geometry`
// on values that are never added.
struct DimCreate : testing::DimFixture {
  doc::Dimension linear(Vec2 p1, Vec2 p2, Vec2 at) {
    return new_dimension_command_state(s, doc::DimKind{doc::DimKind::Linear{0}}, at, p1, p2);
  }
};

TEST_F(DimCreate, StyleNameFromDimstyle) {
  EXPECT_EQ(current_dimstyle_name(s), "Standard");
  header("DIMSTYLE", std::string("mIne"));
  EXPECT_EQ(current_dimstyle_name(s), "mIne");  // as stored, case kept
  // An integer is no style name, so the lookup falls back to "Standard" rather than turning it
  // into text.
  header("DIMSTYLE", std::int64_t{3});
  EXPECT_EQ(current_dimstyle_name(s), "Standard");
  Session none = new_session();
  EXPECT_EQ(current_dimstyle_name(none), "Standard");
  // Without a drawing the answer is false, unlike an open drawing with DIMASSOC unset, where it is
  // true.
  EXPECT_FALSE(dimassoc_on(none));
}

TEST_F(DimCreate, AssociationSwitch) {
  EXPECT_TRUE(dimassoc_on(s));  // unset
  // The cases cover values of several types: 0.2 and the padded " 0 " both read as 0 and switch
  // association off, while 0.7 and the unreadable "abc" leave it on.
  const struct {
    doc::HeaderValue value;
    bool on;
  } cases[] = {{std::int64_t{0}, false}, {0.2, false}, {std::string(" 0 "), false}, {std::int64_t{2}, true},
               {std::int64_t{1}, true},  {std::string("abc"), true}, {0.7, true}};
  for (const auto& c : cases) {
    header("DIMASSOC", c.value);
    EXPECT_EQ(dimassoc_on(s), c.on) << c.value.index();
  }
}

TEST_F(DimCreate, NewValueTakesPointsStyleAndOverrides) {
  header("DIMSTYLE", std::string("Standard"));
  header("DIMTXT", 0.5);  // differs from the style: an override
  // Eight different coordinates, so that two points exchanged on the way would show up below.
  doc::Dimension d = new_dimension_command_state(s, doc::DimKind{doc::DimKind::Aligned{}}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, "x");
  expect_near(d.defpt, {1, 2});
  expect_near(d.p13, {3, 4});
  expect_near(d.p14, {5, 6});
  expect_near(d.p15, {7, 8});
  EXPECT_EQ(d.text, "x");
  EXPECT_EQ(d.style, "Standard");
  ASSERT_TRUE(d.overrides);
  // DIMTXT alone departs from the style and makes the single entry. DIMSTYLE names the style and
  // is no override.
  EXPECT_EQ(d.overrides->size(), 1u);
  EXPECT_TRUE(d.assoc.empty());
  EXPECT_FALSE(d.user_text_pos);
  // Still zero: measuring belongs to `add_dimension`, as does filling the reference list.
  EXPECT_EQ(d.measurement, 0.0);
  EXPECT_EQ(d.marks, doc::DimMarks{});
}

TEST_F(DimCreate, AddAttachesMeasuresAndRemembers) {
  // Lies exactly under both origins, so they attach to its start and its end.
  const doc::Handle l = line({0, 0}, {10, 0});
  std::expected<doc::Handle, CommandError> h = add_dimension(s, linear({0, 0}, {10, 0}, {5, 5}));
  ASSERT_TRUE(h);
  const doc::Dimension* d = dim(*h);
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->measurement, 10);
  expect_near(d->text_mid, {5, 5});  // centred on the dimension line
  ASSERT_EQ(d->assoc.size(), 2u);
  EXPECT_EQ(d->assoc[0], (doc::DimAssoc{"p13", l, {doc::DimSnap::Start{}}}));
  EXPECT_EQ(d->assoc[1], (doc::DimAssoc{"p14", l, {doc::DimSnap::End{}}}));
  EXPECT_EQ(s.last_dimension, *h);

  // A caller's text position stays; a dimension on nothing has no references.
  doc::Dimension placed = linear({20, 0}, {30, 0}, {25, 5});
  placed.text_mid = {40, 40, 0};
  // The flag is what protects the position; without it, measuring would set the text at the
  // dimension line as in the case above.
  placed.user_text_pos = true;
  std::expected<doc::Handle, CommandError> h2 = add_dimension(s, placed);
  ASSERT_TRUE(h2);
  expect_near(dim(*h2)->text_mid, {40, 40});
  EXPECT_TRUE(dim(*h2)->assoc.empty());
  EXPECT_EQ(s.last_dimension, *h2);

  // With association off nothing attaches.
  header("DIMASSOC", std::int64_t{0});
  // The same origins as the first dimension, which did attach to the line, so the empty list can
  // only come from the switch.
  std::expected<doc::Handle, CommandError> h3 = add_dimension(s, linear({0, 0}, {10, 0}, {5, -5}));
  ASSERT_TRUE(h3);
  EXPECT_TRUE(dim(*h3)->assoc.empty());
}

TEST_F(DimCreate, MeasuredWithTheNamedStyleAndDimscale) {
  // Text above the dimension line: its place depends on the text height and scale.
  for (doc::DimStyle& st : edit().dim_styles) st.text_above = 1;
  header("DIMTAD", std::int64_t{1});
  doc::DimStyle big = doc::standard_dim_style();
  big.name = "Big";
  big.text_above = 1;
  big.text_height = 2;
  edit().dim_styles.push_back(big);
  auto text_y = [&]() {
    // Adds a fresh dimension on every call, because the text position is worked out once, when the
    // dimension is added.
    std::expected<doc::Handle, CommandError> h = add_dimension(s, linear({0, 0}, {10, 0}, {5, 5}));
    EXPECT_TRUE(h);
    return dim(*h)->text_mid.y;
  };
  const double standard = text_y();
  // The style's gap is 0.09 and its text height 0.18, so the middle lies at 5 + 0.09 + 0.6 * 0.18
  // = 5.198.
  EXPECT_NEAR(standard, 5.198, 1e-9);  // the gap and the text's middle (0.6 of its height) above
  // Text that is no number and an infinite scale must not reach the text position.
  for (const doc::HeaderValue& bad : {doc::HeaderValue{std::string("abc")}, doc::HeaderValue{HUGE_VAL}}) {
    header("DIMSCALE", bad);
    EXPECT_DOUBLE_EQ(text_y(), standard);  // read as 1
  }
  header("DIMSCALE", std::int64_t{2});
  // The scale doubles the gap and the height alike: 5 + 2 * 0.198 = 5.396.
  EXPECT_NEAR(text_y(), 5.396, 1e-9);
  header("DIMSCALE", std::int64_t{1});
  header("DIMSTYLE", std::string("bIG"));  // found ignoring case
  // "Big" keeps the gap of 0.09 but has a text height of 2: 5 + 0.09 + 0.6 * 2 = 6.29.
  EXPECT_NEAR(text_y(), 6.29, 1e-9);
  // The name is stored as the header spells it, although the style it found is called "Big".
  EXPECT_EQ(dim(*s.last_dimension)->style, "bIG");
}

TEST_F(DimCreate, ReferencesByKind) {
  using S = doc::DimSnap;
  const doc::Handle a = line({0, 0}, {10, 0});
  const doc::Handle b = line({10, 0}, {10, 5});  // its start lies on a's end
  const doc::Handle c = add(doc::Circle{{20, 0, 0}, 3});
  const doc::Handle arc = add(doc::Arc{{40, 0, 0}, 2, 0, 3.14159265358979});
  // Only computes references and adds nothing, so the four objects above stay the sole candidates
  // for every case.
  auto refs = [&](doc::DimKind kind, Vec2 defpt, Vec2 p13, Vec2 p14, Vec2 p15) {
    return dimension_assoc_from_geometry(drawing(), std::nullopt,
                                         new_dimension_command_state(s, std::move(kind), defpt, p13, p14, p15));
  };
  // a's end and b's start share a place: the first point of an object wins.
  EXPECT_EQ(refs(doc::DimKind{doc::DimKind::Aligned{}}, {0, 9}, {5, 0}, {10, 0}, {}),
            (std::vector<doc::DimAssoc>{{"p13", a, {S::Mid{}}}, {"p14", b, {S::Start{}}}}));
  // The feature at (10,5) is the end of `b`; the leader end at (10,9) lies on nothing and gets no
  // reference.
  EXPECT_EQ(refs(doc::DimKind{doc::DimKind::Ordinate{true}}, {}, {10, 5}, {10, 9}, {}),
            (std::vector<doc::DimAssoc>{{"p13", b, {S::End{}}}}));
  // The point (20,3) is straight above the centre at the circle's radius of 3, hence the angle
  // pi/2.
  EXPECT_EQ(refs(doc::DimKind{doc::DimKind::Radius{}}, {20, 0}, {}, {}, {20, 3}),
            (std::vector<doc::DimAssoc>{{"defpt", c, {S::Center{}}}, {"p15", c, {S::OnCircle{std::numbers::pi / 2}}}}));
  // The two ends of a diameter through (40,0) with radius 2. The arc's end angle falls a hair
  // short of pi, yet (38,0) still counts as on it.
  const auto dia = refs(doc::DimKind{doc::DimKind::Diameter{}}, {38, 0}, {}, {}, {42, 0});
  ASSERT_EQ(dia.size(), 2u);
  EXPECT_EQ(dia[0].handle, arc);
  // The centre matches, but the second point is 4 away from it and the radius is 3. The pair is
  // dropped whole, with no reference to the centre alone.
  EXPECT_TRUE(refs(doc::DimKind{doc::DimKind::Radius{}}, {20, 0}, {}, {}, {20, 4}).empty());  // no circle of radius 4
  // Both points sit on `a`, but a layout that does not exist holds no objects to attach to.
  EXPECT_TRUE(dimension_assoc_from_geometry(drawing(), "NoSuchLayout",
                                            new_dimension_command_state(s, doc::DimKind{doc::DimKind::Aligned{}}, {}, {0, 0}, {10, 0}))
                  .empty());
}

TEST_F(DimCreate, PaperSpaceDimensionAttachesThere) {
  const doc::Handle model_line = line({0, 0}, {10, 0});
  // The same geometry as the model line, so the space is the only thing that can tell the two
  // apart.
  const doc::Handle paper_line =
      *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  doc().current_layout = "Layout1";
  std::expected<doc::Handle, CommandError> h = add_dimension(s, linear({0, 0}, {10, 0}, {5, 5}));
  ASSERT_TRUE(h);
  EXPECT_EQ(doc::space_of_entity(drawing(), *h), doc::Space::paper("Layout1"));
  ASSERT_EQ(dim(*h)->assoc.size(), 2u);
  EXPECT_EQ(dim(*h)->assoc[0].handle, paper_line);
  EXPECT_NE(dim(*h)->assoc[1].handle, model_line);
  // A layout that is gone refuses the dimension and changes nothing.
  doc().current_layout = "Gone";
  const doc::SharedDrawing before = doc().drawing;
  EXPECT_FALSE(add_dimension(s, linear({0, 0}, {10, 0}, {5, 5})));
  EXPECT_EQ(doc().drawing, before);
  // The refused dimension does not replace the handle of the one added before it.
  EXPECT_EQ(s.last_dimension, *h);
}

TEST_F(DimCreate, NoDrawingChangesNothing) {
  Session none = new_session();
  // An empty dimension is enough: without a drawing it is not measured, and the error comes from
  // the attempt to store it.
  std::expected<doc::Handle, CommandError> h = add_dimension(none, doc::Dimension{});
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error(), CommandError::no_active_document());
  EXPECT_FALSE(none.last_dimension);
}

TEST(DimHandleResult, UpperHexWithoutLeadingZeros) {
  EXPECT_EQ(dimension_handle_result(doc::Handle{255}), (Json{{"handle", "FF"}}));
  // Zeros inside the number are kept: 4096 is 1000 in hexadecimal.
  EXPECT_EQ(dimension_handle_result(doc::Handle{4096}), (Json{{"handle", "1000"}}));
}

}  // namespace
}  // namespace quodra::engine
