// Array transforms, their copies and their preview.
#include "engine/modify/array_transforms.h"

#include <cmath>

#include "doc/entity/transform.h"
#include "engine/grips/transform_entities.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {
// Bounds two things in array_preview_geometry: the handles looked up and the geometries returned.
// Real copies have no such bound.
constexpr std::size_t kPreviewLimit = 2000;
}  // namespace

std::vector<geom::Affine2> rectangular_array_transforms(std::uint64_t rows, std::uint64_t columns, double dx, double dy) {
  std::vector<geom::Affine2> out;
  // Columns vary fastest: 2 rows by 3 columns with dx 5 and dy 7 give (5, 0), (10, 0), (0, 7), (5,
  // 7), (10, 7).
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t c = 0; c < columns; ++c)
      if (r != 0 || c != 0) out.push_back(geom::Affine2::translation(double(c) * dx, double(r) * dy));
  return out;
}

std::vector<geom::Affine2> polar_array_transforms(std::uint64_t first, std::uint64_t last, double step, bool rotate,
                                                  geom::Vec2 center, geom::Vec2 base) {
  std::vector<geom::Affine2> out;
  for (std::uint64_t i = first; i < last; ++i) {
    const double theta = double(i) * step;
    if (rotate) {
      out.push_back(geom::rotation_about_point(center, theta));
      continue;
    }
    const double c = std::cos(theta), s = std::sin(theta);
    // Only the base point is turned, and its displacement moves the whole item, so the items keep
    // their orientation. With centre (1, 1), base (3, 1) and θ = 90°, q is (2, 0), moved is (1, 3)
    // and the translation is (-2, 2).
    const geom::Vec2 q = base - center;
    const geom::Vec2 moved{q.x * c - q.y * s + center.x, q.x * s + q.y * c + center.y};
    out.push_back(geom::Affine2::translation(moved.x - base.x, moved.y - base.y));
  }
  return out;
}

std::expected<std::uint64_t, CommandError> copy_objects_for_each_transform(Session& session,
                                                                           const std::vector<doc::Handle>& handles,
                                                                           const std::vector<geom::Affine2>& transforms) {
  std::uint64_t count = 0;
  for (const geom::Affine2& t : transforms) {
    auto made = copy_entities_transformed(session, handles, t, true);
    // The running count is dropped here, so the caller learns the reason but not how many copies
    // were made.
    if (!made) return std::unexpected(made.error());
    count += made->size();
  }
  return count;
}

std::vector<doc::EntityKind> array_preview_geometry(const Session& session, const std::vector<doc::Handle>& handles,
                                                    const std::vector<geom::Affine2>& transforms) {
  std::vector<doc::EntityKind> out;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return out;
  std::vector<doc::EntityKind> kept;
  // The limit counts handles tried, not entities found: a handle that names nothing still uses up
  // a place.
  for (std::size_t i = 0; i < handles.size() && i < kPreviewLimit; ++i)
    if (const doc::SharedEntity* e = stored_entity_in_spaces(*doc->drawing, handles[i]); e && *e)
      kept.push_back((*e)->kind);
  if (kept.empty()) return out;
  for (const geom::Affine2& t : transforms)
    for (const doc::EntityKind& g : kept) {
      // The cut can fall inside an item: 700 kept lines under four transforms give two whole items
      // and 600 lines of the third.
      if (out.size() >= kPreviewLimit) return out;
      // Each copy starts from the kept original, so the transforms never accumulate.
      doc::EntityKind copy = g;
      doc::transform_entity(copy, t);
      out.push_back(std::move(copy));
    }
  return out;
}

}  // namespace quodra::engine
