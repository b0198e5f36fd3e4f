/*
 * Turns array parameters into item positions and checks that an array block still holds those
 * items. One loop, for_each_array_item, fixes both the geometry and the order, and
 * array_item_offsets collects its output once the parameters prove valid. sync_array_from_block
 * relies on that order to pair the n-th entity of the block with the n-th item, so a change to the
 * loop order would break the match with existing blocks. associative_array_of runs this check for
 * the block that a reference shows.
 */
#include "doc/array_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::doc {

namespace {

constexpr double kArrayDegree = std::numbers::pi / 180;

// Compares in radians with a tolerance of 1e-9 and accepts either sign. Only one turn counts as
// full; 720 degrees does not.
bool fills_full_circle(double fill_degrees) { return std::fabs(std::fabs(fill_degrees) - 360.0) * kArrayDegree < 1e-9; }

geom::Vec2 turned_by(geom::Vec2 v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Items per level of valid parameters.
std::uint64_t items_per_level(const ArrayParams& p) {
  if (const auto* r = std::get_if<RectArray>(&p.kind)) return std::uint64_t(r->cols) * r->rows;
  const auto& q = std::get<PolarArray>(p.kind);
  return std::uint64_t(q.items) * q.rows;
}

}  // namespace

std::uint64_t array_item_count(const ArrayParams& p) {
  std::uint64_t r = 0;
  // Two 32-bit counts cannot overflow 64 bits, but the product with the levels can, so that step
  // is checked.
  return __builtin_mul_overflow(items_per_level(p), std::uint64_t(p.levels), &r) ? std::numeric_limits<std::uint64_t>::max()
                                                                                 : r;
}

void for_each_array_item(const ArrayParams& p, std::uint32_t levels, const std::function<void(const ArrayItem&)>& f) {
  // A caller may ask for fewer levels than the array has, but never gets more.
  levels = std::min(levels, p.levels);
  if (const auto* r = std::get_if<RectArray>(&p.kind)) {
    for (std::uint32_t k = 0; k < levels; ++k)
      for (std::uint32_t j = 0; j < r->rows; ++j)
        for (std::uint32_t i = 0; i < r->cols; ++i)
          f(ArrayItem{i, j, k, turned_by({i * r->col_spacing, j * r->row_spacing}, r->axis_angle),
                      j * r->row_elevation + k * p.level_spacing, 0.0});
    return;
  }
  const auto& q = std::get<PolarArray>(p.kind);
  const geom::Vec2 t = q.center;
  // On a full circle the last item must not land on the first, so the fill is divided by the item
  // count: 4 items over 360° stand 90° apart. An open arc has items at both ends: 4 items over 90°
  // stand 30° apart.
  const std::uint64_t d = fills_full_circle(q.fill) ? q.items : (q.items == 0 ? 0 : q.items - 1);
  const double step = q.fill * kArrayDegree / double(std::max<std::uint64_t>(d, 1));
  const double r = std::hypot(t.x, t.y);
  // u points from the center to the base point, so further rows grow outwards. With the base point
  // on the center there is no such direction, and the x axis is used.
  const geom::Vec2 u = r > 1e-9 ? geom::Vec2{-t.x / r, -t.y / r} : geom::Vec2{1, 0};
  for (std::uint32_t k = 0; k < levels; ++k)
    for (std::uint32_t j = 0; j < q.rows; ++j)
      for (std::uint32_t i = 0; i < q.items; ++i) {
        const double a = i * step + 0.0;  // + 0.0: item 0 of a clockwise fill stands at 0, not -0
        // The arm runs from the center to the item. With center (10, 0) and row spacing 5, row 1
        // has arm (-15, 0), so its item 0 stands at offset (-5, 0).
        const geom::Vec2 arm{-t.x + j * q.row_spacing * u.x, -t.y + j * q.row_spacing * u.y};
        const geom::Vec2 turned = turned_by(arm, a);
        // A fill the other way round turns the items clockwise: their rotations are the item
        // angles themselves, so a −90° fill stores −30°, −60°, −90° rather than folding them.
        f(ArrayItem{i, j, k, {t.x + turned.x, t.y + turned.y}, j * q.row_elevation + k * p.level_spacing,
                    q.rotate ? a : 0.0});
      }
}

std::vector<ArrayItem> array_item_offsets(const ArrayParams& p) {
  std::vector<ArrayItem> out;
  // Must come before the reserve below, since only valid parameters keep the count within
  // kMaxArrayItems.
  if (!array_params_valid(p)) return out;
  out.reserve(std::size_t(array_item_count(p)));
  for_each_array_item(p, p.levels, [&](const ArrayItem& it) { out.push_back(it); });
  return out;
}

geom::Affine2 array_item_affine(const ArrayItem& item) {
  // The offset is added after the rotation, so it is not itself rotated.
  geom::Affine2 t = geom::rotation_about_point({0, 0}, item.rotation);
  t.e += item.offset.x;
  t.f += item.offset.y;
  return t;
}

bool sync_array_from_block(ArrayParams& p, const EntityStore& block_entities) {
  if (!array_params_valid(p) || block_entities.count() != array_item_count(p)) return false;
  const std::vector<ArrayItem> items = array_item_offsets(p);
  std::size_t k = 0;
  std::optional<std::string> source;
  bool ok = true;
  block_entities.for_each([&](const Entity& e) {
    if (!ok || k >= items.size()) return;
    const ArrayItem& it = items[k++];
    const auto* ins = e.kind.get_if<Insert>();
    if (!ins) {
      ok = false;
      return;
    }
    ReplacedItem* replaced = nullptr;
    // Runs on without a break so that the last entry for a position wins, as in array_item_block.
    for (ReplacedItem& r : p.replaced)
      if (r.i == it.i && r.j == it.j && r.level == it.level) replaced = &r;
    if (replaced) replaced->block = ins->block;
    else if (!source) source = ins->block;
    else ok = base::ascii_iequal(*source, ins->block);
  });
  if (!ok || k != items.size()) return false;
  // When every item is replaced, no reference shows the source, and the stored name stays.
  if (source) p.source = *source;
  return true;
}

std::optional<ArrayParams> associative_array_of(const Drawing& d, const Entity& e) {
  const auto* ins = e.kind.get_if<Insert>();
  if (!ins) return std::nullopt;
  SharedBlock b = block_by_name(d, ins->block);
  if (!b || !b->array) return std::nullopt;
  // Works on a copy because the sync rewrites names, possibly before it fails; the shared
  // definition stays unchanged.
  ArrayParams p = *b->array;
  if (!sync_array_from_block(p, b->entities)) return std::nullopt;
  return p;
}

}  // namespace quodra::doc
