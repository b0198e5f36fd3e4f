// The keys held down with Shift during a point prompt, read as a temporary override of
// the drafting aids (ortho, running snaps, tracking, polar, one snap, all aids off).
#pragma once

#include <string_view>

#include "engine/state/settings.h"

namespace quodra::engine {

/// The override the held keys stand for (their characters, at most eight): Shift alone is
/// ortho; two different keys at once, an unknown key or the feature switched off give none.
TempOverride classify_temp_override(bool enabled, std::u32string_view keys);

}  // namespace quodra::engine
