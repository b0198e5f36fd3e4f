#include "doc/record_equality.h"

namespace quodra::doc {

bool entity_store_eq(const EntityStore& a, const EntityStore& b) {
  if (a.count() != b.count()) return false;
  // Two cursors at the same pace; chunks are never empty, but pass over any that is.
  const auto& ca = a.chunks();
  const auto& cb = b.chunks();
  std::size_t ia = 0, ja = 0, ib = 0, jb = 0;
  for (;;) {
    while (ia < ca.size() && ja >= ca[ia]->entities.size()) ++ia, ja = 0;
    while (ib < cb.size() && jb >= cb[ib]->entities.size()) ++ib, jb = 0;
    if (ia == ca.size() || ib == cb.size()) return true;
    if (!(*ca[ia]->entities[ja] == *cb[ib]->entities[jb])) return false;
    ++ja, ++jb;
  }
}

bool dim_marks_is_default(const DimMarks& m) {
  return m == DimMarks{};
}

}  // namespace quodra::doc
