// HeaderValue: the value of one header variable of a drawing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "geom/types.h"

namespace quodra::doc {

/// Int, Real, Text or Point (x, y, z), in that order.
using HeaderValue = std::variant<std::int64_t, double, std::string, geom::Vec3>;

/// Header variables by name: upper case, without the leading '$'.
using HeaderMap = std::map<std::string, HeaderValue>;

}  // namespace quodra::doc
