// Entity values: defaults, deep copies, field-by-field equality and copy-on-write
// sharing of entity records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <set>
#include <cstdint>
#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <thread>
#include <type_traits>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/entity/record_pool.h"
#include "doc/record_equality.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quodra::doc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Entity, KindsAreInDeclaredOrderWithTheirTypeNames) {
  struct Case { EntityKind kind; KindTag tag; const char* name; };
  const Case cases[] = {
      {Line{}, KindTag::Line, "line"},           {Point{}, KindTag::Point, "point"},
      {Circle{}, KindTag::Circle, "circle"},     {Arc{}, KindTag::Arc, "arc"},
      {Ellipse{}, KindTag::Ellipse, "ellipse"},  {LwPolyline{}, KindTag::LwPolyline, "lwPolyline"},
      {Polyline3d{}, KindTag::Polyline3d, "polyline3d"}, {Spline{}, KindTag::Spline, "spline"},
      {Helix{}, KindTag::Helix, "helix"},        {Ray{}, KindTag::Ray, "ray"},
      {XLine{}, KindTag::XLine, "xLine"},        {Text{}, KindTag::Text, "text"},
      {MText{}, KindTag::MText, "mText"},        {AttDef{}, KindTag::AttDef, "attDef"},
      {Insert{}, KindTag::Insert, "insert"},     {Dimension{}, KindTag::Dimension, "dimension"},
      {MLine{}, KindTag::MLine, "mLine"},        {Leader{}, KindTag::Leader, "leader"},
      {MLeader{}, KindTag::MLeader, "mLeader"},  {Hatch{}, KindTag::Hatch, "hatch"},
      {Solid{}, KindTag::Solid, "solid"},        {Trace{}, KindTag::Trace, "trace"},
      {Face3d{}, KindTag::Face3d, "face3d"},     {Region{}, KindTag::Region, "region"},
      {Viewport{}, KindTag::Viewport, "viewport"}, {Image{}, KindTag::Image, "image"},
      {Wipeout{}, KindTag::Wipeout, "wipeout"},  {Table{}, KindTag::Table, "table"},
      {Tolerance{}, KindTag::Tolerance, "tolerance"}, {Unknown{}, KindTag::Unknown, "unknown"},
  };
  ASSERT_EQ(std::size(cases), kKindCount);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(cases[i].kind.tag()), i);
    EXPECT_EQ(cases[i].kind.tag(), cases[i].tag);
    EXPECT_EQ(kind_type_name(cases[i].tag), cases[i].name);
  }
}

TEST(Entity, NewEntityHasTheDefaultCommonProperties) {
  const Common c = default_common();
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.color, Color::by_layer());
  EXPECT_EQ(c.linetype, "ByLayer");
  EXPECT_EQ(c.lineweight, Lineweight::by_layer());
  EXPECT_EQ(c.ltscale(), 1.0);
  EXPECT_EQ(c.transparency, Transparency::by_layer());
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.thickness(), 0.0);
  EXPECT_EQ(c.extrusion(), (Vec3{0, 0, 1}));
  EXPECT_EQ(c.plot_style(), "ByLayer");
  EXPECT_TRUE(c.anno_scales().empty());
  EXPECT_TRUE(c.xdata().empty());
}

// Linetype scale, thickness and extrusion share one holder: each reads back to the bit
// through copies and reassignments, whatever the others hold (−0 and NaN are not taken
// for the defaults), and setting one back to its default leaves the others as they are.
TEST(Entity, RarePropertiesKeepEveryValueToTheBit) {
  auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  auto vbits = [&](const Vec3& v) { return std::array{bits(v.x), bits(v.y), bits(v.z)}; };
  struct Values { double ltscale; double thickness; Vec3 extrusion; };
  const Values defaults{1.0, 0.0, {0, 0, 1}};
  const std::vector<Values> cases = {
      {1.0, 0.0, {0, 0, 1}},      {1.0, 0.0, {-0.0, 0, 1}},  {1.0, 0.0, {0, -0.0, 1}},
      {1.0, 0.0, {0, 0, -1}},     {1.0, 0.0, {0.6, 0.0, 0.8}}, {1.0, 0.0, {kNaN, 0, 1}},
      {1.0, 0.0, {0, 0, 1.0000000000000002}}, {1.0, -0.0, {0, 0, 1}}, {1.0, 2.5, {0, 0, 1}},
      {kNaN, 0.0, {0, 0, 1}},     {0.5, 0.0, {0, 0, 1}},     {2.0, -3.0, {0, 0, -1}},
  };
  for (const Values& v : cases) {
    Common c;
    c.set_extrusion(Vec3{0.0, 1.0, 0.0});
    c.set_thickness(7.0);
    c.set_ltscale(v.ltscale);
    c.set_thickness(v.thickness);
    c.set_extrusion(v.extrusion);
    const Common copy = c;
    Common assigned;
    assigned = copy;
    Common moved = Common(copy);
    for (const Common* x : std::array<const Common*, 4>{&c, &copy, &assigned, &moved}) {
      EXPECT_EQ(bits(x->ltscale()), bits(v.ltscale)) << v.ltscale;
      EXPECT_EQ(bits(x->thickness()), bits(v.thickness)) << v.thickness;
      EXPECT_EQ(vbits(x->extrusion()), vbits(v.extrusion)) << v.extrusion.x << " " << v.extrusion.y;
    }
    // Each one back to its default in turn: the others keep their values.
    c.set_ltscale(1.0);
    EXPECT_EQ(bits(c.thickness()), bits(v.thickness));
    EXPECT_EQ(vbits(c.extrusion()), vbits(v.extrusion));
    c.set_thickness(0.0);
    EXPECT_EQ(vbits(c.extrusion()), vbits(v.extrusion));
    c.set_extrusion(defaults.extrusion);
    EXPECT_EQ(bits(c.ltscale()), bits(1.0));
    EXPECT_EQ(bits(c.thickness()), bits(0.0));
    EXPECT_EQ(vbits(c.extrusion()), vbits(defaults.extrusion));
    EXPECT_EQ(c, Common{});
  }
  Common a, b;
  b.set_extrusion(Vec3{-0.0, 0, 1});
  b.set_thickness(-0.0);
  EXPECT_EQ(a, b);  // compared as reals: −0 equals 0
  b.set_extrusion(Vec3{0, 0, -1});
  EXPECT_NE(a, b);
  Common n;
  n.set_ltscale(kNaN);
  EXPECT_NE(n, n);  // NaN equals nothing, itself included
  Common t;
  t.set_thickness(1.0);
  EXPECT_NE(a, t);
}

TEST(Entity, PlotStyleScalesAndXdataTakeMemoryOnlyWhileSet) {
  auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const base::ThinVec<AnnoScale> scales{AnnoScale{"1:50", 1, 50}};
  const base::ThinVec<RawTag> tags{RawTag{1001, "APP"}, RawTag{1000, "x"}};
  struct Case {
    const char* what;
    std::function<void(Common&)> set, reset;
    std::function<bool(const Common&)> is_set;
    bool in_place = false;  // edited through the list itself, which keeps the memory
  };
  const std::vector<Case> cases = {
      {"plot style", [](Common& c) { c.set_plot_style("Thin"); }, [](Common& c) { c.set_plot_style("ByLayer"); },
       [](const Common& c) { return c.plot_style() == "Thin"; }},
      // Names are kept as written: only the exact default is the default.
      {"plot style in capitals", [](Common& c) { c.set_plot_style("BYLAYER"); },
       [](Common& c) { c.set_plot_style("ByLayer"); }, [](const Common& c) { return c.plot_style() == "BYLAYER"; }},
      {"scales", [&](Common& c) { c.set_anno_scales(scales); }, [](Common& c) { c.set_anno_scales({}); },
       [&](const Common& c) { return c.anno_scales() == scales; }},
      {"scales edited in place", [&](Common& c) { c.anno_scales_mut().push_back(scales[0]); },
       [](Common& c) { c.anno_scales_mut().clear(); }, [&](const Common& c) { return c.anno_scales() == scales; }, true},
      {"xdata", [&](Common& c) { c.set_xdata(tags); }, [](Common& c) { c.set_xdata({}); },
       [&](const Common& c) { return c.xdata() == tags; }},
      {"xdata edited in place", [&](Common& c) { c.xdata_mut() = tags; }, [](Common& c) { c.xdata_mut().clear(); },
       [&](const Common& c) { return c.xdata() == tags; }, true},
  };
  for (const Case& k : cases) {
    for (bool with_ltscale : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (with_ltscale ? " with a linetype scale" : ""));
      Common c;
      if (with_ltscale) c.set_ltscale(0.5);
      k.set(c);
      EXPECT_TRUE(k.is_set(c));
      EXPECT_TRUE(c.rare_held_apart());
      EXPECT_NE(c, Common{});
      Common copy = c;  // deep: an edit of the copy leaves the original
      copy.xdata_mut().push_back(RawTag{1000, "copy"});
      copy.anno_scales_mut().push_back(AnnoScale{"1:2", 1, 2});
      copy.set_plot_style("Copy");
      EXPECT_TRUE(k.is_set(c));
      EXPECT_EQ(bits(c.ltscale()), bits(with_ltscale ? 0.5 : 1.0));
      k.reset(c);
      EXPECT_FALSE(k.is_set(c));
      EXPECT_EQ(bits(c.ltscale()), bits(with_ltscale ? 0.5 : 1.0));  // the others keep their values
      EXPECT_EQ(c.rare_held_apart(), with_ltscale || k.in_place);
      c.set_ltscale(1.0);
      // Back at the defaults it equals a new one, whether or not its values are still held.
      EXPECT_EQ(c, Common{});
      EXPECT_EQ(Common{}, c);
      EXPECT_EQ(c.plot_style(), "ByLayer");
      EXPECT_TRUE(c.anno_scales().empty());
      EXPECT_TRUE(c.xdata().empty());
    }
  }
  // A setter gives the memory back once every value is at its default.
  Common c;
  c.xdata_mut().push_back(tags[0]);
  c.set_thickness(2.0);
  c.set_xdata({});
  EXPECT_TRUE(c.rare_held_apart());
  c.set_thickness(0.0);
  EXPECT_FALSE(c.rare_held_apart());
  EXPECT_EQ(c, Common{});
  // Setting a default on a new one takes nothing.
  Common fresh;
  fresh.set_plot_style("ByLayer");
  fresh.set_xdata({});
  fresh.set_anno_scales({});
  EXPECT_FALSE(fresh.rare_held_apart());
}

TEST(Entity, PropertyValuesCompareByVariantAndPayload) {
  EXPECT_NE(Color::index(7), Color::rgb(255, 255, 255));
  EXPECT_EQ(Color::by_layer(), Color::by_layer());
  EXPECT_NE(Color::by_layer(), Color::by_block());
  EXPECT_NE(Color::rgb(1, 2, 3), Color::rgb(1, 2, 4));
  EXPECT_EQ(Lineweight::by_layer(), Lineweight::by_layer());
  EXPECT_EQ(Lineweight::mm100(25), Lineweight::mm100(25));
  EXPECT_NE(Lineweight::mm100(25), Lineweight::mm100(30));
  EXPECT_NE(Lineweight::default_weight(), Lineweight::mm100(0));
  EXPECT_EQ(Transparency::percent(40), Transparency::percent(40));
  EXPECT_NE(Transparency::percent(40), Transparency::percent(41));
  EXPECT_NE(Transparency::by_block(), Transparency::percent(0));
}

TEST(Entity, EqualityIsExactFieldByField) {
  Entity a;
  a.handle = Handle{0x2A};
  a.kind = Line{{0.0, 1, 2}, {3, 4, 5}};
  a.common.set_xdata({RawTag{1001, "APP"}, RawTag{1000, "x"}});

  Entity b = clone_entity(a);
  EXPECT_EQ(a, b);

  // +0 and −0 are equal; case counts in texts.
  b.kind.get_if<Line>()->a.x = -0.0;
  EXPECT_EQ(a, b);
  b.common.layer = "0 ";
  EXPECT_NE(a, b);

  // Only the handle differs.
  Entity c = a;
  c.handle = Handle{0x2B};
  EXPECT_NE(a, c);

  // Lists in another order are unequal.
  Entity d = a;
  d.common.set_xdata({RawTag{1000, "x"}, RawTag{1001, "APP"}});
  EXPECT_NE(a, d);

  // NaN is unequal to everything, so such an entity is unequal to its own copy.
  Entity e = a;
  e.kind.get_if<Line>()->b.y = kNaN;
  EXPECT_NE(e, clone_entity(e));
}

TEST(Entity, RecordEqualityEdgeCases) {
  // Kinds differ even with equal records.
  RayLine rl{{1, 2, 0}, {1, 0, 0}};
  EXPECT_FALSE(entity_geometry_eq(Ray{rl}, XLine{rl}));
  EXPECT_TRUE(entity_geometry_eq(Ray{rl}, Ray{rl}));

  EXPECT_EQ(EntityKind(LwPolyline{}), EntityKind(LwPolyline{}));

  // Copying never normalises.
  Arc arc{{0, 0, 0}, 1, 7.5, 7.5};
  EntityKind copied = clone_entity_geometry(arc);
  EXPECT_EQ(copied.get_if<Arc>()->start, 7.5);

  Spline plain;
  plain.control = {{0, 0}, {1, 1}};
  Spline weighted = plain;
  weighted.weights = {1.0, 1.0};
  EXPECT_NE(EntityKind(plain), EntityKind(weighted));

  MText no_columns;
  MText one_column;
  one_column.columns = MTextColumns{MTextColumnKind::Static, 1};
  EXPECT_NE(no_columns, one_column);
  MText no_background;
  MText background;
  background.background = MTextBackground{};
  EXPECT_NE(no_background, background);

  Attrib plain_attrib;
  Attrib with_layer;
  with_layer.props.layer = "0";
  EXPECT_NE(plain_attrib, with_layer);

  Dimension lin1;
  lin1.kind.v = DimKind::Linear{0.0};
  Dimension lin2 = lin1;
  lin2.kind.v = DimKind::Linear{0.5};
  EXPECT_NE(lin1, lin2);
  Dimension aligned1, aligned2;
  aligned1.kind.v = aligned2.kind.v = DimKind::Aligned{};
  EXPECT_EQ(aligned1, aligned2);
  Dimension named = aligned1;
  named.block = "*D1";
  EXPECT_NE(aligned1, named);
  Dimension ox, oy;
  ox.kind.v = DimKind::Ordinate{true};
  oy.kind.v = DimKind::Ordinate{false};
  EXPECT_NE(ox, oy);
  Dimension assoc_ab, assoc_ba;
  DimAssoc p13{"p13", Handle{1}, {DimSnap::Start{}}}, p14{"p14", Handle{2}, {DimSnap::End{}}};
  assoc_ab.assoc = {p13, p14};
  assoc_ba.assoc = {p14, p13};
  EXPECT_NE(assoc_ab, assoc_ba);

  Viewport v1, v2;
  v1.layer_colors = {{"A", Color::index(1)}, {"B", Color::index(2)}};
  v2.layer_colors = {{"B", Color::index(2)}, {"A", Color::index(1)}};
  EXPECT_NE(v1, v2);
  v1.layer_colors = v2.layer_colors;
  v1.layer_plot_styles = {{"walls", "Style1"}};
  v2.layer_plot_styles = {{"WALLS", "Style1"}};
  EXPECT_NE(v1, v2);

  TableCell inherit, explicit_height;
  explicit_height.text_height = 0.18;
  EXPECT_NE(inherit, explicit_height);

  EXPECT_EQ(EntityKind(Unknown{"ACAD_PROXY_ENTITY", {}}), EntityKind(Unknown{"ACAD_PROXY_ENTITY", {}}));
}

// Each kind's equality sees the fields that are easiest to leave out: a record that
// differs from its copy in one of them is unequal, through the kind's own equality and
// through entity_geometry_eq alike.
TEST(Entity, EveryKindComparesItsOuterFields) {
  const auto changed = [](EntityKind base, const std::function<void(EntityKind&)>& edit) {
    EntityKind other = base;
    edit(other);
    return std::pair{base, other};
  };
  std::vector<std::pair<EntityKind, EntityKind>> cases;
  cases.push_back(changed(Polyline3d{}, [](EntityKind& k) { k.get_if<Polyline3d>()->faces = {{1, 2, 3, 0}}; }));
  cases.push_back(changed(Spline{}, [](EntityKind& k) { k.get_if<Spline>()->fit_opts.tolerance = 0.1; }));
  cases.push_back(changed(Helix{}, [](EntityKind& k) { k.get_if<Helix>()->constrain = HelixConstrain::Height; }));
  cases.push_back(changed(Text{}, [](EntityKind& k) { k.get_if<Text>()->valign = TextVAlign::Top; }));
  cases.push_back(changed(MText{}, [](EntityKind& k) { k.get_if<MText>()->line_spacing_exact = true; }));
  cases.push_back(changed(AttDef{}, [](EntityKind& k) { k.get_if<AttDef>()->modes.lock_position = true; }));
  cases.push_back(changed(Insert{}, [](EntityKind& k) { k.get_if<Insert>()->row_spacing = 2; }));
  cases.push_back(changed(Dimension{}, [](EntityKind& k) { k.get_if<Dimension>()->marks.oblique = 0.5; }));
  cases.push_back(changed(MLine{}, [](EntityKind& k) { k.get_if<MLine>()->def.description = "walls"; }));
  cases.push_back(changed(Leader{}, [](EntityKind& k) { k.get_if<Leader>()->style = "ISO"; }));
  cases.push_back(changed(MLeader{}, [](EntityKind& k) { k.get_if<MLeader>()->block = Insert{}; }));
  cases.push_back(changed(Hatch{}, [](EntityKind& k) { k.get_if<Hatch>()->pattern_lines = {PatternLine{}}; }));
  cases.push_back(changed(Region{}, [](EntityKind& k) { k.get_if<Region>()->modeler = {RawTag{1, "x"}}; }));
  cases.push_back(changed(Viewport{}, [](EntityKind& k) { k.get_if<Viewport>()->on = false; }));
  cases.push_back(changed(Image{}, [](EntityKind& k) { k.get_if<Image>()->resolution_units = 2; }));
  cases.push_back(changed(Table{}, [](EntityKind& k) { k.get_if<Table>()->data_link = DataLink{}; }));
  cases.push_back(changed(Tolerance{}, [](EntityKind& k) { k.get_if<Tolerance>()->style = "ISO"; }));
  cases.push_back(changed(Unknown{}, [](EntityKind& k) { k.get_if<Unknown>()->dxf_type = "X"; }));
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(kind_type_name(a.tag()));
    EXPECT_TRUE(entity_geometry_eq(a, a));
    EXPECT_FALSE(entity_geometry_eq(a, b));
  }

  // A helix compares its parameters, not the file record it was read from.
  Helix read;
  read.file_form = std::make_shared<HelixFileForm>();
  EXPECT_TRUE(helix_geometry_eq(read, Helix{}));

  // Signed zeros are equal, the next larger real is not, and a NaN deep inside a nested
  // record makes the record unequal to itself.
  EXPECT_TRUE(entity_geometry_eq(Circle{{}, 0.0}, Circle{{}, -0.0}));
  EXPECT_FALSE(entity_geometry_eq(Circle{{}, 1.0}, Circle{{}, std::nextafter(1.0, 2.0)}));
  MLine nan_style;
  nan_style.def.elements[0].offset = kNaN;
  EXPECT_FALSE(mline_geometry_eq(nan_style, nan_style));
  Hatch nan_gradient;
  nan_gradient.gradient = Gradient{};
  nan_gradient.gradient->angle = kNaN;
  EXPECT_FALSE(hatch_geometry_eq(nan_gradient, nan_gradient));
  DimMarks nan_inspection_free;
  nan_inspection_free.breaks = {DimBreak{{kNaN, 0, 0}}};
  EXPECT_FALSE(dim_marks_is_default(nan_inspection_free));

  // An index colour is never a true colour, even one that looks the same.
  MText red_index, red_true;
  red_index.background = MTextBackground{1, Color::index(1)};
  red_true.background = MTextBackground{1, Color::rgb(255, 0, 0)};
  EXPECT_FALSE(mtext_geometry_eq(red_index, red_true));
}

TEST(Entity, CopiesAreDeep) {
  MText m;
  m.contents = "abc";
  m.columns = MTextColumns{MTextColumnKind::Dynamic, 2, 0.5, 10, false, {4.0, 5.0}};
  MText copy = clone_mtext(m);
  copy.columns->heights[0] = 99;
  copy.contents += "d";
  EXPECT_EQ(m.columns->heights[0], 4.0);
  EXPECT_EQ(m.contents, "abc");

  // Large kinds live out of line: a copied entity owns its own record.
  Entity e;
  Hatch h;
  h.loops = {HatchLoop{{PolyVertex{{0, 0}}, PolyVertex{{1, 0}}, PolyVertex{{1, 1}}}, true, {}}};
  e.kind = h;
  Entity f = e;
  f.kind.get_if<Hatch>()->loops[0].vertices[0].p.x = 5;
  EXPECT_EQ(e.kind.get_if<Hatch>()->loops[0].vertices[0].p.x, 0.0);
  EXPECT_NE(e.kind.get_if<Hatch>(), f.kind.get_if<Hatch>());

  Entity g;
  g.common.set_anno_scales({AnnoScale{"1:50", 1, 50}});
  Entity g2 = g;
  g2.common.anno_scales_mut()[0].name = "1:100";
  EXPECT_EQ(g.common.anno_scales()[0].name, "1:50");
}

TEST(Entity, SmallEntitiesStaySmall) {
  // A line is held inline; the large kinds sit behind a pointer.
  EXPECT_LE(sizeof(EntityKind), 56u);
  // Names are shared, and the properties nearly always at their defaults (linetype
  // scale, thickness, extrusion, plot style, scales, xdata) are held apart when set: a
  // record of a drawing's million entities is 120 bytes with its counts.
  EXPECT_LE(sizeof(Entity), 104u);
  EXPECT_LE(entity_record_block_bytes(), 120u);
  // The frequent polyline is held inline too: a box would cost an allocation each.
  static_assert(std::is_same_v<detail::KindSlot<LwPolyline>, LwPolyline>);
}

TEST(Entity, PolylineTakesItsFieldsInTheOrderWritten) {
  // The record's layout differs from the order callers pass the fields in.
  const LwPolyline pl{{PolyVertex{{1, 2}, 0.25, 3, 4}}, true, 0.5, -7, true};
  ASSERT_EQ(pl.vertices.size(), 1u);
  EXPECT_EQ(pl.vertices[0], (PolyVertex{{1, 2}, 0.25, 3, 4}));
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.const_width, 0.5);
  EXPECT_EQ(pl.elevation, -7);
  EXPECT_TRUE(pl.plinegen);
  const LwPolyline open{{PolyVertex{{0, 0}}}, false, 0, 0, true};
  EXPECT_FALSE(open.closed);
  EXPECT_TRUE(open.plinegen);
  const LwPolyline shut{{PolyVertex{{0, 0}}}, true};
  EXPECT_TRUE(shut.closed);
  EXPECT_FALSE(shut.plinegen);
  EntityKind k{pl};
  EXPECT_EQ(*k.get_if<LwPolyline>(), pl);
}

TEST(Entity, AttributeHelpers) {
  Common owner;
  owner.layer = "Walls";
  owner.color = Color::index(3);
  Attrib a;
  a.props.color = Color::index(1);
  a.props.lineweight = Lineweight::mm100(50);
  Common eff = attrib_common(a, owner);
  EXPECT_EQ(eff.layer, "Walls");
  EXPECT_EQ(eff.color, Color::index(1));
  EXPECT_EQ(eff.lineweight, Lineweight::mm100(50));

  EXPECT_FALSE(attrib_mtext(a).has_value());
  a.multiline = MultilineAttrib{MText{}, "old"};
  a.multiline->mtext.contents = "\\fArial;old";
  a.text.value = "old";
  EXPECT_EQ(attrib_mtext(a)->contents, "\\fArial;old");  // unchanged value keeps the formatting
  a.text.value = "a\\b{c}\r\nd";
  EXPECT_EQ(attrib_mtext(a)->contents, "a\\\\b\\{c\\}\\Pd");
}

TEST(EntityMakeMut, EditsInPlaceWhenUniqueAndCopiesWhenShared) {
  SharedEntity held = make_shared_entity(Entity{Handle{7}, {}, Line{{0, 0, 0}, {1, 1, 0}}});
  const Entity* before = held.get();
  entity_make_mut(held).common.layer = "A";
  EXPECT_EQ(held.get(), before);  // unique: no copy

  SharedEntity other = held;  // a second holder, e.g. a drawing snapshot
  Entity& mine = entity_make_mut(held);
  mine.common.layer = "B";
  EXPECT_NE(held.get(), other.get());
  EXPECT_EQ(other->common.layer, "A");
  EXPECT_EQ(held->common.layer, "B");
  EXPECT_EQ(held->handle, Handle{7});
  EXPECT_EQ(other.use_count(), 1);
}

TEST(EntityMakeMut, SnapshotOnAnotherThreadNeverSeesAnEdit) {
  constexpr int kCount = 2000;
  std::vector<SharedEntity> live;
  for (int i = 0; i < kCount; ++i)
    live.push_back(make_shared_entity(Entity{Handle{std::uint64_t(i + 1)}, {}, Line{{double(i), 0, 0}, {0, 0, 0}}}));
  std::vector<SharedEntity> snapshot = live;  // shares every record

  std::atomic<bool> bad{false};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load(std::memory_order_acquire)) {
      for (int i = 0; i < kCount; ++i) {
        const Line* l = snapshot[i]->kind.get_if<Line>();
        if (!l || l->a.x != double(i) || snapshot[i]->common.layer != "0") bad = true;
      }
    }
  });
  for (int round = 0; round < 20; ++round)
    for (int i = 0; i < kCount; ++i) {
      Entity& e = entity_make_mut(live[i]);
      e.kind.get_if<Line>()->a.x += 1.0;
      e.common.layer = "edited";
    }
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_FALSE(bad.load());
  EXPECT_EQ(live[5]->kind.get_if<Line>()->a.x, 25.0);
  EXPECT_EQ(snapshot[5]->kind.get_if<Line>()->a.x, 5.0);
}

// A drawing holds its records by the million: each takes the entity and its counts,
// rounded up to the entity's alignment, in blocks carved one after another from 2 MiB slabs.
TEST(EntityRecords, TakeTheirOwnSizeEach) {
  const std::size_t block = entity_record_block_bytes();
  const std::size_t step = std::max<std::size_t>(alignof(Entity), 8);
  EXPECT_EQ(block, (sizeof(Entity) + 16 + step - 1) / step * step);
  constexpr std::uintptr_t kSlab = std::uintptr_t(2) << 20;
  std::vector<SharedEntity> made;
  std::set<std::uintptr_t> grid;  // where each record sits in its slab's row of blocks
  for (int i = 0; i < 1000; ++i) {
    made.push_back(make_shared_entity(Entity{Handle{std::uint64_t(i + 1)}, {}, Line{}}));
    grid.insert((reinterpret_cast<std::uintptr_t>(made.back().get()) & (kSlab - 1)) % block);
  }
  EXPECT_EQ(grid.size(), 1u);
}

// Records made on some threads and let go on others (as a parallel read makes them and
// the program frees them) keep their values and are used again.
TEST(EntityRecords, MadeOnSomeThreadsAndFreedOnOthers) {
  constexpr int kThreads = 4, kEach = 20'000;
  std::vector<std::vector<SharedEntity>> made(kThreads);
  auto make = [&](int t) {
    for (int i = 0; i < kEach; ++i)
      made[t].push_back(make_shared_entity(Entity{Handle{std::uint64_t(t * kEach + i + 1)}, {}, Line{{double(i), 0, 0}, {}}}));
  };
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t) makers.emplace_back(make, t);
  for (auto& th : makers) th.join();
  std::vector<std::thread> freers;
  for (int t = 0; t < kThreads; ++t)
    freers.emplace_back([&, t] {
      // Each frees another's records, every other one, checking them first.
      auto& mine = made[(t + 1) % kThreads];
      for (std::size_t i = 0; i < mine.size(); i += 2) {
        EXPECT_EQ(mine[i]->kind.get_if<Line>()->a.x, double(i));
        mine[i].reset();
      }
    });
  for (auto& th : freers) th.join();
  make(0);  // takes freed blocks again
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t i = 1; i < std::size_t(kEach); i += 2) ASSERT_EQ(made[t][i]->handle.value, std::uint64_t(t * kEach + i + 1));
  for (int i = 0; i < kEach; ++i) ASSERT_EQ(made[0][kEach + i]->kind.get_if<Line>()->a.x, double(i));
}

// What a live record owns on the heap (a boxed text, its string) is held through the
// record's block; the leak checker must see that block, or every drawing shows as lost.
TEST(EntityRecords, WhatTheyOwnIsReachableForTheLeakChecker) {
#if defined(__SANITIZE_ADDRESS__)
  Text text;
  text.value = std::string(200, 'x');  // past the short-string buffer: a heap block of its own
  std::vector<SharedEntity> kept;
  for (int i = 0; i < 100; ++i) kept.push_back(make_shared_entity(Entity{Handle{std::uint64_t(i + 1)}, {}, text}));
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  EXPECT_EQ(kept.back()->kind.get_if<Text>()->value, text.value);
#else
  GTEST_SKIP() << "needs the leak checker";
#endif
}

}  // namespace
}  // namespace quodra::doc
