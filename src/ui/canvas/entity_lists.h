// Display lists of chosen entities rather than of a whole view: a command's preview
// geometry, the highlighted selection, entities shown in previews; and the selection's
// list kept between frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "doc/drawing.h"
#include "render/display_list.h"
#include "render/render_options.h"
#include "ui/canvas/handle_positions.h"

namespace quodra::engine {
struct DocumentSlot;
}

namespace quodra::ui {

/// Each entity is drawn at the top level of the drawing (identity transform, ByBlock as
/// colour 7 and Continuous). A set that holds a point uses the drawing's point style.
render::DisplayList render_entity_slice(const doc::Drawing& drawing, std::span<const doc::Entity> entities,
                                        const render::RenderOptions& options);
/// Handles looked up in model space, then in each layout in order; missing ones skipped.
render::DisplayList render_entities_by_handle(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                              const render::RenderOptions& options);
/// Handles looked up in model space only.
render::DisplayList render_model_entities_by_handle(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                                    const render::RenderOptions& options);
render::DisplayList render_store_entities(const doc::Drawing& drawing, const doc::EntityStore& store,
                                          const render::RenderOptions& options);

/// The selection's display list, rebuilt only when the selection (in order), the
/// document, its revision or the zoom level by powers of two changes.
struct SelectionListCache {
  bool valid = false;
  std::uint64_t key = 0;
  render::DisplayList list;
  std::uint64_t generation = 0;
};

/// ⌊log2(1 / scale)⌋ for a scale in points per drawing unit (NaN gives 0; clamped to
/// the 32-bit range): lists built at one level serve every zoom within it.
std::int32_t zoom_level(double scale);
/// ⌊log2(max(value, 1e-300))⌋ with the same rules.
std::int32_t floor_log2_level(double value);

/// The indices of the list's primitives drawn for these entities, in the handles' order
/// (each entity once, at its first place; its own primitives in draw order). The cache
/// keeps the list's index by handle while `list_key` (the list's serial) stays.
std::vector<std::size_t> primitive_indices_of(HandlePositionCache& cache, const render::DisplayList& list,
                                              std::span<const doc::Handle> handles, std::uint64_t list_key);
/// The indices of the list's primitives drawn for these entities, in draw order. The
/// cache keeps the list's index by handle while `list_key` (the list's serial) stays.
std::vector<std::size_t> primitives_of_entities(const render::DisplayList& list, std::span<const doc::Handle> handles,
                                                HandlePositionCache& cache, std::uint64_t list_key);

/// Options for the running command's previews at a view scale (points per drawing
/// unit): curves to half a point, a pixel size of two points.
render::RenderOptions preview_render_options(double scale);

void rebuild_selection_display_list(SelectionListCache& cache, const engine::DocumentSlot& slot,
                                    std::span<const doc::Handle> handles, double scale);

}  // namespace quodra::ui
