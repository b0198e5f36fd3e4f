// Kept routines: a short LISP program kept under a command name, with a one-line
// description and the values it asks for. The record, the checks every routine passes,
// its rename, its JSON form and its file (";; Quodra routine 1", header lines, code).
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::lisp {

enum class RoutineInputKind : std::uint8_t { Integer, Number, Text, Point, Objects };

struct RoutineInput {
  std::string label;
  RoutineInputKind kind = RoutineInputKind::Text;
  std::optional<std::string> default_json;  // compact JSON text; never "null"
  bool operator==(const RoutineInput&) const = default;
};

struct Routine {
  std::string name;  // ASCII upper case
  std::string does;
  std::vector<RoutineInput> asks;
  std::string code;
  std::string kept;  // "yyyy-mm-dd" or empty
  bool operator==(const Routine&) const = default;
};

inline constexpr std::size_t kRoutineFileBytes = 262144;
inline constexpr std::size_t kRoutineCodeBytes = 65536;
inline constexpr std::size_t kMaxRoutineAsks = 8;

std::string_view routine_kind_word(RoutineInputKind kind);
std::optional<RoutineInputKind> parse_routine_input_kind(std::string_view word);

/// The name in ASCII upper case, or why it cannot name a routine.
std::expected<std::string, std::string> validate_routine_name(std::string_view name);
bool is_day_text(std::string_view text);
std::optional<std::string> check_routine_text(std::string_view routine, std::string_view what, std::string_view text,
                                               std::size_t max_chars);
/// Only DEFUN forms, one of them named after the routine, none shadowing a built-in.
std::optional<std::string> check_routine_code(std::string_view routine, std::string_view code);
std::optional<std::string> validate_routine(const Routine& routine);
/// `validate_routine`, and a file of at most 256 KiB.
std::optional<std::string> check_routine_size(const Routine& routine);
/// A copy under the new name, the old name replaced where it stands as a symbol.
std::expected<Routine, std::string> rename_routine(const Routine& routine, std::string_view new_name);

std::string clean_header_value(std::string_view text);
void append_header_line(std::string& buffer, std::string_view key, std::string_view value);
std::string write_routine_file(const Routine& routine);
std::expected<Routine, std::string> read_routine_file(std::string_view text);

std::expected<RoutineInput, std::string> parse_routine_input(std::string_view routine, std::size_t index,
                                                             const nlohmann::json& value);
nlohmann::json routine_inputs_json(const std::vector<RoutineInput>& inputs);
/// {name, does, asks, code, kept}: the whole routine, as the keep command takes it.
nlohmann::json routine_to_json(const Routine& routine);
/// {name, does, asks, kept}
nlohmann::json routine_summary_json(const Routine& routine);
/// The summary of each routine, in the order given (the routine list's answer).
nlohmann::json routines_json(std::span<const Routine> routines);
/// Builds and checks a routine from {name, does, asks?, code}; `kept` stays empty.
std::expected<Routine, std::string> routine_from_json(const nlohmann::json& value);
/// The same for a routine run inline, whose `does` may be left out (or null): it is empty.
std::expected<Routine, std::string> parse_routine_json(const nlohmann::json& value);

/// A kept routine runs under the assistant's limits; its refusals name the routine. None
/// when the text holds no assistant refusal.
std::optional<std::string> routine_refusal_text(std::string_view text);
/// Today in UTC as "yyyy-mm-dd"; empty when no date can be formed.
std::string today_text();

}  // namespace quodra::lisp
