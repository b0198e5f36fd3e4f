// Style resolution through layers, ByLayer and ByBlock.
#include "render/entity_style.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/linetype.h"

namespace quodra::render {

// Only the exact name "0" gives way to an inherited layer; at top level, with nothing inherited,
// "0" stands for itself. The result is a view and not a copy, so resolve_entity_style stores it as
// a string of its own.
std::string_view effective_layer(const DrawState& ds, const doc::Common& common) {
  if (common.layer == "0" && ds.inherited_layer) return *ds.inherited_layer;
  return common.layer;
}

PackedColor pack_color(const doc::Color& c) {
  PackedColor out;
  if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) {
    // Index 0 shares entry 7, so both come out with the foreground flag set: 0 packs as {1, r, g,
    // b, 7}, while index 1 packs as {0, r, g, b, 1}.
    std::uint8_t idx = i->value == 0 ? 7 : i->value;
    doc::Rgb rgb = doc::ACI_PALETTE[idx];
    out = {static_cast<std::uint8_t>(idx == 7 ? 1 : 0), rgb.r, rgb.g, rgb.b, idx};
  } else if (const auto* t = std::get_if<doc::Color::True>(&c.v)) {
    // The branch above never emits index 0, so a 0 in the last field marks a true colour.
    out = {0, t->value.r, t->value.g, t->value.b, 0};
  } else {
    // A ByLayer or ByBlock colour that reaches here unresolved paints as index 7.
    doc::Rgb rgb = doc::ACI_PALETTE[7];
    out = {1, rgb.r, rgb.g, rgb.b, 7};
  }
  return out;
}

const doc::Linetype* resolve_linetype_record(const doc::Drawing& d, std::string_view name) {
  if (const doc::Linetype* own = doc::linetype_by_name(d, name)) return own;
  // Built on the first call and never changed afterwards, which keeps the returned pointers valid.
  // The metric list derives from the inch list, so the inch list must come first.
  static const std::vector<doc::Linetype> inch = doc::standard_linetypes();
  static const std::vector<doc::Linetype> mm = doc::metric_linetypes(inch);
  for (const doc::Linetype& lt : doc::header_int_or(d.header, "MEASUREMENT", 0) == 1 ? mm : inch)
    if (base::ascii_iequal(lt.name, name)) return &lt;
  return nullptr;
}

DashPattern linetype_dashes(const doc::Linetype& lt, double scale) {
  DashPattern out;
  // An infinite or NaN length is dropped and the rest of the pattern stays.
  for (const doc::LinetypeElement& e : lt.elements)
    if (std::isfinite(e.length)) out.push_back(e.length * scale);
  // A pattern of dots alone never advances along a line, so it becomes solid: {0, 0} gives an
  // empty pattern, while {0, -2} at scale 0.5 gives {0, -1}.
  bool any = false;
  for (double v : out) any = any || v != 0.0;
  return any ? out : DashPattern{};
}

DashPattern resolve_linetype_by_name(const doc::Drawing& d, std::string_view name, double scale) {
  if (name.empty() || base::ascii_iequal(name, "Continuous") || base::ascii_iequal(name, "ByLayer") ||
      base::ascii_iequal(name, "ByBlock"))
    return {};
  const doc::Linetype* lt = doc::linetype_by_name(d, name);
  return lt ? linetype_dashes(*lt, scale) : DashPattern{};
}

float default_lineweight_mm(const doc::Drawing& d) {
  const std::int64_t def = doc::header_int_or(d.header, "LWDEFAULT", 25);
  // Both ends count: 211 gives 2.11 mm, 212 and -3 give 0.25.
  return def >= 0 && def <= 211 ? static_cast<float>(def) / 100.0f : 0.25f;
}

// Works without a drawing or a layer record: ByLayer then falls back to the Default lineweight,
// Continuous and zero transparency. An invisible entity is still resolved in full.
EntityStyle resolve_entity_style(const DrawState& ds, const doc::Common& common) {
  EntityStyle s;
  s.layer = std::string(effective_layer(ds, common));
  const doc::Layer* layer = ds.drawing ? doc::layer_by_name(*ds.drawing, s.layer) : nullptr;
  if (!common.visible) s.visible = false;
  if (layer && (!layer->on || layer->frozen)) s.visible = false;
  // These names hide an entity on top of the layer's own flags, even when the drawing has no
  // record of that layer.
  for (const std::string& f : ds.frozen_layers)
    if (base::ascii_iequal(f, s.layer)) s.visible = false;

  if (common.color.is_by_layer()) {
    // A layer colour that is missing or itself defers becomes index 7, so nested ByBlock content
    // inherits a concrete colour.
    s.resolved = layer_color(ds, s.layer).value_or(doc::Color::index(7));
    if (s.resolved.is_by_layer() || s.resolved.is_by_block()) s.resolved = doc::Color::index(7);
  } else if (common.color.is_by_block()) {
    s.resolved = ds.inherited_color;
  } else {
    s.resolved = common.color;
  }
  s.color = pack_color(s.resolved);

  const doc::Lineweight& lw = common.lineweight;
  if (std::holds_alternative<doc::Lineweight::ByLayer>(lw.v))
    s.lineweight = layer ? layer->lineweight : doc::Lineweight::default_weight();
  else if (std::holds_alternative<doc::Lineweight::ByBlock>(lw.v))
    s.lineweight = ds.inherited_lineweight;
  else
    s.lineweight = lw;
  if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&s.lineweight.v)) {
    // The cap limits only the drawn width: 300 draws at 2.11 mm while s.lineweight keeps 300 for
    // ByBlock inheritance.
    s.width_mm = static_cast<float>(std::min(mm->value, std::uint16_t{211})) / 100.0f;
  } else if (ds.drawing) {
    s.width_mm = default_lineweight_mm(*ds.drawing);
  }

  if (base::ascii_iequal(common.linetype, "ByLayer"))
    s.linetype = layer ? layer->linetype : "Continuous";
  else if (base::ascii_iequal(common.linetype, "ByBlock"))
    s.linetype = ds.inherited_linetype;
  else
    s.linetype = common.linetype;
  if (ds.drawing) {
    // The factors multiply as they are; only the product is put right, as the dash cutter
    // would, since the patterns below are scaled before they are cut.
    double scale = doc::header_real_or(ds.drawing->header, "LTSCALE", 1.0) * common.ltscale() * ds.linetype_scale;
    // Written as a negated comparison beside the finite check. Factors of -2, -0.5 and 1 multiply
    // to 1 and pass; a product of 0 or below becomes 1.
    if (!std::isfinite(scale) || !(scale > 0)) scale = 1.0;
    s.dashes = resolve_linetype_by_name(*ds.drawing, s.linetype, scale);
    s.linetype_scale = scale;
    // Stays null for solid lines. Dashes exist only if this same lookup found a record, so it
    // succeeds here.
    if (!s.dashes.empty()) s.linetype_record = doc::linetype_by_name(*ds.drawing, s.linetype);
  }

  const doc::Transparency& t = common.transparency;
  if (std::holds_alternative<doc::Transparency::ByLayer>(t.v))
    s.transparency = layer ? layer->transparency : 0;
  else if (std::holds_alternative<doc::Transparency::ByBlock>(t.v))
    s.transparency = ds.inherited_transparency;
  else
    s.transparency = std::get<doc::Transparency::Percent>(t.v).value;
  // The cap applies whichever source was chosen: 95 becomes 90.
  s.transparency = std::min<std::uint8_t>(s.transparency, 90);
  return s;
}

std::vector<EntityStyle> multiline_element_styles(const DrawState& ds, const doc::Common& common,
                                                 std::span<const doc::MLineElement> elements) {
  std::vector<EntityStyle> out;
  out.reserve(elements.size());
  for (const doc::MLineElement& e : elements) {
    // Each element starts from a fresh copy, so nothing carries over to the next. A ByLayer
    // element in a red multiline therefore comes out red, not in the layer's colour.
    doc::Common own = common;
    if (!e.color.is_by_layer() && !e.color.is_by_block()) own.color = e.color;
    const std::string_view lt = base::trim_ascii(e.linetype);
    if (!lt.empty() && !base::ascii_iequal(lt, "ByLayer") && !base::ascii_iequal(lt, "ByBlock"))
      own.linetype = std::string(lt);
    out.push_back(resolve_entity_style(ds, own));
  }
  return out;
}

}  // namespace quodra::render
