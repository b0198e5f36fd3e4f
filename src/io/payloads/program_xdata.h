// Extended data as DXF readers and writers see it: application blocks, the program's
// keyed groups and markers, and the cutting and joining of JSON text kept in 1000 pieces.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/pair.h"

namespace quodra::io {

/// The application name of the program's own extended data.
inline constexpr std::string_view kProgramApp = "VANTEL";

/// The most text a JSON payload kept in a dictionary record may have.
inline constexpr std::size_t kPayloadTextCap = std::size_t(64) << 20;
/// The most text a JSON payload kept in extended data may have.
inline constexpr std::size_t kXdataPayloadTextCap = std::size_t(8) << 20;

/// The pairs of one record (or section) in file order, borrowed from the caller.
using DxfPairs = std::span<const dxf::DxfPair>;

/// The text of a pair without copying when it is held as text (or raw); numbers are
/// written into `scratch` and viewed from there.
std::string_view pair_text(const dxf::DxfPair& p, std::string& scratch);

/// The block of one application: the pairs after its first 1001 pair (name trimmed,
/// ASCII case ignored) up to the next 1001 pair; empty when the record has none.
DxfPairs xdata_for_app(DxfPairs record, std::string_view app);

/// The content of the keyed group `key` (1000 key, 1002 "{", content, 1002 "}") of an
/// application block; only the first 1000 pair with that key counts. Empty when absent.
DxfPairs xdata_keyed_block(DxfPairs block, std::string_view key);

/// The owner handle text of a record: its first 330 pair outside 102 groups, among the
/// pairs before the extended data.
std::optional<std::string> record_owner_handle(DxfPairs record);

/// The texts of the 1000 pairs among the first `max_pairs` pairs, joined without a
/// separator; none when the result would pass `cap` bytes.
std::optional<std::string> join_xdata_pieces(DxfPairs pairs, std::size_t max_pairs, std::size_t cap);

/// The JSON text kept after the 1000 group `key` (trimmed, exact case) of the program's
/// application block: the following 1000 texts joined; none when the key is absent or
/// the text would pass kXdataPayloadTextCap.
std::optional<std::string> xdata_text_after_key(DxfPairs record, std::string_view key);

/// The most bytes of one piece of a payload written as 1000 pairs.
inline constexpr std::size_t kPayloadPieceBytes = 250;
/// Cuts a text into pieces of at most kPayloadPieceBytes bytes, never inside a UTF-8
/// character, for writing as 1000 pairs; joined in order they give the text back.
std::vector<std::string> split_payload_text(std::string_view text);

/// A percentage transparency from a packed DXF value (type in bits 24-31, alpha in
/// bits 0-7): only type 2 gives one, at most 90.
std::optional<std::uint8_t> packed_transparency_percent(std::int64_t packed);

}  // namespace quodra::io
