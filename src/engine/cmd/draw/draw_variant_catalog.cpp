// Catalog list of the alternative draw constructions.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> draw_variant_specs() { return {}; }

}  // namespace quodra::engine
