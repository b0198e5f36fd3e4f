// The outline of a planar region from the text form of its modeler data.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/entity/fill_kinds.h"

namespace quodra::io {

/// The loops in plan of a region whose modeler data is the text form, given as its lines
/// (groups 1 and 3 of a REGION record, as stored: every character but the space turned
/// into 159 minus its code, or plain). Each face gives its loops, the largest one outer
/// and the others holes; straight edges give their ends, circular edges bulges and
/// elliptical edges short chords. None when the lines are not that text form, hold an
/// edge, surface or record this reader does not follow, or the region's plane is not
/// parallel to the plan.
std::optional<std::vector<doc::HatchLoop>> region_outline_from_modeler_text(std::span<const std::string> lines);

}  // namespace quodra::io
