// The program's own JSON payloads kept under dictionary entries, applied to the drawing
// after the objects are read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/drawing.h"
#include "io/dxf_read/read_context.h"
#include "io/payloads/annotation_payload.h"
#include "io/payloads/constraints_payload.h"

namespace quodra::io {

/// How the file's dictionaries reach its extension records. Handle texts are keys as
/// written: trimmed and upper-cased, never read as numbers, so "01110" and "1110" are
/// two keys.
struct PayloadIndex {
  struct Entry {
    std::string name;
    std::size_t order = 0;  // when the entry was met: of two with one name, the first wins
  };
  /// The entries of every DICTIONARY by the handle they point to; a later entry for a
  /// handle replaces the earlier one.
  std::unordered_map<std::string, Entry> names;
  /// The group 1 and 3 pairs of every XRECORD by its own handle, in pair order.
  std::unordered_map<std::string, std::vector<doc::RawTag>> records;
  std::size_t met = 0;  // entries filed so far
};

/// The most entries of each map in a `PayloadIndex`.
inline constexpr std::size_t kPayloadIndexCap = 1'000'000;

/// Files a DICTIONARY's entries or an XRECORD's texts; other records are ignored.
void index_payload_record(PayloadIndex& index, std::string_view type, DxfPairs pairs);

/// The group 1 and 3 pairs of the record that an entry `name` of some dictionary points
/// to; none when no entry has that name or its record is missing.
const std::vector<doc::RawTag>* payload_record(const PayloadIndex& index, std::string_view name);

/// The text of a payload record: its group 1 and 3 texts joined, the joining stopped
/// once the text holds more than `cap` bytes (such a text is then refused whole by the
/// payload readers).
std::string payload_record_text(const std::vector<doc::RawTag>& tags, std::size_t cap);

/// The text kept under the dictionary entry `name`; none when there is no such record.
std::optional<std::string> dictionary_payload_text(const PayloadIndex& index, std::string_view name);

// The payload readers: each takes the text kept under its entry and gives the record
// only when the text is at most kPayloadTextCap bytes, reads whole, has version 1 and
// keeps within the record's limits; anything else gives nothing.

/// Table style name and its own cell styles, in payload order.
std::optional<std::vector<std::pair<std::string, std::vector<doc::CellStyle>>>> read_kept_cell_styles_payload(
    std::string_view text);
/// At most 1,000,000 constraints, and as many block constraints and parameters together.
std::optional<ConstraintsPayload> read_constraints_payload(std::string_view text);
/// At most 1,000,000 blocks and as many objects.
std::optional<AnnoPayload> read_anno_payload(std::string_view text);
/// At most 100,000 states.
std::optional<std::vector<doc::LayerState>> read_layer_states_payload(std::string_view text);
/// At most 1000 tables, each normalised.
std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles_payload(std::string_view text);

/// Reads the VANTEL_ payloads that the file's dictionaries name: the current
/// multileader style, constraints, annotation state, layer states and plot style
/// tables. A payload that is too large, does not parse, has another version or passes
/// its limits is left out whole, with no warning.
void apply_program_payloads(doc::Drawing& d, const PayloadIndex& index);

}  // namespace quodra::io
