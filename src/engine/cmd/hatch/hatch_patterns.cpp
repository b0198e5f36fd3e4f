// The process-wide list of user hatch patterns, its loaders and `hatch.patterns`.
#include "engine/cmd/hatch/hatch_patterns.h"


#include <algorithm>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/helpers/draw_call_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Every read or change of the list holds this lock for its whole duration and hands out
// copies; no other lock is taken while it is held.
struct LoadedPatterns {
  std::mutex mu;
  std::vector<doc::HatchPattern> list;
};
LoadedPatterns& loaded() {
  static LoadedPatterns patterns;
  return patterns;
}

bool is_builtin(std::string_view name) { return doc::find_hatch_pattern(doc::standard_hatch_patterns(), name); }

}  // namespace

std::expected<std::optional<HatchTextSource>, CommandError> hatch_text_arg_or_file(std::string_view command,
                                                                                   const nlohmann::json& args,
                                                                                   std::string_view text_key,
                                                                                   std::string_view path_key) {
  return text_arg_or_file(command, args, text_key, path_key);
}

std::expected<PatternLoadReport, CommandError> load_hatch_patterns(std::string_view text) {
  if (assistant_flag()) return std::unexpected(CommandError::not_available("hatch", "Scrivel can't do that; ask the user."));
  doc::ResourceParseReport<doc::HatchPattern> parsed = doc::parse_pat_file(text);
  PatternLoadReport report;
  report.warnings = std::move(parsed.warnings);
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  for (doc::HatchPattern& p : parsed.definitions) {
    if (is_builtin(p.name)) {
      report.warnings.push_back(fmt::format("{} is a built-in pattern; the built-in definition is kept", p.name));
      continue;
    }
    auto same = std::find_if(lp.list.begin(), lp.list.end(),
                             [&](const doc::HatchPattern& q) { return base::ascii_iequal(q.name, p.name); });
    if (same != lp.list.end()) {
      report.added.push_back(p.name);
      *same = std::move(p);
      continue;
    }
    if (lp.list.size() >= kMaxUserPatterns) {
      report.warnings.push_back(fmt::format("more than 4096 user patterns; {} not loaded", p.name));
      continue;
    }
    report.added.push_back(p.name);
    lp.list.push_back(std::move(p));
  }
  return report;
}

std::optional<doc::HatchPattern> loaded_hatch_pattern(std::string_view name) {
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  if (const doc::HatchPattern* p = doc::find_hatch_pattern(lp.list, name)) return *p;
  return std::nullopt;
}

std::vector<doc::PatternLine> user_pattern_lines(std::string_view name) {
  if (is_builtin(name)) return {};
  if (auto p = loaded_hatch_pattern(name)) return std::move(p->lines);
  return {};
}

std::vector<std::string> hatch_pattern_names() {
  std::vector<std::string> names;
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) names.push_back(p.name);
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  for (const doc::HatchPattern& p : lp.list) names.push_back(p.name);
  return names;
}

std::vector<doc::HatchPattern> all_hatch_patterns() {
  auto builtin = doc::standard_hatch_patterns();
  std::vector<doc::HatchPattern> all(builtin.begin(), builtin.end());
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  all.insert(all.end(), lp.list.begin(), lp.list.end());
  return all;
}

void clear_hatch_patterns() {
  LoadedPatterns& lp = loaded();
  std::lock_guard lock(lp.mu);
  lp.list.clear();
}

std::expected<void, CommandError> load_hatch_pattern_args(const nlohmann::json& args) {
  auto source = hatch_text_arg_or_file("hatch", args, "patternText", "patternFile");
  if (!source) return std::unexpected(source.error());
  if (!*source) return {};
  auto report = load_hatch_patterns((*source)->text);
  if (!report) return std::unexpected(report.error());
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
  if (value.size() < 4 || !base::ascii_iequal(value.substr(value.size() - 4), ".pat")) return std::nullopt;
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
  session_echo(session, fmt::format("{} pattern(s) loaded from {}: {}", report->added.size(), value, names));
  std::size_t cut = value.find_last_of("/\\");
  std::string_view file = cut == std::string_view::npos ? value : value.substr(cut + 1);
  std::string_view stem = file.substr(0, file.size() - 4);
  for (const std::string& n : report->added)
    if (base::ascii_iequal(n, stem)) return n;
  return report->added.empty() ? std::string() : report->added.front();
}

std::expected<nlohmann::json, CommandError> hatch_patterns_handler(Session&, const nlohmann::json& args) {
  if (args.is_object()) {
    if (auto it = args.find("clear"); it != args.end() && it->is_boolean() && it->get<bool>()) clear_hatch_patterns();
  }
  auto source = hatch_text_arg_or_file("hatch.patterns", args, "text", "file");
  if (!source) return std::unexpected(source.error());
  PatternLoadReport report;
  if (*source) {
    auto loaded_report = load_hatch_patterns((*source)->text);
    if (!loaded_report) return std::unexpected(loaded_report.error());
    report = std::move(*loaded_report);
  }
  nlohmann::json standard = nlohmann::json::array();
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) standard.push_back(p.name);
  nlohmann::json user = nlohmann::json::array();
  {
    LoadedPatterns& lp = loaded();
    std::lock_guard lock(lp.mu);
    for (const doc::HatchPattern& p : lp.list)
      user.push_back({{"name", p.name}, {"description", p.description}, {"families", p.lines.size()}});
  }
  return nlohmann::json{{"standard", std::move(standard)},
                        {"user", std::move(user)},
                        {"added", report.added},
                        {"warnings", report.warnings}};
}

}  // namespace quodra::engine
