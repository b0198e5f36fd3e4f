// Splitting lists of entries in two, order kept on both sides: the quick toggles that
// change what the drawing shows from the others, and keyed queues by one key.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quodra::ui {

/// The toggles of what is shown (exact, case-sensitive ids).
inline constexpr std::array<std::string_view, 5> kDisplayToggleIds = {"qpmode", "isodraft", "lwdisplay",
                                                                      "annovisible.toggle", "transparencydisplay"};
inline bool is_display_toggle(std::string_view id) {
  return std::find(kDisplayToggleIds.begin(), kDisplayToggleIds.end(), id) != kDisplayToggleIds.end();
}

/// Entries whose `key_of` equals `key`, then the others; the input is consumed.
template <class Entry, class Key, class KeyOf>
std::pair<std::vector<Entry>, std::vector<Entry>> partition_keyed_entries(std::vector<Entry> entries, const Key& key,
                                                                          KeyOf key_of) {
  std::pair<std::vector<Entry>, std::vector<Entry>> out;
  for (Entry& e : entries) (key_of(e) == key ? out.first : out.second).push_back(std::move(e));
  return out;
}

/// The display toggles, then the others, of entries whose first field is the command id
/// (a record's `id`, or a tuple's first element).
template <class Entry>
std::pair<std::vector<Entry>, std::vector<Entry>> split_display_toggles(std::vector<Entry> entries) {
  return partition_keyed_entries(std::move(entries), true, [](const Entry& e) {
    if constexpr (requires { e.id; }) return is_display_toggle(e.id);
    else return is_display_toggle(std::get<0>(e));
  });
}

}  // namespace quodra::ui
