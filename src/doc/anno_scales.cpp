// The standard annotation scale lists.
#include "doc/anno_scales.h"

#include <cmath>
#include <string>

namespace quodra::doc {

double anno_scale_factor(const AnnoScale& s) {
  double f = s.drawing_units / s.paper_units;
  bool usable = std::isfinite(s.paper_units) && s.paper_units > 0 && std::isfinite(s.drawing_units) &&
                s.drawing_units > 0 && std::isfinite(f) && f > 0;
  return usable ? f : 1.0;
}

std::vector<AnnoScale> default_anno_scales() {
  std::vector<AnnoScale> out;
  for (int d : {1, 2, 4, 5, 8, 10, 16, 20, 30, 40, 50, 100})
    out.push_back({"1:" + std::to_string(d), 1.0, double(d)});
  for (int p : {2, 4, 8, 10, 100}) out.push_back({std::to_string(p) + ":1", double(p), 1.0});
  return out;
}

std::vector<AnnoScale> default_and_imperial_anno_scales() {
  std::vector<AnnoScale> out = default_anno_scales();
  struct Imperial { const char* name; double paper; };
  static const Imperial imperial[] = {
      {"1/128\" = 1'-0\"", 0.0078125}, {"1/64\" = 1'-0\"", 0.015625}, {"1/32\" = 1'-0\"", 0.03125},
      {"1/16\" = 1'-0\"", 0.0625},     {"3/32\" = 1'-0\"", 0.09375},  {"1/8\" = 1'-0\"", 0.125},
      {"3/16\" = 1'-0\"", 0.1875},     {"1/4\" = 1'-0\"", 0.25},      {"3/8\" = 1'-0\"", 0.375},
      {"1/2\" = 1'-0\"", 0.5},         {"3/4\" = 1'-0\"", 0.75},      {"1\" = 1'-0\"", 1.0},
      {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
      {"1'-0\" = 1'-0\"", 12.0},
  };
  for (const Imperial& s : imperial) out.push_back({s.name, s.paper, 12.0});
  return out;
}

}  // namespace quodra::doc
