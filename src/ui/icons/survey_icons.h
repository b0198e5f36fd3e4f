// The survey pictures, icons 295 to 308.
#pragma once

#include <cstdint>

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

/// Draws survey icon `id` and answers true; any other id draws nothing and answers false.
bool paint_survey_icon(const IconCanvas& c, std::uint16_t id);

}  // namespace quodra::ui
