// The entity that a handle names in any space of a drawing, for the reader and the
// writer where they follow references from one entity to another.
#pragma once

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"

namespace quodra::io {

/// Model space first, then the layouts in order; null when no space holds the handle.
inline const doc::Entity* find_in_spaces(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? e->get() : nullptr;
}

}  // namespace quodra::io
