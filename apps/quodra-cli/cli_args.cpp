// The hand-written parser of quodra-cli's command line: subcommands, long options with
// "=" or a following value, environment fallbacks (blank ones unset), possible values,
// conflicts and requirements, help and version, and the whole-line rules of `run` and
// `convert` (steps in command-line order, framing, in-place).
#include "cli_args.h"

#include "assistant_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "engine/files/file_access.h"
#include "io/export/export.h"

#ifndef QUODRA_SOURCE_REVISION
// Used when the build does not define the revision itself; version_text() then shows the zeros in
// its brackets.
#define QUODRA_SOURCE_REVISION "0000000000000000000000000000000000000000"
#endif

namespace quodra::cli {

namespace {

constexpr std::string_view kProgram = "quodra-cli";
// These two lists are only words for the help text. Which formats are accepted is decided
// elsewhere, so changing them changes no behaviour.
constexpr std::string_view kReadable = "(dxf, dwg, svg, svgz)";
constexpr std::string_view kWritable = "(dxf, dwg, dwt, svg, png, pdf)";

// One option of a subcommand. An empty value name makes it a flag.
struct OptSpec {
  // The tables below fill these fields by position, so a field put in the middle would shift the
  // values after it. The tail `nullptr, true, false, {}, false, true` of --cmd reads: no variable,
  // repeatable, blank variable ignored, no listed values, not a path, command text.
  std::string_view name;
  std::string_view value_name;
  std::string help;
  // The variable read when the option is not on the command line; null for none.
  const char* env = nullptr;
  // Without this a second use is refused and does not replace the first.
  bool repeat = false;
  bool keep_blank_env = false;  // --config-dir: a blank variable still counts
  // Only printed in the help; the generic pass does not check values against it, so read_framing
  // tests the same words itself.
  std::vector<std::pair<std::string_view, std::string_view>> possible;  // value, long help
  bool path = false;  // an empty value is refused
  // Typed commands often start with a hyphen (-LAYER, -DIMSTYLE), so the next argument is taken as the
  // value unless it is a long option or -h.
  bool command_text = false;
  bool flag() const { return value_name.empty(); }
  // Used in help and errors alike: "--compact" for a flag, "--save <OUT.dxf>" for an option with a
  // value.
  std::string display() const {
    return flag() ? fmt::format("--{}", name) : fmt::format("--{} <{}>", name, value_name);
  }
};

struct PosSpec {
  std::string_view value_name;
  std::string help;
  bool required = false;
  // Takes all further positional arguments, so it has to be the last one in its list; one placed
  // after it would never be filled.
  bool many = false;
  bool trailing = false;  // takes every remaining argument, hyphens included
  bool path = false;
  // Angle brackets mark a required argument and square ones an optional one, with dots when it
  // repeats: "<IN>", "[FILE]...".
  std::string display() const {
    std::string s = required ? fmt::format("<{}>", value_name) : fmt::format("[{}]", value_name);
    if (many) s += "...";
    return s;
  }
};

// One entry drives the help, the usage line and the generic parsing of a subcommand. What the
// values mean is decided by the branch for the same name in build_command.
struct SubSpec {
  std::string_view name;
  std::string about;
  std::string long_about;  // empty: the short one
  std::string after_long;
  std::vector<PosSpec> positionals;
  std::vector<OptSpec> options;
};

// Shared by convert, run, mcp and sample. --config-dir is not marked as a path because an empty
// value has a meaning there, and its blank variable is kept for the same reason.
std::vector<OptSpec> settings_options() {
  return {
      {"config-dir", "DIR",
       "The settings folder; plotter configurations are in its `plotters` folder (default: the platform's settings "
       "folder). An empty value means no settings folder",
       "VANTEL_CONFIG_DIR", false, true},
      {"fontalt", "FONT", "The font that replaces a missing one (FONTALT)", "VANTEL_FONTALT"},
      {"fontfallback", "FONTS",
       "The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)", "VANTEL_FONTFALLBACK"},
  };
}

std::vector<OptSpec> framing_options() {
  OptSpec window{"window", "x0,y0,x1,y1",
                 "Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image without "
                 "distortion. A negative x0 needs the `=` form: --window=-10,0,10,5"};
  OptSpec view{"view", "extents|current", "What part of model space the image shows (case-insensitive)"};
  view.possible = {{"extents", "Always fit the drawing extents"},
                   {"current",
                    "The current view, as last set by zoom, pan or view.set (a freshly opened drawing's view is its "
                    "extents plus a 10% margin)"}};
  return {window, view};
}

// Built at program start, so the subcommand table, which copies it, must not be asked for by a
// static initialiser in another source file: the order between files is not fixed.
const std::string kInPlaceHelp = "Allow an output that is an input file, replacing the original";

// The order here is the order in the program's help. Positionals are filled by position too: the
// `true, false, false, true` after a file's help means required, single, not trailing, a path.
std::vector<SubSpec> build_subcommands() {
  std::vector<SubSpec> subs;
  {
    SubSpec s{"info", "Print a drawing's summary as JSON"};
    s.positionals = {{"FILE", fmt::format("The drawing to read {}", kReadable), true, false, false, true}};
    s.options = {{"compact", "", "One line of JSON instead of pretty-printed"}};
    subs.push_back(s);
  }
  {
    std::string about = fmt::format("Convert a drawing; OUT's extension picks the format {}", kWritable);
    SubSpec s{"convert", about,
              about +
                  "\n\nImage output (png 2400x1600, svg, pdf) shows model space, fitted to the drawing extents unless\n"
                  "--window or --view says otherwise."};
    s.positionals = {{"IN", fmt::format("The drawing to read {}", kReadable), true, false, false, true},
                     {"OUT", fmt::format("The file to write; its extension picks the format {}", kWritable), true,
                      false, false, true}};
    s.options = framing_options();
    s.options.push_back({"in-place", "", kInPlaceHelp});
    for (auto& o : settings_options()) s.options.push_back(o);
    subs.push_back(s);
  }
  {
    std::string about =
        "Open drawings (or start a new one), run scripts and commands in order, save or export the result";
    SubSpec s{"run", about,
              about +
                  "\n\nDrawings open in the order given, and the last one is current; without any, a new metric "
                  "drawing (millimetres, as MEASUREINIT's default) is used. --script, --script-file and --cmd steps "
                  "run in the order given, and each --cmd prints its JSON result on one line (JSON lines); a command "
                  "with no result prints nothing. An image --export (png 2400x1600, svg, pdf) shows model space: the "
                  "current view if the steps changed it (zoom, pan, view.set\u2026), otherwise the drawing extents, "
                  "unless --window or --view says otherwise."};
    s.after_long =
        "--cmd chaining:\n"
        "  A --cmd parameter value of exactly \"{last}\" is replaced with the last object handle an\n"
        "  earlier --cmd in the same run returned, so a command can act on what the previous one made:\n"
        "    --cmd 'mview {\"p1\":[20,20],\"p2\":[200,150]}'        prints {\"viewports\":[\"100\"]}\n"
        "    --cmd 'viewport.set {\"handle\":\"{last}\",\"scale\":1}' changes viewport 100\n"
        "  It works in any parameter, at any depth (e.g. \"handles\":[\"{last}\"]); every other string is\n"
        "  passed unchanged. With no earlier returned handle the run fails and says so.";
    // The only path list that may stay empty: without a file or a sample, metric or imperial flag,
    // the list of things to open is empty as well.
    s.positionals = {{"FILE", fmt::format("Drawings to open {}", kReadable), false, true, false, true}};
    s.options = {
        {"sample", "", "Open the built-in sample drawing"},
        {"metric", "", "Start a new metric drawing (millimetres)"},
        {"imperial", "", "Start a new imperial drawing (inches)"},
        {"script", "TEXT", "Command-line script text to run (`\\n` separates lines)", nullptr, true, false, {}, false, true},
        {"script-file", "F.scr", "A script file (.scr) to run", nullptr, true, false, {}, true},
        {"cmd", "id {json}", "An engine command and its JSON parameters (default {}); see \"--cmd chaining\" in --help",
         nullptr, true, false, {}, false, true},
        {"save", "OUT.dxf", fmt::format("Save the drawing to this file; its extension picks the format {}", kWritable),
         nullptr, false, false, {}, true},
        {"export", "OUT.png",
         fmt::format("Export the drawing to this file; its extension picks the format {}", kWritable), nullptr, false,
         false, {}, true},
    };
    for (auto& o : framing_options()) s.options.push_back(o);
    s.options.push_back({"in-place", "", kInPlaceHelp});
    for (auto& o : settings_options()) s.options.push_back(o);
    subs.push_back(s);
  }
  {
    SubSpec s{"commands", "Print the command catalog as JSON"};
    s.positionals = {{"FILTER", "Only the commands whose id or label contains this text (case-insensitive)"}};
    s.options = {{"compact", "", "One line of JSON instead of pretty-printed"}};
    subs.push_back(s);
  }
  {
    SubSpec s{"mcp", "Run the MCP server on stdio: a headless drawing session, or a bridge to the running app"};
    s.options = {
        {"connect", "HOST:PORT", "Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)"},
        {"lazy", "",
         "Reach the app at the first call instead of at startup, so the server can start before the app is open"},
        {"launch", "",
         "Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first "
         "(macOS)"},
    };
    for (auto& o : settings_options()) s.options.push_back(o);
    subs.push_back(s);
  }
  {
    SubSpec s{"perf",
              "Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build of "
              "a drawing, zoomed in step by step"};
    s.positionals = {{"N|FILE", "An entity count (clamped to 1-20000000), or a drawing to time"}};
    subs.push_back(s);
  }
  {
    SubSpec s{"sample", "Write a built-in sample drawing"};
    s.positionals = {{"bracket|floorplan", "Which sample", true},
                     {"OUT", fmt::format("The file to write; its extension picks the format {}", kWritable), true,
                      false, false, true}};
    for (auto& o : settings_options()) s.options.push_back(o);
    subs.push_back(s);
  }
  {
    std::string about = "Run instructions through Scrivel and measure each one: steps, tokens and cost";
    SubSpec s{"assistant", about,
              about +
                  "\n\nOne instruction per script line. The runner reads its options itself (listed below): a "
                  "mistake in them is an error with exit status 1, and exit status 2 means there is no model to "
                  "reach."};
    s.after_long = std::string(runner_usage());
    // Trailing, so the runner's options arrive as plain arguments and do not have to be listed
    // here as options; the runner parses them itself.
    s.positionals = {{"OPTIONS", "The runner's options, as listed below", false, true, true}};
    subs.push_back(s);
  }
  return subs;
}

// Built once at first use and kept until the program ends, so the pointers that find_sub returns
// stay valid.
const std::vector<SubSpec>& subcommands() {
  static const std::vector<SubSpec> subs = build_subcommands();
  return subs;
}

const SubSpec* find_sub(std::string_view name) {
  for (const SubSpec& s : subcommands())
    if (s.name == name) return &s;
  return nullptr;
}

// Null stands for the program itself and gives the general usage line. For convert the result is
// "quodra-cli convert [OPTIONS] <IN> <OUT>".
std::string usage_of(const SubSpec* sub) {
  if (!sub) return fmt::format("{} <COMMAND>", kProgram);
  std::string u = fmt::format("{} {}", kProgram, sub->name);
  if (!sub->options.empty()) u += " [OPTIONS]";
  for (const PosSpec& p : sub->positionals) u += " " + p.display();
  return u;
}

std::string wrap_possible(const OptSpec& o) {
  std::string s;
  for (auto& [v, h] : o.possible) s += (s.empty() ? "" : ", ") + std::string(v);
  return s;
}

// The help of the program or a subcommand; `long_form` adds the long descriptions,
// the possible values and the text shown after the long help.
std::string render_help(const SubSpec* sub, bool long_form) {
  std::string out;
  if (!sub) {
    out += "quodra-cli: headless Quodra\n\n";
    out += fmt::format("Usage: {}\n\nCommands:\n", usage_of(nullptr));
    // Names are padded to ten columns; a longer one would push its description out of line.
    for (const SubSpec& s : subcommands()) out += fmt::format("  {:<10} {}\n", s.name, s.about);
    out += fmt::format("  {:<10} {}\n", "help", "Print this message or the help of the given subcommand(s)");
    out += "\nOptions:\n  -h, --help     Print help\n  -V, --version  Print version\n";
    return out;
  }
  // A subcommand without a long description shows the short one in both forms.
  out += (long_form && !sub->long_about.empty() ? sub->long_about : sub->about) + "\n\n";
  out += fmt::format("Usage: {}\n", usage_of(sub));
  if (!sub->positionals.empty()) {
    out += "\nArguments:\n";
    for (const PosSpec& p : sub->positionals) {
      if (long_form)
        out += fmt::format("  {}\n          {}\n\n", p.display(), p.help);
      else
        out += fmt::format("  {:<20} {}\n", p.display(), p.help);
    }
    // Each long entry ends with an empty line and the next heading brings its own, so one line
    // break is taken back to leave a single gap.
    if (long_form) out.pop_back();
  }
  // Printed even for a subcommand without options, because the help option is listed below it in
  // any case.
  out += "\nOptions:\n";
  for (const OptSpec& o : sub->options) {
    std::string head = "      " + o.display();
    std::string help = o.help;
    std::string env = o.env ? fmt::format(" [env: {}]", o.env) : "";
    if (long_form) {
      out += head + "\n          " + help + env + "\n";
      if (!o.possible.empty()) {
        out += "\n          Possible values:\n";
        for (auto& [v, h] : o.possible) out += fmt::format("          - {}: {}\n", v, h);
      }
      out += "\n";
    } else {
      std::string pv = o.possible.empty() ? "" : fmt::format(" [possible values: {}]", wrap_possible(o));
      out += fmt::format("{:<34} {}{}{}\n", head, help, env, pv);
    }
  }
  if (long_form)
    out += "  -h, --help\n          Print help (see a summary with '-h')\n";
  else
    out += fmt::format("{:<34} {}\n", "  -h, --help", "Print help (see more with '--help')");
  if (long_form && !sub->after_long.empty()) out += "\n" + sub->after_long + "\n";
  return out;
}

// The one way errors in the command line are worded. Its kind, Refusal, is also what makes
// parse_cli look for a help option elsewhere on the line, so other kinds must not be used for
// plain mistakes.
ArgError refusal(const SubSpec* sub, std::string_view message) {
  return {ArgError::Kind::Refusal, fmt::format("error: {}\n\nUsage: {}\n\nFor more information, try '--help'.\n",
                                               message, usage_of(sub))};
}

// What the generic pass read: each value with the position at which it stood.
struct Occurrence {
  // The index in the argument list, or that of the value when the value is a separate argument.
  // build_command sorts by it to bring different options back into the order in which they were
  // typed.
  std::size_t position;
  std::string value;
  bool from_env = false;
};
struct RawSub {
  // An option has an entry only if it was given or came from its variable, and the entry then
  // holds at least one value, empty for a flag. The transparent comparison allows lookups by
  // string_view without making a string.
  std::map<std::string, std::vector<Occurrence>, std::less<>> options;
  std::vector<Occurrence> positionals;
  bool has(std::string_view name) const { return options.contains(name); }
  // Gives the first value only, so it suits options that may not repeat; build_command walks the
  // whole list for --script, --script-file and --cmd.
  std::optional<std::string> one(std::string_view name) const {
    auto it = options.find(name);
    if (it == options.end() || it->second.empty()) return std::nullopt;
    return it->second.front().value;
  }
  std::optional<Occurrence> occ(std::string_view name) const {
    auto it = options.find(name);
    if (it == options.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
  }
};

bool blank(std::string_view s) {
  // An empty string counts as blank too, since there is no character to fail the test.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

// The name an error uses for an option: its variable when the value came from there.
std::string opt_display(const OptSpec& o, const Occurrence& occ) {
  return occ.from_env && o.env ? std::string(o.env) : o.display();
}

// Works in three steps: sort the arguments into options and positionals by the subcommand's table,
// fill options that are absent from their variables, then check that the required positionals are
// there. It stops at the first error. Whether a value makes sense is left to build_command, which
// needs only the result.
std::expected<RawSub, ArgError> parse_generic(const SubSpec& sub, const std::vector<std::string>& args,
                                              std::size_t start, const EnvReader& env) {
  RawSub raw;
  bool only_positional = false;
  // The positional that the next plain argument fills. It stays where it is on one that repeats,
  // so run can take any number of files.
  std::size_t pos_index = 0;
  auto add_positional = [&](std::size_t i) -> std::optional<ArgError> {
    if (pos_index >= sub.positionals.size())
      return refusal(&sub, fmt::format("unexpected argument '{}' found", args[i]));
    const PosSpec& p = sub.positionals[pos_index];
    if (p.path && args[i].empty())
      return refusal(&sub, fmt::format("a value is required for '{}' but none was supplied", p.display()));
    raw.positionals.push_back({i, args[i]});
    if (!p.many) ++pos_index;
    return std::nullopt;
  };
  for (std::size_t i = start; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool trailing_now = pos_index < sub.positionals.size() && sub.positionals[pos_index].trailing;
    // Once a trailing positional has its first argument, everything after it is passed on
    // untouched, "--" and "--help" included. For assistant that means help is recognised here only
    // directly after the subcommand name.
    if (only_positional || (trailing_now && !raw.positionals.empty())) {
      if (auto e = add_positional(i)) return std::unexpected(*e);
      continue;
    }
    // Only the first "--" is dropped; a later one goes through the branch above and is an ordinary
    // argument.
    if (a == "--") {
      only_positional = true;
      continue;
    }
    if (a == "-h") return std::unexpected(ArgError{ArgError::Kind::Help, render_help(&sub, false)});
    if (a == "--help") return std::unexpected(ArgError{ArgError::Kind::Help, render_help(&sub, true)});
    if (trailing_now) {
      if (auto e = add_positional(i)) return std::unexpected(*e);
      continue;
    }
    if (a.size() > 2 && a.starts_with("--")) {
      std::string_view body(a);
      body.remove_prefix(2);
      std::optional<std::string> attached;
      // Split at the first "=", so the value may contain more of them. This form also lets a value
      // start with a hyphen, as in --window=-10,0,10,5.
      if (auto eq = body.find('='); eq != std::string_view::npos) {
        attached = std::string(body.substr(eq + 1));
        body = body.substr(0, eq);
      }
      const OptSpec* o = nullptr;
      for (const OptSpec& cand : sub.options)
        if (cand.name == body) o = &cand;
      if (!o) return std::unexpected(refusal(&sub, fmt::format("unexpected argument '--{}' found", body)));
      std::string value;
      // A flag takes no value in either form; even an empty one, as in --compact=, is refused.
      if (o->flag()) {
        if (attached)
          return std::unexpected(refusal(
              &sub, fmt::format("unexpected value '{}' for '{}' found; no more were expected", *attached, o->display())));
      } else if (attached) {
        value = *attached;
      } else {
        // A following argument that looks like an option is not taken as the value.
        auto looks_like_option = [&](const std::string& next) {
          if (o->command_text) return next.starts_with("--") || next == "-h";
          // A lone "-" is still accepted as a value. Anything longer that starts with a hyphen is
          // refused, so a forgotten value is reported instead of swallowing the next option.
          return next.size() > 1 && next[0] == '-';
        };
        if (i + 1 >= args.size() || looks_like_option(args[i + 1]))
          return std::unexpected(
              refusal(&sub, fmt::format("a value is required for '{}' but none was supplied", o->display())));
        value = args[++i];
      }
      // Placed after both forms have been read, so `--save=` and an empty separate argument are
      // refused alike.
      if (o->path && value.empty())
        return std::unexpected(
            refusal(&sub, fmt::format("a value is required for '{}' but none was supplied", o->display())));
      auto& list = raw.options[std::string(o->name)];
      if (!list.empty() && !o->repeat)
        return std::unexpected(refusal(&sub, fmt::format("the argument '{}' cannot be used multiple times", o->display())));
      list.push_back({i, value});
      continue;
    }
    // perf's N|FILE takes "-5" as a file name (it is no count), not as an option.
    bool negative_number = sub.name == "perf" && a.size() > 1 && a[1] >= '0' && a[1] <= '9';
    // A lone "-" falls through and becomes a positional argument.
    if (a.size() > 1 && a[0] == '-' && !negative_number)
      return std::unexpected(refusal(&sub, fmt::format("unexpected argument '{}' found", a)));
    if (auto e = add_positional(i)) return std::unexpected(*e);
  }
  // Environment fallbacks for options not on the command line; blank ones count as unset.
  for (const OptSpec& o : sub.options) {
    // The command line wins: the variable is not even read when the option was typed.
    if (!o.env || raw.has(o.name)) continue;
    std::optional<std::string> v = env(o.env);
    if (!v) continue;
    // A blank value is skipped as though the variable were unset. One that is not UTF-8 is kept,
    // so that check_text can refuse it by name for the font options.
    if (!o.keep_blank_env && base::is_valid_utf8(*v) && blank(*v)) continue;
    // A position past the last argument, since the value was not typed; the mark lets errors name
    // the variable.
    raw.options[std::string(o.name)].push_back({args.size(), *v, true});
  }
  // Required positionals.
  std::vector<std::string> missing;
  std::size_t given = raw.positionals.size();
  // Positionals are filled from the left, so the ones missing are those from the given count on.
  // With only one path, convert has one value and reports "<OUT>".
  for (std::size_t k = 0; k < sub.positionals.size(); ++k)
    if (sub.positionals[k].required && k >= given) missing.push_back(sub.positionals[k].display());
  if (!missing.empty()) {
    std::string m = "the following required arguments were not provided:";
    for (auto& s : missing) m += "\n  " + s;
    return std::unexpected(refusal(&sub, m));
  }
  return raw;
}

// An unknown name gives an empty entry instead of failing, so a misspelt name in a caller would
// show only as an odd error text.
const OptSpec& opt(const SubSpec& sub, std::string_view name) {
  for (const OptSpec& o : sub.options)
    if (o.name == name) return o;
  static const OptSpec none;
  return none;
}

// Used for values that are handled as text. File and folder names are not put through it, because
// on some systems they may hold bytes that are not UTF-8.
std::optional<ArgError> check_text(const SubSpec& sub, const RawSub& raw, std::string_view name) {
  auto o = raw.occ(name);
  if (o && !base::is_valid_utf8(o->value))
    return refusal(&sub, fmt::format("invalid UTF-8 was detected in {}", opt_display(opt(sub, name), *o)));
  return std::nullopt;
}

// Options that were not given stay unset in the result, which keeps them apart from an empty
// --config-dir.
std::expected<Settings, ArgError> read_settings(const SubSpec& sub, const RawSub& raw) {
  for (auto n : {"fontalt", "fontfallback"})
    if (auto e = check_text(sub, raw, n)) return std::unexpected(*e);
  return Settings{raw.one("config-dir"), raw.one("fontalt"), raw.one("fontfallback")};
}

// Call it only for an option that has a value, as it dereferences the occurrence. It always
// returns an error, so callers may dereference the result.
std::optional<ArgError> invalid_value(const SubSpec& sub, const RawSub& raw, std::string_view name,
                                      std::string_view reason) {
  auto o = raw.occ(name);
  return refusal(&sub, fmt::format("invalid value '{}' for '{}': {}", o->value, opt_display(opt(sub, name), *o), reason));
}

// Leaves both members unset when neither option is given. The two options exclude each other.
std::expected<FramingArgs, ArgError> read_framing(const SubSpec& sub, const RawSub& raw) {
  FramingArgs f;
  if (raw.has("window") && raw.has("view"))
    return std::unexpected(refusal(&sub, fmt::format("the argument '{}' cannot be used with '{}'",
                                                     opt(sub, "window").display(), opt(sub, "view").display())));
  if (auto w = raw.one("window")) {
    if (!base::is_valid_utf8(*w)) return std::unexpected(refusal(&sub, "invalid UTF-8 was detected"));
    // The text is parsed here, during command-line parsing, so a bad rectangle is reported before
    // a drawing is opened.
    auto win = parse_window_value(*w);
    if (!win) return std::unexpected(*invalid_value(sub, raw, "window", win.error()));
    f.window = *win;
  }
  if (auto v = raw.one("view")) {
    std::string lower = base::ascii_to_lower(*v);
    if (lower == "extents")
      f.view = FramingView::Extents;
    else if (lower == "current")
      f.view = FramingView::Current;
    else
      return std::unexpected(refusal(&sub, fmt::format("invalid value '{}' for '{}'\n  [possible values: extents, current]",
                                                       *v, opt(sub, "view").display())));
  }
  return f;
}

// Two paths name the same file when both exist and have the same device and inode.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  // An output that does not exist yet cannot replace anything, so it never matches. stat follows
  // symbolic links, so a link to the input counts as the input even though the paths differ.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Judged by the extension alone; the file need not exist.
bool image_kind(const std::string& path) {
  auto k = engine::file_kind_from_extension(path);
  return k == engine::FileKind::Svg || k == engine::FileKind::Png || k == engine::FileKind::Pdf;
}

// Names the option that was used in its message. read_framing has made sure that at most one of
// them is set.
std::optional<ArgError> framing_check(const SubSpec& sub, const FramingArgs& f, const std::string& output) {
  const char* name = f.window ? "--window" : f.view ? "--view" : nullptr;
  if (!name || image_kind(output)) return std::nullopt;
  return refusal(&sub, fmt::format("{} only applies to image output (png, svg, pdf), not `{}`", name, output));
}

// Shared by convert and run, which refuse an output that is also an input unless --in-place is
// given.
ArgError in_place_refusal(const SubSpec& sub, const std::string& output) {
  return refusal(&sub, fmt::format("{} is an input file, so the result would replace the original: choose another "
                                   "output, or pass --in-place to overwrite it",
                                   output));
}

// Turns the generic values into the typed command and applies the rules that involve more than one
// option. It dereferences required positionals without a test, which holds only because
// parse_generic has refused lines that lack them.
std::expected<CliCommand, ArgError> build_command(const SubSpec& sub, const RawSub& raw) {
  std::string_view n = sub.name;
  auto pos = [&](std::size_t k) -> std::optional<std::string> {
    return k < raw.positionals.size() ? std::optional(raw.positionals[k].value) : std::nullopt;
  };
  if (n == "info") return InfoArgs{*pos(0), raw.has("compact")};
  if (n == "convert") {
    ConvertArgs c{*pos(0), *pos(1)};
    auto f = read_framing(sub, raw);
    if (!f) return std::unexpected(f.error());
    c.framing = *f;
    c.in_place = raw.has("in-place");
    auto s = read_settings(sub, raw);
    if (!s) return std::unexpected(s.error());
    c.settings = *s;
    // Both checks come last because they need the finished output path. The framing check looks at
    // its extension, and the second one at the files on disk.
    if (auto e = framing_check(sub, c.framing, c.output)) return std::unexpected(*e);
    if (!c.in_place && same_file(c.output, c.input)) return std::unexpected(in_place_refusal(sub, c.output));
    return c;
  }
  if (n == "run") {
    RunArgs r;
    // Framing affects nothing but an exported image here, so without --export it would be silently
    // ignored; it is refused instead.
    if ((raw.has("window") || raw.has("view")) && !raw.has("export"))
      return std::unexpected(refusal(&sub, "the following required arguments were not provided:\n  --export <OUT.png>"));
    auto f = read_framing(sub, raw);
    if (!f) return std::unexpected(f.error());
    r.framing = *f;
    r.in_place = raw.has("in-place");
    auto s = read_settings(sub, raw);
    if (!s) return std::unexpected(s.error());
    r.settings = *s;
    r.save = raw.one("save");
    r.export_path = raw.one("export");
    std::vector<std::pair<std::size_t, RunOpen>> opens;
    // Files and the three flags are gathered separately, each with its position, and sorted
    // together below. `run a.dxf --sample b.dxf` has positions 1, 3 and then 2, and opens a.dxf,
    // the sample and b.dxf, which makes b.dxf current.
    for (const Occurrence& o : raw.positionals) opens.push_back({o.position, {RunOpen::Kind::File, o.value}});
    auto flag = [&](std::string_view name, RunOpen::Kind k) {
      if (auto o = raw.occ(name)) opens.push_back({o->position, {k, {}}});
    };
    flag("sample", RunOpen::Kind::Sample);
    flag("metric", RunOpen::Kind::Metric);
    flag("imperial", RunOpen::Kind::Imperial);
    std::stable_sort(opens.begin(), opens.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [p, o] : opens) r.opens.push_back(std::move(o));
    // The same method for steps, because the generic pass groups values by option name. In `run
    // --cmd A --script B --cmd C` the values stand at 2, 4 and 6; they are collected as B, A, C
    // and sorted back to A, B, C.
    std::vector<std::pair<std::size_t, RunStep>> steps;
    if (auto it = raw.options.find("script"); it != raw.options.end())
      for (const Occurrence& o : it->second) {
        if (!base::is_valid_utf8(o.value)) return std::unexpected(refusal(&sub, "invalid UTF-8 was detected in '--script <TEXT>'"));
        steps.push_back({o.position, {RunStep::Kind::Script, o.value, {}}});
      }
    if (auto it = raw.options.find("script-file"); it != raw.options.end())
      for (const Occurrence& o : it->second) steps.push_back({o.position, {RunStep::Kind::ScriptFile, o.value, {}}});
    if (auto it = raw.options.find("cmd"); it != raw.options.end())
      for (const Occurrence& o : it->second) {
        if (!base::is_valid_utf8(o.value)) return std::unexpected(refusal(&sub, "invalid UTF-8 was detected in '--cmd <id {json}>'"));
        // The JSON of each --cmd is parsed now, so a typing mistake in the last one refuses the
        // line before the first step has run.
        auto c = parse_cmd_value(o.value);
        if (!c)
          return std::unexpected(
              refusal(&sub, fmt::format("invalid value '{}' for '{}': {}", o.value, opt(sub, "cmd").display(), c.error())));
        steps.push_back({o.position, {RunStep::Kind::Cmd, c->first, c->second}});
      }
    std::stable_sort(steps.begin(), steps.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [p, s2] : steps) r.steps.push_back(std::move(s2));
    // Tests the export path only; --save is not affected by framing.
    if (r.export_path)
      if (auto e = framing_check(sub, r.framing, *r.export_path)) return std::unexpected(*e);
    if (!r.in_place) {
      // Each output is compared with each opened file. Samples and new drawings have no path and
      // are passed over.
      for (const std::optional<std::string>* out : {&r.save, &r.export_path}) {
        if (!*out) continue;
        for (const RunOpen& o : r.opens)
          if (o.kind == RunOpen::Kind::File && same_file(**out, o.path)) return std::unexpected(in_place_refusal(sub, **out));
      }
    }
    return r;
  }
  if (n == "commands") {
    if (auto e = [&]() -> std::optional<ArgError> {
          if (auto f = pos(0); f && !base::is_valid_utf8(*f)) return refusal(&sub, "invalid UTF-8 was detected in '[FILTER]'");
          return std::nullopt;
        }())
      return std::unexpected(*e);
    // An absent filter is passed on as unset, which lists the whole catalog.
    return CommandsArgs{pos(0), raw.has("compact")};
  }
  if (n == "mcp") {
    McpCliArgs m;
    // Both flags only change when and how the app is reached, so without an address they would
    // have nothing to act on.
    if ((raw.has("lazy") || raw.has("launch")) && !raw.has("connect"))
      return std::unexpected(refusal(&sub, "the following required arguments were not provided:\n  --connect <HOST:PORT>"));
    if (auto c = raw.one("connect")) {
      if (!base::is_valid_utf8(*c)) return std::unexpected(refusal(&sub, "invalid UTF-8 was detected in '--connect <HOST:PORT>'"));
      auto v = parse_connect_value(*c);
      if (!v) return std::unexpected(*invalid_value(sub, raw, "connect", v.error()));
      m.mcp.connect = *v;
    }
    m.mcp.lazy = raw.has("lazy");
    m.mcp.launch = raw.has("launch");
    auto s = read_settings(sub, raw);
    if (!s) return std::unexpected(s.error());
    m.settings = *s;
    return m;
  }
  if (n == "perf") {
    PerfArgs p;
    // parse_perf_target cannot fail: text that is not a count is taken as a file name. Without an
    // argument the default of PerfArgs stands.
    if (auto t = pos(0)) p.target = parse_perf_target(*t);
    return p;
  }
  if (n == "sample") {
    SampleArgs s;
    std::string name = *pos(0);
    if (name == "bracket")
      s.name = SampleName::Bracket;
    else if (name == "floorplan" || name == "floor")
      s.name = SampleName::Floorplan;
    else
      return std::unexpected(refusal(&sub, fmt::format("invalid value '{}' for '<bracket|floorplan>'\n  [possible values: "
                                                       "bracket, floorplan]",
                                                       name)));
    s.output = *pos(1);
    auto st = read_settings(sub, raw);
    if (!st) return std::unexpected(st.error());
    s.settings = *st;
    return s;
  }
  // Reached by elimination, with no test of the name: a subcommand added to the table without a
  // branch above would end up here and be run as assistant.
  AssistantArgs a;
  for (const Occurrence& o : raw.positionals) a.args.push_back(o.value);
  return a;
}

// Reads the line once. Help and version also come back on the error side, as texts to print; the
// kind tells them apart from real mistakes.
std::expected<CliCommand, ArgError> parse_once(const std::vector<std::string>& args, const EnvReader& env) {
  // A kind of its own, so that the caller can treat an empty line differently from a request for
  // help.
  if (args.empty()) return std::unexpected(ArgError{ArgError::Kind::EmptyHelp, render_help(nullptr, true)});
  const std::string& first = args[0];
  if (first == "-h" || first == "--help") return std::unexpected(ArgError{ArgError::Kind::Help, render_help(nullptr, true)});
  if (first == "-V" || first == "--version")
    return std::unexpected(ArgError{ArgError::Kind::Version, fmt::format("{} {}\n", kProgram, version_text())});
  if (first == "help") {
    if (args.size() == 1) return std::unexpected(ArgError{ArgError::Kind::Help, render_help(nullptr, true)});
    const SubSpec* sub = find_sub(args[1]);
    if (!sub) return std::unexpected(refusal(nullptr, fmt::format("unrecognized subcommand '{}'", args[1])));
    return std::unexpected(ArgError{ArgError::Kind::Help, render_help(sub, true)});
  }
  // A lone "-" is not caught here and is reported as an unrecognized subcommand.
  if (first.size() > 1 && first[0] == '-')
    return std::unexpected(refusal(nullptr, fmt::format("unexpected argument '{}' found", first)));
  const SubSpec* sub = find_sub(first);
  if (!sub) return std::unexpected(refusal(nullptr, fmt::format("unrecognized subcommand '{}'", first)));
  // Parsing starts at 1 to leave out the subcommand name, while positions still count from the
  // start of the whole line.
  auto raw = parse_generic(*sub, args, 1, env);
  if (!raw) return std::unexpected(raw.error());
  return build_command(*sub, *raw);
}

}  // namespace

EnvReader process_env() {
  // A variable that is set but empty gives an empty string and not an unset value. The blank rule
  // for --config-dir depends on that difference.
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
}

// Printed by --version, after the program name.
std::string version_text() { return fmt::format("1.0.12 ({})", QUODRA_SOURCE_REVISION); }

// Parses the line, and only when that ends in a refusal looks for a help option. A line that was
// understood, or that already gave help or the version, is returned as it is.
std::expected<CliCommand, ArgError> parse_cli(const std::vector<std::string>& args, const EnvReader& env) {
  auto parsed = parse_once(args, env);
  if (parsed || parsed.error().kind != ArgError::Kind::Refusal || args.empty()) return parsed;
  // A help option anywhere before "--" shows the help of the subcommand named first,
  // even when the rest of the line is wrong.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      // Parses again with just the first argument, so `convert a.dxf --bogus -h` shows the help of
      // convert. Either spelling gives the long form here. If the first argument is no subcommand,
      // the second try refuses that.
      auto retry = parse_once({args[0], "--help"}, env);
      if (!retry) return retry;
      break;
    }
  }
  return parsed;
}

// Starts from the answer "file" and changes it to a count only if the text is all digits after an
// optional plus sign. A file whose name is a number can be given with a folder, as in ./500.
PerfTarget parse_perf_target(const std::string& text) {
  PerfTarget file{false, 0, text};
  if (!base::is_valid_utf8(text) || text.empty() || text == "+" || text == "-") return file;
  std::string_view digits(text);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return file;
  std::uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Digits that do not fit in 64 bits make from_chars fail, and the text then counts as a file
  // name.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return file;
  // A count outside the range is moved to its edge without an error: 0 becomes 1, and 30000000
  // becomes 20000000.
  return PerfTarget{true, std::clamp<std::uint64_t>(n, 1, 20000000), {}};
}

// Gives the corners in drawing units, lower left first, or a reason that the caller puts into its
// error message.
std::expected<Window, std::string> parse_window_value(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    // Empty parts are kept, so "1,2,,4" has four parts and the error can name x1 as the bad one.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) return std::unexpected(std::string("expected four numbers x0,y0,x1,y1"));
  const char* names[4] = {"x0", "y0", "x1", "y1"};
  double v[4];
  for (int k = 0; k < 4; ++k) {
    const std::string& p = parts[k];
    std::string_view body(p);
    // from_chars does not accept a leading plus sign, so one is removed first.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v[k]);
    // The end pointer rules out trailing text such as "10mm", and spaces are not skipped either.
    // from_chars also reads "inf" and "nan", which is why the number is tested for being finite as
    // well.
    bool ok = !body.empty() && ec == std::errc() && ptr == body.data() + body.size() && std::isfinite(v[k]);
    if (!ok) return std::unexpected(fmt::format("{} must be a finite number, got `{}`", names[k], p));
  }
  // Strict comparison, so a rectangle without width or height is refused too.
  if (!(v[0] < v[2] && v[1] < v[3]))
    return std::unexpected(std::string("need x0 < x1 and y0 < y1 (lower-left corner first)"));
  // The exporter's own limits are applied already at this point, so a window it would turn down
  // does not wait until the drawing has been processed.
  if (auto ok = io::validate_export_window(v[0], v[1], v[2], v[3]); !ok) return std::unexpected(ok.error());
  return Window{v[0], v[1], v[2], v[3]};
}

// Checks the form only and opens no connection. It returns the trimmed text, not a rebuilt
// address.
std::expected<std::string, std::string> parse_connect_value(const std::string& text) {
  const std::string reason = "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)";
  std::string_view v = base::trim_ascii(text);
  if (v.empty() || v.front() == '-') return std::unexpected(reason);
  // The last colon separates the port, so an IPv6 host in brackets keeps its own colons:
  // "[::1]:7979" gives the host [::1] and the port 7979.
  auto colon = v.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(reason);
  std::string_view host = v.substr(0, colon), port = v.substr(colon + 1);
  if (host.empty() || host == "[]") return std::unexpected(reason);
  if (!port.empty() && port.front() == '+') port.remove_prefix(1);
  if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::unexpected(reason);
  std::uint64_t n = 0;
  auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  // Catches both a number too long for 64 bits and one above the highest port, 65535.
  if (ec != std::errc() || n > 65535) return std::unexpected(reason);
  return std::string(v);
}

// Splits at the first space only, because the JSON may contain more. `viewport.set {"scale": 1}`
// gives the id viewport.set and everything from the brace on.
std::expected<std::pair<std::string, base::JsonValue>, std::string> parse_cmd_value(const std::string& text) {
  auto space = text.find(' ');
  std::string id = text.substr(0, space);
  // A command without parameters gets an empty object, so the code that runs it always has a JSON
  // value.
  std::string params = space == std::string::npos ? "{}" : text.substr(space + 1);
  // The id is also empty when the text starts with a space, so leading spaces are not accepted.
  if (id.empty()) return std::unexpected(std::string("expected a command id, then optionally its JSON parameters"));
  auto value = base::parse_json_as<nlohmann::json>(params);
  // Line and column in the message count from the start of the JSON, not from the start of the
  // command id.
  if (!value) return std::unexpected(base::json_error_at_line_column(value.error(), params));
  return std::pair{id, base::JsonValue(*value)};
}

}  // namespace quodra::cli
