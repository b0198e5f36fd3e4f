// Extended entity data: each application's block of items in the record's main stream,
// and the 1001 ... pairs DXF gives it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/document.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

/// Reads the extended data up to its terminating size 0 and appends its pairs; the 1001
/// application names and 1003 layers are appended as name references. False when the
/// data runs past the record.
bool decode_extended_data(BitReader& data, DwgFileVersion version, std::uint16_t code_page, std::uint64_t self,
                          std::vector<dxf::DxfPair>& out, std::vector<std::size_t>& name_refs);

/// Writes the extended data of the pairs from a 1001 pair on, and the terminating size 0.
/// Applications without an APPID record are left out.
void encode_extended_data(BitWriter& data, DwgFileVersion version, std::uint16_t code_page,
                          std::span<const dxf::DxfPair> xdata, const DocumentLookup* lookup);

}  // namespace quodra::dwg
