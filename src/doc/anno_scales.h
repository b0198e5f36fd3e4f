// Annotation scales: the factor of a scale and the two standard lists a new drawing
// starts from.
#pragma once

#include <vector>

#include "doc/properties.h"

namespace quodra::doc {

/// drawing_units / paper_units; 1 when a unit or the factor is not finite and positive.
double anno_scale_factor(const AnnoScale& s);
/// "1:1" … "1:100", then "2:1" … "100:1": 17 scales.
std::vector<AnnoScale> default_anno_scales();
/// The 17 default scales followed by the 16 architectural inch-to-foot scales.
std::vector<AnnoScale> default_and_imperial_anno_scales();

}  // namespace quodra::doc
