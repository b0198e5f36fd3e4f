// Turning what a caller or a pick gives (a handle and a part name or a point) into the
// constraint references a kind needs.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "constraints/kinds.h"
#include "doc/constraint.h"
#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Nothing said (a default part), a part exactly, or a point near which the part lies.
struct PartOrPoint {
  struct None {};
  struct Pick {
    geom::Vec2 p;
  };
  std::variant<None, doc::Sub, Pick> v;
};

enum class RefRequirement { AnyPoint, Line, LineOrEllipse, Curve, AnyPart, PointOrObject };
enum class DimConstraintType { Linear, Aligned, Horizontal, Vertical, Angular, Radius, Diameter };

struct AnchorPoint {
  doc::Sub sub;
  geom::Vec2 p;
};

struct ConstraintPick {
  doc::Handle handle;
  PartOrPoint given;
};

std::vector<AnchorPoint> constraint_anchor_points(const doc::Drawing& d, const doc::Entity& e);
/// The part of an entity under a pick: the nearest segment of a polyline (the first of
/// equally near ones), the whole of anything else; without a pick, or with one segment,
/// the first segment. A two-vertex polyline is named by its segment too, so that its
/// constraint still holds once a vertex is added. None for a polyline of one vertex.
std::optional<doc::Sub> nearest_sub_element(const doc::Entity& e, std::optional<geom::Vec2> pick);
std::expected<PartOrPoint, CommandError> arg_part_or_point(const nlohmann::json& args, std::string_view key,
                                                      std::string_view command);
/// "gcFix" and "fix" are Fix; only a leading lower-case "gc" is dropped.
std::optional<constraints::ConstraintKind> parse_geom_constraint_type(std::string_view text);
/// The same, for a kind name from a list: " gcFix " is Fix too.
std::optional<constraints::ConstraintKind> parse_geometric_kind(std::string_view text);
/// The most kind names the constraint settings keep for automatic inference.
inline constexpr std::size_t kMaxAutoTypes = 32;
/// The display names of the geometric kinds that a JSON array's texts name, in order,
/// repeats kept, at most 32; other elements are passed over.
std::vector<std::string> auto_type_names(const nlohmann::json& names);
/// AUTOCONSTRAIN's `types`: one text per string element, a kind's canonical name where the
/// text names a geometric kind, else the text itself (so that the caller can report it).
std::vector<std::string> type_names_or_texts(const nlohmann::json& names);
/// The display name of the first of the kinds that the names hold (ASCII case ignored).
std::optional<std::string_view> first_enabled_kind(std::span<const constraints::ConstraintKind> kinds,
                                                   std::span<const std::string> names);
std::optional<DimConstraintType> parse_dim_constraint_type(std::string_view text);

std::expected<doc::GeomRef, std::string> resolve_constraint_ref(const doc::Drawing& d, doc::Handle h,
                                                                const PartOrPoint& given, RefRequirement req,
                                                                double tolerance);
constraints::ConstraintKind dim_constraint_kind(const doc::Drawing& d, DimConstraintType type,
                                                const std::vector<doc::GeomRef>& refs);
std::expected<std::vector<doc::GeomRef>, std::string> geom_constraint_refs_from_picks(
    const Session& s, constraints::ConstraintKind kind, const std::vector<ConstraintPick>& picks);
/// The distance in drawing units within which a pick meets what it points at.
double constraint_pick_tolerance(const Session& s);

}  // namespace quodra::engine
