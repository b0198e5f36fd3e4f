// The dispatcher's rows for solids, images and wipeouts, dimensions and their blocks,
// attribute definitions, point markers and multilines.
#include "render/draw_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "doc/entity/mline_geometry.h"
#include "doc/header_vars.h"
#include "geom/curve_geometry.h"
#include "geom/spline_sampling.h"
#include "render/entity_style.h"

namespace quodra::render {
namespace {

struct Out {
  std::size_t fills = 0, masks = 0, strokes = 0;
  std::vector<std::uint32_t> stroke_counts;
};

Out draw_one(const doc::Drawing& d, doc::EntityKind k, bool plot = false) {
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), plot);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, std::move(k)});
  Out o;
  for (const auto& p : ctx.list.primitives) {
    o.fills += p.kind == PrimitiveKind::Fill;
    o.masks += p.kind == PrimitiveKind::Mask;
    if (p.kind == PrimitiveKind::Stroke) {
      ++o.strokes;
      o.stroke_counts.push_back(p.count);
    }
  }
  return o;
}

TEST(DrawEntityRows, SolidsImagesAndWipeouts) {
  doc::Solid solid{{doc::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  doc::Image image;
  image.u = {0.01, 0, 0};
  image.v = {0, 0.01, 0};
  image.size = {100, 50};
  doc::Wipeout wipe;
  wipe.boundary = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  struct Case {
    const char* name;
    doc::EntityKind kind;
    std::optional<std::int64_t> fillmode, frame;
    bool plot;
    std::size_t fills, masks, strokes;
  };
  const Case cases[] = {
      {"solid filled", solid, std::nullopt, std::nullopt, false, 1, 0, 0},
      {"solid with FILLMODE 0 is its outline", solid, 0, std::nullopt, false, 0, 0, 1},
      {"image: frame and two diagonals", image, std::nullopt, std::nullopt, false, 0, 0, 3},
      {"wipeout with its frame", wipe, std::nullopt, std::nullopt, false, 0, 1, 1},
      {"wipeout frame hidden", wipe, std::nullopt, 0, false, 0, 1, 0},
      {"wipeout frame 2 shows on screen", wipe, std::nullopt, 2, false, 0, 1, 1},
      {"wipeout frame 2 hidden in plots", wipe, std::nullopt, 2, true, 0, 1, 0},
      {"wipeout of two points: frame only", doc::Wipeout{{{0, 0}, {2, 0}}}, std::nullopt, std::nullopt, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = doc::new_drawing();
    if (c.fillmode) doc::set_header_var(d.header, "FILLMODE", doc::HeaderValue{*c.fillmode});
    if (c.frame) doc::set_header_var(d.header, "WIPEOUTFRAME", doc::HeaderValue{*c.frame});
    Out o = draw_one(d, c.kind, c.plot);
    EXPECT_EQ(o.fills, c.fills);
    EXPECT_EQ(o.masks, c.masks);
    EXPECT_EQ(o.strokes, c.strokes);
    if (c.kind.is<doc::Solid>() && o.strokes == 1) { EXPECT_EQ(o.stroke_counts[0], 5u); }
  }
}

// A self-crossing wipeout masks by the even-odd rule: a star's five tips, not its centre.
TEST(DrawEntityRows, WipeoutMasksByTheEvenOddRule) {
  doc::Wipeout star;
  for (int k = 0; k < 5; ++k) {
    const double a = geom::kTau / 4 + k * 2 * geom::kTau / 5;
    star.boundary.push_back({std::cos(a), std::sin(a)});
  }
  doc::Drawing d = doc::new_drawing();
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, star});
  double area = 0;
  for (const auto& p : ctx.list.primitives) {
    if (p.kind != PrimitiveKind::Mask) continue;
    for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
      const Vec2 a = ctx.list.fill_vertices[p.first + i], b = ctx.list.fill_vertices[p.first + i + 1],
                 c = ctx.list.fill_vertices[p.first + i + 2];
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
  }
  EXPECT_NEAR(area, 0.7757, 1e-3);  // the tips; the non-zero fill, centre and all, would be 1.1226
}

// Curves are flattened within the view's tolerance: the drawn chain of a spline keeps
// within it of the curve, and a helix gains points as the view closes in. A viewport
// outside a sheet shows the four edges of its frame.
TEST(DrawEntityRows, CurvesFollowTheViewTolerance) {
  doc::Drawing d = doc::new_drawing();
  auto chain = [&](const doc::EntityKind& k, double tol) {
    RenderOptions o;
    o.curve_tolerance = tol;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, k});
    std::vector<std::vector<Vec2>> out;
    for (const auto& p : ctx.list.primitives)
      if (p.kind == PrimitiveKind::Stroke)
        out.emplace_back(ctx.list.vertices.begin() + p.first, ctx.list.vertices.begin() + p.first + p.count);
    return out;
  };
  doc::Spline spline;
  spline.degree = 3;
  spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  spline.control = {{0, 0}, {1, 2}, {3, -2}, {4, 0}};
  const std::vector<Vec2> fine = geom::spline_to_points(spline, 1e-9);
  for (const double tol : {0.1, 0.001}) {
    const auto drawn = chain(spline, tol);
    ASSERT_EQ(drawn.size(), 1u);
    double worst = 0;  // the chord midpoints' distance from the finely sampled curve
    for (std::size_t i = 0; i + 1 < drawn[0].size(); ++i) {
      const Vec2 m = (drawn[0][i] + drawn[0][i + 1]) * 0.5;
      double best = 1e9;
      for (std::size_t j = 0; j + 1 < fine.size(); ++j) best = std::min(best, geom::segment_distance(fine[j], fine[j + 1], m));
      worst = std::max(worst, best);
    }
    EXPECT_LE(worst, tol) << tol;
  }
  doc::Helix helix;
  helix.base_radius = helix.top_radius = 5;
  EXPECT_GT(chain(helix, 0.001)[0].size(), 2 * chain(helix, 0.1)[0].size());
  doc::Viewport vp;
  vp.center = {5, 5, 0};
  vp.width = 4;
  vp.height = 2;
  const auto edges = chain(vp, 0.001);
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0], (std::vector<Vec2>{{3, 4}, {7, 4}}));
}

TEST(DrawEntityRows, DimensionLinesTakeTheStyleLinetypes) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.5, -0.25}));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {0, 5, 0};
  const std::size_t plain = draw_one(d, dim).strokes;
  d.dim_styles[0].ext_linetype2 = "DASHED";
  const std::size_t dashed = draw_one(d, dim).strokes;
  EXPECT_GT(dashed, plain + 4);  // the second extension line is cut into dashes
  EXPECT_EQ(draw_one(d, dim).fills, 2u);
}

// A boxed text (a negative gap) draws its box in the dimension-line colour before the
// text in its own: the text comes last, as it does when the dimension is exploded.
TEST(DrawEntityRows, DimensionTextComesAfterItsBox) {
  doc::Drawing d = doc::new_drawing();
  d.dim_styles[0].text_gap = -0.5;
  d.dim_styles[0].dim_line_color = doc::Color::index(3);
  d.dim_styles[0].text_color = doc::Color::index(1);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {0, 5, 0};
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, dim});
  std::size_t last_green = 0, first_red = ctx.list.primitives.size();
  for (std::size_t i = 0; i < ctx.list.primitives.size(); ++i) {
    const DisplayPrimitive& p = ctx.list.primitives[i];
    if (p.green == 255 && p.red == 0) last_green = i;
    if (p.red == 255 && p.green == 0) first_red = std::min(first_red, i);
  }
  ASSERT_LT(first_red, ctx.list.primitives.size());
  EXPECT_LT(last_green, first_red);
}

// A part linetype names the line's own pattern: ByBlock is the dimension's, and an empty
// name, Continuous or a pattern without dashes draw solid whatever the dimension's is.
TEST(DrawEntityRows, DimensionPartLinetypesOnADashedDimension) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.5, -0.25}));
  d.linetypes.push_back(doc::simple_linetype("NODASH", "", {}));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {0, 5, 0};
  doc::Common dashed;
  dashed.linetype = "DASHED";
  auto strokes = [&](const doc::Drawing& drawing) {
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(drawing, 1), doc::Entity{doc::Handle{1}, dashed, dim});
    return std::count_if(ctx.list.primitives.begin(), ctx.list.primitives.end(),
                         [](const auto& p) { return p.kind == PrimitiveKind::Stroke; });
  };
  doc::Drawing solid = d;
  for (doc::DimStyle& s : solid.dim_styles) s.dim_linetype = s.ext_linetype1 = s.ext_linetype2 = "Continuous";
  const auto plain = strokes(solid);
  struct Case { const char* name; bool dashed; };
  for (const Case c : {Case{"", false}, Case{"  ", false}, Case{"Continuous", false}, Case{"NODASH", false},
                       Case{"ByBlock", true}, Case{" byblock ", true}, Case{"DASHED", true}}) {
    doc::Drawing drawing = d;
    for (doc::DimStyle& s : drawing.dim_styles) s.dim_linetype = s.ext_linetype1 = s.ext_linetype2 = c.name;
    EXPECT_EQ(strokes(drawing) > plain, c.dashed) << "'" << c.name << "'";
  }
}

// The style's part lineweights: ByLayer is the layer's, ByBlock the dimension's own,
// Default is LWDEFAULT, and an explicit width stands as it is.
TEST(DrawEntityRows, DimensionLinesTakeTheStyleLineweights) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "LWDEFAULT", doc::HeaderValue{std::int64_t{18}});
  for (doc::Layer& l : d.layers)
    if (l.name == "0") l.lineweight = doc::Lineweight::mm100(30);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {0, 5, 0};
  dim.text = " ";  // no text: every stroke is a dimension or extension line
  doc::Common heavy;
  heavy.lineweight = doc::Lineweight::mm100(50);
  auto options = std::make_shared<RenderOptions>();
  options->lineweights = true;
  const std::pair<std::int16_t, float> cases[] = {{-1, 0.30f}, {-2, 0.50f}, {-3, 0.18f}, {35, 0.35f}};
  for (const auto& [code, mm] : cases) {
    d.dim_styles[0].dim_lineweight = d.dim_styles[0].ext_lineweight = code;
    RenderContext ctx = new_render_context(options, false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, heavy, dim});
    std::size_t strokes = 0;
    for (const auto& p : ctx.list.primitives)
      if (p.kind == PrimitiveKind::Stroke) {
        ++strokes;
        EXPECT_FLOAT_EQ(p.width, mm) << code;
      }
    EXPECT_GE(strokes, 3u) << code;
  }
}

// An object's linetype comes from the drawing's own table alone: a name the drawing does
// not define draws solid, for lines, multiline elements and dimension lines alike, even
// where a built-in linetype has that name. The built-in records are still found by name
// for the plot styles, in the drawing's units.
TEST(DrawEntityRows, ObjectLinetypesComeFromTheDrawingAlone) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{0}});
  EXPECT_TRUE(resolve_linetype_by_name(d, "hidden", 2.0).empty());
  ASSERT_NE(resolve_linetype_record(d, "FENCELINE1"), nullptr);
  EXPECT_EQ(resolve_linetype_record(d, "FENCELINE1")->elements[1].text, "o");
  EXPECT_EQ(resolve_linetype_record(d, "hidden")->elements[0].length, 0.25);
  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{1}});
  EXPECT_EQ(resolve_linetype_record(d, "HIDDEN")->elements[0].length, 0.25 * 25.4);

  doc::MLineStyle style = doc::standard_mline_style();
  for (auto& e : style.elements) e.linetype = "HIDDEN";
  const doc::MLine ml = doc::new_mline(style, {{0, 0}, {100, 0}}, false, doc::MLineJustification::Zero, 1);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {100, 0, 0};
  dim.defpt = {0, 5, 0};
  dim.text = " ";  // no text: every stroke is a dimension or extension line
  auto strokes = [&](const doc::EntityKind& kind, const char* own) {
    for (doc::DimStyle& s : d.dim_styles) s.dim_linetype = s.ext_linetype1 = s.ext_linetype2 = "HIDDEN";
    doc::Common c;
    c.linetype = own;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, kind});
    std::size_t n = 0;
    for (const auto& p : ctx.list.primitives) n += p.kind == PrimitiveKind::Stroke;
    return n;
  };
  const doc::Line line{{0, 0, 0}, {100, 0, 0}};
  EXPECT_EQ(strokes(line, "HIDDEN"), 1u);
  EXPECT_EQ(strokes(ml, "ByLayer"), 2u);  // one solid line per element
  EXPECT_EQ(strokes(dim, "ByLayer"), 3u);  // two extension lines and the dimension line
  d.linetypes.push_back(doc::simple_linetype("Hidden", "", {3, -1}));
  EXPECT_EQ(resolve_linetype_by_name(d, "HIDDEN", 1.0), (DashPattern{3, -1}));
  EXPECT_EQ(strokes(line, "HIDDEN"), 25u);
  EXPECT_GT(strokes(ml, "ByLayer"), 40u);
  EXPECT_GT(strokes(dim, "ByLayer"), 20u);
}

// A Default lineweight (here through layer 0) takes LWDEFAULT, 0 included, when it is a
// lineweight; anything else gives 0.25 mm.
TEST(DrawEntityRows, DefaultLineweightFromLwdefault) {
  struct Case {
    std::optional<doc::HeaderValue> lwdefault;
    float width;
  };
  const Case cases[] = {{doc::HeaderValue{std::int64_t{0}}, 0.0f},     {doc::HeaderValue{std::int64_t{211}}, 2.11f},
                        {doc::HeaderValue{std::int64_t{212}}, 0.25f},  {doc::HeaderValue{std::int64_t{-1}}, 0.25f},
                        {doc::HeaderValue{std::string("thin")}, 0.25f}, {std::nullopt, 0.25f}};
  for (const Case& c : cases) {
    doc::Drawing d = doc::new_drawing();
    if (c.lwdefault) doc::set_header_var(d.header, "LWDEFAULT", *c.lwdefault);
    EXPECT_FLOAT_EQ(resolve_entity_style(top_level_draw_state(d, 1), doc::Common{}).width_mm, c.width);
  }
}

// Texts in the stroke font are lines like any other: they carry the entity's
// lineweight when lineweights are shown, and none otherwise.
TEST(DrawEntityRows, TextStrokesCarryTheLineweight) {
  doc::Drawing d = doc::new_drawing();
  doc::Text text;
  text.value = "AB";
  text.height = 2.5;
  doc::MText mtext;
  mtext.contents = "CD";
  mtext.height = 2.5;
  doc::Tolerance frame;
  frame.dir = {1, 0, 0};
  frame.text = "{\\Fgdt;j}%%v0.1";
  doc::Common heavy;
  heavy.lineweight = doc::Lineweight::mm100(50);
  for (const doc::EntityKind& k : {doc::EntityKind(text), doc::EntityKind(mtext), doc::EntityKind(frame)})
    for (const bool shown : {true, false}) {
      auto options = std::make_shared<RenderOptions>();
      options->lineweights = shown;
      RenderContext ctx = new_render_context(options, false);
      draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, heavy, k});
      std::size_t strokes = 0;
      for (const auto& p : ctx.list.primitives)
        if (p.kind == PrimitiveKind::Stroke) {
          ++strokes;
          EXPECT_FLOAT_EQ(p.width, shown ? 0.5f : 0.0f) << int(k.tag()) << " stroke " << strokes;
        }
      EXPECT_GE(strokes, 2u) << int(k.tag());
    }
}

// The linetype scale is LTSCALE (a text read as a number, a point as 1) times the
// entity's and the draw state's scales; a product that is not positive counts as 1, but a
// factor alone is not put right.
TEST(DrawEntityRows, LinetypeScaleIsTheProductOfItsFactors) {
  struct Case {
    doc::HeaderValue ltscale;
    double own, state, scale;
  };
  const Case cases[] = {{doc::HeaderValue{std::string("2.5")}, 2, 1, 5},
                        {doc::HeaderValue{geom::Vec3{1, 2, 0}}, 2, 1, 2},
                        {doc::HeaderValue{0.0}, 2, 1, 1},
                        {doc::HeaderValue{-2.0}, -1, 1, 2},
                        {doc::HeaderValue{2.0}, 1, -3, 1}};
  for (const Case& c : cases) {
    doc::Drawing d = doc::new_drawing();
    doc::set_header_var(d.header, "LTSCALE", c.ltscale);
    DrawState ds = top_level_draw_state(d, 1);
    ds.linetype_scale = c.state;
    doc::Common common;
    common.set_ltscale(c.own);
    EXPECT_DOUBLE_EQ(resolve_entity_style(ds, common).linetype_scale, c.scale) << c.own << " " << c.state;
  }
}

// A dimension drawn from its block: the block's ByBlock lines take the dimension's colour.
TEST(DrawEntityRows, DimensionBlocksDrawInTheDimensionsColour) {
  doc::Drawing d = doc::new_drawing();
  doc::BlockDefinition block;
  block.name = "*D1";
  doc::Common by_block;
  by_block.color = doc::Color::by_block();
  block.entities.upsert(doc::Entity{doc::Handle{2}, by_block, doc::Line{{0, 0, 0}, {10, 0, 0}}});
  d.blocks.emplace("*D1", std::make_shared<doc::BlockDefinition>(std::move(block)));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.p14 = {10, 0, 0};
  dim.block = "*D1";
  doc::Common red;
  red.color = doc::Color::index(1);
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, red, dim});
  ASSERT_EQ(ctx.list.primitives.size(), 1u);
  const DisplayPrimitive& p = ctx.list.primitives[0];
  EXPECT_EQ(std::tuple(p.red, p.green, p.blue), std::tuple(255, 0, 0));

  // The block is the dimension's picture even when it holds nothing; only a block the
  // drawing lacks leaves the dimension to its definition points.
  auto primitives = [&] {
    RenderContext c = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(c, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, red, dim});
    return c.list.primitives.size();
  };
  doc::BlockDefinition empty;
  empty.name = "*D1";
  d.blocks["*D1"] = std::make_shared<doc::BlockDefinition>(std::move(empty));
  EXPECT_EQ(primitives(), 0u);
  d.blocks.erase("*D1");
  EXPECT_GT(primitives(), 3u);
}

// With a clip and neither texts nor lineweights, a grid of references passes over the
// copies whose block lies wholly outside the clip, and the entities of a copy that lie
// outside it; with texts on, every copy is drawn.
TEST(DrawEntityRows, ClippedReferencesPassOverWhatLiesOutside) {
  doc::Drawing d = doc::new_drawing();
  doc::BlockDefinition b;
  b.name = "B";
  b.entities.upsert(doc::Entity{doc::Handle{2}, doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}}});
  b.entities.upsert(doc::Entity{doc::Handle{3}, doc::default_common(), doc::Line{{3, 3, 0}, {4, 3, 0}}});
  d.blocks.emplace("B", std::make_shared<doc::BlockDefinition>(std::move(b)));
  doc::Insert grid{.block = "B", .cols = 2, .rows = 2, .col_spacing = 5, .row_spacing = 5};
  auto strokes = [&](bool text, std::optional<Rect> clip) {
    RenderOptions o;
    o.text = text;
    o.clip = clip;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::default_common(), grid});
    return ctx.list.primitives.size();
  };
  EXPECT_EQ(strokes(false, std::nullopt), 8u);
  EXPECT_EQ(strokes(false, Rect{-1, -1, 2, 2}), 1u);   // the first copy's first line
  EXPECT_EQ(strokes(false, Rect{-1, -1, 6, 2}), 2u);   // the first line of two copies
  EXPECT_EQ(strokes(false, Rect{20, 20, 30, 30}), 0u);
  EXPECT_EQ(strokes(true, Rect{-1, -1, 2, 2}), 8u);
}

// A feature control frame: lines in the style's dimension-line colour, symbols and texts
// in its text colour, and with texts off the lines alone.
TEST(DrawEntityRows, ToleranceFramesInTheirStylesColours) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Gdt";
  s.dim_line_color = doc::Color::index(1);
  s.text_color = doc::Color::index(5);
  d.dim_styles.push_back(s);
  doc::Tolerance t;
  t.dir = {1, 0, 0};
  t.style = "gdt";
  t.text = "{\\Fgdt;h}%%v50";
  doc::Common green;
  green.color = doc::Color::index(3);
  for (bool text : {true, false}) {
    RenderOptions o;
    o.text = text;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, green, t});
    std::map<std::tuple<int, int, int>, std::size_t> by_colour;
    for (const DisplayPrimitive& p : ctx.list.primitives) ++by_colour[std::tuple(int(p.red), int(p.green), int(p.blue))];
    const std::size_t red = by_colour[std::tuple(255, 0, 0)], blue = by_colour[std::tuple(0, 0, 255)];
    EXPECT_GT(red, 0u) << text;
    EXPECT_EQ(blue > 0, text);
    EXPECT_EQ(red + blue, ctx.list.primitives.size()) << text;
  }
  // The entity's linetype does not cut the frame into dashes, and the runout's arrowhead
  // is a fill even when fills are off.
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.01, -0.01}));
  auto kinds = [&](const doc::Common& c, bool fills) {
    RenderOptions o;
    o.text = true;
    o.fills = fills;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, t});
    std::map<PrimitiveKind, std::size_t> out;
    for (const DisplayPrimitive& p : ctx.list.primitives) ++out[p.kind];
    return out;
  };
  doc::Common dashed = green;
  dashed.linetype = "DASHED";
  const auto plain = kinds(green, true);
  EXPECT_EQ(kinds(dashed, true), plain);
  EXPECT_EQ(plain.at(PrimitiveKind::Fill), 1u);
  EXPECT_EQ(kinds(green, false), plain);
  // The texts lean as their text style makes them.
  auto points = [&](const doc::Drawing& drawing) {
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(drawing, 1), doc::Entity{doc::Handle{1}, green, t});
    std::vector<geom::Vec2> all(ctx.list.vertices.begin(), ctx.list.vertices.end());
    all.insert(all.end(), ctx.list.fill_vertices.begin(), ctx.list.fill_vertices.end());
    return all;
  };
  doc::Drawing slanted = d;
  for (doc::TextStyle& ts : slanted.text_styles) ts.oblique = 0.5;
  t.text = "50";
  const std::vector<geom::Vec2> upright = points(d), leaning = points(slanted);
  ASSERT_EQ(upright.size(), leaning.size());
  EXPECT_NE(upright, leaning);
}

TEST(DrawEntityRows, AttributeDefinitionsShowTheirTag) {
  doc::Drawing d = doc::new_drawing();
  doc::AttDef def;
  def.tag = "PART";
  def.text.value = "";  // no default value: the tag alone draws
  def.text.height = 1;
  EXPECT_GT(draw_one(d, def).strokes, 0u);
  // Where texts show as boxes, or not at all, the tag is still drawn in glyphs.
  for (const bool boxes : {false, true}) {
    RenderOptions o;
    o.text = false;
    o.text_boxes = boxes;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, def});
    EXPECT_FALSE(ctx.list.primitives.empty()) << boxes;
    EXPECT_TRUE(ctx.list.text_boxes.empty()) << boxes;
  }
  def.tag = "";
  def.text.value = "DEFAULT";
  EXPECT_EQ(draw_one(d, def).strokes, 0u);
}

TEST(DrawEntityRows, PointMarkersBySizeRule) {
  struct Case { double pdsize, scale, size; };
  // The reference is 200: 0 gives 5 %, -10 gives 10 %, both in the entity's own units.
  // The render window (a region of the view, 100 high) does not change the size.
  for (const Case& c : {Case{0, 1, 10}, {-10, 1, 20}, {2, 1, 2}, {0, 2, 5}}) {
    doc::Drawing d = doc::new_drawing();
    doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{2}});  // a plus
    doc::set_header_var(d.header, "PDSIZE", doc::HeaderValue{c.pdsize});
    RenderOptions o;
    o.window = Rect{0, 0, 300, 100};
    o.point_size_reference = 200;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    DrawState ds = top_level_draw_state(d, 1);
    ds.transform = Affine2{c.scale, 0, 0, c.scale, 0, 0};
    draw_entity(ctx, ds, doc::Entity{doc::Handle{1}, doc::Common{}, doc::Point{}});
    ASSERT_EQ(ctx.list.primitives.size(), 2u) << c.pdsize;
    const auto& p = ctx.list.primitives[0];
    const Vec2 a = ctx.list.vertices[p.first], b = ctx.list.vertices[p.first + 1];
    EXPECT_NEAR(geom::length(b - a), c.size * c.scale, 1e-9) << c.pdsize << " at scale " << c.scale;
  }
  // The marker's strokes carry the point's lineweight.
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "PDMODE", doc::HeaderValue{std::int64_t{2}});
  doc::set_header_var(d.header, "PDSIZE", doc::HeaderValue{2.0});
  RenderOptions o;
  o.lineweights = true;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
  doc::Common heavy;
  heavy.lineweight = doc::Lineweight::mm100(50);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, heavy, doc::Point{}});
  ASSERT_EQ(ctx.list.primitives.size(), 2u);
  EXPECT_FLOAT_EQ(ctx.list.primitives[0].width, 0.5f);
}

// Every element piece is a two-point stroke of its own (so a linetype starts again at
// each vertex), a cut adds one; the cap is a stroke of its own and the fill one fill.
TEST(DrawEntityRows, MultilineElementsCapsAndFill) {
  doc::MLineStyle style = doc::standard_mline_style();
  style.start_caps.line = true;
  style.end_caps.line = false;
  style.fill = doc::Color::index(4);
  doc::MLine ml = doc::new_mline(style, {{0, 0}, {10, 0}, {10, 10}}, false, doc::MLineJustification::Zero, 1);
  Out o = draw_one(doc::new_drawing(), ml);
  EXPECT_EQ(o.fills, 1u);
  EXPECT_EQ(o.stroke_counts, (std::vector<std::uint32_t>{2, 2, 2, 2, 2}));
  ml.vertices[0].cuts = {{0, 4, 6}};
  o = draw_one(doc::new_drawing(), ml);
  EXPECT_EQ(o.stroke_counts, (std::vector<std::uint32_t>{2, 2, 2, 2, 2, 2}));
}

// An element that names a linetype is dashed by it while the other element, which
// defers, stays solid like the multiline; a ByLayer fill takes the multiline's colour.
TEST(DrawEntityRows, MultilineElementLinetypesAndFillColour) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {0.5, -0.25}));
  doc::MLineStyle style = doc::standard_mline_style();
  style.elements[0].linetype = "DASHED";
  style.elements[1].linetype = "ByBlock";
  style.fill = doc::Color::by_layer();
  const doc::MLine ml = doc::new_mline(style, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  doc::Common c;
  c.color = doc::Color::index(3);
  draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, ml});
  std::size_t strokes = 0;
  const DisplayPrimitive* fill = nullptr;
  for (const auto& p : ctx.list.primitives) {
    strokes += p.kind == PrimitiveKind::Stroke;
    if (p.kind == PrimitiveKind::Fill) fill = &p;
  }
  EXPECT_GT(strokes, 10u);  // about 13 dashes and one solid line
  ASSERT_TRUE(fill);
  const auto* first_stroke = &*std::find_if(ctx.list.primitives.begin(), ctx.list.primitives.end(),
                                            [](const DisplayPrimitive& p) { return p.kind == PrimitiveKind::Stroke; });
  EXPECT_EQ(std::tie(fill->red, fill->green, fill->blue), std::tie(first_stroke->red, first_stroke->green, first_stroke->blue));
  EXPECT_EQ(fill->green, 255);  // green, the multiline's colour
  EXPECT_EQ(fill->red, 0);
}

// A multiline's elements, caps and joints draw a linetype's dashes without its texts:
// the same strokes as the pattern without the text, where a line draws the texts too.
TEST(DrawEntityRows, MultilineLinetypesDrawNoTexts) {
  doc::Drawing d = doc::new_drawing();
  doc::Linetype fence;
  fence.name = "FENCE";
  fence.elements = {{std::nullopt, std::nullopt, 1.0},
                    {"o", "Standard", -0.5, 0.2, 0, 0, 0, std::nullopt, false},
                    {std::nullopt, std::nullopt, -0.5}};
  d.linetypes.push_back(fence);
  d.linetypes.push_back(doc::simple_linetype("PLAIN", "", {1.0, -0.5, -0.5}));
  auto strokes = [&](const doc::EntityKind& k, const char* own, const char* elements) {
    doc::Common c;
    c.linetype = own;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    doc::EntityKind kind = k;
    if (auto* ml = kind.get_if<doc::MLine>())
      for (auto& e : ml->def.elements) e.linetype = elements;
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, kind});
    return ctx.list.primitives.size();
  };
  doc::MLineStyle style = doc::standard_mline_style();
  style.joints = true;  // caps and joints 10 long, long enough to carry texts
  const doc::MLine ml = doc::new_mline(style, {{0, 0}, {30, 0}, {30, 30}}, false, doc::MLineJustification::Zero, 10);
  EXPECT_EQ(strokes(ml, "FENCE", "FENCE"), strokes(ml, "PLAIN", "PLAIN"));
  EXPECT_EQ(strokes(ml, "FENCE", "ByLayer"), strokes(ml, "PLAIN", "ByLayer"));
  const doc::Line line{{0, 0, 0}, {10, 0, 0}};
  EXPECT_GT(strokes(line, "FENCE", ""), strokes(line, "PLAIN", ""));
}

// Element colours: ByLayer and ByBlock take the multiline's colour, an index its own.
TEST(DrawEntityRows, MultilineElementColours) {
  doc::MLineStyle style = doc::standard_mline_style();
  style.elements[0].color = doc::Color::by_block();
  style.elements[1].color = doc::Color::index(1);
  const doc::MLine ml = doc::new_mline(style, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
  for (const doc::Color& own : {doc::Color::index(3), doc::Color::by_layer()}) {
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    doc::Common c;
    c.color = own;
    draw_entity(ctx, top_level_draw_state(doc::new_drawing(), 1), doc::Entity{doc::Handle{1}, c, ml});
    ASSERT_GE(ctx.list.primitives.size(), 2u);
    const PackedColor expected = own.is_by_layer() ? pack_color(doc::Color::index(7)) : pack_color(own);
    const DisplayPrimitive& deferring = ctx.list.primitives[0];
    EXPECT_EQ(std::tie(deferring.red, deferring.green, deferring.blue, deferring.color_flags),
              std::tie(expected.red, expected.green, expected.blue, expected.flags));
    EXPECT_EQ(std::tie(ctx.list.primitives[1].red, ctx.list.primitives[1].green), std::make_tuple(255, 0));
  }
}

// A wide polyline with a linetype is cut into filled dashes; at a known pixel size each
// dash's centre line goes along so that a thin band keeps its pattern on screen.
TEST(DrawEntityRows, DashedWidePolylines) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  doc::LwPolyline band;
  band.vertices = {{{0, 0}}, {{10, 0}}};
  band.const_width = 0.5;
  doc::Common c;
  c.linetype = "DASHED";
  // A plot leaves the centre lines out at any pixel size.
  for (const auto& [pixel, plot] : {std::pair{0.0, false}, {0.01, false}, {0.01, true}}) {
    RenderOptions o;
    o.pixel_size = pixel;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), plot);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, band});
    std::size_t fill_points = 0, strokes = 0;
    for (const auto& p : ctx.list.primitives) {
      if (p.kind == PrimitiveKind::Fill) fill_points += p.count;
      strokes += p.kind == PrimitiveKind::Stroke;
    }
    EXPECT_EQ(fill_points, 5u * 6) << pixel << plot;
    EXPECT_EQ(strokes, pixel > 0 && !plot ? 5u : 0u) << pixel << plot;
  }
}

// Without linetype generation a thin polyline's pattern starts again at each vertex: two
// sides of 2.5 under a 1-on, 1-off pattern give two dashes each; with it the pattern runs
// on, three dashes, the middle one round the corner. A wide polyline that is not filled
// is its centre line; a filled one on screen gets its centre line as a hairline.
TEST(DrawEntityRows, PolylinePatternsAndUnfilledWidth) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  doc::Common dashed;
  dashed.linetype = "DASHED";
  doc::LwPolyline corner;
  corner.vertices = {{{0, 0}}, {{2.5, 0}}, {{2.5, 2.5}}};
  auto strokes = [&](const doc::Drawing& dr, const doc::Common& c, const doc::LwPolyline& p, double pixel = 0) {
    RenderOptions o;
    o.lineweights = true;
    o.pixel_size = pixel;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(o), false);
    draw_entity(ctx, top_level_draw_state(dr, 1), doc::Entity{doc::Handle{1}, c, p});
    std::vector<std::pair<PrimitiveKind, float>> out;
    for (const auto& prim : ctx.list.primitives) out.emplace_back(prim.kind, prim.width);
    return out;
  };
  EXPECT_EQ(strokes(d, dashed, corner).size(), 4u);
  corner.plinegen = true;
  EXPECT_EQ(strokes(d, dashed, corner).size(), 3u);

  doc::LwPolyline band;
  band.vertices = {{{0, 0}}, {{10, 0}}};
  band.const_width = 0.5;
  doc::Common heavy;
  heavy.lineweight = doc::Lineweight::mm100(30);
  EXPECT_EQ(strokes(d, heavy, band), (std::vector<std::pair<PrimitiveKind, float>>{{PrimitiveKind::Fill, 0.0f}}));
  // On screen its centre line goes along as a hairline.
  EXPECT_EQ(strokes(d, heavy, band, 0.01),
            (std::vector<std::pair<PrimitiveKind, float>>{{PrimitiveKind::Fill, 0.0f}, {PrimitiveKind::Stroke, 0.0f}}));
  doc::set_header_var(d.header, "FILLMODE", doc::HeaderValue{std::int64_t{0}});
  EXPECT_EQ(strokes(d, heavy, band), (std::vector<std::pair<PrimitiveKind, float>>{{PrimitiveKind::Stroke, 0.3f}}));
}

// A leader's arrowhead is the style's arrow size at the style's scale, or at DIMSCALE
// when the style's scale is 0; a missing style is the standard one at its own scale.
TEST(DrawEntityRows, LeaderArrowTakesDimscale) {
  doc::Leader leader;
  leader.vertices = {{0, 0, 0}, {10, 0, 0}};
  struct Case { const char* style; double style_scale, dimscale, length; };
  for (const Case& c : {Case{"Standard", 1, 10, 0.18}, {"Standard", 0, 10, 1.8}, {"Missing", 1, 10, 0.18}, {"Missing", 0, 10, 0.18}}) {
    doc::Drawing d = doc::new_drawing();
    doc::set_header_var(d.header, "DIMSCALE", doc::HeaderValue{c.dimscale});
    for (doc::DimStyle& s : d.dim_styles) s.scale = c.style_scale;
    leader.style = c.style;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, leader});
    double reach = 0;
    for (const Vec2 p : ctx.list.fill_vertices) reach = std::max(reach, p.x);
    EXPECT_NEAR(reach, c.length, 1e-9) << c.style << " at style scale " << c.style_scale;
  }
}

// A leader whose first two vertices coincide has no direction at its tip: whatever the
// arrowhead kind, everything it draws lies on the tip.
TEST(DrawEntityRows, LeaderArrowWithoutDirectionCollapsesOntoItsTip) {
  doc::Leader leader;
  leader.vertices = {{2, 3, 0}, {2, 3, 0}};
  for (const char* block : {"", "_Oblique", "_Dot", "_ArchTick", "_BoxBlank"}) {
    doc::Drawing d = doc::new_drawing();
    for (doc::DimStyle& s : d.dim_styles) s.leader_arrow_block = block;
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, doc::Common{}, leader});
    for (const Vec2 p : ctx.list.vertices) EXPECT_EQ(p, (Vec2{2, 3})) << block;
    for (const Vec2 p : ctx.list.fill_vertices) EXPECT_EQ(p, (Vec2{2, 3})) << block;
  }
}

// A multileader's landing runs the dogleg's length towards its content; text content
// always has one, block content only with a dogleg.
TEST(DrawEntityRows, MultileaderLandings) {
  doc::MLeader m;
  m.leaders = {{{0, 0, 0}, {5, 5, 0}}};
  m.landing = {10, 5, 0};
  m.dogleg = 2;
  m.arrow_size = 1;
  doc::MText text;
  text.contents = "A";
  text.height = 1;
  text.insert = {4, 5, 0};  // left of the landing: the landing runs towards -x
  m.text = text;
  RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(ctx, top_level_draw_state(doc::new_drawing(), 1), doc::Entity{doc::Handle{1}, doc::Common{}, m});
  std::vector<std::vector<Vec2>> lines;
  for (const auto& p : ctx.list.primitives)
    if (p.kind == PrimitiveKind::Stroke && p.count == 2)
      lines.emplace_back(ctx.list.vertices.begin() + p.first, ctx.list.vertices.begin() + p.first + 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::vector<Vec2>{{10, 5}, {8, 5}}), lines.end());

  // Each leader line is one plain line whatever the linetype, with a filled arrow of the
  // entity's own size: length arrowSize, base arrowSize / 3; a size of 0 draws none.
  doc::Drawing dashed = doc::new_drawing();
  dashed.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  doc::Common c;
  c.linetype = "DASHED";
  doc::MLeader bare = m;
  bare.text.reset();
  for (const double size : {1.0, 0.0}) {
    bare.arrow_size = size;
    RenderContext arrow = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(arrow, top_level_draw_state(dashed, 1), doc::Entity{doc::Handle{1}, c, bare});
    ASSERT_EQ(arrow.list.primitives.size(), 2u) << size;
    EXPECT_EQ(arrow.list.primitives[0].kind, PrimitiveKind::Stroke);
    const std::vector<Vec2> tri(arrow.list.fill_vertices.begin(), arrow.list.fill_vertices.end());
    ASSERT_EQ(tri.size(), 3u);
    EXPECT_EQ(tri[0], (Vec2{0, 0}));
    EXPECT_NEAR(geom::length((tri[1] + tri[2]) * 0.5), size, 1e-12);
    EXPECT_NEAR(geom::length(tri[1] - tri[2]), size / 3, 1e-12);
  }

  // A leader line of one point, as an arrow pick and a landing pick store it, runs to the
  // landing and points its arrow away from it.
  doc::MLeader one = bare;
  one.arrow_size = 1;
  one.leaders = {{{0, 0, 0}}};
  one.landing = {10, 0, 0};
  RenderContext single = new_render_context(std::make_shared<const RenderOptions>(), false);
  draw_entity(single, top_level_draw_state(doc::new_drawing(), 1), doc::Entity{doc::Handle{1}, doc::Common{}, one});
  const std::vector<Vec2> tri(single.list.fill_vertices.begin(), single.list.fill_vertices.end());
  ASSERT_EQ(tri.size(), 3u);
  EXPECT_EQ(tri[0], (Vec2{0, 0}));
  EXPECT_NEAR(((tri[1] + tri[2]) * 0.5).x, 1, 1e-12);

  doc::MLeader block = m;
  block.text.reset();
  block.block = doc::Insert{.block = "MISSING", .insert = {12, 5, 0}};
  for (const double dogleg : {0.0, 2.0}) {
    block.dogleg = dogleg;
    const Out o = draw_one(doc::new_drawing(), block);
    EXPECT_EQ(o.strokes, dogleg > 0 ? 2u : 1u) << dogleg;  // the leader, then the landing
  }
}

// Attributes take their definition's properties (or ByBlock ones when they have
// overrides but no definition), a constant definition shows through the reference, and
// ATTMODE hides them all (0) or shows the invisible ones too (2).
TEST(DrawEntityRows, BlockReferenceAttributes) {
  auto colour = [](std::uint8_t i) {
    doc::Common c;
    c.color = doc::Color::index(i);
    return c;
  };
  auto attrib = [](std::string tag, bool invisible = false) {
    doc::Attrib a;
    a.tag = std::move(tag);
    a.text.value = "-";
    a.invisible = invisible;
    return a;
  };
  doc::BlockDefinition block;
  block.name = "B";
  doc::AttDef constant, plain;
  static_cast<doc::Attrib&>(constant) = attrib("K");
  constant.constant = true;
  static_cast<doc::Attrib&>(plain) = attrib("T");
  block.entities.upsert(doc::Entity{doc::Handle{2}, colour(5), constant});
  block.entities.upsert(doc::Entity{doc::Handle{3}, colour(6), plain});
  doc::Drawing d = doc::new_drawing();
  d.blocks.emplace("B", std::make_shared<doc::BlockDefinition>(std::move(block)));
  doc::Insert ref;
  ref.block = "B";
  ref.cols = ref.rows = 0;  // one instance
  doc::Attrib weighted = attrib("Z"), hidden = attrib("Y", true);
  weighted.props.lineweight = doc::Lineweight::default_weight();  // colour stays ByBlock
  hidden.props.color = doc::Color::index(4);
  ref.attribs = {attrib("t"), attrib("X"), weighted, hidden};

  auto counts = [&](std::int64_t mode) {
    doc::set_header_var(d.header, "ATTMODE", doc::HeaderValue{mode});
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, colour(3), ref});
    std::map<std::tuple<int, int, int>, std::size_t> by_colour;
    for (const auto& p : ctx.list.primitives) ++by_colour[{p.red, p.green, p.blue}];
    return by_colour;
  };
  const std::tuple<int, int, int> blue{0, 0, 255}, magenta{255, 0, 255}, green{0, 255, 0}, cyan{0, 255, 255};
  auto one = counts(1);
  const std::size_t k = one[green] / 2;  // X and Z, both in the reference's colour
  ASSERT_GT(k, 0u);
  EXPECT_EQ(one, (std::map<std::tuple<int, int, int>, std::size_t>{{blue, k}, {magenta, k}, {green, 2 * k}}));
  EXPECT_TRUE(counts(0).empty());
  auto two = counts(2);
  EXPECT_EQ(two[cyan], k);
  EXPECT_EQ(two[magenta], k);  // the definition "T" itself never shows through the reference
}

// A reference's linetype scale carries on into the dashes of its contents.
TEST(DrawEntityRows, BlockContentsTakeTheReferencesLinetypeScale) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(doc::simple_linetype("DASHED", "", {1, -1}));
  doc::BlockDefinition block;
  block.name = "L";
  doc::Common dashed;
  dashed.linetype = "DASHED";
  block.entities.upsert(doc::Entity{doc::Handle{2}, dashed, doc::Line{{0, 0, 0}, {40, 0, 0}}});
  d.blocks.emplace("L", std::make_shared<doc::BlockDefinition>(std::move(block)));
  doc::Insert ref;
  ref.block = "L";
  auto strokes = [&](double ltscale) {
    doc::Common c;
    c.set_ltscale(ltscale);
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, top_level_draw_state(d, 1), doc::Entity{doc::Handle{1}, c, ref});
    return ctx.list.primitives.size();
  };
  EXPECT_EQ(strokes(1), 20u);
  EXPECT_EQ(strokes(2), 10u);
  EXPECT_EQ(strokes(-1), 20u);  // not a usable scale: the contents keep theirs
}

// Content drawn for no entity (owner id 0) and outside a viewport shows its annotative
// scale that matches the transform's; with none matching, ANNOALLVISIBLE 0 hides it and
// anything else draws the first scale. An owner id keeps the drawing's current scale.
TEST(DrawEntityRows, AnnotationScaleMatchesTheTransform) {
  doc::Text text;
  text.value = "HHHH";
  text.height = 2.5;
  doc::Common common;
  common.set_anno_scales({doc::AnnoScale{"1:1", 1, 1}, doc::AnnoScale{"1:50", 1, 50}});
  struct Case {
    double scale;
    std::optional<std::int64_t> all_visible;
    std::uint64_t owner;
    double height;  // drawn height; 0: not drawn
  };
  for (const Case& c : {Case{1.0 / 50, std::nullopt, 0, 2.5}, Case{1.0 / 50, 0, 0, 2.5},
                        Case{1.0 / 20, 0, 0, 0}, Case{1.0 / 20, 1, 0, 0.125}, Case{1.0 / 20, std::nullopt, 0, 0.125},
                        Case{1.0 / 50, std::nullopt, 1, 0.05}}) {
    doc::Drawing d = doc::new_drawing();
    if (c.all_visible) doc::set_header_var(d.header, "ANNOALLVISIBLE", doc::HeaderValue{*c.all_visible});
    DrawState ds = top_level_draw_state(d, c.owner);
    ds.transform = geom::Affine2::scaling(c.scale, c.scale);
    RenderContext ctx = new_render_context(std::make_shared<const RenderOptions>(), false);
    draw_entity(ctx, ds, doc::Entity{doc::Handle{1}, common, text});
    const auto& e = ctx.list.extents;
    const double height = ctx.list.primitives.empty() ? 0.0 : e.max.y - e.min.y;
    EXPECT_NEAR(height, c.height, 1e-9) << "1/" << 1 / c.scale << " ANNOALLVISIBLE "
                                        << c.all_visible.value_or(-1) << " owner " << c.owner;
  }
}

}  // namespace
}  // namespace quodra::render
