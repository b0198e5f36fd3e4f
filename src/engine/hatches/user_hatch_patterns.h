// The user hatch patterns loaded from .pat text: one list for the whole process, shared
// by every drawing; and which pattern names a hatch may be given, with the change of
// its pattern by name (the hatch commands and the property call share both).
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/pat_file.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// What one load stored (new or replacing names, in text order) and why the rest was not.
struct PatternLoadReport {
  std::vector<std::string> added;
  std::vector<std::string> warnings;
};

/// The most user patterns the list holds.
inline constexpr std::size_t kMaxUserPatterns = 4096;

/// Loads every pattern of the text; built-in names are kept as built in. Refused,
/// before anything is read, while the session works for the assistant.
std::expected<PatternLoadReport, CommandError> load_hatch_patterns(std::string_view text);

/// A copy of the loaded pattern with that name (ASCII case ignored).
std::optional<doc::HatchPattern> loaded_hatch_pattern(std::string_view name);
/// Copies of the loaded patterns, in load order.
std::vector<doc::HatchPattern> loaded_hatch_patterns();

/// The families a new hatch of that pattern copies: empty for built-in and unknown names.
std::vector<doc::PatternLine> user_pattern_lines(std::string_view name);

/// Built-in names in their order, then the loaded ones in load order.
std::vector<std::string> hatch_pattern_names();
/// The built-in patterns as records of their own: name, description and pattern lines.
std::vector<doc::HatchPattern> builtin_pattern_records(std::span<const doc::HatchPattern> builtin);
/// The same set as whole records.
std::vector<doc::HatchPattern> all_hatch_patterns();

/// Empties the loaded list.
void clear_hatch_patterns();

/// "SOLID", a built-in pattern or a loaded one; the name is already upper case.
bool hatch_pattern_known(std::string_view upper_name);

/// Whether the name (trimmed, any case) may be given to this hatch: a known pattern,
/// or the hatch's own pattern, which may be defined nowhere else.
bool hatch_accepts_pattern_name(const doc::Hatch& hatch, std::string_view name);

/// Sets the pattern by name and drops any gradient; a loaded pattern brings its lines,
/// a built-in one empties them, and the hatch's own keeps them. False, with nothing
/// changed, for a blank or unacceptable name.
bool set_hatch_pattern(doc::Hatch& hatch, std::string_view name);

}  // namespace quodra::engine
