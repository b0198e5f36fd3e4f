/*
 * Reduces a selection to one value for a property row by comparing each object with the first and
 * stopping once the answer is settled. Handles are first resolved to entities and then take the
 * same path as entities the caller already has. The small getters supply the texts being compared,
 * so objects agree when they read alike, even if their stored values differ. Colour is handled
 * apart, with the stored colour and the visible one tracked separately.
 */
#include "ui/palettes/properties/common_values.h"

#include <unordered_map>

#include <fmt/format.h>

#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "ui/palettes/properties/palette_records.h"

namespace quodra::ui {

std::string common_text_of_objects(std::span<const doc::Entity* const> objects, const TextGetter& getter) {
  if (objects.empty()) return {};
  std::string candidate = getter(*objects.front());
  for (const doc::Entity* e : objects.subspan(1))
    if (getter(*e) != candidate) return std::string(kVaries);
  return candidate;
}

std::string common_text_of_found(std::span<const doc::Entity* const> found, const TextGetter& getter,
                                 const SameText& same) {
  // Unlike common_text_of_objects, which gives an empty text for no objects, an empty selection
  // here reads as varying.
  if (found.empty()) return std::string(kVaries);
  const doc::Entity& first = *found.front();
  std::string candidate = getter(first);
  for (const doc::Entity* e : found.subspan(1))
    if (!(same && same(first, *e)) && getter(*e) != candidate) return std::string(kVaries);
  return candidate;
}

std::string common_text_of_handles(std::span<const doc::Handle> handles, const doc::Drawing& drawing,
                                   const TextGetter& getter, const SameText& same) {
  std::vector<const doc::Entity*> found;
  found.reserve(handles.size());
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(drawing, h)) found.push_back(e->get());
  return common_text_of_found(found, getter, same);
}

std::string yes_no_text(const std::function<bool(const doc::Entity&)>& flag, const doc::Entity& entity) {
  return flag(entity) ? "Yes" : "No";
}

std::string four_decimals(double v) { return fmt::format("{:.4f}", v); }

std::string layer_text(const doc::Entity& e) { return e.common.layer; }
std::string linetype_text(const doc::Entity& e) { return e.common.linetype; }
std::string ltscale_text(const doc::Entity& e) { return four_decimals(e.common.ltscale()); }
std::string plot_style_text(const doc::Entity& e) { return e.common.plot_style(); }
std::string lineweight_text(const doc::Entity& e) { return doc::lineweight_display_name(e.common.lineweight); }
std::string transparency_text(const doc::Entity& e) { return doc::transparency_display_name(e.common.transparency); }

CommonColor common_color(std::span<const doc::Entity* const> found, const doc::Drawing& drawing) {
  CommonColor out;
  if (found.empty()) return out;
  const doc::Color white = doc::Color::index(7);
  // Layers are few and objects many: resolve each layer name once.
  std::unordered_map<std::string_view, doc::Rgb> by_layer;
  const auto shown = [&](const doc::Entity& e) {
    if (!e.common.color.is_by_layer()) return doc::color_to_rgb(e.common.color, white, white);
    auto it = by_layer.find(e.common.layer);
    if (it == by_layer.end()) {
      const doc::Layer* layer = doc::layer_by_name(drawing, e.common.layer);
      it = by_layer.emplace(e.common.layer, doc::color_to_rgb(layer ? layer->color : white, white, white)).first;
    }
    return it->second;
  };
  out.color = found.front()->common.color;
  out.swatch = shown(*found.front());
  for (const doc::Entity* e : found.subspan(1)) {
    // The two can disagree: a red object and a ByLayer object on a red layer share a swatch but no
    // colour, while two ByLayer objects on differently coloured layers share the colour but no
    // swatch.
    if (out.color && !(e->common.color == *out.color)) out.color.reset();
    if (out.swatch && !(shown(*e) == *out.swatch)) out.swatch.reset();
    if (!out.color && !out.swatch) break;
  }
  return out;
}

}  // namespace quodra::ui
