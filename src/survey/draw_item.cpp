// The survey output layers' names and colours.
#include "survey/draw_item.h"

namespace quodra::survey {

namespace {
struct LayerRow {
  std::string_view name;
  std::uint8_t color;
};
// Indexed by the numeric value of SurveyLayer, so the rows must keep the enum's order and number:
// SurveyArea is 3 and reads SURVEY-AREA, colour 2.
constexpr LayerRow kLayers[] = {
    {"SECTION-GROUND", 3}, {"SECTION-GRID", 7}, {"SECTION-TEXT", 7}, {"SURVEY-AREA", 2}, {"SURVEY-ANNO", 7}};
}  // namespace

std::string_view survey_layer_name(SurveyLayer layer) { return kLayers[static_cast<std::size_t>(layer)].name; }
std::uint8_t survey_layer_color(SurveyLayer layer) { return kLayers[static_cast<std::size_t>(layer)].color; }

}  // namespace quodra::survey
