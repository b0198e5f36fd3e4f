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
#include "engine/entities/entities_on_layer.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/draw_item.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

inline constexpr std::size_t kMaxSurveyObjects = 200000;
inline constexpr std::string_view kSurveyApp = "QUODRA_SURVEY";

using survey::SurveyItem;
using survey::SurveyLabel;
using survey::SurveyLayer;
using survey::SurveyLine;
using survey::SurveyPolyline;
using survey::SurveySolid;
using survey::SurveyText;
using survey::survey_layer_color;
using survey::survey_layer_name;

/// The current properties of new objects, with CECOLOR_RGB as a true colour when it
/// holds an unsigned 32-bit integer.
std::expected<doc::Common, CommandError> survey_entity_properties(const Session& session);
doc::EntityKind survey_item_geometry(const SurveyItem& item, std::string_view text_style);
/// The marker on texts survey commands draw, so no survey tool reads them as levels.
base::ThinVec<doc::RawTag> survey_output_xdata();
bool is_survey_output(const doc::Common& common);

/// Adds the items to the current space, creating the survey layers they use.
std::expected<std::vector<doc::Handle>, CommandError> add_survey_drawing(Session& session,
                                                                         const std::vector<SurveyItem>& items);

/// A ready geometry with the extended data it carries.
using SurveyEntity = NewEntity;
/// Adds the entities to the current space on the layer (found ignoring ASCII case, or
/// created with the colour).
std::expected<std::vector<doc::Handle>, CommandError> add_survey_entities(Session& session, std::string_view layer,
                                                                          doc::Color layer_color,
                                                                          std::vector<SurveyEntity> items);

}  // namespace quodra::engine
