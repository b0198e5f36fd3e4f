// Pattern and gradient changes of existing hatches.
#include "engine/cmd/hatch/hatch_fill_edit.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/hatch_pattern.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_patterns.h"

namespace quodra::engine {

namespace {

using hatch_detail::kDegToRad;

}  // namespace

void apply_hatch_pattern_args(doc::Hatch& hatch, const nlohmann::json& args) {
  if (!args.is_object()) return;
  // Each key is judged by itself: a blank or undefined name makes set_hatch_pattern return false
  // and leave the pattern alone, yet scale and angle below still apply.
  if (auto it = args.find("pattern"); it != args.end() && it->is_string())
    (void)set_hatch_pattern(hatch, it->get_ref<const std::string&>());
  if (auto it = args.find("scale"); it != args.end() && it->is_number()) {
    const double s = it->get<double>();
    // Zero, negative and non-finite scales keep the old value, so a scale of 2 survives an
    // argument of -1.
    if (std::isfinite(s) && s > 0) hatch.scale = s;
  }
  if (auto it = args.find("angle"); it != args.end() && it->is_number()) {
    const double a = it->get<double>();
    // Arguments come in degrees but the hatch stores radians: 90 becomes about 1.5708.
    if (std::isfinite(a)) hatch.angle = a * kDegToRad;
  }
}

void apply_hatch_gradient(const GradientEdit& edit, doc::Hatch& hatch) {
  // A new gradient runs from colour 5 to colour 7, whatever the model's own default.
  doc::Gradient g = hatch.gradient.value_or(doc::Gradient{"LINEAR", doc::Color::index(5), doc::Color::index(7), 0.0, true});
  if (edit.name) g.name = *edit.name;
  if (edit.angle) g.angle = *edit.angle;
  if (edit.color1) g.color1 = *edit.color1;
  if (edit.color2) g.color2 = *edit.color2;
  if (edit.centered) g.centered = *edit.centered;
  hatch.gradient = std::move(g);
  // Name, flag and lines change together so that they agree; the hatch's own scale and angle stay,
  // being separate from the gradient's angle.
  hatch.pattern = "SOLID";
  hatch.solid = true;
  hatch.pattern_lines.clear();
}

}  // namespace quodra::engine
