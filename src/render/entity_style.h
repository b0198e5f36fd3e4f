// What an entity looks like once layers, ByLayer and ByBlock are resolved.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/mline_style.h"
#include "render/display_list.h"
#include "render/render_context.h"

namespace quodra::render {

/// A resolved dash pattern: positive dashes, negative gaps, zeros are dots; already
/// multiplied by the linetype scale. Empty means continuous.
using DashPattern = std::vector<double>;

struct EntityStyle {
  bool visible = true;
  PackedColor color;
  doc::Color resolved;  // Index or True, for ByBlock inheritance
  float width_mm = 0.0f;
  doc::Lineweight lineweight = doc::Lineweight::default_weight();
  std::string linetype = "Continuous";
  DashPattern dashes;
  /// The linetype record the dashes come from (for its texts) and the scale applied.
  const doc::Linetype* linetype_record = nullptr;
  double linetype_scale = 1.0;
  std::uint8_t transparency = 0;
  std::string layer;
};

/// The effective layer: the entity's own, or the inherited one for layer "0" in blocks.
std::string_view effective_layer(const DrawState& ds, const doc::Common& common);

/// Colour index or true colour to the packed form; index 7 paints in the foreground.
PackedColor pack_color(const doc::Color& c);

/// The width in millimetres that a Default lineweight draws with: LWDEFAULT in hundredths,
/// 0.25 when it is missing or out of range.
float default_lineweight_mm(const doc::Drawing& d);

/// Visibility, colour, lineweight, linetype and transparency of an entity.
EntityStyle resolve_entity_style(const DrawState& ds, const doc::Common& common);

/// The drawing's linetype of that name, else the built-in one in the drawing's units
/// (ASCII case ignored); null when neither has it. The built-in records live as long
/// as the process.
const doc::Linetype* resolve_linetype_record(const doc::Drawing& d, std::string_view name);

/// The dash pattern of the drawing's linetype of that name (none for Continuous, ByLayer
/// leftovers or names the drawing does not define), scaled. Only plot styles reach for
/// the built-in linetypes; an object's own name is the drawing's or draws solid.
DashPattern resolve_linetype_by_name(const doc::Drawing& d, std::string_view name, double scale);

/// A linetype's dashes, gaps and dots, scaled; none (solid) when it has no length at all.
DashPattern linetype_dashes(const doc::Linetype& lt, double scale);

/// One style per element of a multiline: the element's own colour and linetype where it
/// names them, else the multiline's, resolved as any entity's.
std::vector<EntityStyle> multiline_element_styles(const DrawState& ds, const doc::Common& common,
                                                 std::span<const doc::MLineElement> elements);

}  // namespace quodra::render
