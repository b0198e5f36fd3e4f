// Entity kind names and the entity query filter.
#include "engine/names/entity_names.h"

#include <array>

#include "base/ascii.h"

namespace quodra::engine {

namespace {

// One row per kind, found by using the kind's tag as index, so a new kind needs its row at the
// same position. If rows are too few the array still compiles, and the last ones hold empty names.
struct KindNames {
  std::string_view display, dxf;
};

// In the order of the kinds.
constexpr std::array<KindNames, doc::kKindCount> kNames = {{
    {"Line", "LINE"},
    {"Point", "POINT"},
    {"Circle", "CIRCLE"},
    {"Arc", "ARC"},
    {"Ellipse", "ELLIPSE"},
    {"Polyline", "LWPOLYLINE"},
    {"3D Polyline", "POLYLINE"},
    {"Spline", "SPLINE"},
    {"Helix", "HELIX"},
    {"Ray", "RAY"},
    {"Xline", "XLINE"},
    {"Text", "TEXT"},
    {"MText", "MTEXT"},
    {"Attribute Definition", "ATTDEF"},
    {"Block Reference", "INSERT"},
    {"Dimension", "DIMENSION"},
    {"MLine", "MLINE"},
    {"Leader", "LEADER"},
    {"Multileader", "MULTILEADER"},
    {"Hatch", "HATCH"},
    {"2D Solid", "SOLID"},
    {"Trace", "TRACE"},
    {"3D Face", "3DFACE"},
    {"Region", "REGION"},
    {"Viewport", "VIEWPORT"},
    {"Raster Image", "IMAGE"},
    {"Wipeout", "WIPEOUT"},
    {"Table", "ACAD_TABLE"},
    {"Tolerance", "TOLERANCE"},
    {"Proxy", ""},
}};

}  // namespace

std::string_view entity_display_name(const doc::EntityKind& kind) {
  return kNames[static_cast<std::size_t>(kind.tag())].display;
}

std::string_view entity_dxf_name(const doc::EntityKind& kind) {
  // An Unknown entity answers with the type name it carries itself; the table is not consulted.
  if (const doc::Unknown* u = kind.get_if<doc::Unknown>()) return u->dxf_type;
  return kNames[static_cast<std::size_t>(kind.tag())].dxf;
}

// Criteria that are not set let everything pass, and those that are set must all hold. The
// filter's type and layer must already be lower case, since only the entity's side is folded here.
bool entity_query_matches(const EntityQueryFilter& f, const doc::Entity& e) {
  if (f.selected && !f.selected->contains(e.handle)) return false;
  // Either name may match, so "polyline" finds both the Polyline, by display name, and the 3D
  // Polyline, by DXF name.
  if (f.type && base::ascii_to_lower(entity_display_name(e.kind)) != *f.type &&
      base::ascii_to_lower(entity_dxf_name(e.kind)) != *f.type)
    return false;
  if (f.layer && base::ascii_to_lower(e.common.layer) != *f.layer) return false;
  // A window without a test function matches nothing.
  if (f.window && !(f.window->test && f.window->test(e, f.window->min, f.window->max, f.window->crossing))) return false;
  return true;
}

}  // namespace quodra::engine
