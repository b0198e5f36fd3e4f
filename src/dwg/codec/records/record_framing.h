// One object record between its bytes and its pairs: the prologue, extended data, the
// data every entity or object shares and the handle stream around the per-type codec.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/document.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

/// What decoding one record needs of the file beyond its bytes.
struct RecordDecodeEnv {
  const DwgDocument* document = nullptr;  ///< version, code page and classes
  std::uint64_t model_space = 0;          ///< the *Model_Space block record
  std::uint64_t paper_space = 0;          ///< the active *Paper_Space block record
  /// A codec tried before the lists (for tests of the framing alone).
  const ObjectCodec* codec_override = nullptr;
  /// The file's budget of cells that tables' merged ranges may cover (DecodeContext).
  std::uint64_t* merged_cell_budget = nullptr;
  /// Whether a decoded record also keeps its bytes as read (object.raw), for checks that
  /// compare a record written again with the file's own.
  bool keep_bytes = false;
  /// Whether an entity record its codec does not read (of a kind keeps_entity_record
  /// takes) becomes a proxy entity keeping the rest of its bits as read, which a save of
  /// the same version writes back as the record it was.
  bool keep_entities = false;
};

/// A record as read. `name_refs` index pairs of object.pairs holding a handle to be
/// replaced by the referenced record's name.
struct DecodedRecord {
  DwgObject object;
  std::vector<std::size_t> name_refs;
  std::uint32_t type_code = 0;
  std::uint8_t entity_mode = 0;  ///< entities: 0 owner in the record, 1 paper space, 2 model space
  bool links = false;            ///< entities before 2004: prev/next stored
  std::uint64_t prev = 0, next = 0;
  /// The entities the record lists as its own, in their stored order (2004 and later).
  std::vector<std::uint64_t> owned;
  /// Why the record was kept undecoded ("" when it was decoded).
  std::string failure;
  /// Main-stream bits left (positive) or overrun (negative) at the handle stream's start
  /// after the codec read its fields; 0 when the field list fits exactly.
  std::int64_t main_stream_excess = 0;
};

/// The DXF type of a fixed type code ("" for unknown codes) and whether it is an entity.
std::string_view fixed_type_name(std::int32_t type_code);
bool fixed_type_is_entity(std::int32_t type_code);
/// The table name a control object's type code stands for ("LAYER" for 50), "" otherwise.
std::string_view control_table_name(std::int32_t type_code);
/// The control object's type code for a table name, -1 when none.
std::int32_t control_type_code(std::string_view table_name);

/// Decodes the record whose MS size starts at `offset` in `file`. Fails only when the
/// record cannot be framed (its bytes or CRC lie outside the file); a record that frames
/// but cannot be decoded comes back raw with `failure` set.
std::expected<DecodedRecord, std::string> decode_record(std::span<const std::uint8_t> file, std::uint64_t offset,
                                                        const RecordDecodeEnv& env);

/// Decodes a record from its data bytes alone (type field to padding, no MS or CRC);
/// `handle_stream_bits` is the size 2010 and later store before the data.
DecodedRecord decode_record_data(std::span<const std::uint8_t> data, const RecordDecodeEnv& env,
                                 std::uint64_t handle_stream_bits = 0);

/// The entities before and after an entity among its owner's entities (0 when none):
/// the links files before 2004 store.
class EntityLinks {
 public:
  virtual ~EntityLinks() = default;
  virtual std::pair<std::uint64_t, std::uint64_t> neighbours(std::uint64_t entity) const = 0;
};

/// What encoding one record needs of the document.
struct RecordEncodeEnv {
  const DwgDocument* document = nullptr;
  const DocumentLookup* lookup = nullptr;
  std::uint64_t model_space = 0;
  std::uint64_t paper_space = 0;
  /// The type code of a class-numbered type (its class number), -1 when it has none.
  std::int32_t (*class_number)(const DwgDocument&, std::string_view dxf_name) = nullptr;
  /// A codec tried before the lists (for tests of the framing alone).
  const ObjectCodec* codec_override = nullptr;
  /// The entity links, when indexed; else they are looked up in the owner's list.
  const EntityLinks* links = nullptr;
  /// When given, the type of each record written with a text cut to its field's length.
  std::vector<std::string>* texts_cut = nullptr;
};

/// The whole record (MS size, data, CRC) of an object; raw records of the same version
/// are written back as read, damaged ones (read with a wrong CRC, so without a version)
/// never. Fails when the record has no codec or its pairs do not
/// encode.
std::expected<std::vector<std::uint8_t>, std::string> encode_record(const DwgObject& obj, const RecordEncodeEnv& env);

/// The MS size, the data and the CRC around already encoded data bytes; for 2010 and
/// later files the handle stream's size in bits follows the MS (`handle_stream_bits`).
std::vector<std::uint8_t> frame_record(std::span<const std::uint8_t> data,
                                       std::optional<std::uint64_t> handle_stream_bits = std::nullopt);

/// Lineweight: the DWG index and the DXF value (-1 ByLayer, -2 ByBlock, -3 Default).
std::int32_t entity_lineweight_value(std::uint8_t index);
std::uint8_t entity_lineweight_index(std::int64_t dxf_value);

}  // namespace quodra::dwg
