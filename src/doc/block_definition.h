// Block definitions: named, reusable sets of entities with their own store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/array_params.h"
#include "doc/constraint.h"
#include "doc/entity_store.h"
#include "geom/types.h"

namespace quodra::doc {

/// `anonymous` is true exactly when the name begins with '*'. Drawings hold block
/// definitions shared (SharedBlock); when the last holder lets one go, it releases its
/// name, then its store, then its other lists.
struct BlockDefinition {
  BlockDefinition() = default;
  BlockDefinition(const BlockDefinition&) = default;
  BlockDefinition(BlockDefinition&&) = default;
  BlockDefinition& operator=(const BlockDefinition&) = default;
  BlockDefinition& operator=(BlockDefinition&&) = default;
  ~BlockDefinition();

  std::string name;
  EntityStore entities;
  std::vector<Constraint> constraints;
  std::vector<Parameter> parameters;
  std::string description;
  std::optional<std::string> xref_path;
  std::optional<ArrayParams> array;
  geom::Vec3 base_point;
  bool annotative = false;
  bool overlay = false;
  bool anonymous = false;
  bool explodable = true;
  bool scale_uniformly = false;
  std::uint8_t xref_status = 0;  // 0 not loaded, 1 loaded, 2 unloaded, 3 not found, 4 unresolved
  std::uint8_t units = 0;        // INSUNITS code
};
using SharedBlock = std::shared_ptr<const BlockDefinition>;

/// An empty block of that name.
BlockDefinition new_block_definition(std::string name);

/// A copy of the definition: its name, base point, flags and properties, sharing the
/// entity records (their reference counts raised) rather than copying them.
BlockDefinition clone_block_definition_value(const BlockDefinition& block);

/// Copy-on-write door of a shared block definition.
BlockDefinition& make_block_unique(SharedBlock& holder);

/// Re-points the constraints of `block` from the entities of `source` to its own,
/// pairing entities by draw order; constraints with an unpaired reference are dropped.
void remap_constraint_refs(BlockDefinition& block, const BlockDefinition& source);

}  // namespace quodra::doc
