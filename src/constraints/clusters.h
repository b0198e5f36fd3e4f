// The working state of one automatic-constraining run: the drawing's constraints split
// into clusters that share geometry, each with its group problem built once and kept,
// so that a candidate is tested only against the constraints it can interact with,
// and for a large cluster only by projecting its own rows onto a kept row basis.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_map>
#include <vector>

#include "constraints/system.h"

namespace quodra::constraints {

/// An orthonormal basis of the scaled Jacobian rows accepted so far, with what is
/// needed to tell when its scaling has gone stale or its conditioning too poor.
struct RowBasis {
  std::vector<std::vector<double>> vectors;       // each of n entries
  std::vector<std::vector<double>> coefficients;  // vector k: k + 1 entries over the accepted rows
  std::vector<double> column_sums;                // sums of squares of the unscaled entries
  std::vector<std::uint8_t> column_marks;         // 1 once the column's scale is fixed
  std::vector<double> column_scales;
  double condition_sum = 0.0;
  double largest_row_norm = 0.0;
  double largest_dependent_residual = 0.0;
};

struct ClusterProblem {
  GroupProblem problem;
  std::vector<std::size_t> free;
  std::optional<RowBasis> basis;
};

struct ConstraintCluster {
  std::vector<std::size_t> constraints;  // indices into the drawing's constraint list
  std::vector<doc::Handle> handles;
  std::optional<ClusterProblem> problem;
};

struct AutoConstrainState {
  SolveOptions options;
  std::vector<std::optional<ConstraintCluster>> clusters;  // merged clusters leave empty slots
  std::unordered_map<doc::Handle, std::size_t> handle_cluster;
  ParamEnv values;
  double work = 0.0;
  std::uint32_t next_id = 1;
};

/// None when a dimensional constraint's value cannot be evaluated.
std::optional<AutoConstrainState> build_autoconstrain_state(const doc::Drawing& d, const SolveOptions& options);
/// The clusters the handles fall in, ascending, each once.
std::vector<std::size_t> touched_clusters(const AutoConstrainState& s, const std::vector<doc::Handle>& handles);
void merge_into_cluster(AutoConstrainState& s, const std::vector<std::size_t>& touched, std::size_t constraint_index,
                        const std::vector<doc::Handle>& handles, std::optional<ClusterProblem> problem);
/// The cluster's kept problem, built on first use; null when none of its constraints
/// yields equations.
std::expected<ClusterProblem*, SolveError> cluster_problem(AutoConstrainState& s, const doc::Drawing& d,
                                                           std::size_t cluster);

/// Tests a candidate that stands as the last block of the problem: refused when too
/// large, conflicting or redundant; accepted, it is appended to the drawing (with the
/// geometry it had to move). Gives whether the geometry moved.
std::expected<bool, SolveError> check_candidate(AutoConstrainState& s, doc::Drawing& d, const doc::Constraint& c,
                                                ClusterProblem& cp, bool fast);

/// Offers one inferred constraint; its id is assigned here. On success it stands at the
/// end of the drawing's constraint list.
std::expected<std::uint32_t, SolveError> try_add_inferred_constraint(AutoConstrainState& s, doc::Drawing& d,
                                                                     doc::Constraint c);

}  // namespace quodra::constraints
