// The loose form under which names typed by people and agents are matched: "Line
// Weight", "line_weight" and "LINE-WEIGHT" are one key.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace quodra::engine {

/// The text without white space, '-' and '_', in full Unicode lower case.
std::string loose_key(std::string_view text);

/// The first (name, value) pair whose name's loose key equals the key (itself a loose key);
/// null when none does. Later pairs are not looked at.
template <class Pairs>
auto find_property_by_key(const Pairs& pairs, std::string_view key) -> decltype(&*std::begin(pairs)) {
  for (const auto& pair : pairs)
    if (loose_key(pair.first) == key) return &pair;
  return nullptr;
}

}  // namespace quodra::engine
