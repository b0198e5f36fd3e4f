// Layer table records.
#pragma once

#include <cstdint>
#include <string>

#include "doc/properties.h"

namespace quodra::doc {

/// One layer. The default value is layer "0".
struct Layer {
  std::string name = "0";
  Color color = Color::index(7);
  std::string linetype = "Continuous";
  Lineweight lineweight = Lineweight::default_weight();
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  std::uint8_t transparency = 0;
  std::string description;
  std::string plot_style = "Normal";
  bool vp_freeze_new = false;
  friend bool operator==(const Layer&, const Layer&) = default;
};

/// Layer "0": colour 7, Continuous, default lineweight, on, thawed, unlocked, plotted.
inline Layer default_layer_zero() { return Layer{}; }

/// A layer with this name (as given) and every other field as layer "0".
inline Layer new_layer(std::string name) {
  Layer l;
  l.name = std::move(name);
  return l;
}

}  // namespace quodra::doc
