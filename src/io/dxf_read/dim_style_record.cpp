// DIMSTYLE records: group codes of the dimension variables onto the style's fields, and
// the "DIMVARS" extended data of values the version has no code for; handles of text
// styles, arrow blocks and linetypes resolved through the read context. Every value
// reaches the style through the model's override rules, so a file cannot give a field
// a value no command could set: such a value leaves the standard one.
#include "io/dxf_read/dim_style_record.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_overrides.h"
#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/tables.h"

namespace quodra::io {

namespace {

// Older records name the arrow blocks in codes 5, 6 and 7 (the handle is then 105).
const char* arrow_block_by_name(std::int32_t code) {
  switch (code) {
    case 5: return "arrowBlock";
    case 6: return "arrowBlock1";
    case 7: return "arrowBlock2";
    default: return nullptr;
  }
}

}  // namespace

void read_dim_style_record(const PositionedRecord& r, doc::Drawing& d, const DxfReadContext& ctx) {
  auto name = pair_text_opt(r.pairs, 2);
  // A full list takes no record of its kind, not even one that would replace an entry.
  if (!name || name->empty() || d.dim_styles.size() >= kTableRecordCap) return;
  doc::DimOverrides values;
  bool flags_seen = false;
  std::string scratch;
  // A later pair of a code replaces an earlier one.
  for (const auto& p : own_pairs(r.pairs)) {
    // The first 70 is the record's flags; any later one is the fill colour.
    if (p.code == 70 && !flags_seen) {
      flags_seen = true;
      continue;
    }
    if (const char* arrow = arrow_block_by_name(p.code)) {
      values[arrow] = base::JsonValue(nlohmann::json(std::string(pair_text(p, scratch))));
      continue;
    }
    const doc::DimVariable* f = dim_code_field(p.code);
    if (!f) continue;
    if (auto v = dim_pair_to_json(*f, p, ctx)) values[std::string(f->field)] = base::JsonValue(std::move(*v));
  }
  // What the record has no group code for in its version comes in the program's
  // "DIMVARS" list, and wins over the record's own pairs.
  if (DxfPairs vars = xdata_keyed_block(xdata_for_app(r.pairs, kProgramApp), "DIMVARS"); !vars.empty())
    for (auto& [key, value] : read_dim_override_list(vars, ctx)) values.insert_or_assign(key, std::move(value));
  doc::DimStyle s = doc::standard_dim_style();
  s.name = *name;
  s.annotative = annotative_flag(r.pairs);
  // A value the style refuses is dropped: its field keeps the standard value.
  doc::apply_dim_style_overrides(s, values);
  for (auto& old : d.dim_styles)
    if (base::ascii_iequal(old.name, s.name)) {
      old = std::move(s);
      return;
    }
  d.dim_styles.push_back(std::move(s));
}

}  // namespace quodra::io
