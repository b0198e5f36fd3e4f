// Checks of listed handles against the current drawing: which name nothing any more,
// and whether all name hatches of one pattern.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/handle.h"

namespace quodra::engine {

struct Session;

/// The handles, in list order, that the current drawing holds neither in model space
/// nor in any layout's paper space (a group's members that are gone); none without a
/// current drawing.
std::vector<doc::Handle> handles_in_no_space(const Session& session, std::span<const doc::Handle> handles);

/// True when every handle names a hatch whose pattern name is exactly `pattern` (case
/// counts); true for no handles.
bool all_hatches_with_pattern(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                              std::string_view pattern);

}  // namespace quodra::engine
