// AUDIT, RECOVER and scripts over damaged drawings: corpus files and files cut or
// broken on purpose.
#include "engine/cmd/file/audit_commands.h"
#include "engine/cmd/file/drawing_codec.h"

#include <gtest/gtest.h>

#include "engine/cmd/file/file_test_session.h"
#include "engine/files/base64_text.h"
#include "engine/files/temp_dir_for_tests.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/testing/corpus.h"
#include "doc/drawing.h"
#include "engine/cmd/file/document_commands.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/cmd/file/open_drawing.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = quodra::testing::corpus_dir();

// The DXF text of a drawing with one line on layer "0".
std::string line_drawing_dxf() {
  install_drawing_hooks();
  Session s = new_session();
  new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {3, 4, 0}});
  std::string text = *drawing_bytes(s, "dxf", FormatOptions{});
  // Plain line feeds, so that the test can find its way in the text.
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  return lf;
}

TEST(Recover, OpensCleanDamagedAndCutFiles) {
  TempDir dir;
  const std::string text = line_drawing_dxf();
  Session s = new_session();

  const fs::path clean = dir.path / "clean.dxf";
  spit(clean, text);
  auto r = recover_handler(s, Json{{"path", clean.string()}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ((*r)["errors"], 0);
  EXPECT_FALSE(s.current_document()->modified());
  EXPECT_EQ(s.current_document()->path, clean.string());
  EXPECT_EQ((*r)["uid"], s.current_document()->id);

  // The same drawing with a reference to a block it does not define.
  std::string broken = text;
  const std::size_t end = broken.find("  0\nENDSEC", broken.find("ENTITIES"));
  ASSERT_NE(end, std::string::npos);
  broken.insert(end, "  0\nINSERT\n  8\n0\n  2\nNOSUCH\n 10\n1\n 20\n1\n 30\n0\n");
  spit(dir.path / "broken.dxf", broken);
  r = recover_handler(s, Json{{"path", (dir.path / "broken.dxf").string()}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_GE((*r)["errors"].get<int>(), 1) << (*r)["message"];
  EXPECT_EQ((*r)["fixed"], (*r)["errors"]);
  EXPECT_TRUE(s.current_document()->modified());

  // Cut off in the middle of its entities: what was read opens.
  const std::size_t cut = text.find("  0\nENDSEC", text.find("ENTITIES"));
  spit(dir.path / "cut.dxf", text.substr(0, cut));
  r = recover_handler(s, Json{{"path", (dir.path / "cut.dxf").string()}, {"copy", true}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
  EXPECT_FALSE(s.current_document()->path.has_value());
  EXPECT_TRUE(s.current_document()->modified());
  EXPECT_EQ(s.current_document()->title, "cut.dxf");

  // Not a drawing at all, and no arguments: refused, nothing added.
  const std::size_t open = s.documents.size();
  spit(dir.path / "junk.dxf", std::string("\x01\x02 not a drawing", 17));
  r = recover_handler(s, Json{{"path", (dir.path / "junk.dxf").string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().find("junk.dxf can't be read: ") != std::string::npos) << r.error().text();
  r = recover_handler(s, Json::array());
  EXPECT_EQ(r.error(), CommandError::invalid_params("recover", "`path` or `data` (base64) is required"));
  EXPECT_EQ(s.documents.size(), open);
}

// A file cut inside a pair, which OPEN refuses, RECOVER refuses too, with the reader's
// reason, and adds nothing. Typed with no drawing open, RECOVER asks for the file and
// opens one that reads as a new drawing.
TEST(Recover, RefusesAFileCutInAPairAndRunsWithNoDrawingOpen) {
  TempDir dir;
  const std::string text = line_drawing_dxf();
  const std::size_t code = text.find(" 21\n", text.find("AcDbLine"));
  ASSERT_NE(code, std::string::npos);
  const fs::path cut = dir.path / "cut.dxf", whole = dir.path / "whole.dxf";
  spit(cut, text.substr(0, code + 4));
  spit(whole, text);
  Session s = new_session();
  ASSERT_FALSE(open_api(s, Json{{"path", cut.string()}}).has_value());
  const std::string reason = read_drawing_file(text.substr(0, code + 4), cut.string()).error().message_text();
  ASSERT_FALSE(reason.empty());
  auto r = recover_handler(s, Json{{"path", cut.string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::invalid_params("recover", cut.string() + " can't be read: " + reason));
  EXPECT_TRUE(s.documents.empty());

  ASSERT_TRUE(start_command(s, "RECOVER").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::text(" \"\" ")).has_value());  // only quotes: given up
  EXPECT_FALSE(s.running);
  ASSERT_TRUE(start_command(s, "RECOVER").has_value());
  ASSERT_TRUE(s.running);
  // Pasted in quotes, with blanks around them.
  ASSERT_TRUE(submit_input(s, CommandInput::text(" \"" + whole.string() + "\"")).has_value());
  EXPECT_FALSE(s.running);
  ASSERT_EQ(s.documents.size(), 1u);
  const DocumentSlot& doc = *s.current_document();
  EXPECT_EQ(doc.drawing->model.count(), 1u);
  EXPECT_EQ(doc.path, whole.string());
  EXPECT_FALSE(doc.modified());
  EXPECT_TRUE(std::any_of(s.history.begin(), s.history.end(), [](const std::string& l) { return l.starts_with("Audit: "); }));
}

TEST(Recover, CorpusDrawings) {
  QUODRA_CORPUS_OR_SKIP();
  install_drawing_hooks();
  Session s = new_session();
  // A circle of radius zero or less is repaired; DWG files are read through the DWG bridge.
  const fs::path bad_circle = kCorpus / "dxf-ezdxf" / "circle_radius_le_0.dxf";
  if (fs::exists(bad_circle)) {
    auto r = recover_handler(s, Json{{"path", bad_circle.string()}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_GE((*r)["errors"].get<int>(), 1);
  }
  for (const char* name : {"acadsharp/sample_AC1018_binary.dxf", "acadsharp/sample_AC1018_ascii.dxf"}) {
    const fs::path p = kCorpus / name;
    if (!fs::exists(p)) continue;
    auto r = recover_handler(s, Json{{"path", p.string()}});
    ASSERT_TRUE(r.has_value()) << name << ": " << r.error().text();
    EXPECT_GT(s.current_document()->drawing->model.count(), 0u) << name;
  }
  const fs::path dwg = kCorpus / "acadsharp" / "sample_AC1018.dwg";
  if (fs::exists(dwg)) {
    auto r = recover_handler(s, Json{{"path", dwg.string()}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_GT(s.current_document()->drawing->model.count(), 0u);
  }
}

TEST(Audit, ReportsThenFixesAndWritesTheLog) {
  TempDir dir;
  Session s = new_session();
  new_drawing_document(s, true);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::Common ghost = doc::default_common();
  (void)doc::add_entity(d, doc::Space::model(), ghost, doc::Circle{{0, 0, 0}, -1});
  s.current_document()->saved_drawing = s.current_document()->drawing;
  const DrawingPtr before = s.current_document()->drawing;

  for (const Json& args : {Json::object(), Json{{"fix", "yes"}}}) {
    auto r = audit_handler(s, args);
    ASSERT_TRUE(r.has_value());
    EXPECT_GE((*r)["errors"].get<int>(), 1);
    EXPECT_EQ((*r)["fixed"], 0);
    EXPECT_EQ(s.current_document()->drawing, before);
  }
  s.current_document()->path = (dir.path / "plan.dxf").string();
  s.settings.auditctl = true;
  auto fixed = audit_handler(s, Json{{"fix", true}});
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ((*fixed)["fixed"], (*fixed)["errors"]);
  EXPECT_NE(s.current_document()->drawing, before);
  EXPECT_TRUE(fs::exists(dir.path / "plan.adt"));
  // The repaired drawing audits clean, and a clean fix leaves the drawing as it was.
  const DrawingPtr repaired = s.current_document()->drawing;
  auto again = audit_handler(s, Json{{"fix", true}});
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ((*again)["errors"], 0);
  EXPECT_EQ(s.current_document()->drawing, repaired);

  // Typed: an unknown answer is refused, "y" fixes.
  ASSERT_TRUE(submit_typed_line(s, "audit").has_value());
  (void)submit_typed_line(s, "maybe");
  EXPECT_TRUE(s.running.has_value());
  EXPECT_NE(std::find_if(s.history.begin(), s.history.end(),
                         [](const std::string& h) { return h.find("answer Yes or No") != std::string::npos; }),
            s.history.end());
  ASSERT_TRUE(submit_typed_line(s, "y").has_value());
  EXPECT_FALSE(s.running.has_value());
}

TEST(Scripts, LinesRunAndAreCounted) {
  TempDir dir;
  Session s = new_session();
  new_drawing_document(s, true);
  for (const char* text : {"circle 0,0 5\ncircle 9,9 1\n", "circle 0,0 5\ncircle 9,9 1"}) {
    auto r = script_api(s, Json{{"data", encode_base64(text)}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ((*r)["lines"], 2);
  }
  EXPECT_EQ(s.current_document()->drawing->model.count(), 4u) << ::testing::PrintToString(s.history);
  ASSERT_FALSE(s.running.has_value());
  EXPECT_EQ(script_line_count(""), 0u);
  EXPECT_EQ(script_line_count("a\r\nb"), 2u);
  // A file one byte over 64 MiB is refused with the size message.
  const fs::path big = dir.path / "big.scr";
  { std::ofstream(big, std::ios::binary).seekp(67108864) << ' '; }
  auto r = script_api(s, Json{{"path", big.string()}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::invalid_params("script", big.string() +
                                                                  ": file is larger than the 67108864-byte limit"));
  EXPECT_EQ(script_api(s, Json::object()).error(),
            CommandError::invalid_params("script", "`path` or `data` (base64) is required"));
  // The typed command trims the name and echoes the whole error, naming the command.
  const std::string missing = (dir.path / "missing.scr").string();
  ASSERT_TRUE(submit_typed_line(s, "script").has_value());
  ASSERT_TRUE(submit_typed_line(s, "  " + missing + "  ").has_value());
  const std::string echoed = "invalid parameters for `script`: " + missing + ": No such file or directory";
  EXPECT_NE(std::find_if(s.history.begin(), s.history.end(),
                         [&](const std::string& h) { return h.find(echoed) != std::string::npos; }),
            s.history.end())
      << ::testing::PrintToString(s.history);
  EXPECT_FALSE(s.running.has_value());
  // Any ASCII white space round the name goes, a vertical tab or form feed too.
  const fs::path one = dir.path / "one.scr";
  std::ofstream(one, std::ios::binary) << "circle 20,20 1\n";
  const std::size_t before = s.current_document()->drawing->model.count();
  ASSERT_TRUE(submit_typed_line(s, "script").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::text("\v\r\n" + one.string() + "\f \t")).has_value());
  EXPECT_EQ(s.current_document()->drawing->model.count(), before + 1) << ::testing::PrintToString(s.history);
}

TEST(Documents, CloseAndSwitchKeepTheRightDocumentCurrent) {
  Session s = new_session();
  for (int i = 0; i < 3; ++i) new_drawing_document(s, true);
  std::vector<std::uint64_t> ids;
  for (const auto& d : s.documents) ids.push_back(d.id);
  s.current = 1;
  ASSERT_TRUE(close_api(s, Json{{"index", 0}}).has_value());
  EXPECT_EQ(s.current_document()->id, ids[1]);
  ASSERT_TRUE(close_api(s, Json{{"index", "x"}}).has_value());  // the current one
  EXPECT_EQ(s.documents.size(), 1u);
  EXPECT_EQ(s.current_document()->id, ids[2]);
  EXPECT_EQ(close_api(s, Json{{"index", 5}}).error(), CommandError::invalid_params("close", "no such drawing"));
  EXPECT_EQ(switch_api(s, Json{{"index", 1.5}}).error(),
            CommandError::invalid_params("document.switch", "`index` is required"));
  auto made = new_api(s, Json{{"metric", false}, {"template", "."}});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ((*made)["index"], 1);
  // From a template the answer also names the template as it was used, trimmed.
  install_drawing_hooks();
  TempDir dir;
  const std::string plan = (dir.path / "plan.dxf").string();
  std::ofstream(plan, std::ios::binary) << *write_drawing_file(doc::new_drawing(), plan, {});
  auto templated = new_api(s, Json{{"template", "  " + plan + " "}});
  ASSERT_TRUE(templated.has_value()) << templated.error().text();
  EXPECT_EQ(*templated, (Json{{"index", 2}, {"title", s.documents[2].title}, {"template", plan}}));
  ASSERT_TRUE(switch_api(s, Json{{"index", 0}}).has_value());
  EXPECT_EQ(s.current, 0u);
  ASSERT_TRUE(closeall_api(s, Json()).has_value());
  EXPECT_TRUE(s.documents.empty());
  EXPECT_EQ(s.current, 0u);
}

}  // namespace
}  // namespace quodra::engine
