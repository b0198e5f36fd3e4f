/*
 * Builds the fixed-wording errors that the alias and viewport tools return, caps the list of
 * alias-file warnings and recognises one option word. The functions keep no state between calls:
 * the error builders return a new CommandError, and the warning list belongs to the caller, who
 * passes it in each time.
 */
#include "engine/session/tool_errors.h"

#include <fmt/format.h>

#include "base/ascii.h"

namespace quodra::engine {

namespace {
constexpr std::size_t kMaxAliasFileWarnings = 100;
}

CommandError invalid_option_keyword_error() { return CommandError::message("Invalid option keyword."); }

CommandError alias_command_not_a_name_error(std::string_view alias) {
  return CommandError::invalid_params("aliasedit", fmt::format("{}: the command must be a name", alias));
}

CommandError alias_unknown_command_error(std::string_view alias, std::string_view command) {
  return CommandError::invalid_params("aliasedit", fmt::format("{}: unknown command {}", alias, command));
}

void push_alias_file_warning(std::vector<std::string>& warnings, std::size_t line, std::string_view problem) {
  // At the cap the call does nothing and tells the caller nothing, so a list of exactly 100 may
  // stand for more problems.
  if (warnings.size() < kMaxAliasFileWarnings) warnings.push_back(fmt::format("line {}: {}", line, problem));
}

CommandError unknown_arrangement_error(std::string_view word, std::uint64_t count) {
  return CommandError::invalid_params("-vports", fmt::format("unknown arrangement `{}` for {} viewports", word, count));
}

CommandError viewports_not_rectangle_error() {
  return CommandError::message("The selected viewports do not form a rectangle.");
}

bool is_display_word(std::string_view text) { return base::ascii_iequal(text, "display"); }

CommandError mview_unknown_error() { return CommandError::unknown_command("mview"); }

}  // namespace quodra::engine
