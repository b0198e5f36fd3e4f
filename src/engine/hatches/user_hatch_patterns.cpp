/*
 * Keeps the hatch patterns loaded by the user in one mutex-guarded list and answers name questions
 * from that list and the built-in patterns together. load_hatch_patterns parses the text and
 * merges it into the list; the lookups return copies, which stay good after a later load or clear.
 * Built-in names take precedence: loading refuses them, so the two sets do not overlap.
 * set_hatch_pattern first asks hatch_accepts_pattern_name and only then writes to the hatch,
 * taking lines from the list when the pattern is a loaded one.
 */
#include "engine/hatches/user_hatch_patterns.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/hatch_pattern.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Every read or change of the list holds this lock for its whole duration and hands out
// copies; no other lock is taken while it is held.
struct LoadedPatterns {
  std::mutex mu;
  std::vector<doc::HatchPattern> list;
};
LoadedPatterns& loaded_pattern_list() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive at once.
  static LoadedPatterns patterns;
  return patterns;
}

bool is_builtin(std::string_view name) { return doc::find_hatch_pattern(doc::standard_hatch_patterns(), name); }

}  // namespace

std::expected<PatternLoadReport, CommandError> load_hatch_patterns(std::string_view text) {
  if (assistant_file_flag()) return std::unexpected(CommandError::not_available("hatch", "Scrivel can't do that; ask the user."));
  // Parsing comes before the lock is taken, so other threads wait only for the merge.
  doc::ResourceParseReport<doc::HatchPattern> parsed = doc::parse_pat_file(text);
  PatternLoadReport report;
  report.warnings = std::move(parsed.warnings);
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  for (doc::HatchPattern& p : parsed.definitions) {
    if (is_builtin(p.name)) {
      report.warnings.push_back(fmt::format("{} is a built-in pattern; the built-in definition is kept", p.name));
      continue;
    }
    auto same = std::find_if(lp.list.begin(), lp.list.end(),
                             [&](const doc::HatchPattern& q) { return base::ascii_iequal(q.name, p.name); });
    if (same != lp.list.end()) {
      // The name is copied into the report before the next line moves p away. The replacement
      // takes the old entry's place, so load order stays. A name that occurs twice in one text is
      // reported twice, and its last definition remains.
      report.added.push_back(p.name);
      *same = std::move(p);
      continue;
    }
    // Only new names meet the limit. With 4096 patterns stored, a further new name gets a warning,
    // while a later one that replaces a stored pattern still loads.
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
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  // The found pointer refers into the list, so the copy has to be made while the lock is held.
  if (const doc::HatchPattern* p = doc::find_hatch_pattern(lp.list, name)) return *p;
  return std::nullopt;
}

std::vector<doc::HatchPattern> loaded_hatch_patterns() {
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  return lp.list;
}

std::vector<doc::PatternLine> user_pattern_lines(std::string_view name) {
  if (is_builtin(name)) return {};
  if (auto p = loaded_hatch_pattern(name)) return std::move(p->lines);
  return {};
}

std::vector<std::string> hatch_pattern_names() {
  std::vector<std::string> names;
  for (const doc::HatchPattern& p : doc::standard_hatch_patterns()) names.push_back(p.name);
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  for (const doc::HatchPattern& p : lp.list) names.push_back(p.name);
  return names;
}

std::vector<doc::HatchPattern> builtin_pattern_records(std::span<const doc::HatchPattern> builtin) {
  std::vector<doc::HatchPattern> out;
  out.reserve(builtin.size());
  for (const doc::HatchPattern& p : builtin) out.push_back({p.name, p.description, p.lines});
  return out;
}

std::vector<doc::HatchPattern> all_hatch_patterns() {
  std::vector<doc::HatchPattern> all = builtin_pattern_records(doc::standard_hatch_patterns());
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  // The lock must cover the whole insert, since a load at the same time could reallocate the list
  // being copied.
  all.insert(all.end(), lp.list.begin(), lp.list.end());
  return all;
}

void clear_hatch_patterns() {
  LoadedPatterns& lp = loaded_pattern_list();
  std::lock_guard lock(lp.mu);
  lp.list.clear();
}

bool hatch_pattern_known(std::string_view upper_name) {
  // The comparison with "SOLID" is exact, which is why the caller has to pass upper case.
  return upper_name == "SOLID" || is_builtin(upper_name) || loaded_hatch_pattern(upper_name).has_value();
}

bool hatch_accepts_pattern_name(const doc::Hatch& hatch, std::string_view name) {
  const std::string upper = base::ascii_to_upper(base::trim_ascii(name));
  return hatch_pattern_known(upper) || base::ascii_iequal(upper, hatch.pattern);
}

bool set_hatch_pattern(doc::Hatch& hatch, std::string_view name) {
  const std::string_view trimmed = base::trim_ascii(name);
  if (trimmed.empty() || !hatch_accepts_pattern_name(hatch, trimmed)) return false;
  // `upper` is a string of its own, so it stays good even if `name` views hatch.pattern, which the
  // next line overwrites.
  const std::string upper = base::ascii_to_upper(trimmed);
  hatch.pattern = upper;
  hatch.solid = upper == "SOLID";
  hatch.gradient.reset();
  if (hatch.solid) return true;
  if (is_builtin(upper)) {
    hatch.pattern_lines.clear();
  } else if (auto loaded = loaded_hatch_pattern(upper)) {
    // The hatch gets its own copy of the lines, so a later load or clear of the list does not
    // alter it. If the name is the hatch's own but is also loaded, the loaded lines replace the
    // old ones.
    hatch.pattern_lines = std::move(loaded->lines);
  }
  return true;
}

}  // namespace quodra::engine
