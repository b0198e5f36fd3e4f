// Raw groups kept from a file that was read (extended data, unmodelled entities and
// objects) turned back into typed pairs.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/common.h"
#include "io/dxf_write/dxf_pair_writer.h"

namespace quodra::io {

/// The pair of a raw group, typed by its code; a value that is no number of the
/// code's kind stays a text.
dxf::DxfPair raw_pair_to_dxf_pair(const doc::RawTag& tag);

/// Whether a kept group of a number code holds no number at all ("x", "", "-"). Other
/// readers refuse a whole file over one such group, so the writer leaves it out; so is a
/// number that is not finite in an integer or flag group (70 "nan", 70 "1e999"). A real
/// group that is not finite ("nan", "1e999") and a number that is not whole (70 "1.5")
/// read.
bool kept_value_unreadable(const doc::RawTag& tag);

/// raw_pair_to_dxf_pair, with a reference to a symbol record of the file read pointed at that
/// record in the output (DxfPairWriter::kept_record_refs).
dxf::DxfPair kept_tag_pair(const DxfPairWriter& w, const doc::RawTag& tag);

/// kept_tag_pair for a group of kept extended data; in a whole document, a handle
/// (1005) that names nothing the output writes becomes "0".
dxf::DxfPair kept_xdata_pair(const DxfPairWriter& w, const doc::RawTag& tag);

/// Appends an entity's kept extended data (codes 1000 and up) except the groups of the
/// program's own application, which the writers build from the model.
void write_kept_xdata(DxfPairWriter& w, std::span<const doc::RawTag> xdata);

/// The kept extended data of an entity.
inline std::span<const doc::RawTag> xdata_of(const doc::Common& c) { return {c.xdata().begin(), c.xdata().end()}; }

/// A dimension's kept extended data split around its style overrides: the pairs inside
/// the "DSTYLE" groups of its "ACAD" application, the rest of that application, and the
/// other applications with their 1001 markers.
struct DimStyleXdata {
  std::vector<doc::RawTag> dstyle, acad_rest, others;
};
DimStyleXdata split_dim_style_xdata(std::span<const doc::RawTag> xdata);

/// The (1070 code, value) pairs of an override list whose variable the model does not
/// hold, in order; a pair that does not start with 1070 is kept on its own.
std::vector<doc::RawTag> unmodelled_override_pairs(std::span<const doc::RawTag> list);

/// The position of a proxy's class-number pair: its first group 91 outside brace groups
/// and before extended data; none without one.
std::optional<std::size_t> proxy_class_pair(std::span<const doc::RawTag> tags);

/// Where the group opened by the "102 {…" at `open` ends: at the next 102 pair, which
/// closes it when its text is "}" (`closed`); a group ended by another 102 is written
/// with a "}" of its own, and that pair then stands for itself. None when `open` opens
/// no group, or no 102 follows: a reader rejects a record with a group left open, so
/// such a group is written without its opening.
struct BraceGroupEnd {
  std::size_t at = 0;
  bool closed = false;
};
std::optional<BraceGroupEnd> brace_group_end(std::span<const doc::RawTag> tags, std::size_t open);
/// A 102 pair outside any group goes out as it stands, unless it is a lone "}", which
/// would close a group twice.
bool stray_group_close(const doc::RawTag& t);

/// The application names (1001, trimmed) of extended data in order of appearance, each
/// as (upper-case name, name as spelled).
std::vector<std::pair<std::string, std::string>> xdata_application_names(std::span<const doc::RawTag> xdata);

}  // namespace quodra::io
