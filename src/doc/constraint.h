// Records of the geometric-constraint model that drawings and blocks hold and copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/handle.h"

namespace quodra::doc {

/// The part of an entity a constraint refers to.
struct Sub {
  struct Whole { friend bool operator==(Whole, Whole) = default; };
  struct Start { friend bool operator==(Start, Start) = default; };
  struct End { friend bool operator==(End, End) = default; };
  struct Mid { friend bool operator==(Mid, Mid) = default; };
  struct Center { friend bool operator==(Center, Center) = default; };
  struct Vertex { std::uint32_t index = 0; friend bool operator==(Vertex, Vertex) = default; };
  struct Segment { std::uint32_t index = 0; friend bool operator==(Segment, Segment) = default; };
  std::variant<Whole, Start, End, Mid, Center, Vertex, Segment> v;
  friend bool operator==(const Sub&, const Sub&) = default;
};

/// The short text form: whole, start, end, mid, center, v3, seg3.
std::string sub_text(const Sub& s);
/// Reads the short form and its longer spellings (object, s, e, midpoint, centre,
/// vertex 7, segment12 …), trimmed, ASCII case ignored; none for anything else.
std::optional<Sub> parse_sub_text(std::string_view text);

struct GeomRef {
  Handle handle;
  Sub sub;
  friend bool operator==(const GeomRef&, const GeomRef&) = default;
};

/// Which way a distance constraint measures.
enum class DistanceDirection : std::uint8_t { Aligned, Horizontal, Vertical };

/// What a constraint imposes: sixteen kinds, of which the distance carries its direction.
/// Every other kind keeps the direction Aligned, so two kinds are equal exactly when they
/// impose the same thing; a kind converts from its type, a distance comes from
/// `distance`.
class ConstraintKind {
 public:
  enum Type : std::uint8_t {
    Coincident, Collinear, Concentric, Fix, Parallel, Perpendicular, Horizontal, Vertical, Tangent, Smooth,
    Symmetric, Equal, Distance, Angular, Radius, Diameter,
  };
  static constexpr std::size_t kTypeCount = 16;

  constexpr ConstraintKind(Type type = Coincident) : type_(type) {}
  static constexpr ConstraintKind distance(DistanceDirection direction) {
    ConstraintKind k(Distance);
    k.direction_ = direction;
    return k;
  }
  constexpr Type type() const { return type_; }
  /// Aligned for every kind but a horizontal or vertical distance.
  constexpr DistanceDirection direction() const { return direction_; }
  friend constexpr bool operator==(ConstraintKind, ConstraintKind) = default;

 private:
  Type type_;
  DistanceDirection direction_ = DistanceDirection::Aligned;
};

struct Constraint {
  std::uint32_t id = 0;
  ConstraintKind kind;
  std::vector<GeomRef> refs;
  std::string name;
  std::string expr;
  friend bool operator==(const Constraint&, const Constraint&) = default;
};

struct Parameter {
  std::string name;
  std::string expr;
  std::string description;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};

}  // namespace quodra::doc
