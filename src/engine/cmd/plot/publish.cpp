/*
 * Publishes sheets as PDF, either one file for each sheet or all of them as pages of one file. A
 * call first reads what it needs from the session (sheets, page setups, further drawings) and then
 * plots, either at once through publish_handler or in small steps through a PublishRun. For the
 * stepped way the reading functions take a PublishDeferral and leave the work in it unplotted, so
 * rendering can go on in a worker while the session stays in use. Cancel and page counts pass
 * between the two through a shared PlotProgress.
 */
#include "engine/cmd/plot/publish.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "engine/args/list_arg_readers.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/plotting/plot_call.h"
#include "engine/cmd/plot/plot_run.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "io/export/export_options.h"
#include "io/export/pdf_document.h"
#include "io/export/pdf_sheet_lists.h"
#include "io/export/plot_progress.h"
#include "io/export/plot_request.h"

namespace quodra::engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPublishCmd = "publish";
// Counted over all drawings of a publish together, while the next limit counts the listed files
// without the open drawing.
constexpr std::size_t kMaxSheets = 256;
constexpr std::size_t kMaxDrawings = 64;

CommandError publish_error(std::string message) {
  return CommandError::invalid_params(std::string(kPublishCmd), std::move(message));
}

// A plain message rather than invalid parameters, since being stopped is not a mistake in the
// call.
CommandError publish_cancelled() { return CommandError::message(std::string(kPublishCancelled)); }

using Sheet = std::optional<std::string>;  // none: model space

std::string sheet_label(const Sheet& s) { return s ? *s : std::string("Model"); }

// Model space when it holds anything, then the layouts by tab order.
std::vector<Sheet> default_sheets(const doc::Drawing& d) {
  // An entry without a value is model space, which therefore comes first. It is left out when
  // empty, so a drawing with no layouts and nothing in it gives no sheets.
  std::vector<Sheet> out;
  if (d.model.count() > 0) out.emplace_back();
  std::vector<const doc::DrawingLayout*> layouts;
  for (const doc::DrawingLayout& l : d.layouts) layouts.push_back(&l);
  // Sorts pointers, which leaves the drawing's own order of layouts alone.
  io::sort_layouts_by_tab_order(layouts);
  for (const doc::DrawingLayout* l : layouts) out.emplace_back(l->name);
  return out;
}

// Without `layouts` the default sheets are taken. A list is followed as given, in its order and
// with repeats, and an empty list passes here to be refused later by check_count.
std::expected<std::vector<Sheet>, CommandError> requested_sheets(const doc::Drawing& d, const Json& args) {
  if (!args.is_object() || !args.contains("layouts")) return default_sheets(d);
  const Json& list = args.at("layouts");
  if (!list.is_array()) return std::unexpected(publish_error("`layouts` must be a list of layout names"));
  std::vector<Sheet> out;
  for (const Json& e : list) {
    auto name = publish_layout_element(e, d);
    if (!name) return std::unexpected(name.error());
    // The one name that is no layout: it becomes the entry without a value, the reverse of
    // sheet_label.
    if (*name == "Model")
      out.emplace_back();
    else
      out.emplace_back(std::move(*name));
  }
  return out;
}

// Accepts 1 to 256 sheets.
std::expected<void, CommandError> check_count(std::size_t n) {
  if (n == 0) return std::unexpected(publish_error("there are no sheets to publish"));
  if (n > kMaxSheets)
    return std::unexpected(publish_error(fmt::format("at most {} sheets can be published at once", kMaxSheets)));
  return {};
}

Json published_sheets(Json records, bool to_files) {
  std::string message = fmt::format("Published {} sheet(s)", records.size());
  if (to_files) {
    std::string list;
    // The paths and the count are read from the records before these are moved into the answer.
    // Two files give "Published 2 sheet(s): a-A1.pdf, a-A2.pdf".
    for (const std::string& p : published_paths(records)) list += (list.empty() ? "" : ", ") + p;
    message += ": " + list;
  }
  return Json{{"sheets", std::move(records)}, {"message", std::move(message)}};
}

CommandError sheet_failure(const std::string& label, const CommandError& e) {
  return publish_error(fmt::format("{}: {}", label, e.text()));
}

// The answer of one sheet's plot as the sheet's record.
Json sheet_record(Json r, const std::string& label) {
  if (r.is_object()) r["layout"] = label;
  return r;
}

// The arguments of a plot call for one sheet, used for both the immediate and the stepped way so
// that the two plot alike. Each sheet gets a path of its own, made from the shared one.
Json sheet_plot_call(const Sheet& s, const std::optional<std::string>& path) {
  const std::string label = sheet_label(s);
  Json plot{{"layout", label}};
  if (path) plot["path"] = publish_sheet_path(*path, label);
  return plot;
}

// Plots the sheets in turn through the plot command. The first failure ends the publish and names
// its sheet; files written before it stay.
HandlerResult publish_each(Session& session, const std::vector<Sheet>& sheets, const std::optional<std::string>& path) {
  Json records = Json::array();
  for (const Sheet& s : sheets) {
    auto r = run_command_handler(session, "plot", sheet_plot_call(s, path));
    if (!r) return std::unexpected(sheet_failure(sheet_label(s), r.error()));
    records.push_back(sheet_record(std::move(*r), sheet_label(s)));
  }
  return published_sheets(std::move(records), path.has_value());
}

struct LoadedDrawing {
  std::string name;
  doc::Drawing drawing;
};

// Reads a listed file into a drawing of its own that the session does not hold. Each refusal about
// the file starts with its path, as a call may list many.
std::expected<LoadedDrawing, CommandError> load_drawing(const std::string& path) {
  auto bytes = read_file_unless_assistant(path, kDrawingFileLimit);
  if (!bytes) return std::unexpected(publish_error(fmt::format("{}: {}", path, bytes.error().message)));
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(publish_error(std::string(kNoFileFormats)));
  auto drawing = hooks->read_drawing(*bytes, path);
  if (!drawing) return std::unexpected(publish_error(fmt::format("{}: {}", path, drawing.error())));
  // Keeps just the file name, which is what the sheet records show.
  return LoadedDrawing{fs::path(path).filename().string(), std::move(*drawing)};
}

// Every sheet of one PDF, with the drawings they come from, once read from the session:
// what is left (rendering and writing the file) needs no session and may run on any thread.
struct PublishBook {
  // Shares ownership of the drawing, so it stays alive for a worker even if the session moves on
  // to another version.
  doc::SharedDrawing current;
  std::vector<LoadedDrawing> others;
  // Entry 0 belongs to the open drawing and entry i to others[i - 1].
  std::vector<std::vector<Sheet>> sheet_lists;
  std::size_t total = 0;
  Json records;
  std::optional<std::string> path;
};

// Every sheet as a page of one PDF: the open drawing's first, then each listed file's.
// With `progress`, pages are counted and the flag can stop the book, which then writes
// nothing.
HandlerResult write_publish_book(const PublishBook& book, const std::shared_ptr<io::PlotProgress>& progress) {
  const io::ExportOptions options = io::parse_export_options(Json::object());
  // The total is known before rendering begins, so progress can be shown against it from the
  // start.
  if (progress) progress->pages.store(book.total, std::memory_order_relaxed);
  std::vector<std::vector<io::PlotSheet>> plot_sheets;
  std::vector<io::DrawingSheets> parts;
  for (const std::vector<Sheet>& list : book.sheet_lists) plot_sheets.push_back(io::sheets_from_layouts(list, options));
  for (std::size_t i = 0; i < book.sheet_lists.size(); ++i)
    parts.push_back({i == 0 ? book.current.get() : &book.others[i - 1].drawing, plot_sheets[i]});
  auto bytes = io::write_pdf_drawing_sheets(parts, options, progress.get());
  // Looked at before the writer's own error, so a stopped book is reported as cancelled and not as
  // a failed one.
  if (progress && progress->cancelled()) return std::unexpected(publish_cancelled());
  if (!bytes) return std::unexpected(publish_error(bytes.error().message()));
  std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  Json result{{"bytes", bytes->size()}, {"pages", book.total}, {"sheets", book.records}};
  if (book.path) {
    // The file is written only here, after the whole PDF exists in memory, so neither a cancel
    // noticed above nor a rendering error touches a file already at that path.
    if (auto w = write_file_atomic(*book.path, data); !w)
      return std::unexpected(publish_error(fmt::format("{}: {}", *book.path, w.error().message)));
    result["path"] = *book.path;
    result["message"] = fmt::format("Published {} sheet(s) to {}", book.total, *book.path);
  } else {
    // Without a path the PDF itself goes into the answer, as base64 text since JSON cannot hold
    // raw bytes.
    result["data"] = encode_base64(data);
    result["message"] = fmt::format("Published {} sheet(s)", book.total);
  }
  return result;
}

// What a stepped run takes over from the call, read from the session but not plotted:
// the book of one PDF, or the plot of each sheet.
struct PublishDeferral {
  std::optional<PublishBook> book;
  std::vector<std::pair<std::string, std::shared_ptr<const PlotJob>>> sheet_jobs;  // label, plot
};

// Gathers the book; with `keep`, it is handed over there unwritten and the answer is null.
HandlerResult publish_one_file(const doc::SharedDrawing& current, std::string current_name,
                               const std::vector<Sheet>& sheets, const Json& args,
                               const std::optional<std::string>& path, PublishDeferral* keep) {
  std::vector<LoadedDrawing> others;
  // Needs `args` to be an object, which publish_api sees to by passing an empty one otherwise.
  if (auto d = args.find("drawings"); d != args.end()) {
    if (!d->is_array() || d->size() > kMaxDrawings)
      return std::unexpected(
          publish_error(fmt::format("`drawings` must be a list of at most {} drawing files", kMaxDrawings)));
    for (const Json& e : *d) {
      if (!e.is_string())
        return std::unexpected(
            publish_error(fmt::format("`drawings` must be a list of at most {} drawing files", kMaxDrawings)));
      auto loaded = load_drawing(e.get<std::string>());
      if (!loaded) return std::unexpected(loaded.error());
      others.push_back(std::move(*loaded));
    }
  }
  std::vector<std::vector<Sheet>> sheet_lists{sheets};
  std::size_t total = sheets.size();
  for (const LoadedDrawing& o : others) {
    // The `layouts` of the call choose sheets of the open drawing only; each listed file gives its
    // default ones. With 3 sheets chosen and a file holding 2 layouts and a filled model space,
    // the total is 3 + 3 = 6.
    sheet_lists.push_back(default_sheets(o.drawing));
    total += sheet_lists.back().size();
  }
  // The limit applies to the sum, so an open drawing with no sheets is fine as long as a listed
  // file has some.
  if (auto c = check_count(total); !c) return std::unexpected(c.error());
  Json records = Json::array();
  // The records take the drawings' names, so they are built before `others` is moved into the
  // book.
  for (std::size_t i = 0; i < sheet_lists.size(); ++i)
    for (const Sheet& s : sheet_lists[i])
      records.push_back({{"drawing", i == 0 ? current_name : others[i - 1].name}, {"layout", sheet_label(s)}});
  PublishBook book{current, std::move(others), std::move(sheet_lists), total, std::move(records), path};
  if (!keep) return write_publish_book(book, nullptr);
  keep->book = std::move(book);
  return Json();
}

// All sheets as pages of one PDF: asked by `single`, and always with other `drawings`.
std::expected<bool, CommandError> wants_one_file(const Json& args) {
  if (!args.is_object()) return false;
  // Naming `drawings` is enough, and `single` set to false does not undo it. The flag is still
  // checked, so a value that is not true or false is refused either way.
  bool single = args.contains("drawings");
  if (auto s = args.find("single"); s != args.end()) {
    if (!s->is_boolean()) return std::unexpected(publish_error("`single` must be true or false"));
    single = single || s->get<bool>();
  }
  return single;
}

// Works on the session's current drawing, which publish_with_page_setups may have swapped for a
// copy. With `keep` it only reads, and its answer is null.
HandlerResult publish_api(Session& session, const Json& args, PublishDeferral* keep) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto sheets = requested_sheets(*slot->drawing, args);
  if (!sheets) return std::unexpected(sheets.error());
  std::optional<std::string> path;
  const bool object = args.is_object();
  if (auto p = object ? args.find("path") : args.end(); object && p != args.end() && p->is_string()) path = p->get<std::string>();
  auto single = wants_one_file(args);
  if (!single) return std::unexpected(single.error());
  if (!*single) {
    if (auto c = check_count(sheets->size()); !c) return std::unexpected(c.error());
    if (!keep) return publish_each(session, *sheets, path);
    // Reads all plots before any is rendered, so an error in a later sheet shows up before the
    // first file is written.
    for (const Sheet& s : *sheets) {
      auto job = read_plot_job(session, sheet_plot_call(s, path));
      if (!job) return std::unexpected(sheet_failure(sheet_label(s), job.error()));
      keep->sheet_jobs.emplace_back(sheet_label(s), std::move(*job));
    }
    return Json();
  }
  return publish_one_file(slot->drawing, slot->title, *sheets, object ? args : Json::object(), path, keep);
}

// Finds a document by its id, as its place in the list may change or the document may be closed.
std::optional<std::size_t> slot_index(const Session& session, std::uint64_t id) {
  for (std::size_t i = 0; i < session.documents.size(); ++i)
    if (session.documents[i].id == id) return i;
  return std::nullopt;
}

// Named page setups given for this publish only: the sheets plot from a copy of the
// drawing that carries them, and the document gets its own drawing back afterwards,
// whatever the publish did.
HandlerResult publish_with_page_setups(Session& session, const Json& args, PublishDeferral* keep) {
  if (!args.is_object()) return publish_api(session, args, keep);
  const Json* one = nullptr;
  std::vector<std::pair<std::string, std::string>> each;  // in byte order of the sheet names
  // A null counts as not given, here and for `pageSetups`.
  if (auto it = args.find("pageSetup"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(publish_error("`pageSetup` must be a page setup name"));
    one = &*it;
  }
  if (auto it = args.find("pageSetups"); it != args.end() && !it->is_null()) {
    auto entries = publish_page_setups_arg(*it);
    if (!entries) return std::unexpected(entries.error());
    each = std::move(*entries);
  }
  // With no setups to apply the costly copy of the drawing is avoided.
  if (!one && each.empty()) return publish_api(session, args, keep);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::Drawing copy = doc::clone_document(*slot->drawing);
  if (one) {
    const std::string& name = one->get_ref<const std::string&>();
    const doc::PageSetup* setup = doc::page_setup_by_name(copy, name);
    if (!setup) return std::unexpected(publish_error(fmt::format("no page setup `{}`", name)));
    // `setup` points into the copy that the loop below changes, so its name is copied first. The
    // sheet names are collected beforehand for the same reason.
    const std::string stored = setup->name;
    std::vector<std::string> sheets;
    // A setup made for model space goes to model space alone, any other to every layout.
    if (setup->model) sheets.emplace_back("Model");
    else
      for (const doc::DrawingLayout& l : copy.layouts) sheets.push_back(l.name);
    for (const std::string& sheet : sheets)
      if (auto r = doc::apply_named_page_setup(copy, sheet, stored); !r)
        return std::unexpected(publish_error(r.error().message()));
  }
  // Applied after `pageSetup`, so a sheet that is named here ends up with its own setup and the
  // others keep the common one.
  for (const auto& [sheet, setup] : each)
    if (auto r = doc::apply_named_page_setup(copy, sheet, setup); !r)
      return std::unexpected(publish_error(fmt::format("{}: {}", sheet, r.error().message())));
  const std::uint64_t id = slot->id;
  // From here until put_back is destroyed the document shows the copy. A book gathered meanwhile
  // shares ownership of the copy and can be rendered after the document has its own drawing again.
  DrawingPtr own = std::exchange(slot->drawing, std::make_shared<const doc::Drawing>(std::move(copy)));
  struct PutBack {
    Session& session;
    std::uint64_t id;
    DrawingPtr own;
    // Runs on every way out, including an exception. It looks the document up by id and does
    // nothing if that document was closed in the meantime.
    ~PutBack() {
      if (auto i = slot_index(session, id)) session.documents[*i].drawing = std::move(own);
    }
  } put_back{session, id, std::move(own)};
  return publish_api(session, args, keep);
}

}  // namespace

// Goes by code points, so a letter of several bytes is kept whole and any other character becomes
// one underscore: "A/1: Plan" gives "A_1_ Plan".
std::string file_name_safe(std::string_view text) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(text, i);
    if (u_isalnum(static_cast<UChar32>(c)) || c == U' ' || c == U'-' || c == U'.' || c == U'_')
      safe.append(text.substr(start, i - start));
    else
      safe.push_back('_');
  }
  return safe;
}

// Puts the sheet's name into the file name: "/out/set.pdf" and sheet "A1" give "/out/set-A1.pdf".
// The last part always counts as a file name, so "/out/plans/" gives "/out/plans-A1.pdf" and not a
// file inside that folder.
std::string publish_sheet_path(std::string_view path, std::string_view sheet) {
  std::string trimmed(path);
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const fs::path p(trimmed);
  std::string last = p.filename().string();
  std::string name;
  if (!last.empty() && last != ".." && last != "." && last != "/") {
    // Only the last extension is cut. A dot at the very start belongs to the name, so ".set" stays
    // as it is.
    std::size_t dot = last.rfind('.');
    name = dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
  }
  // Stands in when the path has no usable last part, as with "/", "." or "..".
  if (name.empty()) name = "Drawing";
  const std::string file = fmt::format("{}-{}.pdf", name, file_name_safe(sheet));
  const fs::path dir = last.empty() || last == "/" ? fs::path() : p.parent_path();
  return join_path(dir, file);
}

HandlerResult publish_handler(Session& session, const Json& args) {
  // While the Block Editor is open, the sheets are those of the drawing outside the block.
  return run_on_host_drawing(session, [&](Session& s) { return publish_with_page_setups(s, args, nullptr); });
}

// What a run keeps between steps. It uses either the sheet members or the book members, never
// both, and `result` stays empty until the run has ended.
struct PublishRun::State {
  std::shared_ptr<io::PlotProgress> progress = std::make_shared<io::PlotProgress>();
  std::optional<HandlerResult> result;
  // One PDF a sheet: the call, the sheets left, the one rendering and what the done ones gave.
  Json call;
  std::vector<std::string> sheets;
  // The index of the sheet being plotted, which also equals the number of sheets done.
  std::size_t next = 0;
  std::unique_ptr<PlotRun> sheet_run;
  std::string sheet_label;
  Json records = Json::array();  // the files written are their `path`s
  // One PDF of all sheets: its job, started on a worker by the first step.
  std::function<HandlerResult()> book_job;
  std::future<HandlerResult> book;
};

PublishRun::PublishRun(std::unique_ptr<State> state) : state_(std::move(state)) {}

PublishRun::~PublishRun() {
  // A book or sheet still rendering stops at its next entity; the future waits for it.
  if (state_->book.valid() || state_->sheet_run) state_->progress->cancel();
}

// Only raises the flag. The run ends in a later step, which sees the flag and sets the result.
void PublishRun::cancel() { state_->progress->cancel(); }
// Relaxed order is enough here and for the total: the counts are for display, and no other data is
// read on the strength of them.
std::size_t PublishRun::done() const { return state_->progress->pages_done.load(std::memory_order_relaxed); }
std::size_t PublishRun::total() const { return state_->progress->pages.load(std::memory_order_relaxed); }
const std::optional<HandlerResult>& PublishRun::result() const { return state_->result; }

// Does one short piece of work and returns true while more is needed, false once result() is set.
// For two sheets it goes: start the first, look in until it is done, start the second, look in,
// finish. The tests run from work under way to work not yet begun, so a new sheet is started only
// when none is rendering.
bool PublishRun::step(Session& session) {
  State& st = *state_;
  if (st.result) return false;
  if (st.book_job) {
    try {
      // The exchange empties book_job, so the next step goes on to the future and does not start
      // the book twice. With launch::async the work gets its own thread, and a failure to start
      // one is thrown.
      st.book = std::async(std::launch::async, std::exchange(st.book_job, nullptr));
    } catch (const std::system_error&) {
      st.result = std::unexpected(publish_error("no thread could be started to write the PDF"));
      return false;
    }
    return true;
  }
  if (st.book.valid()) {
    // A wait of zero only asks whether the book is ready, so a step does not block the caller.
    if (st.book.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return true;
    st.result = st.book.get();
    return false;
  }
  // Undoes a stopped run by deleting the files its finished sheets wrote. The error code overload
  // keeps remove from throwing, and a file that is already gone does not matter.
  auto stopped = [&] {
    std::error_code ignored;
    for (const std::string& p : published_paths(st.records)) fs::remove(p, ignored);
    st.result = std::unexpected(publish_cancelled());
    return false;
  };
  if (st.sheet_run) {
    if (st.sheet_run->step(session)) return true;
    // The result is moved out before the run that owns it is destroyed.
    HandlerResult r = std::move(*st.sheet_run->result());
    st.sheet_run.reset();
    // A sheet that was written just as the run was stopped goes with the others.
    if (r) st.records.push_back(sheet_record(std::move(*r), st.sheet_label));
    if (st.progress->cancelled()) return stopped();
    if (!r) {
      // A failure, unlike a cancel, leaves the files of the earlier sheets in place.
      st.result = std::unexpected(sheet_failure(st.sheet_label, r.error()));
      return false;
    }
    st.progress->pages_done.store(++st.next, std::memory_order_relaxed);
    if (st.next < st.sheets.size()) return true;
    st.result = published_sheets(std::move(st.records), st.call.contains("path"));
    return false;
  }
  if (st.progress->cancelled()) return stopped();
  // The sheet is read from the session here and rendered on a worker, which the next
  // steps look in on.
  Json one = st.call;
  // The original call narrowed to one sheet, with path and page setups unchanged, goes through the
  // same reading as a whole publish. "Model" turns back into model space there.
  one["layouts"] = Json::array({st.sheets[st.next]});
  PublishDeferral deferred;
  auto r = run_on_host_drawing(session, [&](Session& s) { return publish_with_page_setups(s, one, &deferred); });
  // Guards the front() calls below, which need a job to be there.
  if (r && deferred.sheet_jobs.size() != 1) r = std::unexpected(publish_error("there are no sheets to publish"));
  if (!r) {
    st.result = std::unexpected(r.error());
    return false;
  }
  // The job shares the run's stop flag, so cancelling the run reaches the sheet being rendered.
  auto run = start_plot_job(deferred.sheet_jobs.front().second, st.progress->stop);
  if (!run) {
    st.result = std::unexpected(publish_error(run.error().text()));
    return false;
  }
  st.sheet_label = deferred.sheet_jobs.front().first;
  st.sheet_run = std::move(*run);
  return true;
}

// Checks the call and prepares a run without rendering anything. One PDF is read in full now, so
// later edits do not show in it. For separate files only the sheet names are fixed here, and each
// sheet is read from the session when its turn comes.
std::expected<std::unique_ptr<PublishRun>, CommandError> start_publish(Session& session, const Json& args) {
  auto state = std::make_unique<PublishRun::State>();
  // step sets `layouts` in this call, which requires an object, so anything else is replaced by an
  // empty one.
  state->call = args.is_object() ? args : Json::object();
  auto single = wants_one_file(state->call);
  if (!single) return std::unexpected(single.error());
  if (*single) {
    PublishDeferral deferred;
    auto r = run_on_host_drawing(
        session, [&](Session& s) { return publish_with_page_setups(s, state->call, &deferred); });
    if (!r) return std::unexpected(r.error());
    std::optional<PublishBook>& book = deferred.book;
    if (!book) return std::unexpected(publish_error("there are no sheets to publish"));
    state->progress->pages.store(book->total, std::memory_order_relaxed);
    // std::function needs a callable that can be copied, so the book sits behind a shared pointer
    // and copies of the job share it. The job also holds the progress and touches neither the
    // state nor the session.
    state->book_job = [book = std::make_shared<PublishBook>(std::move(*book)), progress = state->progress] {
      return write_publish_book(*book, progress);
    };
    return std::make_unique<PublishRun>(std::move(state));
  }
  // The names travel as a JSON array because the function given to run_on_host_drawing answers
  // with a HandlerResult.
  auto listed = run_on_host_drawing(session, [&](Session& s) -> HandlerResult {
    DocumentSlot* slot = s.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    auto sheets = requested_sheets(*slot->drawing, state->call);
    if (!sheets) return std::unexpected(sheets.error());
    if (auto c = check_count(sheets->size()); !c) return std::unexpected(c.error());
    Json labels = Json::array();
    for (const Sheet& sheet : *sheets) labels.push_back(sheet_label(sheet));
    return labels;
  });
  if (!listed) return std::unexpected(listed.error());
  for (const Json& label : *listed) state->sheets.push_back(label.get<std::string>());
  state->progress->pages.store(state->sheets.size(), std::memory_order_relaxed);
  return std::make_unique<PublishRun>(std::move(state));
}

}  // namespace quodra::engine
