// The built-in hatch patterns and their look-ups.
#include "doc/hatch_pattern.h"

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::doc {

namespace {

// Written in inches; a metric drawing uses them times 25.4.
std::vector<HatchPattern> make_standard_patterns() {
  // Leaving out the dashes gives an unbroken line. In a dash list a positive length is drawn, a
  // negative one is a gap and 0 is a dot. The delta is measured in the line's own turned frame,
  // first along the line and then across it, which is why NET can give its vertical family the
  // same {0, 0.125} as its horizontal one.
  auto fam = [](double angle, Vec2 origin, Vec2 delta, std::vector<double> dashes = {}) {
    return PatternLine{angle, origin, delta, std::move(dashes)};
  };
  // A step of length 1, used by the upright strokes of GRASS. Its 45 and 135 degree families also
  // step by 1 and repeat their dashes every 1, so the three strokes of a tuft start from nearly
  // the same point. Changing one of these numbers alone would pull the tufts apart.
  const Vec2 diagonal{0.7071067811865476, 0.7071067811865476};
  // Names must differ by more than ASCII case, because a look-up stops at the first match. A delta
  // along the line staggers the dashes: those of ANSI36 repeat every 0.4375, and its 0.21875
  // shifts each neighbouring line by half of that.
  return {
      {"SOLID", "Solid fill", {}},
      {"ANSI31", "Iron, brick, stone masonry", {fam(45, {0, 0}, {0, 0.125})}},
      {"ANSI32", "Steel", {fam(45, {0, 0}, {0, 0.375}), fam(45, {0.176777, 0}, {0, 0.375})}},
      {"ANSI33", "Bronze, brass, copper",
       {fam(45, {0, 0}, {0, 0.25}), fam(45, {0.176777, 0}, {0, 0.25}, {0.125, -0.0625})}},
      {"ANSI34", "Plastic, rubber",
       {fam(45, {0, 0}, {0, 0.75}), fam(45, {0.0883885, 0}, {0, 0.75}), fam(45, {0.176777, 0}, {0, 0.75}),
        fam(45, {0.2651655, 0}, {0, 0.75})}},
      {"ANSI35", "Fire brick, refractory",
       {fam(45, {0, 0}, {0, 0.25}), fam(45, {0.176777, 0}, {0, 0.25}, {0.3125, -0.0625, 0, -0.0625})}},
      {"ANSI36", "Marble, slate, glass", {fam(45, {0, 0}, {0.21875, 0.125}, {0.3125, -0.0625, 0, -0.0625})}},
      {"ANSI37", "Lead, zinc, magnesium", {fam(45, {0, 0}, {0, 0.125}), fam(135, {0, 0}, {0, 0.125})}},
      {"ANSI38", "Aluminum", {fam(45, {0, 0}, {0, 0.125}), fam(135, {0, 0}, {0.25, 0.125}, {0.3125, -0.1875})}},
      {"LINE", "Parallel horizontal lines", {fam(0, {0, 0}, {0, 0.125})}},
      {"NET", "Horizontal / vertical grid", {fam(0, {0, 0}, {0, 0.125}), fam(90, {0, 0}, {0, 0.125})}},
      {"NET3", "Network pattern 0-60-120",
       {fam(0, {0, 0}, {0, 0.125}), fam(60, {0, 0}, {0, 0.125}), fam(120, {0, 0}, {0, 0.125})}},
      {"DOTS", "A series of dots", {fam(0, {0, 0}, {0.03125, 0.0625}, {0, -0.0625})}},
      {"DASH", "Dashed lines", {fam(0, {0, 0}, {0.125, 0.125}, {0.125, -0.125})}},
      {"BRICK", "Brick or masonry-type surface",
       {fam(0, {0, 0}, {0, 0.25}), fam(90, {0, 0}, {0, 0.5}, {0.25, -0.25}),
        fam(90, {0.25, 0}, {0, 0.5}, {-0.25, 0.25})}},
      {"SQUARE", "Small aligned squares",
       {fam(0, {0, 0}, {0, 0.125}, {0.125, -0.125}), fam(90, {0, 0}, {0, 0.125}, {0.125, -0.125})}},
      {"CROSS", "A series of crosses",
       {fam(0, {0, 0}, {0.25, 0.25}, {0.125, -0.375}), fam(90, {0.0625, -0.0625}, {0.25, 0.25}, {0.125, -0.375})}},
      {"EARTH", "Earth or ground (subterranean)",
       {fam(0, {0, 0}, {0.25, 0.25}, {0.25, -0.25}), fam(0, {0, 0.09375}, {0.25, 0.25}, {0.25, -0.25}),
        fam(0, {0, 0.1875}, {0.25, 0.25}, {0.25, -0.25}), fam(90, {0.03125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}),
        fam(90, {0.125, 0.21875}, {0.25, 0.25}, {0.25, -0.25}),
        fam(90, {0.21875, 0.21875}, {0.25, 0.25}, {0.25, -0.25})}},
      {"GRASS", "Grass area",
       {fam(90, {0, 0}, diagonal, {0.1875, -1.226}), fam(45, {0, 0}, {0, 1}, {0.1875, -0.8125}),
        fam(135, {0, 0}, {0, 1}, {0.1875, -0.8125})}},
      {"HONEY", "Honeycomb pattern",
       {fam(0, {0, 0}, {0.1875, 0.108253}, {0.125, -0.25}), fam(120, {0, 0}, {0.1875, 0.108253}, {0.125, -0.25}),
        fam(60, {0.125, 0}, {0.1875, 0.108253}, {0.125, -0.25})}},
      {"ZIGZAG", "Staircase effect",
       {fam(0, {0, 0}, {0.125, 0.125}, {0.125, -0.125}), fam(90, {0.125, 0}, {0.125, 0.125}, {0.125, -0.125})}},
      {"AR-CONC", "Random dot and stone pattern",
       {fam(50, {0, 0}, {6.4, 4}, {2.4, -9.6}), fam(355, {0, 0}, {4.32, 4.8}, {1.92, -8}),
        fam(100, {1.92, 0.8}, {5.6, 5.28}, {1.6, -8.8}), fam(0, {1.12, 0.32}, {3.36, 2.72}, {0, -6.4})}},
      {"AR-SAND", "Random dot pattern",
       {fam(37.5, {0, 0}, {1.792, 1.4592}, {0, -3.52, 0, -2.24}), fam(7.5, {0, 0}, {2.512, 1.1584}, {0, -3.04, 0, -4.96}),
        fam(-32.5, {0, 0}, {1.456, 2.0992}, {0, -4.32, 0, -1.76})}},
  };
}

}  // namespace

std::span<const HatchPattern> standard_hatch_patterns() {
  // Built on the first call and kept until the program ends, so the span and pointers into it stay
  // valid for callers that hold on to them.
  static const std::vector<HatchPattern> patterns = make_standard_patterns();
  return patterns;
}

// The result points into the caller's own patterns and lasts only as long as they do.
const HatchPattern* find_hatch_pattern(std::span<const HatchPattern> patterns, std::string_view name) {
  for (const HatchPattern& p : patterns)
    if (base::ascii_iequal(p.name, name)) return &p;
  return nullptr;
}

std::optional<HatchPattern> standard_hatch_pattern(std::string_view name) {
  // Copies the record, so that a caller can rescale its pattern without changing the shared table.
  if (const HatchPattern* p = find_hatch_pattern(standard_hatch_patterns(), name)) return *p;
  return std::nullopt;
}

std::optional<HatchPattern> standard_hatch_pattern_for(const Drawing& drawing, std::string_view name) {
  std::optional<HatchPattern> p = standard_hatch_pattern(name);
  // The name test comes first because an unknown name leaves no lines to walk. A drawing without
  // the variable falls back to 0 and keeps inches.
  if (p && header_int_or(drawing.header, "MEASUREMENT", 0) == 1)
    for (PatternLine& l : p->lines) {
      // One factor for all lengths keeps the shape: ANSI31's spacing of 0.125 becomes 3.175, gaps
      // stay negative and dots stay 0. Scaling only some of them would put dashes and offsets out
      // of step.
      l.origin = l.origin * 25.4;
      l.delta = l.delta * 25.4;
      for (double& d : l.dashes) d *= 25.4;
    }
  return p;
}

}  // namespace quodra::doc
