// The catalog of every family, as the programs install it.
#include "engine/cmd/families.h"

#include "engine/cmd/catalog_lists.h"

namespace quodra::engine {

namespace {

constexpr bool every_library(std::string_view) { return true; }

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> all_command_specs() { return catalog_lists<&every_library>(); }

void install_command_families() { install_catalog<&every_library>(); }

}  // namespace quodra::engine
