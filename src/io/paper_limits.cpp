// Paper-space limits from the current layout's sheet.
#include "io/paper_limits.h"

#include <algorithm>
#include <variant>

#include "doc/header_vars.h"
#include "render/paper_sizes.h"

namespace quodra::io {

std::optional<std::pair<geom::Vec2, geom::Vec2>> implied_paper_limits(const doc::Drawing& d) {
  if (d.layouts.empty()) return std::nullopt;
  // The empty case has returned above, so there is an element to point at. It stays the choice
  // when the current layout's name matches nothing.
  const doc::DrawingLayout* layout = &*std::min_element(
      d.layouts.begin(), d.layouts.end(), [](const auto& a, const auto& b) { return a.tab_order < b.tab_order; });
  if (d.current_layout)
    for (const doc::DrawingLayout& l : d.layouts)
      if (l.name == *d.current_layout) layout = &l;
  const std::optional<render::SheetInfo> sheet = render::layout_sheet_size(d, layout->name);
  if (!sheet) return std::nullopt;
  return std::pair{geom::Vec2{0, 0}, sheet->size};
}

void drop_implied_paper_limits(doc::Drawing& d) {
  const auto implied = implied_paper_limits(d);
  if (!implied) return;
  // Compares exactly, z included: a limit that is absent, of another type or off by the last bit
  // counts as the drawing's own.
  auto holds = [&](const char* name, geom::Vec2 p) {
    const doc::HeaderValue* v = doc::header_var(d.header, name);
    const geom::Vec3* q = v ? std::get_if<geom::Vec3>(v) : nullptr;
    return q && q->x == p.x && q->y == p.y && q->z == 0;
  };
  if (!holds("PLIMMIN", implied->first) || !holds("PLIMMAX", implied->second)) return;
  // Both are erased or neither, since a pair with one edited corner must survive whole.
  d.header.erase("PLIMMIN");
  d.header.erase("PLIMMAX");
}

}  // namespace quodra::io
