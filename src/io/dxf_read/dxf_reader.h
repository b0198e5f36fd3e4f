// Opening DXF files: the bytes of a text or binary DXF file into a complete drawing, and
// one entity from a pair list.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "dxf/pair.h"

namespace quodra::io {

/// Why a DXF file could not be opened; `message` is shown to the user.
struct DxfReadFailure {
  std::string message;
};

/// The most group-code pairs one file may have.
inline constexpr std::uint64_t kDxfPairLimit = 50'000'000;

/// The warning of a file whose end mark is missing.
inline constexpr const char* kTruncatedWarning =
    "DXF: the file ends without its end mark, so it was probably cut off; part of the drawing may be missing";

/// The start of the warning of regions whose outline their modeler data did not give
/// (the data of the files of 2013 on, or data not in the text form this reader follows).
inline constexpr const char* kUnreadRegionOutlinesWarning = "DXF: the outline of ";

/// Reads a whole DXF file. Fails only when the pair parser refuses the bytes (its own
/// message) or when there is no section ("no sections found"); everything else wrong
/// in a file is absorbed: reading warnings go to `warnings`, records left unread are
/// counted by section in `left_out_counts`. Objects, classes, extended data and entity
/// types the model does not represent are kept for the writer.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_document(std::string_view bytes);
/// The same, walking the pairs in chunks of about `chunk_pairs` (a few megabytes by
/// default); the result does not depend on it.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_document(std::string_view bytes, std::size_t chunk_pairs);

/// Reads the file at a path with read_dxf_document, letting its bytes go once every
/// pair is read.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_file(const std::string& path);

/// A large text DXF file of up to size_limit bytes parsed while the rest of it is still
/// read. A file whose text must be decoded (UTF-8 that is not valid, or a code page that
/// applies) is decoded from the bytes read, as read_dxf_document decodes it. Nothing when
/// the file is not for that road or anything about it is not plain (it ends short, fails
/// to read or to parse): the caller then reads it the usual way, which gives the same
/// drawing or says why not.
std::optional<doc::Drawing> read_large_dxf_file(const std::string& path, std::uint64_t size_limit);
/// How many files read_large_dxf_file found to need decoding so far (for tests: a file
/// that is taken as it is must not be parsed twice).
std::uint64_t large_dxf_files_decoded();

/// read_dxf_document of bytes the caller hands over: their memory goes back to the
/// system as they are read, so a large file is not held whole beside its drawing.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_bytes(std::string bytes);

/// Applies `text` to the single-line texts of a record's pairs (the 1 pairs of DIMENSION,
/// ATTRIB, ATTDEF and TEXT, and the 3 pair of ATTDEF, before any 101 pair), in place;
/// each becomes a text pair holding the result. Other record types are left alone.
void convert_single_line_texts(std::string_view type, std::vector<dxf::DxfPair>& pairs,
                               std::string (*text)(std::string_view));

/// Adds to `index` one entry per name, in the names' order, from the name in ASCII upper
/// case to the name itself; a later name of the same upper-case form replaces the earlier.
/// The readers of the program's own data look names up through it, letter case aside.
template <class Names>
void upper_name_index(const Names& names, std::map<std::string, std::string>& index) {
  for (const auto& name : names) index.insert_or_assign(base::ascii_to_upper(name), std::string(name));
}

/// One entity from a record type (any letter case) and its pairs, as the engine's
/// callback for making an entity from DXF pairs; single-line texts keep their carets.
/// `table_cells` bounds the cells a table record may make.
std::optional<std::pair<doc::Common, doc::EntityKind>> entity_from_dxf_pairs(std::string_view type,
                                                                            std::span<const dxf::DxfPair> pairs,
                                                                            std::uint64_t table_cells = 4'000'000);

}  // namespace quodra::io
