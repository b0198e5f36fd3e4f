// Entity kinds as the constraint system sees them.
#include "constraints/entity_kinds.h"

namespace quodra::constraints {

// Holds two stateless lookups over the entity kind tag: a fixed list of the kinds constraints
// accept, and a display name for messages.
bool is_constrainable(doc::KindTag t) {
  using T = doc::KindTag;
  return t == T::Line || t == T::Point || t == T::Circle || t == T::Arc || t == T::Ellipse || t == T::LwPolyline ||
         t == T::Spline || t == T::Insert;
}

std::string entity_type_name(doc::KindTag t) {
  // The tag's numeric value is the position in this table, so the names must stand in the order of
  // the KindTag enumerators; a kind inserted in the middle needs its name at the same place.
  static constexpr const char* kNames[] = {
      "Line", "Point", "Circle", "Arc", "Ellipse", "Polyline", "3D Polyline", "Spline", "Helix", "Ray", "Xline",
      "Text", "MText", "Attribute Definition", "Block Reference", "Dimension", "MLine", "Leader", "Multileader",
      "Hatch", "2D Solid", "Trace", "3D Face", "Region", "Viewport", "Raster Image", "Wipeout", "Table",
      "Tolerance", "Proxy"};
  return kNames[static_cast<std::size_t>(t)];
}

}  // namespace quodra::constraints
