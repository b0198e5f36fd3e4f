// Exact equality of entity stores and entities: the records' own == compares every
// field (reals by IEEE equality, so a NaN anywhere makes a record unequal even to
// itself; texts byte for byte; lists in order).
#pragma once

#include "doc/entity_store.h"

namespace quodra::doc {

/// Same count and equal entities in draw order, however the chunks divide them.
bool entity_store_eq(const EntityStore& a, const EntityStore& b);

inline bool entity_eq(const Entity& a, const Entity& b) { return a == b; }

/// No oblique angle or jog-line point, no jog, no breaks, no inspection.
bool dim_marks_is_default(const DimMarks& m);

}  // namespace quodra::doc
