// How far the constraints pin the drawing down: remaining degrees of freedom and
// redundant equations, per group and per object, from the rank of each group's
// Jacobian and a basis of its null space.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "constraints/system.h"

namespace quodra::constraints {

enum class ConstraintStatus : std::uint8_t { Unconstrained, Under, Fully, Over, Unknown };
std::string_view status_word(ConstraintStatus s);

struct ObjectStatus {
  std::string handle;  // upper-case hexadecimal
  std::string type;    // the display name of the entity's kind, empty when not found
  std::uint64_t params = 0;
  std::optional<std::uint64_t> dof;
  ConstraintStatus status = ConstraintStatus::Unknown;
};

struct StatusReport {
  std::optional<std::uint64_t> dof;  // absent when a group was too large to analyse
  ConstraintStatus status = ConstraintStatus::Unconstrained;
  std::uint64_t redundant = 0;
  std::uint64_t constraints = 0;
  std::vector<ObjectStatus> objects;
  std::string message;
};

/// The report of every group, or of the groups and objects of the filter's handles.
std::expected<StatusReport, SolveError> parametric_status(const doc::Drawing& d, std::span<const doc::Handle> filter);

/// Rank by Householder reduction of the row- and column-normalised matrix; with a
/// basis of the null space when asked.
std::size_t numeric_rank(const std::vector<double>& m, std::size_t rows, std::size_t cols);

}  // namespace quodra::constraints
