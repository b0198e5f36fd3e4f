// The file writer run on a worker thread: its bytes, its failures, and the snapshot it
// writes while the drawing goes on changing.
#include "engine/cmd/file/file_writer_job.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_test_session.h"
#include "engine/cmd/file/save_drawing.h"
#include "engine/cmd/file/save_request.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Waits for the job's result, failing the test after a generous minute.
FileWriterResult wait_for(FileWriterChannel::Receiver& channel) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    auto received = channel.try_receive();
    if (auto* result = std::get_if<2>(&received)) return std::move(*result);
    if (std::holds_alternative<FileWriterChannel::Closed>(received)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the file writer job sent no result";
  return FileWriterResult{std::unexpected(std::string("no result")), {}, nullptr, {}};
}

FileWriterResult run_on_worker(FileWriterJob job, FileWriter writer = {}) {
  auto channel = start_file_writer_job(std::move(job), std::move(writer));
  if (!channel) {
    ADD_FAILURE() << "no worker thread";
    return FileWriterResult{std::unexpected(std::string("no thread")), {}, nullptr, {}};
  }
  return wait_for(*channel);
}

TEST(FileWriterJob, WritesTheSameBytesAsTheWriterAndCarriesTheJobBack) {
  Session s = session_with_line();
  const DrawingPtr drawing = s.current_document()->drawing;
  const FormatOptions binary{true, 3};
  const auto expected = encode_drawing(*drawing, "plan.dxf", binary);
  ASSERT_TRUE(expected.has_value()) << expected.error();

  FileWriterResult first = run_on_worker({drawing, "plan.dxf", binary});
  ASSERT_TRUE(first.outcome.has_value()) << first.outcome.error();
  EXPECT_EQ(*first.outcome, *expected);
  EXPECT_EQ(first.path, "plan.dxf");
  EXPECT_EQ(first.drawing, drawing);
  EXPECT_TRUE(first.options.binary);
  EXPECT_EQ(first.options.version, 3);

  // A second save of the same drawing gives the same bytes.
  FileWriterResult second = run_on_worker({drawing, "plan.dxf", binary});
  ASSERT_TRUE(second.outcome.has_value());
  EXPECT_EQ(*second.outcome, *first.outcome);
}

TEST(FileWriterJob, FailuresComeBackAsMessages) {
  Session s = session_with_line();
  const DrawingPtr drawing = s.current_document()->drawing;
  struct Case {
    const char* what;
    FileWriterJob job;
    FileWriter writer;
    std::string message;
  } cases[] = {
      {"the writer's own refusal", {drawing, "plan.dwg", {true, 255}}, {}, "binary applies to DXF files only"},
      {"a thrown exception",
       {drawing, "plan.dxf", {}},
       [](const doc::Drawing&, const std::string&, FormatOptions) -> std::expected<std::string, std::string> {
         throw std::runtime_error("entity table out of order");
       },
       "the file writer stopped with an internal error: entity table out of order"},
      {"a thrown non-exception",
       {drawing, "plan.dxf", {}},
       [](const doc::Drawing&, const std::string&, FormatOptions) -> std::expected<std::string, std::string> {
         throw 7;
       },
       "the file writer stopped with an internal error: panic"},
      {"no drawing", {nullptr, "plan.dxf", {}}, {}, "there is no drawing to write"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.job.path;
    FileWriterResult r = run_on_worker(std::move(c.job), c.writer);
    ASSERT_FALSE(r.outcome.has_value());
    EXPECT_EQ(r.outcome.error(), c.message);
    EXPECT_EQ(r.path, path);
  }
  // The synchronous run catches the same way.
  FileWriterResult direct = run_file_writer_job(
      {drawing, "plan.dxf", {}},
      [](const doc::Drawing&, const std::string&, FormatOptions) -> std::expected<std::string, std::string> {
        throw std::bad_alloc();
      });
  ASSERT_FALSE(direct.outcome.has_value());
  EXPECT_TRUE(direct.outcome.error().starts_with(kFileWriterInternalError));
}

// The user edits the drawing while its save is being written: the job writes the drawing
// as it was when the save started, and the edit stays in the document.
TEST(FileWriterJob, WritesItsSnapshotWhileTheDocumentChanges) {
  Session s = session_with_line();
  const DrawingPtr snapshot = s.current_document()->drawing;
  const std::string before = *encode_drawing(*snapshot, "plan.dxf", {});

  std::promise<void> edited;
  std::shared_future<void> edit_done = edited.get_future().share();
  auto channel = start_file_writer_job(
      {snapshot, "plan.dxf", {}},
      [edit_done](const doc::Drawing& d, const std::string& path, FormatOptions o) {
        edit_done.wait();
        return encode_drawing(d, path, o);
      });
  ASSERT_TRUE(channel.has_value());

  doc::Drawing& live = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(live, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {0, 7, 0}});
  edited.set_value();

  FileWriterResult r = wait_for(*channel);
  ASSERT_TRUE(r.outcome.has_value()) << r.outcome.error();
  EXPECT_EQ(*r.outcome, before);
  EXPECT_EQ(r.drawing, snapshot);
  EXPECT_NE(s.current_document()->drawing, snapshot);
  EXPECT_EQ(snapshot->model.count(), 1u);
  EXPECT_EQ(s.current_document()->drawing->model.count(), 2u);
}

// The job's bytes handed to the save command: the file holds exactly them, and the save
// goes on as any other (the document takes the file).
TEST(PreparedSave, TheJobsBytesAreWhatTheSaveWrites) {
  TempDir dir;
  Session s = session_with_line();
  const std::string path = (dir.path / "plan.dxf").string();
  FileWriterResult r = run_on_worker({s.current_document()->drawing, path, {}});
  ASSERT_TRUE(r.outcome.has_value());
  const std::string bytes = *r.outcome;
  s.prepared_save = prepared_save_from(std::move(r));
  auto saved = saveas_api(s, Json{{"path", path}});
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  EXPECT_EQ(slurp(path), bytes);
  EXPECT_FALSE(s.current_document()->modified());
  EXPECT_EQ(s.current_document()->path, path);
  EXPECT_FALSE(s.prepared_save.has_value());
}

// In the Block Editor the save writes the drawing set aside with the edited block put
// back: that is what is encoded ahead, and the save takes it. Before any edit it is the
// drawing set aside itself.
TEST(PreparedSave, InTheBlockEditorTheWholeDrawingIsEncodedAhead) {
  TempDir dir;
  Session s = session_with_line();
  const DrawingPtr host = s.current_document()->drawing;
  ASSERT_TRUE(open_block_editor(*s.current_document(), "Door", true).has_value());
  auto unedited = save_request_for(s, "qsave", Json{{"path", (dir.path / "plan.dxf").string()}});
  ASSERT_TRUE(unedited.has_value());
  EXPECT_EQ(unedited->drawing, host);
  doc::Drawing& working = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(working, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {2, 2, 0}});
  const std::string path = (dir.path / "door.dxf").string();
  auto request = save_request_for(s, "saveas", Json{{"path", path}});
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->source, s.current_document()->drawing);
  EXPECT_EQ(request->drawing->model.count(), 1u);
  ASSERT_TRUE(request->drawing->blocks.contains("Door"));
  EXPECT_EQ(request->drawing->blocks.at("Door")->entities.count(), 1u);
  FileWriterResult r = run_on_worker({request->drawing, request->path, request->options, request->source});
  ASSERT_TRUE(r.outcome.has_value());
  const std::string bytes = *r.outcome;
  s.prepared_save = prepared_save_from(std::move(r));
  ASSERT_TRUE(saveas_api(s, Json{{"path", path}}).has_value());
  EXPECT_EQ(slurp(path), bytes);
  EXPECT_FALSE(s.prepared_save.has_value());
}

// A block edit that can't go into its block (it would hold itself) is not dropped on
// the way to a file: the save fails with the reason and leaves no file behind.
TEST(PreparedSave, ABlockEditThatCantBeSavedFailsTheSave) {
  TempDir dir;
  Session s = session_with_line();
  ASSERT_TRUE(open_block_editor(*s.current_document(), "Door", true).has_value());
  doc::Drawing& working = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(working, doc::Space::model(), doc::default_common(), doc::Insert{.block = "Door"});
  const std::string path = (dir.path / "plan.dxf").string();
  EXPECT_FALSE(save_request_for(s, "saveas", Json{{"path", path}}).has_value());
  auto saved = saveas_api(s, Json{{"path", path}});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().text(), "Block \"Door\" can't contain a reference to itself.");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// An encoding made for another save is never written: another path, other options, or
// a drawing that changed since (an equal copy counts as another drawing).
TEST(PreparedSave, OnlyTheSaveItWasMadeForUsesIt) {
  TempDir dir;
  const std::string path = (dir.path / "plan.dxf").string();
  struct Case {
    const char* what;
    std::string prepared_path;
    bool binary;
    bool copy_drawing;
  } cases[] = {
      {"another path", (dir.path / "other.dxf").string(), false, false},
      {"other options", path, true, false},
      {"an equal copy of the drawing", path, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s = session_with_line();
    DrawingPtr drawing = s.current_document()->drawing;
    if (c.copy_drawing) drawing = std::make_shared<doc::Drawing>(*drawing);
    s.prepared_save = PreparedSave{std::string("NOT A DRAWING"), c.prepared_path, c.binary, 255, drawing, {}};
    ASSERT_TRUE(qsave_api(s, Json{{"path", path}}).has_value());
    EXPECT_EQ(slurp(path), *encode_drawing(*s.current_document()->drawing, path, {}));
    EXPECT_FALSE(s.prepared_save.has_value());
  }
  // A failed save empties the slot too.
  Session s = session_with_line();
  s.prepared_save = PreparedSave{std::string("x"), path, false, 255, s.current_document()->drawing, {}};
  ASSERT_FALSE(saveas_api(s, Json{{"path", path}, {"version", "1999"}}).has_value());
  EXPECT_FALSE(s.prepared_save.has_value());
}

TEST(PreparedSave, ItsFailureAndWhatItLeftOutAreTheSavesOwn) {
  TempDir dir;
  Session s = session_with_line();
  const std::string dxf = (dir.path / "plan.dxf").string();
  s.prepared_save = PreparedSave{std::unexpected(std::string(kFileWriterInternalError) + "boom"), dxf, false, 255,
                                 s.current_document()->drawing, {}};
  auto failed = saveas_api(s, Json{{"path", dxf}});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(),
            "invalid parameters for `saveas`: the file writer stopped with an internal error: boom");
  EXPECT_FALSE(std::filesystem::exists(dxf));
  EXPECT_TRUE(s.current_document()->modified());

  // The DWG writer noted what it left out on the job's thread; the save still lists it.
  const std::string dwg = (dir.path / "plan.dwg").string();
  s.prepared_save = PreparedSave{std::string("AC1018 bytes"), dwg, false, 2, s.current_document()->drawing,
                                 {{"MESH", 2}}};
  auto saved = saveas_api(s, Json{{"path", dwg}, {"version", "2007"}});
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  EXPECT_EQ((*saved)["notSaved"], (Json{{"MESH", 2}}));
  EXPECT_EQ(slurp(dwg), "AC1018 bytes");
}

}  // namespace
}  // namespace quodra::engine
