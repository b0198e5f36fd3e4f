// Entity kind names and the entity query filter.
#include "engine/forms/entity_names.h"

#include <array>

#include "base/ascii.h"

namespace quodra::engine {

// Looks up the two names of an entity kind by its tag and tests an entity against a query. Both
// name tables are indexed by the tag, so their entries must stay in kind order. The query filter
// uses both names and tries its conditions one after another, leaving at the first that fails.
const std::array<std::string_view, doc::kKindCount> ENTITY_TYPE_NAMES = {
    "Line",    "Point",  "Circle",        "Arc",       "Ellipse", "Polyline",  "3D Polyline", "Spline",
    "Helix",   "Ray",    "Xline",         "Text",      "MText",   "Attribute Definition", "Block Reference",
    "Dimension", "MLine", "Leader",       "Multileader", "Hatch", "2D Solid",  "Trace",       "3D Face",
    "Region",  "Viewport", "Raster Image", "Wipeout",  "Table",   "Tolerance", "Proxy",
};

namespace {

// DXF type names in the order of the kinds (an Unknown entity keeps its own).
constexpr std::array<std::string_view, doc::kKindCount> kDxfNames = {
    "LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "HELIX", "RAY",
    "XLINE", "TEXT", "MTEXT", "ATTDEF", "INSERT", "DIMENSION", "MLINE", "LEADER", "MULTILEADER",
    "HATCH", "SOLID", "TRACE", "3DFACE", "REGION", "VIEWPORT", "IMAGE", "WIPEOUT", "ACAD_TABLE",
    "TOLERANCE", "",
};

}  // namespace

std::string_view entity_display_name(const doc::EntityKind& kind) {
  return ENTITY_TYPE_NAMES[static_cast<std::size_t>(kind.tag())];
}

std::string_view entity_dxf_name(const doc::EntityKind& kind) {
  // An Unknown carries its own type name, so it must be caught before the table lookup. The view
  // points into the entity and lives no longer than it.
  if (const doc::Unknown* u = kind.get_if<doc::Unknown>()) return u->dxf_type;
  return kDxfNames[static_cast<std::size_t>(kind.tag())];
}

bool entity_query_matches(const EntityQueryFilter& f, const doc::Entity& e) {
  // A selection that is present but empty rejects every entity; only an absent one lets all pass.
  if (f.selected && !f.selected->contains(e.handle)) return false;
  // Either name is enough: "polyline" finds an LwPolyline by its display name and a Polyline3d by
  // its DXF name.
  if (f.type && base::ascii_to_lower(entity_display_name(e.kind)) != *f.type &&
      base::ascii_to_lower(entity_dxf_name(e.kind)) != *f.type)
    return false;
  if (f.layer && base::ascii_to_lower(e.common.layer) != *f.layer) return false;
  // A window without a test function matches nothing. The call comes last, so it runs only for
  // entities that passed the other conditions.
  if (f.window && !(f.window->test && f.window->test(e, f.window->min, f.window->max, f.window->crossing))) return false;
  return true;
}

}  // namespace quodra::engine
