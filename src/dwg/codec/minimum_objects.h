// The objects every DWG drawing has, added to a document that lacks them.
#pragma once

#include <cstdint>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// Gives a handle to every record without one (from the next free handle) and adds
/// what is missing of: the table controls (with the viewport entity header control),
/// layer 0, the ByBlock, ByLayer and Continuous linetypes, text style and dimension
/// style Standard, application ACAD, viewport *Active, the *Model_Space and
/// *Paper_Space block records with their BLOCK and ENDBLK, and the root dictionary
/// with ACAD_GROUP, ACAD_MLINESTYLE (Standard), ACAD_LAYOUT (Model, Layout1),
/// ACAD_PLOTSETTINGS and ACAD_PLOTSTYLENAME (Normal). Leaves doc.next_handle above
/// every handle and the document indexed.
void complete_minimum_objects(DwgDocument& doc);

}  // namespace quodra::dwg
