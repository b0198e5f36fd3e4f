// The associative objects of a drawing (dimensions with attached points, associative
// hatches) with the objects each hangs on. They are found chunk by chunk and kept per
// chunk in a process-wide cache, so that the walks run after every edit look through
// only the chunks the edit made: a chunk where the last walk saw it costs one comparison,
// another one look-up.
#pragma once

#include <vector>

#include "doc/entity_store.h"

namespace quodra::doc {
struct Drawing;
}  // namespace quodra::doc

namespace quodra::engine {

struct AssociativeObject {
  doc::Handle handle;
  bool hatch = false;                ///< an associative hatch; else a dimension with attached points
  std::vector<doc::Handle> sources;  ///< loop objects, or referenced objects and their crossing partners
  friend bool operator==(const AssociativeObject&, const AssociativeObject&) = default;
};

/// The associative objects of one chunk, in its order.
std::vector<AssociativeObject> chunk_associative_objects(const doc::EntityChunk& chunk);

/// Keeps what `chunk_associative_objects` found in a chunk just written, for the walks
/// that follow. The cache holds the chunk, so the chunk is never changed in place
/// while its entry stands.
void remember_associative_objects(doc::SharedChunk chunk, std::vector<AssociativeObject> objects);

/// The associative objects of model space, then of each layout's paper space, in draw
/// order. Afterwards the cache holds the chunks of this drawing only.
std::vector<AssociativeObject> associative_objects(const doc::Drawing& drawing);

}  // namespace quodra::engine
