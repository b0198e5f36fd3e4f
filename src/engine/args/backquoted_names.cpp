/*
 * Builds a short list of quoted names, bounding both how many are taken and how long each one is.
 */
#include "engine/args/backquoted_names.h"

#include <algorithm>

#include "base/utf8.h"

namespace quodra::engine {

std::vector<std::string> backquoted_names(std::span<const std::string> names, std::size_t limit) {
  constexpr std::size_t kMaxChars = 40;
  std::vector<std::string> out;
  out.reserve(std::min(limit, names.size()));
  // first() needs a count within the span, hence the min.
  for (const std::string& name : names.first(std::min(limit, names.size())))
    out.push_back("`" + std::string(base::first_chars(name, kMaxChars)) + "`");
  return out;
}

}  // namespace quodra::engine
