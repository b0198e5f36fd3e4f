// The byte-oriented LZ77 code that paged DWG files (2004 and later) compress their
// system and data pages with: a bounded decoder and a hash-chain compressor.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quodra::dwg::r2004 {

/// Decompresses `in` to at most `max_size` bytes. Fails (never writing past `max_size`)
/// when the stream is cut short, unpacks to more, refers back before its start or holds
/// an opcode where none is defined.
std::expected<std::vector<std::uint8_t>, std::string> lz77_decompress(std::span<const std::uint8_t> in,
                                                                      std::size_t max_size);

/// Compresses `in` (empty, or at least 4 bytes: the stream opens with a literal run of 4
/// or more) into a stream lz77_decompress reads back; ends with the 11 00 00 terminator.
std::vector<std::uint8_t> lz77_compress(std::span<const std::uint8_t> in);

}  // namespace quodra::dwg::r2004
