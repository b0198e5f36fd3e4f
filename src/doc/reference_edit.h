// The state of an open in-place reference edit, which the drawing holds while the
// reference-editing commands run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::doc {

/// How a working object came into a reference edit: a copy of a block entity placed in
/// the drawing, an object of the drawing that joined, or one drawn during the edit.
inline constexpr std::uint64_t kPlacedJoined = 0;
inline constexpr std::uint64_t kPlacedCopy = 1;
inline constexpr std::uint64_t kPlacedDrawn = 2;

struct ReferenceEdit {
  std::string block_name;
  /// Per working object: a flag word (kPlaced...), a source handle (of the block entity a
  /// copy stands for, else 0) and the working handle.
  std::vector<std::array<std::uint64_t, 3>> placed;
  /// Per working entity: its handle, then the handle it stands for.
  std::vector<std::array<std::uint64_t, 2>> originals;
  std::vector<Handle> working_set;
  Handle reference;
  bool reference_visible = true;  // as it was when the edit began
  std::vector<Entity> saved_entities;
  std::optional<std::string> xref_path;
  geom::Affine2 transform;
  std::uint8_t fade = 50;
  friend bool operator==(const ReferenceEdit&, const ReferenceEdit&) = default;
};

/// An independent copy (every text and list duplicated).
inline ReferenceEdit clone_reference_edit(const ReferenceEdit& r) { return r; }

}  // namespace quodra::doc
