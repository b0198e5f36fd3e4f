// The loose form under which names typed by people and agents are matched: "Line
// Weight", "line_weight" and "LINE-WEIGHT" are one key.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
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

/// From `next` on, the first of the keys (an arguments object's keys in key order) that is
/// neither a handle selector ("handle", "handles") nor among the known keys, compared
/// exactly; `next` moves past it. None once the keys run out. The known keys are a set with
/// `contains` or a plain list.
template <class Keys, class Known>
std::optional<std::string_view> extra_argument_key(const Keys& keys, std::size_t& next, const Known& known) {
  auto is_known = [&](std::string_view key) {
    if constexpr (requires { known.contains(key); }) return known.contains(key);
    else return std::find(std::begin(known), std::end(known), key) != std::end(known);
  };
  while (next < std::size(keys)) {
    const std::string_view key = keys[next++];
    if (key != "handle" && key != "handles" && !is_known(key)) return key;
  }
  return std::nullopt;
}

}  // namespace quodra::engine
