// The alias table and its file reader: "ALIAS, *COMMAND" lines with ";" comments, read
// and checked before the table's lock is taken, then swapped in whole.
#include "engine/session/alias_file.h"

#include <map>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/operations.h"
#include "engine/session/tool_errors.h"

namespace quodra::engine {

namespace {

// Keeps one table of user aliases for the whole process, each lower-cased alias pointing to a
// catalog id, and fills it from alias text or from single edits. Text goes line by line through
// check_alias_name and alias_target_command into a private map, which then replaces the table's
// aliases in one step; on success both command handlers report the table through table_result. The
// lock is a plain std::mutex, so a function that takes it must not be called while it is held. The
// remembered path lets reinit read the same file again.
constexpr std::size_t kMaxAliasChars = 64;
constexpr std::size_t kMaxLineChars = 4096;

// The lock guards both other fields. The path is set by a load that is given one and reset by
// clear_user_aliases; a load without a path leaves it alone.
struct AliasTable {
  std::mutex lock;
  std::optional<std::string> file;
  std::map<std::string, std::string> aliases;  // lower-cased alias -> catalog id
};

AliasTable& table() {
  // A function-local static is built on first use and its initialization is thread-safe, so no
  // start-up order has to be kept.
  static AliasTable t;
  return t;
}

// Besides the quote and the brace this refuses the controls and the blank up to U+0020, DEL
// through the no-break space U+00A0, and the wider Unicode blanks and line separators.
bool forbidden_in_alias(char32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == '\'' || c == '{') return true;
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Limits count characters, not bytes: "Ärger" is 5 here although UTF-8 stores it in 6.
// next_code_point moves `i` on by itself.
std::size_t code_point_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) base::next_code_point(s, i);
  return n;
}

// Takes the table's lock, so callers must have released theirs. Aliases and path are read under
// one lock and therefore belong together.
Json table_result(const std::vector<std::string>& warnings, std::size_t loaded) {
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  // Started as an object so that an empty table is reported as {} and not as null.
  Json aliases = Json::object();
  for (const auto& [alias, command] : t.aliases) aliases[alias] = command;
  return Json{{"aliases", std::move(aliases)},
              {"file", t.file ? Json(*t.file) : Json(nullptr)},
              {"loaded", loaded},
              {"warnings", warnings}};
}

// The file path to remember: the `file` argument, but only when the text came from it.
std::optional<std::string> remembered_path(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  // A string `text` wins over `file`: the path then does not describe what was loaded, and reinit
  // must not read it later.
  if (auto t = args.find("text"); t != args.end() && t->is_string()) return std::nullopt;
  auto f = args.find("file");
  return f != args.end() && f->is_string() ? std::optional(f->get<std::string>()) : std::nullopt;
}

HandlerResult bad(std::string_view command, std::string message) {
  return std::unexpected(CommandError::invalid_params(std::string(command), std::move(message)));
}

}  // namespace

// Length and characters are checked on the trimmed name. Only ASCII letters are lowered, so " Cl "
// becomes "cl" while "Ärger" keeps its capital.
std::expected<std::string, std::string> check_alias_name(std::string_view name) {
  const std::string_view t = base::trim_unicode(name);
  bool ok = !t.empty() && code_point_count(t) <= kMaxAliasChars;
  for (std::size_t i = 0; ok && i < t.size();) ok = !forbidden_in_alias(base::next_code_point(t, i));
  if (!ok) return std::unexpected(fmt::format("`{}` can't be an alias", t));
  std::string lower = base::ascii_to_lower(t);
  // An alias that equals a command id is refused in any ASCII case: "Zoom" is looked up as "zoom",
  // but the message shows it as typed.
  if (find_command(command_catalog(), lower)) return std::unexpected(fmt::format("{} is a command name; it stays the command", t));
  return lower;
}

std::optional<std::string> alias_target_command(std::string_view command) {
  std::string_view t = base::trim_unicode(command);
  while (!t.empty() && t.front() == '*') t.remove_prefix(1);
  // Trimmed again because blanks may stand between the asterisk and the name. "*_LINE" becomes
  // "_LINE", then "LINE", and is looked up as "line"; a name without an asterisk works too.
  t = base::trim_unicode(t);
  while (!t.empty() && (t.front() == '_' || t.front() == '.')) t.remove_prefix(1);
  if (const CommandSpec* e = find_command(command_catalog(), base::ascii_to_lower(t))) return std::string(e->id);
  return std::nullopt;
}

std::map<std::string, std::string> user_aliases() {
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  return {t.aliases.begin(), t.aliases.end()};
}

// No case folding happens here: with "c" stored, a search for "C" finds nothing.
std::optional<std::string> lookup_user_alias(std::string_view alias) {
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.aliases.find(std::string(alias));
  if (it == t.aliases.end()) return std::nullopt;
  return it->second;
}

AliasLoad load_alias_text(std::string_view text, std::optional<std::string> path) {
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::map<std::string, std::string> collected;
  std::vector<std::string> warnings;
  auto warn = [&](std::size_t line, std::string_view message) { push_alias_file_warning(warnings, line, message); };
  // Blank and comment lines are counted as well, so a warning's number is the line's place in the
  // text.
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without an ending gives npos; adding 1 would wrap to 0, remove nothing and loop
    // for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The comment goes before the length check, so a long remark does not make a short definition
    // too long.
    line = base::trim_unicode(line.substr(0, line.find(';')));
    if (line.empty()) continue;
    if (code_point_count(line) > kMaxLineChars) {
      warn(number, "line too long; skipped");
      continue;
    }
    // Only the first comma splits: "z, *zoom, extra" yields the command "*zoom, extra", which is
    // unknown.
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
      warn(number, fmt::format("`{}` is not ALIAS, *COMMAND; skipped", line));
      continue;
    }
    const std::string_view alias = base::trim_unicode(line.substr(0, comma));
    const std::string_view command = base::trim_unicode(line.substr(comma + 1));
    if (!command.starts_with("*")) {
      warn(number, fmt::format("{} is an external command; Quodra doesn't run programs from alias files", alias));
      continue;
    }
    auto name = check_alias_name(alias);
    if (!name) {
      warn(number, fmt::format("{}; skipped", name.error()));
      continue;
    }
    auto target = alias_target_command(command);
    if (!target) {
      warn(number, fmt::format("{}: unknown command {}; skipped", alias, command));
      continue;
    }
    // Once the table is full, reading stops at the next valid line, even one that only
    // redefines an alias already read.
    if (collected.size() >= kMaxAliases) {
      warn(number, fmt::format("more than {} aliases; the rest are skipped", kMaxAliases));
      break;
    }
    // A later definition of the same alias replaces the earlier one without a warning.
    collected[*name] = *target;
  }
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  t.aliases = std::move(collected);
  if (path) t.file = std::move(path);
  // The count is of distinct aliases, so "LL" defined twice counts once. It is read while the lock
  // is still held.
  return AliasLoad{t.aliases.size(), std::move(warnings)};
}

// Neither the name, the command nor the table's size is checked here; the caller passes a catalog
// id, which is stored as it is.
void set_user_alias(std::string_view alias, std::string_view command) {
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  t.aliases[base::ascii_to_lower(alias)] = std::string(command);
}

void clear_user_aliases() {
  AliasTable& t = table();
  std::lock_guard guard(t.lock);
  t.aliases.clear();
  t.file.reset();
}

// The steps run in a fixed order: clear, load, set, remove. One call can thus empty the table,
// fill it and then take single aliases out.
HandlerResult aliasedit_command(Session&, const Json& args) {
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  if (auto it = a.find("clear"); it != a.end() && it->is_boolean() && it->get<bool>()) clear_user_aliases();
  auto source = text_arg_or_file("aliasedit", a, "text", "file");
  if (!source) return std::unexpected(source.error());
  std::vector<std::string> warnings;
  std::size_t loaded = 0;
  // The outer result carries an error, the inner one is empty when there is nothing to load; the
  // table is then kept for the edits below.
  if (*source) {
    AliasLoad load = load_alias_text((*source)->text, remembered_path(a));
    warnings = std::move(load.warnings);
    loaded = load.count;
  }
  if (auto it = a.find("set"); it != a.end() && !it->is_null()) {
    if (!it->is_object()) return bad("aliasedit", "`set` is an object {alias: command}");
    for (const auto& [key, value] : it->items()) {
      auto name = check_alias_name(key);
      if (!name) return bad("aliasedit", name.error());
      // Checked before get_ref, which throws when the value is not a string.
      if (!value.is_string()) return std::unexpected(alias_command_not_a_name_error(key));
      auto target = alias_target_command(value.get_ref<const std::string&>());
      if (!target) return std::unexpected(alias_unknown_command_error(key, value.get_ref<const std::string&>()));
      AliasTable& t = table();
      std::lock_guard guard(t.lock);
      // A full table still accepts a new command for an alias it already holds; only an additional
      // alias is refused.
      if (!t.aliases.contains(*name) && t.aliases.size() >= kMaxAliases)
        return bad("aliasedit", fmt::format("more than {} aliases", kMaxAliases));
      t.aliases[*name] = *target;
      // Adds to the load's count: a file with 3 aliases and one `set` entry report 4, even if that
      // entry replaces one of the 3.
      ++loaded;
    }
  }
  if (auto it = a.find("remove"); it != a.end() && !it->is_null()) {
    if (!it->is_array()) return bad("aliasedit", "`remove` is a list of aliases");
    AliasTable& t = table();
    // Held to the end of this block only, because table_result locks the table again.
    std::lock_guard guard(t.lock);
    for (const Json& e : *it)
      if (e.is_string()) t.aliases.erase(base::ascii_to_lower(base::trim_unicode(e.get_ref<const std::string&>())));
  }
  return table_result(warnings, loaded);
}

HandlerResult reinit_command(Session& session, const Json& args) {
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  auto source = text_arg_or_file("reinit", a, "text", "file");
  if (!source) return std::unexpected(source.error());
  if (*source) {
    AliasLoad load = load_alias_text((*source)->text, remembered_path(a));
    session_echo_string(session, fmt::format("{} command alias(es) loaded.", load.count));
    return table_result(load.warnings, load.count);
  }
  std::optional<std::string> file;
  {
    // The path is copied out so that the lock is free before the file is read and load_alias_text
    // takes it.
    AliasTable& t = table();
    std::lock_guard guard(t.lock);
    file = t.file;
  }
  if (!file) {
    session_echo(session, "No command alias file is loaded; ALIASEDIT {file} loads one.");
    return table_result({}, 0);
  }
  auto again = text_arg_or_file("reinit", Json{{"file", *file}}, "text", "file");
  if (!again) return std::unexpected(again.error());
  if (!*again) return bad("reinit", "no alias file");
  // The path is passed on again, so it stays remembered. The load replaces the whole table, which
  // drops aliases set by hand since.
  AliasLoad load = load_alias_text((*again)->text, *file);
  session_echo_string(session, fmt::format("{} command alias(es) loaded from {}.", load.count, *file));
  return table_result(load.warnings, load.count);
}

// Designated initializers must follow the field order of CommandSpec. "reinit" leaves out the menu
// path, which keeps its default.
QUODRA_CATALOG_LIST std::vector<CommandSpec> alias_command_specs() {
  return {
      CommandSpec{.id = "aliasedit",
                  .title = "Command Aliases",
                  .menu_path = {"Tools", "Customize", "Edit Command Aliases (PGP)..."},
                  .argument_text = "{file?: path to a .pgp alias file | text?: its contents, set?: {alias: command}, "
                                   "remove?: [alias], clear?: bool} \u2192 {aliases, file, loaded, warnings}",
                  .precondition = always_ok,
                  .handler = aliasedit_command},
      CommandSpec{.id = "reinit",
                  .title = "Reinitialize",
                  .argument_text = "{file? | text?} (default: the alias file loaded last)",
                  .precondition = always_ok,
                  .handler = reinit_command},
  };
}

}  // namespace quodra::engine
