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

struct ReferenceEdit {
  std::string block_name;
  /// Per working object: a flag word (non-zero when the third word is the handle of a
  /// working entity placed in the drawing), a source handle and that working handle.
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
