// The temporary override keys.
#include "engine/session/temp_override_keys.h"

namespace quodra::engine {

namespace {

// Only A to Z change, 'X' (88) becoming 'x' (120). Punctuation passes through, so the switch lists
// each shifted mark beside its plain one.
char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

}  // namespace

TempOverride classify_temp_override(bool enabled, std::u32string_view keys) {
  if (!enabled) return {};
  if (keys.empty()) return {TempOverride::Ortho};
  const char32_t c = fold(keys.front());
  // Repeats and mixed case count as one key: "eE" folds to e throughout, while "em" stops at m and
  // gives no override.
  for (char32_t k : keys)
    if (fold(k) != c) return {};
  switch (c) {
    case U'a': case U'"': case U'\'': return {TempOverride::SnapOff};
    case U'q': case U']': case U'}': return {TempOverride::Tracking};
    case U'x': case U'.': case U'>': return {TempOverride::Polar};
    case U'e': case U'p': return {TempOverride::OneSnap, 1};
    case U'm': case U'v': return {TempOverride::OneSnap, 2};
    case U'c': return {TempOverride::OneSnap, 4};
    case U'd': case U'l': return {TempOverride::AllOff};
    default: return {};
  }
}

}  // namespace quodra::engine
