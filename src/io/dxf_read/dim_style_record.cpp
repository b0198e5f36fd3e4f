// DIMSTYLE records: group codes of the dimension variables onto the style's fields, and
// the "DIMVARS" extended data of values the version has no code for; handles of text
// styles, arrow blocks and linetypes resolved through the read context.
#include "io/dxf_read/dim_style_record.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/tables.h"

namespace quodra::io {

namespace {

// A colour number beyond 16 bits is no colour a file means: the field keeps its value.
std::optional<doc::Color> dim_color(std::int64_t v) {
  if (v < -32768 || v > 32767) return std::nullopt;
  if (v == 0) return doc::Color::by_block();
  if (v >= 1 && v <= 255) return doc::Color::index(std::uint8_t(v));
  return doc::Color::by_layer();
}

void set_color(doc::Color& field, std::int64_t v) {
  if (auto c = dim_color(v)) field = *c;
}

std::uint8_t u8(std::int64_t v) { return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255)); }

std::string lookup(const std::unordered_map<std::string, std::string>& m, std::string_view handle) {
  auto it = m.find(handle_key_text(handle));
  return it == m.end() ? std::string() : it->second;
}

}  // namespace

void read_dim_style_record(const RecordView& r, doc::Drawing& d, const DxfReadContext& ctx) {
  auto name = pair_text_opt(r.pairs, 2);
  // A full list takes no record of its kind, not even one that would replace an entry.
  if (!name || name->empty() || d.dim_styles.size() >= kTableRecordCap) return;
  doc::DimStyle s = doc::standard_dim_style();
  s.name = *name;
  bool flags_seen = false;
  std::string scratch;
  // A later pair of a code replaces an earlier one.
  for (const auto& p : own_pairs(r.pairs)) {
    // The first 70 is the record's flags; any later one is the fill colour.
    if (p.code == 70 && !flags_seen) {
      flags_seen = true;
      continue;
    }
    double x = pair_real_value(p);
    std::int64_t i = dxf::pair_value_as_int(p);
    switch (p.code) {
      case 40: s.scale = x; break;
      case 41: s.arrow_size = x; break;
      case 42: s.ext_offset = x; break;
      case 43: s.baseline_spacing = x; break;
      case 44: s.ext_extend = x; break;
      case 45: s.round = x; break;
      case 46: s.dim_line_extend = x; break;
      case 47: s.tol_plus = x; break;
      case 48: s.tol_minus = x; break;
      case 49: s.fixed_ext_length = x; break;
      case 50: s.jog_angle = degrees_from_radians(x); break;
      case 140: s.text_height = x; break;
      case 141: s.center_mark = x; break;
      case 142: s.tick_size = x; break;
      case 143: s.alt_factor = x; break;
      case 144: s.linear_factor = x; break;
      case 145: s.text_vertical_pos = x; break;
      case 146: s.tol_scale = x; break;
      case 147: s.text_gap = x; break;
      case 148: s.alt_round = x; break;
      case 71: s.tolerance = i != 0; break;
      case 72: s.limits = i != 0; break;
      case 73: s.text_inside_horizontal = i != 0; break;
      case 74: s.text_outside_horizontal = i != 0; break;
      case 75: s.suppress_ext1 = i != 0; break;
      case 76: s.suppress_ext2 = i != 0; break;
      case 77: s.text_above = u8(i); break;
      case 78: s.zero_suppression = u8(i); break;
      case 79: s.angular_zero_suppression = u8(i); break;
      case 69: s.text_fill = u8(i); break;
      case 70: set_color(s.text_fill_color, i); break;
      case 90: s.arc_symbol = u8(i); break;
      case 170: s.alt = i != 0; break;
      case 171: s.alt_decimals = u8(i); break;
      case 172: s.force_line_inside = i != 0; break;
      case 174: s.text_inside = i != 0; break;
      case 175: s.suppress_outside_arrows = i != 0; break;
      case 176: set_color(s.dim_line_color, i); break;
      case 177: set_color(s.ext_line_color, i); break;
      case 178: set_color(s.text_color, i); break;
      case 179: s.angular_decimals = u8(i); break;
      case 271: s.decimals = u8(i); break;
      case 272: s.tol_decimals = u8(i); break;
      case 273: s.alt_unit = u8(i); break;
      case 275: s.angular_unit = u8(i); break;
      case 276: s.fraction_format = u8(i); break;
      case 277: s.linear_unit = u8(i); break;
      case 278:
        if (auto c = char_of_code(i)) s.decimal_separator = *c;
        break;
      case 279: s.text_move = u8(i); break;
      case 280: s.text_just = u8(i); break;
      case 281: s.suppress_dim1 = i != 0; break;
      case 282: s.suppress_dim2 = i != 0; break;
      case 283: s.tol_just = u8(i); break;
      case 284: s.tol_zero_suppression = u8(i); break;
      case 285: s.alt_zero_suppression = u8(i); break;
      case 289: s.fit = u8(i); break;
      case 290: s.fixed_ext = i != 0; break;
      case 371: s.dim_lineweight = std::int16_t(std::clamp<std::int64_t>(i, -3, 211)); break;
      case 372: s.ext_lineweight = std::int16_t(std::clamp<std::int64_t>(i, -3, 211)); break;
      case 3: s.post = std::string(pair_text(p, scratch)); break;
      case 4: s.alt_post = std::string(pair_text(p, scratch)); break;
      case 5: s.arrow_block = std::string(pair_text(p, scratch)); break;
      case 6: s.arrow_block1 = std::string(pair_text(p, scratch)); break;
      case 7: s.arrow_block2 = std::string(pair_text(p, scratch)); break;
      case 340: {
        std::string n = lookup(ctx.text_style_names, pair_text(p, scratch));
        if (!n.empty()) s.text_style = n;
        break;
      }
      case 341: s.leader_arrow_block = lookup(ctx.block_record_names, pair_text(p, scratch)); break;
      case 342: s.arrow_block = lookup(ctx.block_record_names, pair_text(p, scratch)); break;
      case 343: s.arrow_block1 = lookup(ctx.block_record_names, pair_text(p, scratch)); break;
      case 344: s.arrow_block2 = lookup(ctx.block_record_names, pair_text(p, scratch)); break;
      case 345: s.dim_linetype = lookup(ctx.linetype_names, pair_text(p, scratch)); break;
      case 346: s.ext_linetype1 = lookup(ctx.linetype_names, pair_text(p, scratch)); break;
      case 347: s.ext_linetype2 = lookup(ctx.linetype_names, pair_text(p, scratch)); break;
      default: break;
    }
  }
  s.annotative = annotative_flag(r.pairs);
  // What the record has no group code for in its version comes in the program's
  // "DIMVARS" list, and wins over the record's own pairs.
  if (PairSpan vars = xdata_keyed_block(xdata_for_app(r.pairs, kProgramApp), "DIMVARS"); !vars.empty()) {
    doc::DimOverrides o = read_dim_override_list(vars, ctx);
    if (!o.empty()) {
      nlohmann::json j = doc::dim_style_to_value(s);
      for (const auto& [key, value] : o) j[key] = value.get();
      if (auto with = doc::dim_style_from_value(j)) s = std::move(*with);
    }
  }
  for (auto& old : d.dim_styles)
    if (base::ascii_iequal(old.name, s.name)) {
      old = std::move(s);
      return;
    }
  d.dim_styles.push_back(std::move(s));
}

}  // namespace quodra::io
