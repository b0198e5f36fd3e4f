// A family's test program drives its own family's commands and those of the few families
// its tests use, through the catalog, as the programs do. It installs the catalog the
// programs have, restricted to the libraries it links, and their hooks, before any test
// makes a session. The build names those libraries in QUODRA_LINKED_LIBRARIES, separated
// by commas.
#include <string_view>

#include "engine/cmd/catalog_lists.h"

namespace {

constexpr bool linked(std::string_view library) {
  std::string_view names = QUODRA_LINKED_LIBRARIES;
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    if (names.substr(0, comma) == library) return true;
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
  }
  return false;
}

[[maybe_unused]] const bool installed = (quodra::engine::install_catalog<&linked>(), true);

}  // namespace
