/*
 * Builds a small drawing per case, asks for its rows and compares captions, shown texts and the
 * JSON that an edit returns. Fixture owns the drawing and its handles, row() picks a row by
 * caption, and commit() plays the part of a widget by handing a value straight to the row's edit
 * function. Nothing is written back to the drawing, so a test can commit several edits to the same
 * rows and each is worked out from the original values. The last two tests call the text helpers
 * directly.
 */
#include "ui/palettes/properties/object_rows.h"

#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "ui/palettes/properties/property_value_texts.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
// Radians per degree. Rotations and ANGBASE are stored in radians, while the case tables below are
// written in degrees.
constexpr double kDeg = std::numbers::pi / 180;

// A new drawing plus the handles added to it, in the order added, which serves as the selection.
// Contexts hold pointers into `d`, so a context must not outlive its fixture.
struct Fixture {
  doc::Drawing d = doc::new_drawing();
  std::vector<doc::Handle> handles;

  // Adds to model space unless told otherwise; viewport cases pass a paper space. The result is
  // dereferenced unchecked, so a case must give a space that the new drawing has.
  doc::Handle add(doc::EntityKind kind, doc::Space space = doc::Space::model()) {
    handles.push_back(*doc::add_entity(d, space, doc::default_common(), std::move(kind)));
    return handles.back();
  }
  ObjectRowContext context() const { return object_row_context(d, handles); }
  // Rows of the first added object only. The context is a local that is gone when the rows are
  // returned, so the edit functions that tests call later must carry their own copies of what they
  // need.
  std::vector<ObjectRow> geometry() const {
    ObjectRowContext c = context();
    return geometry_rows(c, *c.selected.front());
  }
};

// Returns a reference into `rows`, so the list must live as long as the result is used; a
// temporary list is fine within one full expression. A missing caption throws, which fails the
// test with the caption in the message.
const ObjectRow& row(const std::vector<ObjectRow>& rows, std::string_view caption) {
  for (const ObjectRow& r : rows)
    if (r.caption == caption) return r;
  throw std::runtime_error("no row " + std::string(caption));
}
std::vector<std::string> captions(const std::vector<ObjectRow>& rows) {
  std::vector<std::string> out;
  for (const ObjectRow& r : rows) out.push_back(r.caption);
  return out;
}
// Turns "nothing to write" into a null JSON value, so comparing with json() below means that the
// edit sends nothing. The row must have an edit function, since calling an empty std::function
// throws.
json commit(const ObjectRow& r, RowCommit v) {
  std::optional<base::JsonValue> out = r.edit(v);
  return out ? out->get() : json();
}

// A coordinate edit sends both coordinates of its point: setting End Y to 3 on the end (5, 2)
// sends [5, 3], with X taken from the drawing. Length is sent as a bare number instead.
TEST(GeometryRows, LineShowsEndsDeltasLengthAndAngleAndSendsWholePoints) {
  Fixture f;
  const doc::Handle h = f.add(doc::Line{{1, 2, 0}, {5, 2, 0}});
  const std::vector<ObjectRow> rows = f.geometry();
  EXPECT_EQ(captions(rows), (std::vector<std::string>{"Start X", "Start Y", "End X", "End Y", "Delta X", "Delta Y",
                                                      "Length", "Angle"}));
  EXPECT_EQ(row(rows, "Delta X").shown, "4.0000");
  EXPECT_EQ(row(rows, "Delta X").widget, RowWidget::ReadOnly);
  const std::string hex = doc::handle_hex(h);
  EXPECT_EQ(commit(row(rows, "End Y"), 3.0), (json{{"handles", {hex}}, {"end", {5.0, 3.0}}}));
  EXPECT_EQ(commit(row(rows, "Start X"), 0.5), (json{{"handles", {hex}}, {"start", {0.5, 2.0}}}));
  EXPECT_EQ(commit(row(rows, "Length"), 7.0), (json{{"handles", {hex}}, {"length", 7.0}}));
  // A value that is not finite arrives as null in its place in the array, and the other coordinate
  // is kept. A NaN could not be compared here, as it is unequal even to itself.
  EXPECT_EQ(commit(row(rows, "End X"), std::nan("")), (json{{"handles", {hex}}, {"end", {nullptr, 2.0}}}));
}

// The angle is shown from 0 up to 360: a line pointing straight down reads 270, not -90.
// Coinciding ends have no direction and must still give length 0 and angle 0.
TEST(GeometryRows, LineAngleAndLengthTexts) {
  struct Case {
    doc::Vec3 a, b;
    std::string length, angle;
  };
  for (const Case& c : {Case{{0, 0, 0}, {0, -1, 0}, "1.0000", "270.0000"}, Case{{2, 2, 0}, {2, 2, 0}, "0.0000", "0.0000"},
                        Case{{0, 0, 0}, {-3, 0, 0}, "3.0000", "180.0000"}}) {
    Fixture f;
    f.add(doc::Line{c.a, c.b});
    const std::vector<ObjectRow> rows = f.geometry();
    EXPECT_EQ(row(rows, "Length").shown, c.length);
    EXPECT_EQ(row(rows, "Angle").shown, c.angle);
  }
}

// A point sends three coordinates, so its Z of 3 survives an edit of Y, while a circle's center is
// sent as X and Y only. For radius 2 the diameter is 4 and the area is 4 * pi, shown as 12.5664.
TEST(GeometryRows, PointAndCircleEditsSendTheWholePosition) {
  Fixture p;
  const std::string ph = doc::handle_hex(p.add(doc::Point{{1, 2, 3}}));
  EXPECT_EQ(commit(row(p.geometry(), "Position Y"), 5.0), (json{{"handles", {ph}}, {"position", {1.0, 5.0, 3.0}}}));

  Fixture c;
  const std::string ch = doc::handle_hex(c.add(doc::Circle{{4, 6, 0}, 2}));
  const std::vector<ObjectRow> rows = c.geometry();
  EXPECT_EQ(captions(rows), (std::vector<std::string>{"Center X", "Center Y", "Radius", "Diameter", "Circumference",
                                                      "Area"}));
  EXPECT_EQ(row(rows, "Diameter").shown, "4.0000");
  EXPECT_EQ(row(rows, "Area").shown, "12.5664");
  EXPECT_EQ(commit(row(rows, "Center X"), 1.0), (json{{"handles", {ch}}, {"center", {1.0, 6.0}}}));
  EXPECT_EQ(commit(row(rows, "Radius"), 3.0), (json{{"handles", {ch}}, {"radius", 3.0}}));
}

// Closing the shape adds the Area row and the closing segment to the length. The sides are 2.5 and
// 5, so the length is 5 + 2.5 + 5 + 2.5 = 15 and the area 12.5, shown without the minus sign that
// the clockwise order gives.
TEST(GeometryRows, PolylineAreaOnlyWhenClosedAndClosedToggles) {
  // Clockwise, so its signed area is negative.
  doc::LwPolyline square;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 5.0}, {2.5, 5.0}, {2.5, 0.0}}) square.vertices.push_back({{x, y}});
  Fixture open;
  const std::string oh = doc::handle_hex(open.add(square));
  const std::vector<ObjectRow> open_rows = open.geometry();
  EXPECT_EQ(captions(open_rows), (std::vector<std::string>{"Global width", "Length", "Closed"}));
  EXPECT_EQ(row(open_rows, "Closed").shown, "No");
  // Commits the flipped flag, as the toggle button does: the open polyline has flag false, so true
  // is sent.
  EXPECT_EQ(commit(row(open_rows, "Closed"), !row(open_rows, "Closed").flag),
            (json{{"handles", {oh}}, {"closed", true}}));

  square.closed = true;
  Fixture closed;
  closed.add(square);
  const std::vector<ObjectRow> rows = closed.geometry();
  EXPECT_EQ(captions(rows), (std::vector<std::string>{"Global width", "Length", "Area", "Closed"}));
  EXPECT_EQ(row(rows, "Area").shown, "12.5000");
  EXPECT_EQ(row(rows, "Length").shown, "15.0000");
}

// The shown angle is measured from ANGBASE, in the direction ANGDIR gives, and wrapped to a full
// turn. With base 90, a stored 180 shows 180 - 90 = 90; with ANGDIR 1 the sense is reversed, so a
// stored 60 shows 90 - 60 = 30. A stored -30 with base 0 shows 330.
TEST(GeometryRows, BlockReferenceRotationFromTheDrawingsZeroDirection) {
  struct Case {
    double angbase_deg;
    std::int64_t angdir;
    double rotation_deg;
    std::string shown;
  };
  for (const Case& c : {Case{0, 0, 30, "30.0000"}, Case{90, 0, 180, "90.0000"}, Case{90, 1, 60, "30.0000"},
                        Case{0, 0, -30, "330.0000"}}) {
    Fixture f;
    doc::set_header_var(f.d.header, "ANGBASE", c.angbase_deg * kDeg);
    doc::set_header_var(f.d.header, "ANGDIR", c.angdir);
    doc::Insert ins;
    ins.block = "Door";
    ins.insert = {1, 2, 3};
    ins.rotation = c.rotation_deg * kDeg;
    f.add(ins);
    const std::vector<ObjectRow> rows = f.geometry();
    EXPECT_EQ(captions(rows), (std::vector<std::string>{"Name", "Position X", "Position Y", "Position Z", "Rotation",
                                                        "Scale"}));
    EXPECT_EQ(row(rows, "Name").shown, "Door");
    EXPECT_EQ(row(rows, "Rotation").shown, c.shown) << c.angbase_deg << " " << c.angdir << " " << c.rotation_deg;
  }
}

// The two points differ, 1 against 9, so the shown X tells which one was read. Fit has an
// alignment point too but still shows the insertion point.
TEST(GeometryRows, AttributeDefinitionPositionFromItsAlignmentPointUnlessLeftAlignedOrFit) {
  struct Case {
    doc::TextHAlign h;
    doc::TextVAlign v;
    std::string x;
  };
  for (const Case& c : {Case{doc::TextHAlign::Center, doc::TextVAlign::Top, "9.0000"},
                        Case{doc::TextHAlign::Left, doc::TextVAlign::Baseline, "1.0000"},
                        Case{doc::TextHAlign::Fit, doc::TextVAlign::Baseline, "1.0000"}}) {
    Fixture f;
    doc::AttDef a;
    a.text.insert = {1, 1, 0};
    a.text.align_pt = doc::Vec3{9, 9, 0};
    a.text.halign = c.h;
    a.text.valign = c.v;
    f.add(a);
    EXPECT_EQ(row(f.geometry(), "Position X").shown, c.x);
  }
}

// Only the ratio of the two heights matters for the scale rows: a paper height of 1 over a view
// height of 100 gives 0.01, or 1:100.
doc::Viewport viewport(double paper_height, double view_height, bool locked = false) {
  doc::Viewport v;
  v.id = 2;
  v.height = paper_height;
  v.view_height = view_height;
  v.locked = locked;
  return v;
}

// A single viewport shows its scale by name and as a number, an unlisted ratio such as 1/7 shows
// "Custom", and two different scales show as varying.
TEST(ViewportRows, ScaleNamesCustomAndVaries) {
  Fixture one;
  // Set before the context is made, because the context reads MEASUREMENT when it is built and the
  // list of scale names depends on it.
  doc::set_header_var(one.d.header, "MEASUREMENT", std::int64_t{1});
  one.add(viewport(1, 100), doc::Space::paper("Layout1"));
  std::optional<RowSection> s = viewport_section(one.context());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, "Misc");
  EXPECT_EQ(row(s->rows, "Standard scale").shown, "1:100");
  EXPECT_EQ(row(s->rows, "Custom scale").shown, "0.01");
  EXPECT_EQ(row(s->rows, "Standard scale").names.size(), 20u);
  // The chosen name is sent as its number, 1/50 = 0.02. Choosing the name already shown sends
  // nothing, as the next check requires. The arguments carry no handles, unlike those of the
  // object rows.
  EXPECT_EQ(commit(row(s->rows, "Standard scale"), std::string("1:50")), (json{{"scale", 0.02}}));
  EXPECT_EQ(commit(row(s->rows, "Standard scale"), std::string("1:100")), json());
  EXPECT_EQ(commit(row(s->rows, "Custom scale"), 0.5), (json{{"scale", 0.5}}));

  Fixture odd;
  odd.add(viewport(1, 7), doc::Space::paper("Layout1"));
  EXPECT_EQ(row(viewport_section(odd.context())->rows, "Standard scale").shown, "Custom");

  Fixture two;
  two.add(viewport(1, 100), doc::Space::paper("Layout1"));
  two.add(viewport(1, 50), doc::Space::paper("Layout1"));
  s = viewport_section(two.context());
  EXPECT_EQ(row(s->rows, "Standard scale").shown, std::string(kVaries));
  EXPECT_EQ(row(s->rows, "Custom scale").shown, std::string(kVaries));
}

// Trailing zeros are dropped, so 10 / 0.5 shows "20", and very large or small values never use an
// exponent. A view height of zero or less gives no usable ratio and shows "0" rather than
// dividing.
TEST(ViewportRows, TheCustomScaleIsAPlainNumberOfSixDecimals) {
  const std::pair<doc::Viewport, const char*> cases[] = {
      {viewport(10, 30), "0.333333"}, {viewport(10, 0.5), "20"},        {viewport(1, 0), "0"},
      {viewport(1, -4), "0"},         {viewport(1, 1e6), "0.000001"},  {viewport(1e18, 1), "1000000000000000000"}};
  for (const auto& [vp, shown] : cases) {
    Fixture f;
    f.add(vp, doc::Space::paper("Layout1"));
    EXPECT_EQ(row(viewport_section(f.context())->rows, "Custom scale").shown, shown) << vp.height << "/" << vp.view_height;
  }
}

// One locked viewport among the selected is enough to make both scale rows read-only. The lock row
// stays editable: while the states differ, "Yes" is a change and is sent, but "No" on a viewport
// that is already unlocked sends nothing.
TEST(ViewportRows, LockRowSendsOnlyAChangeAndALockedViewportFreezesTheScales) {
  Fixture f;
  f.add(viewport(1, 100), doc::Space::paper("Layout1"));
  f.add(viewport(1, 100, true), doc::Space::paper("Layout1"));
  std::optional<RowSection> s = viewport_section(f.context());
  const ObjectRow& lock = row(s->rows, "Display locked");
  EXPECT_EQ(lock.shown, std::string(kVaries));
  EXPECT_EQ(commit(lock, std::string("Yes")), (json{{"locked", true}}));
  EXPECT_EQ(row(s->rows, "Standard scale").widget, RowWidget::ReadOnly);
  EXPECT_EQ(row(s->rows, "Custom scale").widget, RowWidget::ReadOnly);

  Fixture unlocked;
  unlocked.add(viewport(1, 100), doc::Space::paper("Layout1"));
  s = viewport_section(unlocked.context());
  EXPECT_EQ(commit(row(s->rows, "Display locked"), std::string("No")), json());
  EXPECT_EQ(row(s->rows, "Custom scale").widget, RowWidget::Number);

  // The viewport section needs a selection made up of viewports alone, so one added line removes
  // it.
  Fixture mixed;
  mixed.add(viewport(1, 100), doc::Space::paper("Layout1"));
  mixed.add(doc::Line{});
  EXPECT_FALSE(viewport_section(mixed.context()));
}

// Two definitions that differ only in their tag: Tag shows as varying, the other rows show the
// common value, and each edit names both handles.
TEST(AttdefRows, CommonValuesAndTheArgumentsTheyWrite) {
  Fixture f;
  doc::AttDef a;
  a.tag = "DOOR";
  a.text.style = "Standard";
  a.text.halign = doc::TextHAlign::Center;
  a.text.valign = doc::TextVAlign::Top;
  a.text.rotation = 90 * kDeg;
  const std::string h1 = doc::handle_hex(f.add(a));
  a.tag = "WINDOW";
  const std::string h2 = doc::handle_hex(f.add(a));
  std::vector<RowSection> s = attdef_sections(f.context());
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].title, "Text");
  EXPECT_EQ(s[1].title, "Misc");
  EXPECT_EQ(s[0].slot, RowSlot::Attribute);
  EXPECT_EQ(row(s[0].rows, "Tag").shown, std::string(kVaries));
  EXPECT_EQ(row(s[0].rows, "Justification").shown, "Top center");
  EXPECT_EQ(row(s[0].rows, "Rotation").shown, "90.0000");
  EXPECT_EQ(row(s[1].rows, "Multiple lines").shown, "No");
  const json handles{h1, h2};
  struct Case {
    std::string caption;
    RowCommit value;
    json sent;
  };
  // An empty prompt is a real value and is sent as "". Style is sent even when it equals the
  // current one, as this row does not compare. Justification is sent as a short code, "BR" for
  // "Bottom right", and rotation in degrees.
  for (const Case& c : {Case{"Tag", std::string("GATE"), {{"handles", handles}, {"tag", "GATE"}}},
                        Case{"Prompt", std::string(), {{"handles", handles}, {"prompt", ""}}},
                        Case{"Style", std::string("Standard"), {{"handles", handles}, {"style", "Standard"}}},
                        Case{"Justification", std::string("Bottom right"), {{"handles", handles}, {"justify", "BR"}}},
                        Case{"Rotation", 30.0, {{"handles", handles}, {"rotation", 30.0}}},
                        Case{"Lock position", true, {{"handles", handles}, {"lockPosition", true}}}}) {
    // The cases do not say which section holds their row, so both are searched.
    const ObjectRow* r = nullptr;
    for (const RowSection& sec : s)
      for (const ObjectRow& x : sec.rows)
        if (x.caption == c.caption) r = &x;
    ASSERT_TRUE(r) << c.caption;
    EXPECT_EQ(commit(*r, c.value), c.sent) << c.caption;
  }
  // Unlike a block reference's rotation, this angle is not wrapped: -90 stays -90.
  Fixture turned;
  a.text.rotation = -90 * kDeg;
  turned.add(a);
  EXPECT_EQ(row(attdef_sections(turned.context())[0].rows, "Rotation").shown, "-90.0000") << "the stored angle in degrees";
}

// A property with listed choices becomes a drop-down, a writable one without choices a text field,
// and one marked false at the end read-only. Choosing the current "Open" sends nothing. The handle
// 0x2A is sent as "2A", and a number such as 1200 goes out as text.
TEST(DynamicRows, ChoicesTextAndReadOnly) {
  doc::DynamicBlockProperties props;
  props.properties = {{"Visibility", "Open", {"Open", "Closed"}, true}, {"Width", "900", {}, true},
                      {"Angle", "0", {}, false}};
  const std::vector<ObjectRow> rows = dynamic_property_rows(props, doc::Handle{0x2A});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].widget, RowWidget::Names);
  EXPECT_EQ(rows[0].names, (std::vector<std::string>{"Open", "Closed"}));
  EXPECT_FALSE(rows[0].translate_caption);
  EXPECT_EQ(commit(rows[0], std::string("Open")), json());
  EXPECT_EQ(commit(rows[0], std::string("Closed")), (json{{"handle", "2A"}, {"name", "Visibility"}, {"value", "Closed"}}));
  EXPECT_EQ(rows[1].widget, RowWidget::Text);
  EXPECT_EQ(commit(rows[1], std::string("1200")), (json{{"handle", "2A"}, {"name", "Width"}, {"value", "1200"}}));
  EXPECT_EQ(rows[2].widget, RowWidget::ReadOnly);
}

// Horizontal values 3, 4 and 5 have names of their own and ignore the vertical value, so (5, 3) is
// "Fit". An unknown horizontal value counts as left: (9, 2) gives "Middle left".
TEST(PropertyValueTexts, JustificationNames) {
  struct Case {
    std::uint8_t h, v;
    std::string_view text;
  };
  for (const Case& c : {Case{0, 0, "Left"}, {0, 3, "Top left"}, {1, 3, "Top center"}, {2, 1, "Bottom right"},
                        {1, 2, "Middle center"}, {3, 2, "Align"}, {4, 0, "Middle"}, {5, 3, "Fit"}, {9, 2, "Middle left"}})
    EXPECT_EQ(justification_text(c.h, c.v), c.text) << int(c.h) << "," << int(c.v);
}

// The comparison is exact, so a trailing space is enough to make two texts differ, and an empty
// list gives an empty text.
TEST(PropertyValueTexts, CommonTextComparesBytes) {
  auto common = [](std::vector<std::string> texts) {
    return common_property_text_plain(std::span<const std::string>(texts), [](const std::string& s) { return s; });
  };
  EXPECT_EQ(common({}), "");
  EXPECT_EQ(common({"A"}), "A");
  EXPECT_EQ(common({"A", "A"}), "A");
  EXPECT_EQ(common({"A", "A "}), std::string(kVaries));
  EXPECT_EQ(two_way_text("on", "off", 3), "on");
  // 2 gives "off" although it is not zero, while 3 gives "on", so the choice is not a plain test
  // for nonzero.
  EXPECT_EQ(two_way_text("on", "off", 2), "off");
  EXPECT_EQ(viewport_scale_text(viewport(1, 0), false), "?");
}

}  // namespace
}  // namespace quodra::ui
