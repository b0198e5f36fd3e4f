// The warning of a DWG open about what it left out: the object records the reader could
// not read, or the objects of types Quodra does not keep (the same records, mostly, so an
// open gives one of the two). Both say what saving over the file loses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/document.h"

namespace quodra::dwg {

/// Type name → count, in byte order of the name; counts saturate.
using TypeCounts = std::map<std::string, std::uint64_t>;

/// The list name of a record type: "unknown" without a type, the name of a DWG type
/// code for a whole 16-bit decimal ("19" → "LINE", "9" → "type 9"), else the text.
std::string dwg_type_name(std::optional<std::string_view> type_text);

/// The first `limit` entries in map order as "{name} × {count}", names cut to 60
/// characters.
std::vector<std::string> type_count_items(const TypeCounts& counts, std::size_t limit);

/// The records the read left out by type name (`dwg_type_name`); those no notice names a
/// type of are "unknown", so the counts add up to the records left out.
TypeCounts left_out_record_types(const DwgReadReport& report);

/// The report less the records told of otherwise (kept after all as proxy objects, or
/// dropped by a repair that warns of them), `kept` by type name (`dwg_type_name`): for
/// each type as many of its notices go, and the count of records left out falls by as many.
DwgReadReport report_without_kept(const DwgReadReport& report, const TypeCounts& kept);

/// "DWG: N [of T] object record(s) couldn't be read …"; none when nothing was left out.
std::optional<std::string> unreadable_records_message(const DwgReadReport& report);

/// "DWG: N objects of types Quodra doesn't keep were left out (…) …"; none when every
/// object has a pair form.
std::optional<std::string> unkept_types_message(const DwgDocument& document);

}  // namespace quodra::dwg
