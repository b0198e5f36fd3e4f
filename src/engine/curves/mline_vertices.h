// Walking a closed multiline's outline from a segment round to its start again, as a
// cut through that segment opens it.
#pragma once

#include <cstddef>
#include <vector>

#include "doc/entity/entity.h"

namespace quodra::engine {

/// Appends copies of the vertices (a + k) mod n for k = 1..n: those after segment a
/// round the outline, ending with vertex a itself. Nothing for an empty multiline.
void mline_vertices_after(const doc::MLine& closed, std::size_t a, std::vector<doc::MLineVertex>& out);

}  // namespace quodra::engine
