// Where entity records are made: a pool of blocks of one size, which keeps a drawing of
// millions of entities cheap to build.
#pragma once

#include <cstddef>
#include <memory>

#include "doc/entity/entity.h"

namespace quodra::doc {

/// A new writable record holding e, as make_shared_entity makes them.
std::shared_ptr<Entity> new_entity_record(Entity e);

/// The bytes of the pool's blocks, each holding one record.
std::size_t entity_record_block_bytes();

}  // namespace quodra::doc
