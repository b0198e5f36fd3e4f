// The colour and lineweight readers over a parsed JSON value, for the other readers of
// the forms. Private: brings in the JSON library.
#pragma once

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/properties.h"
#include "geom/types.h"

namespace quodra::engine::forms {

std::expected<doc::Color, std::string> read_color(const nlohmann::json& v);
std::expected<doc::Color, std::string> read_color_sequence(const nlohmann::json& array);
std::expected<doc::Rgb, std::string> read_rgb(const nlohmann::json& array);
std::expected<doc::Lineweight, std::string> read_lineweight(const nlohmann::json& v);
std::expected<doc::Transparency, std::string> read_transparency(const nlohmann::json& v);
std::expected<geom::Vec2, std::string> read_point_pair(const nlohmann::json& array);

}  // namespace quodra::engine::forms
