// What DWG keeps on a block record and DXF on the block's BLOCK entity (flags, base
// point, xref path, description), and moving it across after a read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "dwg/codec/document.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/objects/object_fields.h"

namespace quodra::dwg {

/// Gives each BLOCK entity the flags, base point, xref path and description that its
/// block record carried in the file (removing them from the record) and its record's
/// name, and names the layout blocks other than the active one (`active_paper_space`,
/// the header's; 0 takes the first) *Paper_Space0, *Paper_Space1 ... as DXF needs each
/// block name once. The reader calls it once after every record is decoded and names
/// are resolved; a second call changes nothing.
void attach_block_record_fields(DwgDocument& doc, std::uint64_t active_paper_space = 0);

namespace obj {

struct BlockBeginFields {
  std::uint64_t block = 0;  ///< the BLOCK entity
  std::int64_t flags = 0;   ///< DXF group 70 of the BLOCK
  Vec3 base;
  std::string path;
  std::string description;
};

/// The active layout block of the file being read, as its header (read first) or its
/// block control object names it, so that the other layout blocks get names of their
/// own while their records are read. Kept per thread for the document being read.
void note_active_paper_space(const DwgDocument* doc, std::uint64_t handle);
/// Forgets what earlier reads noted and notes the active layout block: the start of a
/// read (the header is read first).
void start_block_naming(const DwgDocument* doc, std::uint64_t active_paper_space);
/// 0 when not known for this document.
std::uint64_t active_paper_space(const DwgDocument* doc);
/// The block control object's list of block records, whose positions number the
/// anonymous and layout blocks as DXF files name them (*D3, *Paper_Space0 ...).
void note_block_entries(const DwgDocument* doc, std::span<const std::uint64_t> entries);
/// The record's position in that list; none when not known.
std::optional<std::size_t> block_entry_index(const DwgDocument* doc, std::uint64_t handle);

/// Whether a block record's name is a bare prefix ("*U", "*D" ...): an anonymous block,
/// which a read numbers.
bool stored_as_prefix(std::string_view name);

/// The name as files store it on a block record and its BLOCK: the bare prefix of an
/// anonymous block ("*D", "*U" ...) or of a layout block ("*Paper_Space"), which a read
/// numbers, and any other name as it is.
std::string stored_block_name(std::string_view name);

/// The records of a block table named as anonymous blocks with a number ("*U12") that
/// their places in the table's list, as a save lists it, do not give back: the list is
/// shorter, or another block holds that place. A save stores those by their whole name
/// rather than the bare prefix, so that a read gives each its name again.
std::unordered_set<std::uint64_t> blocks_stored_whole(const DocumentLookup& lookup, std::uint64_t control);

/// Appends the fields to a decoded block record as a 102 group, until they are moved.
void push_block_begin_group(std::vector<dxf::DxfPair>& out, const BlockBeginFields& f);
/// The fields for encoding a block record: from its BLOCK entity, else from its own
/// 102 group, else those of a plain block.
BlockBeginFields block_begin_fields(const EncodeContext& ctx);

}  // namespace obj
}  // namespace quodra::dwg
