// Plain-dash linetypes.
#include "doc/linetype.h"

namespace quodra::doc {

Linetype simple_linetype(std::string name, std::string description, const std::vector<double>& dashes) {
  Linetype lt{std::move(name), std::move(description), {}};
  lt.elements.reserve(dashes.size());
  for (double d : dashes) {
    LinetypeElement e;
    e.length = d;
    lt.elements.push_back(e);
  }
  return lt;
}

}  // namespace quodra::doc
