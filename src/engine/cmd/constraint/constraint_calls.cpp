// Structured calls: adding geometric and dimensional constraints, deleting them,
// settings, the parameters manager, degrees of freedom and inspection.
#include "engine/cmd/constraint/constraint_calls.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "constraints/inference.h"
#include "constraints/rows.h"
#include "constraints/status.h"
#include "constraints/system.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/session/session.h"
#include "io/payloads/constraints_payload.h"

namespace quodra::engine {

namespace {

using constraints::ConstraintKind;
namespace cs = constraints;

// Turns JSON arguments into constraint, parameter and display changes on the current drawing and
// reports the outcome as JSON. The drawing is held as shared and const, so edits that can be
// refused are made on a copy, which replaces the session's drawing once the solver or the
// dependency check has accepted it; an error leaves the old drawing in place. Settings go through
// `drawing_make_mut` instead, and just when a value differs. Both ways of adding a constraint by
// hand end in `add_constraint_to_session` and then read the result from the drawing the session
// now holds.
constexpr std::string_view kGeom = "geomconstraint";
constexpr std::string_view kDim = "dimconstraint";

// The member when it is a finite JSON number.
std::optional<double> finite_number(const Json& args, const char* key) {
  // The order of the tests matters: `operator[]` on a const JSON object is undefined for an absent
  // key, so `contains` has to come first. A number written as text, such as "5", yields nothing.
  if (!args.is_object() || !args.contains(key) || !args[key].is_number()) return std::nullopt;
  const double v = args[key].get<double>();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

Json number_or_null(std::optional<double> v) { return v && std::isfinite(*v) ? Json(*v) : Json(nullptr); }

// Needs a current document: the pointer isn't tested here, so callers test it first. The
// assignment may free the old drawing, after which references into it must not be used.
void replace_drawing(Session& s, doc::Drawing d) {
  s.current_document()->drawing = std::make_shared<const doc::Drawing>(std::move(d));
}

CommandError solve_error_message(const cs::SolveError& e) { return CommandError::message(cs::fmt_solve_error(e)); }

Json constraint_row_json(const cs::ConstraintRow& r) {
  Json anchors = Json::array();
  for (geom::Vec2 a : r.anchors) anchors.push_back({{"x", a.x}, {"y", a.y}});
  return {{"id", r.id}, {"kind", r.kind}, {"dimensional", r.dimensional}, {"handles", r.handles},
          {"anchors", std::move(anchors)}, {"name", r.name}, {"expr", r.expr},
          {"value", number_or_null(r.value)}, {"satisfied", r.satisfied}};
}

Json parameter_row_json(const cs::ParameterRow& r) {
  // `value`, `error` and `constraint` are written as null when unset, so a row has the same keys
  // whatever its state.
  Json j = Json::object();
  j["name"] = r.name;
  j["expr"] = r.expression;
  j["value"] = number_or_null(r.value);
  j["error"] = r.error ? Json(*r.error) : Json(nullptr);
  j["kind"] = r.dimensional ? "dimensional" : "user";
  j["constraint"] = r.constraint ? Json(*r.constraint) : Json(nullptr);
  j["description"] = r.kind_or_description;
  return j;
}

Json object_status_json(const cs::ObjectStatus& o) {
  return {{"handle", o.handle}, {"type", o.type}, {"params", o.params},
          {"dof", o.dof ? Json(*o.dof) : Json(nullptr)}, {"status", cs::status_word(o.status)}};
}

Json status_report_json(const cs::StatusReport& r) {
  Json objects = Json::array();
  for (const cs::ObjectStatus& o : r.objects) objects.push_back(object_status_json(o));
  return {{"dof", r.dof ? Json(*r.dof) : Json(nullptr)}, {"status", cs::status_word(r.status)},
          {"redundant", r.redundant}, {"constraints", r.constraints}, {"objects", std::move(objects)},
          {"message", r.message}};
}

// Handles in the exception lists are plain JSON integers, as in the drawing's own
// constraint record.
Json settings_json(const doc::ParametricSettings& p) {
  Json bars = Json::array(), dims = Json::array();
  for (doc::Handle h : p.bar_exceptions) bars.push_back(h.value);
  for (doc::Handle h : p.dim_exceptions) dims.push_back(h.value);
  // A tolerance that isn't finite is reported as null, since JSON has no infinity or NaN.
  return {{"infer", p.infer}, {"distanceTolerance", number_or_null(p.distance_tolerance)},
          {"angleTolerance", number_or_null(p.angle_tolerance)},
          {"autoTypes", p.auto_types}, {"barsVisible", p.bars_visible}, {"barExceptions", std::move(bars)},
          {"dimsVisible", p.dims_visible}, {"dimExceptions", std::move(dims)}, {"barTransparency", p.bar_transparency}};
}

// Fills the row list and the message in one pass. A parameter d1 = 5 followed by w = d1*2 would
// read "d1 = 5 (5); w = d1*2 (10)"; a row without a value shows "error" in the brackets.
Json parameters_result(const doc::Drawing& d) {
  Json rows = Json::array();
  std::string message;
  for (const cs::ParameterRow& r : cs::parameter_rows(d)) {
    rows.push_back(parameter_row_json(r));
    if (!message.empty()) message += "; ";
    message += r.name + " = " + r.expression + " (" + (r.value ? cs::format_expr_number(*r.value) : "error") + ")";
  }
  return {{"parameters", std::move(rows)}, {"message", message.empty() ? "No parameters." : message}};
}

// The names a parameter row's expression uses.
std::vector<std::string> names_in(std::string_view expr) {
  // Text that doesn't parse gives an empty list, so the caller sees no names, not an error.
  auto tree = cs::parse_expression(expr);
  return tree ? cs::expression_names(**tree) : std::vector<std::string>{};
}

}  // namespace

// Adds `c` to a copy of the current drawing and swaps the copy in when `cs::add_constraint`
// succeeds; otherwise the session keeps its drawing and the caller gets the solver's error as
// text. The id to use afterwards is the returned one, as the callers here pass 0 in `c`.
std::expected<std::uint32_t, CommandError> add_constraint_to_session(Session& s, doc::Constraint c) {
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  cs::SolveOptions options;
  // The first referenced object is listed to stay still and the others to move: refs on A, B, A
  // give still = {A} and movable = {B}. Skipping repeats of the first handle keeps an object out
  // of both lists at once. This reads `c.refs`, so it has to come before `c` is moved below.
  if (!c.refs.empty()) {
    options.still.push_back(c.refs.front().handle);
    for (std::size_t i = 1; i < c.refs.size(); ++i)
      if (c.refs[i].handle != c.refs.front().handle) options.movable.push_back(c.refs[i].handle);
  }
  doc::Drawing copy = *slot->drawing;
  auto id = cs::add_constraint(copy, std::move(c), options);
  if (!id) return std::unexpected(solve_error_message(id.error()));
  replace_drawing(s, std::move(copy));
  return *id;
}

Json geom_refs_json(const std::vector<doc::GeomRef>& refs) {
  Json out = Json::array();
  for (const doc::GeomRef& r : refs) out.push_back({{"handle", doc::handle_hex(r.handle)}, {"sub", doc::sub_text(r.sub)}});
  return out;
}

// `d` must be the drawing as it is after the addition; if the id isn't in it, the reply is just
// the id. Name, expression and value are added for dimensional kinds alone.
Json constraint_result_json(const doc::Drawing& d, std::uint32_t id) {
  Json out = {{"id", id}};
  auto it = std::find_if(d.constraints.begin(), d.constraints.end(), [&](const doc::Constraint& c) { return c.id == id; });
  if (it == d.constraints.end()) return out;
  const ConstraintKind kind = it->kind;
  out["type"] = cs::kind_display_name(kind);
  out["refs"] = geom_refs_json(it->refs);
  if (cs::is_dimensional(kind)) {
    out["name"] = it->name;
    out["expr"] = it->expr;
    cs::ParamEnv env = cs::parameter_environment(d);
    auto v = cs::dimension_value(env, *it);
    // A dimension that can't be evaluated still gets its reply, with null as the value.
    out["value"] = number_or_null(v ? std::optional(*v) : std::nullopt);
  }
  return out;
}

HandlerResult geomconstraint_call(Session& s, const Json& args) {
  auto type = arg_str(args, "type");
  if (!type) return std::unexpected(invalid_params(kGeom, "`type` is required"));
  // The type is parsed before the picks, so an unknown one is reported ahead of any problem with
  // the objects.
  auto kind = parse_geom_constraint_type(*type);
  if (!kind) return std::unexpected(invalid_params(kGeom, fmt::format("unknown constraint type `{}`", *type)));
  return geometric_constraint_call(s, args, *kind);
}

HandlerResult geometric_constraint_call(Session& s, const Json& args, ConstraintKind kind) {
  std::vector<ConstraintPick> picks;
  // `hN` and `pN` together form pick N. A point without its own handle falls back on the object of
  // the first pick taken, so h1 = A with p1 and p2 gives two picks on A. A point that comes before
  // any handle is passed over, and a malformed point ends the call.
  for (int i = 1; i <= 3; ++i) {
    auto given = arg_part_or_point(args, fmt::format("p{}", i), kGeom);
    if (!given) return std::unexpected(given.error());
    if (auto h = json_arg_handle(args, fmt::format("h{}", i))) picks.push_back({*h, *given});
    else if (!std::holds_alternative<PartOrPoint::None>(given->v) && !picks.empty()) picks.push_back({picks.front().handle, *given});
  }
  if (picks.empty()) return std::unexpected(invalid_params(kGeom, "`h1` is required"));
  auto refs = geom_constraint_refs_from_picks(s, kind, picks);
  if (!refs) return std::unexpected(invalid_params(kGeom, refs.error()));
  auto id = add_constraint_to_session(s, {0, kind, std::move(*refs), "", ""});
  if (!id) return std::unexpected(id.error());
  // The drawing is fetched through the session again because adding the constraint has replaced
  // it.
  return constraint_result_json(*s.current_document()->drawing, *id);
}

HandlerResult dimconstraint_call(Session& s, const Json& args) {
  // Without a type the dimension is aligned. A type that is given but unknown is an error and
  // doesn't fall back to this default.
  const std::string_view text = arg_str(args, "type").value_or("aligned");
  auto type = parse_dim_constraint_type(text);
  if (!type) return std::unexpected(invalid_params(kDim, fmt::format("unknown type `{}`", text)));
  return dimensional_constraint_call(s, args, *type);
}

// Works out which references the dimension needs, each as a handle, a pick and the sort of
// geometry required, then resolves them against `d` in that order. The order of the branches
// matters: radius, diameter and angular are settled by type before the general tests on `h2` and
// `p2`. The first reference that can't be resolved ends the build with its error text.
std::expected<std::vector<doc::GeomRef>, std::string> build_dimensional_constraint(const doc::Drawing& d,
                                                                                   DimConstraintType type,
                                                                                   const DimensionalPicks& picks,
                                                                                   double tolerance) {
  using R = RefRequirement;
  using T = DimConstraintType;
  std::vector<std::tuple<doc::Handle, PartOrPoint, R>> wanted;
  const bool p2_none = std::holds_alternative<PartOrPoint::None>(picks.p2.v);
  if (type == T::Radius || type == T::Diameter) {
    // The second object and point play no part in a radius or diameter, even when given.
    wanted = {{picks.h1, picks.p1, R::Curve}};
  } else if (type == T::Angular) {
    // Two objects mean the angle between two lines; a single object has to be a curve that has an
    // angle of its own.
    if (picks.h2) wanted = {{picks.h1, picks.p1, R::Line}, {*picks.h2, picks.p2, R::Line}};
    else wanted = {{picks.h1, picks.p1, R::Curve}};
  } else if (!picks.h2 && p2_none) {
    // With one object and no second point, a single reference to a line is enough.
    wanted = {{picks.h1, picks.p1, R::Line}};
  } else {
    PartOrPoint second = picks.p2;
    // The same object given twice without a second point, such as h1 = h2 = A, takes the end of A
    // as its second reference. An absent `h2` doesn't compare equal to `h1`, so it never gets
    // here.
    if (picks.h2 == picks.h1 && p2_none) second = PartOrPoint{doc::Sub{doc::Sub::End{}}};
    const auto* sub = std::get_if<doc::Sub>(&picks.p2.v);
    // An aligned dimension can run from a point to a line. That is chosen when the second pick is
    // a whole object or a segment; a pick at a point, or another dimension type, asks for a point.
    const bool to_line = type == T::Aligned && sub &&
                         (std::holds_alternative<doc::Sub::Whole>(sub->v) || std::holds_alternative<doc::Sub::Segment>(sub->v));
    // A second point without a second object lies on the first: h1 = A with p1 and p2 gives two
    // references on A.
    wanted = {{picks.h1, picks.p1, R::AnyPoint}, {picks.h2.value_or(picks.h1), second, to_line ? R::Line : R::AnyPoint}};
  }
  std::vector<doc::GeomRef> refs;
  for (const auto& [h, given, req] : wanted) {
    auto r = resolve_constraint_ref(d, h, given, req, tolerance);
    if (!r) return std::unexpected(r.error());
    refs.push_back(*r);
  }
  return refs;
}

std::expected<std::pair<std::vector<doc::GeomRef>, std::string>, std::string> dimensional_constraint_with_name(
    const doc::Drawing& d, DimConstraintType type, const DimensionalPicks& picks, double tolerance,
    std::string_view name) {
  // The references decide success or failure here; the name passes through as given, already
  // trimmed by the caller.
  auto refs = build_dimensional_constraint(d, type, picks, tolerance);
  if (!refs) return std::unexpected(std::move(refs.error()));
  return std::pair{std::move(*refs), std::string(name)};
}

HandlerResult dimensional_constraint_call(Session& s, const Json& args, DimConstraintType type) {
  auto h1 = json_arg_handle(args, "h1");
  if (!h1) return std::unexpected(invalid_params(kDim, "`h1` is required"));
  auto p1 = arg_part_or_point(args, "p1", kDim);
  if (!p1) return std::unexpected(p1.error());
  auto p2 = arg_part_or_point(args, "p2", kDim);
  if (!p2) return std::unexpected(p2.error());
  const auto h2 = json_arg_handle(args, "h2");
  const DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // `d` is the drawing before the addition. It serves to resolve the picks and choose the kind,
  // but not to build the reply, because `add_constraint_to_session` replaces it and may free it.
  const doc::Drawing& d = *slot->drawing;
  const std::string_view name = base::trim_unicode(arg_str(args, "name").value_or(""));
  auto built = dimensional_constraint_with_name(d, type, {*h1, *p1, h2, *p2}, constraint_pick_tolerance(s), name);
  if (!built) return std::unexpected(invalid_params(kDim, built.error()));
  auto& [refs, named] = *built;
  // The kind depends on the resolved references, so it has to be found before `refs` is moved into
  // the constraint below.
  const ConstraintKind kind = dim_constraint_kind(d, type, refs);
  std::string expr;
  // `expr` wins over `value`: with expr = "w/2" and value = 8, the 8 is ignored. A bare value is
  // turned into expression text, and with neither given the constraint is handed on with an empty
  // expression.
  if (auto e = arg_str(args, "expr")) expr = std::string(base::trim_unicode(*e));
  else if (auto v = finite_number(args, "value"))
    expr = cs::format_expr_number(*v);
  auto id = add_constraint_to_session(s, {0, kind, std::move(refs), std::move(named), expr});
  if (!id) return std::unexpected(id.error());
  return constraint_result_json(*s.current_document()->drawing, *id);
}

bool keep_constraint_after_delete(const std::optional<std::vector<std::uint32_t>>& ids,
                                  const std::vector<doc::Handle>& handles, const doc::Constraint& constraint) {
  // An `ids` list decides alone, even when it is empty, and `handles` is then ignored. Without it
  // a constraint goes as soon as one of its references is on a listed object, so handles = {B}
  // also removes a constraint between A and B.
  if (ids) return std::find(ids->begin(), ids->end(), constraint.id) == ids->end();
  return std::none_of(constraint.refs.begin(), constraint.refs.end(), [&](const doc::GeomRef& r) {
    return std::find(handles.begin(), handles.end(), r.handle) != handles.end();
  });
}

HandlerResult delete_constraints_call(Session& s, const Json& args) {
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  std::optional<std::vector<std::uint32_t>> ids;
  if (args.is_object() && args.contains("ids") && args["ids"].is_array()) {
    ids.emplace();
    // Entries that aren't whole numbers from 0 to 4294967295 are skipped without an error: [3,
    // 4.0, 4.5, -1] gives 3 and 4. The range test has to precede the cast, since converting a
    // double that doesn't fit into an unsigned integer is undefined.
    for (const Json& v : args["ids"])
      if (v.is_number_integer() || v.is_number_unsigned() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())) {
        const double n = v.get<double>();
        if (n >= 0 && n <= 4294967295.0) ids->push_back(static_cast<std::uint32_t>(n));
      }
  }
  auto handles = args_handles(s, args);
  if (!handles) return std::unexpected(handles.error());
  // A given `ids` list passes this test even when none of its entries was usable; the call then
  // reports 0 removed.
  if (!ids && handles->empty())
    return std::unexpected(invalid_params("delconstraint", "select objects (or pass `handles` / `ids`)"));
  const doc::Drawing& d = *slot->drawing;
  auto matches = [&](const doc::Constraint& c) { return !keep_constraint_after_delete(ids, *handles, c); };
  const std::size_t n = static_cast<std::size_t>(std::count_if(d.constraints.begin(), d.constraints.end(), matches));
  if (n > 0) {
    doc::Drawing copy = d;
    // Parameters that already fail must not block the deletion, so their names are noted first and
    // just the rows that newly fail count. The names of the matching constraints are collected now
    // because they are gone after the erase.
    std::vector<std::string> failing_before, removed;
    for (const cs::ParameterRow& r : cs::parameter_rows(copy))
      if (r.error) failing_before.push_back(r.name);
    for (const doc::Constraint& c : copy.constraints)
      if (matches(c)) removed.push_back(c.name);
    std::erase_if(copy.constraints, matches);
    for (const cs::ParameterRow& r : cs::parameter_rows(copy)) {
      if (!r.error || std::find(failing_before.begin(), failing_before.end(), r.name) != failing_before.end()) continue;
      const auto used = names_in(r.expression);
      // `removed` has at least one entry here because n > 0. Its first name is the fallback for an
      // expression that mentions none of the removed names itself, for example when it depends on
      // one through another parameter.
      std::string culprit = removed.front();
      for (const std::string& m : removed)
        if (std::find(used.begin(), used.end(), m) != used.end()) {
          culprit = m;
          break;
        }
      // Returning here drops the copy, so one newly broken expression refuses the whole deletion,
      // not just the constraint it uses.
      return std::unexpected(CommandError::message(fmt::format("`{}` is used by `{}`", culprit, r.name)));
    }
    replace_drawing(s, std::move(copy));
  }
  return Json{{"removed", n}, {"message", fmt::format("{} constraint(s) removed", n)}};
}

HandlerResult constraintinfer_call(Session& s, const Json& args) {
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  bool value = slot->drawing->parametric.settings.infer;
  // A missing or null `value` makes this a query that reports the current setting.
  if (args.is_object() && args.contains("value") && !args["value"].is_null()) {
    const Json& v = args["value"];
    // true, 1 and "1" turn the setting on; false, 0 and "0" turn it off. Anything else, such as 2
    // or "yes", leaves `parsed` empty and is rejected below.
    std::optional<bool> parsed;
    if (v.is_boolean()) parsed = v.get<bool>();
    else if (v.is_number() && (v.get<double>() == 0 || v.get<double>() == 1)) parsed = v.get<double>() == 1;
    else if (v.is_string()) {
      const std::string_view t = base::trim_unicode(v.get_ref<const std::string&>());
      if (t == "0" || t == "1") parsed = t == "1";
    }
    if (!parsed) return std::unexpected(invalid_params("constraintinfer", "`value` must be 0 or 1"));
    // Writing just on a change keeps a repeated call from touching the shared drawing.
    if (*parsed != value) {
      doc::drawing_make_mut(slot->drawing).parametric.settings.infer = *parsed;
      value = *parsed;
    }
  }
  return Json{{"value", value ? 1 : 0}, {"message", fmt::format("CONSTRAINTINFER = {}", value ? 1 : 0)}};
}

HandlerResult constraint_settings_call(Session& s, const Json& args) {
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // A copy by value, kept as it was before clamping and arguments, because the tests at the end
  // compare against it.
  const doc::ParametricSettings stored = slot->drawing->parametric.settings;
  doc::ParametricSettings p = stored;
  // The stored tolerances are clamped as well, so a distance tolerance of 2000000 in the drawing
  // becomes 1000000 and is written back even by a call that sets nothing.
  p.distance_tolerance = std::clamp(p.distance_tolerance, 0.0, 1000000.0);
  p.angle_tolerance = std::clamp(p.angle_tolerance, 0.0, 45.0);
  if (args.is_object()) {
    // A missing key or one that isn't a boolean leaves the field alone, so a call can name just
    // the settings it wants to change.
    auto flag = [&](const char* key, bool& field) {
      if (args.contains(key) && args[key].is_boolean()) field = args[key].get<bool>();
    };
    flag("infer", p.infer);
    if (auto v = finite_number(args, "distanceTolerance")) p.distance_tolerance = std::clamp(*v, 0.0, 1000000.0);
    if (auto v = finite_number(args, "angleTolerance")) p.angle_tolerance = std::clamp(*v, 0.0, 45.0);
    flag("barsVisible", p.bars_visible);
    flag("dimsVisible", p.dims_visible);
    // Clamping first keeps the value within the range of the byte. The cast cuts the fraction:
    // 45.9 is stored as 45, and 200 as 90.
    if (auto v = finite_number(args, "barTransparency")) p.bar_transparency = static_cast<std::uint8_t>(std::clamp(*v, 0.0, 90.0));
    if (args.contains("autoTypes") && args["autoTypes"].is_array()) p.auto_types = auto_type_names(args["autoTypes"]);
  }
  // The exceptions are the objects that differ from the flag, so their meaning would be reversed
  // once the flag flips; they are cleared instead. Passing the value the flag already has keeps
  // them.
  if (p.bars_visible != stored.bars_visible) p.bar_exceptions.clear();
  if (p.dims_visible != stored.dims_visible) p.dim_exceptions.clear();
  if (p != stored) doc::drawing_make_mut(slot->drawing).parametric.settings = p;
  return settings_json(p);
}

// The pointer leads into `parameters` and is good just until that vector is changed.
const doc::Parameter* find_parameter_by_name(const std::vector<doc::Parameter>& parameters, std::string_view name) {
  for (const doc::Parameter& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

HandlerResult parameters_call(Session& s, const Json& args) {
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // Names are taken byte for byte: " d1 " is no parameter's name, and D1 is not d1.
  const auto del = arg_str(args, "delete");
  const auto name = arg_str(args, "name");
  const auto rename = arg_str(args, "rename");
  // `delete` outranks the other arguments, then comes `name` with `rename`, then `name` alone.
  // With none of these, or with `rename` by itself, the call changes nothing and lists the
  // parameters.
  if (del) {
    const std::string n(*del);
    // Names of dimensional constraints are kept with the constraints and not in the parameter
    // list, so without this test the caller would be told that no such parameter exists.
    if (std::any_of(d.constraints.begin(), d.constraints.end(), [&](const doc::Constraint& c) { return c.name == n; }))
      return std::unexpected(CommandError::message(fmt::format("`{}` belongs to a dimensional constraint; delete the constraint instead", n)));
    auto& params = d.parametric.parameters;
    if (!find_parameter_by_name(params, n))
      return std::unexpected(CommandError::message(fmt::format("no parameter `{}`", n)));
    doc::Drawing copy = d;
    std::erase_if(copy.parametric.parameters, [&](const doc::Parameter& p) { return p.name == n; });
    for (const cs::ParameterRow& r : cs::parameter_rows(copy))
      if (r.error) return std::unexpected(CommandError::message(fmt::format("`{}` is used by `{}`", n, r.name)));
    replace_drawing(s, std::move(copy));
  } else if (name && rename) {
    // The rename is done on a copy, so one that fails can't leave the session's drawing half
    // renamed.
    doc::Drawing copy = d;
    if (auto r = cs::rename_parameter(copy, std::string(*name), std::string(*rename)); !r)
      return std::unexpected(solve_error_message(r.error()));
    replace_drawing(s, std::move(copy));
  } else if (name) {
    std::string expr;
    // As with dimensions, `expr` is taken before `value`, but here one of the two is required.
    if (auto e = arg_str(args, "expr")) expr = std::string(*e);
    else if (auto v = finite_number(args, "value"))
      expr = cs::format_expr_number(*v);
    else return std::unexpected(invalid_params("parameters", "`expr` or `value` is required"));
    doc::Drawing copy = d;
    const std::string n(*name);
    if (auto r = cs::set_parameter(copy, n, expr, {}); !r) return std::unexpected(solve_error_message(r.error()));
    if (auto desc = arg_str(args, "description"))
      if (const doc::Parameter* p = find_parameter_by_name(copy.parametric.parameters, n))
        copy.parametric.parameters[static_cast<std::size_t>(p - copy.parametric.parameters.data())].description =
            std::string(*desc);
    replace_drawing(s, std::move(copy));
  }
  // Read through the session and not through `d`, which may refer to a drawing that was replaced
  // above.
  return parameters_result(*s.current_document()->drawing);
}

HandlerResult constraint_display_call(Session& s, const Json& args, ConstraintDisplay target) {
  const bool bars = target == ConstraintDisplay::Bars;
  const std::string_view command = bars ? "constraintbar" : "dcdisplay";
  const std::string_view mode = arg_str(args, "mode").value_or("show");
  auto handles = args_handles(s, args);
  if (!handles) return std::unexpected(handles.error());
  // Just `show` and `hide` work on chosen objects. An unknown mode passes this test and is
  // rejected by `set_constraint_display`.
  if ((mode == "show" || mode == "hide") && handles->empty())
    return std::unexpected(invalid_params(command, "select objects (or pass `handles`)"));
  return set_constraint_display(s, target, mode, *handles);
}

HandlerResult set_constraint_display(Session& s, ConstraintDisplay target, std::string_view mode,
                                     const std::vector<doc::Handle>& handles) {
  const bool bars = target == ConstraintDisplay::Bars;
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  doc::ParametricSettings p = slot->drawing->parametric.settings;
  // Both references lead into the local copy `p`, so the same code serves bars and dimensions, and
  // the drawing is unchanged until `p` is written back.
  bool& visible = bars ? p.bars_visible : p.dims_visible;
  std::vector<doc::Handle>& exceptions = bars ? p.bar_exceptions : p.dim_exceptions;
  if (mode == "showall" || mode == "hideall") {
    visible = mode == "showall";
    // The flag now holds for all objects, so no exception may remain.
    exceptions.clear();
  } else if (mode == "show" || mode == "hide") {
    // The exception list holds the objects that differ from the flag.
    const bool deviate = (mode == "show") != visible;
    // With the flag on, `hide` makes `deviate` true and lists the handle, while `show` makes it
    // false and just removes the handle; with the flag off it is the other way round. Erasing
    // before adding keeps a handle from being listed twice, even if the selection repeats it.
    for (doc::Handle h : handles) {
      std::erase(exceptions, h);
      if (deviate) exceptions.push_back(h);
    }
    if (exceptions.size() > 100000) exceptions.resize(100000);
  } else {
    return std::unexpected(invalid_params(bars ? "constraintbar" : "dcdisplay", fmt::format("unknown mode `{}`", mode)));
  }
  if (p != slot->drawing->parametric.settings) doc::drawing_make_mut(slot->drawing).parametric.settings = p;
  // Handles are given as hex text here, whereas `settings_json` gives the same lists as integers.
  Json list = Json::array();
  for (doc::Handle h : exceptions) list.push_back(doc::handle_hex(h));
  return Json{{"visible", visible}, {"exceptions", std::move(list)},
              {"message", fmt::format("{}: {}", bars ? "Constraint bars" : "Dynamic constraints", mode)}};
}

HandlerResult autoconstrain_call(Session& s, const Json& args) {
  auto handles = args_handles(s, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("autoconstrain", "select objects (or pass `handles`)"));
  DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::ParametricSettings& p = slot->drawing->parametric.settings;
  // The drawing's own settings are the starting point, and the arguments below override them for
  // this run without being stored as settings.
  cs::InferenceSettings settings{p.auto_types, p.distance_tolerance, p.angle_tolerance};
  if (args.is_object()) {
    if (auto v = finite_number(args, "tolerance")) settings.distance_tolerance = *v;
    if (auto v = finite_number(args, "angleTolerance")) settings.angle_tolerance = *v;
    if (args.contains("types") && args["types"].is_array()) settings.kind_names = type_names_or_texts(args["types"]);
  }
  doc::Drawing copy = *slot->drawing;
  const cs::AutoconstrainResult r = cs::autoconstrain_entities(copy, *handles, settings);
  // When nothing was added the copy is dropped and the session keeps the same drawing. A run that
  // stopped early keeps the constraints it had added by then, and `stopped` tells the caller so.
  if (!r.ids.empty()) replace_drawing(s, std::move(copy));
  std::string message = fmt::format("{} constraint(s) applied to {} object(s)", r.ids.size(), handles->size());
  if (r.stopped) message += "; stopped there: the rest would take too long to solve (select fewer objects)";
  return Json{{"added", r.ids.size()}, {"ids", r.ids}, {"stopped", r.stopped}, {"message", message}};
}

HandlerResult dof_call(Session& s, const Json& args) {
  const DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto handles = args_handles(s, args);
  if (!handles) return std::unexpected(handles.error());
  // Unlike in `autoconstrain_call`, an empty selection isn't refused but handed on as an empty
  // list, the same request `constraints_inspect` makes.
  auto report = cs::parametric_status(*slot->drawing, *handles);
  if (!report) return std::unexpected(solve_error_message(report.error()));
  return status_report_json(*report);
}

HandlerResult constraints_inspect(Session& s, const Json&) {
  const DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  Json constraints = Json::array(), glyphs = Json::array();
  // `constraints` carries the records in their payload form, while `glyphs` carries computed rows
  // with anchors and whether each is satisfied.
  for (const doc::Constraint& c : d.constraints) constraints.push_back(Json(io::constraint_to_json(c)));
  for (const cs::ConstraintRow& r : cs::constraint_rows(d)) glyphs.push_back(constraint_row_json(r));
  Json parameters = Json::array();
  for (const cs::ParameterRow& r : cs::parameter_rows(d)) parameters.push_back(parameter_row_json(r));
  auto report = cs::parametric_status(d, {});
  // Stays null when the status can't be computed, so the rest of the inspection is still returned;
  // in `dof_call` the same failure is an error.
  Json dof = nullptr;
  if (report)
    dof = {{"dof", report->dof ? Json(*report->dof) : Json(nullptr)}, {"status", cs::status_word(report->status)},
           {"redundant", report->redundant}, {"message", report->message}};
  return Json{{"constraints", std::move(constraints)}, {"glyphs", std::move(glyphs)},
              {"parameters", std::move(parameters)}, {"settings", settings_json(d.parametric.settings)},
              {"satisfied", cs::constraints_satisfied(d)}, {"dof", std::move(dof)}};
}

}  // namespace quodra::engine
