/*
 * Carries out the routine commands and runs routines, both those called through a command and
 * those typed by name. The session holds a listing of the routines folder; the handlers refresh it
 * with reload_routines and then look names up in it, so a pointer into the listing is dead after
 * the next reload. A run converts its values to LISP, sets part of the drawing's LISP state aside,
 * and gives the host the defun forms followed by one call. A closure stored in the session puts
 * that state back when the run ends. Changes to routines go to the folder first and reach the
 * listing through another reload.
 */
#include "engine/lisp/routine_commands.h"
#include "engine/lisp/routine_run_command.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/handle.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/sort_orders.h"
#include "engine/files/guarded_files.h"
#include "engine/files/routine_files.h"
#include "engine/lisp/printer.h"
#include "engine/log/engine_log.h"
#include "engine/lisp/reader.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::lisp {

namespace {

using engine::CommandError;
using engine::Json;
using engine::Session;

constexpr std::size_t kMaxRoutines = 200;
constexpr std::size_t kMaxRoutineObjects = 100000;

// The phrases carry their article because they complete the message "value N is not ...".
std::string kind_name(RoutineInputKind k) {
  switch (k) {
    case RoutineInputKind::Integer: return "an integer";
    case RoutineInputKind::Number: return "a number";
    case RoutineInputKind::Text: return "text";
    case RoutineInputKind::Point: return "a point";
    case RoutineInputKind::Objects: return "objects";
  }
  return "text";
}

// Missing and non-text arguments look alike to the caller. The pointer refers into the arguments.
const std::string* text_arg(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Tries the index first, which maps an exact name to a path, then compares all names without case.
// The result points into session.routines, and reload_routines replaces that vector, so callers
// copy what they need before reloading.
const engine::RoutineFile* routine_file(const Session& s, std::string_view name) {
  if (auto exact = s.routine_index.find(std::string(name)); exact != s.routine_index.end())
    for (const engine::RoutineFile& f : s.routines)
      if (f.path == exact->second) return &f;
  for (const engine::RoutineFile& f : s.routines)
    if (base::ascii_iequal(f.name, name)) return &f;
  return nullptr;
}

// The handles an objects value names: the selection, or hexadecimal handles, each of
// an object in model space or a layout; later duplicates dropped.
std::optional<std::vector<std::uint64_t>> object_handles(const Session& s, const Json& v) {
  // Having no drawing gives nullopt, as a malformed value does; an empty vector means the value
  // was well formed but named nothing.
  const engine::DocumentSlot* doc = s.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  auto placed = [&](std::uint64_t h) { return doc::space_of_entity(*doc->drawing, doc::Handle{h}).has_value(); };
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;  // up to 100,000 handles: no search of the list
  // The set decides and the vector keeps the order of first appearance: 2A, 1F, 2A gives 2A, 1F.
  auto add = [&](std::uint64_t h) {
    if (seen.insert(h).second) out.push_back(h);
  };
  if (v.is_string() && v.get_ref<const std::string&>() == "selection") {
    // Selected objects that are not placed in a space are passed over quietly, while in a list of
    // handles one such object refuses the whole value.
    for (const doc::Handle& h : doc->selection)
      if (placed(h.value)) add(h.value);
    return out;
  }
  if (!v.is_array()) return std::nullopt;
  for (const Json& e : v) {
    if (!e.is_string()) return std::nullopt;
    auto h = doc::parse_hex_handle(e.get_ref<const std::string&>());
    if (!h || !placed(h->value)) return std::nullopt;
    add(h->value);
  }
  return out;
}

// Gives the LISP value for ask i, or an error that counts from 1 for the user. A null pointer
// stands for a value that was not given.
std::expected<LispValue, CommandError> convert_value(Session& s, const Routine& r, std::size_t i, const Json* v) {
  const RoutineInputKind kind = r.asks[i].kind;
  auto kind_error = [&] {
    return std::unexpected(
        CommandError::message(fmt::format("routine {}: value {} is not {}", r.name, i + 1, kind_name(kind))));
  };
  // A missing value is refused; the ask's default is not consulted here.
  if (!v) return kind_error();
  switch (kind) {
    case RoutineInputKind::Integer: {
      constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
      if (v->is_number_integer()) {
        // An unsigned number is compared as unsigned, because 18446744073709551615 read as a
        // signed number would be -1 and pass the range test.
        if (v->is_number_unsigned() ? v->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                                    : v->get<std::int64_t>() < lo || v->get<std::int64_t>() > hi)
          return kind_error();
        return LispValue::integer(static_cast<std::int32_t>(v->get<std::int64_t>()));
      }
      if (v->is_number_float()) {
        const double d = v->get<double>();
        // A whole number written as a float is accepted, so 3.0 gives 3 and 3.5 is refused. The
        // range is tested before the cast, since converting a double that does not fit the integer
        // is undefined in C++.
        if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return kind_error();
        return LispValue::integer(static_cast<std::int32_t>(d));
      }
      return kind_error();
    }
    case RoutineInputKind::Number:
      // Integers are taken too and become reals, so 3 arrives in the routine as 3.0.
      if (!v->is_number() || !std::isfinite(v->get<double>())) return kind_error();
      return LispValue::real(v->get<double>());
    case RoutineInputKind::Text:
      if (!v->is_string()) return kind_error();
      if (v->get_ref<const std::string&>().size() > 65536)
        return std::unexpected(CommandError::message(fmt::format("routine {}: value {} is over 64 KiB", r.name, i + 1)));
      return lisp_string_value(v->get<std::string>());
    case RoutineInputKind::Point: {
      // Two or three coordinates are passed on as given; no third one is added to a flat point.
      if (!v->is_array() || v->size() < 2 || v->size() > 3) return kind_error();
      std::vector<double> xs;
      for (const Json& e : *v) {
        if (!e.is_number() || !std::isfinite(e.get<double>())) return kind_error();
        xs.push_back(e.get<double>());
      }
      return lisp_list_of_reals(xs);
    }
    case RoutineInputKind::Objects: {
      auto too_many = [&] {
        return std::unexpected(
            CommandError::message(fmt::format("routine {}: value {} has too many objects", r.name, i + 1)));
      };
      // A list is counted before its handles are looked up and duplicates dropped, which bounds
      // the work. A selection is not an array, so its count is tested further down.
      if (v->is_array() && v->size() > kMaxRoutineObjects) return too_many();
      auto handles = object_handles(s, *v);
      if (!handles) return kind_error();
      // An empty list, an empty selection and a selection without a placed object all end here.
      if (handles->empty()) return std::unexpected(CommandError::message("Select the objects first."));
      if (handles->size() > kMaxRoutineObjects) return too_many();
      return new_pick_set(s, std::move(*handles));
    }
  }
  // Reached only by a kind outside the enumeration.
  return kind_error();
}

// Has three ways through: "read" returns a kept routine without running it, "code" runs the
// routine given in the arguments, and otherwise the kept routine of that name runs. The last two
// share everything from the document test on.
engine::HandlerResult routine_api(Session& session, const Json& args) {
  const std::string* name = text_arg(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params("routine", "`name` is required"));
  // Only the JSON value true asks for reading; a 1 or a text does not.
  if (args.contains("read") && args["read"] == true) {
    reload_routines(session);
    auto r = find_routine(session, *name);
    if (!r) return std::unexpected(engine::no_kept_routine_error(*name));
    return Json{{"name", r->name}, {"does", r->does}, {"asks", routine_inputs_json(r->asks)}, {"code", r->code}};
  }
  std::vector<Json> values;
  if (auto v = args.find("values"); v != args.end() && !v->is_null()) {
    if (!v->is_array()) return std::unexpected(CommandError::invalid_params("routine", "`values` must be a list"));
    values.assign(v->begin(), v->end());
  }
  std::optional<Routine> routine;
  bool kept = false;
  // A null code counts as absent and leads to the kept routine.
  if (auto c = args.find("code"); c != args.end() && !c->is_null()) {
    if (!c->is_string()) return std::unexpected(CommandError::invalid_params("routine", "`code` must be text"));
    auto made = parse_routine_json(args);
    if (!made) return std::unexpected(CommandError::invalid_params("routine", made.error()));
    routine = std::move(*made);
  } else {
    reload_routines(session);
    routine = find_routine(session, *name);
    if (!routine) return std::unexpected(engine::no_kept_routine_error(*name));
    kept = true;
  }
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  // The history length before the run lets the answer tell the run's own entries from earlier
  // ones.
  const std::size_t mark = session.history.size();
  // While the assistant works on the drawing, its turn puts the LISP world back itself.
  const bool assistant_idle = !session.current_document()->assistant_turn;
  auto report = run_routine(session, *routine, values, assistant_idle);
  if (!report) return std::unexpected(report.error());
  // Noted once the run has got under way, even if it is now waiting for input. Code given in the
  // arguments leaves no stamp, though a kept routine may have the same name.
  if (kept) note_routine_use(session, routine->name);
  // The program has stopped part way, so there is no final value to report yet.
  if (report->yielded) return pending_lisp_call_answer(session, mark);
  // A run with its environment set aside has its error worded for the routine already; a
  // run in the drawing's own world keeps the assistant's wording, as its history does.
  return run_output_result(session, mark, *report);
}

// The routine is fully checked before the folder is touched. Its day is set here and not taken
// from the arguments.
engine::HandlerResult routine_keep_api(Session& session, const Json& args) {
  auto made = routine_from_json(args);
  if (!made) return std::unexpected(CommandError::invalid_params("routine.keep", made.error()));
  Routine routine = std::move(*made);
  // The new name goes into the code as well as the record, because a routine must define a
  // function of its own name.
  if (auto as = args.find("as"); args.is_object() && as != args.end() && !as->is_null()) {
    if (!as->is_string()) return std::unexpected(CommandError::invalid_params("routine.keep", "`as` must be text"));
    auto to = validate_routine_name(as->get_ref<const std::string&>());
    if (!to) return std::unexpected(CommandError::invalid_params("routine.keep", to.error()));
    reload_routines(session);
    // Tests the wanted name before the code is rewritten, so a taken name is what gets reported.
    if (auto free = check_routine_name_free(session, *to); !free) return std::unexpected(free.error());
    auto renamed = rename_routine(routine, *to);
    if (!renamed) return std::unexpected(CommandError::invalid_params("routine.keep", renamed.error()));
    routine = std::move(*renamed);
  }
  if (!session.routines_folder) return std::unexpected(CommandError::message("Quodra has no routines folder."));
  reload_routines(session);
  // Run for the final name against a fresh listing; without "as" this is the first such test.
  if (auto free = check_routine_name_free(session, routine.name); !free) return std::unexpected(free.error());
  // A nonzero skipped count means that the listing already left routines out, so the folder counts
  // as full whatever the length of the list.
  if (session.routines.size() >= kMaxRoutines || session.routines_skipped != 0)
    return std::unexpected(CommandError::message("The routine was not saved: Quodra keeps at most 200 routines"));
  routine.kept = today_text();
  auto saved = engine::save_routine_file(*session.routines_folder, routine.name, write_routine_file(routine));
  if (!saved) return std::unexpected(engine::routine_not_saved_error(saved.error()));
  // Makes the new file visible in the session at once.
  reload_routines(session);
  return Json{{"name", routine.name}};
}

engine::HandlerResult routine_list_api(Session& session, const Json&) {
  reload_routines(session);
  std::vector<Routine> kept;
  // Each text is parsed again, and one that no longer reads as a routine is left out of the
  // answer.
  for (const engine::RoutineFile& f : session.routines)
    if (auto r = read_routine_file(f.text)) kept.push_back(std::move(*r));
  Json list = routines_json(kept);
  if (engine::assistant_file_flag()) return Json{{"routines", std::move(list)}};
  return Json{{"routines", std::move(list)}, {"skipped", session.routine_problems}, {"more", session.routines_skipped}};
}

// Writes the new file before removing the old one, so a failure in between leaves at least one
// copy of the routine on disk.
engine::HandlerResult routine_rename_api(Session& session, const Json& args) {
  const std::string* name = text_arg(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params("routine.rename", "`name` is required"));
  const std::string* to = text_arg(args, "to");
  if (!to) return std::unexpected(CommandError::invalid_params("routine.rename", "`to` is required"));
  reload_routines(session);
  auto routine = find_routine(session, *name);
  if (!routine) return std::unexpected(engine::no_kept_routine_error(*name));
  auto fresh = validate_routine_name(*to);
  if (!fresh) return std::unexpected(CommandError::message(fresh.error()));
  // Renaming to the same name, in whatever case, succeeds without writing. Going on would find the
  // name taken by the routine itself.
  if (*fresh == routine->name) return Json{{"name", *fresh}};
  if (auto free = check_routine_name_free(session, *fresh); !free) return std::unexpected(free.error());
  auto renamed = rename_routine(*routine, *fresh);
  if (!renamed) return std::unexpected(CommandError::message(renamed.error()));
  const engine::RoutineFile* old = routine_file(session, routine->name);
  if (!session.routines_folder || !old) return std::unexpected(engine::no_kept_routine_error(*name));
  // Copied out because the entry belongs to the listing, which reloading replaces.
  const std::filesystem::path old_path = old->path;
  auto saved = engine::save_routine_file(*session.routines_folder, renamed->name, write_routine_file(*renamed));
  if (!saved)
    return std::unexpected(CommandError::message("The routine was not renamed: " + saved.error().message));
  // A file that is already gone is as good as removed, so the rename goes on.
  if (auto removed = engine::remove_file_unless_assistant(old_path);
      !removed && removed.error().code != std::errc::no_such_file_or_directory) {
    std::error_code ignored;
    // Takes the new file away again, so the routine does not stay under two names. A failure here
    // is ignored, and the message tells of the first error.
    std::filesystem::remove(*saved, ignored);
    reload_routines(session);
    return std::unexpected(CommandError::message("The routine was not renamed: " + removed.error().message));
  }
  if (auto use = session.routine_use_stamps.find(routine->name); use != session.routine_use_stamps.end()) {
    // The stamp is copied before the erase, which invalidates the iterator. Moving it lets the
    // renamed routine keep its place among the recent ones.
    const std::uint64_t stamp = use->second;
    session.routine_use_stamps.erase(use);
    session.routine_use_stamps[renamed->name] = stamp;
  }
  reload_routines(session);
  return Json{{"name", renamed->name}};
}

engine::HandlerResult routine_delete_api(Session& session, const Json& args) {
  const std::string* name = text_arg(args, "name");
  if (!name) return std::unexpected(CommandError::invalid_params("routine.delete", "`name` is required"));
  reload_routines(session);
  const engine::RoutineFile* file = routine_file(session, *name);
  if (!file) return std::unexpected(engine::no_kept_routine_error(*name));
  // The name outlives the listing entry, which the reload below replaces, and is needed afterwards
  // for the message and the stamp.
  const std::string stored = file->name;
  auto removed = engine::remove_file_unless_assistant(file->path);
  // Reloads whether or not the removal worked, so the session shows what the folder now holds.
  reload_routines(session);
  if (!removed) {
    // If the file had vanished in the meantime, the answer is the same as for an unknown name.
    if (removed.error().code == std::errc::no_such_file_or_directory)
      return std::unexpected(engine::no_kept_routine_error(stored));
    return std::unexpected(CommandError::message("The routine was not deleted: " + removed.error().message));
  }
  // Without this a later routine of the same name would inherit the old one's place among the
  // recent ones.
  session.routine_use_stamps.erase(stored);
  return Json::object();
}

// Answers direct calls with directions only; start_typed_routine starts a command under this id
// with a prepared body.
engine::HandlerResult routine_run_api(Session&, const Json&) {
  return std::unexpected(CommandError::invalid_params(
      "routine.run", "type the kept routine's name at the command line, or run it with the `routine` command"));
}

}  // namespace

void reload_routines(Session& session) {
  // In assistant mode the session keeps the listing it already has, so the callers' reloads change
  // nothing then.
  if (engine::assistant_file_flag()) return;
  // Without a folder this stays empty, and the assignments below clear the session's listing.
  engine::KeptRoutineListing read;
  if (session.routines_folder)
    read = engine::list_kept_routines(
        *session.routines_folder, [](std::string_view text) -> std::expected<std::string, std::string> {
          // The name comes from the routine's header, and a file that fails to parse is reported
          // with the reader's reason.
          auto r = read_routine_file(text);
          if (!r) return std::unexpected(r.error());
          return r->name;
        });
  engine::RoutineIndex index;
  // Built before the routines are moved into the session further down; afterwards the source
  // vector could no longer be relied on.
  engine::routine_index_by_name(read.routines, index);
  // Each routine file passed over is told once, when it is first found so.
  for (const std::string& why : read.refused)
    if (std::find(session.routine_refusals.begin(), session.routine_refusals.end(), why) ==
        session.routine_refusals.end()) {
      const std::string message = "A kept routine was not loaded: " + why;
      engine::log_record(engine::LogLevel::Warning, "vantel_engine::lisp::routines", message);
      engine::session_echo(session, message);
    }
  session.routine_index = std::move(index);
  session.routines = std::move(read.routines);
  session.routine_problems = std::move(read.problems);
  // Replaced, not added to: a file that is mended and later fails with the same message is told
  // again.
  session.routine_refusals = std::move(read.refused);
  session.routines_skipped = read.skipped;
}

// Gives an independent copy, which survives a reload. An unknown name and a file that no longer
// parses both give nullopt.
std::optional<Routine> find_routine(const Session& session, std::string_view name) {
  const engine::RoutineFile* f = routine_file(session, name);
  if (!f) return std::nullopt;
  auto r = read_routine_file(f->text);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// The catalog is asked in lower case and system variables in upper case. An alias lookup that
// returns anything other than the word given means that the word is an alias.
std::expected<void, CommandError> check_routine_name_free(Session& session, std::string_view name) {
  const std::string lower = base::ascii_to_lower(name);
  const engine::Catalog& catalog = *session.catalog;
  bool taken = engine::find_command(catalog, lower) != nullptr ||
               engine::resolve_command_alias(catalog, lower) != lower ||
               engine::get_system_variable(session, base::ascii_to_upper(name)).has_value() ||
               routine_file(session, name) != nullptr;
  // The names of LISP commands are gathered only when the earlier tests found nothing.
  if (!taken)
    for (const std::string& c : lisp_command_names(session))
      taken = taken || base::ascii_iequal(c, name);
  if (taken)
    return std::unexpected(
        CommandError::message(fmt::format("A command or another routine already has the name {}.", name)));
  return {};
}

void note_routine_use(Session& session, std::string_view name) {
  const engine::RoutineFile* f = routine_file(session, name);
  if (!f) return;
  // The counter stops at its maximum, since wrapping to 0 would make the latest run look like the
  // oldest.
  if (session.routine_use_counter != std::numeric_limits<std::uint64_t>::max()) ++session.routine_use_counter;
  // Filed under the listing's spelling of the name, which is the one recent_routines looks up.
  session.routine_use_stamps[f->name] = session.routine_use_counter;
}

std::vector<Routine> recent_routines(const Session& session, std::size_t limit) {
  std::vector<const engine::RoutineFile*> files;
  for (const engine::RoutineFile& f : session.routines) files.push_back(&f);
  // Sorts pointers, so no file text is copied, and a stable sort keeps entries that compare equal
  // in listing order.
  std::stable_sort(files.begin(), files.end(),
                   [&](const engine::RoutineFile* a, const engine::RoutineFile* b) {
                     return engine::count_descending_less(session.routine_use_stamps, a->name, b->name);
                   });
  std::vector<Routine> out;
  for (const engine::RoutineFile* f : files) {
    // The limit counts routines that parse: one that fails is passed over and the next takes its
    // place. A limit of 0 gives an empty list.
    if (out.size() >= limit) break;
    if (auto r = read_routine_file(f->text)) out.push_back(std::move(*r));
  }
  return out;
}

// Everything that can fail for the values, the code or the document is tested before the LISP
// state is touched, so those errors need nothing put back.
std::expected<LispRunReport, CommandError> run_routine(Session& session, const Routine& routine,
                                                       const std::vector<Json>& values, bool set_environment_aside,
                                                       std::function<void(Session&, const LispRunReport&)> then) {
  LispHost& host = lisp_host();
  auto busy = [&] { return session.lisp_running || session.routine_run || host.is_waiting(session); };
  if (busy()) return std::unexpected(CommandError::message("Finish or cancel the current command first."));
  // The message names the first surplus value: with two asks and four values it is value 3.
  if (values.size() > routine.asks.size())
    return std::unexpected(CommandError::message(
        fmt::format("routine {}: value {} is not asked for", routine.name, routine.asks.size() + 1)));
  std::vector<LispValue> answers;
  for (std::size_t i = 0; i < routine.asks.size(); ++i) {
    // A value missing at the end is passed as null, which convert_value refuses with the number of
    // the ask.
    auto v = convert_value(session, routine, i, i < values.size() ? &values[i] : nullptr);
    if (!v) return std::unexpected(v.error());
    answers.push_back(std::move(*v));
  }
  // A point is a list, which would be read as a call: such values go in quoted.
  std::vector<LispValue> call{lisp_symbol(routine.name)};
  for (LispValue& v : quote_lisp_arguments(std::move(answers))) call.push_back(std::move(v));
  // Tested again after the conversion, directly before the program is built, so a run already open
  // is not overwritten by this one.
  if (busy()) return std::unexpected(CommandError::message("Finish or cancel the current command first."));
  auto program = lisp_read_all(routine.code);
  if (!program) return std::unexpected(CommandError::message("; error: " + program.error().message));
  // The call must come last, after the defun forms it depends on: the program reads like "(defun
  // FOO (n) ...) (FOO 5)".
  program->push_back(lisp_list_from_values(std::move(call)));
  engine::DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());

  // What the routine's run sets aside comes back when it ends, which may be frames later
  // in the desktop program: the drawing's whole environment when it is set aside (the
  // routine's functions are then its own), else only *ERROR*; and an unfinished ENTMAKE
  // block of the drawing's own LISP work.
  const std::uint64_t doc_id = doc->id;
  LispInterpreter& interp = host.interpreter(doc_id);
  const LispValue error_symbol = lisp_symbol("*ERROR*");
  std::shared_ptr<decltype(LispInterpreter::env)> saved_env;
  // Held by shared pointer, so copying the closure does not copy the environment.
  if (set_environment_aside) saved_env = std::make_shared<decltype(LispInterpreter::env)>(interp.env);
  std::optional<LispValue> saved_handler;
  // Stays empty when the drawing has no handler, which tells the closure to erase whatever the
  // routine left behind.
  if (auto it = interp.env.find(error_symbol.object()); it != interp.env.end()) saved_handler = it->second;
  // The exchange also empties the interpreter's own fields, so the routine starts without an open
  // block.
  auto saved_block = std::make_shared<std::pair<std::optional<doc::BlockDefinition>, std::vector<doc::Entity>>>(
      std::exchange(interp.pending_block, std::nullopt), std::exchange(interp.pending_block_entities, {}));
  const std::size_t mark = session.history.size();
  // Meant to run once: it moves the saved environment and block out, and a second call would put
  // back what is left of them.
  auto end = [doc_id, saved_env, saved_handler, saved_block, error_symbol](Session& s) {
    // If the drawing was closed meanwhile, there is nothing to put back, and its interpreter is
    // not asked for.
    if (std::none_of(s.documents.begin(), s.documents.end(), [&](const engine::DocumentSlot& d) { return d.id == doc_id; }))
      return;
    LispInterpreter& after = lisp_host().interpreter(doc_id);
    if (saved_env) {
      after.env = std::move(*saved_env);
    } else if (saved_handler) {
      after.env[error_symbol.object()] = *saved_handler;
    } else {
      after.env.erase(error_symbol.object());
    }
    after.pending_block = std::move(saved_block->first);
    after.pending_block_entities = std::move(saved_block->second);
  };
  // In force until this function returns, so it covers the start of the program below.
  engine::AssistantScope limits(true);
  // Registered before the program starts, because a short run can end within the next call and its
  // state must be ready to be put back by then.
  session.routine_run = engine::RoutineRun{std::move(end), set_environment_aside, mark, !session.running.has_value()};
  auto ran = host.run_routine_program(session, std::move(*program), routine.name, std::move(then));
  // A run that did not start puts back what was set aside for it.
  if (!ran && !session.lisp_running && !host.is_waiting(session)) end_routine_lisp_state(session);
  return ran;
}

// The outer optional says whether the word names a kept routine at all. With nullopt it does not;
// an error inside means that it does but cannot start now.
std::optional<std::expected<void, CommandError>> start_typed_routine(Session& session, std::string_view word) {
  // Spares reading the folder for words that cannot be names. Valid names are ASCII, so the limit
  // of 24 characters can be compared with the byte size.
  if (!session.routines_folder || word.empty() || word.size() > 24) return std::nullopt;
  reload_routines(session);
  std::optional<Routine> routine = find_routine(session, word);
  if (!routine) return std::nullopt;
  if (session.routine_run || session.lisp_running)
    return std::unexpected(CommandError::message("A kept routine cannot run inside another routine."));
  if (engine::assistant_file_flag())
    return std::unexpected(CommandError::message("Run a kept routine with the routine tool."));
  // Looks at all open documents, not just the current one.
  for (const engine::DocumentSlot& d : session.documents)
    if (d.assistant_turn) return std::unexpected(CommandError::message("Scrivel is working. Wait until it finishes."));
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  // The routine moves into the command, so later changes to the listing do not affect it.
  auto started = engine::start_prepared_command(session, "routine.run",
                                                build_routine_run_command(std::move(*routine)), word);
  if (!started) return std::unexpected(started.error());
  return std::expected<void, CommandError>{};
}

std::vector<engine::CommandSpec> routine_command_specs() {
  std::vector<engine::CommandSpec> out;
  out.push_back({
      .id = "routine",
      .title = "Run Routine",
      .argument_text =
          "{name, code?: LISP defun forms, one named NAME (without it the kept routine NAME runs), does?, asks?: "
          "[{label, kind}], values?: [one per ask, in order: integer or number, text, [x, y] point, objects as "
          "[handles] or \"selection\"], read?: true gives the kept routine's {name, does, asks, code} and runs "
          "nothing} \u2192 {value (printed as prin1), output: lines printed, error?}",
      .precondition = &engine::require_document,
      .handler = &routine_api,
  });
  // This entry and those for list, rename and delete set no document precondition, since they work
  // on the folder and not on a drawing.
  out.push_back({
      .id = "routine.keep",
      .title = "Keep Routine",
      .argument_text = "{name, does: one line, asks?: [{label, kind: integer|number|text|point|objects, default?}], "
                       "code: LISP defun forms, as?: the name to keep it under} \u2192 {name}",
      .handler = &routine_keep_api,
  });
  out.push_back({
      .id = "routine.list",
      .title = "List Routines",
      .argument_text = "{} \u2192 {routines: [{name, does, asks, kept: yyyy-mm-dd}], skipped: [names of entries that "
                       "are not routines], more: routines over the cap; both left out in assistant mode}",
      .handler = &routine_list_api,
  });
  out.push_back({
      .id = "routine.rename",
      .title = "Rename Routine",
      .argument_text = "{name, to} \u2192 {name}",
      .handler = &routine_rename_api,
  });
  out.push_back({
      .id = "routine.delete",
      .title = "Delete Routine",
      .argument_text = "{name} \u2192 {}",
      .handler = &routine_delete_api,
  });
  // Has its own entry because start_typed_routine starts its command under this id; the handler
  // itself just refuses.
  out.push_back({
      .id = "routine.run",
      .title = "Run Kept Routine",
      .argument_text = "(the name of a kept routine typed at the command line; the JSON form is `routine`)",
      .precondition = &engine::require_document,
      .handler = &routine_run_api,
  });
  return out;
}

}  // namespace quodra::lisp
