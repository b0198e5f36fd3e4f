// The hover highlight that shows which object a click would pick: when SELECTIONPREVIEW
// allows it now, and which objects PREVIEWFILTER keeps out of it.
#pragma once

#include <cstdint>

#include "doc/handle.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// SELECTIONPREVIEW bit 1 covers the idle canvas (with PICKFIRST on), bit 2 the prompts
/// that select objects (selection or single-object prompts, and command point prompts
/// whose text begins with "Select").
bool selection_preview_active(Session& session);

/// PREVIEWFILTER's exclusions: 1 objects on locked layers, 2 external references, 4
/// tables, 8 multiline texts, 16 hatches. An object that cannot be found is not excluded.
bool preview_filter_excludes(const doc::Drawing& drawing, doc::Handle handle, std::uint32_t filter);

}  // namespace quodra::engine
