// Objects kept once per interface toolkit context, dropped with the context, so that a
// new context (a test's, a restarted window's) starts afresh.
#pragma once

#include <memory>

namespace quodra::ui {

/// The object kept under `key` for the current toolkit context: made by `make` the first
/// time it is asked for there, and dropped when the context shuts down, before its
/// address can name another context.
void* context_object(const void* key, std::shared_ptr<void> (*make)());

/// The same for a type made by its default constructor.
template <class T>
T& context_object() {
  static constexpr char key = 0;
  return *static_cast<T*>(context_object(&key, [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
}

}  // namespace quodra::ui
