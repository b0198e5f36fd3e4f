// Which entity kinds constraints can bind, and the names messages give entity kinds.
#pragma once

#include <string>

#include "doc/entity/entity.h"

namespace quodra::constraints {

/// Line, Point, Circle, Arc, Ellipse, LwPolyline, Spline and Insert.
bool is_constrainable(doc::KindTag t);
/// The display name of an entity's kind ("Line", "Block Reference", "Polyline" …).
std::string entity_type_name(doc::KindTag t);

}  // namespace quodra::constraints
