// Current properties from the header, and the derived drafting settings.
#include <gtest/gtest.h>

#include <numbers>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/current_properties.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Checks the header-driven properties and settings by writing variables into a fresh drawing and
// reading the results back. The helper fetches a writable header from the current document at each
// call, so a document must be open before it is used. Within a test the header values accumulate,
// so later checks run on top of earlier writes. The cases centre on limits and wrong types, where
// the fallbacks take over.
doc::HeaderMap& header_of(Session& s) { return doc::drawing_make_mut(s.current_document()->drawing).header; }

TEST(CurrentProperties, ReadFromTheHeaderWithFallbacks) {
  Session s = new_session();
  // These two checks must come before a drawing is opened: without one, the general properties
  // fall back to defaults, while those for a new entity report an error.
  EXPECT_EQ(current_properties(s), doc::default_common());
  EXPECT_EQ(new_entity_properties(s, doc::Line{}).error(), CommandError::no_active_document());
  new_drawing_document(s, false);

  struct ColorCase { std::int64_t v; doc::Color c; };
  // 0, 7 and 256 are the regular forms; 300 lies outside the index range and must leave the
  // default colour.
  for (ColorCase k : {ColorCase{0, doc::Color::by_block()}, {7, doc::Color::index(7)}, {256, doc::Color::by_layer()},
                      {300, doc::Color::by_layer()}}) {
    doc::set_header_var(header_of(s), "CECOLOR", k.v);
    EXPECT_EQ(current_properties(s).color, k.c) << k.v;
  }
  struct WeightCase { std::int64_t v; doc::Lineweight w; };
  // 211 is the last accepted weight and 212 the first refused. -1 is refused too, although its
  // neighbours -2 and -3 have meanings.
  for (WeightCase k : {WeightCase{-3, doc::Lineweight::default_weight()}, {-2, doc::Lineweight::by_block()},
                       {211, doc::Lineweight::mm100(211)}, {212, doc::Lineweight::by_layer()},
                       {-1, doc::Lineweight::by_layer()}}) {
    doc::set_header_var(header_of(s), "CELWEIGHT", k.v);
    EXPECT_EQ(current_properties(s).lineweight, k.w) << k.v;
  }
  // An integer is no layer name, so the default layer "0" stays.
  doc::set_header_var(header_of(s), "CLAYER", std::int64_t{5});
  EXPECT_EQ(current_properties(s).layer, "0");
  // A number stored as text is still read, while "abc" below falls back to 1.
  doc::set_header_var(header_of(s), "CELTSCALE", std::string("2.5"));
  EXPECT_EQ(current_properties(s).ltscale(), 2.5);
  doc::set_header_var(header_of(s), "CELTSCALE", std::string("abc"));
  EXPECT_EQ(current_properties(s).ltscale(), 1.0);

  doc::set_header_var(header_of(s), "THICKNESS", 3.0);
  doc::set_header_var(header_of(s), "CECOLOR_RGB", std::int64_t{0x102030});
  auto line = new_entity_properties(s, doc::Line{});
  // Stops the test here on failure, since the lines below dereference the result.
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->thickness(), 3.0);
  EXPECT_EQ(line->color, doc::Color::rgb(0x10, 0x20, 0x30));
  // The header still holds a thickness of 3, but text is not among the kinds that take it.
  EXPECT_EQ(new_entity_properties(s, doc::Text{})->thickness(), 0.0);
}

TEST(CurrentProperties, GridSettingsAndTemporaryOverrides) {
  Session s = new_session();
  new_drawing_document(s, false);
  // Both spacings get the same pair, to show that only the snap refuses a zero component.
  doc::set_header_var(header_of(s), "SNAPUNIT", geom::Vec3{0, 1, 0});
  doc::set_header_var(header_of(s), "GRIDUNIT", geom::Vec3{0, 1, 0});
  // Stored as an integer in degrees, it must still arrive as a real in radians.
  doc::set_header_var(header_of(s), "SNAPANG", std::int64_t{90});
  Settings g = drafting_grid_settings(s);
  EXPECT_EQ(g.snapunit, (geom::Vec2{0.5, 0.5}));  // a component not above 0 is refused
  EXPECT_EQ(g.gridunit, (geom::Vec2{0, 1}));      // while the grid takes it
  EXPECT_DOUBLE_EQ(g.snapang, std::numbers::pi / 2);

  s.temporary_override = {TempOverride::Ortho, 0};
  Settings e = effective_drafting_settings(s);
  EXPECT_TRUE(e.orthomode);
  EXPECT_FALSE(e.polarmode);
  // With the setting off, the override still stored in the session must have no effect, so ortho
  // reads as the session has it.
  s.settings.tempoverrides = false;
  EXPECT_FALSE(effective_drafting_settings(s).orthomode);
  s.settings.tempoverrides = true;
  s.temporary_override = {TempOverride::AllOff, 0};
  e = effective_drafting_settings(s);
  EXPECT_TRUE(e.osmode & 0x4000);
  EXPECT_FALSE(e.otrack || e.polarmode || e.snapmode);
  // The result is exactly 0x2: each call starts from the session's settings, so the bit set by the
  // previous override does not linger.
  s.temporary_override = {TempOverride::OneSnap, 0x2};
  EXPECT_EQ(effective_drafting_settings(s).osmode, 0x2u);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

// New annotative objects (by their style, block or HPANNOTATIVE) carry exactly the
// current annotation scale; others carry none.
TEST(CurrentProperties, AnnotationScaleOfNewObjects) {
  Session s = new_session();
  new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::TextStyle anno;
  anno.name = "Anno";
  anno.annotative = true;
  d.text_styles.push_back(anno);
  doc::DimStyle dim_anno;
  dim_anno.name = "DimAnno";
  dim_anno.annotative = true;
  d.dim_styles.push_back(dim_anno);
  d.scales.push_back({"1:50", 1.0, 50.0});
  doc::set_header_var(d.header, "CANNOSCALE", std::string("1:50"));

  doc::Text annotative_text;
  // The case differs from the style names "Anno" and "DimAnno" on purpose: styles must be found
  // regardless of case.
  annotative_text.style = "ANNO";
  doc::Dimension annotative_dim;
  annotative_dim.style = "dimanno";
  doc::Hatch hatch;
  struct Case { doc::EntityKind kind; bool annotative; };
  const Case cases[] = {{annotative_text, true}, {doc::Text{}, false}, {annotative_dim, true},
                        {doc::Dimension{}, false}, {doc::Line{}, false}, {hatch, false}};
  const doc::AnnoScale fifty{"1:50", 1.0, 50.0};
  for (const Case& c : cases) {
    auto common = new_entity_properties(s, c.kind);
    ASSERT_TRUE(common.has_value());
    if (c.annotative) {
      // Must stop on failure, because the next line reads the first element, which an empty list
      // lacks.
      ASSERT_EQ(common->anno_scales().size(), 1u) << int(c.kind.tag());
      EXPECT_EQ(common->anno_scales()[0], fifty);
    } else {
      EXPECT_TRUE(common->anno_scales().empty()) << int(c.kind.tag());
    }
  }
  // The same hatch carried no scale in the table above; only this header variable makes it
  // annotative now.
  doc::set_header_var(header_of(s), "HPANNOTATIVE", std::int64_t{1});
  EXPECT_EQ(new_entity_properties(s, hatch)->anno_scales().size(), 1u);
  // A current scale that names no scale of the drawing falls back to 1:1.
  doc::set_header_var(header_of(s), "CANNOSCALE", std::string("1:7"));
  auto text = new_entity_properties(s, annotative_text);
  ASSERT_EQ(text->anno_scales().size(), 1u);
  EXPECT_EQ(text->anno_scales()[0], (doc::AnnoScale{"1:1", 1.0, 1.0}));
}

}  // namespace
}  // namespace quodra::engine
