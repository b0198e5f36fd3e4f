// The data storage section of a DWG file of 2013 on, as the file held it: it rides in
// the ACDSDATA section of the drawing's DXF form as a record of this type (group 1 the
// file's version mark, 94 its size, 310 its bytes), so that a DWG save of that version
// writes it back whole. DXF files never get it.
#pragma once

#include <string_view>

namespace quodra::dxf {

inline constexpr std::string_view kDwgDataStorageRecord = "QUODRA_DWG_DATA_STORAGE";

}  // namespace quodra::dxf
