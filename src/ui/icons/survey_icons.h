// The survey pictures, icons 295 to 308.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

/// Draws survey icon `id` and answers true; any other id draws nothing and answers false.
bool paint_survey_icon(const IconCanvas& c, std::uint16_t id);

/// A survey command with the icon its ribbon button and menu entry show.
struct SurveyCommandIcon {
  std::uint16_t icon;
  std::string_view command;
  std::string_view caption;
};
inline constexpr std::array<SurveyCommandIcon, 14> kSurveyCommandIcons = {{
    {295, "surveyimport", "Import Survey Points"},
    {296, "surveyexport", "Export Survey Points"},
    {297, "surveysymbols", "Symbols by Code"},
    {298, "levelpoints", "Levels from Text"},
    {299, "tincreate", "Create Ground Surface"},
    {300, "levelat", "Level at Point"},
    {301, "levelinterp", "Interpolate Levels"},
    {302, "longsection", "Long Section"},
    {303, "crosssection", "Cross Sections"},
    {304, "surfacearea", "Surface Area"},
    {305, "surveyvolume", "Volume to Level"},
    {306, "lotarea", "Label Lot Areas"},
    {307, "areatable", "Lot Area Table"},
    {308, "scalebar", "Scale Bar"},
}};

/// The icon of a survey command by its id; none for other commands.
std::optional<std::uint16_t> survey_command_icon(std::string_view command);

}  // namespace quodra::ui
