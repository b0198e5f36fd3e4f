// The DXF text a DWG save converts: the ordinary writer's pairs with an AC1015 header
// and the target version's content, two fixes for the DWG side, and every character
// outside ASCII written as an escape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "dxf/pair.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {

/// The block-lookup subclass marker in its exact spelling, and a $CEPSNTYPE of 3 (by
/// object) written as 0, as the DWG side reads them.
void fix_pairs_for_dwg(std::vector<dxf::DxfPair>& pairs);

/// The drawing as DXF text for conversion to DWG at the version index 0-5 (AC1015 to
/// AC1032), without what `keeps` says the DWG writer leaves out. Never fails.
std::string dxf_text_for_dwg(const doc::Drawing& drawing, std::uint8_t target_version,
                             const DwgSaveKeeps* keeps = nullptr);

}  // namespace quodra::io
