// Multileader style records.
#pragma once

#include <string>

namespace quodra::doc {

struct MLeaderStyle {
  std::string name;
  double arrow_size = 0.18;
  double text_height = 0.18;
  double landing_gap = 0.09;
  double dogleg = 0.36;  // landing length
  std::string text_style = "Standard";
  bool annotative = false;
  friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;
};

/// The imperial "Standard" multileader style.
inline MLeaderStyle standard_mleader_style() {
  MLeaderStyle s;
  s.name = "Standard";
  return s;
}

/// The "Standard" multileader style of a new metric drawing.
inline MLeaderStyle metric_mleader_style() {
  MLeaderStyle s{"Standard", 2.5, 2.5, 0.625, 5.0, "Standard", false};
  return s;
}

}  // namespace quodra::doc
