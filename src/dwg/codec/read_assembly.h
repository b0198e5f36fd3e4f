// After every record of a file is decoded: the names behind name references, and the
// objects put into DXF order.
#pragma once

#include <cstdint>
#include <vector>

#include "dwg/codec/document.h"
#include "dwg/codec/objects/header_variables.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {

/// Replaces each name reference of the records by the name of the record it refers to
/// (an unknown handle gives "", a layer "0"). `doc` must be indexed over the records.
void resolve_name_references(std::vector<DecodedRecord>& records, const DwgDocument& doc);

/// Moves the records into doc.objects in DXF order: the tables (VPORT, LTYPE, LAYER,
/// STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD), each control before its records;
/// each block record's BLOCK, its entities along their prev/next chain (sub-entities
/// after their parent), ENDBLK; then the other objects, the root dictionary first.
/// Records that fit nowhere come last in handle order. Viewports without a number (69
/// of 0) are numbered from 1 in their layout's order. The records are left with what
/// the document does not take (their name references and lists of owned entities), for
/// the caller to free when it will.
void order_into_document(std::vector<DecodedRecord>& records, const HeaderHandles& handles, DwgDocument& doc);

/// Files may name the block record of every layout "*Paper_Space" (which the record
/// codec may have made unique with the record's handle); DXF needs the
/// numbered names (*Paper_Space0, ...) to tell the layouts apart, so each such record
/// other than the active one takes its BLOCK's numbered name, or the next free number
/// in map order. Runs before name references are resolved, so they get the new names.
void name_layout_blocks(std::vector<DecodedRecord>& records, std::uint64_t active_paper_space);

/// Numbers each anonymous block record, stored as its bare prefix ("*U"), by its place in
/// the block table of `doc`'s file (*U3 for the fourth listed; the two space blocks are
/// kept apart), as DXF files written from a DWG name them; a record the table does not
/// list by its handle. A name another record has (in any letter case) is passed over for
/// the next number past the places. Runs before name references are resolved, so they
/// get the names.
void name_anonymous_blocks(std::vector<DecodedRecord>& records, const DwgDocument* doc);

}  // namespace quodra::dwg
