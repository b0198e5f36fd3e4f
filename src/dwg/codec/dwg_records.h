// Every record of a DWG file as the framing decodes it, before names are resolved and
// the objects are ordered: for checks of the per-type codecs against real files.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {

/// The records the object map lists, in handle order, each with its failure ("" when
/// decoded), its main-stream excess and, decoded or not, its bytes as read (object.raw).
/// Fails as read_dwg does.
std::expected<std::vector<DecodedRecord>, std::string> read_dwg_records(std::span<const std::uint8_t> bytes);
/// read_dwg_records, each decoded record also holding its bytes as read (object.raw).
std::expected<std::vector<DecodedRecord>, std::string> read_dwg_records_with_bytes(std::span<const std::uint8_t> bytes);

}  // namespace quodra::dwg
