// Where entity records are made: a pool of blocks of one size, which keeps a drawing of
// millions of entities cheap to build.
#pragma once

#include <memory>

#include "doc/entity/entity.h"

namespace quodra::doc {

/// A new writable record holding e, as make_shared_entity makes them.
std::shared_ptr<Entity> new_entity_record(Entity e);

}  // namespace quodra::doc
