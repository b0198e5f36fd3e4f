// What an entity or symbol record of another program's file carries beyond the model:
// its extension dictionary and reactors, other applications' extended data, a colour
// book name and a few leading pairs. Kept as the raw pairs the writer puts back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/properties.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

struct RecordExtension {
  std::uint64_t xdictionary = 0;  ///< 0: none
  std::vector<std::uint64_t> reactors;
  std::vector<doc::RawTag> xdata;
  std::optional<std::pair<std::string, std::string>> color_name;  ///< texts of 420 and 430
  std::vector<doc::RawTag> leading_pairs;                         ///< 284 and 347
  bool empty() const {
    return xdictionary == 0 && reactors.empty() && xdata.empty() && !color_name && leading_pairs.empty();
  }
};

/// Which part of a record is its head: entities and block records stop at their first
/// subclass past "AcDbEntity"; of table records only a LAYER's head is read.
enum class ExtensionForm { Entity, Table };

/// At most this many pairs of extended data are kept per record.
inline constexpr std::size_t kKeptXdataPairs = 16'384;

/// The extended data of applications the writer does not make again, whole groups in
/// file order: a group is dropped when it holds a pair below 1000, its braces do not
/// balance, or it would bring the kept pairs over kKeptXdataPairs.
std::vector<doc::RawTag> foreign_xdata(std::string_view type, DxfPairs pairs, ExtensionForm form);

/// Reads a record's extension; `held_raw` (an entity the model keeps as raw pairs) skips
/// the leading pairs. Handles are read, not yet checked against the objects kept.
RecordExtension read_record_extension(std::string_view type, DxfPairs pairs, ExtensionForm form, bool held_raw);

/// After the objects are read: keeps with the drawing the extensions of entities and
/// symbol records whose dictionary or reactors are kept objects, or that carry other
/// data; the dictionary and reactors that are not kept go.
void keep_record_extensions(doc::Drawing& d, const DxfReadContext& ctx);

/// The stored form: a {ACAD_XDICTIONARY and an {ACAD_REACTORS group, the 420/430 pair,
/// the leading pairs, then the extended data; and back.
std::vector<doc::RawTag> record_extension_tags(const RecordExtension& e);
RecordExtension record_extension_from_tags(std::span<const doc::RawTag> tags);

/// Key of a symbol record's kept extension among the drawing's keyed context data.
inline constexpr std::string_view kRecordExtensionPrefix = "TABLE_RECORD ";
std::string record_extension_key(std::string_view type, std::string_view name);

}  // namespace quodra::io
