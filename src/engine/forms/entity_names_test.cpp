// Entity type names and the entity query filter.
#include <gtest/gtest.h>

#include "base/ascii.h"
#include "engine/forms/entity_names.h"

namespace quodra::engine {
namespace {

// Checks the name lookups and the query filter on small entities that all have handle 1. One
// helper builds an entity on a given layer, the other lower-cases a type name before filtering,
// because the filter expects its text in lower case. The tests then set one condition at a time,
// so each result depends on that condition alone.
doc::Entity entity_on(doc::EntityKind kind, std::string layer = "0") {
  doc::Entity e{doc::Handle{1}, doc::default_common(), std::move(kind)};
  e.common.layer = std::move(layer);
  return e;
}

bool type_matches(const char* type, const doc::Entity& e) {
  EntityQueryFilter f;
  f.type = base::ascii_to_lower(type);
  return entity_query_matches(f, e);
}

TEST(EntityNames, TablesAndTypeFilter) {
  EXPECT_EQ(entity_display_name(doc::Insert{}), "Block Reference");
  EXPECT_EQ(entity_dxf_name(doc::Table{}), "ACAD_TABLE");
  EXPECT_EQ(entity_display_name(doc::Tolerance{}), "Tolerance");
  doc::Unknown proxy{"ACAD_PROXY_ENTITY", {}};
  EXPECT_EQ(entity_display_name(proxy), "Proxy");
  EXPECT_EQ(entity_dxf_name(proxy), "ACAD_PROXY_ENTITY");

  const doc::Entity ins = entity_on(doc::Insert{}), lw = entity_on(doc::LwPolyline{}),
                    p3 = entity_on(doc::Polyline3d{});
  for (const char* t : {"Block Reference", "INSERT", "block reference", "insert"}) EXPECT_TRUE(type_matches(t, ins)) << t;
  // Both polyline kinds answer to this word, each through a different one of its two names; the
  // next lines separate them with names that only one of them has.
  EXPECT_TRUE(type_matches("POLYLINE", lw));
  EXPECT_TRUE(type_matches("POLYLINE", p3));
  EXPECT_TRUE(type_matches("LWPOLYLINE", lw));
  EXPECT_FALSE(type_matches("LWPOLYLINE", p3));
  EXPECT_FALSE(type_matches("3D Polyline", lw));
  EXPECT_TRUE(type_matches("2D Solid", entity_on(doc::Solid{})));
  EXPECT_TRUE(type_matches("SOLID", entity_on(doc::Solid{})));
  EXPECT_TRUE(type_matches("proxy", entity_on(proxy)));
  EXPECT_TRUE(type_matches("ACAD_PROXY_ENTITY", entity_on(proxy)));
  EXPECT_TRUE(type_matches("", entity_on(doc::Unknown{})));
  // Names are compared whole: a prefix, a plural or a wildcard does not match.
  for (const char* t : {"Lines", "Lin", "Li*"}) EXPECT_FALSE(type_matches(t, entity_on(doc::Line{}))) << t;
}

TEST(EntityNames, LayerSelectionAndWindow) {
  EntityQueryFilter f;
  f.layer = "walls";
  EXPECT_TRUE(entity_query_matches(f, entity_on(doc::Line{}, "WALLS")));
  // Lower-casing changes ASCII letters only, so the two-byte letter keeps its bytes and c3 a4
  // differs from c3 84.
  f.layer = "\xc3\xa4walls";  // ä is compared as it is
  EXPECT_FALSE(entity_query_matches(f, entity_on(doc::Line{}, "\xc3\x84WALLS")));

  EntityQueryFilter sel;
  // Makes the selection present but empty, which must reject the entity.
  sel.selected.emplace();
  EXPECT_FALSE(entity_query_matches(sel, entity_on(doc::Line{})));
  // Handle 1 is the one entity_on gives to its entities.
  sel.selected->insert(doc::Handle{1});
  EXPECT_TRUE(entity_query_matches(sel, entity_on(doc::Line{})));

  EntityQueryFilter w;
  w.window = EntityQueryWindow{{0, 0}, {1, 1}, false, [](const doc::Entity&, geom::Vec2, geom::Vec2, bool crossing) {
                                 return crossing;  // a text partly inside the window
                               }};
  EXPECT_FALSE(entity_query_matches(w, entity_on(doc::Text{})));
  w.window->crossing = true;
  EXPECT_TRUE(entity_query_matches(w, entity_on(doc::Text{})));
}

}  // namespace
}  // namespace quodra::engine
