// The DWG reader-writer's document: a drawing as DWG holds it, each record kept as the
// pairs a DXF file gives it, so that the DXF codec reads and writes it and only the
// per-type bit codecs know DWG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwg/codec/handle_index.h"
#include "dxf/pair.h"

namespace quodra::dwg {

/// DWG file versions, oldest first (comparisons follow this order).
enum class DwgFileVersion : std::uint8_t { R13, R14, R2000, R2004, R2007, R2010, R2013, R2018 };

/// "AC1015" and so on.
std::string_view version_magic(DwgFileVersion v);
/// The version named by the first six bytes of a file; none when unknown.
std::optional<DwgFileVersion> version_from_magic(std::string_view six_bytes);
/// The version byte of the file header and of object drawing formats (R2000: 23).
std::uint8_t version_code(DwgFileVersion v);

/// One entry of the class list (DXF CLASSES section).
struct DwgClass {
  std::int32_t number = 0;  ///< 500 and up
  std::int32_t proxy_flags = 0;
  std::string app_name;
  std::string cpp_name;
  std::string dxf_name;
  bool was_zombie = false;
  bool is_entity = false;
  std::int32_t instance_count = 0;
};

/// One record: an entity, a table record, a table control object or any other object.
/// `pairs` are the record's pairs as a DXF file writes them after its "0 TYPE" pair:
/// handle (5), the reactor and extension dictionary groups (102), owner (330), the
/// subclass markers (100) and values, extended data (1001 ...) last. References to named
/// records that DXF writes by name (layer 8, linetype 6, text style 7, ...) are names.
struct DwgObject {
  std::string type;  ///< DXF record name: "LINE", "LAYER", "BLOCK_RECORD", "DICTIONARY", a class name
  std::uint64_t handle = 0;
  std::uint64_t owner = 0;
  bool is_entity = false;
  std::vector<dxf::DxfPair> pairs;

  /// Content kept undecoded: the record's raw bytes (from its type field up to and
  /// including the padding before the CRC), the version they were read from, the DWG
  /// type code and, for 2010 and later, the handle-stream size in bits.
  struct Raw {
    std::string bytes;
    std::optional<DwgFileVersion> version;
    std::uint32_t type_code = 0;
    std::uint64_t handle_stream_bits = 0;
  };
  std::optional<Raw> raw;
  bool undecoded() const { return raw.has_value() && pairs.empty(); }
};

/// What a read left out.
struct DwgReadNotice {
  std::string message;
  std::optional<std::string> object_type;  ///< set for a notice about one object record
};

struct DwgReadReport {
  bool objects_read = false;
  std::uint64_t left_out = 0;  ///< object records that could not be read
  std::uint64_t listed = 0;    ///< object records the file lists (0 when not known)
  std::vector<DwgReadNotice> notices;
};

/// A whole drawing. Objects are in DXF order: table controls and their records, block
/// records, then each block's BLOCK, entities, ENDBLK, then the other objects; an
/// entity's sub-entities (VERTEX, ATTRIB, SEQEND) follow it.
struct DwgDocument {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::uint8_t maintenance = 0;
  std::uint16_t code_page = 30;  ///< the file header's code-page index (30: ANSI_1252)
  /// The HEADER section's pairs: each variable's 9 pair and its value pairs.
  std::vector<dxf::DxfPair> header;
  std::vector<DwgClass> classes;
  std::vector<DwgObject> objects;
  /// The data that records of 2013 and later files name but do not carry (modeller data,
  /// preview pictures), as the pairs of a DXF file's ACDSDATA section after its name.
  std::vector<dxf::DxfPair> data_storage;
  /// The data storage section as the file of `data_storage_version` held it, which a save
  /// of that version writes back whole; empty when there is none to write.
  std::vector<std::uint8_t> data_storage_section;
  DwgFileVersion data_storage_version = DwgFileVersion::R2013;
  /// The reader-writer's next free handle, besides the header's $HANDSEED.
  std::uint64_t next_handle = 1;

  /// Index of the object with a handle, kept by reindex(); none when absent.
  std::optional<std::size_t> find(std::uint64_t handle) const;
  DwgObject* object(std::uint64_t handle);
  const DwgObject* object(std::uint64_t handle) const;
  /// Rebuilds the handle index after objects were added, removed or reordered.
  void reindex();

 private:
  HandleIndex index_;
};

/// A header variable's first value pair ("$CLAYER" → its 8 pair); none when absent.
const dxf::DxfPair* header_value(const DwgDocument& doc, std::string_view name);
/// Sets (or appends) a header variable with one value pair.
void set_header_value(DwgDocument& doc, std::string_view name, dxf::DxfPair value);

/// The first pair of a code in a record; none when absent.
const dxf::DxfPair* find_pair(const DwgObject& obj, std::int32_t code);
/// The record's name (group 2 of table records and most named objects), "" when none.
std::string_view record_name(const DwgObject& obj);

}  // namespace quodra::dwg
