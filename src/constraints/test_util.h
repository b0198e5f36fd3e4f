// Drawing builders the constraint tests share.
#pragma once

#include <utility>

#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints::testing {

// The entity must be one the drawing accepts, since the result is dereferenced unchecked.
inline doc::Handle add(doc::Drawing& d, doc::EntityKind k) {
  return *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(k));
}
// Lies at z = 0; the argument order decides which point `start` and `end` name.
inline doc::Handle line(doc::Drawing& d, double x0, double y0, double x1, double y1) {
  return add(d, doc::Line{{x0, y0, 0}, {x1, y1, 0}});
}
// `h` must name a Line in `d`; the reference points into the drawing's entity, so read it before
// editing.
inline const doc::Line& line_of(const doc::Drawing& d, doc::Handle h) {
  return *(*doc::entity_by_handle(d, h))->kind.get_if<doc::Line>();
}
inline doc::GeomRef whole(doc::Handle h) { return {h, {doc::Sub::Whole{}}}; }
inline doc::GeomRef start(doc::Handle h) { return {h, {doc::Sub::Start{}}}; }
inline doc::GeomRef end(doc::Handle h) { return {h, {doc::Sub::End{}}}; }

}  // namespace quodra::constraints::testing
