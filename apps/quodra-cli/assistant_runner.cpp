/*
 * Runs a script of instructions through the assistant, one turn per line, and prints what each
 * turn used and changed. cli_assistant hands its arguments to run_assistant_script, which parses
 * the options and prepares a backend, the instructions, pictures and a drawing before the first
 * turn starts. Each turn runs between the engine commands assistant.begin and assistant.end, and
 * its TurnStats are printed and added to a total. The conversation and the headless session are
 * the shared state: --chat keeps both across lines, otherwise both are replaced before each later
 * line. A setup mistake ends the run, while a turn's failure is only reported.
 */
#include "assistant_runner.h"

#include <array>
#include <fstream>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/agent_turn.h"
#include "assistant/fake_transport.h"
#include "assistant/pictures.h"
#include "assistant/saturating.h"
#include "assistant/tool_guard.h"
#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "drawing_files.h"
#include "engine/sample/bracket_sample.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "mcp/headless_session.h"

namespace quodra::cli {

namespace {

using assistant::Json;
using assistant::sat_add;
using assistant::Tier;

// Reaches the user by two routes: appended to the error for a stray argument, and through
// runner_usage() into the long help of the `assistant` subcommand. It is written by hand, so a
// change to kOptions has to be repeated here.
constexpr std::string_view kUsage =
    "usage:\n"
    "  quodra-cli assistant [--tier quick|standard] [--open FILE | --sample] --script FILE [--max-steps N] [--chat] "
    "[--picture FILE]... (--fixture FILE | --live [--server URL])\n"
    "\n"
    "assistant (measures steps, tokens and cost per instruction; one instruction per script line):\n"
    "  each line starts on a fresh chat and a fresh copy of the drawing; --chat keeps one of each.\n"
    "  --fixture F.json         replay recorded replies ([[stream line, ...], ...], one list per step).\n"
    "  --live                   call the Claude API (billed); only builds with a direct model transport,\n"
    "                           taking the key from ANTHROPIC_API_KEY and a prompt from VANTEL_DEV_PROMPT_FILE.\n"
    "  --server URL             with --live, run through our server (http:// or https://, any build)\n"
    "                           with the device token in VANTEL_DEVICE_TOKEN; billed in credits,\n"
    "                           shown as credits= on each line and the total.\n"
    "  --picture F.jpg          send a picture (PNG, JPEG, GIF, WebP, BMP) with each line, or with\n"
    "                           --chat with the first; up to 4. Pictures use extra tokens.";

constexpr std::string_view kNoTransport =
    "no model transport in this build: replay recorded replies with --fixture FILE, or run through our server with "
    "--live --server URL and a device token in VANTEL_DEVICE_TOKEN (a build with the direct model transport takes "
    "ANTHROPIC_API_KEY and VANTEL_DEV_PROMPT_FILE)";
constexpr std::string_view kNotConfirmed = "Live runs call the Claude API and are billed: add --live to confirm";
// Used for a token that cannot be sent at all and again when a turn through the server fails with
// the sign-in message.
constexpr std::string_view kTokenHint =
    "Set VANTEL_DEVICE_TOKEN to a device token for this server (the service's administrator issues one with "
    "`scrivel-admin device-token EMAIL`)";

struct OptionRow {
  std::string_view name;
  // Otherwise the words that complete "--name needs ..." when the value is missing.
  std::string_view what;  // empty: a flag
};
constexpr std::array<OptionRow, 10> kOptions = {{
    {"--tier", "quick or standard"},
    {"--open", "a drawing file"},
    {"--sample", ""},
    {"--script", "a file with one instruction per line"},
    {"--max-steps", "a number of steps (5-60)"},
    {"--chat", ""},
    {"--fixture", "a JSON file of streamed replies"},
    {"--live", ""},
    {"--server", "a server address (https://\xE2\x80\xA6)"},
    {"--picture", "a picture file (PNG, JPEG, GIF, WebP or BMP)"},
}};

// Holds the options as typed. parse_options lets through only lines with a script and without a
// clash between --open and --sample, or between --fixture and --live or --server; later code
// relies on that.
struct RunnerOptions {
  Tier tier = Tier::Standard;
  std::optional<std::string> open;
  bool sample = false;
  std::optional<std::string> script;
  // Kept unclamped; the run brings it into 5-60.
  std::uint32_t max_steps = 25;
  bool chat = false;
  std::optional<std::string> fixture;
  bool live = false;
  std::optional<std::string> server;
  std::vector<std::string> pictures;
};

// A reason to end the whole run. The status becomes the exit status of the process: 1 for a
// mistake in the options or files, 2 when there is no model to reach.
struct Failure {
  std::string message;
  int status = 1;
};

// One line of at most `limit` characters: every run of white space, at the ends too,
// becomes one space, so a value is shown as typed.
std::string on_one_line(std::string_view text, std::size_t limit) {
  std::string folded;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    // next_code_point moves i past the character it reads, which is why the loop has no increment
    // and start has to be saved first.
    if (base::is_unicode_space(base::next_code_point(text, i))) {
      if (folded.empty() || folded.back() != ' ') folded += ' ';
    } else {
      folded.append(text.substr(start, i - start));
    }
  }
  // Text within the limit comes back whole. Longer text gives up one more character to make room
  // for the ellipsis: with a limit of 240, 239 characters and the "…" are shown.
  if (base::first_chars(folded, limit).size() == folded.size()) return folded;
  return std::string(base::first_chars(folded, limit - 1)) + "\xE2\x80\xA6";
}

// The pointer leads into the constant table, so it stays valid; null means the name is not an
// option.
const OptionRow* option(std::string_view name) {
  for (const OptionRow& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

std::expected<RunnerOptions, Failure> parse_options(const std::vector<std::string>& args) {
  // A first pass looks only at option names, so an unknown one is reported ahead of a bad value
  // that stands before it: `--tier fast --bogus` complains about --bogus. There is no "=" form, so
  // `--tier=quick` is an unknown option too.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) != 0) continue;
    const OptionRow* o = option(args[i]);
    if (!o) return std::unexpected(Failure{fmt::format("assistant: unknown option --{}", args[i].substr(2))});
    if (!o->what.empty() && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) ++i;
  }
  RunnerOptions r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const OptionRow* o = option(a);
    // The first pass has already refused unknown names that start with "--", so what fails here is
    // a stray word.
    if (!o) return std::unexpected(Failure{fmt::format("assistant: unexpected argument `{}`\n{}", a, kUsage)});
    // The last branch takes whatever flag is left, which is --live. A new flag in kOptions needs
    // its own test before it, or it would switch live mode on.
    if (o->what.empty()) {
      if (a == "--sample") r.sample = true;
      else if (a == "--chat") r.chat = true;
      else r.live = true;
      continue;
    }
    // A value may not start with "--": `--script --chat` is reported as a missing script file
    // instead of reading a file named --chat.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
      return std::unexpected(Failure{fmt::format("{} needs {}", a, o->what)});
    const std::string& v = args[++i];
    if (a == "--tier") {
      // Case does not matter, and "thorough" is accepted as another word for standard.
      std::string t = base::ascii_to_lower(v);
      if (t == "quick") r.tier = Tier::Quick;
      else if (t == "standard" || t == "thorough") r.tier = Tier::Standard;
      else return std::unexpected(Failure{fmt::format("--tier needs quick or standard, not `{}`", t)});
    } else if (a == "--max-steps") {
      // Accepts surrounding white space, one plus sign and leading zeros. The zeros go before the
      // length test so that it measures the size of the number: "0000000000025" is 25.
      std::string_view t = base::trim_unicode(v);
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      bool ok = !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
      while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
      // Ten digits cannot overflow the 64-bit sum below; the 32-bit limit is then tested on the
      // number itself, so 9999999999 passes here and is refused there.
      ok = ok && t.size() <= 10;
      std::uint64_t n = 0;
      for (char c : ok ? t : std::string_view()) n = n * 10 + std::uint64_t(c - '0');
      if (!ok || n > 4294967295ull)
        return std::unexpected(Failure{fmt::format("--max-steps needs a whole number of steps (5-60), not `{}`", v)});
      r.max_steps = static_cast<std::uint32_t>(n);
    } else if (a == "--server") {
      std::string_view t = base::trim_unicode(v);
      std::string_view rest;
      if (t.rfind("https://", 0) == 0) rest = t.substr(8);
      else if (t.rfind("http://", 0) == 0) rest = t.substr(7);
      bool ok = !rest.empty();
      for (std::size_t k = 0; ok && k < rest.size();) {
        char32_t c = base::next_code_point(rest, k);
        // White space and control characters are refused anywhere in the address, not only at its
        // ends.
        if (base::is_unicode_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F)) ok = false;
      }
      if (!ok)
        return std::unexpected(
            Failure{fmt::format("--server needs an http:// or https:// address, not `{}`", on_one_line(v, 240))});
      r.server = std::string(t);
    } else if (a == "--picture") {
      // Tested before adding, so the fifth --picture is the one refused. Pictures add up, while a
      // repeated --open, --script or --tier replaces the earlier value.
      if (r.pictures.size() >= 4)
        return std::unexpected(Failure{"--picture: at most 4 pictures go with an instruction"});
      r.pictures.push_back(v);
    } else if (a == "--open") {
      r.open = v;
    } else if (a == "--script") {
      r.script = v;
    } else {
      // What remains is --fixture; a new option with a value needs a branch above this one.
      r.fixture = v;
    }
  }
  // Clashes are judged after the loop because options may come in any order. --server without
  // --live passes here and is turned down by make_transport with status 2.
  if (r.sample && r.open) return std::unexpected(Failure{"use only one of --open and --sample"});
  if (r.live && r.fixture)
    return std::unexpected(Failure{"use only one of --live (the Claude API) and --fixture (recorded replies)"});
  if (r.server && r.fixture)
    return std::unexpected(Failure{"use only one of --server (our server) and --fixture (recorded replies)"});
  if (!r.script) return std::unexpected(Failure{"assistant needs --script FILE (one instruction per line)"});
  return r;
}

// Returns the whole file or a message that begins with its path. The limit is in bytes, and a file
// of exactly that size is accepted.
std::expected<std::string, std::string> read_text_file_limited(const std::string& path, std::uint64_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
  // One byte more than the limit is asked for: getting it proves the file too large without
  // measuring the file first.
  std::string bytes(limit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Reaching the end early sets the stream's fail bit but not its bad bit, so only bad means a
  // read error; gcount then tells how much of the buffer is real.
  if (in.bad()) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > limit) return std::unexpected(fmt::format("{}: larger than {} KB", path, limit / 1024));
  if (!base::is_valid_utf8(bytes)) return std::unexpected(fmt::format("{}: the file is not UTF-8 text", path));
  return bytes;
}

// The account is null for recorded replies, and the run uses that to decide whether credits are
// counted and printed.
struct Transport {
  std::unique_ptr<assistant::StepBackend> backend;
  std::shared_ptr<assistant::SharedAccount> account;  // the hosted transport's
};

// A fixture is tried first and needs neither the environment nor --live. After that the missing
// server is reported before the missing --live, so a line with none of the three gets the
// no-transport text.
std::expected<Transport, Failure> make_transport(const RunnerOptions& o, const EnvReader& env) {
  if (o.fixture) {
    auto text = read_text_file_limited(*o.fixture, 67108864);
    if (!text) return std::unexpected(Failure{text.error()});
    auto steps = assistant::parse_fixture(*o.fixture, *text);
    if (!steps) return std::unexpected(Failure{steps.error()});
    return Transport{std::make_unique<assistant::FakeTransport>(std::move(*steps)), nullptr};
  }
  if (!o.server) return std::unexpected(Failure{std::string(kNoTransport), 2});
  if (!o.live) return std::unexpected(Failure{std::string(kNotConfirmed), 2});
  std::optional<std::string> raw = env("VANTEL_DEVICE_TOKEN");
  // A variable that is not UTF-8 becomes an empty token and is refused below with the same hint as
  // an unset one.
  std::string token = raw && base::is_valid_utf8(*raw) ? std::string(base::trim_unicode(*raw)) : std::string();
  // A usable token has 1 to 512 bytes, each a visible ASCII character; a space or line break left
  // inside after trimming rules it out.
  bool usable = !token.empty() && token.size() <= 512;
  for (unsigned char c : token) usable = usable && c >= 0x21 && c <= 0x7E;
  if (!usable) return std::unexpected(Failure{std::string(kTokenHint), 2});
  // Backend and runner share this one account: the runner reads the used credits from it before
  // and after each turn. The version number beside it is a separate literal from the one in
  // version_text() in cli_args.cpp.
  auto account = assistant::new_shared_account(assistant::new_memory_credential_store());
  account->set_token(token);
  return Transport{assistant::new_hosted_backend(*o.server, "1.0.12", account), account};
}

// Gives the instructions in file order, trimmed, with blank lines left out. The numbers in the
// output therefore count instructions and not file lines: in "a\n\nb", b is #2.
std::expected<std::vector<std::string>, Failure> read_script(const std::string& path) {
  auto text = read_text_file_limited(path, 1048576);
  if (!text) return std::unexpected(Failure{text.error()});
  std::string_view t = *text;
  // A UTF-8 byte order mark would otherwise become part of the first instruction.
  if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.remove_prefix(3);
  std::vector<std::string> lines;
  while (!t.empty()) {
    std::size_t nl = t.find('\n');
    std::string_view line = t.substr(0, nl);
    line = base::trim_unicode(line);
    if (!line.empty()) lines.emplace_back(line);
    // The last line may lack its line break. Without this exit npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (nl == std::string_view::npos) break;
    t.remove_prefix(nl + 1);
  }
  if (lines.empty()) return std::unexpected(Failure{fmt::format("{}: no instructions (one per line)", path)});
  if (lines.size() > 1000) return std::unexpected(Failure{fmt::format("{}: more than 1000 instructions", path)});
  return lines;
}

// Builds a new session at each call, so without --chat the --open file is read again for each
// later line and no line sees another's edits. With neither --open nor --sample the headless
// control session is used.
std::expected<std::unique_ptr<mcp::HeadlessSession>, std::string> make_drawing(const RunnerOptions& o) {
  if (!o.open && !o.sample) return mcp::headless_control_session();
  engine::Session session = engine::new_session();
  if (o.sample) {
    engine::add_document(session, std::make_shared<doc::Drawing>(engine::build_bracket_sample()), "Bracket",
                         std::nullopt);
  } else if (auto ok = open_drawing_path(session, *o.open); !ok) {
    return std::unexpected(ok.error().text());
  }
  return std::make_unique<mcp::HeadlessSession>(std::move(session));
}

// Cuts at either kind of slash on any platform: "C:\plans\hall.dxf" gives "hall.dxf". A path that
// ends in a slash gives an empty name.
std::string last_component(std::string_view s) {
  std::size_t cut = s.find_last_of("/\\");
  return std::string(base::trim_unicode(cut == std::string_view::npos ? s : s.substr(cut + 1)));
}

// Describes the current document in three labelled lines for the instruction's context, or gives
// an empty string when no document is open. It is rebuilt for each turn because an earlier turn
// may have changed the layer or units.
std::string drawing_context(engine::Session& session) {
  const engine::DocumentSlot* slot = session.current_document();
  if (!slot) return {};
  // The position in the table is the INSUNITS value, so the order must not change: 4 is
  // Millimeters, 6 is Meters. A value outside 0-24 is shown as Unitless.
  static constexpr std::array<std::string_view, 25> kUnits = {
      "Unitless",    "Inches",     "Feet",        "Miles",       "Millimeters",        "Centimeters",  "Meters",
      "Kilometers",  "Microinches", "Mils",       "Yards",       "Angstroms",          "Nanometers",   "Microns",
      "Decimeters",  "Decameters", "Hectometers", "Gigameters",  "Astronomical Units", "Light Years",  "Parsecs",
      "US Survey Feet", "US Survey Inch", "US Survey Yard", "US Survey Mile"};
  std::string name = last_component(slot->title);
  if (name.empty() && slot->path) name = last_component(*slot->path);
  std::int64_t units = doc::header_int_or(slot->drawing->header, "INSUNITS", 0);
  std::string_view unit_name = units >= 0 && units < 25 ? kUnits[std::size_t(units)] : kUnits[0];
  std::string layer = doc::header_text_or(slot->drawing->header, "CLAYER", "0");
  // Folding the names onto one line keeps a line break inside a title or layer name from adding a
  // line to the context.
  return fmt::format("Drawing: {}\nUnits: {}\nCurrent layer: {}", on_one_line(name, 200), unit_name,
                     on_one_line(layer, 200));
}

// These words are printed after "end=", and the run counts a turn as done by comparing with
// "done", so a change to that word must be made in both places.
std::string_view end_name(assistant::TurnEndKind k) {
  switch (k) {
    case assistant::TurnEndKind::Done: return "done";
    case assistant::TurnEndKind::Stopped: return "stopped";
    case assistant::TurnEndKind::StepLimit: return "step-limit";
    case assistant::TurnEndKind::CutOff: return "too-long";
    case assistant::TurnEndKind::Declined: return "refused";
    case assistant::TurnEndKind::Failed: return "failed";
  }
  return "failed";
}

// Reads one number below "counts". A missing key, another type or a negative number counts as 0;
// keys are tested first because operator[] on a constant JSON object requires the key to exist.
std::uint64_t count_at(const Json& summary, const char* key) {
  if (!summary.is_object() || !summary.contains("counts")) return 0;
  const Json& c = summary["counts"];
  if (!c.is_object() || !c.contains(key)) return 0;
  const Json& v = c[key];
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  // The JSON library keeps signed and unsigned integers apart, so a count that was stored as a
  // signed number needs this second test.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return std::uint64_t(v.get<std::int64_t>());
  return 0;
}

// Sums stop at the largest value instead of wrapping round. Credits stay unset in the total as
// long as no turn has any.
void add_stats(TurnStats& total, const TurnStats& t) {
  total.steps = sat_add(total.steps, t.steps);
  total.input = sat_add(total.input, t.input);
  total.output = sat_add(total.output, t.output);
  total.cache_read = sat_add(total.cache_read, t.cache_read);
  total.cache_write = sat_add(total.cache_write, t.cache_write);
  total.cost = sat_add(total.cost, t.cost);
  total.added = sat_add(total.added, t.added);
  total.modified = sat_add(total.modified, t.modified);
  total.erased = sat_add(total.erased, t.erased);
  if (t.credits) total.credits = sat_add(total.credits.value_or(0), *t.credits);
}

// Returns a Failure only for what goes wrong before the first turn. From then on a failed
// instruction is printed and the next one runs, so the exit status is 0 even when no turn ended as
// done.
std::expected<void, Failure> run_assistant_script(const std::vector<std::string>& args, OutputContext& ctx,
                                                  const EnvReader& env) {
  auto parsed = parse_options(args);
  if (!parsed) return std::unexpected(parsed.error());
  const RunnerOptions& o = *parsed;
  auto transport = make_transport(o, env);
  if (!transport) return std::unexpected(transport.error());
  auto instructions = read_script(*o.script);
  if (!instructions) return std::unexpected(instructions.error());
  std::vector<assistant::AssistantPicture> pictures;
  for (const std::string& path : o.pictures) {
    auto p = assistant::read_assistant_picture(path);
    if (!p) return std::unexpected(Failure{fmt::format("{}: {}", path, p.error())});
    pictures.push_back(std::move(*p));
  }
  // The first drawing is made before the loop so that a bad --open file ends the run; the same
  // failure before a later line costs only that line.
  auto drawing = make_drawing(o);
  if (!drawing) return std::unexpected(Failure{drawing.error()});
  std::unique_ptr<mcp::HeadlessSession> session = std::move(*drawing);
  const std::uint32_t limit = std::clamp<std::uint32_t>(o.max_steps, 5, 60);
  const std::string_view tier = assistant::tier_name(o.tier);
  // The server can be dereferenced here: --live excludes --fixture, and make_transport has refused
  // a line with neither fixture nor server.
  if (o.live)
    print_note(ctx, fmt::format("LIVE (billed via server): server={} tier={} instructions={} max_steps={}", *o.server,
                                tier, instructions->size(), limit));

  assistant::Conversation conversation = assistant::new_conversation();
  TurnStats total;
  if (transport->account) total.credits = 0;
  std::uint64_t done = 0;
  const std::atomic<bool> never_stop{false};
  for (std::size_t n = 1; n <= instructions->size(); ++n) {
    const std::string& text = (*instructions)[n - 1];
    TurnStats stats;
    std::uint64_t credits_before = transport->account ? transport->account->used_credits_total() : 0;
    // Stands until a turn has an outcome, so the paths that skip the turn print end=failed.
    std::string_view outcome_name = "failed";
    // Must run exactly once on each path through the loop body, also before each continue, or the
    // instruction is missing from the output and the total. It captures by reference and so sees
    // the values as they are when called.
    auto finish = [&] {
      if (transport->account) {
        std::uint64_t now = transport->account->used_credits_total();
        // The account only has a running total, so a turn's share is the difference: 500 before
        // and 740 after is 240. A total that went down gives 0 instead of a huge unsigned number.
        stats.credits = now > credits_before ? now - credits_before : 0;
      }
      print_line(ctx, fmt::format("#{} end={} {}", n, outcome_name, format_turn_stats(stats)));
      add_stats(total, stats);
      if (outcome_name == "done") ++done;
    };
    // A kept chat gets the pictures with its first line only; fresh chats need them each time.
    const bool with_pictures = n == 1 || !o.chat;
    if (n > 1 && !o.chat) {
      auto fresh = make_drawing(o);
      if (!fresh) {
        print_note(ctx, fmt::format("#{} failed: {}", n, fresh.error()));
        finish();
        continue;
      }
      session = std::move(*fresh);
      conversation = assistant::new_conversation();
    }
    print_note(ctx, fmt::format("#{} > {}", n, text));
    assistant::Instruction instruction;
    instruction.text = text;
    instruction.turn_id = n;
    instruction.tier = o.tier;
    instruction.max_steps = limit;
    if (with_pictures && !pictures.empty()) {
      std::uint64_t tokens = 0;
      for (const auto& p : pictures) {
        std::uint64_t area = std::uint64_t(p.width) * p.height;
        // One token for each started 750 pixels: 1000 x 1000 is 1000000 pixels, 1333 full parts
        // and a remainder, so 1334. The width is widened first to keep the product in 64 bits.
        tokens = sat_add(tokens, area / 750 + (area % 750 != 0));
        instruction.pictures.push_back(p.message_picture());
      }
      print_note(ctx, fmt::format("#{} + {} picture(s), about {} tokens", n, pictures.size(), tokens));
    }
    // Taken only now because the session may have been replaced above; a reference from before
    // that would point into the old one.
    engine::Session& s = session->session();
    instruction.context = drawing_context(s);
    if (const engine::DocumentSlot* slot = s.current_document()) instruction.drawing = slot->id;
    // From here on assistant.end has to follow, and it does even when the turn fails or throws. If
    // the begin command itself fails, neither the turn nor the end command runs.
    auto begun = engine::run_command_handler(s, "assistant.begin", nlohmann::json::object());
    if (!begun) {
      print_note(ctx, fmt::format("#{} failed: {}", n, begun.error().text()));
      finish();
      continue;
    }
    std::string answer;
    auto print_agent_event = [&](const assistant::AgentEvent& e) {
      using K = assistant::AgentEvent::Kind;
      if (e.kind == K::Text) {
        // Stops collecting once 65536 bytes are there; the piece that crosses the mark is still
        // added whole, so the answer can end slightly longer.
        if (answer.size() < 65536) answer += e.text;
      } else if (e.kind == K::ToolFinished) {
        // The first line of the detail is the heading and the rest the result: "layer.list\n3
        // layers" in turn 1 prints "#1 layer.list → ok: 3 layers".
        std::string_view d = e.detail;
        std::size_t nl = d.find('\n');
        std::string first = on_one_line(d.substr(0, nl), 240);
        std::string rest = nl == std::string_view::npos ? std::string() : on_one_line(d.substr(nl + 1), 240);
        print_note(ctx, fmt::format("#{} {} \xE2\x86\x92 {}: {}", n, first.empty() ? "(no output)" : first,
                                    e.ok ? "ok" : "error", rest.empty() ? "(no output)" : rest));
      } else if (e.kind == K::RoutineKept) {
        print_note(ctx, fmt::format("#{} routine {} kept-able", n, e.label));
      }
    };
    assistant::AssistantTarget target(*session);
    assistant::TurnOutcome outcome;
    try {
      outcome = assistant::agent_turn(conversation, instruction, *transport->backend, target, limit, never_stop,
                                      print_agent_event);
    } catch (...) {
      // An exception may have left the conversation half updated, so it starts again empty, also
      // under --chat. The drawing is kept, and the empty outcome makes the turn's token numbers
      // zero.
      conversation = assistant::new_conversation();
      outcome = {};
      outcome.end = {assistant::TurnEnd::Failed{"the agent loop panicked; the chat starts over"}};
    }
    outcome_name = end_name(outcome.end.kind());
    stats.steps = outcome.steps;
    stats.input = outcome.tokens.input_tokens;
    stats.output = outcome.tokens.output_tokens;
    stats.cache_read = outcome.tokens.cache_read_input_tokens;
    stats.cache_write = outcome.tokens.cache_creation_input_tokens;
    stats.cost = outcome.estimated_cost;
    if (std::string_view a = base::trim_unicode(answer); !a.empty()) print_note(ctx, fmt::format("#{} answer: {}", n, a));
    if (outcome.end.kind() == assistant::TurnEndKind::Failed) {
      std::string message = outcome.end.text().value_or("");
      // This runner signs in with a token from the environment, so the general sign-in message is
      // replaced by one that names the variable.
      if (o.server && message == assistant::kSignInText) message = kTokenHint;
      print_note(ctx, fmt::format("#{} failed: {}", n, message));
    } else if (outcome.end.kind() == assistant::TurnEndKind::Declined) {
      print_note(ctx, fmt::format("#{} refused: {}", n, outcome.end.text().value_or("no category given")));
    }
    // Spaces are folded before the cut, so the 40 characters are counted on the text as it appears
    // in the label.
    std::string label = fmt::format("Scrivel: {}", base::first_chars(base::fold_unicode_spaces(text), 40));
    auto summary = engine::run_command_handler(s, "assistant.end", nlohmann::json{{"label", label}});
    // The change counts come from here and not from the turn's outcome, so edits made before a
    // turn failed still show. If this command fails they stay 0.
    if (summary) {
      stats.added = count_at(*summary, "added");
      stats.modified = count_at(*summary, "modified");
      stats.erased = count_at(*summary, "erased");
    } else {
      print_note(ctx, fmt::format("#{} assistant.end: {}", n, summary.error().text()));
    }
    finish();
  }
  print_line(ctx, fmt::format("total tier={} model={} instructions={} done={} {}", tier,
                              o.server ? std::string_view("server") : assistant::tier_model(o.tier),
                              instructions->size(), done, format_turn_stats(total)));
  return {};
}

}  // namespace

std::string_view runner_usage() { return kUsage; }

// Cost is held in billionths of a dollar and shown with four decimals.
std::string format_turn_stats(const TurnStats& s) {
  // Adds half of the last shown digit so that the divisions below round instead of cutting off:
  // 1234567890 becomes 1234617890 and prints as 1.2346.
  std::uint64_t x = sat_add(s.cost, 50000);
  std::string text = fmt::format("steps={} in={} out={} cache_read={} cache_write={} est_usd={}.{:04} changes=+{} ~{} -{}",
                                 s.steps, s.input, s.output, s.cache_read, s.cache_write, x / 1000000000,
                                 (x / 100000) % 10000, s.added, s.modified, s.erased);
  // The three digits are padded with zeros: 1005 thousandths print as 1.005.
  if (s.credits) text += fmt::format(" credits={}.{:03}", *s.credits / 1000, *s.credits % 1000);
  return text;
}

int cli_assistant(const std::vector<std::string>& args, OutputContext& ctx, const EnvReader& env) {
  auto r = run_assistant_script(args, ctx, env);
  if (r) return 0;
  print_note(ctx, r.error().message);
  return r.error().status;
}

}  // namespace quodra::cli
