// Functions that hand calls back to the evaluator (APPLY, MAPCAR, EVAL, the iterating
// VL- functions, the catcher), symbol access, EXIT and VER; and the point functions.
#include <cmath>

#include "engine/lisp/builtins.h"
#include "engine/lisp/printer.h"
#include "geom/types.h"

namespace quodra::lisp {

namespace {

// Accepts a built-in or user function as it is, a symbol whose value is one, or a quoted LAMBDA
// list. A symbol is followed one step only: if its value is another symbol or a LAMBDA list, the
// result is the "no function definition" error.
std::expected<LispValue, LispError> function_value(LispContext& ctx, const LispValue& v) {
  if (v.tag() == LispTag::Subr || v.tag() == LispTag::Usubr) return v;
  if (v.tag() == LispTag::Sym) {
    LispValue f = lisp_symbol_value(ctx.interp, v);
    if (f.tag() == LispTag::Subr || f.tag() == LispTag::Usubr) return f;
    return std::unexpected(LispError{"no function definition: " + std::string(v.text()), false});
  }
  // The cdr drops the LAMBDA symbol, so parameter list and body go in together; nullopt leaves the
  // function without a name.
  if (v.is_list() && lisp_is_symbol(v.cons().car, "LAMBDA")) return lisp_make_lambda(std::nullopt, v.cons().cdr);
  return std::unexpected(LispError{lisp_cut_text("bad function: " + lisp_value_to_text(v, true)), false});
}
// Expands to several statements that declare `var` in the caller's scope and can return from it,
// so it cannot be the unbraced body of an if. The caller must itself return a type that takes a
// LispError through std::unexpected.
#define FUNCTION_VALUE(var, ctx, v)             \
  auto var##_made = function_value(ctx, v);     \
  if (!var##_made) return std::unexpected(var##_made.error()); \
  LispValue var = std::move(*var##_made)

// Shared by APPLY and the catching form. Nothing is called here: the function and its flattened
// arguments go back as an outcome for the evaluator to run, and only the outcome type differs.
LispBuiltinResult apply_like(LispContext& ctx, Args& a, bool catching) {
  LISP_ARITY(a, 2, 2);
  FUNCTION_VALUE(fn, ctx, a[0]);
  // A dotted list such as (1 . 2) has no flat argument vector, so it is refused before the
  // conversion.
  if (!lisp_is_proper_list(a[1])) return bad_type("listp", a[1]);
  std::vector<LispValue> args = lisp_list_to_values(a[1]);
  if (catching) return LispOutcome::CatchApply{std::move(fn), std::move(args)};
  return LispOutcome::Apply{std::move(fn), std::move(args)};
}

// Settles only the argument count and the function; the lists are handed over as given, and
// `every` travels in the callback state to tell the two built-ins apart.
LispBuiltinResult lisp_list_predicate(LispContext& ctx, Args& a, bool every) {
  if (a.size() < 2) return fail("too few arguments");
  FUNCTION_VALUE(fn, ctx, a[0]);
  auto cb = std::make_unique<LispCallback>();
  cb->state = LispCallback::SomeEvery{std::vector<LispValue>(a.begin() + 1, a.end()), every};
  return LispOutcome::Callback{std::move(fn), std::move(cb)};
}

LispBuiltinResult remove_if(LispContext& ctx, Args& a, bool keep) {
  LISP_ARITY(a, 2, 2);
  FUNCTION_VALUE(fn, ctx, a[0]);
  if (!lisp_is_proper_list(a[1])) return bad_type("listp", a[1]);
  auto cb = std::make_unique<LispCallback>();
  LispCallback::RemoveIf s;
  for (LispValue& v : lisp_list_to_values(a[1])) s.remaining.push_back(std::move(v));
  // True for the -IF-NOT form, false for the plain one; the rest of the setup is the same for
  // both.
  s.keep = keep;
  cb->state = std::move(s);
  return LispOutcome::Callback{std::move(fn), std::move(cb)};
}

std::expected<LispPoint, LispError> lisp_require_point(const LispValue& v) {
  auto p = lisp_value_to_point(v);
  if (!p) return std::unexpected(lisp_bad_argument_error("2D/3D point", v));
  return *p;
}
// Like FUNCTION_VALUE, this declares a local and can return from the enclosing built-in, so a bad
// point ends the call at the first argument that fails.
#define POINT_ARG(var, v)           \
  auto var##_p = lisp_require_point(v);      \
  if (!var##_p) return std::unexpected(var##_p.error()); \
  LispPoint var = *var##_p

}  // namespace

LispBuiltinResult bi_apply(LispContext& ctx, Args& a) { return apply_like(ctx, a, false); }
LispBuiltinResult bi_catch_all_apply(LispContext& ctx, Args& a) { return apply_like(ctx, a, true); }
LispBuiltinResult bi_mapcar(LispContext& ctx, Args& a) {
  if (a.size() < 2) return fail("too few arguments");
  FUNCTION_VALUE(fn, ctx, a[0]);
  // Every list is checked before the outcome is built, so a bad last list is reported before the
  // function has run on any element.
  for (std::size_t i = 1; i < a.size(); ++i)
    if (!lisp_is_proper_list(a[i])) return bad_type("listp", a[i]);
  return LispOutcome::Map{std::move(fn), std::vector<LispValue>(a.begin() + 1, a.end())};
}
LispBuiltinResult bi_eval(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  return LispOutcome::Eval{std::move(a[0])};
}
LispBuiltinResult bi_set(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 2);
  if (a[0].tag() != LispTag::Sym) return bad_type("symbolp", a[0]);
  // The value is passed without a move because it is still needed as the result. The assignment
  // can be refused, and that error is returned instead.
  if (auto r = lisp_set_symbol(ctx.interp, a[0], a[1]); !r) return std::unexpected(r.error());
  return std::move(a[1]);
}
LispBuiltinResult bi_boundp(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Sym) return bad_type("symbolp", a[0]);
  // Asks whether the environment has an entry for this symbol object; the value stored there is
  // not looked at.
  return lisp_bool(ctx.interp.env.contains(a[0].object()));
}
LispBuiltinResult bi_symbol_value(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Sym) return bad_type("symbolp", a[0]);
  return lisp_symbol_value(ctx.interp, a[0]);
}
LispBuiltinResult bi_vl_sort(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 2);
  FUNCTION_VALUE(fn, ctx, a[1]);
  if (!lisp_is_proper_list(a[0])) return bad_type("listp", a[0]);
  LispCallback::Sort s;
  std::vector<LispValue> elements = lisp_list_to_values(a[0]);
  // Each element starts as a sorted run of its own, for the callback to merge. The loop runs
  // backwards, so (3 1 2) gives the runs (2) (1) (3), with the first list element at the back.
  for (std::size_t i = elements.size(); i-- > 0;) s.level.push_back({std::move(elements[i])});
  auto cb = std::make_unique<LispCallback>();
  cb->state = std::move(s);
  return LispOutcome::Callback{std::move(fn), std::move(cb)};
}
LispBuiltinResult bi_remove_if(LispContext& ctx, Args& a) { return remove_if(ctx, a, false); }
LispBuiltinResult bi_remove_if_not(LispContext& ctx, Args& a) { return remove_if(ctx, a, true); }
LispBuiltinResult bi_member_if(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 2);
  FUNCTION_VALUE(fn, ctx, a[0]);
  auto cb = std::make_unique<LispCallback>();
  cb->state = LispCallback::MemberIf{a[1]};
  return LispOutcome::Callback{std::move(fn), std::move(cb)};
}
LispBuiltinResult bi_vl_some(LispContext& ctx, Args& a) { return lisp_list_predicate(ctx, a, false); }
LispBuiltinResult bi_vl_every(LispContext& ctx, Args& a) { return lisp_list_predicate(ctx, a, true); }
LispBuiltinResult bi_catch_all_error_p(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  // A caught error is an ordinary list marked by this symbol in its car, so a list built by hand
  // with the same head also passes.
  return lisp_bool(a[0].is_list() && lisp_is_symbol(a[0].cons().car, "*VL-CATCH-ALL-APPLY-ERROR*"));
}
LispBuiltinResult bi_catch_all_error_message(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (!(a[0].is_list() && lisp_is_symbol(a[0].cons().car, "*VL-CATCH-ALL-APPLY-ERROR*")))
    return bad_type("vl-catch-all-apply-error-p", a[0]);
  // The message is the whole cdr, not the second element, so whatever builds the error value must
  // cons the marker straight onto the text.
  return a[0].cons().cdr;
}
// The flag is true here, while `fail` and the other errors in these built-ins set it to false;
// that is what sets an exit apart from an ordinary error.
LispBuiltinResult bi_exit(LispContext&, Args&) { return std::unexpected(LispError{"quit / exit abort", true}); }
LispBuiltinResult bi_ver(LispContext&, Args&) { return lisp_string_value("Quodra LISP 2026 (en)"); }

LispBuiltinResult bi_angle(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  POINT_ARG(p, a[0]);
  POINT_ARG(q, a[1]);
  // Into [0, 2π): a direction a hair below the x axis would otherwise come to 2π itself.
  return LispValue::real(geom::normalize_angle(std::atan2(q.y - p.y, q.x - p.x)));
}
LispBuiltinResult bi_distance(LispContext&, Args& a) {
  LISP_ARITY(a, 2, 2);
  POINT_ARG(p, a[0]);
  POINT_ARG(q, a[1]);
  double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  // One 2D point is enough to ignore z: from (0 0) to (3 4 12) is 5, but from (0 0 0) it is 13.
  bool flat = !p.has_z || !q.has_z;
  // hypot: the sum of squares overflows for distances from about 1e154.
  return LispValue::real(flat ? std::hypot(dx, dy) : std::hypot(dx, dy, dz));
}
LispBuiltinResult bi_polar(LispContext&, Args& a) {
  LISP_ARITY(a, 3, 3);
  POINT_ARG(p, a[0]);
  if (!a[1].is_number()) return bad_type("numberp", a[1]);
  if (!a[2].is_number()) return bad_type("numberp", a[2]);
  double ang = a[1].number(), d = a[2].number();
  // The angle is in radians and the move stays in the xy plane, so z is carried over unchanged and
  // a 2D start gives a 2D result.
  double out[3] = {p.x + d * std::cos(ang), p.y + d * std::sin(ang), p.z};
  return lisp_list_of_reals(std::span<const double>(out, p.has_z ? 3 : 2));
}
LispBuiltinResult bi_inters(LispContext&, Args& a) {
  LISP_ARITY(a, 4, 5);
  POINT_ARG(p1, a[0]);
  POINT_ARG(p2, a[1]);
  POINT_ARG(p3, a[2]);
  POINT_ARG(p4, a[3]);
  // Four arguments, or a fifth that is not nil, limit the answer to the segments; an explicit nil
  // treats both as endless lines.
  bool on_segments = a.size() == 4 || !a[4].is_nil();
  double d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = p4.x - p3.x, d2y = p4.y - p3.y;
  // Cross product of the two directions. It is zero for parallel lines and for a line whose two
  // points coincide in xy, and the division by it below must not be reached then.
  double den = d1x * d2y - d1y * d2x;
  if (std::fabs(den) < 1e-12) return LispValue();
  double wx = p3.x - p1.x, wy = p3.y - p1.y;
  // Position along the first line, 0 at p1 and 1 at p2. For (0 0)-(4 0) and (1 -1)-(1 1), den is 8
  // and u is 2 / 8 = 0.25, which gives the point (1 0).
  double u = (wx * d2y - wy * d2x) / den;
  if (on_segments) {
    // The same measure along the second line; in the example above it is 4 / 8 = 0.5. The small
    // margins below keep a crossing at an endpoint from being lost to rounding.
    double v = (wx * d1y - wy * d1x) / den;
    if (v > 1.0000000001 || v < -1e-10 || u < -1e-10 || u > 1.0000000001) return LispValue();
  }
  // The crossing is solved in xy only, and z is interpolated along the first line. The z values of
  // p3 and p4 do not affect it, though a missing z on any point makes the result 2D.
  double out[3] = {p1.x + u * d1x, p1.y + u * d1y, p1.z + u * (p2.z - p1.z)};
  bool flat = !p1.has_z || !p2.has_z || !p3.has_z || !p4.has_z;
  return lisp_list_of_reals(std::span<const double>(out, flat ? 2 : 3));
}

#undef FUNCTION_VALUE
#undef POINT_ARG

}  // namespace quodra::lisp
