// The steps of a DWG read that need the whole document: what DWG keeps in one record
// and DXF in another, moved across once every record is read.
#pragma once

#include <cstdint>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// Finishes a read document: block records give their BLOCK entities the fields DXF
/// keeps there (attach_block_record_fields), and the header gets the snap and grid
/// variables DWG keeps only in the active viewport configuration. Call once after the
/// records are in order and names resolved, with the header's *Paper_Space block
/// record; a second call changes nothing.
void finish_read_document(DwgDocument& doc, std::uint64_t active_paper_space);

}  // namespace quodra::dwg
