// The `run` subcommand: drawings opened in command-line order, scripts and catalog
// commands run in order with `{last}` chaining, then save and export.
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/handle.h"
#include "drawing_files.h"
#include "engine/files/file_access.h"
#include "engine/sample/bracket_sample.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "handlers.h"

namespace quodra::cli {

namespace {

using nlohmann::json;

constexpr int kHandleDepth = 16;

bool handle_key(std::string_view k) {
  static constexpr std::string_view keys[] = {"arc",      "clip",     "refs",     "line",    "parts",    "handle",
                                              "insert",   "source",   "blocks",   "handles", "members",  "objects",
                                              "matches",  "viewport", "boundary", "entities", "viewports", "selection"};
  for (auto key : keys)
    if (key == k) return true;
  return false;
}

// Collects the handles a result names that are entities of the current drawing.
struct HandleCollector {
  const doc::Drawing* drawing = nullptr;
  std::vector<doc::Handle> found;

  void collect(const json& v, int depth) {
    if (depth > kHandleDepth) return;
    if (v.is_string()) {
      auto h = doc::parse_hex_handle(v.get_ref<const std::string&>());
      if (h && drawing && doc::entity_by_handle(*drawing, *h)) found.push_back(*h);
    } else if (v.is_array()) {
      for (const json& e : v) collect(e, depth + 1);
    } else if (v.is_object()) {
      walk(v, depth);
    }
  }
  void walk(const json& v, int depth) {
    if (depth > kHandleDepth) return;
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (handle_key(it.key()))
          collect(it.value(), depth + 1);
        else
          walk(it.value(), depth + 1);
      }
    } else if (v.is_array()) {
      for (const json& e : v) walk(e, depth + 1);
    }
  }
  void top(const json& v) {
    if (v.is_object()) {
      walk(v, 0);
    } else if (v.is_array()) {
      bool all_strings = std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
      if (all_strings)
        collect(v, 0);
      else
        walk(v, 0);
    } else if (v.is_string()) {
      collect(v, 0);
    }
  }
};

// Replaces every string that is exactly "{last}"; false when one is met without a handle.
bool substitute_last(json& v, bool has_last, doc::Handle last_handle) {
  if (v.is_string()) {
    if (v.get_ref<const std::string&>() != "{last}") return true;
    if (!has_last) return false;
    v = doc::handle_hex(last_handle);
    return true;
  }
  if (v.is_array() || v.is_object())
    for (auto& e : v)
      if (!substitute_last(e, has_last, last_handle)) return false;
  return true;
}

std::string unescape_lines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "--script line 3: `circle 0,0 abc`: Requires numeric distance or second point.".
CliError script_failure(const std::string& source, const engine::ScriptRefusal& at, const std::string& message) {
  engine::ScriptRefusal shown = at;
  shown.message = message;
  return CliError::message(source + (at.line == 0 ? ": " : " ") + engine::script_refusal_text(shown));
}

std::optional<std::uint64_t> current_id(const engine::Session& s) {
  const engine::DocumentSlot* d = s.current_document();
  return d ? std::optional(d->id) : std::nullopt;
}

}  // namespace

CliResult cli_run(const RunArgs& args, OutputContext& ctx) {
  // Outputs no part of the program could open again are refused before anything runs.
  for (const std::optional<std::string>* out : {&args.save, &args.export_path})
    if (*out && !base::is_valid_utf8(**out)) return std::unexpected(CliError::not_unicode(**out));
  engine::Session session = engine::new_session();
  std::optional<ExportRect> window;
  FramingMode mode = framing_mode(args.framing, window);
  for (const RunOpen& o : args.opens) {
    switch (o.kind) {
      case RunOpen::Kind::File:
        if (auto ok = open_drawing_path(session, o.path); !ok) return ok;
        break;
      case RunOpen::Kind::Sample:
        engine::add_document(session, std::make_shared<doc::Drawing>(engine::build_bracket_sample()), "Bracket",
                             std::nullopt);
        break;
      case RunOpen::Kind::Metric:
      case RunOpen::Kind::Imperial:
        engine::new_drawing_document(session, o.kind == RunOpen::Kind::Metric, "arial.ttf");
        break;
    }
  }
  struct Prepared {
    const RunStep* step;
    std::string script;
  };
  std::vector<Prepared> prepared;
  for (const RunStep& s : args.steps) {
    if (s.kind == RunStep::Kind::Script) {
      prepared.push_back({&s, unescape_lines(s.text)});
    } else if (s.kind == RunStep::Kind::ScriptFile) {
      // A script is text of a reasonable size; the limit keeps a wrong path (a device,
      // a huge file) from exhausting memory.
      auto text = engine::read_file_unless_assistant(s.text, engine::kDrawingFileLimit);
      if (!text) return std::unexpected(CliError::read_file(s.text, text.error().message));
      if (!base::is_valid_utf8(*text)) return std::unexpected(CliError::read_file(s.text, "stream did not contain valid UTF-8"));
      prepared.push_back({&s, std::move(*text)});
    } else {
      prepared.push_back({&s, {}});
    }
  }
  if (!session.has_document()) {
    engine::new_drawing_document(session, session.settings.measureinit, "arial.ttf");
  }
  std::vector<ModelViewRecord> records = record_model_views(session);
  // The handle "{last}" stands for, kept between steps while one is known.
  bool has_last = false;
  doc::Handle last_handle{};
  // Input a script line had refused is a failure of its step like a failed command:
  // the run ends there.
  engine::ScriptWatch watch(session, true);
  auto step_failed = [](CliError e) -> CliResult { return std::unexpected(std::move(e)); };
  for (const Prepared& p : prepared) {
    std::optional<std::uint64_t> before = current_id(session);
    bool collected = false;
    if (p.step->kind != RunStep::Kind::Cmd) {
      auto ok = engine::run_script(session, p.script);
      std::optional<engine::ScriptRefusal> refused = watch.take_refusal();
      // The run ends after its steps: a command a script leaves waiting would be dropped
      // with what it had taken, so the script fails instead. A script whose rest waits
      // behind a LISP run is not over.
      std::optional<std::string> left_waiting;
      if (ok && !refused && session.running && !session.script_running)
        left_waiting = "the script ended while " + engine::waiting_command_text(session);
      const std::string source = p.step->kind == RunStep::Kind::Script ? "--script" : p.step->text;
      // Refused input comes before whatever failed after it. A refusal or a command left
      // waiting is no error of its own, so the text names the line; a failed command's
      // error is the step's error as it stands.
      if (refused) {
        if (auto r = step_failed(script_failure(source, *refused, refused->message)); !r) return r;
      } else if (left_waiting) {
        if (auto r = step_failed(script_failure(source, watch.last_line(), *left_waiting)); !r) return r;
      } else if (!ok) {
        if (auto r = step_failed(CliError::command(ok.error())); !r) return r;
      }
    } else {
      json params = p.step->params.get();
      if (!substitute_last(params, has_last, last_handle)) {
        if (auto r = step_failed(CliError::no_last_handle(p.step->text)); !r) return r;
        continue;
      }
      auto r = engine::run_command_handler(session, p.step->text, params);
      if (!r) {
        if (auto failed = step_failed(CliError::command(r.error())); !failed) return failed;
        if (current_id(session) != before) has_last = false;
        continue;
      }
      const engine::DocumentSlot* doc = session.current_document();
      HandleCollector c{doc ? doc->drawing.get() : nullptr, {}};
      c.top(*r);
      if (!c.found.empty()) {
        last_handle = c.found.back();
        has_last = true;
        collected = true;
      }
      if (!r->is_null()) print_line(ctx, base::json_text(*r));
      // A LISP run the command made that failed, or input it had refused, fails it too.
      if (auto refused = watch.take_refusal())
        if (auto failed = step_failed(CliError::message("--cmd " + p.step->text + ": " + refused->message)); !failed)
          return failed;
    }
    if (!collected && current_id(session) != before) has_last = false;
  }
  for (const std::string& line : session.history) print_note(ctx, line);
  if (args.save)
    if (auto ok = write_drawing_output(session, *args.save, std::nullopt, ctx); !ok) return ok;
  if (args.export_path) {
    engine::FileKind k = engine::file_kind_from_extension(*args.export_path);
    std::optional<ExportRect> framing;
    if (k == engine::FileKind::Svg || k == engine::FileKind::Png || k == engine::FileKind::Pdf) {
      auto f = export_framing(session, mode, window, &records);
      if (!f) return std::unexpected(f.error());
      framing = *f;
    }
    if (auto ok = write_drawing_output(session, *args.export_path, framing, ctx); !ok) return ok;
  }
  return {};
}

}  // namespace quodra::cli
