// Repairs of a DWG document just read, before its DXF pairs are written: what a DWG
// stores only as handles or leaves out, put in the form the DXF side reads back.
#pragma once

#include <string>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// Current-style names from their handles, table-style flags (2010 and later), the
/// fixed extension-line length of dimension styles (before 2007), the sort tables'
/// pairs in their written form, and last the DGN line style components that no line
/// style definition uses dropped, with a warning appended to `warnings`. Never fails.
void repair_read_document(DwgDocument& doc, std::vector<std::string>& warnings);

}  // namespace quodra::dwg
