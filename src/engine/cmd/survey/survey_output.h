// What the survey commands draw: simple items on the five survey layers and ready
// entities on a named layer, each call adding all of its objects or none.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/common.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

inline constexpr std::size_t kMaxSurveyObjects = 200000;
inline constexpr std::string_view kSurveyApp = "QUODRA_SURVEY";

/// The survey output layers; a created one gets the colour index of its row.
enum class SurveyLayer : std::uint8_t { SectionGround, SectionGrid, SectionText, SurveyArea, SurveyAnno };
std::string_view survey_layer_name(SurveyLayer layer);
std::uint8_t survey_layer_color(SurveyLayer layer);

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

/// One item of survey output; justification is the Text's horizontal code (0 left).
struct SurveyItem {
  std::variant<SurveyLine, SurveyPolyline, SurveySolid, SurveyText> geometry;
  SurveyLayer layer = SurveyLayer::SurveyAnno;
  std::uint8_t justification = 0;
};

/// The current properties of new objects, with CECOLOR_RGB as a true colour when it
/// holds an unsigned 32-bit integer.
std::expected<doc::Common, CommandError> survey_entity_properties(const Session& session);
doc::EntityKind survey_item_geometry(const SurveyItem& item, std::string_view text_style);
/// The marker on texts survey commands draw, so no survey tool reads them as levels.
base::ThinVec<doc::RawTag> survey_output_xdata();
bool is_survey_output(const doc::Common& common);
/// The drawing's TEXTSTYLE when it holds a text, else "Standard".
std::string current_text_style(const Session& session);

/// Adds the items to the current space, creating the survey layers they use.
std::expected<std::vector<doc::Handle>, CommandError> add_survey_drawing(Session& session,
                                                                         const std::vector<SurveyItem>& items);

/// A ready geometry with the extended data it carries.
using SurveyEntity = std::pair<doc::EntityKind, base::ThinVec<doc::RawTag>>;
/// Adds the entities to the current space on the layer (found ignoring ASCII case, or
/// created with the colour).
std::expected<std::vector<doc::Handle>, CommandError> add_survey_entities(Session& session, std::string_view layer,
                                                                          doc::Color layer_color,
                                                                          std::vector<SurveyEntity> items);

}  // namespace quodra::engine
