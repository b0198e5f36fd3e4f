// The LISP evaluation machine: the interpreter of one drawing with its global
// environment, the built-in table, and runs that advance in bounded slices on their own
// frame stack, so that a run can stop after any step (its budget spent, or waiting for
// the user) and continue later.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "doc/drawing.h"
#include "engine/lisp/value.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::lisp {

struct LispContext;
struct LispOutcome;
using LispBuiltinFn = std::expected<LispOutcome, LispError> (*)(LispContext&, std::vector<LispValue>&);

/// One row of the built-in table. Kind 0: a function of its evaluated arguments; 1: one
/// that also needs the session or the machine; 2: a special form (by form id).
struct LispBuiltin {
  std::uint8_t kind = 0;
  std::uint8_t form = 0;
  LispBuiltinFn fn = nullptr;
  const char* name = "";
};
std::span<const LispBuiltin> lisp_builtin_table();

/// What a GET* request asks for.
enum class LispInputKind : std::uint8_t { Point, Corner, Distance, Angle, Orient, Real, Int, String, Keyword, Entsel };
struct LispInputRequest {
  LispInputKind kind = LispInputKind::String;
  std::string prompt;
  std::optional<LispPoint> base;
  std::uint32_t bits = 0;              // INITGET bits in force
  std::vector<std::string> keywords;   // INITGET keywords in force
  bool spaces = false;                 // GETSTRING with its flag: blanks do not end the text
  std::optional<LispPoint> first;      // GETDIST's or GETANGLE's first point, once given
};
struct LispCommandPause {};
using LispRequest = std::variant<LispInputRequest, LispCommandPause>;

// The states of the higher-order built-ins that call a user function one call at a time.
struct LispRemoveIfState {
  std::deque<LispValue> remaining;
  std::vector<LispValue> kept;
  LispValue tested;
  bool keep = false;  // set: keep what the function accepts
};
struct LispMemberIfState {
  LispValue current;
};
struct LispSomeEveryState {
  std::vector<LispValue> lists;
  bool every = false;
};
struct LispSortState {
  std::deque<LispValue> a, b;
  std::vector<LispValue> merged;
  std::vector<std::vector<LispValue>> level;  // taken from the end
  std::vector<std::vector<LispValue>> next;
};
struct LispCallback {
  using RemoveIf = LispRemoveIfState;
  using MemberIf = LispMemberIfState;
  using SomeEvery = LispSomeEveryState;
  using Sort = LispSortState;
  std::variant<RemoveIf, MemberIf, SomeEvery, Sort> state;
};

/// What a built-in of kind 1 asks the machine to do.
struct LispOutcome {
  struct Apply {
    LispValue fn;
    std::vector<LispValue> args;
  };
  struct Eval {
    LispValue expr;
  };
  struct EvalSequence {
    std::vector<LispValue> exprs;
  };
  struct Map {
    LispValue fn;
    std::vector<LispValue> lists;
  };
  struct CatchApply {
    LispValue fn;
    std::vector<LispValue> args;
  };
  struct Callback {
    LispValue fn;
    std::unique_ptr<LispCallback> state;
  };
  struct Suspend {
    LispRequest request;
  };
  struct SuspendThenApply {
    LispRequest request;
    std::vector<LispValue> args;
    LispValue fn;
  };
  std::variant<LispValue, Apply, Eval, EvalSequence, Map, CatchApply, Callback, Suspend, SuspendThenApply> v;

  LispOutcome(LispValue value) : v(std::move(value)) {}  // NOLINT: a value is the usual outcome
  template <class T>
  LispOutcome(T alt) requires(!std::is_same_v<T, LispValue>) : v(std::move(alt)) {}
};
using LispBuiltinResult = std::expected<LispOutcome, LispError>;

struct LispSavedBinding {
  LispValue symbol;
  std::optional<LispValue> value;  // none: it was unbound
};

/// A text file opened by OPEN.
struct LispOpenFile {
  std::string path;
  char mode = 'r';
  std::string content;  // read files: the whole text; written files: what waits to be written
  std::size_t position = 0;
};

/// The global environment of one drawing: interned symbol to value.
using LispEnv = std::unordered_map<const LispObject*, LispValue>;

/// The LISP state of one open drawing.
struct LispInterpreter {
  LispEnv env;
  std::string pending_output;
  // The history's length just after this output's last echoed line; none before any.
  std::optional<std::size_t> output_echoed_at;
  std::optional<std::pair<std::uint32_t, std::vector<std::string>>> pending_initget;
  std::map<std::uint32_t, LispOpenFile> open_files;
  std::uint32_t next_file_number = 1;
  std::uint32_t next_selection_set_number = 1;
  // The block ENTMAKE opened with a BLOCK list and the entities given since, until ENDBLK.
  std::optional<doc::BlockDefinition> pending_block;
  std::vector<doc::Entity> pending_block_entities;
  // The drawing's previous selection, set aside while a selection SSGET started goes on.
  std::optional<std::vector<doc::Handle>> ssget_previous;
  // What ENTDEL took out, by handle, with its space, so that ENTDEL can bring it back.
  std::map<std::uint64_t, std::pair<doc::Space, doc::SharedEntity>> deleted_entities;
  std::map<std::string, std::size_t> table_positions;  // TBLNEXT's place in each table
  // Every entity handle in ascending order, for the drawing and change count it was made for.
  std::vector<std::uint64_t> entity_order;
  const void* order_drawing = nullptr;
  std::uint64_t order_counter = 0;
};
std::unique_ptr<LispInterpreter> lisp_new_interpreter();
/// The previous selection SSGET set aside comes back when nothing took its place.
void lisp_put_back_previous_selection(LispInterpreter& interp, std::vector<doc::Handle>* previous_selection);

LispValue lisp_symbol_value(const LispInterpreter& interp, const LispValue& symbol);
std::expected<void, LispError> lisp_set_symbol(LispInterpreter& interp, const LispValue& symbol, LispValue value);

enum class LispFrameKind : std::uint8_t {
  ArgEval, HeadEval, Progn, If, Cond, And, Or, Setq, WhileTest, WhileBody, RepeatCount, RepeatBody,
  ForeachList, ForeachBody, CallReturn, MapStep, CallbackReturn, Sequence, Catch, ApplyAfter
};
struct LispFrame {
  LispFrameKind kind = LispFrameKind::Sequence;
  LispValue a, b, c;
  std::vector<LispValue> values;
  std::int64_t count = 0;
  std::vector<LispSavedBinding> saved;
  std::unique_ptr<LispCallback> callback;
};

struct LispControl {
  enum class Kind : std::uint8_t { Eval, Return, Apply } kind = Kind::Return;
  LispValue value;  // the expression, the returned value, or the function
  std::vector<LispValue> args;
};

/// One evaluation in progress.
struct LispRun {
  std::optional<LispRequest> pending_request;
  std::vector<LispFrame> frames;
  LispControl control;
  std::uint64_t slice_steps = 0;
  std::uint64_t callback_depth = 0;
};

/// What a built-in receives: the session (none in a run without a drawing), the
/// interpreter and the run.
struct LispContext {
  engine::Session* session = nullptr;
  LispInterpreter& interp;
  LispRun* run = nullptr;
  std::uint64_t work_tally = 0;
  std::string lisp_folder;
};

struct LispStepResult {
  enum class Kind : std::uint8_t { Suspended, OutOfSteps, Finished, Failed } kind = Kind::Finished;
  std::optional<LispRequest> request = std::nullopt;
  LispValue value = {};
  LispError error = {};
};

LispRun lisp_new_run(std::vector<LispValue> expressions);
/// A run that applies a function to arguments (the session's call of *ERROR*).
LispRun lisp_new_apply_run(LispValue fn, std::vector<LispValue> args);
/// Advances the run until it finishes, fails, waits for input or spends the budget.
LispStepResult lisp_eval_step(LispRun& run, LispContext& ctx, std::uint64_t step_limit, std::uint64_t& steps);
/// Puts the answer of a suspended run's request in place, for the next step.
void lisp_resume(LispRun& run, LispValue answer);
/// Empties a run that will not continue, putting back every binding its frames saved.
void lisp_abandon_run(LispRun& run, LispInterpreter& interp);

/// Steps allowed in one slice unless the session sets its own.
inline constexpr std::uint64_t kLispSliceSteps = 400000;
/// Frames a run may hold: deeper recursion fails instead of exhausting memory.
inline constexpr std::size_t kLispMaxFrames = 100000;

/// A user function from a parameter list (symbols; those after "/" are locals) and the
/// body forms that follow it in `rest`.
std::expected<LispValue, LispError> lisp_make_lambda(std::optional<std::string> name, const LispValue& rest);

/// The catch-all error value (*VL-CATCH-ALL-APPLY-ERROR* . message).
LispValue lisp_catch_all_error(std::string message);

// Argument helpers of the built-ins.
std::optional<LispError> lisp_arity(const std::vector<LispValue>& args, std::size_t min, std::size_t max);

}  // namespace quodra::lisp
