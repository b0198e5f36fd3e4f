// The documents of the interface without a window: opening paths, background reads
// taken by a poll, the close flow's decisions with unsaved changes, and autosave with
// the recovery offered at the next start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "doc/drawing.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/files/autosave_files.h"
#include "engine/files/autosave_service.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/sample/bracket_sample.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/documents/document_services.h"
#include "ui/documents/documents.h"
#include "ui/control/interface_report.h"
#include "ui/documents/save_prompts.h"
#include "ui/look/translation.h"
#include "ui/settings/autosave_settings.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/files_for_tests.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The engine's hooks go in while the program's static objects are set up, before `main` runs a
// test. The comma expression drops the call's own result and yields true, so a namespace-scope
// constant can carry the call; nothing reads the constant, hence `maybe_unused`.
[[maybe_unused]] const bool hooks_installed = (engine::install_drawing_hooks(), true);

// Implements the host over a bare session, with commands run straight through the engine's handler
// on the calling thread. What the interface would do on screen is only recorded in fields, which
// the tests read back; `busy` and `saving` work the other way, set by a test to play a state the
// session is not in.
struct FakeHost : DocumentsHost {
  engine::Session s = engine::new_session();
  std::vector<std::string> history, recent;
  std::string status;
  // Ids in call order, for commands that came through `run_command` only. A test that calls
  // `engine::run_command_handler` itself leaves no trace here.
  std::vector<std::string> commands;
  bool busy = false, saving = false;
  // `close_now` serves both ways: `close_window_now` sets it and `close_confirmed` returns it, so
  // once a close was granted the next close request sees it as confirmed.
  bool close_retry = false, close_now = false;
  int held_drops = 0;

  engine::Session& session() override { return s; }
  std::expected<json, std::string> run_command(std::string_view id, const json& params) override {
    // Recorded before the command runs, so a failing or unknown id is listed as well.
    commands.push_back(std::string(id));
    auto r = engine::run_command_handler(s, id, params);
    if (!r) return std::unexpected(r.error().text());
    return std::move(*r);
  }
  // Writes both places, whereas `push_command_log` leaves the status alone. A test that checks
  // `status` as well as `history` can therefore tell which of the two was used.
  void report_message(const std::string& t) override {
    history.push_back(t);
    status = t;
  }
  void push_command_log(const std::string& t) override { history.push_back(t); }
  void set_status_message(const std::string& t) override { status = t; }
  std::vector<std::string>& recent_files() override { return recent; }
  // The base answer still counts, so a session that is really at work is reported as busy even
  // while the flag is false.
  bool work_running() override { return busy || DocumentsHost::work_running(); }
  bool background_save_running() const override { return saving; }
  void drop_held_input() override { ++held_drops; }
  void retry_close_later() override { close_retry = true; }
  void close_window_now() override { close_now = true; }
  bool close_confirmed() const override { return close_now; }

  // Returns the document's id, not its index, because indexes shift when documents close.
  std::uint64_t add(std::string title, std::optional<std::string> path = std::nullopt, bool modified = false) {
    const std::size_t i =
        engine::add_document(s, std::make_shared<doc::Drawing>(doc::new_drawing()), std::move(title), std::move(path));
    // An equal copy under a new pointer is enough to make the document count as changed; no entity
    // has to be edited. Other tests use the same step to make a saved drawing unsaved again.
    if (modified) s.documents[i].drawing = std::make_shared<doc::Drawing>(*s.documents[i].drawing);
    return s.documents[i].id;
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& d : s.documents) out.push_back(d.title);
    return out;
  }
};

// Encodes with the engine's own writer, so the files the tests open are ones its reader is meant
// to take. Returns the path as text, the form the opening functions expect.
std::string write_dxf_file(const fs::path& path, doc::Drawing d = doc::new_drawing()) {
  auto bytes = engine::write_drawing_file(d, path.string(), {});
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the path is returned. Binary mode keeps the encoded bytes unchanged.
  std::ofstream(path, std::ios::binary) << *bytes;
  return path.string();
}

// Waits (boundedly) until every read in the queue has finished.
std::vector<FinishedRead> take_all(PendingReads& queue) {
  std::vector<FinishedRead> all;
  // At most 2000 rounds with a 5 ms pause, so at least ten seconds of patience. When the limit is
  // reached the reads taken so far are returned, and the caller's check of the count fails instead
  // of the test hanging.
  for (int i = 0; i < 2000 && !queue.empty(); ++i) {
    for (FinishedRead& f : take_finished_reads(queue)) all.push_back(std::move(f));
    if (!queue.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return all;
}

// Each reader blocks on a gate this thread opens, so the test decides which read finishes first,
// without depending on thread speed.
TEST(BackgroundReads, FinishedReadsLeaveInQueueOrderAndRunningOnesStay) {
  PendingReads queue;
  EXPECT_TRUE(take_finished_reads(queue).empty());
  std::promise<void> release_a, release_b;
  // A plain future can only be moved. The shared form can be copied into the reader's lambda,
  // which keeps that lambda copyable too.
  auto gate_a = release_a.get_future().share(), gate_b = release_b.get_future().share();
  auto reader = [&](std::shared_future<void> gate) {
    return [gate](const std::string& path) -> ReadOutcome {
      gate.wait();
      return std::unexpected("read " + path);
    };
  };
  start_background_read(queue, "a.dxf", reader(gate_a));
  start_background_read(queue, "b.dxf", reader(gate_b));
  // Both readers are blocked here, so this call also shows that taking reads does not wait for
  // them: if it did, the test would stop for good, as the gates are opened further down by this
  // same thread.
  EXPECT_TRUE(take_finished_reads(queue).empty());
  EXPECT_EQ(queue.size(), 2u);
  // The later read is released first, to show that a finished read can leave from behind one still
  // running.
  release_b.set_value();
  std::vector<FinishedRead> got;
  // The worker needs a moment to hand over its outcome after the gate opens, so the poll repeats,
  // with at least four seconds of pauses before it gives up.
  for (int i = 0; i < 2000 && got.empty(); ++i) {
    got = take_finished_reads(queue);
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "b.dxf");
  EXPECT_EQ(got[0].outcome.error(), "read b.dxf");
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().path, "a.dxf");
  release_a.set_value();
  got = take_all(queue);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "a.dxf");

  // A worker that ends without an outcome still yields one.
  start_background_read(queue, "c.dxf", [](const std::string&) -> ReadOutcome { throw 1; });
  got = take_all(queue);
  ASSERT_EQ(got.size(), 1u);
  // The reader threw an int, which has no message to quote, so the outcome carries a fixed text
  // with the path in it.
  EXPECT_EQ(got[0].outcome.error(), "open: c.dxf: the file could not be read");
}

// The two readers put different words before the path, so each outcome's error text tells which
// reader produced it.
TEST(BackgroundReads, AnOpenWithTheDefaultReaderTakesTheReadAheadOfItsPath) {
  auto ahead = [](const std::string& path) -> ReadOutcome { return std::unexpected("ahead " + path); };
  auto own = [](const std::string& path) -> ReadOutcome { return std::unexpected("own " + path); };
  // The folder does not exist, so when this path is really read the outcome is an error that names
  // it.
  const std::string missing = "/nonexistent/quodra/b.dxf";
  // Three reads are started before any open asks for them. The one for c.dxf is passed over by the
  // open with its own reader, and the one for the missing path is still unclaimed when the reads
  // ahead are dropped.
  read_ahead("a.dxf", ahead);
  read_ahead(missing, ahead);
  read_ahead("c.dxf", ahead);
  PendingReads queue;
  start_background_read(queue, "c.dxf", own);  // a reader of its own reads for itself
  start_background_read(queue, "a.dxf");
  start_background_read(queue, "a.dxf");  // taken once only: this one reads the file
  std::vector<FinishedRead> got = take_all(queue);
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> texts;
  for (const FinishedRead& f : got) texts.push_back(f.outcome.error());
  // The reads finish in any order; the second open of a.dxf found no read ahead left.
  EXPECT_EQ(std::ranges::count(texts, "ahead a.dxf"), 1);
  EXPECT_EQ(std::ranges::count(texts, "own c.dxf"), 1);
  // The second open of a.dxf went to the file itself, which fails too, with a text that holds the
  // path but not the word "ahead". Exactly one such text means the read ahead was handed out once.
  EXPECT_EQ(std::ranges::count_if(texts, [](const std::string& t) {
              return t.find("a.dxf") != std::string::npos && !t.starts_with("ahead");
            }),
            1);
  // Once dropped, a read ahead serves no open.
  drop_reads_ahead();
  start_background_read(queue, missing);
  got = take_all(queue);
  ASSERT_EQ(got.size(), 1u);
  // The first check rules out the dropped read's outcome. The second shows that the path was
  // really tried, since the file's own error names it.
  EXPECT_NE(got[0].outcome.error(), "ahead " + missing);
  EXPECT_NE(got[0].outcome.error().find(missing), std::string::npos);
}

// Queues two good drawings with a bad one between them, asks for the first again, then polls as
// the frames would until the queue is empty.
TEST(OpenFiles, DrawingsOpenInTheBackgroundAndFailuresAreReported) {
  engine::TempDir dir;
  FakeHost host;
  Documents docs;
  const std::string a = write_dxf_file(dir.path / "a.dxf");
  const std::string damaged = (dir.path / "damaged.dwg").string();
  // The file starts like a DWG and holds nothing but zeros after that, so it is refused by the DWG
  // reader and not for its name; the failure checked below mentions DWG.
  std::ofstream(damaged, std::ios::binary) << "AC1032" << std::string(100, '\0');
  const std::string b = write_dxf_file(dir.path / "b.dxf");
  for (const std::string& p : {a, damaged, b}) open_path_in_app(docs, host, p);
  // No poll has run yet, and a read leaves `loaded_drawings` only through one. The first read of
  // this path is therefore still queued even if its thread has already finished, which makes the
  // refusal certain.
  open_path_in_app(docs, host, a);
  EXPECT_EQ(host.history.back(), a + " is already being opened.");
  EXPECT_EQ(docs.loaded_drawings.size(), 3u);
  for (int i = 0; i < 2000 && !docs.loaded_drawings.empty(); ++i) {
    add_loaded_drawings(docs, host);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The damaged drawing does not keep the others from opening. Each read is added when it
  // finishes, so the order of the two depends on which thread was faster.
  std::vector<std::string> titles = host.titles();
  std::ranges::sort(titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"a.dxf", "b.dxf"}));
  ASSERT_EQ(docs.open_failures.texts.size(), 1u);
  // Only a part of the text is compared: the command prefix and the format, not the reader's exact
  // reason.
  EXPECT_NE(docs.open_failures.texts[0].find("invalid parameters for `open`: DWG"), std::string::npos)
      << docs.open_failures.texts[0];
  EXPECT_EQ(host.history.back(), docs.open_failures.texts[0]);
  std::vector<std::string> recent = host.recent;
  std::ranges::sort(recent);
  EXPECT_EQ(recent, (std::vector<std::string>{a, b}));
  // Either drawing may have come in first, so its place is looked up. The other one is then made
  // current (with a.dxf at 1, `current` becomes 0), so that the switch below has a visible effect.
  const std::size_t index_of_a = host.titles()[0] == "a.dxf" ? 0 : 1;
  host.s.current = 1 - index_of_a;

  // An open drawing is switched to, also when named another way.
  host.history.clear();
  const std::string other_way = (dir.path / "sub" / ".." / "a.dxf").string();
  // The folder has to exist before the open: "sub/.." can be resolved on disk only when "sub" is
  // there, and the two spellings differ as text.
  fs::create_directories(dir.path / "sub");
  open_path_in_app(docs, host, other_way);
  EXPECT_EQ(host.s.current, index_of_a);
  EXPECT_EQ(host.status, other_way + " is already open.");
  // Switching to an open drawing starts no read.
  EXPECT_TRUE(docs.loaded_drawings.empty());
  // The recent list gets the path the document was opened under, not the spelling used for the
  // second request.
  EXPECT_EQ(host.recent.front(), a);
}

// A refused drawing's failure is the open's: a file it could not read is named, and bytes
// the reader refused are told in the reader's words.
TEST(OpenFiles, ARefusedDrawingIsToldWithTheReadersReason) {
  engine::TempDir dir;
  FakeHost host;
  Documents docs;
  const std::string whole = write_dxf_file(dir.path / "whole.dxf");
  std::string text;
  {
    std::ifstream in(whole, std::ios::binary);
    // Reads the whole file as bytes; the default-constructed second iterator marks the end. The
    // inner block closes the file once the text is held.
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string cut = (dir.path / "cut.dxf").string();
  // Keeps the text up to and including the line that holds ENTITIES, by finding the next line
  // break and adding one, then appends a group code 0. DXF comes in pairs of code line and value
  // line, so the reader meets the end where the value should follow.
  std::ofstream(cut, std::ios::binary) << text.substr(0, text.find('\n', text.find("ENTITIES")) + 1) << "  0\n";
  const std::string missing = (dir.path / "missing.dxf").string();
  // A release 14 file: no reading here takes that version.
  const std::string r14 = (dir.path / "plan-r14.dwg").string();
  std::ofstream(r14, std::ios::binary) << "AC1014" << std::string(400, '\0');
  for (const std::string& p : {cut, missing, r14}) open_path_in_app(docs, host, p);
  for (int i = 0; i < 2000 && !docs.loaded_drawings.empty(); ++i) {
    add_loaded_drawings(docs, host);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Three failures stay below the limit of eight kept texts, so none is merely counted in
  // `overflow`.
  ASSERT_EQ(docs.open_failures.texts.size(), 3u);
  // The reads end in any order, so each expected text is searched for in the list and not looked
  // up by position.
  EXPECT_TRUE(std::ranges::count(docs.open_failures.texts, "invalid parameters for `open`: unexpected end of file"));
  EXPECT_TRUE(std::ranges::count(docs.open_failures.texts,
                                 "invalid parameters for `open`: " + missing + ": No such file or directory"));
  // Start and end are checked separately, which leaves open what stands between the command prefix
  // and the reader's sentence.
  EXPECT_TRUE(std::ranges::any_of(docs.open_failures.texts, [&](const std::string& t) {
    return t.starts_with("invalid parameters for `open`: ") &&
           t.ends_with("reading DWG version AC1014 is not supported yet (Quodra reads DWG 2000, 2004, 2007, 2010, "
                       "2013 and 2018)");
  })) << docs.open_failures.texts.back();
}

// None of these files is looked at while it waits, so made-up paths will do. The extension is
// recognised in either case: "x.LSP" waits for consent as "x.lsp" does.
TEST(OpenFiles, AutolispFilesWaitOnceAndAtMostSixteen) {
  FakeHost host;
  Documents docs;
  open_path_in_app(docs, host, "/r/x.lsp");
  open_path_in_app(docs, host, "/r/./x.LSP");
  open_path_in_app(docs, host, "/r/x.lsp");
  EXPECT_EQ(docs.lisp_loads_waiting.size(), 2u);  // "x.LSP" is another name on this system
  // Two wait already, so fourteen more fill the list to exactly sixteen.
  for (int i = 0; i < 14; ++i) open_path_in_app(docs, host, "/r/f" + std::to_string(i) + ".lsp");
  EXPECT_EQ(docs.lisp_loads_waiting.size(), 16u);
  // Neither a file that starts waiting nor a repeated request writes a line; only the refusal
  // below does.
  EXPECT_TRUE(host.history.empty());
  open_path_in_app(docs, host, "/r/last.lsp");
  EXPECT_EQ(docs.lisp_loads_waiting.size(), 16u);
  EXPECT_EQ(host.history.back(), "/r/last.lsp was not loaded: too many LISP files are waiting for an answer.");
  // No LISP path, not even the refused one, was handed to the drawing reader.
  EXPECT_TRUE(docs.loaded_drawings.empty());
}

// Asks for a good file, a missing one and the good one again, then answers in turn. Answers go to
// the files in the order they were asked for, so the first falls on box.lsp and the second on
// missing.lsp.
TEST(OpenFiles, AutolispFilesLoadOnlyWhenTheUserAgrees) {
  FakeHost host;
  Documents docs;
  host.add("Drawing1");
  const engine::TempDir temp;
  const fs::path& dir = temp.path;
  const std::string file = (dir / "box.lsp").string();
  // The variable `loaded` shows later whether the file was really evaluated: it holds 7 only after
  // a load.
  std::ofstream(file) << "(defun c:box () 1) (setq loaded 7)";
  for (const std::string& p : {file, (dir / "missing.lsp").string(), file}) open_path_in_app(docs, host, p);
  // The third request named a file already waiting, so two remain.
  ASSERT_EQ(docs.lisp_loads_waiting.size(), 2u);

  answer_lisp_load(docs, host, false);
  EXPECT_EQ(host.history.back(), file + " was not loaded.");
  answer_lisp_load(docs, host, true);
  EXPECT_EQ(host.history.back(), "APPLOAD: can't read " + (dir / "missing.lsp").string());
  // The unreadable file is kept among the failed opens, and its text goes to the status as well as
  // the history.
  ASSERT_EQ(docs.open_failures.texts.size(), 1u);
  EXPECT_EQ(host.status, host.history.back());
  EXPECT_TRUE(docs.lisp_loads_waiting.empty());

  // A refusal is not remembered: once the file has left the waiting list it can be asked about
  // again.
  open_path_in_app(docs, host, file);
  answer_lisp_load(docs, host, true);
  EXPECT_EQ(host.commands.back(), "appload");
  // This line comes from the command itself, so it is in the session's own history and not in the
  // host's.
  EXPECT_EQ(host.s.history.back(), "box.lsp successfully loaded.");
  // Evaluating the symbol in the same session returns what the file assigned. The result gives the
  // value as text, hence "7" in quotes.
  auto value = host.run_command("lisp", json{{"code", "loaded"}});
  ASSERT_TRUE(value.has_value()) << value.error();
  EXPECT_EQ((*value)["value"], "7");
  answer_lisp_load(docs, host, true);  // nothing waits: nothing happens
  // The two are the `appload` for box.lsp and the `lisp` call just made. The missing file never
  // became a command, and the answer with nothing waiting added none.
  EXPECT_EQ(host.commands.size(), 2u);
}

TEST(OpenFiles, RecentFilesAndOpenResults) {
  std::vector<std::string> recent;
  // Ten pushes with room for nine leave 9 down to 1, with 0 pushed out. Pushing 5 again moves it
  // to the front without a second entry, so the length stays nine.
  for (int i = 0; i < 10; ++i) push_recent_file(recent, std::to_string(i));
  push_recent_file(recent, "5");
  EXPECT_EQ(recent, (std::vector<std::string>{"5", "9", "8", "7", "6", "4", "3", "2", "1"}));

  FakeHost host;
  Documents docs;
  // The texts of the first eight failures are kept and the last two only raise `overflow` to 2,
  // while the status still shows the newest, "bad 9".
  for (int i = 0; i < 10; ++i) report_open_result(docs, host, std::unexpected("bad " + std::to_string(i)));
  EXPECT_EQ(docs.open_failures.texts.size(), 8u);
  EXPECT_EQ(docs.open_failures.overflow, 2u);
  EXPECT_EQ(host.status, "bad 9");
  host.add("P", "/p/P.dxf");
  // The result names the document only by its index, so the recent path has to come from the open
  // document at 0. With several warnings, the status shows the first.
  report_open_result(docs, host, json{{"index", 0}, {"warnings", {"first", "second"}}});
  EXPECT_EQ(host.status, "first");
  EXPECT_EQ(host.recent.front(), "/p/P.dxf");
}

TEST(SamePath, TextComponentsOrCanonicalFile) {
  engine::TempDir dir;
  const std::string f = write_dxf_file(dir.path / "f.dxf");
  // The spelling with "." names the same existing file, so the two can be resolved to one
  // canonical path. That is why a real file is written for this test.
  EXPECT_TRUE(same_path_components(f, (dir.path / "." / "f.dxf").string()));
  // Nothing exists at these paths, so there is no file to resolve. A path's components ignore a
  // doubled separator, which makes the two equal without touching the disk.
  EXPECT_TRUE(same_path_components("/no/such/a//b", "/no/such/a/b"));
  EXPECT_FALSE(same_path_components("/no/such/a", "/no/such/b"));
  EXPECT_FALSE(same_path_components(f, (dir.path / "g.dxf").string()));
}

// Runs the same three drawings once for each answer: A and C unchanged, B changed. After DontSave
// the flow goes on through C and nothing is left; Cancel ends it, so C stays open although it has
// no changes.
TEST(CloseFlow, OnlyModifiedDocumentsAreAskedAbout) {
  struct Case {
    CloseAnswer answer;
    std::vector<std::string> left;
  };
  for (const Case& c : {Case{CloseAnswer::DontSave, {}}, Case{CloseAnswer::Cancel, {"B", "C"}}}) {
    FakeHost host;
    Documents docs;
    host.add("A");
    const std::uint64_t b = host.add("B", std::nullopt, true);
    host.add("C");
    host.s.current = 0;
    close_all_documents(docs, host);
    // A closed at once; the prompt asks about B, which became current.
    EXPECT_EQ(host.titles(), (std::vector<std::string>{"B", "C"}));
    ASSERT_TRUE(docs.close_flow);
    EXPECT_EQ(docs.close_flow->step, CloseFlow::Step::Asking);
    // The prompt holds B's id. Its index went from 1 to 0 when A closed, so an index stored at the
    // start would now name C.
    EXPECT_EQ(docs.close_flow->asking, b);
    ASSERT_NE(close_prompt_document(docs, host), nullptr);
    EXPECT_EQ(close_prompt_document(docs, host)->title, "B");
    EXPECT_EQ(host.s.current, 0u);
    // A second request while the flow runs is dropped.
    close_document(docs, host, 1);
    // C sits at index 1 and has no changes, so it would have closed at once had the request been
    // accepted. Two titles show that it was dropped.
    EXPECT_EQ(host.titles().size(), 2u);
    answer_close_prompt(docs, host, c.answer);
    EXPECT_EQ(host.titles(), c.left);
    EXPECT_FALSE(docs.close_flow);
    // Closing all drawings is not quitting: the flow was started without `exit_after`, so the
    // window is not told to close.
    EXPECT_FALSE(host.close_now);
  }
}

// This host writes no file in the background and cannot ask for a name, so each Save is settled
// within the answer call, with no polling between the steps.
TEST(CloseFlow, SaveFromThePromptClosesOnlyWhatWasSaved) {
  engine::TempDir dir;
  FakeHost host;
  Documents docs;
  // A real file behind the first drawing gives its save a path to write to.
  const std::string path = write_dxf_file(dir.path / "saved.dxf");
  host.add("saved.dxf", path, true);
  host.add("untitled", std::nullopt, true);
  close_all_documents(docs, host);
  answer_close_prompt(docs, host, CloseAnswer::Save);
  // The first was saved and closed; the second was asked about next.
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"untitled"}));
  ASSERT_TRUE(docs.close_flow);
  // This drawing has no path and the default host cannot ask for one, so the save fails and the
  // flow ends with the drawing still open.
  answer_close_prompt(docs, host, CloseAnswer::Save);
  EXPECT_FALSE(docs.close_flow);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"untitled"}));
  ASSERT_FALSE(host.history.empty());
  // The reason stands in brackets between the two checked parts and is left free, as it is the
  // save command's own text.
  EXPECT_TRUE(host.history.back().starts_with("untitled was not saved (")) << host.history.back();
  EXPECT_TRUE(host.history.back().ends_with("); it stays open.")) << host.history.back();

  // One document is open, so index 5 names none: a line is reported and nothing closes.
  close_document(docs, host, 5);
  EXPECT_EQ(host.history.back(), "Close: no drawing to close");
}

// A host that asks for a file name as the desktop does; the test gives the answer.
struct NamingHost : FakeHost {
  int questions = 0;
  // Stays true until the test clears it, which stands for the user finishing with the name
  // question, whether a name was given or not.
  bool asked = false;
  // The comma expression counts the question, marks it as open and returns the assigned value,
  // true, which tells the flow that the user could be asked.
  bool ask_save_as_name() override { return ++questions, asked = true; }
  bool save_as_name_asked() override { return asked; }
};

TEST(CloseFlow, SavingADrawingWithoutAFileWaitsForItsName) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "given up");
    // A fresh folder for each pass: first.dxf from the named pass would otherwise make the check
    // for the given-up pass wrong.
    engine::TempDir dir;
    NamingHost host;
    Documents docs;
    host.add("Drawing1", std::nullopt, true);
    host.add("clean");
    // Quitting: the untitled drawing is asked about first, the clean one waits its turn.
    EXPECT_TRUE(on_close_requested(docs, host));
    // Makes the other drawing current before the answer. The save works on the current drawing, so
    // the flow must switch back to Drawing1 before it asks for a name.
    switch_to_document(host, 1);
    answer_close_prompt(docs, host, CloseAnswer::Save);
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(host.s.current_document()->title, "Drawing1");
    ASSERT_TRUE(docs.close_flow);
    // The flow is still there but no longer asks about a drawing; it waits for a save, so there is
    // no close prompt to show.
    EXPECT_EQ(close_prompt_document(docs, host), nullptr);
    // Nothing goes on while the question is open.
    resume_close_after_save(docs, host);
    after_background_save(docs, host);
    ASSERT_TRUE(docs.close_flow);
    EXPECT_EQ(host.titles().size(), 2u);
    // Without a file there is nothing for a plain save to write to, so the flow went straight to
    // the name question and never tried `qsave`.
    EXPECT_TRUE(std::ranges::find(host.commands, "qsave") == host.commands.end());

    // The question is over. The flow has to find out from the drawing itself whether it was saved,
    // since nothing tells it so.
    host.asked = false;
    const std::string path = (dir.path / "first.dxf").string();
    if (named) {
      ASSERT_TRUE(host.run_command("saveas", json{{"path", path}}));
    }
    resume_close_after_save(docs, host);
    EXPECT_FALSE(docs.close_flow);
    EXPECT_EQ(fs::exists(path), named);
    if (named) {
      // With the name given, Drawing1 closes, the unchanged drawing follows without a question,
      // and the window closes because the flow began as a quit.
      EXPECT_TRUE(host.titles().empty());
      EXPECT_TRUE(host.close_now);
    } else {
      // Giving up the name ends the whole flow, so the unchanged drawing still in the queue stays
      // open too.
      EXPECT_EQ(host.titles(), (std::vector<std::string>{"Drawing1", "clean"}));
      EXPECT_FALSE(host.close_now);
      // No save was attempted, so there is no error to quote and the line has no reason in
      // brackets.
      EXPECT_EQ(host.history.back(), "Drawing1 was not saved; it stays open.");
    }
  }
}

// Uses the real application state and services instead of the fake host, to cover the way from a
// button or a typed line to the close flow.
TEST(CloseFlow, CloseAsTheUserAsksForItAsksAboutUnsavedChanges) {
  auto app = new_app_state(engine::new_session());
  install_document_services(*app, nullptr, std::nullopt);
  engine::new_drawing_document(app->session, true);
  // The circle gives the first drawing unsaved changes. The drawing made after it is unchanged and
  // current, so the first close takes that one.
  ASSERT_TRUE(engine::submit_typed_line(app->session, "CIRCLE 0,0 4"));
  engine::new_drawing_document(app->session, true);
  // A drawing without changes goes at once; one with changes stays while the prompt asks.
  start_command_from_ui(*app, "close");
  ASSERT_EQ(app->session.documents.size(), 1u);
  EXPECT_FALSE(app->services.close_flow_running(*app));
  EXPECT_EQ(ui_inspect_report(*app).get()["closePrompt"], nullptr);
  ASSERT_TRUE(submit_command_line(*app, "close"));
  EXPECT_EQ(app->session.documents.size(), 1u);
  EXPECT_TRUE(app->services.close_flow_running(*app));
  // A client sees which drawing the prompt asks about.
  EXPECT_EQ(ui_inspect_report(*app).get()["closePrompt"], app->session.documents[0].title);
  // The structured call is the flow's own and closes what it names.
  ASSERT_TRUE(run_command_from_ui(*app, "close", json{{"index", 0}}));
  // Called with an index, the command closes the drawing despite its unsaved changes and raises no
  // question of its own.
  EXPECT_TRUE(app->session.documents.empty());
}

TEST(CloseFlow, AWindowCloseRefusedWhileWorkRunsTakesBackTheTypedLine) {
  auto app = new_app_state(engine::new_session());
  install_document_services(*app, nullptr, std::nullopt);
  engine::new_drawing_document(app->session, true);
  // LINE now waits for its first point, so the session has a command running and the window may
  // not close yet.
  ASSERT_TRUE(engine::submit_typed_line(app->session, "LINE"));
  command_line_state(*app).line = "0,0";
  EXPECT_TRUE(app->services.on_close_requested(*app));
  // The refusal is remembered in the application state, so the close can be asked for again when
  // the command has ended.
  EXPECT_TRUE(app->close_retry);
  EXPECT_EQ(command_line_state(*app).line, "");
  EXPECT_TRUE(app->session.running.has_value());  // the command itself goes on
}

TEST(CloseFlow, TheBlockEditorAloneLeavesNothingUnsaved) {
  FakeHost host;
  Documents docs;
  host.add("A");
  {
    doc::Drawing& d = doc::drawing_make_mut(host.s.documents[0].drawing);
    auto b = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("door"));
    doc::store_upsert_entity(b->entities,
                             doc::Entity{*doc::take_handle(d), doc::default_common(), doc::Line{{0, 0, 0}, {1, 0, 0}}});
    d.blocks["door"] = b;
    // Marks the drawing as saved with the block in it. Without this step the block just added
    // would itself be an unsaved change and the first check below would fail.
    host.s.documents[0].saved_drawing = host.s.documents[0].drawing;
  }
  // Opening the editor changes nothing that a save would keep; the close goes at once.
  ASSERT_TRUE(engine::run_command_handler(host.s, "bedit", json{{"name", "door"}}));
  EXPECT_FALSE(document_has_unsaved_changes(host.s.documents[0]));
  // An edit of the block is unsaved, and so is the drawing after the block was saved
  // into it.
  ASSERT_TRUE(engine::submit_typed_line(host.s, "CIRCLE 0,0 4"));
  // The circle went into the block being edited, and the check must see it there before `bsave`
  // has carried it into the drawing.
  EXPECT_TRUE(document_has_unsaved_changes(host.s.documents[0]));
  ASSERT_TRUE(engine::run_command_handler(host.s, "bsave", json::object()));
  // `bsave` stores the block in the drawing, not in a file, so the document still has something to
  // save.
  EXPECT_TRUE(document_has_unsaved_changes(host.s.documents[0]));
  close_all_documents(docs, host);
  ASSERT_TRUE(docs.close_flow);
  EXPECT_EQ(docs.close_flow->step, CloseFlow::Step::Asking);
}

TEST(CloseFlow, WindowCloseWaitsForWorkAndAsksAboutUnsavedDrawings) {
  FakeHost host;
  Documents docs;
  host.add("clean");
  // False lets the window close and leaves the documents as they are: "clean" is still open for
  // the next part of the test.
  EXPECT_FALSE(on_close_requested(docs, host));  // nothing unsaved: close without asking

  host.add("dirty", std::nullopt, true);
  host.busy = true;
  EXPECT_TRUE(on_close_requested(docs, host));
  EXPECT_TRUE(host.close_retry);  // the frame asks again once the work has ended
  // A request refused because of work starts no flow and closes nothing; it only asks for another
  // try.
  EXPECT_FALSE(docs.close_flow);
  host.busy = false;
  EXPECT_TRUE(on_close_requested(docs, host));
  ASSERT_TRUE(docs.close_flow);
  EXPECT_TRUE(docs.close_flow->exit_after);
  // This time the flow runs: the unchanged drawing closes without a question and the changed one
  // is left for the prompt.
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"dirty"}));
  answer_close_prompt(docs, host, CloseAnswer::DontSave);
  EXPECT_TRUE(host.close_now);
  EXPECT_TRUE(host.titles().empty());
  // The close was granted before, and the host now reports it as confirmed, so the request passes
  // without starting the flow again.
  EXPECT_FALSE(on_close_requested(docs, host));
}

TEST(CloseFlow, WindowCloseWaitsForALispRunGoingOnOverFrames) {
  FakeHost host;
  Documents docs;
  host.add("clean");
  // In interactive mode the endless loop hands control back after a while, which `lisp_yielded`
  // shows. That is what lets the test go on while the evaluation is still unfinished.
  host.s.interactive = true;
  (void)engine::submit_typed_line(host.s, "(while t)");
  ASSERT_TRUE(host.s.lisp_yielded);
  // Refused while the run goes on, and the run is not cut off by it.
  EXPECT_TRUE(on_close_requested(docs, host));
  // `busy` was never set here, so the refusal comes from the session's own state through the base
  // class's `work_running`.
  EXPECT_TRUE(host.close_retry);
  EXPECT_TRUE(host.s.lisp_running);
  // A cancelled evaluation would leave this line in the session's history, so a count of zero
  // shows that the close request did not stop the loop.
  EXPECT_EQ(std::ranges::count(host.s.history, "; error: Function cancelled"), 0);
  EXPECT_TRUE(on_close_requested(docs, host));
  EXPECT_TRUE(host.s.lisp_running);
  // Once the user stopped it, the retried close goes ahead.
  engine::handle_escape(host.s);
  ASSERT_FALSE(host.s.lisp_running);
  EXPECT_FALSE(on_close_requested(docs, host));
}

TEST(CloseFlow, ARequestDuringABackgroundSaveRunsWhenItEnds) {
  FakeHost host;
  Documents docs;
  const std::uint64_t a = host.add("A");
  const std::uint64_t b = host.add("B");
  host.saving = true;
  // With a save running the request is stored in `deferred_close` and no flow starts, although A
  // has no changes and could close at once.
  request_close(docs, host, {a});
  request_close(docs, host, {b});  // only the first is kept
  EXPECT_EQ(host.titles().size(), 2u);
  EXPECT_FALSE(docs.close_flow);
  // The save has to count as ended before the next call, as a request made while one runs is put
  // off.
  host.saving = false;
  after_background_save(docs, host);
  // Only A closed. The second request was dropped and not added to the first, so B stays open.
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(docs.deferred_close);
}

// A host whose saves go through the background save, as the desktop's do.
struct SavingHost : FakeHost {
  // The host owns the state, because its own overrides have to look into it; the tests pass
  // `host.docs` wherever a `Documents` is needed.
  Documents docs;
  std::vector<std::string> failures;
  // Answers from the real save, so the inherited `saving` flag has no effect on this host.
  bool background_save_running() const override { return docs.running_save.has_value(); }
  std::expected<json, std::string> save_drawing(std::string_view id, const json& params) override {
    // Done becomes a null result, which means that the save has started or that the save-loss
    // prompt holds it, never that the file is written. Failed passes its error on, and the
    // remaining kind means the save has to run here at once.
    UiCommandResult started = ui_save_drawing(docs, *this, id, params);
    if (started.kind == UiCommandResult::Kind::Done) return json();
    if (started.kind == UiCommandResult::Kind::Failed) return std::unexpected(started.error);
    return run_save_command(*this, id, params);
  }
  void note_save_failure(std::string_view, const std::string& message) override { failures.push_back(message); }
  // Polls as the frames do until the save has ended (at most a minute).
  void finish_save() {
    for (int i = 0; i < 60000 && docs.running_save; ++i) {
      // The save command runs inside this call, on the test's thread, once the worker has the
      // bytes ready. Until then the call leaves `running_save` set.
      poll_ui_save(docs, *this);
      if (docs.running_save) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal check may stand here because the function returns nothing. It leaves only this
    // function, so the calling test goes on with its own checks.
    ASSERT_FALSE(docs.running_save) << "the save did not end";
  }
};

using testing::slurp;

TEST(UiSave, SaveAsWritesInTheBackgroundAndASecondSaveIsRefused) {
  engine::TempDir dir;
  SavingHost host;
  host.add("plan", std::nullopt, true);
  // Holds the drawing as it was when the save began, to encode it again afterwards and compare the
  // bytes with the file.
  const engine::DrawingPtr snapshot = host.s.current_document()->drawing;
  const std::string path = (dir.path / "plan.dxf").string();
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", path}}), json());
  // Certain even when the worker is already done, since `running_save` is cleared only by a poll
  // and none has run yet. The same holds for the refusal of the second save.
  EXPECT_TRUE(host.background_save_running());
  auto second = host.save_drawing("qsave", json::object());
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "A save is still running.");
  host.finish_save();
  // The command ran once the bytes were ready, with them: the file and the document agree.
  EXPECT_EQ(host.commands, (std::vector<std::string>{"saveas"}));
  EXPECT_EQ(slurp(path), *engine::write_drawing_file(*snapshot, path, {}));
  EXPECT_EQ(host.s.current_document()->path, path);
  EXPECT_FALSE(host.s.current_document()->modified());
  // The bytes prepared for the command must not outlive it, or a later save could find those of an
  // earlier state.
  EXPECT_FALSE(host.s.prepared_save.has_value());
  EXPECT_TRUE(host.failures.empty());
  EXPECT_EQ(host.recent, (std::vector<std::string>{path}));

  // Saved again: the same bytes.
  const std::string first = slurp(path);
  // A new pointer to the same content makes the document unsaved again, so the next save has equal
  // content to write and should give equal bytes.
  host.s.documents[0].drawing = std::make_shared<doc::Drawing>(*snapshot);
  ASSERT_EQ(host.save_drawing("qsave", json::object()), json());
  host.finish_save();
  EXPECT_EQ(slurp(path), first);
}

TEST(UiSave, SavesThatRunAtOnceOrNotAtAll) {
  engine::TempDir dir;
  SavingHost host;
  const std::uint64_t a = host.add("a", std::nullopt, true);
  host.add("b", std::nullopt, true);
  const std::string a_path = (dir.path / "a.dxf").string(), b_path = (dir.path / "b.dxf").string();

  // A command at work: the save runs at once through the command.
  host.busy = true;
  // The save is over when this returns, file and recent entry included, so no poll is needed. It
  // writes "b", which was added last and is current.
  ASSERT_TRUE(host.save_drawing("saveas", json{{"path", b_path}}).has_value());
  EXPECT_FALSE(host.background_save_running());
  EXPECT_TRUE(fs::exists(b_path));
  EXPECT_EQ(host.recent, (std::vector<std::string>{b_path}));
  host.busy = false;
  // Nothing to encode ahead (no file name yet): the command answers itself.
  switch_to_document(host, 0);
  // The failure is the command's own: the background path declined the save, and the host then ran
  // it directly.
  EXPECT_FALSE(host.save_drawing("qsave", json::object()).has_value());
  EXPECT_FALSE(host.background_save_running());

  // The drawing closes while its file is written: nothing is saved, and the user is told.
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", a_path}}), json());
  host.run_command("close", json{{"index", 0}});
  // Looks for the id, since "b" has moved to index 0.
  ASSERT_TRUE(std::ranges::none_of(host.s.documents, [&](const auto& d) { return d.id == a; }));
  host.finish_save();
  EXPECT_EQ(host.history.back(), "a.dxf was not saved: the drawing is no longer open.");
  // The target file is written by the save command and not by the worker. The command never ran,
  // so not even a partial file is left.
  EXPECT_FALSE(fs::exists(a_path));

  // A failed write is kept for the user.
  const std::string nowhere = (dir.path / "missing" / "b.dxf").string();
  // Starts normally, because encoding needs no folder. The missing folder shows only when the
  // command writes the file, so the failure arrives through the poll.
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", nowhere}}), json());
  host.finish_save();
  ASSERT_EQ(host.failures.size(), 1u);
  EXPECT_TRUE(host.failures[0].starts_with("Couldn't save " + nowhere + ": its folder doesn't exist"))
      << host.failures[0];
  // Only the saves that wrote their file are recent drawings.
  EXPECT_EQ(host.recent, (std::vector<std::string>{b_path}));
}

TEST(UiSave, SaveFromTheClosePromptAwaitsTheBackgroundSaveAndItsOutcome) {
  engine::TempDir dir;
  SavingHost host;
  const std::string path = write_dxf_file(dir.path / "saved.dxf");
  host.add("saved.dxf", path, true);
  close_all_documents(host.docs, host);
  answer_close_prompt(host.docs, host, CloseAnswer::Save);
  ASSERT_TRUE(host.docs.close_flow);
  EXPECT_EQ(host.titles().size(), 1u);  // still open while its file is written
  host.finish_save();
  // Ending the save does not move the flow by itself. This call, made after it, closes the drawing
  // that was waiting.
  after_background_save(host.docs, host);
  EXPECT_TRUE(host.titles().empty());
  EXPECT_FALSE(host.docs.close_flow);

  // A background save that fails: the closing ends, and its line gives the save's error.
  const std::string nowhere = (dir.path / "missing" / "plan.dxf").string();
  // A path in a folder that does not exist lets the save start and then fail, this time with the
  // close flow waiting for it.
  host.add("plan.dxf", nowhere, true);
  close_all_documents(host.docs, host);
  answer_close_prompt(host.docs, host, CloseAnswer::Save);
  ASSERT_TRUE(host.background_save_running());
  host.finish_save();
  after_background_save(host.docs, host);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"plan.dxf"}));
  EXPECT_FALSE(host.docs.close_flow);
  ASSERT_EQ(host.failures.size(), 1u);
  // The reason in brackets is the same text the host was given for the user, kept by the flow
  // until its closing line.
  EXPECT_EQ(host.history.back(), "plan.dxf was not saved (" + host.failures[0] + "); it stays open.");
  EXPECT_TRUE(host.failures[0].starts_with("Couldn't save " + nowhere)) << host.failures[0];
}

// A save as DWG of a drawing with a solid the DWG writer can't keep (no modeler text).
struct LossHost : SavingHost {
  bool save_loss_prompt_pending() const override { return docs.save_loss_prompt.has_value(); }
  std::uint64_t add_with_solid(std::string title, std::optional<std::string> path) {
    const std::uint64_t id = add(std::move(title), std::move(path), true);
    // Relies on `add` having made the new document the current one.
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    // Pairs of DXF group code and value: the subclass markers are there but no modeler text, which
    // leaves the DWG writer nothing to build the solid from.
    const doc::Unknown solid{"3DSOLID", {{100, "AcDbModelerGeometry"}, {70, "1"}, {100, "AcDb3dSolid"}}};
    // An EXPECT and not an ASSERT, because this function returns a value and a fatal check needs
    // one that returns nothing.
    EXPECT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), solid));
    return id;
  }
};

TEST(UiSave, ASaveThatWouldLoseObjectsAsksFirstAndOnceAgreedGoesAhead) {
  engine::TempDir dir;
  LossHost host;
  const std::string path = (dir.path / "plan.dwg").string();
  const std::uint64_t id = host.add_with_solid("plan.dwg", path);

  // The null result here means that the prompt took the save over; the next line confirms that no
  // worker was started.
  ASSERT_EQ(host.save_drawing("qsave", json::object()), json());
  EXPECT_FALSE(host.background_save_running());
  ASSERT_TRUE(host.docs.save_loss_prompt);
  EXPECT_EQ(host.docs.save_loss_prompt->path, path);
  EXPECT_EQ(host.docs.save_loss_prompt->document, id);
  EXPECT_EQ(host.docs.save_loss_prompt->lost_objects, (std::map<std::string, std::uint64_t>{{"3DSOLID", 1}}));
  // Empty parameters mark the held save as a plain one, so agreeing runs `qsave` again and not
  // `saveas`.
  EXPECT_FALSE(host.docs.save_loss_prompt->params);
  EXPECT_FALSE(fs::exists(path));

  // Save Anyway runs the held save; the same save later asks no more.
  answer_save_loss_prompt(host.docs, host, RowAnswer::SaveAnyway);
  EXPECT_FALSE(host.docs.save_loss_prompt);
  host.finish_save();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(host.s.current_document()->modified());
  // Makes the drawing unsaved again with the same content. Path, document and counts all match the
  // loss agreed to, so the next save raises no prompt.
  host.s.documents[0].drawing = std::make_shared<doc::Drawing>(*host.s.documents[0].drawing);
  ASSERT_EQ(host.save_drawing("qsave", json::object()), json());
  EXPECT_FALSE(host.docs.save_loss_prompt);
  host.finish_save();

  // Another file asks again; Cancel writes nothing and says so.
  const std::string other = (dir.path / "other.dwg").string();
  // The agreement covers plan.dwg only. `same_loss` compares the path, so the same solid lost in
  // another file has to be asked about again.
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", other}, {"version", "2000"}}), json());
  ASSERT_TRUE(host.docs.save_loss_prompt && host.docs.save_loss_prompt->params);
  // The prompt keeps every parameter, so a save that goes ahead after the question would still use
  // the chosen version.
  EXPECT_EQ(*host.docs.save_loss_prompt->params, (json{{"path", other}, {"version", "2000"}}));
  answer_save_loss_prompt(host.docs, host, RowAnswer::Cancel);
  EXPECT_EQ(host.history.back(), "Save cancelled: " + other + " was not changed.");
  EXPECT_FALSE(host.background_save_running());
  EXPECT_FALSE(fs::exists(other));
  {
    // The notice speaks the interface's language.
    ScopedInterfaceLanguage german("de");
    // The same save asks again, as Cancel records no agreement.
    ASSERT_EQ(host.save_drawing("saveas", json{{"path", other}, {"version", "2000"}}), json());
    answer_save_loss_prompt(host.docs, host, RowAnswer::Cancel);
    EXPECT_EQ(host.history.back(), "Speichern abgebrochen: " + other + " wurde nicht geändert.");
  }

  // Save As asks for another file; DXF keeps the solid and asks nothing.
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", other}}), json());
  // Cleared so that the list below shows only what the Save As answer sets off.
  host.commands.clear();
  answer_save_loss_prompt(host.docs, host, RowAnswer::SaveAs);
  // The answer only starts the interface's own command; the held save is not run. The host records
  // the id before running it, so the check does not depend on how the engine answers.
  EXPECT_EQ(host.commands, (std::vector<std::string>{"ui.saveas"}));
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", (dir.path / "plan.dxf").string()}}), json());
  EXPECT_FALSE(host.docs.save_loss_prompt);
  host.finish_save();
}

TEST(UiSave, SavingOverAFileWithRecordsLeftOutAsksFirst) {
  engine::TempDir dir;
  LossHost host;
  // A VERTEX with no polyline before it is a record the reader leaves out.
  const fs::path file = dir.path / "stray.dxf";
  {
    std::ofstream out(file);
    // Codes and values alternate, one to a line: a VERTEX at 1,2,0 with no polyline before it,
    // then a LINE from 0,0,0 to 5,5,0. The line is valid, so the file opens with one record
    // missing and not as a failure.
    out << "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n30\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n0\nENDSEC\n0\nEOF\n";
  }
  const std::string path = file.string();
  // Opened through the command and not added by hand, so that the document carries the reader's
  // count of records left out.
  ASSERT_TRUE(host.run_command("open", json{{"path", path}}));
  ASSERT_EQ(host.save_drawing("qsave", json::object()), json());
  ASSERT_TRUE(host.docs.save_loss_prompt);
  EXPECT_EQ(host.docs.save_loss_prompt->records_left_out, 1u);
  // The two kinds of loss are counted apart: DXF can hold the line that was read, so only the
  // record missing from the file raises the prompt.
  EXPECT_TRUE(host.docs.save_loss_prompt->lost_objects.empty());
  answer_save_loss_prompt(host.docs, host, RowAnswer::Cancel);
  // Another file never held the records: nothing is lost there.
  ASSERT_EQ(host.save_drawing("saveas", json{{"path", (dir.path / "copy.dxf").string()}}), json());
  EXPECT_FALSE(host.docs.save_loss_prompt);
  // Waits for the worker, so that the save has ended before the temporary folder goes away with
  // the test.
  host.finish_save();
}

TEST(UiSave, ALossPromptWhoseDrawingClosedEndsCancelled) {
  engine::TempDir dir;
  LossHost host;
  const std::string path = (dir.path / "plan.dwg").string();
  host.add_with_solid("plan.dwg", path);
  ASSERT_EQ(host.save_drawing("qsave", json::object()), json());
  // Closes the drawing through the command while the prompt still waits, leaving the prompt with
  // an id that names no open document.
  host.run_command("close", json{{"index", 0}});
  answer_save_loss_prompt(host.docs, host, RowAnswer::SaveAnyway);
  EXPECT_EQ(host.history.back(), "Save cancelled: " + path + " was not changed.");
  EXPECT_FALSE(host.background_save_running());
  // Although the answer was Save Anyway, no agreement is kept for a drawing that is gone.
  EXPECT_FALSE(host.docs.confirmed_loss);
}

TEST(UiSave, ClosingWaitsForTheLossPromptAndItsCancelKeepsTheDrawing) {
  engine::TempDir dir;
  LossHost host;
  host.add_with_solid("plan.dwg", (dir.path / "plan.dwg").string());
  close_all_documents(host.docs, host);
  answer_close_prompt(host.docs, host, CloseAnswer::Save);
  ASSERT_TRUE(host.docs.close_flow && host.docs.save_loss_prompt);
  // Does nothing while the prompt is open: the save is neither done nor refused yet, so the
  // drawing must stay in the flow.
  resume_close_after_save(host.docs, host);
  EXPECT_EQ(host.titles().size(), 1u);
  answer_save_loss_prompt(host.docs, host, RowAnswer::Cancel);
  // The prompt is gone and the drawing still unsaved, so the same call now ends the flow. A cancel
  // is not an error, hence the line without a reason in brackets.
  resume_close_after_save(host.docs, host);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"plan.dwg"}));
  EXPECT_FALSE(host.docs.close_flow);
  EXPECT_EQ(host.history.back(), "plan.dwg was not saved; it stays open.");
}

struct AutosaveFolder {
  engine::TempDir dir;
  // The autosave settings are shared by the whole process. These members are initialised before
  // the constructor's body runs, so they hold the earlier values when the path is cleared there.
  std::string saved_path = engine::save_file_path();
  std::uint32_t saved_minutes = engine::save_time_minutes();
  // An empty path makes `start_autosave_service` take the default folder a test passes, which lies
  // in the temporary one.
  AutosaveFolder() { engine::set_save_file_path(""); }
  ~AutosaveFolder() {
    engine::set_save_file_path(saved_path);
    engine::set_save_time_minutes(saved_minutes);
  }
};

TEST(Autosave, FolderSettingAndSchedule) {
  AutosaveFolder f;
  Documents docs;
  std::unique_ptr<engine::Autosaver> service;
  start_autosave_service(docs, service, f.dir.path / "autosave");
  EXPECT_EQ(engine::save_file_path(), (f.dir.path / "autosave").string());
  // The default folder serves the autosave but is not pinned into the store.
  EXPECT_EQ(json::parse(autosave_settings_text())["saveFilePath"], "");
  ASSERT_TRUE(service);
  EXPECT_TRUE(docs.recovery_offers.empty());
  // Without a service there is no folder to list, so the call returns zero and changes nothing.
  EXPECT_EQ(refresh_recovery_list(docs, nullptr), 0u);
  // A folder chosen earlier stays.
  Documents again;
  std::unique_ptr<engine::Autosaver> other;
  start_autosave_service(again, other, f.dir.path / "elsewhere");
  EXPECT_EQ(engine::save_file_path(), (f.dir.path / "autosave").string());
  // A folder the user chose is stored as it stands.
  engine::set_save_file_path((f.dir.path / "mine").string());
  EXPECT_EQ(json::parse(autosave_settings_text())["saveFilePath"], (f.dir.path / "mine").string());
  // Set back to the folder the service was started with before its schedule is tested.
  engine::set_save_file_path((f.dir.path / "autosave").string());

  // The frame's periodic step: nothing due until a drawing changes, then SAVETIME after.
  FakeHost host;
  engine::set_save_time_minutes(1);
  EXPECT_FALSE(engine::autosave_tick(*service, host.s.documents));
  host.add("Plan", std::nullopt, true);
  // The first step that sees the changed drawing starts its delay and returns the time left. With
  // one minute set that is just under 60 seconds; the lower bound of 55 leaves room for a slow
  // machine.
  auto delay = engine::autosave_tick(*service, host.s.documents);
  ASSERT_TRUE(delay);
  EXPECT_GT(*delay, std::chrono::seconds(55));
  EXPECT_LE(*delay, std::chrono::seconds(60));
  // Zero minutes turns autosave off, so nothing is due even though the drawing is still changed.
  engine::set_save_time_minutes(0);
  EXPECT_FALSE(engine::autosave_tick(*service, host.s.documents));
}

TEST(Autosave, AKilledRunsCopyIsOfferedAndOpensWithItsContent) {
  AutosaveFolder f;
  const fs::path folder = f.dir.path / "autosave";
  // Declared outside the first run's block, as the count is compared with the drawing recovered in
  // the second.
  std::uint64_t entities = 0;
  {
    // The first run: an unsaved drawing is autosaved, then the run ends without its
    // exit step, as a killed program does.
    FakeHost host;
    Documents docs;
    std::unique_ptr<engine::Autosaver> service;
    start_autosave_service(docs, service, folder);
    const std::string path = write_dxf_file(f.dir.path / "Plan.dxf", engine::build_bracket_sample());
    ASSERT_TRUE(host.run_command("open", json{{"path", path}}));
    engine::DocumentSlot& d = host.s.documents[0];
    d.drawing = std::make_shared<doc::Drawing>(*d.drawing);  // an unsaved edit
    entities = d.drawing->model.count();
    ASSERT_GT(entities, 0u);
    // The fault step writes at once, without waiting for SAVETIME. One document is open and
    // changed, so one copy is written.
    EXPECT_EQ(engine::autosave_on_fault(*service, host.s.documents), 1u);
    service->locks.clear();  // the kernel lets go of a dead process's locks
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the next run's tag differs
  // An older run's copy beside it, to be discarded.
  const fs::path old = folder / engine::autosave_file_name("Old", "4000000-1", 7);
  std::ofstream(old) << "0\nEOF\n";
  FakeHost host;
  Documents docs;
  std::unique_ptr<engine::Autosaver> service;
  start_autosave_service(docs, service, folder);
  ASSERT_EQ(docs.recovery_offers.size(), 2u);
  // The order of the offers is not assumed; the old copy is found by its drawing's name.
  const std::size_t old_at = docs.recovery_offers[0].drawing == "Old" ? 0 : 1;
  discard_recovery_entry(docs, old_at);
  EXPECT_FALSE(fs::exists(old));
  ASSERT_EQ(docs.recovery_offers.size(), 1u);
  EXPECT_EQ(docs.recovery_offers[0].drawing, "Plan.dxf");
  // Only index 0 is left, so 3 is refused with an error and the remaining offer is untouched.
  EXPECT_EQ(open_recovery_entry(docs, host, service.get(), 3).error(), "no such recovery file");
  ASSERT_TRUE(open_recovery_entry(docs, host, service.get(), 0));
  EXPECT_TRUE(docs.recovery_offers.empty());
  ASSERT_EQ(host.s.documents.size(), 1u);
  const engine::DocumentSlot& d = host.s.documents[0];
  EXPECT_EQ(d.title, "Plan.dxf");
  // The recovered drawing has its title but no path, so a plain save cannot write over Plan.dxf by
  // itself.
  EXPECT_FALSE(d.path);
  EXPECT_EQ(d.drawing->model.count(), entities);
  // The reopened copy is this run's autosave file now, so it is offered no more.
  EXPECT_EQ(refresh_recovery_list(docs, service.get()), 0u);
}

TEST(Autosave, LaterKeepsTheCopiesAndAFailedOpenKeepsItsOffer) {
  AutosaveFolder f;
  const fs::path folder = f.dir.path / "autosave";
  // The copies are put in place before the service starts, so the folder has to be made here.
  fs::create_directories(folder);
  const fs::path gone = folder / engine::autosave_file_name("Gone", "4000000-1", 7);
  const fs::path kept = folder / engine::autosave_file_name("Kept", "4000000-1", 8);
  std::ofstream(gone) << "0\nEOF\n";
  std::ofstream(kept) << "0\nEOF\n";
  FakeHost host;
  Documents docs;
  std::unique_ptr<engine::Autosaver> service;
  start_autosave_service(docs, service, folder);
  ASSERT_EQ(docs.recovery_offers.size(), 2u);
  const std::size_t gone_at = docs.recovery_offers[0].drawing == "Gone" ? 0 : 1;
  // The file disappears after it was listed, so the offer points at nothing when it is opened.
  fs::remove(gone);
  EXPECT_FALSE(open_recovery_entry(docs, host, service.get(), gone_at));
  // A failed open removes neither offer, and it adds no document.
  EXPECT_EQ(docs.recovery_offers.size(), 2u);
  EXPECT_TRUE(host.s.documents.empty());
  // Discarding clears a confirmation that waited; Later drops the list, not the files.
  docs.recovery_confirm = docs.recovery_offers[gone_at].path;
  // Works although the file is already gone: the offer is dropped, and the confirmation that named
  // its path goes with it.
  discard_recovery_entry(docs, gone_at);
  EXPECT_FALSE(docs.recovery_confirm);
  docs.recovery_confirm = docs.recovery_offers[0].path;
  dismiss_recovery_offers(docs);
  EXPECT_TRUE(docs.recovery_offers.empty());
  EXPECT_FALSE(docs.recovery_confirm);
  EXPECT_TRUE(fs::exists(kept));
  // Listing the folder again brings back the copy that Later had only hidden; the one whose file
  // was removed does not return.
  EXPECT_EQ(refresh_recovery_list(docs, service.get()), 1u);
}

}  // namespace
}  // namespace quodra::ui
