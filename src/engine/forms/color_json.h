// Colour, lineweight, transparency, extended-data and common-property JSON forms, and
// the readers of lineweights and point pairs.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "doc/common.h"
#include "doc/properties.h"

namespace quodra::engine {

/// {"kind":"byLayer"}, {"kind":"index","value":1}, {"kind":"true","value":[255,128,0]}.
base::JsonValue color_to_json(const doc::Color& c);
void color_write_json(const doc::Color& c, std::string& sink);

/// "byLayer", "byBlock", "default" or {"mm100": n}.
base::JsonValue lineweight_json_value(const doc::Lineweight& lw);
void lineweight_write_json(const doc::Lineweight& lw, std::string& sink);
std::expected<doc::Lineweight, std::string> lineweight_from_json_value(const base::JsonValue& v);
std::expected<doc::Lineweight, std::string> lineweight_from_json_text(std::string_view text);

/// "byLayer", "byBlock" or {"percent": n}.
base::JsonValue transparency_json_value(const doc::Transparency& t);

/// {"code": n, "value": "…"}.
base::JsonValue raw_tag_to_json(const doc::RawTag& tag);
/// Appends "key":[items…] (a comma first when the sink already holds a member).
void raw_tags_write_json(std::string_view key, const std::vector<doc::RawTag>& tags, std::string& sink);

/// The common-property form as compact text, its keys in table order; the lists of
/// annotation scales and extended data only when not empty.
void common_write_json(const doc::Common& c, std::string& sink);

/// [x, y] from an array of two numbers.
std::expected<doc::Vec2, std::string> point_pair_from_json(const base::JsonValue& array);

/// The point pair [x, y]; non-finite coordinates are null.
base::JsonValue point2_to_json(const doc::Vec2& p);
/// The 3D point object {"x","y","z"}.
base::JsonValue point3_to_json(const doc::Vec3& p);
void point3_write_json(const doc::Vec3& p, std::string& sink);
void point2_write_json(const doc::Vec2& p, std::string& sink);
base::JsonValue point2_object_to_json(const doc::Vec2& p);

}  // namespace quodra::engine
