// Geometry records of dimensions, leaders, multileaders and tolerance frames.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "doc/entity/insert_kind.h"
#include "doc/handle.h"

namespace quodra::doc {

// The alternatives live at namespace scope: a nested struct with a default member
// initializer cannot be default-constructed inside its enclosing class's definition.
namespace dim_kind {
struct Linear {
  double rotation = 0.0;  // direction of the dimension line
  friend bool operator==(const Linear&, const Linear&) = default;
};
struct Aligned {
  friend bool operator==(Aligned, Aligned) = default;
};
struct Angular {
  friend bool operator==(Angular, Angular) = default;
};
struct Angular3P {
  friend bool operator==(Angular3P, Angular3P) = default;
};
struct Diameter {
  friend bool operator==(Diameter, Diameter) = default;
};
struct Radius {
  friend bool operator==(Radius, Radius) = default;
};
struct Ordinate {
  bool x_type = true;  // X-datum when true, Y-datum when false
  friend bool operator==(Ordinate, Ordinate) = default;
};
struct ArcLength {
  friend bool operator==(ArcLength, ArcLength) = default;
};
}  // namespace dim_kind

/// What a dimension measures, with its kind-specific data.
struct DimKind {
  using Linear = dim_kind::Linear;
  using Aligned = dim_kind::Aligned;
  using Angular = dim_kind::Angular;
  using Angular3P = dim_kind::Angular3P;
  using Diameter = dim_kind::Diameter;
  using Radius = dim_kind::Radius;
  using Ordinate = dim_kind::Ordinate;
  using ArcLength = dim_kind::ArcLength;
  std::variant<Linear, Aligned, Angular, Angular3P, Diameter, Radius, Ordinate, ArcLength> v;
  friend bool operator==(const DimKind&, const DimKind&) = default;
};

/// Which point of an associated entity a definition point follows.
struct DimSnap {
  struct Start {
    friend bool operator==(Start, Start) = default;
  };
  struct End {
    friend bool operator==(End, End) = default;
  };
  struct Mid {
    friend bool operator==(Mid, Mid) = default;
  };
  struct Center {
    friend bool operator==(Center, Center) = default;
  };
  struct OnCircle {
    double angle = 0.0;
    friend bool operator==(const OnCircle&, const OnCircle&) = default;
  };
  struct Intersection {
    Handle other;
    friend bool operator==(const Intersection&, const Intersection&) = default;
  };
  struct Vertex {
    std::uint64_t index = 0;
    friend bool operator==(const Vertex&, const Vertex&) = default;
  };
  std::variant<Start, End, Mid, Center, OnCircle, Intersection, Vertex> v;
  friend bool operator==(const DimSnap&, const DimSnap&) = default;
};

struct DimAssoc {
  std::string point;  // "defpt", "p13", "p14", "p15" or "p16"
  Handle handle;
  DimSnap snap;
  friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct JoggedRadius {
  Vec3 center;
  Vec3 jog;
  friend bool operator==(const JoggedRadius&, const JoggedRadius&) = default;
};

struct DimBreak {
  Vec3 at;
  double size = 0.0;
  bool automatic = false;  // "auto" in the structured form
  friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

/// The inspection frame's shape codes, as files store them, and their names.
inline constexpr std::string_view kInspectionShapeNames[] = {"round", "angular", "none"};
inline std::string_view inspection_shape_name(std::uint8_t shape) {
  return shape < 3 ? kInspectionShapeNames[shape] : kInspectionShapeNames[0];
}
/// The code of a shape name, compared exactly; none for another text.
inline std::optional<std::uint8_t> inspection_shape_from_name(std::string_view name) {
  for (std::uint8_t i = 0; i < 3; ++i)
    if (name == kInspectionShapeNames[i]) return i;
  return std::nullopt;
}

struct Inspection {
  std::uint8_t shape = 0;  // 0 round, 1 angular, 2 none
  std::string label;
  std::string rate;
  friend bool operator==(const Inspection&, const Inspection&);
};

struct DimMarks {
  std::optional<double> oblique;  // extension-line angle, radians
  std::optional<Vec3> jog_line;
  std::optional<JoggedRadius> jogged;
  std::vector<DimBreak> breaks;
  std::optional<Inspection> inspect;
  friend bool operator==(const DimMarks&, const DimMarks&);
};

/// Dimension-style overrides by key, sorted by key.
using DimOverrides = std::map<std::string, base::JsonValue>;

/// Points follow the DXF dimension groups: defpt 10, text_mid 11, p13..p16 13..16.
struct Dimension {
  DimKind kind;
  Vec3 defpt;
  Vec3 text_mid;
  Vec3 p13;
  Vec3 p14;
  Vec3 p15;
  Vec3 p16;
  std::string text;  // text override
  std::string style = "Standard";
  double measurement = 0.0;
  double text_rotation = 0.0;
  bool user_text_pos = false;
  std::optional<std::string> block;  // absent: the graphics block must be built again
  std::optional<DimOverrides> overrides;
  std::vector<DimAssoc> assoc;
  DimMarks marks;
  friend bool operator==(const Dimension&, const Dimension&);
};

struct Leader {
  std::vector<Vec3> vertices;
  bool arrow = true;
  bool spline = false;
  std::string style = "Standard";  // a dimension style
  friend bool operator==(const Leader&, const Leader&);
};

struct MLeader {
  std::vector<std::vector<Vec3>> leaders;  // each leader line as its points
  Vec3 landing;
  double dogleg = 0.0;
  std::optional<MText> text;
  std::string style = "Standard";
  double arrow_size = 0.0;
  bool spline = false;
  std::optional<Insert> block;  // block content
  friend bool operator==(const MLeader&, const MLeader&);
};

struct Tolerance {
  Vec3 insert;
  Vec3 dir{1.0, 0.0, 0.0};
  std::string style = "Standard";  // a dimension style
  std::string text;                // frame text with its control codes
  friend bool operator==(const Tolerance&, const Tolerance&);
};

}  // namespace quodra::doc
