// The loaders of user hatch patterns and `hatch.patterns`.
#include "engine/cmd/hatch/hatch_patterns.h"


#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Feeds pattern text, given inline or read from a file, into the user pattern list for a hatch
// call, a typed .pat path and the hatch.patterns command. All three get their text through this
// reader, whose result separates a failed read, no source given, and a source with text and label.
// They then pass the text to load_hatch_patterns and use the added names and warnings of its
// report. The two argument-driven callers return failures as errors, while the typed path echoes
// them to the session and returns an empty name.
std::expected<std::optional<HatchTextSource>, CommandError> hatch_text_arg_or_file(std::string_view command,
                                                                                   const nlohmann::json& args,
                                                                                   std::string_view text_key,
                                                                                   std::string_view path_key) {
  return text_arg_or_file(command, args, text_key, path_key);
}

std::expected<void, CommandError> load_hatch_pattern_args(const nlohmann::json& args) {
  auto source = hatch_text_arg_or_file("hatch", args, "patternText", "patternFile");
  if (!source) return std::unexpected(source.error());
  if (!*source) return {};
  auto report = load_hatch_patterns((*source)->text);
  if (!report) return std::unexpected(report.error());
  // One stored pattern is enough for success, and its warnings are then not passed on. Only when
  // nothing was added do they go into the error, joined by semicolons.
  if (!report->added.empty()) return {};
  std::string warnings;
  for (std::size_t i = 0; i < report->warnings.size(); ++i) {
    if (i) warnings += "; ";
    warnings += report->warnings[i];
  }
  return std::unexpected(CommandError::invalid_params(
      "hatch", fmt::format("no hatch pattern could be read from {}: {}", (*source)->label, warnings)));
}

std::optional<std::string> hatch_pattern_from_pat_path(Session& session, std::string_view value) {
  // No value means this is not a path, while an empty string means it was one but gave no pattern.
  // The length test must come first, since size() - 4 would wrap around on a shorter value.
  if (value.size() < 4 || !base::ascii_iequal(value.substr(value.size() - 4), ".pat")) return std::nullopt;
  // The path is wrapped as an argument object so that it goes through the same reader, with the
  // same checks and messages, as a structured call.
  nlohmann::json args = {{"file", std::string(value)}};
  auto source = hatch_text_arg_or_file("hatch", args, "text", "file");
  if (!source || !*source) {
    if (!source) session_echo(session, source.error().text());
    return std::string();
  }
  auto report = load_hatch_patterns((*source)->text);
  if (!report) {
    session_echo(session, report.error().text());
    return std::string();
  }
  for (const std::string& w : report->warnings) session_echo(session, w);
  std::string names;
  for (std::size_t i = 0; i < report->added.size(); ++i) {
    if (i) names += ", ";
    names += report->added[i];
  }
  session_echo_string(session, fmt::format("{} pattern(s) loaded from {}: {}", report->added.size(), value, names));
  std::size_t cut = value.find_last_of("/\\");
  std::string_view file = cut == std::string_view::npos ? value : value.substr(cut + 1);
  // The value ends in .pat and those four characters hold no separator, so the subtraction cannot
  // wrap. A value of "a/Tile.PAT" gives the stem "Tile".
  std::string_view stem = file.substr(0, file.size() - 4);
  // A pattern named like the file wins over the order in the file; otherwise the first one added
  // is used.
  for (const std::string& n : report->added)
    if (base::ascii_iequal(n, stem)) return n;
  return report->added.empty() ? std::string() : report->added.front();
}

nlohmann::json user_pattern_rows(const std::vector<doc::HatchPattern>& patterns) {
  nlohmann::json rows = nlohmann::json::array();
  for (const doc::HatchPattern& p : patterns)
    rows.push_back({{"name", p.name}, {"description", p.description}, {"families", p.lines.size()}});
  return rows;
}

std::expected<nlohmann::json, CommandError> hatch_patterns_handler(Session&, const nlohmann::json& args) {
  if (args.is_object()) {
    // Clearing comes before loading, so `clear` with a text replaces the whole list. Only a JSON
    // true counts; "yes" or 1 is ignored.
    if (auto it = args.find("clear"); it != args.end() && it->is_boolean() && it->get<bool>()) clear_hatch_patterns();
  }
  auto source = hatch_text_arg_or_file("hatch.patterns", args, "text", "file");
  if (!source) return std::unexpected(source.error());
  PatternLoadReport report;
  // With no source the report stays empty and the call simply lists the patterns.
  if (*source) {
    auto loaded_report = load_hatch_patterns((*source)->text);
    if (!loaded_report) return std::unexpected(loaded_report.error());
    report = std::move(*loaded_report);
  }
  nlohmann::json standard = nlohmann::json::array();
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) standard.push_back(p.name);
  return nlohmann::json{{"standard", std::move(standard)},
                        {"user", user_pattern_rows(loaded_hatch_patterns())},
                        {"added", report.added},
                        {"warnings", report.warnings}};
}

}  // namespace quodra::engine
