// Which symbol record, block or named-object dictionary entry each handle of a file
// names. Kept data points at such records by handle, and the writer gives them new
// handles, so what stays stable is the record's type and name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Handle key (handle_key) -> (record type, upper-case name): TABLES records by their
/// type as written
/// (a TABLE head under the name of its table), "BLOCK" and "ENDBLK" records of the
/// BLOCKS section by their block's name, the named-object dictionary as ("NOD", "") with
/// its entries as ("NOD", entry) and the entries of the dictionaries it lists as
/// ("NOD/" + parent entry, entry). Where two records give one key, the first wins; a
/// handle text that is not hexadecimal is a key all the same, so two such texts meet.
using SymbolRecordIndex = std::unordered_map<std::string, std::pair<std::string, std::string>>;

/// The index of one file, or of a file being written, from the records of its TABLES,
/// BLOCKS and OBJECTS sections.
SymbolRecordIndex read_symbol_record_index(std::span<const PositionedRecord> tables, std::span<const PositionedRecord> blocks,
                                           std::span<const PositionedRecord> objects);

/// The records of a file's TABLES, BLOCKS and OBJECTS sections, gathered section by
/// section (a name met twice adds its records after the first), for the index.
struct SymbolRecordSections {
  std::vector<PositionedRecord> tables, blocks, objects;
  void add(std::string_view section, DxfPairs pairs);
  SymbolRecordIndex index() const { return read_symbol_record_index(tables, blocks, objects); }
};

/// Group codes whose values are handles of other records.
inline bool is_reference_code(std::int32_t c) {
  return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

/// After the objects are read: which handles that the kept pairs of other programs hold
/// (kept objects, record extensions, extended data, entities kept raw) name a symbol
/// record rather than a kept object, with that record's type and name, so that a save
/// can point them at the record's new handle.
void keep_symbol_record_refs(doc::Drawing& d, const SymbolRecordIndex& index);

}  // namespace quodra::io
