// Override lists: each value converted by the kind of its field, then brought into the
// form the field holds by applying it to the standard style; a value the style refuses
// is passed over.
#include "io/dxf_read/dim_overrides.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/dim_overrides.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

// A blank key and "0" both count as null. The text goes through handle_key first, so the test sees
// the same form of key that the lookups in the context's maps use.
bool is_null_handle(const dxf::DxfPair& p) {
  const std::string key = handle_key(dxf::pair_value_to_string(p));
  return key.empty() || key == "0";
}

}  // namespace

// Rounding happens in whole units of 1e-9 degree: 0.5 radians is 28.64788975654 degrees, which
// becomes 28647889757 units and so 28.647889757. NaN and infinity pass through unchanged, so a
// caller that needs a finite angle must test for one.
double degrees_from_radians(double r) { return std::round(r * 180.0 / M_PI * 1e9) / 1e9; }

// The result points into the shared table and is no copy. If two entries had the same code, the
// first would be found.
const doc::DimVariable* dim_code_field(std::int64_t code) {
  for (const doc::DimVariable& c : doc::DIM_STYLE_VARS)
    if (c.code == code) return &c;
  return nullptr;
}

std::optional<nlohmann::json> dim_pair_to_json(const doc::DimVariable& f, const dxf::DxfPair& p,
                                               const DxfReadContext& ctx) {
  std::string scratch;
  // An empty name in the map counts as no name. It must not be returned as "", because for an
  // arrow block or a linetype that value stands for the null handle.
  auto lookup = [&](const std::unordered_map<std::string, std::string>& m) -> std::optional<nlohmann::json> {
    auto it = m.find(handle_key(pair_text(p, scratch)));
    if (it == m.end() || it->second.empty()) return std::nullopt;
    return nlohmann::json(it->second);
  };
  std::int64_t i = dxf::pair_value_as_int(p);
  switch (f.kind) {
    case doc::DimFieldKind::Real: return nlohmann::json(pair_real_value(p));
    case doc::DimFieldKind::Angle: {
      const double deg = degrees_from_radians(pair_real_value(p));
      if (!std::isfinite(deg)) return std::nullopt;
      return nlohmann::json(deg);
    }
    case doc::DimFieldKind::Int: return nlohmann::json(i);
    case doc::DimFieldKind::Flag: return nlohmann::json(i != 0);
    case doc::DimFieldKind::Text: return nlohmann::json(std::string(pair_text(p, scratch)));
    case doc::DimFieldKind::Separator: {
      // The number is a character code, not a digit to keep: 44 gives ",".
      auto c = char_of_code(i);
      if (!c) return std::nullopt;
      return nlohmann::json(*c);
    }
    case doc::DimFieldKind::Color: {
      // The range is tested on the 64-bit value, before the cast to eight bits. Within it, 0 is by
      // block, 1 to 255 are index colours, and the rest, such as -1 or 256, are by layer.
      if (i < -32768 || i > 32767) return std::nullopt;
      doc::Color c = i == 0 ? doc::Color::by_block() : (i >= 1 && i <= 255) ? doc::Color::index(std::uint8_t(i)) : doc::Color::by_layer();
      return doc::color_to_json(c);
    }
    case doc::DimFieldKind::TextStyle: return lookup(ctx.text_style_names);
    // The null handle is answered before the lookup, which would otherwise report it as naming
    // nothing. Text styles have no such answer and go to the lookup with whatever handle they
    // have.
    case doc::DimFieldKind::ArrowBlock: return is_null_handle(p) ? nlohmann::json("") : lookup(ctx.block_record_names);
    case doc::DimFieldKind::Linetype: return is_null_handle(p) ? nlohmann::json("") : lookup(ctx.linetype_names);
  }
  return std::nullopt;
}

doc::DimOverrides read_dim_override_list(DxfPairs list, const DxfReadContext& ctx,
                                         std::vector<std::pair<std::string, std::string>>* pending) {
  doc::DimOverrides out;
  std::size_t n = std::min<std::size_t>(list.size(), 8192);
  for (std::size_t i = 0; i < n; ++i) {
    // Any other pair is stepped over singly, so a stray one does not put the codes and values
    // after it out of step.
    if (list[i].code != 1070) continue;
    if (i + 1 >= n) break;
    const doc::DimVariable* f = dim_code_field(dxf::pair_value_as_int(list[i]));
    // The value is consumed even when its code is unknown. Integer values are 1070 pairs too: in
    // 1070 271, 1070 4 the 4 would otherwise be taken for the next code.
    const dxf::DxfPair& value = list[++i];
    if (!f) continue;
    const bool names_record = f->kind == doc::DimFieldKind::ArrowBlock || f->kind == doc::DimFieldKind::Linetype;
    // A null handle names no block or linetype, at once; other handles may name records
    // read later, so they wait in `pending` when it is given.
    const bool waits = f->kind == doc::DimFieldKind::TextStyle || (names_record && !is_null_handle(value));
    if (pending && waits) {
      pending->emplace_back(f->field, handle_key(dxf::pair_value_to_string(value)));
      continue;
    }
    auto j = dim_pair_to_json(*f, value, ctx);
    if (!j) continue;
    // For a repeated code the later accepted value wins; a later one that is refused leaves the
    // earlier in place.
    if (auto v = doc::normalize_dim_override(f->field, *j)) out[std::string(f->field)] = base::JsonValue(*v);
  }
  return out;
}

std::optional<doc::DimOverrides> dimension_overrides(DxfPairs record, std::optional<doc::Handle> handle,
                                                     DxfReadContext& ctx) {
  DxfPairs group = xdata_keyed_block(xdata_for_app(record, "ACAD"), "DSTYLE");
  if (group.empty()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> pending;
  // Waiting values are matched to their dimension by handle later on, so a record without a handle
  // has to resolve them now. This also keeps `handle->value` below valid, as `pending` stays empty
  // without a handle.
  doc::DimOverrides o = read_dim_override_list(group, ctx, handle ? &pending : nullptr);
  for (auto& [field, target] : pending)
    if (ctx.dim_override_refs.size() < 1'000'000)
      ctx.dim_override_refs.push_back({handle->value, std::move(field), std::move(target)});
  // None is returned even when references were queued, so name_dim_override_refs may have to
  // create the map.
  if (o.empty()) return std::nullopt;
  return o;
}

void keep_unmodelled_override_pairs(doc::Common& common) {
  const base::ThinVec<doc::RawTag>& xdata = common.xdata();
  DimStyleXdata x = split_dim_style_xdata({xdata.begin(), xdata.end()});
  if (x.dstyle.empty()) return;
  std::vector<doc::RawTag> left = unmodelled_override_pairs(x.dstyle);
  base::ThinVec<doc::RawTag> out;
  // The application name is written only when something follows it, and the remaining ACAD pairs
  // must come before the other applications' data to stay under it.
  if (!left.empty() || !x.acad_rest.empty()) out.push_back({1001, "ACAD"});
  if (!left.empty()) {
    out.push_back({1000, "DSTYLE"});
    out.push_back({1002, "{"});
    for (doc::RawTag& t : left) out.push_back(std::move(t));
    out.push_back({1002, "}"});
  }
  for (doc::RawTag& t : x.acad_rest) out.push_back(std::move(t));
  for (doc::RawTag& t : x.others) out.push_back(std::move(t));
  common.set_xdata(std::move(out));
}

// Blocks are searched with a plain find first, so that only the block holding the entity is made
// unique. Null means that no space holds the handle.
doc::Entity* edit_read_entity(doc::Drawing& d, doc::Handle h) {
  if (doc::Entity* e = d.model.edit(h)) return e;
  for (auto& l : d.layouts)
    if (doc::Entity* e = l.entities.edit(h)) return e;
  for (auto& [name, b] : d.blocks)
    if (b && b->entities.find(h)) return doc::make_block_unique(b).entities.edit(h);
  return nullptr;
}

void name_dim_override_refs(doc::Drawing& d, const DxfReadContext& ctx) {
  for (const DxfReadContext::DimOverrideRef& r : ctx.dim_override_refs) {
    const doc::DimVariable* f = doc::find_dim_variable_of_field(r.field);
    if (!f) continue;
    const auto& names = f->kind == doc::DimFieldKind::TextStyle ? ctx.text_style_names
                        : f->kind == doc::DimFieldKind::ArrowBlock   ? ctx.block_record_names
                                                           : ctx.linetype_names;
    // An arrow block given as handle 0 is the default arrow, a blank name.
    const bool default_arrow = f->kind == doc::DimFieldKind::ArrowBlock && r.target == "0";
    auto it = names.find(r.target);
    // For the default arrow `it` may be the end iterator; the test order here and the choice on
    // the next line keep it from being dereferenced.
    if (!default_arrow && (it == names.end() || it->second.empty())) continue;
    auto v = doc::normalize_dim_override(r.field, nlohmann::json(default_arrow ? std::string() : it->second));
    if (!v) continue;
    doc::Entity* e = edit_read_entity(d, doc::Handle{r.handle});
    doc::Dimension* dim = e ? e->kind.get_if<doc::Dimension>() : nullptr;
    if (!dim) continue;
    // A dimension whose values all waited was read with no map at all.
    if (!dim->overrides) dim->overrides.emplace();
    (*dim->overrides)[r.field] = base::JsonValue(*v);
  }
}

}  // namespace quodra::io
