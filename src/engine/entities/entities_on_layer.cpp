// Entities added on a named layer.
#include "engine/entities/entities_on_layer.h"

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/layer.h"

namespace quodra::engine {

// Resolves a layer name to the spelling the drawing already uses, or appends a new layer, and then
// adds a batch of entities that refer to it. The name is resolved once, before the first entity,
// so the whole batch shares one spelling, and an empty batch still leaves the layer made.
std::string named_layer_or_new(doc::Drawing& d, std::string_view name, doc::Color color) {
  for (const doc::Layer& l : d.layers)
    if (base::ascii_iequal(l.name, name)) return l.name;
  doc::Layer layer = doc::new_layer(std::string(name));
  layer.color = color;
  d.layers.push_back(std::move(layer));
  return std::string(name);
}

std::expected<std::vector<doc::Handle>, CommandError> add_entities_on_layer(doc::Drawing& d, const doc::Space& space,
                                                                           const doc::Common& properties,
                                                                           std::string_view layer,
                                                                           doc::Color layer_color,
                                                                           std::vector<NewEntity> items) {
  const std::string name = named_layer_or_new(d, layer, layer_color);
  std::vector<doc::Handle> handles;
  handles.reserve(items.size());
  for (NewEntity& item : items) {
    // A fresh copy for each item, because it is moved into the entity below.
    doc::Common common = properties;
    common.layer = name;
    // Set even when the item's data is empty, so extended data carried by `properties` does not
    // reach the new entity.
    common.set_xdata(std::move(item.second));
    auto h = doc::add_entity(d, space, std::move(common), std::move(item.first));
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    handles.push_back(*h);
  }
  return handles;
}

}  // namespace quodra::engine
