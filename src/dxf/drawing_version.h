// The drawing versions the system saves, and the names ($ACADVER codes, years) they go by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// Drawing file versions by index; the parsers return 255 for an unrecognised name.
enum class DrawingVersion : std::uint8_t { R2000 = 0, R2004 = 1, R2007 = 2, R2010 = 3, R2013 = 4, R2018 = 5 };

/// The index parsers' answer for a name they do not recognise.
inline constexpr std::uint8_t kUnknownVersion = 255;

/// The version index of an $ACADVER value ("AC1015"; older codes give 0, later ones 5).
std::uint8_t version_index_from_acadver(std::string_view value);

/// The version index of a version typed by a user or stored in settings ("R2018",
/// "2007", "ac1027").
std::uint8_t version_index_from_text(std::string_view text);

/// Writes the version's four-character year ("2000" ... "2018") to out.
void drawing_version_year(DrawingVersion version, std::string& out);

/// The year of a version typed by a user or stored in settings ("AC1027" is "2013"),
/// empty for one it does not name.
std::string version_year_of(std::string_view text);

/// The $ACADVER code of a version ("AC1015" ... "AC1032").
std::string_view drawing_version_acadver(DrawingVersion version);

}  // namespace quodra::dxf
