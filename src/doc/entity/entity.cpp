// Entity kind names and the copy-on-write door of shared entity records.
#include "doc/entity/entity.h"

#include <array>
#include <atomic>

#include "doc/entity/record_pool.h"

namespace quodra::doc {

std::string_view kind_type_name(KindTag tag) {
  static constexpr std::array<std::string_view, kKindCount> names = {
      "line",      "point",     "circle",   "arc",      "ellipse",  "lwPolyline", "polyline3d", "spline",
      "helix",     "ray",       "xLine",    "text",     "mText",    "attDef",     "insert",     "dimension",
      "mLine",     "leader",    "mLeader",  "hatch",    "solid",    "trace",      "face3d",     "region",
      "viewport",  "image",     "wipeout",  "table",    "tolerance", "unknown",
  };
  return names.at(static_cast<std::size_t>(tag));
}

// Records are created non-const so that entity_make_mut may write to a unique one.
SharedEntity make_shared_entity(Entity e) { return new_entity_record(std::move(e)); }

Entity& entity_make_mut(SharedEntity& holder) {
  // use_count() is a relaxed load. When it reads 1 no other holder exists and none can
  // appear (a copy needs a reference to copy from); the fence orders our writes after
  // every other thread's release of its reference.
  if (holder.use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
  } else {
    holder = new_entity_record(*holder);
  }
  // Every record was created non-const (new_entity_record); only the view is const.
  return const_cast<Entity&>(*holder);
}

}  // namespace quodra::doc
