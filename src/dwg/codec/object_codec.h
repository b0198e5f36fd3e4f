// Per-type codecs between a record's DWG fields and its DXF pairs. The record framing
// (prologue, own handle, extended data, common entity or object data and their
// references) is done around them; a codec reads and writes only its type's own fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/document.h"
#include "dxf/pair.h"

namespace quodra::dwg {

/// The handle as DXF writes it: upper-case hexadecimal without leading zeros ("0" for 0).
std::string handle_text(std::uint64_t handle);
/// A pair holding a handle as text (codes 5, 105, 320–369, 390, 480, 1005).
dxf::DxfPair handle_pair(std::int32_t code, std::uint64_t handle);
/// A handle read from a pair's value (hexadecimal text, or an integer); 0 when none.
std::uint64_t pair_handle(const dxf::DxfPair& pair);

/// What a codec may ask of the whole document while encoding.
class DocumentLookup {
 public:
  virtual ~DocumentLookup() = default;
  /// The handle of the record named `name` (ASCII case ignored) among the records of
  /// `type` ("LAYER", "LTYPE", "STYLE", "DIMSTYLE", "BLOCK_RECORD", "UCS", "VIEW",
  /// "APPID", "MLINESTYLE", "VPORT"); 0 when none.
  virtual std::uint64_t handle_of(std::string_view type, std::string_view name) const = 0;
  /// The entities a record owns, in document order: a block record's entities (not its
  /// BLOCK and ENDBLK), a POLYLINE's vertices, an INSERT's attributes (not the SEQEND).
  virtual std::span<const std::uint64_t> owned_entities(std::uint64_t owner) const = 0;
  /// The SEQEND of a POLYLINE or INSERT, the BLOCK or ENDBLK of a block record; 0 when none.
  virtual std::uint64_t seqend_of(std::uint64_t owner) const = 0;
  virtual std::uint64_t block_entity_of(std::uint64_t block_record) const = 0;
  virtual std::uint64_t endblk_of(std::uint64_t block_record) const = 0;
  /// The records a table control object lists, in document order.
  virtual std::span<const std::uint64_t> table_entries(std::uint64_t control) const = 0;
  /// The object under a handle, or null.
  virtual const DwgObject* object(std::uint64_t handle) const = 0;
  /// Whether a block record is stored by its whole name (obj::blocks_stored_whole); a
  /// lookup without the whole document says no.
  virtual bool stores_block_whole(std::uint64_t) const { return false; }
};

/// How many cells the merged ranges of all tables of one file may cover together.
inline constexpr std::uint64_t kMergedCellBudget = 16'777'216;

/// The streams and services of one record being read.
struct DecodeContext {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::uint64_t self = 0;     ///< the record's own handle
  BitReader* data = nullptr;     ///< main data stream
  BitReader* strings = nullptr;  ///< string stream (2007 and later; the main stream before)
  BitReader* handles = nullptr;  ///< handle stream
  const DwgDocument* document = nullptr;  ///< classes and header of the file being read
  /// Pair indices of `out` that hold a handle (as an integer) to be replaced by the
  /// name (group 2) of the record it refers to once every record is read.
  std::vector<std::size_t> name_refs;
  /// The cells that tables' merged ranges may still cover, shared by every table of the
  /// file (none: the record has a budget of its own, kMergedCellBudget).
  std::uint64_t* merged_cell_budget = nullptr;
  /// The entities the record lists as its own (2004 and later), in their stored order:
  /// a block's contents or an insert's attributes have no prev/next links there.
  std::vector<std::uint64_t> owned;

  bool r2000_plus() const { return version >= DwgFileVersion::R2000; }
  bool r2004_plus() const { return version >= DwgFileVersion::R2004; }
  bool r2007_plus() const { return version >= DwgFileVersion::R2007; }
  bool r2010_plus() const { return version >= DwgFileVersion::R2010; }
  bool r2013_plus() const { return version >= DwgFileVersion::R2013; }
  bool r2018_plus() const { return version >= DwgFileVersion::R2018; }

  /// A T field as UTF-8: TV in the drawing's code page before 2007, TU from the string
  /// stream from 2007 on.
  std::string text();
  /// The next handle reference of the handle stream, made absolute.
  std::uint64_t ref(RefKind* kind = nullptr);
  /// Appends a pair that names a record by name (layer 8, text style 7, block 2, ...),
  /// resolved from `handle` after the whole file is read; handle 0 gives an empty name.
  void name_ref(std::vector<dxf::DxfPair>& out, std::int32_t code, std::uint64_t handle);
  /// True when every stream read so far stayed within its bits.
  bool ok() const;
};

/// A forward cursor over the pairs a codec encodes (the record's pairs after the common
/// part, without extended data).
class PairCursor {
 public:
  explicit PairCursor(std::span<const dxf::DxfPair> pairs) : pairs_(pairs) {}
  bool done() const { return pos_ >= pairs_.size(); }
  const dxf::DxfPair* peek() const { return done() ? nullptr : &pairs_[pos_]; }
  const dxf::DxfPair* next() { return done() ? nullptr : &pairs_[pos_++]; }
  std::size_t position() const { return pos_; }
  void seek(std::size_t p) { pos_ = p < pairs_.size() ? p : pairs_.size(); }
  std::span<const dxf::DxfPair> all() const { return pairs_; }
  /// The first pair of `code` at or after the cursor and before the next subclass marker
  /// (100) after it; null when none. Does not move the cursor.
  const dxf::DxfPair* find(std::int32_t code) const;
  /// Moves past the subclass marker with this value (ASCII case ignored); false when
  /// there is none ahead (the cursor does not move).
  bool enter(std::string_view subclass);
  double real(std::int32_t code, double fallback = 0.0) const;
  std::int64_t integer(std::int32_t code, std::int64_t fallback = 0) const;
  std::string text(std::int32_t code, std::string_view fallback = {}) const;
  std::uint64_t handle(std::int32_t code) const;
  /// The point of codes code, code+10, code+20 (z 0 when absent).
  Vec3 point(std::int32_t code, Vec3 fallback = {}) const;

 private:
  std::span<const dxf::DxfPair> pairs_;
  std::size_t pos_ = 0;
};

/// The streams and services of one record being written.
struct EncodeContext {
  DwgFileVersion version = DwgFileVersion::R2000;
  std::uint64_t self = 0;
  BitWriter* data = nullptr;
  BitWriter* strings = nullptr;  ///< 2007 and later; the main stream before
  BitWriter* handles = nullptr;
  const DwgDocument* document = nullptr;
  const DocumentLookup* lookup = nullptr;
  const DwgObject* object = nullptr;  ///< the record being written
  bool text_cut = false;              ///< a text was longer than its field holds

  bool r2000_plus() const { return version >= DwgFileVersion::R2000; }
  bool r2004_plus() const { return version >= DwgFileVersion::R2004; }
  bool r2007_plus() const { return version >= DwgFileVersion::R2007; }
  bool r2010_plus() const { return version >= DwgFileVersion::R2010; }
  bool r2013_plus() const { return version >= DwgFileVersion::R2013; }
  bool r2018_plus() const { return version >= DwgFileVersion::R2018; }

  /// A T field from UTF-8: TV in the drawing's code page before 2007, TU into the string
  /// stream from 2007 on; one longer than the field holds is cut and `text_cut` set.
  void text(std::string_view utf8);
  void ref(RefKind kind, std::uint64_t handle) { handles->handle_ref(kind, handle); }
  /// The handle of a named record (see DocumentLookup::handle_of).
  std::uint64_t handle_of(std::string_view type, std::string_view name) const;
};

/// A colour in the form table and cell styles keep from 2007 on: index, method value and a
/// byte whose bits 1 and 2 say a colour name and a book name follow as texts.
DwgColor read_named_color(DecodeContext& ctx);
void write_named_color(EncodeContext& ctx, const DwgColor& c);
/// A record's CMC colour: the index alone before 2004, then the rich form, whose name and
/// book name are texts of the record (in its string stream from 2007 on).
DwgColor read_cmc(DecodeContext& ctx);
void write_cmc(EncodeContext& ctx, const DwgColor& c);

/// One type's codec. Several entries may share functions (the dimension kinds, the
/// vertex kinds): decoding finds the entry by type code, encoding by DXF type and, when
/// more than one entry has that type, by `matches`.
struct ObjectCodec {
  std::string_view dxf_type;  ///< "LINE", "LAYER", "TABLE" (control objects), a class DXF name
  /// The fixed DWG type code, or -1 for a type numbered by the class list.
  std::int32_t type_code = -1;
  bool entity = false;
  /// Appends the type's pairs (from its first subclass marker of its own on); false
  /// when the record cannot be decoded (it is then kept undecoded).
  bool (*decode)(DecodeContext& ctx, std::vector<dxf::DxfPair>& out) = nullptr;
  /// Writes the type's fields; false when the pairs cannot be written as this type.
  bool (*encode)(EncodeContext& ctx, PairCursor& in) = nullptr;
  /// When entries share a DXF type: whether this entry is the one for the record.
  bool (*matches)(const DwgObject& obj) = nullptr;
  /// The first version whose files hold the type in this entry's form: a file of an
  /// earlier one is written by the next entry of the type.
  DwgFileVersion since = DwgFileVersion::R13;
};

/// The extended data a record of `type` is written with when the version keeps some of
/// its fields there rather than in the record (the columns of a multiline text before
/// 2018, the name of a shape that is no shape number): true with `out` holding the
/// record's own `xdata` and those fields; false when the record's own is written as it is.
bool extended_data_with_fields(std::string_view type, DwgFileVersion version, std::span<const dxf::DxfPair> body,
                               std::span<const dxf::DxfPair> xdata, std::vector<dxf::DxfPair>& out);

/// The codecs of the entity kinds and of the objects and table records.
std::span<const ObjectCodec> entity_codecs();
std::span<const ObjectCodec> object_codecs();

/// Look-ups over both lists; null when none. Class-numbered types are found by the DXF
/// name of their class.
const ObjectCodec* codec_for_type_code(std::int32_t type_code);
const ObjectCodec* codec_for_class(std::string_view dxf_name);
const ObjectCodec* codec_for_object(const DwgObject& obj);
/// The same for a file of this version (see ObjectCodec::since).
const ObjectCodec* codec_for_object(const DwgObject& obj, DwgFileVersion version);

}  // namespace quodra::dwg
