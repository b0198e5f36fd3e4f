// Completing the HEADER section of an opened DWG's DXF text with the drafting settings
// that the text lacks (fillet and chamfer distances, base angle, elevation, thickness,
// multiline settings), taken from the reader-writer's document.
#pragma once

#include <string>
#include <string_view>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// The text with each missing variable added before the end of its HEADER section; the
/// text unchanged when it does not open with a CR LF HEADER section.
std::string complete_dxf_header(std::string_view text, const DwgDocument& doc);

}  // namespace quodra::dwg
