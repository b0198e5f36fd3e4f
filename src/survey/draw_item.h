// The simple drawing items survey computations lay out (lines, open polylines, solids
// and single-line texts), each on one of the five survey output layers.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::survey {

/// The survey output layers; a created one gets the colour index of its row.
enum class SurveyLayer : std::uint8_t { SectionGround, SectionGrid, SectionText, SurveyArea, SurveyAnno };
std::string_view survey_layer_name(SurveyLayer layer);
std::uint8_t survey_layer_color(SurveyLayer layer);
inline constexpr SurveyLayer ALL_SURVEY_LAYERS[] = {SurveyLayer::SectionGround, SurveyLayer::SectionGrid,
                                                    SurveyLayer::SectionText, SurveyLayer::SurveyArea,
                                                    SurveyLayer::SurveyAnno};

struct SurveyLine {
  geom::Vec2 from, to;
};
/// Drawn as an open lightweight polyline.
struct SurveyPolyline {
  std::vector<geom::Vec2> points;
};
struct SurveySolid {
  std::array<geom::Vec2, 4> corners;  // in a Solid's own order
};
struct SurveyText {
  geom::Vec2 position;  // on the baseline
  double height = 0;
  double rotation = 0;
  std::string contents;
};

/// One item of survey output; justification is the Text's horizontal code (0 left,
/// 1 centred, 2 right).
struct SurveyItem {
  std::variant<SurveyLine, SurveyPolyline, SurveySolid, SurveyText> geometry;
  SurveyLayer layer = SurveyLayer::SurveyAnno;
  std::uint8_t justification = 0;
};

/// A label the survey commands place: an item whose geometry is a SurveyText.
using SurveyLabel = SurveyItem;

}  // namespace quodra::survey
