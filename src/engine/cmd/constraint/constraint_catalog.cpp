// Catalog list of the constraint commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/constraint/constraint_calls.h"
#include "engine/cmd/constraint/constraint_commands.h"
#include "engine/cmd/constraint/constraint_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

using K = constraints::ConstraintKind;
using T = DimConstraintType;

// The kind is a template argument, so each instantiation is its own plain function and its address
// can be stored as a handler with nothing captured. &geometric<K::Parallel>, for example, calls
// geometric_constraint_call with Parallel and passes the caller's arguments through unchanged.
template <K::Type kind>
HandlerResult geometric(Session& s, const Json& a) { return geometric_constraint_call(s, a, kind); }
// Same scheme as geometric, with a DimConstraintType fixed at compile time.
template <T type>
HandlerResult dimensional(Session& s, const Json& a) { return dimensional_constraint_call(s, a, type); }
// Interactive counterpart of geometric: the command is created with its kind already set, so it
// skips the type question and starts at the first pick. K(kind) wraps the bare enum value, which
// is what a template argument can carry, in the ConstraintKind class.
template <K::Type kind>
std::expected<CommandPtr, CommandError> make_geometric(Session&) { return new_geomconstraint_command(K(kind)); }
template <T type>
std::expected<CommandPtr, CommandError> make_dimensional(Session&) { return new_dimconstraint_command(type); }
// An empty optional leaves the kind open, so the command's first prompt asks for it.
std::expected<CommandPtr, CommandError> make_geom_any(Session&) { return new_geomconstraint_command(std::nullopt); }
std::expected<CommandPtr, CommandError> make_dim_any(Session&) { return new_dimconstraint_command(std::nullopt); }
std::expected<CommandPtr, CommandError> make_infer(Session&) { return new_constraintinfer_command(); }
// One factory template serves the four commands that select objects first; the mode decides what
// is then done with the selection.
template <ConstraintSelectionMode mode>
std::expected<CommandPtr, CommandError> make_selection(Session&) { return new_constraint_selection_command(mode); }
using M = ConstraintSelectionMode;

// The two general display handlers pass the arguments on, so the caller chooses the mode and the
// handles.
HandlerResult bars(Session& s, const Json& a) { return constraint_display_call(s, a, ConstraintDisplay::Bars); }
HandlerResult dims(Session& s, const Json& a) { return constraint_display_call(s, a, ConstraintDisplay::Dims); }
// The showall and hideall handlers ignore their arguments: the mode is fixed and the handle list
// is empty, because they don't act on chosen objects.
HandlerResult bars_show(Session& s, const Json&) { return set_constraint_display(s, ConstraintDisplay::Bars, "showall", {}); }
HandlerResult bars_hide(Session& s, const Json&) { return set_constraint_display(s, ConstraintDisplay::Bars, "hideall", {}); }
HandlerResult dims_show(Session& s, const Json&) { return set_constraint_display(s, ConstraintDisplay::Dims, "showall", {}); }
HandlerResult dims_hide(Session& s, const Json&) { return set_constraint_display(s, ConstraintDisplay::Dims, "hideall", {}); }

// Argument help shared by the twelve gc entries; a trailing ? marks an optional argument. The
// adjacent literals join into one string, so the space before the closing quote matters.
constexpr std::string_view kGeomArgs =
    "{h1, p1?, h2?, p2?, h3?, p3?} (h = handle; p = \"start\"/\"end\"/\"mid\"/\"center\"/\"v<i>\"/\"seg<i>\"/\"object\" or "
    "a pick point [x, y])";
// Argument help shared by the seven dc constraint entries; expr and value are alternatives.
constexpr std::string_view kDimArgs = "{h1, p1?, h2?, p2?, expr? | value?, name?}";
constexpr std::string_view kDisplayArgs = "{mode?: show|hide|showall|hideall, handles?}";

}  // namespace

// Builds the whole list anew on each call and returns it by value, with the entries in the order
// of the calls below.
QUODRA_CATALOG_LIST std::vector<CommandSpec> constraint_command_specs() {
  std::vector<CommandSpec> out;
  // Appends one spec and returns a reference to it, so that a caller can set aliases in the same
  // statement. Don't keep that reference: the next push_back may reallocate the vector and leave
  // it dangling. By default an entry has no interactive factory and counts as editing.
  auto entry = [&](std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                   std::string_view args, StructuredHandler handler, CommandFactory factory = nullptr,
                   bool edits = true) -> CommandSpec& {
    out.push_back(command_entry(id, title, std::move(menu), {}, args, factory, handler, edits));
    return out.back();
  };
  // Menu path of a geometric constraint: geo("Parallel") gives Tools, Parametric, Geometric
  // Constraints, Parallel. The elements are views, so pass literals, which live as long as the
  // program.
  auto geo = [](std::string_view name) {
    return std::vector<std::string_view>{"Tools", "Parametric", "Geometric Constraints", name};
  };
  auto dim = [](std::string_view name) {
    return std::vector<std::string_view>{"Tools", "Parametric", "Dimensional Constraints", name};
  };
  // The general form has no menu path. A structured call names the kind in its type argument,
  // while the interactive form asks for it.
  entry("geomconstraint", "Geometric Constraint", {},
        "{type: coincident|collinear|concentric|fix|parallel|perpendicular|horizontal|vertical|tangent|smooth|symmetric|"
        "equal, h1, p1?, h2?, p2?, h3?, p3?}",
        &geomconstraint_call, &make_geom_any)
      .aliases = {"gcon"};
  // Each of these entries names its kind twice, for the handler and for the factory. The two must
  // agree, or the structured call and the typed command would apply different constraints.
  entry("gccoincident", "Coincident", geo("Coincident"), kGeomArgs, &geometric<K::Coincident>, &make_geometric<K::Coincident>);
  entry("gcperpendicular", "Perpendicular", geo("Perpendicular"), kGeomArgs, &geometric<K::Perpendicular>, &make_geometric<K::Perpendicular>);
  entry("gcparallel", "Parallel", geo("Parallel"), kGeomArgs, &geometric<K::Parallel>, &make_geometric<K::Parallel>);
  entry("gctangent", "Tangent", geo("Tangent"), kGeomArgs, &geometric<K::Tangent>, &make_geometric<K::Tangent>);
  entry("gchorizontal", "Horizontal", geo("Horizontal"), kGeomArgs, &geometric<K::Horizontal>, &make_geometric<K::Horizontal>);
  entry("gcvertical", "Vertical", geo("Vertical"), kGeomArgs, &geometric<K::Vertical>, &make_geometric<K::Vertical>);
  entry("gccollinear", "Collinear", geo("Collinear"), kGeomArgs, &geometric<K::Collinear>, &make_geometric<K::Collinear>);
  entry("gcconcentric", "Concentric", geo("Concentric"), kGeomArgs, &geometric<K::Concentric>, &make_geometric<K::Concentric>);
  entry("gcsmooth", "Smooth", geo("Smooth"), kGeomArgs, &geometric<K::Smooth>, &make_geometric<K::Smooth>);
  entry("gcsymmetric", "Symmetric", geo("Symmetric"), kGeomArgs, &geometric<K::Symmetric>, &make_geometric<K::Symmetric>);
  entry("gcequal", "Equal", geo("Equal"), kGeomArgs, &geometric<K::Equal>, &make_geometric<K::Equal>);
  entry("gcfix", "Fix", geo("Fix"), kGeomArgs, &geometric<K::Fix>, &make_geometric<K::Fix>);
  entry("autoconstrain", "AutoConstrain", {"Tools", "Parametric", "AutoConstrain"},
        "{handles?, tolerance?, angleTolerance? (degrees), types?: [names]}", &autoconstrain_call,
        &make_selection<M::Autoconstrain>);
  // The structured call can show or hide according to mode; the interactive command always uses
  // "show" on the objects selected.
  entry("constraintbar", "Constraint Bars", {"Tools", "Parametric", "Constraint Bars", "Select Objects"}, kDisplayArgs,
        &bars, &make_selection<M::ConstraintBar>);
  // With no factory given, this entry has only its handler, and the empty argument help matches a
  // handler that reads none.
  entry("constraintbar.showall", "Show All Constraint Bars", {"Tools", "Parametric", "Constraint Bars", "Show All"}, "", &bars_show);
  entry("constraintbar.hideall", "Hide All Constraint Bars", {"Tools", "Parametric", "Constraint Bars", "Hide All"}, "", &bars_hide);
  entry("dimconstraint", "Dimensional Constraint", {},
        "{type: linear|aligned|horizontal|vertical|angular|radius|diameter, h1, p1?, h2?, p2?, expr? | value?, name?}",
        &dimconstraint_call, &make_dim_any)
      .aliases = {"dcon"};
  entry("dcaligned", "Aligned", dim("Aligned"), kDimArgs, &dimensional<T::Aligned>, &make_dimensional<T::Aligned>);
  entry("dchorizontal", "Horizontal", dim("Horizontal"), kDimArgs, &dimensional<T::Horizontal>, &make_dimensional<T::Horizontal>);
  entry("dcvertical", "Vertical", dim("Vertical"), kDimArgs, &dimensional<T::Vertical>, &make_dimensional<T::Vertical>);
  entry("dcangular", "Angular", dim("Angular"), kDimArgs, &dimensional<T::Angular>, &make_dimensional<T::Angular>);
  entry("dcradius", "Radius", dim("Radius"), kDimArgs, &dimensional<T::Radius>, &make_dimensional<T::Radius>);
  entry("dcdiameter", "Diameter", dim("Diameter"), kDimArgs, &dimensional<T::Diameter>, &make_dimensional<T::Diameter>);
  // Linear has an empty menu path, unlike the other dc constraint types, which use dim().
  entry("dclinear", "Linear", {}, kDimArgs, &dimensional<T::Linear>, &make_dimensional<T::Linear>);
  entry("dcdisplay", "Dynamic Dimensions", {"Tools", "Parametric", "Dynamic Dimensions", "Select Objects"}, kDisplayArgs,
        &dims, &make_selection<M::DcDisplay>);
  entry("dcdisplay.showall", "Show All Dynamic Dimensions", {"Tools", "Parametric", "Dynamic Dimensions", "Show All"}, "", &dims_show);
  entry("dcdisplay.hideall", "Hide All Dynamic Dimensions", {"Tools", "Parametric", "Dynamic Dimensions", "Hide All"}, "", &dims_hide);
  // Deleting by ids is open to structured calls only; the interactive command passes the handles
  // of the selected objects.
  entry("delconstraint", "Delete Constraints", {"Tools", "Parametric", "Delete Constraints"}, "{handles? | ids?: [n]}",
        &delete_constraints_call, &make_selection<M::DelConstraint>);
  entry("parameters", "Parameters Manager", {"Tools", "Parametric", "Parameters Manager"},
        "{} lists; {name, expr | value, description?} sets (new name = user parameter) and re-solves; {delete: name}; "
        "{name, rename: newName} renames it in every expression",
        &parameters_call)
      .aliases = {"par", "parametersclose"};
  entry("constraintsettings", "Constraint Settings", {"Tools", "Parametric", "Constraint Settings"},
        "{infer?, distanceTolerance?, angleTolerance?, autoTypes?: [names], barsVisible?, barTransparency?, dimsVisible?}",
        &constraint_settings_call)
      .aliases = {"csettings"};
  // Both forms end in constraintinfer_call, since the interactive command hands its typed answer
  // to the same function.
  entry("constraintinfer", "Infer Constraints", {}, "{value?: 0|1} sets CONSTRAINTINFER (no value: reports it)",
        &constraintinfer_call, &make_infer);
  // This entry and the next pass false for edits, as they only report. The flag is the last
  // parameter, so the missing factory has to be spelled out as nullptr.
  entry("constraints.inspect", "Inspect Constraints", {}, "{} → constraints, glyph anchors, parameters, settings, dof",
        &constraints_inspect, nullptr, false);
  entry("constraints.dof", "Degrees of Freedom", {},
        "{handles? | handle?} (default: the selection, else every constrained object) → {dof, status: "
        "unconstrained|under|fully|over|unknown, redundant, constraints, objects: [{handle, type, params, dof, status}], "
        "message}",
        &dof_call, nullptr, false);
  return out;
}

}  // namespace quodra::engine
