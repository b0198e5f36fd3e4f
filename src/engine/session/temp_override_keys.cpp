// The temporary override keys.
#include "engine/session/temp_override_keys.h"

namespace quodra::engine {

namespace {

char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace

TemporaryOverride classify_temp_override(bool enabled, std::u32string_view keys) {
  if (!enabled) return {};
  if (keys.empty()) return {TemporaryOverride::Ortho};
  const char32_t c = fold(keys.front());
  for (char32_t k : keys)
    if (fold(k) != c) return {};
  switch (c) {
    case U'a': case U'"': case U'\'': return {TemporaryOverride::SnapOff};
    case U'q': case U']': case U'}': return {TemporaryOverride::Tracking};
    case U'x': case U'.': case U'>': return {TemporaryOverride::Polar};
    case U'e': case U'p': return {TemporaryOverride::OneSnap, 1};
    case U'm': case U'v': return {TemporaryOverride::OneSnap, 2};
    case U'c': return {TemporaryOverride::OneSnap, 4};
    case U'd': case U'l': return {TemporaryOverride::AllOff};
    default: return {};
  }
}

}  // namespace quodra::engine
