// The structured calls of the constraint commands.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <variant>
#include <vector>

#include "constraints/kinds.h"
#include "engine/cmd/constraint/constraint_refs.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult geomconstraint_call(Session& s, const Json& args);
HandlerResult geometric_constraint_call(Session& s, const Json& args, constraints::ConstraintKind kind);
HandlerResult dimconstraint_call(Session& s, const Json& args);
HandlerResult dimensional_constraint_call(Session& s, const Json& args, DimConstraintType type);
/// The objects and points a dimensional constraint is asked for: the first object with
/// its part or point, and the second object (or none) with its own.
struct DimensionalPicks {
  doc::Handle h1;
  PartOrPoint p1;
  std::optional<doc::Handle> h2;
  PartOrPoint p2;
};
/// The references a dimensional constraint of the type holds for the picks, or why the
/// picks do not make one.
std::expected<std::vector<doc::GeomRef>, std::string> build_dimensional_constraint(const doc::Drawing& d,
                                                                                   DimConstraintType type,
                                                                                   const DimensionalPicks& picks,
                                                                                   double tolerance);
/// The same references paired with the constraint's name.
std::expected<std::pair<std::vector<doc::GeomRef>, std::string>, std::string> dimensional_constraint_with_name(
    const doc::Drawing& d, DimConstraintType type, const DimensionalPicks& picks, double tolerance,
    std::string_view name);
/// Whether a deletion leaves the constraint: with ids given it goes exactly when its id
/// is listed (the handles are then not consulted), else when one of its references
/// names a listed handle.
bool keep_constraint_after_delete(const std::optional<std::vector<std::uint32_t>>& ids,
                                  const std::vector<doc::Handle>& handles, const doc::Constraint& constraint);
/// One {"handle", "sub"} object per reference.
Json geom_refs_json(const std::vector<doc::GeomRef>& refs);
HandlerResult delete_constraints_call(Session& s, const Json& args);
HandlerResult constraintinfer_call(Session& s, const Json& args);
HandlerResult constraint_settings_call(Session& s, const Json& args);
/// The first parameter whose name is `name` byte for byte (white space and case count),
/// or none.
const doc::Parameter* find_parameter_by_name(const std::vector<doc::Parameter>& parameters, std::string_view name);
HandlerResult parameters_call(Session& s, const Json& args);
/// What CONSTRAINTBAR and DCDISPLAY show or hide: the constraint bars or the dynamic
/// dimensions.
enum class ConstraintDisplay { Bars, Dims };
/// Constraint bars or dynamic dimensions shown or hidden for objects, or all of them.
HandlerResult constraint_display_call(Session& s, const Json& args, ConstraintDisplay target);
HandlerResult set_constraint_display(Session& s, ConstraintDisplay target, std::string_view mode,
                                     const std::vector<doc::Handle>& handles);
/// The relations that already hold among objects, added as constraints.
HandlerResult autoconstrain_call(Session& s, const Json& args);
HandlerResult dof_call(Session& s, const Json& args);
HandlerResult constraints_inspect(Session& s, const Json& args);

/// Adds one constraint to the current drawing and solves it; the first reference's
/// object stays in place, the others move. Gives the new id.
std::expected<std::uint32_t, CommandError> add_constraint_to_session(Session& s, doc::Constraint c);
/// {id, type, refs, and for dimensional kinds name, expr, value}.
Json constraint_result_json(const doc::Drawing& d, std::uint32_t id);

}  // namespace quodra::engine
