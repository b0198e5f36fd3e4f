/*
 * Evaluates LISP expressions one small step at a time on an explicit stack of frames instead of
 * C++ recursion, so a run can stop for user input and go on later. In each turn lisp_eval_step
 * takes the run's control (evaluate, apply or return a value), and the handler sets the next
 * control, often after pushing a frame that waits for the result. Variables and functions share
 * one environment with dynamic scope: a call or FOREACH overwrites bindings there and keeps the
 * old ones in its frame. They are put back on normal return by return_to_frame and on an error by
 * unwind, so frames must not be dropped any other way.
 */
#include "engine/lisp/interpreter.h"

#include <algorithm>

#include "engine/files/routine_files.h"
#include "engine/lisp/printer.h"
#include "engine/session/session.h"

namespace quodra::lisp {

namespace {

using Kind = LispFrameKind;
using CK = LispControl::Kind;

// Nothing is evaluated here: the expression is left for the next turn of lisp_eval_step, and its
// value goes to the frame then on top. A handler therefore pushes the waiting frame in the same
// step. ret and apply work the same way, and the last of the three calls in a step wins.
void eval(LispRun& run, LispValue expr) {
  run.control.kind = CK::Eval;
  run.control.value = std::move(expr);
}
void ret(LispRun& run, LispValue v) {
  run.control.kind = CK::Return;
  run.control.value = std::move(v);
}
void apply(LispRun& run, LispValue fn, std::vector<LispValue> args) {
  run.control.kind = CK::Apply;
  run.control.value = std::move(fn);
  run.control.args = std::move(args);
}
// The reference points into run.frames, so fill the frame in before anything else pushes or pops.
LispFrame& push(LispRun& run, Kind k) {
  LispFrame& f = run.frames.emplace_back();
  f.kind = k;
  return f;
}

LispError bad_function(const LispValue& f) { return {lisp_cut_text("bad function: " + lisp_value_to_text(f, true)), false}; }

// Goes backwards because one symbol may be saved twice. For parameters (a / a) the first entry
// holds the caller's value and the second the argument, so the caller's value must be written
// last. An entry without a value means the symbol was unbound. The environment is written
// directly, not through lisp_set_symbol, so restoring cannot be refused.
void restore(LispInterpreter& interp, std::vector<LispSavedBinding>& saved) {
  for (std::size_t i = saved.size(); i-- > 0;) {
    LispSavedBinding& b = saved[i];
    if (b.value)
      interp.env[b.symbol.object()] = std::move(*b.value);
    else
      interp.env.erase(b.symbol.object());
  }
  saved.clear();
}

// `last` is the result when no forms are left; otherwise it is dropped. The final form is
// evaluated without a frame of its own, so its value goes straight to whoever waits for the whole
// sequence. Here, as in the functions below, is_list() is false for nil, which is how the end of a
// list is noticed.
void progn_next(LispRun& run, const LispValue& forms, LispValue last) {
  if (!forms.is_list()) return ret(run, std::move(last));
  const LispCons& c = forms.cons();
  if (!c.cdr.is_nil()) push(run, Kind::Progn).a = c.cdr;
  eval(run, c.car);
}

// The frame keeps the rest of this clause in `a` and the later clauses in `b`; the value of the
// test decides which of them is used. Running out of clauses gives nil.
void cond_next(LispRun& run, const LispValue& clauses) {
  if (!clauses.is_list()) return ret(run, {});
  const LispValue& clause = clauses.cons().car;
  LispFrame& f = push(run, Kind::Cond);
  f.a = lisp_cdr(clause);
  f.b = clauses.cons().cdr;
  eval(run, lisp_car(clause));
}

// Reaching the end means no form decided the result: AND is then T and OR is nil. The deciding
// value itself is not returned, so (and 1 2) and (or nil 5) both give T.
void and_or_next(LispRun& run, const LispValue& forms, bool is_and) {
  if (!forms.is_list()) return ret(run, is_and ? lisp_symbol_t() : LispValue());
  push(run, is_and ? Kind::And : Kind::Or).a = forms.cons().cdr;
  eval(run, forms.cons().car);
}

// Handles one pair and leaves the others in the frame, so assignments happen left to right and
// later values see earlier ones. In (setq a 1 b) the variable a is already set when the missing
// value for b raises the error.
std::expected<void, LispError> setq_next(LispRun& run, const LispValue& pairs, LispValue last) {
  if (!pairs.is_list()) {
    ret(run, std::move(last));
    return {};
  }
  const LispValue& sym = pairs.cons().car;
  if (sym.tag() != LispTag::Sym) return std::unexpected(lisp_bad_argument_error("symbolp", sym));
  const LispValue& rest = pairs.cons().cdr;
  if (!rest.is_list()) return std::unexpected(LispError{"too few arguments", false});
  LispFrame& f = push(run, Kind::Setq);
  f.a = rest.cons().cdr;
  f.b = sym;
  eval(run, rest.cons().car);
  return {};
}

// `count` is the number of passes still to run, and the frame stores what remains after this one:
// for 3 the frames hold 2, 1 and 0. Zero or a negative count returns `last`, which is nil at the
// start. An empty body returns at once whatever the count.
void repeat_next(LispRun& run, std::int64_t count, const LispValue& body, LispValue last) {
  if (count > 0 && !body.is_nil()) {
    LispFrame& f = push(run, Kind::RepeatBody);
    f.a = body;
    f.count = count - 1;
    // Passes `body` rather than f.a, since progn_next may push a frame and so move the one `f`
    // refers to.
    return progn_next(run, body, {});
  }
  ret(run, std::move(last));
}

// `saved` holds the loop variable's outer binding and travels from frame to frame. During this
// call no frame owns it, so unwind could not find it; that is why a failed assignment restores it
// here before returning the error.
std::expected<void, LispError> foreach_next(LispRun& run, LispInterpreter& interp, LispValue var, LispValue remaining,
                                            std::vector<LispSavedBinding> saved, const LispValue& body,
                                            LispValue last) {
  if (!remaining.is_list()) {
    restore(interp, saved);
    ret(run, std::move(last));
    return {};
  }
  if (auto r = lisp_set_symbol(interp, var, remaining.cons().car); !r) {
    restore(interp, saved);
    return std::unexpected(r.error());
  }
  LispFrame& f = push(run, Kind::ForeachBody);
  f.a = remaining.cons().cdr;
  f.b = body;
  f.c = std::move(var);
  f.saved = std::move(saved);
  progn_next(run, body, {});
  return {};
}

}  // namespace

std::expected<LispValue, LispError> lisp_make_lambda(std::optional<std::string> name, const LispValue& rest) {
  LispValue params = lisp_car(rest);
  if (!lisp_is_proper_list(params)) return std::unexpected(lisp_bad_argument_error("listp", params));
  auto* l = new LispLambda;
  // From here `result` holds the object, so the error return in the loop needs no delete, while
  // `l` is still used to fill it in.
  LispValue result = LispValue::adopt(LispTag::Usubr, l);
  bool locals = false;
  for (LispValue& p : lisp_list_to_values(params)) {
    if (p.tag() != LispTag::Sym) return std::unexpected(lisp_bad_argument_error("symbolp", p));
    // The slash switches from parameters to locals and is not stored itself: (x y / z) gives the
    // parameters x and y and the local z.
    if (p.text() == "/") {
      locals = true;
      continue;
    }
    (locals ? l->locals : l->params).push_back(std::move(p));
  }
  l->body = lisp_cdr(rest);
  l->name = std::move(name);
  return result;
}

namespace {

// `args` are the unevaluated forms of the call; each case decides what is evaluated and when. A
// form number outside 0 to 11 ends up in the LAMBDA case.
std::expected<void, LispError> special_form(LispRun& run, LispContext& ctx, int form, const LispValue& args) {
  switch (form) {
    case 0:  // QUOTE
      ret(run, lisp_car(args));
      return {};
    // Differs from QUOTE only for a literal (lambda ...) list, which becomes a function object at
    // once.
    case 1: {  // FUNCTION
      LispValue first = lisp_car(args);
      if (first.is_list() && lisp_is_symbol(first.cons().car, "LAMBDA")) {
        auto l = lisp_make_lambda(std::nullopt, first.cons().cdr);
        if (!l) return std::unexpected(l.error());
        ret(run, std::move(*l));
      } else {
        ret(run, std::move(first));
      }
      return {};
    }
    case 2:  // SETQ
      // setq_next takes an empty list as the normal end of the pairs, so a SETQ without arguments
      // has to be caught before it.
      if (!args.is_list()) return std::unexpected(LispError{"too few arguments", false});
      return setq_next(run, args, {});
    case 3: {  // IF
      std::vector<LispValue> f = lisp_list_to_values(args);
      if (f.size() < 2) return std::unexpected(LispError{"too few arguments", false});
      if (f.size() > 3) return std::unexpected(LispError{"too many arguments", false});
      LispFrame& fr = push(run, Kind::If);
      fr.a = f[1];
      // Without an else form `b` stays nil, and evaluating nil gives nil, so a false test needs no
      // special case.
      if (f.size() == 3) fr.b = f[2];
      eval(run, f[0]);
      return {};
    }
    case 4:
      cond_next(run, args);
      return {};
    // The test form is kept in `a` and the body in `b`. `c` will carry the last body value and
    // starts as nil, the result of a loop that never runs.
    case 5: {  // WHILE
      LispFrame& f = push(run, Kind::WhileTest);
      f.a = lisp_car(args);
      f.b = lisp_cdr(args);
      eval(run, lisp_car(args));
      return {};
    }
    case 6:  // REPEAT
      push(run, Kind::RepeatCount).a = lisp_cdr(args);
      eval(run, lisp_car(args));
      return {};
    // The variable is not bound until the list has been evaluated, so the list expression still
    // sees its outer value, as in (foreach x x ...).
    case 7: {  // FOREACH
      LispValue var = lisp_car(args);
      if (var.tag() != LispTag::Sym) return std::unexpected(lisp_bad_argument_error("symbolp", var));
      LispValue rest = lisp_cdr(args);
      LispFrame& f = push(run, Kind::ForeachList);
      f.a = var;
      f.b = lisp_cdr(rest);
      eval(run, lisp_car(rest));
      return {};
    }
    case 8:
      progn_next(run, args, {});
      return {};
    case 9:
    case 10:
      and_or_next(run, args, form == 9);
      return {};
    // The function goes into the same environment as the variables, so a later SETQ of that name
    // replaces it.
    case 11: {  // DEFUN, DEFUN-Q
      LispValue name = lisp_car(args);
      if (name.tag() != LispTag::Sym) return std::unexpected(lisp_bad_argument_error("symbolp", name));
      auto l = lisp_make_lambda(std::string(name.text()), lisp_cdr(args));
      if (!l) return std::unexpected(l.error());
      if (auto r = lisp_set_symbol(ctx.interp, name, std::move(*l)); !r) return std::unexpected(r.error());
      ret(run, std::move(name));
      return {};
    }
    default: {  // LAMBDA
      auto l = lisp_make_lambda(std::nullopt, args);
      if (!l) return std::unexpected(l.error());
      ret(run, std::move(*l));
      return {};
    }
  }
}

// A built-in of kind 2 is a special form and receives its argument forms as written. For the
// others the arguments are evaluated left to right, and the function is already fixed in the
// frame, so an argument that redefines the name does not affect this call. A value that is no
// function is refused before any argument runs.
std::expected<void, LispError> start_apply(LispRun& run, LispContext& ctx, LispValue f, const LispValue& arg_forms) {
  if (f.tag() == LispTag::Subr && f.builtin()->kind == 2) return special_form(run, ctx, f.builtin()->form, arg_forms);
  if (f.tag() != LispTag::Subr && f.tag() != LispTag::Usubr) return std::unexpected(bad_function(f));
  if (arg_forms.is_list()) {
    LispFrame& fr = push(run, Kind::ArgEval);
    fr.a = std::move(f);
    fr.b = arg_forms.cons().cdr;
    eval(run, arg_forms.cons().car);
  } else {
    apply(run, std::move(f), {});
  }
  return {};
}

// Strings a built-in has just made are bounded in size and count towards the run's text.
std::expected<void, LispError> check_fresh(const LispValue& v) {
  // A text with another holder is passed over and not charged again. The size error is fatal, so a
  // Catch frame does not take it.
  if (v.tag() != LispTag::Str || !v.unshared()) return {};
  if (v.text().size() > kLispMaxText)
    return std::unexpected(LispError{"out of memory: string longer than 8388608 bytes", true});
  if (auto e = lisp_charge_text(v.text().size())) return std::unexpected(*e);
  return {};
}

// The next call of a callback state: its arguments, or none when the state is done
// (its value then in `done`).
struct CallbackStep {
  std::optional<std::vector<LispValue>> call;
  LispValue done;
};

// `fed` is the value of the previous call, or none on the first step. Each branch first books that
// value into its state, then either asks for another call or finishes.
CallbackStep callback_step(LispCallback& cb, const std::optional<LispValue>& fed) {
  return std::visit(
      [&](auto& s) -> CallbackStep {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, LispCallback::RemoveIf>) {
          if (fed) {
            // `keep` says which answer retains an element: with it false, an element whose test
            // gave non-nil is dropped.
            bool truthy = !fed->is_nil();
            if (truthy == s.keep) s.kept.push_back(std::move(s.tested));
          }
          if (s.remaining.empty()) return {std::nullopt, lisp_list_from_values(std::move(s.kept))};
          s.tested = std::move(s.remaining.front());
          s.remaining.pop_front();
          return {std::vector<LispValue>{s.tested}, {}};
        } else if constexpr (std::is_same_v<T, LispCallback::MemberIf>) {
          if (fed) {
            // The answer is the tail that starts at the match: a hit on 2 in (1 2 3) gives (2 3).
            if (!fed->is_nil()) return {std::nullopt, s.current};
            // Copies the rest out before assigning, because overwriting s.current may free the
            // cell that holds it. The same pattern is used for the other list cursors.
            LispValue next = lisp_cdr(s.current);
            s.current = std::move(next);
          }
          if (!s.current.is_list()) return {std::nullopt, {}};
          return {std::vector<LispValue>{s.current.cons().car}, {}};
        } else if constexpr (std::is_same_v<T, LispCallback::SomeEvery>) {
          if (fed) {
            if (s.every && fed->is_nil()) return {std::nullopt, {}};
            if (!s.every && !fed->is_nil()) return {std::nullopt, *fed};
            for (LispValue& l : s.lists) {
              LispValue next = lisp_cdr(l);
              l = std::move(next);
            }
          }
          std::vector<LispValue> args;
          for (const LispValue& l : s.lists) {
            // The shortest list ends the walk. No call has decided the result by then, so "every"
            // gives T and "some" gives nil.
            if (!l.is_list()) return {std::nullopt, s.every ? lisp_symbol_t() : LispValue()};
            args.push_back(l.cons().car);
          }
          return {std::move(args), {}};
        } else {
          // One comparison of a merge sort has come back. It asked whether the head of `b` goes
          // before the head of `a`; on nil the element of `a` is taken, so elements that compare
          // equal keep their order.
          if (fed) {
            if (!fed->is_nil()) {
              s.merged.push_back(std::move(s.b.front()));
              s.b.pop_front();
            } else {
              s.merged.push_back(std::move(s.a.front()));
              s.a.pop_front();
            }
          }
          // Moves on until a comparison is needed or the sort is done. When one side runs out, the
          // rest of the other completes the merged run, which joins `next`. With A, B, C in
          // `next`, `level` becomes C, B, A and is popped from the back: A and B merge, C moves
          // over alone, and the following round merges AB with C.
          while (true) {
            if (!s.a.empty() && !s.b.empty()) return {std::vector<LispValue>{s.b.front(), s.a.front()}, {}};
            // On entry both sides may be empty with nothing merged; the test keeps an empty run
            // out of `next`.
            if (!s.a.empty() || !s.b.empty() || !s.merged.empty()) {
              for (LispValue& v : s.a) s.merged.push_back(std::move(v));
              for (LispValue& v : s.b) s.merged.push_back(std::move(v));
              s.a.clear();
              s.b.clear();
              s.next.push_back(std::move(s.merged));
              s.merged.clear();
            }
            if (s.level.size() == 1) {
              s.next.push_back(std::move(s.level.back()));
              s.level.pop_back();
            }
            if (s.level.size() >= 2) {
              std::vector<LispValue> ra = std::move(s.level.back());
              s.level.pop_back();
              std::vector<LispValue> rb = std::move(s.level.back());
              s.level.pop_back();
              s.a.assign(std::make_move_iterator(ra.begin()), std::make_move_iterator(ra.end()));
              s.b.assign(std::make_move_iterator(rb.begin()), std::make_move_iterator(rb.end()));
              continue;
            }
            if (s.next.size() >= 2) {
              // Reversed so that popping from the back yields the runs in their original order,
              // which the stable order of equal elements depends on.
              s.level.assign(std::make_move_iterator(s.next.rbegin()), std::make_move_iterator(s.next.rend()));
              s.next.clear();
              continue;
            }
            if (s.next.size() == 1) return {std::nullopt, lisp_list_from_values(std::move(s.next.front()))};
            return {std::nullopt, {}};
          }
        }
      },
      cb.state);
}

// The depth goes up once for each call and down again when its frame is popped, in return_to_frame
// or unwind. A callback making many calls in a row thus counts as one level; nesting is what adds
// up.
void callback_continue(LispRun& run, LispValue fn, std::unique_ptr<LispCallback> state, CallbackStep step) {
  if (!step.call) return ret(run, std::move(step.done));
  LispFrame& f = push(run, Kind::CallbackReturn);
  f.a = fn;
  f.callback = std::move(state);
  ++run.callback_depth;
  apply(run, std::move(fn), std::move(*step.call));
}

// The first call of a MAPCAR: the frame keeps the function, the rest of every list and
// the results so far as a list in reverse order.
void map_start(LispRun& run, LispValue fn, std::vector<LispValue> lists) {
  // With no lists, or with one of them empty, the result is nil and the function is never called.
  bool go = !lists.empty();
  for (const LispValue& l : lists) go = go && l.is_list();
  if (!go) return ret(run, {});
  std::vector<LispValue> args;
  args.reserve(lists.size());
  for (LispValue& l : lists) {
    args.push_back(l.cons().car);
    LispValue next = l.cons().cdr;
    l = std::move(next);
  }
  LispFrame& f = push(run, Kind::MapStep);
  f.a = fn;
  f.values = std::move(lists);
  apply(run, std::move(fn), std::move(args));
}

std::expected<void, LispError> carry_outcome(LispRun& run, LispOutcome o) {
  return std::visit(
      [&](auto& x) -> std::expected<void, LispError> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, LispValue>) {
          if (auto r = check_fresh(x); !r) return r;
          ret(run, std::move(x));
        } else if constexpr (std::is_same_v<T, LispOutcome::Apply>) {
          apply(run, std::move(x.fn), std::move(x.args));
        } else if constexpr (std::is_same_v<T, LispOutcome::Eval>) {
          eval(run, std::move(x.expr));
        } else if constexpr (std::is_same_v<T, LispOutcome::EvalSequence>) {
          // The Sequence frame takes expressions from the back, hence the reversal. Returning nil
          // sets it going and is also the result when there are no expressions.
          std::reverse(x.exprs.begin(), x.exprs.end());
          push(run, Kind::Sequence).values = std::move(x.exprs);
          ret(run, {});
        } else if constexpr (std::is_same_v<T, LispOutcome::Map>) {
          map_start(run, std::move(x.fn), std::move(x.lists));
        } else if constexpr (std::is_same_v<T, LispOutcome::CatchApply>) {
          // The Catch frame lies below everything the call pushes, so an error inside unwinds down
          // to it.
          push(run, Kind::Catch);
          apply(run, std::move(x.fn), std::move(x.args));
        } else if constexpr (std::is_same_v<T, LispOutcome::Callback>) {
          // Allows 32 nested callbacks: at depth 31 one more may start, at 32 it is refused. The
          // error is not fatal and can be caught.
          if (run.callback_depth > 31) return std::unexpected(LispError{"internal stack limit reached", false});
          CallbackStep step = callback_step(*x.state, std::nullopt);
          callback_continue(run, std::move(x.fn), std::move(x.state), std::move(step));
        } else if constexpr (std::is_same_v<T, LispOutcome::Suspend>) {
          run.pending_request = std::move(x.request);
          // A placeholder: the step ends with the request pending, and lisp_resume then replaces
          // this nil with the user's answer.
          ret(run, {});
        } else {
          // Here the answer merely continues the run. The stored function is applied to the stored
          // arguments and the answer is discarded.
          LispFrame& f = push(run, Kind::ApplyAfter);
          f.a = std::move(x.fn);
          f.values = std::move(x.args);
          run.pending_request = std::move(x.request);
          ret(run, {});
        }
        return {};
      },
      o.v);
}

std::expected<void, LispError> do_apply(LispRun& run, LispContext& ctx, LispValue f, std::vector<LispValue> args) {
  if (f.tag() == LispTag::Subr) {
    const LispBuiltin* b = f.builtin();
    // The arguments are already values at this point, and a special form needs the unevaluated
    // forms, so it cannot be applied this way.
    if (b->kind == 2) return std::unexpected(LispError{std::string("bad function: ") + b->name, false});
    // A text handed back unchanged from the arguments was counted when it was made.
    std::vector<const LispObject*> texts;
    for (const LispValue& a : args)
      if (a.tag() == LispTag::Str) texts.push_back(a.object());
    LispBuiltinResult r = b->fn(ctx, args);
    if (!r) return std::unexpected(std::move(r.error()));
    if (auto* v = std::get_if<LispValue>(&r->v);
        v && v->tag() == LispTag::Str && std::find(texts.begin(), texts.end(), v->object()) != texts.end()) {
      ret(run, std::move(*v));
      return {};
    }
    return carry_outcome(run, std::move(*r));
  }
  if (f.tag() != LispTag::Usubr) return std::unexpected(bad_function(f));
  const LispLambda& l = f.lambda();
  if (args.size() < l.params.size()) return std::unexpected(LispError{"too few arguments", false});
  if (args.size() > l.params.size()) return std::unexpected(LispError{"too many arguments", false});
  std::vector<LispSavedBinding> saved;
  saved.reserve(l.params.size() + l.locals.size());
  // Saves the old binding before setting the new one, so a refused assignment can restore all
  // bindings made so far, this one included. The arguments were evaluated earlier: with parameters
  // (a b), the call (f b a) swaps the values correctly.
  auto bind = [&](const LispValue& sym, LispValue v) -> std::expected<void, LispError> {
    saved.push_back({sym, std::nullopt});
    if (auto it = ctx.interp.env.find(sym.object()); it != ctx.interp.env.end()) saved.back().value = it->second;
    if (auto r = lisp_set_symbol(ctx.interp, sym, std::move(v)); !r) {
      restore(ctx.interp, saved);
      return r;
    }
    return {};
  };
  for (std::size_t i = 0; i < l.params.size(); ++i)
    if (auto r = bind(l.params[i], std::move(args[i])); !r) return r;
  // Binding a local to nil removes the symbol from the environment, so the caller's value is not
  // visible in the body.
  for (const LispValue& local : l.locals)
    if (auto r = bind(local, {}); !r) return r;
  LispValue body = l.body;  // the frame below may outlive f's last other holder
  LispFrame& fr = push(run, Kind::CallReturn);
  fr.saved = std::move(saved);
  // Keeping the function in the frame keeps it alive when the body redefines its own name.
  fr.a = std::move(f);
  progn_next(run, body, {});
  return {};
}

// There must be a frame; lisp_eval_step checks that first. The top frame is moved out before it is
// handled, so the cases can push freely, and a loop has to push itself again for its next round.
std::expected<void, LispError> return_to_frame(LispRun& run, LispContext& ctx, LispValue v) {
  LispFrame f = std::move(run.frames.back());
  run.frames.pop_back();
  switch (f.kind) {
    case Kind::ArgEval:
      f.values.push_back(std::move(v));
      if (f.b.is_list()) {
        LispValue next = f.b.cons().car;
        LispValue rest = f.b.cons().cdr;
        LispFrame& g = push(run, Kind::ArgEval);
        g.a = std::move(f.a);
        g.b = std::move(rest);
        g.values = std::move(f.values);
        eval(run, std::move(next));
      } else {
        apply(run, std::move(f.a), std::move(f.values));
      }
      return {};
    case Kind::HeadEval:
      return start_apply(run, ctx, std::move(v), f.a);
    case Kind::Progn:
      progn_next(run, f.a, std::move(v));
      return {};
    case Kind::If:
      eval(run, v.is_nil() ? std::move(f.b) : std::move(f.a));
      return {};
    case Kind::Cond:
      if (v.is_nil()) {
        cond_next(run, f.b);
      } else if (f.a.is_nil()) {
        // A clause with just a test returns the value of the test: (cond (5)) gives 5.
        ret(run, std::move(v));
      } else {
        progn_next(run, f.a, {});
      }
      return {};
    case Kind::And:
      if (v.is_nil()) {
        ret(run, {});
      } else {
        and_or_next(run, f.a, true);
      }
      return {};
    case Kind::Or:
      if (!v.is_nil()) {
        ret(run, lisp_symbol_t());
      } else {
        and_or_next(run, f.a, false);
      }
      return {};
    case Kind::Setq:
      // The value is copied into the variable and then moved on as the possible result of the
      // whole SETQ.
      if (auto r = lisp_set_symbol(ctx.interp, f.b, v); !r) return r;
      return setq_next(run, f.a, std::move(v));
    case Kind::WhileTest:
      if (v.is_nil()) {
        ret(run, std::move(f.c));
      } else {
        LispFrame& g = push(run, Kind::WhileBody);
        g.a = f.a;
        g.b = f.b;
        progn_next(run, f.b, {});
      }
      return {};
    case Kind::WhileBody: {
      LispFrame& g = push(run, Kind::WhileTest);
      g.a = f.a;
      g.b = std::move(f.b);
      // The body's value waits here while the test runs again, and becomes the result once the
      // test gives nil.
      g.c = std::move(v);
      eval(run, std::move(f.a));
      return {};
    }
    case Kind::RepeatCount:
      // The count must be an integer; the real 3.0 is refused.
      if (v.tag() != LispTag::Int) return std::unexpected(lisp_bad_argument_error("fixnump", v));
      repeat_next(run, v.as_int(), f.a, {});
      return {};
    case Kind::RepeatBody:
      repeat_next(run, f.count, f.a, std::move(v));
      return {};
    case Kind::ForeachList: {
      if (!lisp_is_proper_list(v)) return std::unexpected(lisp_bad_argument_error("listp", v));
      // The outer binding is taken once, before the first element overwrites it.
      std::vector<LispSavedBinding> saved{{f.a, std::nullopt}};
      if (auto it = ctx.interp.env.find(f.a.object()); it != ctx.interp.env.end()) saved[0].value = it->second;
      return foreach_next(run, ctx.interp, std::move(f.a), std::move(v), std::move(saved), f.b, {});
    }
    case Kind::ForeachBody:
      return foreach_next(run, ctx.interp, std::move(f.c), std::move(f.a), std::move(f.saved), f.b, std::move(v));
    case Kind::CallReturn:
      restore(ctx.interp, f.saved);
      ret(run, std::move(v));
      return {};
    // Puts the new result in front of the earlier ones and stops when one list is used up. Mapping
    // + over (1 2 3) and (10 20) calls it with 1 10 and 2 20; the 3 has no partner, and the result
    // is (11 22).
    case Kind::MapStep: {
      LispValue acc = lisp_cons(std::move(v), std::move(f.b));
      bool go = true;
      for (const LispValue& l : f.values) go = go && l.is_list();
      if (!go) {
        std::vector<LispValue> results;
        LispValue cursor = std::move(acc);
        while (auto e = lisp_pop_car(cursor)) results.push_back(std::move(*e));
        // The results were gathered newest first, so they are turned round before the list is
        // built.
        std::reverse(results.begin(), results.end());
        ret(run, lisp_list_from_values(std::move(results)));
        return {};
      }
      std::vector<LispValue> args;
      args.reserve(f.values.size());
      for (LispValue& l : f.values) {
        args.push_back(l.cons().car);
        LispValue next = l.cons().cdr;
        l = std::move(next);
      }
      LispFrame& g = push(run, Kind::MapStep);
      g.a = f.a;
      g.b = std::move(acc);
      g.values = std::move(f.values);
      apply(run, std::move(f.a), std::move(args));
      return {};
    }
    case Kind::CallbackReturn: {
      if (run.callback_depth > 0) --run.callback_depth;
      CallbackStep step = callback_step(*f.callback, v);
      callback_continue(run, std::move(f.a), std::move(f.callback), std::move(step));
      return {};
    }
    // `v` belongs to the expression before and is dropped while others remain. The frame goes back
    // even when it is now empty, so that the last value passes through it and becomes the result.
    case Kind::Sequence:
      if (!f.values.empty()) {
        LispValue next = std::move(f.values.back());
        f.values.pop_back();
        run.frames.push_back(std::move(f));
        eval(run, std::move(next));
      } else {
        ret(run, std::move(v));
      }
      return {};
    case Kind::Catch:
      ret(run, std::move(v));
      return {};
    case Kind::ApplyAfter:
      apply(run, std::move(f.a), std::move(f.values));
      return {};
  }
  return {};
}

// An unbound symbol evaluates to nil, but as the head of a call it is an error. Other atoms
// evaluate to themselves. A head that is a list is evaluated first to get the function, as in
// ((lambda (x) x) 3).
std::expected<void, LispError> eval_expression(LispRun& run, LispContext& ctx, LispValue expr) {
  if (expr.tag() == LispTag::Sym) {
    ret(run, lisp_symbol_value(ctx.interp, expr));
    return {};
  }
  if (!expr.is_list()) {
    ret(run, std::move(expr));
    return {};
  }
  const LispCons& c = expr.cons();
  if (c.car.tag() == LispTag::Sym) {
    auto it = ctx.interp.env.find(c.car.object());
    if (it == ctx.interp.env.end())
      return std::unexpected(LispError{"no function definition: " + std::string(c.car.text()), false});
    return start_apply(run, ctx, it->second, c.cdr);
  }
  if (c.car.is_list()) {
    push(run, Kind::HeadEval).a = c.cdr;
    eval(run, c.car);
    return {};
  }
  return start_apply(run, ctx, c.car, c.cdr);
}

// Pops frames for an error; true when a Catch frame took it.
bool unwind(LispRun& run, LispInterpreter& interp, LispError& error) {
  // Frames go newest first, so nested bindings of one symbol end at the outermost value. By the
  // time a Catch frame is reached, the bindings made inside it are already undone.
  while (!run.frames.empty()) {
    LispFrame f = std::move(run.frames.back());
    run.frames.pop_back();
    switch (f.kind) {
      case Kind::ForeachBody:
      case Kind::CallReturn:
        restore(interp, f.saved);
        break;
      case Kind::CallbackReturn:
        if (run.callback_depth > 0) --run.callback_depth;
        break;
      case Kind::Catch:
        if (!error.fatal) {
          // Moves the message out, so a caller that gets true must not use the error again.
          ret(run, lisp_catch_all_error(std::move(error.message)));
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

// Stops at the maximum instead of wrapping, so a huge tally cannot slip back under the step limit.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

LispValue lisp_symbol_value(const LispInterpreter& interp, const LispValue& symbol) {
  auto it = interp.env.find(symbol.object());
  return it == interp.env.end() ? LispValue() : it->second;
}

std::expected<void, LispError> lisp_set_symbol(LispInterpreter& interp, const LispValue& symbol, LispValue value) {
  // While the flag is set, the special names can be neither assigned nor cleared, as this test
  // comes before the nil case. The error is not fatal.
  if (engine::assistant_file_flag() && engine::is_special_lisp_name(symbol.text()))
    return std::unexpected(LispError{"Scrivel can't do that; ask the user.", false});
  // Setting nil removes the entry, so nil and unbound are one state, and lisp_symbol_value gives
  // nil for both.
  if (value.is_nil())
    interp.env.erase(symbol.object());
  else
    interp.env.insert_or_assign(symbol.object(), std::move(value));
  return {};
}

std::unique_ptr<LispInterpreter> lisp_new_interpreter() {
  auto interp = std::make_unique<LispInterpreter>();
  // The value keeps the address of the table row, so the table has to outlive the interpreter.
  for (const LispBuiltin& row : lisp_builtin_table()) interp->env[lisp_symbol(row.name).object()] = LispValue::subr(&row);
  interp->env[lisp_symbol("T").object()] = lisp_symbol_t();
  interp->env[lisp_symbol("PI").object()] = LispValue::real(3.141592653589793);
  interp->env[lisp_symbol("PAUSE").object()] = lisp_string_value("\\");
  return interp;
}

// The caught error is a dotted pair of this marker symbol and the message, an ordinary value to
// the code that receives it.
LispValue lisp_catch_all_error(std::string message) {
  return lisp_cons(lisp_symbol("*VL-CATCH-ALL-APPLY-ERROR*"), lisp_string_value(std::move(message)));
}

std::optional<LispError> lisp_arity(const std::vector<LispValue>& args, std::size_t min, std::size_t max) {
  if (args.size() < min) return LispError{"too few arguments", false};
  if (args.size() > max) return LispError{"too many arguments", false};
  return std::nullopt;
}

LispRun lisp_new_run(std::vector<LispValue> expressions) {
  LispRun run;
  // Stored in reverse because the Sequence frame takes the next expression from its back.
  std::reverse(expressions.begin(), expressions.end());
  LispFrame& f = run.frames.emplace_back();
  f.kind = Kind::Sequence;
  f.values = std::move(expressions);
  return run;
}

LispRun lisp_new_apply_run(LispValue fn, std::vector<LispValue> args) {
  LispRun run;
  apply(run, std::move(fn), std::move(args));
  return run;
}

// Call this after a Suspended result and before stepping again; otherwise the run goes on with the
// placeholder nil as the answer.
void lisp_resume(LispRun& run, LispValue answer) { ret(run, std::move(answer)); }

// A run given up halfway still has its local bindings in the environment; unwinding its frames
// puts the outer values back.
void lisp_abandon_run(LispRun& run, LispInterpreter& interp) {
  LispError cancelled{"Function cancelled", true};  // passes every catcher
  unwind(run, interp, cancelled);
  run.pending_request.reset();
}

// Runs until the program finishes, fails, suspends or uses up its steps, not just for one step.
// `steps` is the caller's running count and carries over between calls.
LispStepResult lisp_eval_step(LispRun& run, LispContext& ctx, std::uint64_t step_limit, std::uint64_t& steps) {
  ctx.run = &run;
  LispMeters& meters = lisp_meters();
  while (true) {
    // Work metered elsewhere counts towards the limit at 16 units a step, rounded down: 40 units
    // add 2.
    ctx.work_tally = sat_add(ctx.work_tally, meters.work / 16);
    meters.work = 0;
    std::uint64_t n = sat_add(steps, 1);
    // Checked before the control is touched, so the run is intact and can be continued with a
    // higher limit.
    if (sat_add(ctx.work_tally, n) > step_limit) return {LispStepResult::Kind::OutOfSteps};
    steps = n;

    LispControl& c = run.control;
    // The control is emptied first because the handlers write the next one into the same object.
    CK kind = c.kind;
    LispValue value = std::move(c.value);
    c.kind = CK::Return;
    std::expected<void, LispError> r;
    switch (kind) {
      case CK::Eval:
        r = eval_expression(run, ctx, std::move(value));
        break;
      case CK::Return:
        if (run.frames.empty()) return {LispStepResult::Kind::Finished, std::nullopt, std::move(value)};
        r = return_to_frame(run, ctx, std::move(value));
        break;
      case CK::Apply: {
        std::vector<LispValue> args = std::move(c.args);
        c.args.clear();
        r = do_apply(run, ctx, std::move(value), std::move(args));
        break;
      }
    }
    if (r) {
      // Too many cells is fatal, whereas too many frames can be caught, since unwinding removes
      // frames.
      if (live_cell_count() > meters.cell_limit)
        r = std::unexpected(LispError{"out of memory: too many list cells", true});
      else if (run.frames.size() > kLispMaxFrames)
        r = std::unexpected(LispError{"internal stack limit reached", false});
    }
    if (!r) {
      // A request made in a failing step must not outlive it, or the loop would suspend after the
      // error was caught.
      run.pending_request.reset();
      if (!unwind(run, ctx.interp, r.error()))
        return {LispStepResult::Kind::Failed, std::nullopt, {}, std::move(r.error())};
      continue;
    }
    if (run.pending_request) {
      LispStepResult s{LispStepResult::Kind::Suspended, std::move(run.pending_request)};
      // Moving from an optional leaves it engaged, so without the reset the resumed run would
      // suspend again at once.
      run.pending_request.reset();
      return s;
    }
  }
}

}  // namespace quodra::lisp
