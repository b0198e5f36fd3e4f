// The life of one run of quodra-cli.
#include "cli_main.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/plotting/printer_hooks.h"
#include "engine/cmd/families.h"
#include "engine/files/settings_folder.h"
#include "engine/session/session.h"
#include "assistant_runner.h"
#include "handlers.h"
#include "mcp_command.h"
#include "text/font_settings.h"

namespace quodra::cli {

namespace {

// Turns one argument list into one exit status. The parsed line is a variant holding one argument
// struct, visited first to apply its settings and then to run the matching handler. Handlers that
// print share an OutputContext, whose failure flags are read after the last flush, so lost output
// can fail a run whose handler succeeded. Hooks and settings are in place before a handler starts.
bool blank_text(const std::string& s) { return base::is_valid_utf8(s) && base::trim_ascii(s).empty(); }

// Inherits the call operator of each lambda, so std::visit picks one by the type held; on an exact
// match a plain lambda wins over a generic one.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

bool g_leave_drawings = false;

}  // namespace

void leave_drawings_at_exit(bool on) { g_leave_drawings = on; }

void keep_drawings_until_exit(const engine::Session& session) {
  if (!g_leave_drawings) return;
  // Never freed: the process ends soon after.
  static auto* kept = new std::vector<engine::DrawingPtr>;
  // The session is const, so the pointers are copied; the copies outlive the session and keep its
  // destructor from freeing either drawing of a slot.
  for (const engine::DocumentSlot& slot : session.documents) {
    kept->push_back(slot.drawing);
    kept->push_back(slot.saved_drawing);
  }
}

void apply_cli_settings(const Settings& settings) {
  // Three cases: an absent option stores the default folder, a blank one such as two spaces stores
  // no folder, and other text becomes the path. Text that is not valid UTF-8 doesn't count as
  // blank, so it too becomes a path.
  if (!settings.config_dir)
    engine::store_settings_folder(engine::default_settings_folder());
  else if (blank_text(*settings.config_dir))
    engine::store_settings_folder(std::nullopt);
  else
    engine::store_settings_folder(std::filesystem::path(*settings.config_dir));
  text::set_font_alt(settings.fontalt ? *settings.fontalt : "Arial");
  text::set_font_fallback(settings.fontfallback ? *settings.fontfallback : "");
}

int cli_main(const std::vector<std::string>& args, Writer& out, Writer& err, const EnvReader& env) {
  engine::install_command_families();
  auto parsed = parse_cli(args, env);
  if (!parsed) {
    // Help and version arrive as parse errors too; their kind sends them to stdout with status 0,
    // while a refused line goes to stderr with 2.
    const ArgError& e = parsed.error();
    bool to_stdout = e.kind == ArgError::Kind::Help || e.kind == ArgError::Kind::Version;
    int status = to_stdout ? 0 : 2;
    std::error_code ec = (to_stdout ? out : err).write(e.text);
    if (!ec && to_stdout) ec = out.flush();
    // A reader that closes the pipe early, as in help piped to head, is no failure: the status
    // chosen above stands.
    if (ec && !is_broken_pipe(ec)) {
      (void)err.write("error: can't write the output: " + error_text(ec) + "\n");
      return 1;
    }
    return status;
  }
  engine::install_drawing_hooks();
  engine::install_system_printers();
  CliCommand& command = *parsed;
  std::visit(Overload{[](const ConvertArgs& a) { apply_cli_settings(a.settings); },
                      [](const RunArgs& a) { apply_cli_settings(a.settings); },
                      [](const McpCliArgs& a) { apply_cli_settings(a.settings); },
                      [](const SampleArgs& a) { apply_cli_settings(a.settings); }, [](const auto&) {}},
             command);
  OutputContext ctx{&out, &err};
  // The assistant yields a plain status instead of a CliResult, so it is handled and returned
  // here; its branch in the visit below only makes that visit cover the whole variant.
  if (const auto* a = std::get_if<AssistantArgs>(&command)) {
    int status = cli_assistant(a->args, ctx, env);
    if (!ctx.stdout_failed)
      if (auto ec = out.flush()) report_stdout_error(ctx, ec);
    // A report line lost on a failing stdout is a failed run, whatever the runner said.
    return ctx.failure_reported ? 1 : status;
  }
  CliResult result = std::visit(
      Overload{[&](const InfoArgs& a) { return cli_info(a, ctx); },
               [&](const ConvertArgs& a) { return cli_convert(a, ctx); },
               [&](const RunArgs& a) { return cli_run(a, ctx); },
               [&](const CommandsArgs& a) { return cli_commands(a, ctx); },
               [&](const McpCliArgs& a) { return cli_mcp(a.mcp); },
               [&](const PerfArgs& a) { return cli_perf(a.target, ctx); },
               [&](const SampleArgs& a) { return cli_sample(a, ctx); },
               [&](const AssistantArgs&) -> CliResult { return {}; }},
      command);
  bool failed = !result;
  if (failed) (void)err.write("error: " + result.error().text() + "\n");
  if (!ctx.stdout_failed)
    if (auto ec = out.flush()) report_stdout_error(ctx, ec);
  return failed || ctx.failure_reported ? 1 : 0;
}

}  // namespace quodra::cli
