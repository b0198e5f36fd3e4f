// Program payloads under the entries of the file's dictionaries: each through the size
// cap and its strict codec, applied to the drawing only when it reads whole.
#include "io/dxf_read/program_payloads.h"

#include <set>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/cell_styles_payload.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/plot_styles_payload.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {

// One form for handles from dictionary entries and from group 5 of an XRECORD, so that the two
// maps of the index can be joined: " 1a" and "1A" both give "1A".
std::string payload_handle_key(std::string_view text) { return base::ascii_to_upper(base::trim_unicode(text)); }

}  // namespace

// Collects both sides of a join: a DICTIONARY adds names under handles, an XRECORD adds its texts
// under its own handle. Nothing is matched here; payload_record does that later, so a dictionary
// may come before or after the records it names. Other types change nothing.
void index_payload_record(PayloadIndex& index, std::string_view type, DxfPairs pairs) {
  std::string scratch;
  if (type == "DICTIONARY") {
    std::optional<std::string> pending;
    for (const dxf::DxfPair& p : pairs) {
      if (p.code == 3) {
        pending = std::string(pair_text(p, scratch));
      } else if ((p.code == 350 || p.code == 360) && pending) {
        std::string key = payload_handle_key(pair_text(p, scratch));
        // At the cap only handles already present are written, so the map stops growing. Writing
        // one again replaces its name and gives it a later order number, which payload_record goes
        // by.
        if (index.names.size() < kPayloadIndexCap || index.names.contains(key))
          index.names[std::move(key)] = {std::move(*pending), index.met++};
        // The name is used up even when the cap kept its entry out, so a further handle without a
        // group 3 of its own is not indexed.
        pending.reset();
      }
    }
  } else if (type == "XRECORD") {
    const dxf::DxfPair* h = first_pair(pairs, 5);
    std::string key = h ? payload_handle_key(pair_text(*h, scratch)) : std::string();
    if (index.records.size() >= kPayloadIndexCap && !index.records.contains(key)) return;
    std::vector<doc::RawTag>& texts = index.records[std::move(key)];
    // A later record with the same handle replaces the texts of the earlier one instead of adding
    // to them.
    texts.clear();
    for (const dxf::DxfPair& p : pairs)
      if (p.code == 1 || p.code == 3) texts.push_back({p.code, std::string(pair_text(p, scratch))});
  }
}

// The map is keyed by handle, so finding a name means going through all entries; of several with
// the same name the lowest order wins. That choice is final: when its handle has no record the
// result is null, even if another entry of that name has one. Names must match exactly, case
// included. The pointer leads into the index and lives no longer than it.
const std::vector<doc::RawTag>* payload_record(const PayloadIndex& index, std::string_view name) {
  const std::string* handle = nullptr;
  std::size_t first = 0;
  for (const auto& [key, entry] : index.names)
    if (entry.name == name && (!handle || entry.order < first)) {
      handle = &key;
      first = entry.order;
    }
  if (!handle) return nullptr;
  auto it = index.records.find(*handle);
  return it == index.records.end() ? nullptr : &it->second;
}

// The cap is tested before each piece, so the result can pass it by part of one piece: with a cap
// of 10 and pieces of 6, 6 and 6 it is 12 long. Callers need that excess to tell a payload that is
// too long from one that just fits.
std::string payload_record_text(const std::vector<doc::RawTag>& tags, std::size_t cap) {
  std::string out;
  for (const doc::RawTag& t : tags) {
    if (out.size() > cap) break;
    out += t.value;
  }
  return out;
}

namespace {

// Cell styles are taken with the TABLESTYLE objects, the seed with the handles.
bool read_elsewhere(std::string_view name) { return name == "VANTEL_HANDSEED" || name == "VANTEL_CELLSTYLES"; }

}  // namespace

// The text may be longer than kPayloadTextCap; the read functions below test for that and refuse
// it.
std::optional<std::string> dictionary_payload_text(const PayloadIndex& index, std::string_view name) {
  const std::vector<doc::RawTag>* rec = payload_record(index, name);
  if (!rec) return std::nullopt;
  return payload_record_text(*rec, kPayloadTextCap);
}

std::optional<std::vector<std::pair<std::string, std::vector<doc::CellStyle>>>> read_kept_cell_styles_payload(
    std::string_view text) {
  if (text.size() > kPayloadTextCap) return std::nullopt;
  auto p = parse_kept_cell_styles(text);
  if (!p || p->version != 1) return std::nullopt;
  return std::move(p->styles);
}

std::optional<ConstraintsPayload> read_constraints_payload(std::string_view text) {
  constexpr std::size_t kLimit = 1'000'000;
  if (text.size() > kPayloadTextCap) return std::nullopt;
  auto p = parse_constraints_payload(text);
  if (!p || p->version != 1 || p->constraints.size() > kLimit) return std::nullopt;
  // Stopped as soon as the count passes the limit, so the sum cannot wrap.
  std::size_t in_blocks = 0;
  for (const BlockParametric& b : p->blocks) {
    // Constraints and parameters of all blocks count together, apart from the drawing's own
    // constraints tested above: a total of 1,000,000 passes, 1,000,001 refuses the whole payload.
    in_blocks += b.constraints.size() + b.parameters.size();
    if (in_blocks > kLimit) return std::nullopt;
  }
  return std::move(*p);
}

std::optional<AnnoPayload> read_anno_payload(std::string_view text) {
  constexpr std::size_t kLimit = 1'000'000;
  if (text.size() > kPayloadTextCap) return std::nullopt;
  auto p = decode_annotation_payload(text);
  if (!p || p->version != 1 || p->blocks.size() > kLimit || p->objects.size() > kLimit) return std::nullopt;
  return std::move(*p);
}

std::optional<std::vector<doc::LayerState>> read_layer_states_payload(std::string_view text) {
  if (text.size() > kPayloadTextCap) return std::nullopt;
  auto p = decode_layer_states_payload(text);
  if (!p || p->version != 1 || p->states.size() > 100'000) return std::nullopt;
  return std::move(p->states);
}

std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles_payload(std::string_view text) {
  if (text.size() > kPayloadTextCap) return std::nullopt;
  auto p = decode_plot_styles_payload(text);
  if (!p || p->version != 1 || p->tables.size() > 1000) return std::nullopt;
  std::vector<doc::PlotStyleTable> tables;
  tables.reserve(p->tables.size());
  for (doc::PlotStyleTable& t : p->tables) tables.push_back(doc::normalize_plot_style_table(std::move(t)));
  return tables;
}

void apply_program_payloads(doc::Drawing& d, const PayloadIndex& index) {
  // In name order, one payload for each name whichever dictionaries hold it.
  std::set<std::string_view> names;
  // The views point at strings held by the index, which this function does not change, so they
  // stay valid through the loop below.
  for (const auto& [key, entry] : index.names)
    if (entry.name.starts_with("VANTEL_") && !read_elsewhere(entry.name)) names.insert(entry.name);
  for (const std::string_view name : names) {
    const std::vector<doc::RawTag>* rec = payload_record(index, name);
    if (!rec) continue;
    // A payload that is too long, does not read, has another version or passes its
    // limits is passed over whole and without a word: the drawing keeps what the
    // sections gave it.
    const std::string text = payload_record_text(*rec, kPayloadTextCap);
    if (text.size() > kPayloadTextCap) continue;
    if (name == "VANTEL_MLEADERSTYLE") {
      // A plain style name, not JSON; kept with its spaces unless it is all blank.
      if (!base::trim_unicode(text).empty()) doc::set_header_text(d.header, "CMLEADERSTYLE", text);
    } else if (name == "VANTEL_LAYERSTATES") {
      // The list read replaces the drawing's layer states; the two are not merged.
      if (auto states = read_layer_states_payload(text)) d.layer_states = std::move(*states);
    } else if (name == "VANTEL_CONSTRAINTS") {
      if (auto p = read_constraints_payload(text)) {
        // Reached only once the whole payload has passed its version and count checks, so a
        // refused one leaves all three parts of the drawing as they were.
        d.constraints = std::move(p->constraints);
        d.parametric = std::move(p->parametric);
        apply_block_parametrics(d, std::move(p->blocks));
      }
    } else if (name == "VANTEL_ANNOTATION") {
      if (auto p = read_anno_payload(text)) apply_anno_payload(d, *p);
    } else if (name == "VANTEL_PLOTSTYLES") {
      if (auto tables = read_plot_styles_payload(text)) d.plot_style_tables = std::move(*tables);
    }
  }
}

}  // namespace quodra::io
