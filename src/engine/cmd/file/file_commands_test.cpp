// The file commands against real files: open and save round trips, the guards of a
// save, backup copies, the format options and the Base64 codec.
#include <gtest/gtest.h>

#include "engine/files/base64_text.h"
#include "engine/files/temp_dir_for_tests.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "dwg/codec/document.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/file/document_commands.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_test_session.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/cmd/file/open_drawing.h"
#include "engine/cmd/file/save_drawing.h"
#include "engine/cmd/file/save_request.h"
#include "engine/cmd/file/document_files.h"
#include "engine/files/atomic_write.h"
#include "engine/files/backup_copy.h"
#include "engine/session/operations.h"
#include "io/dxf_write/dxf_writer.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/sysvars/sysvar_tables.h"
#include "engine/undo/undo_steps.h"
#include "engine/views/layout_switch.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

std::string message_of(const CommandError& e) { return e.text(); }

TEST(FileCommands, SaveThenOpenRoundTripsAndTakesTheFile) {
  TempDir dir;
  Session s = session_with_line();
  const std::string path = (dir.path / "plan.dxf").string();
  ASSERT_TRUE(s.current_document()->modified());
  auto saved = saveas_api(s, Json{{"path", path}, {"version", 2013}});
  ASSERT_TRUE(saved.has_value()) << message_of(saved.error());
  EXPECT_EQ((*saved)["version"], "2013");
  EXPECT_EQ((*saved)["bytes"], fs::file_size(path));
  const DocumentSlot& doc = *s.current_document();
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.title, "plan.dxf");
  EXPECT_EQ(doc.path, path);
  EXPECT_EQ(doc::header_text_or(doc.drawing->header, "ACADVER", ""), "AC1027");

  auto opened = open_api(s, Json{{"path", path}});
  ASSERT_TRUE(opened.has_value()) << message_of(opened.error());
  EXPECT_EQ((*opened)["index"], 1);
  EXPECT_EQ(s.current, 1u);
  // Model space holds the one line; the layouts' sheets (their viewports) count too.
  const doc::Drawing& read = *s.current_document()->drawing;
  EXPECT_EQ(read.model.count(), 1u);
  std::size_t paper = 0;
  for (const auto& layout : read.layouts) paper += layout.entities.count();
  EXPECT_EQ((*opened)["entities"], 1 + paper);
  EXPECT_TRUE((*opened)["warnings"].is_array());
  EXPECT_FALSE(s.current_document()->modified());
}

// OPEN, SAVEAS and QSAVE have no command-line form: the typed word is the structured call
// without arguments, so it answers with that call's message and leaves nothing running;
// QSAVE of a drawing that has its file saves it at once.
TEST(FileCommands, TypedFileWordsAreTheStructuredCalls) {
  struct Case {
    const char* typed;
    const char* error;
  };
  for (const Case& c : {Case{"OPEN", "invalid parameters for `open`: `path` or `data` (base64) is required"},
                        Case{"SAVEAS", "invalid parameters for `saveas`: `path` is required"},
                        Case{"QSAVE", "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}"},
                        Case{"save", "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}"}}) {
    Session s = session_with_line();
    auto r = start_command(s, c.typed);
    ASSERT_FALSE(r) << c.typed;
    EXPECT_EQ(r.error().text(), c.error) << c.typed;
    EXPECT_FALSE(s.running) << c.typed;
    EXPECT_EQ(s.documents.size(), 1u) << c.typed;
  }
  TempDir dir;
  Session s = session_with_line();
  const fs::path file = dir.path / "a.dxf";
  ASSERT_TRUE(saveas_api(s, Json{{"path", file.string()}}));
  fs::remove(file);
  ASSERT_TRUE(start_command(s, "QSAVE"));
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(fs::is_regular_file(file));
}

// An undo group still open at a save (UNDO Begin without End) is closed there as one
// step, so that one U takes back everything done since it began.
TEST(FileCommands, ASaveClosesAnOpenUndoGroupAsOneStep) {
  TempDir dir;
  Session s = session_with_line();
  DocumentSlot& doc = *s.current_document();
  doc.undo.open_group = doc.undo.steps.size();  // as UNDO Begin leaves it
  for (int i = 0; i < 2; ++i) {
    DrawingPtr before = doc.drawing;
    (void)doc::add_entity(doc::drawing_make_mut(doc.drawing), doc::Space::model(), doc::default_common(),
                          doc::Line{{0, 0, 0}, {1, double(i), 0}});
    push_undo_step(doc, UndoStep{"Line", {}, before});
  }
  ASSERT_TRUE(saveas_api(s, Json{{"path", (dir.path / "grouped.dxf").string()}}).has_value());
  EXPECT_FALSE(s.current_document()->undo.open_group);
  auto undone = undo_one_step(s);
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(*undone, std::optional<std::string>("Group"));
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
}

// Switching layouts leaves the drawing as it was, yet the file names the layout the
// user was on (or last on) as its active one, so that it reopens there.
TEST(FileCommands, TheFileNamesTheLayoutTheDocumentWasOn) {
  TempDir dir;
  struct Case {
    std::vector<std::string> switches;
    std::optional<std::string> reopened;  // as read back: none for the first tab
    bool block_editor = false;            // saved from the Block Editor, which shows no layout
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"Layout2"}, "Layout2"},
      {{"layout2", "Model"}, "Layout2"},
      {{"Layout2", "Layout1"}, std::nullopt},
      {{"Layout2"}, "Layout2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.switches) + (c.block_editor ? " in the Block Editor" : ""));
    Session s = session_with_line();
    for (const std::string& name : c.switches) ASSERT_TRUE(set_current_layout(s, Json{{"name", name}}).has_value());
    if (c.block_editor) {
      ASSERT_TRUE(open_block_editor(*s.current_document(), "Door", true).has_value());
    }
    const std::string path = (dir.path / "tabs.dxf").string();
    ASSERT_TRUE(saveas_api(s, Json{{"path", path}}).has_value());
    EXPECT_EQ(s.current_document()->drawing->current_layout, std::nullopt);
    if (!c.block_editor) {
      EXPECT_FALSE(s.current_document()->modified());
    }
    const std::string bytes = slurp(path);
    ASSERT_TRUE(qsave_api(s, Json::object()).has_value());
    EXPECT_EQ(slurp(path), bytes);

    ASSERT_TRUE(open_api(s, Json{{"path", path}}).has_value());
    EXPECT_EQ(s.current_document()->drawing->current_layout, c.reopened);
    const std::string again = (dir.path / "again.dxf").string();
    ASSERT_TRUE(saveas_api(s, Json{{"path", again}}).has_value());
    EXPECT_EQ(slurp(again), bytes);
    // The drawing opens on the Model tab; TILEMODE 0 goes to the layout it was saved on.
    ASSERT_TRUE(set_system_variable(s, "TILEMODE", 0).has_value());
    EXPECT_EQ(get_system_variable(s, "CTAB"), Json(c.reopened.value_or("Layout1")));
  }
}

// The records a reading left out are in their file until a save replaces it; another
// file never held them.
TEST(FileCommands, RecordsLeftOutAreForgottenOnceTheirFileIsSavedOver) {
  TempDir dir;
  Session s = session_with_line();
  // A VERTEX with no polyline before it is a record the reader leaves out.
  const std::string path = (dir.path / "stray.dxf").string();
  spit(path, "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n8\n0\n10\n1\n20\n2\n30\n0\n"
             "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(open_api(s, Json{{"path", path}}).has_value());
  ASSERT_TRUE(s.current_document()->unread_records_notice);
  const std::uint64_t count = s.current_document()->unread_records_notice->count;
  ASSERT_TRUE(saveas_api(s, Json{{"path", (dir.path / "copy.dxf").string()}}).has_value());
  ASSERT_TRUE(s.current_document()->unread_records_notice);
  EXPECT_EQ(s.current_document()->unread_records_notice->count, count);
  ASSERT_TRUE(saveas_api(s, Json{{"path", (dir.path / "." / "stray.dxf").string()}}).has_value());
  EXPECT_FALSE(s.current_document()->unread_records_notice);
}

TEST(FileCommands, BinaryFlagFollowsTheFile) {
  TempDir dir;
  Session s = session_with_line();
  const std::string bin = (dir.path / "b.dxf").string(), text = (dir.path / "t.dxf").string();
  ASSERT_TRUE(saveas_api(s, Json{{"path", bin}, {"binary", true}}).has_value());
  EXPECT_TRUE(slurp(bin).starts_with(kBinaryDxfSentinel));
  ASSERT_TRUE(open_api(s, Json{{"path", bin}}).has_value());
  EXPECT_TRUE(document_binary_flag(s.current_document()->id));
  // Save writes binary again; Save As without `binary` writes text and clears the flag.
  ASSERT_TRUE(qsave_api(s, Json::object()).has_value());
  EXPECT_TRUE(slurp(bin).starts_with(kBinaryDxfSentinel));
  ASSERT_TRUE(saveas_api(s, Json{{"path", text}}).has_value());
  EXPECT_FALSE(slurp(text).starts_with(kBinaryDxfSentinel));
  EXPECT_FALSE(document_binary_flag(s.current_document()->id));
}

TEST(FileCommands, OpenFailures) {
  TempDir dir;
  Session s = session_with_line();
  spit(dir.path / "cut.dxf", "  0\nSECTION\n  2");
  const std::string cut = (dir.path / "cut.dxf").string();
  struct Case {
    Json args;
    std::string message;
  } cases[] = {
      {Json::object(), "`path` or `data` (base64) is required"},
      {Json{{"data", "a\tb"}}, "invalid base64"},
      {Json{{"path", dir.path.string()}}, dir.path.string() + ": not a regular file"},
      // The reader's refusal is the call's failure, in the reader's words.
      {Json{{"path", cut}}, "unexpected end of file"},
      {Json{{"data", encode_base64("  0\nSECTION\n  2")}, {"name", "cut.dxf"}}, "unexpected end of file"},
      {Json{{"data", encode_base64("garbage\n")}}, "line 1: bad group code (not a whole number)"},
  };
  for (const Case& c : cases) {
    auto r = open_api(s, c.args);
    ASSERT_FALSE(r.has_value()) << c.args.dump();
    EXPECT_EQ(r.error(), CommandError::invalid_params("open", c.message)) << c.args.dump();
  }
  // The desktop's read says what the structured open says, in the error's text form.
  const std::string none = (dir.path / "none.dxf").string();
  for (const auto& [path, said] :
       {std::pair{cut, std::string("invalid parameters for `open`: unexpected end of file")},
        std::pair{none, "invalid parameters for `open`: " + none + ": No such file or directory"},
        std::pair{dir.path.string(), "invalid parameters for `open`: " + dir.path.string() + ": not a regular file"},
        std::pair{(dir.path / "a\xff.dxf").string(),
                  "invalid parameters for `open`: " + (dir.path / "a\xef\xbf\xbd.dxf").string() +
                      ": the file name is not valid Unicode, so Quodra can't save back to it"}}) {
    auto refused = read_drawing_for_interface(path);
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_EQ(refused.error(), said);
  }
  EXPECT_EQ(s.documents.size(), 1u);
}

// A fault after the open has added its document takes that document back, and the
// caller learns only that the open failed inside.
TEST(FileCommands, AFaultWhileOpeningLeavesTheDocumentsAsTheyWere) {
  Session s = session_with_line();
  new_drawing_document(s, false);
  s.current = 0;
  const std::uint64_t changes = s.document_list_changes;
  auto r = open_document_guarded(s, [&]() -> HandlerResult {
    new_drawing_document(s, false);
    throw std::runtime_error("reference reader broke");
  });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::internal("open", "panic"));
  EXPECT_EQ(s.documents.size(), 2u);
  EXPECT_EQ(s.current, 0u);
  EXPECT_GT(s.document_list_changes, changes);
}

TEST(FileCommands, OpenDataWithoutNameHasNoFile) {
  Session s = session_with_line();
  auto bytes = drawing_bytes(s, "dxf", FormatOptions{});
  ASSERT_TRUE(bytes.has_value());
  auto opened = open_api(s, Json{{"data", encode_base64(*bytes)}});
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->contains("entities"));
  EXPECT_EQ(s.current_document()->title, "Drawing.dxf");
  EXPECT_FALSE(s.current_document()->path.has_value());
  auto saved = qsave_api(s, Json::object());
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), CommandError::invalid_params("qsave", "drawing has no file name yet; use saveas {path}"));
}

TEST(FileCommands, AFailedWriteLeavesTheOldFileAndTheDocument) {
  TempDir dir;
  Session s = session_with_line();
  const fs::path path = dir.path / "keep.dxf";
  spit(path, "old bytes");
  ::chmod(path.c_str(), 0640);
  for (AtomicWriteFault fault : {AtomicWriteFault::AfterPartialWrite, AtomicWriteFault::BeforeRename}) {
    set_atomic_write_fault(fault);
    auto r = saveas_api(s, Json{{"path", path.string()}});
    set_atomic_write_fault(std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().text().find("The file was not changed") != std::string::npos) << r.error().text();
    EXPECT_EQ(slurp(path), "old bytes");
    EXPECT_TRUE(s.current_document()->modified());
    EXPECT_FALSE(s.current_document()->path.has_value());
    // Only the file and (from the first try) nothing else: no temporary file is left.
    for (const auto& e : fs::directory_iterator(dir.path))
      EXPECT_FALSE(e.path().filename().string().starts_with(".quodra-tmp-")) << e.path();
  }
  // A real write keeps the mode of the file it replaces.
  ASSERT_TRUE(write_file_atomic(path, "new").has_value());
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(path), "new");
}

TEST(FileCommands, SaveGuards) {
  TempDir dir;
  Session s = session_with_line();
  const std::string held = (dir.path / "held.dxf").string();
  ASSERT_TRUE(saveas_api(s, Json{{"path", held}}).has_value());
  new_drawing_document(s, true);
  auto r = saveas_api(s, Json{{"path", held}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::invalid_params("saveas", held + " is open in another tab (held.dxf). Close that "
                                                                     "drawing first, or save this one under another name."));
  // "link/.." leads past the link's target, not back to this folder: a drawing saved
  // there holds another file, and saving it onto the held one is still guarded.
  fs::create_directories(dir.path / "other" / "deep");
  fs::create_directory_symlink(dir.path / "other" / "deep", dir.path / "link");
  ASSERT_TRUE(saveas_api(s, Json{{"path", (dir.path / "link" / ".." / "held.dxf").string()}}).has_value());
  EXPECT_TRUE(fs::exists(dir.path / "other" / "held.dxf"));
  r = saveas_api(s, Json{{"path", held}});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().find(" is open in another tab (held.dxf).") != std::string::npos) << r.error().text();
  // A read-only target is refused and left alone.
  const fs::path ro = dir.path / "ro.dxf";
  spit(ro, "0\nEOF\n");
  ::chmod(ro.c_str(), 0444);
  r = saveas_api(s, Json{{"path", ro.string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().find(": the file is read-only (") != std::string::npos) << r.error().text();
  EXPECT_EQ(slurp(ro), "0\nEOF\n");
  // So is one behind a link, which stays a link.
  fs::create_symlink(ro, dir.path / "ro-link.dxf");
  r = saveas_api(s, Json{{"path", (dir.path / "ro-link.dxf").string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().find(": the file is read-only (") != std::string::npos) << r.error().text();
  EXPECT_TRUE(fs::is_symlink(dir.path / "ro-link.dxf"));
  // A FIFO is no drawing: neither its backup copy nor the save waits on it, and it stays.
  const fs::path fifo = dir.path / "fifo.dxf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(isavebak());
  r = saveas_api(s, Json{{"path", fifo.string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Couldn't save " + fifo.string() +
                                  ": not a regular file. The file was not changed; use Save As to save the drawing "
                                  "under another name or in another folder.");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A NUL would cut the name short, to a file the extension check never saw.
  r = saveas_api(s, Json{{"path", (dir.path / "evil.lsp").string() + std::string("\0.dxf", 5)}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::invalid_params("saveas", "the path holds a control character"));
  EXPECT_FALSE(fs::exists(dir.path / "evil.lsp"));
  // A missing folder is explained.
  r = saveas_api(s, Json{{"path", (dir.path / "no" / "x.dxf").string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().find("its folder doesn't exist (") != std::string::npos) << r.error().text();
  // The assistant may not save.
  {
    AssistantScope scope(true);
    r = saveas_api(s, Json{{"path", (dir.path / "a.dxf").string()}});
  }
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::invalid_params("save", (dir.path / "a.dxf").string() +
                                                                ": Scrivel can't open or save files; ask the user."));
  EXPECT_FALSE(fs::exists(dir.path / "a.dxf"));
}

TEST(FileCommands, SaveKeepsABackupOfAWholeDrawingOnly) {
  TempDir dir;
  Session s = session_with_line();
  const fs::path path = dir.path / "plan.dxf";
  const std::string whole = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n\n";
  spit(path, whole);
  ASSERT_TRUE(saveas_api(s, Json{{"path", path.string()}}).has_value());
  EXPECT_EQ(slurp(dir.path / "plan.dxf.bak"), whole);
  // A cut file never replaces an existing backup.
  spit(path, "0\nSECTION\n2\nENTITIES\n0\nLINE\n");
  ASSERT_TRUE(qsave_api(s, Json::object()).has_value());
  EXPECT_EQ(slurp(dir.path / "plan.dxf.bak"), whole);
  // A backup the user made read-only is not replaced: the save stops and says why.
  spit(path, whole);
  fs::permissions(dir.path / "plan.dxf.bak", fs::perms::owner_read);
  auto refused = qsave_api(s, Json::object());
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().text().find("its backup copy " + (dir.path / "plan.dxf.bak").string() +
                                        " couldn't be written"),
            std::string::npos)
      << refused.error().text();
  EXPECT_EQ(slurp(path), whole);
  EXPECT_EQ(slurp(dir.path / "plan.dxf.bak"), whole);
  fs::permissions(dir.path / "plan.dxf.bak", fs::perms::owner_all);
  // A link gets no backup, and the question asked before a save says so too.
  const fs::path link = dir.path / "ln.dxf";
  fs::create_symlink(path, link);
  EXPECT_TRUE(save_would_write_backup(path));
  EXPECT_FALSE(save_would_write_backup(link));
  ASSERT_TRUE(saveas_api(s, Json{{"path", link.string()}}).has_value());
  EXPECT_FALSE(fs::exists(dir.path / "ln.dxf.bak"));
  EXPECT_TRUE(fs::is_symlink(link));
  // With backups off nothing is copied.
  set_isavebak(false);
  fs::remove(dir.path / "plan.dxf.bak");
  auto r = qsave_api(s, Json::object());
  set_isavebak(true);
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(fs::exists(dir.path / "plan.dxf.bak"));
}

TEST(FileCommands, BackupNamesAndWholeness) {
  EXPECT_EQ(backup_path_for("a/PLAN.DWG"), fs::path("a/PLAN.BAK"));
  EXPECT_EQ(backup_path_for("Plan.Dwg"), fs::path("Plan.Bak"));
  EXPECT_EQ(backup_path_for("plan.dxf"), fs::path("plan.dxf.bak"));
  EXPECT_EQ(backup_path_for("name.dwt"), fs::path("name.dwt.bak"));
  EXPECT_EQ(backup_path_for("noext"), fs::path("noext.bak"));
  struct Case {
    std::string first, last;
    std::uint64_t size;
    bool looks, whole;
  } cases[] = {
      {"999\nhi\n0\nSECTION\n", "0\nEOF\n\n\n", 30, true, true},
      {"0\nSECTION\n", "0\nLINE\n", 30, true, false},
      {"hello", "0\nEOF\n", 30, false, true},
      {std::string(kBinaryDxfSentinel) + "x", std::string("EOF\0", 4), 30, true, true},
      {std::string(kBinaryDxfSentinel) + "x", "EOF", 30, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looks_like_drawing_start(c.first), c.looks) << c.first;
    EXPECT_EQ(drawing_file_is_whole(FileEnds{c.first, c.last, c.size}), c.whole) << c.first;
  }
  // A 2000-format DWG whose section ends lie beyond the file is cut.
  std::string dwg(256, '\0');
  dwg.replace(0, 6, "AC1015");
  dwg[21] = 1;                       // one locator record
  dwg[25 + 1] = char(0x00), dwg[25 + 2] = char(0x10);  // seeker 4096
  dwg[25 + 5] = char(0x00), dwg[25 + 6] = char(0x01);  // size 256
  EXPECT_FALSE(drawing_file_is_whole(FileEnds{dwg, "", 4000}));
  EXPECT_TRUE(drawing_file_is_whole(FileEnds{dwg, "", 4352}));
}

TEST(FileCommands, FormatOptionsAndBase64) {
  struct Case {
    Json args;
    std::optional<std::uint8_t> version;
    bool binary;
    std::string error;
  } cases[] = {
      {Json{{"version", 2013}}, 4, false, ""},
      {Json{{"version", "AC1027"}}, 4, false, ""},
      {Json{{"version", nullptr}, {"binary", nullptr}}, 255, false, ""},
      {Json{{"binary", true}}, 255, true, ""},
      {Json{{"version", 2012}}, std::nullopt, false, "unknown version `2012` (use 2000, 2004, 2007, 2010, 2013, 2018)"},
      {Json{{"binary", "yes"}}, std::nullopt, false, "`binary` must be true or false"},
  };
  for (const Case& c : cases) {
    auto r = parse_format_options("saveas", c.args);
    if (c.version) {
      ASSERT_TRUE(r.has_value()) << c.args.dump();
      EXPECT_EQ(r->version, *c.version);
      EXPECT_EQ(r->binary, c.binary);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), CommandError::invalid_params("saveas", c.error));
    }
  }
  EXPECT_EQ(encode_base64("hello"), "aGVsbG8=");
  EXPECT_EQ(decode_base64_lenient("aGVs\nbG8="), "hello");
  EXPECT_EQ(decode_base64_lenient("aGVsbG8"), "hello");
  EXPECT_EQ(decode_base64_lenient("aGVs\tbG8="), std::nullopt);
  EXPECT_EQ(decode_base64_lenient("-_-_"), decode_base64_lenient("+/+/"));
}

TEST(FileCommands, DrawingBytesLeavesTheDocument) {
  Session s = session_with_line();
  const bool modified = s.current_document()->modified();
  auto r = document_bytes_api(s, Json{{"binary", true}});
  ASSERT_TRUE(r.has_value());
  auto data = decode_base64_lenient((*r)["data"].get<std::string>());
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->size(), (*r)["bytes"].get<std::size_t>());
  EXPECT_TRUE(data->starts_with(kBinaryDxfSentinel));
  EXPECT_EQ(s.current_document()->modified(), modified);
  auto dwg = document_bytes_api(s, Json{{"format", "DWG"}});
  ASSERT_TRUE(dwg.has_value()) << dwg.error().text();
  auto dwg_data = decode_base64_lenient((*dwg)["data"].get<std::string>());
  ASSERT_TRUE(dwg_data.has_value());
  EXPECT_TRUE(dwg_data->starts_with("AC10"));
  auto png = document_bytes_api(s, Json{{"format", "png"}, {"binary", true}});
  ASSERT_FALSE(png.has_value());
  EXPECT_EQ(png.error(), CommandError::invalid_params("document.bytes", "binary applies to DXF files only"));
}

// What the DWG writer refuses (an entity of a kind it does not know) is named in the
// save's result; kinds the file holds (a shape, a solid with its modeler text, a
// dimension measured from an intersection) are not.
TEST(FileCommands, DwgSaveNamesWhatTheFileLacksAndNothingElse) {
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  const auto model = doc::Space::model();
  auto line = doc::add_entity(d, model, doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  auto across = doc::add_entity(d, model, doc::default_common(), doc::Line{{0, -1, 0}, {0, 1, 0}});
  ASSERT_TRUE(line && across);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {10, 3, 0};
  dim.text_mid = {5, 3, 0};
  dim.assoc = {{"p13", *line, {doc::DimSnap::Intersection{*across}}}, {"p14", *line, {doc::DimSnap::End{}}}};
  ASSERT_TRUE(doc::add_entity(d, model, doc::default_common(), dim));
  const doc::Unknown shape{"SHAPE", {{100, "AcDbShape"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {2, "BOX"}}};
  const doc::Unknown solid{"3DSOLID", {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "mno"}, {100, "AcDb3dSolid"}}};
  const doc::Unknown wobble{"WOBBLE", {{100, "AcDbWobble"}, {10, "1"}, {20, "2"}, {30, "0"}}};
  for (const doc::Unknown& u : {shape, solid, wobble}) ASSERT_TRUE(doc::add_entity(d, model, doc::default_common(), u));
  for (std::uint8_t v = 0; v <= 5; ++v) {
    SCOPED_TRACE("version " + version_year_text(v));
    auto r = document_bytes_api(s, Json{{"format", "dwg"}, {"version", version_year_text(v)}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->value("notSaved", Json::object()), Json({{"WOBBLE", 1}}));
    auto data = decode_base64_lenient((*r)["data"].get<std::string>());
    ASSERT_TRUE(data.has_value());
    auto opened = read_dwg_bytes(*data);
    ASSERT_TRUE(opened) << opened.error();
    std::map<std::string, int> kept;
    std::vector<std::string> shape_names;
    opened->model.for_each([&](const doc::Entity& e) {
      if (const auto* u = e.kind.get_if<doc::Unknown>()) {
        ++kept[u->dxf_type];
        for (const doc::RawTag& t : u->tags)
          if (u->dxf_type == "SHAPE" && t.code == 2) shape_names.push_back(t.value);
      }
    });
    EXPECT_EQ(kept, (std::map<std::string, int>{{"3DSOLID", 1}, {"SHAPE", 1}}));
    // DWG keeps a shape's number; the name the drawing gave it comes back all the same.
    EXPECT_EQ(shape_names, std::vector<std::string>{"BOX"});
  }
}

// What a DWG is told to lose: an entity of a type the DWG writer has no form for, at
// every version; a solid only without its modeler text, which the writer keeps at every
// version; a shape, which it writes, never.
TEST(FileCommands, ObjectsADwgLoses) {
  const doc::Unknown foobar{"FOOBAR", {{100, "AcDbEntity"}, {10, "1"}, {20, "2"}}};
  const doc::Unknown shape{"SHAPE", {{100, "AcDbShape"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {2, "BOX"}}};
  const doc::Unknown solid{"3DSOLID", {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "mno"}, {100, "AcDb3dSolid"}}};
  const doc::Unknown shell{"3DSOLID", {{100, "AcDbModelerGeometry"}, {70, "1"}, {100, "AcDb3dSolid"}}};
  const struct Case {
    const doc::Unknown& entity;
    LostObjects lost;
  } cases[] = {{foobar, {{"FOOBAR", 1}}}, {shape, {}}, {solid, {}}, {shell, {{"3DSOLID", 1}}}};
  for (const Case& c : cases) {
    Session s = session_with_line();
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), c.entity));
    for (std::uint8_t v : {0, 3, 4, 5})
      EXPECT_EQ(objects_lost_on_save(d, v), c.lost) << c.entity.dxf_type << " at version " << int(v);
    // Layout save-as asks at the drawing's own version.
    EXPECT_EQ(objects_lost_at_default_version(d), c.lost) << c.entity.dxf_type;
    // Kept means kept: a 2018 DWG reopens with the entity and a solid's modeler text.
    if (!c.lost.empty()) continue;
    auto r = document_bytes_api(s, Json{{"format", "dwg"}, {"version", "2018"}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    auto opened = read_dwg_bytes(*decode_base64_lenient((*r)["data"].get<std::string>()));
    ASSERT_TRUE(opened) << opened.error();
    std::vector<doc::RawTag> tags;
    opened->model.for_each([&](const doc::Entity& e) {
      if (const auto* u = e.kind.get_if<doc::Unknown>(); u && u->dxf_type == c.entity.dxf_type) tags = u->tags;
    });
    EXPECT_FALSE(tags.empty()) << c.entity.dxf_type;
    for (const doc::RawTag& t : c.entity.tags) {
      if (t.code == 1) {
        EXPECT_NE(std::ranges::find(tags, t), tags.end()) << "the modeler text " << t.value;
      }
    }
  }
  EXPECT_EQ(lost_objects_message({}), std::nullopt);
  EXPECT_EQ(lost_objects_message({{"3DSOLID", 2}, {"ACAD_PROXY_OBJECT", 1}}),
            "The DWG file was written without these objects: 2 3DSOLID, 1 ACAD_PROXY_OBJECT (its writer can't write "
            "them yet; DXF keeps them, a DWG of 2013 or later keeps proxy objects, as pictures only when their data was "
            "not read, solids only when saved as 2010 or earlier or as the DWG version of 2013 or later they were read "
            "from)");
}

// A solid a DWG 2004 held in a form no codec reads is kept as its record: a DWG save of
// 2004 writes it back, any other version and a DXF (whose readers know no such proxy)
// leave it out and say so.
TEST(FileCommands, AnEntityKeptAsADwgHeldItGoesBackOnlyIntoADwgOfItsVersion) {
  const std::string format = std::to_string(dwg::version_code(dwg::DwgFileVersion::R2004));
  // Not empty, then the binary modeller form (2), which the solid's codec refuses.
  const doc::Unknown kept{"ACAD_PROXY_ENTITY",
                          {{100, "AcDbProxyEntity"}, {90, "498"}, {91, "38"}, {95, format}, {70, "0"}, {93, "11"},
                           {310, "2040"}, {94, "0"}}};
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), kept));
  const std::string left_out = "3DSOLID (kept as read from a DWG 2004 file, which only a save as DWG 2004 writes back)";
  EXPECT_EQ(objects_lost_on_save(d, 1), LostObjects{});
  for (std::uint8_t v : {0, 2, 5}) EXPECT_EQ(objects_lost_on_save(d, v), (LostObjects{{left_out, 1}})) << int(v);

  auto r = document_bytes_api(s, Json{{"format", "dwg"}, {"version", "2004"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_FALSE(r->contains("notSaved"));
  auto opened = read_dwg_bytes(*decode_base64_lenient((*r)["data"].get<std::string>()));
  ASSERT_TRUE(opened) << opened.error();
  std::vector<doc::RawTag> data;
  opened->model.for_each([&](const doc::Entity& e) {
    if (const auto* u = e.kind.get_if<doc::Unknown>(); u && u->dxf_type == "ACAD_PROXY_ENTITY")
      for (const doc::RawTag& t : u->tags)
        if (t.code == 91 || t.code == 93 || t.code == 310) data.push_back(t);
  });
  EXPECT_EQ(data, (std::vector<doc::RawTag>{{91, "38"}, {93, "11"}, {310, "2040"}}));

  auto other = document_bytes_api(s, Json{{"format", "dwg"}, {"version", "2010"}});
  ASSERT_TRUE(other.has_value()) << other.error().text();
  EXPECT_EQ(other->value("notSaved", Json::object()), Json({{left_out, 1}}));

  auto dxf = document_bytes_api(s, Json{{"format", "dxf"}, {"version", "2004"}});
  ASSERT_TRUE(dxf.has_value()) << dxf.error().text();
  EXPECT_EQ(dxf->value("notSaved", Json::object()), Json({{"3DSOLID", 1}}));
  const auto text = decode_base64_lenient((*dxf)["data"].get<std::string>());
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()).find("ACAD_PROXY_ENTITY"), std::string::npos);
}

// Multiline-text columns are written at every DWG version: a save lists none as left
// out, in its message or its result.
TEST(FileCommands, DwgSaveListsNoMultilineTextColumnsAsLeftOut) {
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::MText m;
  m.contents = "a\\Nb";
  m.columns = doc::MTextColumns{};
  m.columns->count = 3;
  m.columns->height = 12;
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), m));
  for (int year : {2000, 2010, 2018}) {
    SCOPED_TRACE(year);
    s.history.clear();
    auto r = document_bytes_api(s, Json{{"format", "dwg"}, {"version", std::to_string(year)}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_FALSE(r->contains("notSaved"));
    EXPECT_TRUE(std::none_of(s.history.begin(), s.history.end(), [](const std::string& line) {
      return line.find("written without") != std::string::npos;
    }));
  }
}

// Two blocks whose names differ only in letter case are one name to other programs: a
// save as DWG or DXF writes the later one under a name of its own, and says so, in the
// command line and in the result; the drawing keeps its names.
TEST(FileCommands, SavesSayWhichBlocksTheyRenamed) {
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  for (const char* name : {"Door", "DOOR"}) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  const Json renamed = {{"Door", "Door_2"}};
  TempDir dir;
  for (const char* file : {"named.dxf", "named.dwg"}) {
    SCOPED_TRACE(file);
    s.history.clear();
    auto saved = saveas_api(s, Json{{"path", (dir.path / file).string()}});
    ASSERT_TRUE(saved.has_value()) << saved.error().text();
    EXPECT_EQ(saved->value("renamedBlocks", Json::object()), renamed);
    EXPECT_TRUE(std::any_of(s.history.begin(), s.history.end(), [](const std::string& line) {
      return line.find("differ only in letter case as one name): Door as Door_2") != std::string::npos;
    }));
  }
  const doc::Drawing& kept = *s.current_document()->drawing;
  EXPECT_TRUE(kept.blocks.contains("Door") && kept.blocks.contains("DOOR"));
}

// A file before 2007 has no multileaders: the save writes each as its leader lines and
// its content, and says so, in the command line and in the result.
TEST(FileCommands, SavesBefore2007SayWhatMultileadersBecame) {
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::MLeader m;
  m.leaders = {{{0, 0, 0}, {2, 2, 0}}, {{0, 4, 0}}};
  m.landing = {4, 2, 0};
  m.text = doc::MText{};
  m.text->contents = "note";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), m));
  const Json made = {{"MULTILEADER", {{"count", 1}, {"as", {{"LEADER", 2}, {"MTEXT", 1}}}}}};
  for (const char* format : {"dwg", "dxf"}) {
    for (int year : {2000, 2004, 2007}) {
      SCOPED_TRACE(std::string(format) + " " + std::to_string(year));
      s.history.clear();
      auto r = document_bytes_api(s, Json{{"format", format}, {"version", std::to_string(year)}});
      ASSERT_TRUE(r.has_value()) << r.error().text();
      const bool said = std::any_of(s.history.begin(), s.history.end(), [](const std::string& line) {
        return line.find("1 MULTILEADER were written as 2 LEADER and 1 MTEXT") != std::string::npos;
      });
      EXPECT_EQ(said, year < 2007);
      EXPECT_EQ(r->value("writtenAs", Json::object()), year < 2007 ? made : Json::object());
    }
  }
  TempDir dir;
  const std::string path = (dir.path / "old.dwg").string();
  auto saved = saveas_api(s, Json{{"path", path}, {"version", 2000}});
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  EXPECT_EQ(saved->value("writtenAs", Json::object()), made);
}

// A kept group of a number code holding no number is left out of a DXF file (other
// readers would refuse the whole file over it), and the save says which.
TEST(FileCommands, DxfSaveNamesTheKeptGroupsItLeavesOut) {
  Session s = session_with_line();
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  kept.xrecords.push_back({"XRECORD", doc::Handle{0xA0}, doc::Handle{0xC}, {{100, "AcDbXrecord"}, {144, "x"}}});
  kept.named_dictionary["OTHER_APP"] = doc::Handle{0xA0};
  TempDir dir;
  const std::string path = (dir.path / "kept.dxf").string();
  for (bool as_bytes : {false, true}) {
    SCOPED_TRACE(as_bytes ? "bytes" : "saveas");
    s.history.clear();
    auto r = as_bytes ? document_bytes_api(s, Json{{"format", "dxf"}}) : saveas_api(s, Json{{"path", path}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->value("notSaved", Json::object()), (Json{{"XRECORD group 144", 1}}));
    EXPECT_TRUE(std::any_of(s.history.begin(), s.history.end(), [](const std::string& line) {
      return line.starts_with("Not saved in the DXF file") && line.ends_with("1 XRECORD group 144");
    }));
  }
  EXPECT_EQ(slurp(path).find("\n144\nx\n"), std::string::npos);
}

TEST(FileCommands, SaveRequestNamesWhatTheSaveWillWrite) {
  Session s = session_with_line();
  EXPECT_EQ(save_request_for(s, "qsave", Json::object()), std::nullopt);  // no file name yet
  EXPECT_EQ(save_request_for(s, "saveas", Json{{"path", "x.pdf"}}), std::nullopt);
  EXPECT_EQ(save_request_for(s, "saveas", Json{{"path", "x.dwg"}, {"binary", true}}), std::nullopt);
  EXPECT_EQ(save_request_for(s, "open", Json{{"path", "x.dxf"}}), std::nullopt);
  set_document_binary_flag(s.current_document()->id, true);
  auto dxf = save_request_for(s, "qsave", Json{{"path", "x.dxf"}});
  ASSERT_TRUE(dxf.has_value());
  EXPECT_TRUE(dxf->options.binary);
  EXPECT_EQ(dxf->drawing, s.current_document()->drawing);
  auto dwg = save_request_for(s, "qsave", Json{{"path", "x.dwg"}});
  ASSERT_TRUE(dwg.has_value());
  EXPECT_FALSE(dwg->options.binary);
  auto versioned = save_request_for(s, "saveas", Json{{"path", "y.dxf"}, {"version", "2004"}});
  ASSERT_TRUE(versioned.has_value());
  EXPECT_EQ(versioned->options.version, 1);
}

// A large DXF is parsed while it is read: it opens as any other file does, and one with
// text to decode gives the decoded text.
TEST(FileCommands, LargeDxfOpensLikeAnyOther) {
  TempDir dir;
  const std::string head =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  std::string body;
  for (int i = 0; i < 210'000; ++i)
    body += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(i) + ".5\n 20\n2\n 11\n3\n 21\n4\n";
  const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
  for (const std::string late : {"", "  0\nTEXT\n  8\n0\n  1\n90\xB0\n"}) {
    SCOPED_TRACE(late.empty() ? "ascii" : "decoded");
    const std::string path = (dir.path / (late.empty() ? "big.dxf" : "big-1252.dxf")).string();
    std::ofstream(path, std::ios::binary) << head << body << late << tail;
    ASSERT_GT(fs::file_size(path), std::uintmax_t(9) << 20);
    Session s = session_with_line();
    auto opened = open_api(s, Json{{"path", path}});
    ASSERT_TRUE(opened.has_value()) << message_of(opened.error());
    const DocumentSlot& doc = *s.current_document();
    EXPECT_EQ(doc.path, path);
    EXPECT_EQ(doc.title, fs::path(path).filename().string());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.drawing->model.count(), 210'000u + !late.empty());
    bool decoded = false;
    doc.drawing->model.for_each([&](const doc::Entity& e) {
      if (const auto* t = e.kind.get_if<doc::Text>()) decoded = t->value == "90\xC2\xB0";
    });
    EXPECT_EQ(decoded, !late.empty());
  }
}

// A DWG opened by its path goes to the reader as it lies: it opens as its bytes do,
// under any drawing's name, and a damaged one is refused in the reader's words.
TEST(FileCommands, ADwgFileOpensAsItsBytesDo) {
  TempDir dir;
  Session s = session_with_line();
  auto saved = write_dwg_bytes(*s.current_document()->drawing, 1);
  ASSERT_TRUE(saved) << saved.error();
  const struct Case {
    const char* name;
    std::string bytes;
    bool keeps_path;
  } cases[] = {{"plan.dwg", *saved, true},
               {"plan.dxf", *saved, true},
               {"plan.bin", *saved, false},
               {"bad.dwg", "AC1015 and nothing a reader could use", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path / c.name).string();
    spit(path, c.bytes);
    auto from_bytes = read_dwg_bytes(c.bytes);
    auto opened = open_api(s, Json{{"path", path}});
    if (!from_bytes) {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error(), CommandError::invalid_params("open", from_bytes.error()));
      continue;
    }
    ASSERT_TRUE(opened.has_value()) << message_of(opened.error());
    const DocumentSlot& doc = *s.current_document();
    EXPECT_EQ(doc.path, c.keeps_path ? std::optional(path) : std::nullopt);
    EXPECT_EQ(doc.drawing->model.count(), 1u);
    EXPECT_EQ(io::write_dxf(*doc.drawing, {}), io::write_dxf(*from_bytes, {}));
  }
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

TEST(AtomicWrite, LinksAreFollowedAndChainsBounded) {
  TempDir dir;
  const fs::path real = dir.path / "real.dxf";
  spit(real, "old");
  fs::create_directories(dir.path / "links");
  fs::create_symlink("../real.dxf", dir.path / "links" / "rel");  // relative to the link's folder
  ASSERT_TRUE(write_file_atomic(dir.path / "links" / "rel", "new").has_value());
  EXPECT_TRUE(fs::is_symlink(dir.path / "links" / "rel"));
  EXPECT_EQ(slurp(real), "new");
  // A dangling link creates the file where its chain ends.
  fs::create_symlink(dir.path / "later.dxf", dir.path / "dangling");
  ASSERT_TRUE(write_file_atomic(dir.path / "dangling", "made").has_value());
  EXPECT_EQ(slurp(dir.path / "later.dxf"), "made");
  // 41 links to a missing file: too many.
  for (int i = 0; i < 41; ++i)
    fs::create_symlink(dir.path / ("l" + std::to_string(i + 1)), dir.path / ("l" + std::to_string(i)));
  auto r = write_file_atomic(dir.path / "l0", "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "too many levels of symbolic links");
  // A bare file name lands in the working folder; zero bytes empty the file.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path);
  EXPECT_TRUE(write_file_atomic("bare.txt", "").has_value());
  fs::current_path(cwd);
  EXPECT_EQ(fs::file_size(dir.path / "bare.txt"), 0u);
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_FALSE(e.path().filename().string().starts_with(".quodra-tmp-")) << e.path();
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

TEST(FileCommands, CatalogEntriesRefuseTheAssistant) {
  TempDir dir;
  Session s = session_with_line();
  const std::string path = (dir.path / "a.dxf").string();
  for (const char* id : {"new", "open", "close", "closeall", "qsave", "saveas", "document.switch", "document.bytes",
                         "script", "audit", "recover", "drawingrecovery", "overkill"})
    EXPECT_NE(find_command(command_catalog(), id), nullptr) << id;
  EXPECT_EQ(resolve_command_alias(command_catalog(), "scr"), "script");
  {
    AssistantScope scope(true);
    for (const char* id : {"open", "saveas", "document.bytes", "close", "new"}) {
      auto r = run_command_handler(s, id, Json{{"path", path}});
      EXPECT_FALSE(r.has_value()) << id;
    }
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(s.documents.size(), 1u);
  auto r = run_command_handler(s, "saveas", Json{{"path", path}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace quodra::engine
