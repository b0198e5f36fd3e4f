// The ground along a plan path, sampled where the path crosses the surface's triangle
// edges, and the chainage and level formats of every section drawing.
#pragma once
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "geom/types.h"
#include "survey/ground_surface.h"
#include "survey/survey_error.h"

namespace quodra::survey {

inline constexpr std::size_t MAX_PATH_VERTICES = 10000;
inline constexpr std::size_t MAX_PROFILE_SAMPLES = 1000000;

/// Runs of (chainage, level) in increasing chainage, one per stretch of the path over
/// continuous ground, each of at least two points; chainages start at 0.
using GroundProfile = std::vector<ProfileRun>;

/// The profile of the path (drawing coordinates); a path off the surface gives none.
std::expected<GroundProfile, SurveyError> long_section_profile(const GroundSurface& surface, std::span<const geom::Vec2> path);

/// Kilometres, "+", metres and millimetres: 1234.5678 gives 1+234.568; "-" when not finite.
std::string format_chainage(double value);
/// Three decimals without a negative zero.
std::string format_level(double value);

}  // namespace quodra::survey
