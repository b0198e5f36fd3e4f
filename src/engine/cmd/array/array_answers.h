// Answers at the array prompts (counts, angles, distances, yes or no) and the base point
// rule of polar arrays, shared by the typed array commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// An answer, nothing (another kind of input, left to the command), or a message.
template <class T>
struct Answer {
  std::variant<std::monostate, T, std::string> v;
  const T* value() const { return std::get_if<T>(&v); }
  const std::string* error() const { return std::get_if<std::string>(&v); }
};

/// Typed text in the drawing's angle units, in degrees; Enter gives `current`.
Answer<double> read_angle_answer(const CommandInput& in, std::int64_t aunits, double current);
/// A whole count from 1 to `limit`; Enter gives `current`.
Answer<std::uint64_t> read_count_answer(const CommandInput& in, std::uint64_t current, std::uint64_t limit);
/// Yes or no from the first letter of a keyword or text; Enter gives the default.
std::optional<bool> read_yes_no_answer(const CommandInput& in, bool fallback);
/// A typed distance or the distance of a picked point from `reference`, nonzero;
/// Enter gives the default unchecked.
Answer<double> read_distance_answer(geom::Vec2 reference, const CommandInput& in, double fallback);

/// The largest count one prompt accepts with the other counts fixed.
std::uint64_t count_limit(const Session& session, std::uint64_t other_a, std::uint64_t other_b, std::size_t objects);

/// A distance or angle as a prompt default: four decimals.
std::string four_decimals(double v);

}  // namespace quodra::engine
