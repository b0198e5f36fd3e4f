// Common entity properties: the entity-level prefix of a record and its layer, colour,
// linetype, weight, transparency, visibility, thickness, extrusion and plot style.
#include "io/dxf_read/entity_record.h"

#include <cmath>

#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {
// Any 102 value that does not start with a brace, a non-string one included, counts as closing the
// group.
bool opens_group(const dxf::DxfPair& p) {
  const auto* s = std::get_if<dxf::DxfString>(&p.value);
  return s && !s->empty() && s->view().front() == '{';
}
bool text_is(const dxf::DxfPair& p, std::string_view t) {
  const auto* s = std::get_if<dxf::DxfString>(&p.value);
  return s && s->view() == t;
}
}  // namespace

// Works in two passes, because where the prefix ends depends on whether an AcDbEntity marker
// stands anywhere outside a 102 group. The result is a view into the caller's pairs, not a copy.
DxfPairs entity_common_pairs(DxfPairs pairs) {
  bool in_group = false, has_entity = false;
  for (const auto& p : pairs) {
    if (p.code == 102) in_group = opens_group(p);
    else if (!in_group && p.code == 100 && text_is(p, "AcDbEntity")) {
      has_entity = true;
      break;
    }
  }
  // A group left unclosed in the first pass would otherwise hide the record's start from the
  // second.
  in_group = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& p = pairs[i];
    if (p.code == 102) {
      in_group = opens_group(p);
      continue;
    }
    if (in_group) continue;
    // Without the marker a 100 pair ends nothing, so such a record is searched up to its first 101
    // pair or its end.
    if (has_entity ? ((p.code == 100 && !text_is(p, "AcDbEntity")) || p.code == 101) : p.code == 101)
      return pairs.subspan(0, i);
  }
  return pairs;
}

doc::Common read_entity_common(DxfPairs pairs) {
  doc::Common c;
  DxfPairs cp = entity_common_pairs(pairs);
  std::string scratch;
  // The first pair of each code wins; later repeats are ignored.
  bool got8 = false, got6 = false, got370 = false, got48 = false, got440 = false, got60 = false;
  for (const auto& p : cp) {
    switch (p.code) {
      case 8: if (!got8) { c.layer = pair_text(p, scratch); got8 = true; } break;
      case 6: if (!got6) { c.linetype = pair_text(p, scratch); got6 = true; } break;
      case 370: if (!got370) { c.lineweight = lineweight_from_code(dxf::pair_value_as_int(p)); got370 = true; } break;
      case 48:
        if (!got48) {
          double v = pair_real_value(p);
          // Zero, negative and NaN scales all fail the comparison and become 1.
          c.set_ltscale(v > 0 ? v : 1.0);
          got48 = true;
        }
        break;
      case 440:
        if (!got440) {
          std::int64_t v = dxf::pair_value_as_int(p);
          // The top byte of the low 32 bits selects the form; types other than 1 and 2 leave the
          // default transparency.
          auto type = (std::uint64_t(v) >> 24) & 0xFF;
          if (type == 2) {
            std::int64_t alpha = v & 0xFF;
            // Opacity becomes a rounded transparency percentage: alpha 255 gives 0, alpha 128
            // gives 100 - 12927 / 255 = 50, and alpha 0 gives 100, capped to 90.
            c.transparency = doc::Transparency::percent(std::uint8_t(std::min<std::int64_t>(100 - (alpha * 100 + 127) / 255, 90)));
          } else if (type == 1) {
            c.transparency = doc::Transparency::by_block();
          }
          got440 = true;
        }
        break;
      case 60: if (!got60) { c.visible = dxf::pair_value_as_int(p) != 1; got60 = true; } break;
      default: break;
    }
  }
  c.color = read_color(cp);
  bool g39 = false, g210 = false, g220 = false, g230 = false;
  doc::Vec3 extrusion{0, 0, 1};
  // Thickness and extrusion are sought in the whole record, since they may follow the prefix. A
  // missing extrusion component keeps its value from (0, 0, 1).
  for (const auto& p : pairs) {
    if (p.code == 39 && !g39) { c.set_thickness(pair_real_value(p)); g39 = true; }
    else if (p.code == 210 && !g210) { extrusion.x = pair_real_value(p); g210 = true; }
    else if (p.code == 220 && !g220) { extrusion.y = pair_real_value(p); g220 = true; }
    else if (p.code == 230 && !g230) { extrusion.z = pair_real_value(p); g230 = true; }
  }
  c.set_extrusion(extrusion);
  return c;
}

// The first 390 pair, or 380 pair holding 1, decides; other 380 values are passed over, and with
// neither the result stays empty.
PlotStyleRef entity_plot_style_ref(DxfPairs pairs) {
  std::string scratch;
  for (const auto& p : entity_common_pairs(pairs)) {
    if (p.code == 380 && dxf::pair_value_as_int(p) == 1) return {PlotStyleRef::ByBlock{}};
    if (p.code == 390) return {std::string(pair_text(p, scratch))};
  }
  return {};
}

doc::Unknown unknown_entity(std::string_view type, DxfPairs pairs) {
  doc::Unknown u;
  u.dxf_type = std::string(type);
  u.tags.reserve(pairs.size());
  for (const auto& p : pairs) u.tags.push_back({p.code, dxf::pair_value_to_string(p)});
  return u;
}

}  // namespace quodra::io
