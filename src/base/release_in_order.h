// Releasing a record's fields in a chosen order: members on their own go in the reverse
// of their declaration.
#pragma once

#include <utility>

namespace quodra::base {

/// Moves the field out and frees what it held; the field is left moved from.
template <class T>
void release_now(T& field) {
  [[maybe_unused]] T gone = std::move(field);
}

/// Releases each field in argument order, for a destructor that runs before the
/// members' own (which then find them empty).
template <class... T>
void release_in_order(T&... fields) {
  (release_now(fields), ...);
}

}  // namespace quodra::base
