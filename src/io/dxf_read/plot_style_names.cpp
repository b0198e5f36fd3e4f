// The named plot styles of a file, read before any other section.
#include "io/dxf_read/plot_style_names.h"

#include <set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {
// Expects a name already trimmed, since whole texts are compared and "ByLayer " with a space would
// not match. An empty name counts as special, so the caller needs no blank test of its own.
bool special_name(std::string_view n) {
  return n.empty() || base::ascii_iequal(n, "ByLayer") || base::ascii_iequal(n, "ByBlock") || base::ascii_iequal(n, "ByColor");
}
}  // namespace

// The first DICTIONARY record is taken as the root, its ACAD_PLOTSTYLENAME entry gives a handle,
// and the record with that handle gives the entries. If a step finds nothing, the list is empty.
// Pairs come out as (handle, name), the reverse of dictionary_entries.
std::vector<std::pair<std::string, std::string>> read_plot_style_name_dictionary(DxfPairs objects) {
  std::vector<PositionedRecord> records = split_records_with_positions(objects);
  const PositionedRecord* root = nullptr;
  for (const auto& r : records)
    if (r.type == "DICTIONARY") {
      root = &r;
      break;
    }
  if (!root) return {};
  std::string handle;
  for (auto& [name, h] : dictionary_entries(root->pairs))
    if (base::ascii_iequal(name, "ACAD_PLOTSTYLENAME")) {
      handle = h;
      break;
    }
  if (handle.empty()) return {};
  std::string scratch;
  for (const auto& r : records) {
    // Either type can hold the names, so the handle decides; a record without a group 5 is passed
    // over.
    if (r.type != "ACDBDICTIONARYWDFLT" && r.type != "DICTIONARY") continue;
    const auto* h5 = first_pair(r.pairs, 5);
    if (!h5 || handle_key(pair_text(*h5, scratch)) != handle) continue;
    std::vector<std::pair<std::string, std::string>> out;
    auto entries = dictionary_entries(r.pairs);
    // The cap is on entries looked at, so blank names skipped below count towards it.
    std::size_t n = std::min<std::size_t>(entries.size(), 100'000);
    for (std::size_t i = 0; i < n; ++i) {
      if (base::trim_ascii(entries[i].first).empty()) continue;
      out.emplace_back(entries[i].second, std::string(base::first_chars(entries[i].first, 255)));
    }
    return out;
  }
  return {};
}

std::vector<std::string> named_plot_style_list(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& [handle, name] : entries) {
    std::string_view n = base::trim_ascii(name);
    if (special_name(n) || base::ascii_iequal(n, "Normal")) continue;
    // Lower case serves only as the key for duplicates: "Red" followed by " RED " leaves "Red",
    // the first spelling, trimmed.
    if (!seen.insert(base::ascii_to_lower(n)).second) continue;
    out.emplace_back(n);
  }
  return out;
}

std::unordered_map<std::string, std::string> plot_style_handle_map(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::unordered_map<std::string, std::string> map;
  for (const auto& [handle, name] : entries) map.insert_or_assign(handle, name);
  return map;
}

void apply_plot_style_header(doc::HeaderMap& header, const std::unordered_map<std::string, std::string>& handles) {
  std::optional<std::int64_t> type;
  if (const auto* v = doc::header_var(header, "CEPSNTYPE")) type = doc::header_value_as_int(*v);
  std::string key;
  if (const auto* v = doc::header_var(header, "CEPSNID")) {
    if (const auto* t = std::get_if<std::string>(v)) key = handle_key(*t);
    else if (const auto* i = std::get_if<std::int64_t>(v)) key = std::to_string(*i);
  }
  // type and key hold their own values by now, so both variables can go, even when no branch below
  // sets CPLOTSTYLE.
  doc::remove_header_var(header, "CEPSNTYPE");
  doc::remove_header_var(header, "CEPSNID");
  std::optional<std::int64_t> mode;
  if (const auto* v = doc::header_var(header, "PSTYLEMODE"))
    if (auto m = doc::header_value_as_int(*v); m && (*m == 0 || *m == 1)) mode = m;
  // An absent type matches neither branch, while an absent or other PSTYLEMODE passes as not 1.
  // With type 3 and mode 0 a known handle gives its name; with mode 1 or an unknown handle
  // CPLOTSTYLE keeps what it had.
  if (type == 1) doc::set_header_text(header, "CPLOTSTYLE", "ByBlock");
  else if (type == 3 && mode != 1)
    if (auto it = handles.find(key); it != handles.end()) doc::set_header_text(header, "CPLOTSTYLE", it->second);
}

}  // namespace quodra::io
