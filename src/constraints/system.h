// Solving a drawing's constraints: grouping them by shared geometry, building each
// group's numeric problem, solving it, naming conflicts and redundancies, and the
// operations that add constraints and change parameters. Every operation that solves
// works on a copy and hands it back only when everything succeeded.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "constraints/equations.h"
#include "constraints/expr.h"
#include "doc/drawing.h"

namespace quodra::constraints {

/// The most constraints a drawing takes (Fix and dimensional ones excepted when adding).
inline constexpr std::size_t kMaxConstraints = 5000;

struct SolveError {
  enum class Kind { Parameter, Constraint, Conflict, Redundant, TooLarge, Message };
  Kind kind = Kind::Message;
  std::string key;                  // Parameter: the parameter's name or "#id"
  std::uint32_t id = 0;             // Constraint
  std::vector<std::uint32_t> ids;   // Conflict, Redundant
  std::string text;                 // Parameter: the expression error; Constraint, Message: the message
  static SolveError message_of(std::string text) { return {Kind::Message, {}, 0, {}, std::move(text)}; }
};

/// "#3, #7"; an empty list reads "existing constraints".
std::string format_id_list(const std::vector<std::uint32_t>& ids);
/// The error as the user reads it.
std::string fmt_solve_error(const SolveError& e);

struct FixedTarget {
  std::uint32_t id = 0;
  geom::Vec2 point;
};

/// A point of the constrained geometry (a reference with two unknowns of its own) and
/// the position it should keep.
struct PointTarget {
  doc::GeomRef ref;
  geom::Vec2 at;
};

/// What a caller asks of one solve: entities to keep still (weight 10000), entities
/// the solver should prefer to move (0.01), parts held exactly, the positions of Fix
/// constraints on points that have no unknowns of their own, and points to keep where
/// they are (they start there and weigh as much as a still entity).
struct SolveOptions {
  std::vector<doc::Handle> still, movable;
  std::vector<doc::GeomRef> held;
  std::vector<FixedTarget> targets;
  std::vector<PointTarget> points;
};

struct ConstraintIssue {
  std::uint32_t id = 0;
  std::string message;
};

struct GroupProblem {
  GeometryLayout layout;
  std::vector<double> x;  // the layout's values, then the blocks' extra unknowns
  std::vector<EquationBlock> blocks;
  std::vector<std::vector<std::size_t>> block_deps;  // unknowns each block's rows depend on, ascending
  std::vector<double> weights;
  std::vector<std::size_t> held;
  double tolerance = 1e-9;
};

struct GroupSolution {
  bool converged = false;
  std::vector<double> x;
  double work = 0.0;
};

struct SolveResult {
  std::vector<doc::Handle> changed;
  std::vector<ConstraintIssue> issues;
};

/// The user parameters, then the named dimensional constraints (which win on a clash).
ParamEnv parameter_environment(const doc::Drawing& d);
/// The value of a dimensional constraint: through its name, else its own expression.
std::expected<double, SolveError> dimension_value(ParamEnv& env, const doc::Constraint& c);

std::expected<std::vector<GroupProblem>, SolveError> build_group_problems(const doc::Drawing& d,
                                                                          const std::vector<doc::Constraint>& cs,
                                                                          const SolveOptions& options,
                                                                          std::vector<ConstraintIssue>& issues);
std::vector<std::size_t> free_unknowns(const GroupProblem& p, std::optional<std::size_t> left_out);
std::expected<GroupSolution, SolveError> solve_group(const GroupProblem& p, std::optional<std::size_t> left_out);
std::vector<std::uint32_t> conflicting_constraints(const GroupProblem& p, const std::vector<double>& x);
/// The constraints a constraint repeats (possibly none named) when its rows add less
/// than their number to the rank of the others; none when it is independent or has
/// no rows in the group.
/// Without `name_partners` a redundant constraint gives an empty list.
std::optional<std::vector<std::uint32_t>> redundancy(const GroupProblem& p, const std::vector<double>& x,
                                                     std::uint32_t id, bool name_partners = true);

std::expected<SolveResult, SolveError> solve_constraints(doc::Drawing& d, const SolveOptions& options);
/// Adds a constraint (its id, and for a dimensional kind its name and measured value
/// when not given) and solves its group; refused when it conflicts or repeats others.
/// Without `name_partners` a repeating constraint is refused without the search for
/// the constraints it repeats (automatic constraining only needs the verdict).
std::expected<std::uint32_t, SolveError> add_constraint(doc::Drawing& d, doc::Constraint c,
                                                        const SolveOptions& options, bool name_partners = true);
/// Offers the first `limit` candidates to the drawing in turn (add_constraint with the
/// options); the number it accepted.
std::size_t try_candidate_constraints(doc::Drawing& d, std::span<const doc::Constraint> candidates,
                                      const SolveOptions& options, std::size_t limit);
std::optional<std::string> validate_constraint(const doc::Drawing& d, const doc::Constraint& c);
std::expected<double, std::string> measure_dimension(const doc::Drawing& d, ConstraintKind kind,
                                                     const std::vector<doc::GeomRef>& refs);
std::string default_parameter_name(const doc::Drawing& d, ConstraintKind kind);
std::expected<SolveResult, SolveError> set_parameter(doc::Drawing& d, const std::string& name, std::string_view expr,
                                                     const SolveOptions& options);
std::expected<void, SolveError> rename_parameter(doc::Drawing& d, const std::string& old_name,
                                                 const std::string& new_name);

struct ParameterRow {
  std::string name, expression;
  std::optional<double> value;
  std::optional<std::string> error;
  std::string kind_or_description;
  std::optional<std::uint32_t> constraint;
  bool dimensional = false;
};
std::vector<ParameterRow> parameter_rows(const doc::Drawing& d);

/// How far one constraint is from holding in the current geometry.
struct ConstraintResidual {
  std::uint32_t id = 0;
  bool built = false;   // its value and its equations could be made
  double largest = 0.0; // largest absolute residual; infinity when one is not finite
};
/// The residual of each of the first 5000 constraints, in list order, over one system of
/// every entity they refer to, with the tolerance they are held to: 1e-8 × max(1, largest
/// absolute unknown of that system).
struct ResidualSweep {
  GroupProblem system;
  double tolerance = 1e-8;
  std::vector<ConstraintResidual> reports;
};
ResidualSweep constraint_residuals(const doc::Drawing& d);

/// No constraint whose equations could be built has a residual beyond the tolerance.
bool constraints_satisfied(const doc::Drawing& d);
/// The ids of the constraints not satisfied now, in list order; constraints whose
/// equations cannot be built count as neither.
std::vector<std::uint32_t> violated_constraints(const doc::Drawing& d);
/// Removes the constraints that no longer validate (an object gone or of a kind that
/// cannot be constrained, or equations that cannot be built); their ids in list order.
std::vector<std::uint32_t> remove_orphaned_constraints(doc::Drawing& d);

// What automatic constraining reuses of the group solve to extend one
// cached problem by a candidate instead of building it again.
using SparseRows = std::vector<std::vector<std::pair<std::size_t, double>>>;
/// The unknowns a block's rows depend on, ascending.
std::vector<std::size_t> block_dependencies(const GeometryLayout& l, const EquationBlock& b);
void group_residuals(const GroupProblem& p, std::optional<std::size_t> left_out, std::span<const double> x,
                     std::vector<double>& out);
/// Central-difference rows of the listed blocks over the free unknowns, in block order.
SparseRows group_jacobian(const GroupProblem& p, const std::vector<std::size_t>& blocks,
                          const std::vector<std::size_t>& free, std::span<const double> x0);
void set_weights_and_tolerance(GroupProblem& p, const SolveOptions& o);
/// One constraint's block over the problem's unknowns; its extra unknowns are appended.
std::expected<EquationBlock, std::string> constraint_block(const doc::Constraint& c, ConstraintKind kind,
                                                           GroupProblem& p, double value);
/// The budget a solve gives its build_group_problem calls.
inline constexpr std::uint64_t kBuildBudget = 1000000;
/// A dense step over more free unknowns × rows² than this is refused as too large.
inline constexpr double kMaxDenseWork = 4e8;
/// The problem of the given constraints as one group; none when none yields equations.
std::expected<std::optional<GroupProblem>, SolveError> build_group_problem(const doc::Drawing& d, ParamEnv& env,
                                                                           const std::vector<const doc::Constraint*>& cs,
                                                                           const SolveOptions& o,
                                                                           std::vector<ConstraintIssue>& issues,
                                                                           std::uint64_t& budget);
/// The largest of 1 and the largest absolute value (not-a-number values ignored): what
/// the solver's tolerances are relative to.
double unknown_scale(std::span<const double> x);
/// The highest id plus one, 1 without constraints, held at the largest id.
std::uint32_t next_constraint_id(const doc::Drawing& d);

/// Numerical rank of the normalised matrix (see numeric_rank), the same for any drawing units.
std::size_t matrix_rank(const std::vector<double>& row_major, std::size_t rows, std::size_t cols);

}  // namespace quodra::constraints
