// Autosave names and locks, the service's writes, and recovery after a real crash: a
// forked child edits, autosaves and is killed; the next run is offered its drawing.
#include "engine/files/autosave_service.h"

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/audit_commands.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/autosave_files.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

void add_line(Session& s, double x) {
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {x, 1, 0}});
}

// A session with one new drawing whose autosaves go into `dir` every ten minutes.
Session session_saving_into(const TempDir& dir) {
  install_drawing_hooks();
  set_save_file_path(dir.path.string());
  set_save_time_minutes(10);
  Session s = new_session();
  new_drawing_document(s, true);
  return s;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AutosaveFiles, NamesRoundTrip) {
  EXPECT_EQ(autosave_file_name("Plan A", "4242-12d687", 3), "Plan A_4242-12d687_3.sv$");
  EXPECT_EQ(autosave_file_name(" a/b\\c:d*e?f\"g<h>i|j. ", "1-a", 1), "a-b-c-d-e-f-g-h-i-j_1-a_1.sv$");
  EXPECT_EQ(autosave_file_name(" . ", "1-a", 1), "Drawing_1-a_1.sv$");
  EXPECT_EQ(autosave_file_name(std::string(200, 'x'), "1-a", 1), std::string(80, 'x') + "_1-a_1.sv$");
  EXPECT_EQ(parse_autosave_file_name("Plan A_4242-12d687_3.sv$"), (AutosaveNameParts{"Plan A", "4242-12d687", 3}));
  EXPECT_EQ(parse_autosave_file_name("my_plan_1-ff_+7.sv$"), (AutosaveNameParts{"my_plan", "1-ff", 7}));
  for (const char* bad : {"_1-a_1.sv$", "x_1-A_1.sv$", "x_12345678901-a_1.sv$", "x_1-a_.sv$", "x_1-a_1.dxf"})
    EXPECT_EQ(parse_autosave_file_name(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_lock_file_name("12-ab.lock"), "12-ab");
  EXPECT_EQ(parse_lock_file_name("12-ab.lock.x"), std::nullopt);
  EXPECT_EQ(parse_lock_file_name("-ab.lock"), std::nullopt);
}

TEST(AutosaveFiles, LocksTellLiveRunsFromEndedOnes) {
  TempDir dir;
  auto held = autosave_lock(dir.path, "1-a");
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE(lock_is_held(dir.path, "1-a"));
  auto again = autosave_lock(dir.path, "1-a");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "a running app holds this lock");
  std::ofstream(dir.path / "Plan_1-a_1.sv$") << "0\nEOF\n";
  std::ofstream(dir.path / "Old_2-b_1.sv$") << "0\nEOF\n";
  std::ofstream(dir.path / "3-c.lock") << "3";  // an ended run that guards nothing
  // The live run's file is not offered; the ended run's is.
  auto files = list_recoverable_autosaves(dir.path, "").value();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].drawing, "Old");
  {
    // An assistant turn is refused, not told there is nothing to recover.
    AssistantScope assistant(true);
    auto refused = list_recoverable_autosaves(dir.path, "");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Scrivel can't open or save files; ask the user.");
  }
  remove_orphan_locks(dir.path);
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"1-a.lock", "Old_2-b_1.sv$", "Plan_1-a_1.sv$"}));
  held->reset();  // the run ends
  EXPECT_FALSE(lock_is_held(dir.path, "1-a"));
  EXPECT_EQ(list_recoverable_autosaves(dir.path, "").value().size(), 2u);
  delete_autosave_file(dir.path / "not-autosave.dxf");
}

TEST(AutosaveService, WritesChangedDrawingsAndDeletesSavedOnes) {
  TempDir dir;
  Session s = session_saving_into(dir);
  Autosaver service;
  // A change waits for its interval.
  add_line(s, 1);
  auto delay = autosave_tick(service, s.documents);
  ASSERT_TRUE(delay.has_value());
  EXPECT_GT(*delay, std::chrono::seconds(590));
  EXPECT_EQ(autosave_on_fault(service, s.documents), 1u);
  const std::string file = *service.states.at(s.documents[0].id).file;
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir.path / (service.owner_id + ".lock")));
  // A second fault finds the copy current and writes nothing new.
  const auto written = fs::last_write_time(file);
  EXPECT_EQ(autosave_on_fault(service, s.documents), 1u);
  EXPECT_EQ(fs::last_write_time(file), written);
  // Saved: the autosave file goes at the next tick.
  s.documents[0].saved_drawing = s.documents[0].drawing;
  autosave_tick(service, s.documents);
  EXPECT_FALSE(fs::exists(file));
  autosave_exit_clean(service);
  EXPECT_TRUE(names_in(dir.path).empty());
  set_save_file_path("");
}

TEST(AutosaveService, SavingEverythingNowCountsTheCopiesStartedWithoutWaiting) {
  TempDir dir;
  std::ofstream(dir.path / "plain") << "x";
  Session s = session_saving_into(dir);
  add_line(s, 1);
  {
    // The folder's parent is a file, so the worker's write fails; the copy was started.
    set_save_file_path((dir.path / "plain" / "autosave").string());
    Autosaver service;
    EXPECT_EQ(autosave_all_now(service, s.documents), 1u);
    EXPECT_TRUE(service.emergency);
    autosave_exit_clean(service);
  }
  set_save_file_path(dir.path.string());
  Autosaver service;
  EXPECT_EQ(autosave_all_now(service, s.documents), 1u);
  // The copy in flight, or already written, is not started again.
  EXPECT_EQ(autosave_all_now(service, s.documents), 0u);
  const fs::path file = *service.states.at(s.documents[0].id).file;
  autosave_exit_keep_files(service);  // waits for the worker
  EXPECT_TRUE(fs::exists(file));
  set_save_file_path("");
}

TEST(AutosaveService, TheBlockEditorCountsOnlyRealEditsAndCopiesTheWholeDrawing) {
  TempDir dir;
  Session s = session_saving_into(dir);
  add_line(s, 1);
  DocumentSlot& doc = s.documents[0];
  doc.saved_drawing = doc.drawing;
  ASSERT_TRUE(open_block_editor(doc, "Door", true).has_value());
  Autosaver service;
  // Opening the editor is no change: nothing to copy, nothing left for recovery.
  EXPECT_EQ(autosave_on_fault(service, s.documents), 0u);
  EXPECT_TRUE(names_in(dir.path).empty());
  // An edit in the editor: the copy holds the drawing with the block written back.
  add_line(s, 2);
  EXPECT_EQ(autosave_on_fault(service, s.documents), 1u);
  const std::string file = *service.states.at(doc.id).file;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto copy = read_drawing_file(bytes, file);
  ASSERT_TRUE(copy.has_value()) << copy.error().message_text();
  EXPECT_EQ(copy->model.count(), 1u);
  ASSERT_TRUE(copy->blocks.contains("Door"));
  EXPECT_EQ(copy->blocks.at("Door")->entities.count(), 1u);
  autosave_exit_clean(service);
  set_save_file_path("");
}

TEST(AutosaveService, AKilledRunsDrawingIsRecovered) {
  TempDir dir;
  install_drawing_hooks();
  set_save_file_path(dir.path.string());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The crashing run: three lines, never saved, autosaved, then killed.
    Session s = new_session();
    new_drawing_document(s, true);
    for (double x : {1.0, 2.0, 3.0}) add_line(s, x);
    Autosaver service;
    const std::size_t copies = autosave_on_fault(service, s.documents);
    const char answer = copies == 1 ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');
  // While the child lives, its file is not offered.
  EXPECT_TRUE(list_recoverable_autosaves(dir.path, "").value().empty());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  Session s = new_session();
  auto listed = drawing_recovery_handler(s, Json::object());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ((*listed)["files"].size(), 1u);
  const std::string path = (*listed)["files"][0]["path"];
  auto opened = drawing_recovery_handler(s, Json{{"action", "open"}, {"path", path}});
  ASSERT_TRUE(opened.has_value()) << opened.error().text();
  const DocumentSlot& doc = *s.current_document();
  EXPECT_EQ(doc.drawing->model.count(), 3u);
  EXPECT_TRUE(doc.modified());
  EXPECT_FALSE(doc.path.has_value());
  EXPECT_TRUE(fs::exists(path));
  // Discarding removes the file and the dead run's lock.
  auto left = drawing_recovery_handler(s, Json{{"action", "discard"}, {"path", path}});
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE((*left)["files"].empty());
  EXPECT_TRUE(names_in(dir.path).empty());
  // Actions are taken in any case; a refused one is quoted in lower case.
  EXPECT_TRUE(drawing_recovery_handler(s, Json{{"action", "LIST"}}).has_value());
  auto unknown = drawing_recovery_handler(s, Json{{"action", "Zap"}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().text(),
            "invalid parameters for `drawingrecovery`: unknown action `zap` (list, open or discard)");
  {
    AssistantScope assistant(true);
    auto refused = drawing_recovery_handler(s, Json::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(),
              "invalid parameters for `drawingrecovery`: Scrivel can't open or save files; ask the user.");
  }
  set_save_file_path("");
}

}  // namespace
}  // namespace quodra::engine
