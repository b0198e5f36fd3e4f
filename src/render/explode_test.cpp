// Exploded dimensions: pieces in drawing order, the filled text background, and the
// text in drawing-file form.
#include "render/explode.h"

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "doc/entity/mline_geometry.h"
#include "doc/header_vars.h"
#include "render/dimension_graphics.h"

namespace quodra::render {
namespace {

TEST(ExplodeDimension, BackgroundBeforeFramesAndTextLast) {
  doc::Drawing d;
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Boxed";
  s.text_fill = 2;
  s.text_fill_color = doc::Color::index(3);
  s.text_gap = -0.09;  // boxed text: four late polylines
  d.dim_styles.push_back(s);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Diameter{};
  dim.style = "boxed";  // names compare ignoring case
  dim.defpt = {-2, 0, 0};
  dim.p15 = {2, 0, 0};
  doc::Entity e{doc::Handle{7}, doc::Common{}, dim};
  e.common.color = doc::Color::index(1);
  std::vector<doc::Entity> pieces = explode_dimension(d, e);
  ASSERT_GE(pieces.size(), 6u);
  std::size_t background = pieces.size(), first_late = pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const auto* solid = pieces[i].kind.get_if<doc::Solid>(); solid && !(solid->corners[2] == solid->corners[3])) {
      background = i;
      EXPECT_EQ(pieces[i].common.color, doc::Color::index(3));
    }
  }
  ASSERT_LT(background, pieces.size());
  first_late = background + 1;
  for (std::size_t i = first_late; i + 1 < pieces.size(); ++i) EXPECT_TRUE(pieces[i].kind.is<doc::Line>()) << i;
  EXPECT_EQ(pieces.size() - first_late, 5u);  // four box sides, then the text
  const auto* text = pieces.back().kind.get_if<doc::MText>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->contents, "%%c4.0000");
  EXPECT_EQ(text->attach, 5);
  EXPECT_EQ(pieces.back().common.color, doc::Color::index(1));
  e.common.set_xdata({doc::RawTag{1001, "APP"}, doc::RawTag{1000, "x"}});
  for (const doc::Entity& piece : explode_dimension(d, e)) EXPECT_EQ(piece.common.xdata(), e.common.xdata());
}

// Each point chain keeps its points in order; only two points make a Line, and a
// polyline stays open even when it comes back to its start.
TEST(ExplodeDimension, PointChainsBecomeLinesOrOpenPolylines) {
  doc::Common common;
  common.layer = "DIMS";
  common.set_xdata({doc::RawTag{1001, "APP"}, doc::RawTag{1000, "x"}});
  const std::vector<std::vector<geom::Vec2>> chains = {{}, {{1, 2}}, {{0, 0}, {3, 4}}, {{0, 0}, {1, 0}, {0, 0}}};
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.size());
    const doc::Entity piece = dimension_path_entity(common, chain);
    EXPECT_EQ(piece.handle, doc::Handle{0});
    EXPECT_EQ(piece.common, common);
    if (chain.size() == 2) {
      const auto* line = piece.kind.get_if<doc::Line>();
      ASSERT_TRUE(line);
      EXPECT_EQ(line->a, (doc::Vec3{0, 0, 0}));
      EXPECT_EQ(line->b, (doc::Vec3{3, 4, 0}));
      continue;
    }
    const auto* pl = piece.kind.get_if<doc::LwPolyline>();
    ASSERT_TRUE(pl);
    EXPECT_FALSE(pl->closed);
    ASSERT_EQ(pl->vertices.size(), chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(pl->vertices[i].p, chain[i]);
      EXPECT_EQ(pl->vertices[i].bulge, 0.0);
    }
  }
}

// A dimension's block content: on the dimension's layer, each part with only the style's
// colour for it, one line per segment, the text in MText form, and the record's
// measurement and text point.
TEST(DimensionBlock, PartsTakeTheStyleColours) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle& s = d.dim_styles.front();
  s.dim_line_color = doc::Color::index(1);
  s.ext_line_color = doc::Color::index(3);
  s.text_color = doc::Color::index(5);
  s.text_fill_color = doc::Color::index(7);
  s.ext_linetype2 = "Continuous";
  s.dim_lineweight = 35;
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.style = base::ascii_to_lower(s.name);  // found ignoring case
  dim.p14 = {10, 0, 0};
  dim.defpt = {5, 3, 0};
  for (std::int16_t fill : {1, 2}) {
    s.text_fill = fill;
    const DimensionBlock b = dimension_block(d, dim, "DIMS");
    EXPECT_EQ(b.measurement, 10);
    const DimGraphics g = dimension_graphics(d, dim);
    EXPECT_EQ(b.text_position.x, g.text_position.x);
    EXPECT_EQ(b.text_position.y, g.text_position.y);
    std::size_t lines = 0, solids = 0, texts = 0;
    for (const doc::Entity& e : b.entities) {
      EXPECT_EQ(e.handle.value, 0u);
      EXPECT_EQ(e.common.layer, "DIMS");
      EXPECT_EQ(e.common.linetype, "ByLayer");
      EXPECT_EQ(e.common.lineweight, doc::Lineweight::by_layer());
      if (const auto* l = e.kind.get_if<doc::Line>()) {
        ++lines;
        EXPECT_EQ(e.common.color, doc::Color::index(l->a.x == l->b.x ? 3 : 1));
      } else if (const auto* so = e.kind.get_if<doc::Solid>()) {
        ++solids;
        const bool box = solids > 2;
        EXPECT_EQ(e.common.color, doc::Color::index(box ? 7 : 1));
        if (box) {
          ASSERT_EQ(g.text_background.size(), 4u);
          EXPECT_EQ(so->corners[2].x, g.text_background[3].x);
          EXPECT_EQ(so->corners[3].y, g.text_background[2].y);
        }
      } else if (const auto* m = e.kind.get_if<doc::MText>()) {
        ++texts;
        EXPECT_EQ(e.common.color, doc::Color::index(5));
        EXPECT_EQ(m->contents, "10.0000");
        EXPECT_EQ(m->insert.x, g.text_position.x);
        EXPECT_FALSE(m->background);
      }
    }
    EXPECT_EQ(lines, 4u) << fill;  // two extension lines, and the dimension line each side of its text
    EXPECT_EQ(solids, fill == 2 ? 3u : 2u);
    EXPECT_EQ(texts, 1u);
  }
}

// The block's text is in drawing-file form: a typed diameter sign written as its code, a
// percent sign before a code doubled, the code the diameter measurement brings kept single,
// a stacked tolerance and underline switches kept as the text has them.
TEST(DimensionBlock, TextInDrawingFileForm) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle tol = doc::standard_dim_style();
  tol.name = "Tol";
  tol.tolerance = true;
  tol.tol_plus = 0.1;
  tol.tol_minus = 0.2;
  d.dim_styles.push_back(tol);
  doc::Dimension aligned;
  aligned.kind.v = doc::DimKind::Aligned{};
  aligned.p14 = {10, 0, 0};
  aligned.defpt = aligned.text_mid = {5, 3, 0};
  doc::Dimension typed = aligned, toleranced = aligned, underlined = aligned;
  typed.text = "\xE2\x8C\x80<> 50%\xE2\x8C\x80 %%";
  toleranced.style = "Tol";
  underlined.text = "%%u<>\xE2\x8C\x80%%u";
  doc::Dimension diameter;
  diameter.kind.v = doc::DimKind::Diameter{};
  diameter.defpt = {-2, 0, 0};
  diameter.p15 = {2, 0, 0};
  struct Case {
    const doc::Dimension& dim;
    const char* contents;
  };
  for (const Case& c : {Case{typed, "%%c10.0000 50%%%%%c %%%%"}, Case{diameter, "%%c4.0000"},
                        Case{toleranced, "10.0000{\\H1.4286x;\\S+0.1000^-0.2000;}"},
                        Case{underlined, "%%u10.0000%%c%%u"}}) {
    std::vector<std::string> texts;
    for (const doc::Entity& e : dimension_block(d, c.dim, "0").entities)
      if (const auto* m = e.kind.get_if<doc::MText>()) texts.push_back(m->contents);
    EXPECT_EQ(texts, std::vector<std::string>{c.contents});
  }
}

TEST(ExplodeEntity, HelixToleranceAndAnnotativeTexts) {
  doc::Drawing d = doc::new_drawing();
  doc::Helix helix;
  helix.turns = 2;
  auto spline = explode_entity(d, {doc::Handle{1}, doc::Common{}, helix});
  ASSERT_TRUE(spline);
  ASSERT_EQ(spline->size(), 1u);
  EXPECT_EQ(spline->front().kind.get_if<doc::Spline>()->fit.size(), 17u);  // 8 per turn, both ends

  doc::Tolerance tol;
  tol.text = "{\\Fgdt;j}%%v0.1%%vA";
  auto frame = explode_entity(d, {doc::Handle{2}, doc::Common{}, tol});
  ASSERT_TRUE(frame);
  std::size_t lines = 0;
  std::vector<std::string> texts;
  for (const auto& e : *frame) {
    lines += e.kind.is<doc::Line>();
    if (const auto* t = e.kind.get_if<doc::Text>()) texts.push_back(t->value);
  }
  EXPECT_GT(lines, 4u);
  EXPECT_EQ(texts, (std::vector<std::string>{"0.1", "A"}));

  // An annotative MText at the current scale explodes from its copy at that scale.
  doc::AnnoScale half{"1:2", 1, 2};
  d.scales.push_back(half);
  doc::set_header_var(d.header, "CANNOSCALE", doc::HeaderValue{std::string("1:2")});
  doc::Common annotative;
  annotative.set_anno_scales({half});
  doc::MText m;
  m.contents = "a\\Pb\\P";
  m.height = 1;
  auto parts = explode_entity(d, {doc::Handle{3}, annotative, m});
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);  // the last paragraph break gives an empty text
  EXPECT_EQ(parts->back().kind.get_if<doc::Text>()->value, "");
  for (const auto& p : *parts) {
    EXPECT_TRUE(p.common.anno_scales().empty());
    EXPECT_NEAR(p.kind.get_if<doc::Text>()->height, 2, 1e-12);
  }
  EXPECT_FALSE(explode_entity(d, {doc::Handle{4}, annotative, doc::Text{}}));
}

TEST(ExplodeEntity, ThreeDPolylinesBecomeLinesKeepingHeightsAndTheClosingEdge) {
  const doc::Drawing d = doc::new_drawing();
  doc::Polyline3d p;
  p.points = {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}, {0, 3, 4}};
  auto open = explode_entity(d, {doc::Handle{1}, doc::Common{}, p});
  ASSERT_TRUE(open);
  ASSERT_EQ(open->size(), 3u);
  EXPECT_EQ(open->front().kind.get_if<doc::Line>()->b, (doc::Vec3{4, 0, 2}));
  p.closed = true;
  auto closed = explode_entity(d, {doc::Handle{2}, doc::Common{}, p});
  ASSERT_TRUE(closed);
  ASSERT_EQ(closed->size(), 4u);
  const doc::Line& back = *closed->back().kind.get_if<doc::Line>();
  EXPECT_EQ(back.a, (doc::Vec3{0, 3, 4}));
  EXPECT_EQ(back.b, (doc::Vec3{0, 0, 1}));
  p.points.resize(1);
  EXPECT_TRUE(explode_entity(d, {doc::Handle{3}, doc::Common{}, p})->empty());
}

TEST(ExplodeEntity, PolylineSegmentsBecomeArcsAndLinesWithTheSourcesProperties) {
  const doc::Drawing d = doc::new_drawing();
  doc::LwPolyline p;
  p.vertices = {{{0, 0}, 1.0}, {{2, 0}}, {{2, 3}}};  // a half circle, then a line
  doc::Common common;
  common.layer = "L1";
  common.color = doc::Color::index(3);
  auto pieces = explode_entity(d, {doc::Handle{7}, common, p});
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 2u);
  const doc::Arc* arc = (*pieces)[0].kind.get_if<doc::Arc>();
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->center.x, 1.0);
  EXPECT_NEAR(arc->center.y, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(arc->radius, 1.0);
  const doc::Line* line = (*pieces)[1].kind.get_if<doc::Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->a, (doc::Vec3{2, 0, 0}));
  EXPECT_EQ(line->b, (doc::Vec3{2, 3, 0}));
  for (const doc::Entity& e : *pieces) {
    EXPECT_EQ(e.handle, doc::Handle{0});
    EXPECT_EQ(e.common.layer, "L1");
    EXPECT_EQ(e.common.color, doc::Color::index(3));
  }
}

// Element lines keep their element's own colour and linetype, unless those defer to the
// multiline; caps keep the multiline's.
TEST(ExplodeEntity, MultilineElementsAndCaps) {
  doc::MLineStyle style = doc::standard_mline_style();
  style.elements[0].color = doc::Color::index(1);
  style.elements[0].linetype = "DASHED";
  style.elements[1].color = doc::Color::by_block();
  style.elements[1].linetype = " byblock ";
  style.start_caps = {true, true, false, geom::kPi / 2};
  style.end_caps = {};
  doc::Common common;
  common.color = doc::Color::index(3);
  doc::MLine ml = doc::new_mline(style, {{0, 0}, {10, 0}}, false, doc::MLineJustification::Zero, 1);
  auto parts = explode_entity(doc::new_drawing(), {doc::Handle{1}, common, ml});
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 4u);  // two element lines, the cap line and the cap arc
  EXPECT_EQ((*parts)[0].common.color, doc::Color::index(1));
  EXPECT_EQ((*parts)[0].common.linetype, "DASHED");
  EXPECT_EQ((*parts)[1].common.color, doc::Color::index(3));
  EXPECT_EQ((*parts)[1].common.linetype, common.linetype);
  EXPECT_TRUE((*parts)[2].kind.is<doc::Line>());
  const auto* arc = (*parts)[3].kind.get_if<doc::Arc>();
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->radius, 0.5, 1e-12);
  EXPECT_NEAR(arc->start, geom::kPi / 2, 1e-12);  // round the back of the start
  EXPECT_NEAR(arc->end, 3 * geom::kPi / 2, 1e-12);
}

}  // namespace
}  // namespace quodra::render
