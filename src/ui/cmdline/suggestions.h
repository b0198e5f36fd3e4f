// The commands a word typed at the idle command line could mean: the command it names
// (directly or through an alias), commands whose id begins with it, commands with an
// alias that begins with it, and kept routines whose name begins with it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::engine {
struct Catalog;
struct Session;
}

namespace quodra::ui {

struct Suggestion {
  std::string insert;       ///< what stands for it on the line: the upper-case id, or the routine's name
  std::string label;        ///< what the popup shows
  std::string description;  ///< the command's title in the interface language; empty for a routine
  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

inline constexpr std::size_t kMaxSuggestions = 8;

/// At most eight suggestions; none for an empty word or one with a blank in it. Only ids
/// without a '.' are offered (the dotted ones are variants reached through their command).
std::vector<Suggestion> command_suggestions(const engine::Catalog& catalog, std::string_view typed,
                                            std::span<const std::string> routines);

/// The names of the session's kept routines that begin with the typed word (ASCII
/// letters in either case): the routines the suggestions may offer for it.
std::vector<std::string> kept_routine_names(const engine::Session& session, std::string_view typed);

}  // namespace quodra::ui
