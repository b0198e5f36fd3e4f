/*
 * Builds the shared refusal texts of the plotting commands and reads a text argument that can be
 * set, cleared or left out. The error builders differ only in their wording; each gives an
 * invalid-parameters error for the command it is handed. The reader keeps a missing key apart from
 * a cleared one, so that a caller can tell "not mentioned" from "emptied".
 */
#include "engine/plotting/plot_args.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::engine {

CommandError paper_not_found_error(std::string_view command, std::string_view configuration, std::string_view paper) {
  return CommandError::invalid_params(std::string(command), fmt::format("`{}` has no paper `{}`", configuration, paper));
}

CommandError file_error(std::string_view command, std::string_view path, std::string_view problem) {
  return CommandError::invalid_params(std::string(command), fmt::format("{}: {}", path, problem));
}

CommandError bad_lineweight_error(std::string_view command, std::string_view key, double largest) {
  return CommandError::invalid_params(std::string(command), fmt::format("`{}` must be 0 (automatic) to {}", key, largest));
}

CommandError table_exists_error(std::string_view command, std::string_view name) {
  return CommandError::invalid_params(std::string(command), fmt::format("`{}` is a named table already", name));
}

std::expected<OptionalText, CommandError> read_text_or_null(std::string_view command, const nlohmann::json& args,
                                                            std::string_view key) {
  if (!args.is_object()) return OptionalText{};
  auto it = args.find(key);
  if (it == args.end()) return OptionalText{};
  // Null is an answer of its own: the key is there and asks for none, whereas the missing key
  // above gives Absent.
  if (it->is_null()) return OptionalText{OptionalText::Kind::None, {}};
  if (!it->is_string())
    return std::unexpected(CommandError::invalid_params(std::string(command), fmt::format("`{}` must be a string or null", key)));
  const std::string& text = it->get_ref<const std::string&>();
  const std::string_view trimmed = base::trim_unicode(text);
  // Only the bare word clears: " object " is an ordinary text, kept trimmed, so a
  // linetype or description that happens to be padded is not lost.
  if (trimmed.empty() || base::ascii_iequal(text, "object")) return OptionalText{OptionalText::Kind::None, {}};
  // The cut comes after trimming, so padding does not use up any of the 255 characters.
  return OptionalText{OptionalText::Kind::Text, std::string(base::first_chars(trimmed, 255))};
}

bool is_named_plot_style_file(std::string_view file_name) {
  // The length test has to come first: for "stb" the size minus 4 would wrap around and substr
  // would throw.
  return file_name.size() >= 4 && base::ascii_iequal(file_name.substr(file_name.size() - 4), ".stb");
}

}  // namespace quodra::engine
