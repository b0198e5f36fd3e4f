/*
 * Draws closed rectangles into a session's model space, runs the `pdfbook` command on them and
 * checks the returned books against the PDF files on disk. The rectangles' sizes decide
 * everything: height picks the frames, width the paper, the lower edge the book and the left edge
 * the page order. Each test gets its own drawing and temporary folder from the fixture, so frames
 * must be added before the call and no output carries over between tests.
 */
#include "engine/cmd/plot/pdfbook.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/base64_text.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

struct PdfBook : testing::SessionFixture {
  TempDir dir;
  // The command refuses to run while the file hooks offer no plot output, so they are installed
  // once before the first test.
  static void SetUpTestSuite() { install_drawing_hooks(); }

  doc::Handle frame(double x, double y, double w, double h, bool closed = true) {
    doc::LwPolyline p;
    p.vertices = {{{x, y}}, {{x + w, y}}, {{x + w, y + h}}, {{x, y + h}}};
    p.closed = closed;
    return add(std::move(p));
  }
  // Three A4 portrait sheets in a row, and an A3 landscape sheet above them drawn first.
  void two_rows() {
    // Drawn in neither row nor page order, so the right result can only come from the command's
    // own sorting by lower edge and then by left edge.
    frame(0, 400, 420, 297);
    frame(440, 0, 210, 297);
    frame(0, 0, 210, 297);
    frame(220, 0, 210, 297);
    line(10, 10, 200, 280);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(PdfBook, RowsBecomeBooksBottomToTop) {
  two_rows();
  frame(0, 800, 211, 297);  // no paper is 211 mm wide
  // An open outline and one of the wrong height are dropped before the paper is looked up, so
  // neither counts as skipped; only the 211 mm one does.
  frame(0, 800, 100, 297, false);
  frame(0, 800, 100, 50);
  auto r = call("pdfbook", {{"path", (dir.path / "Set.pdf").string()}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["message"], "Plotted 2 book(s), 4 sheet(s)");
  EXPECT_EQ((*r)["skipped"], 1);
  const Json& books = (*r)["books"];
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[0]["name"], "Set");
  EXPECT_EQ(books[0]["pages"], 3);
  // The path gives a single name, so the second row falls back to the base name and its row
  // number.
  EXPECT_EQ(books[1]["name"], "Set-2");
  EXPECT_EQ(books[1]["pages"], 1);
  for (const Json& b : books) {
    const std::string pdf = read(b["path"].get<std::string>());
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(b["bytes"], pdf.size());
  }
  EXPECT_EQ(books[0]["path"], (dir.path / "Set.pdf").string());
}

TEST_F(PdfBook, PagesOfARowAreItsFramesLeftToRightOnTheirPapers) {
  // The pages' papers and orientations come back as the PDF's page boxes, in points.
  frame(300, 0, 297, 210);  // A4 on its side, at frame height 210
  frame(0, 0, 148, 210);    // A5 upright
  // The path supplies only the folder here, since `names` takes the place of its file name.
  auto r = call("pdfbook", {{"frameHeight", 210}, {"names", {"Mixed"}}, {"path", (dir.path / "x.pdf").string()}});
  ASSERT_TRUE(r) << r.error().text();
  const std::string pdf = read(dir.path / "Mixed.pdf");
  const auto a5 = pdf.find("/MediaBox [0 0 419.528 595.276]"), a4 = pdf.find("/MediaBox [0 0 841.89 595.276]");
  ASSERT_NE(a5, std::string::npos) << pdf.substr(0, 2000);
  ASSERT_NE(a4, std::string::npos);
  // The A5 frame was drawn second but starts at x = 0, so its page comes before the A4 one at x =
  // 300.
  EXPECT_LT(a5, a4);
}

TEST_F(PdfBook, BookNames) {
  for (int i = 0; i < 3; ++i) frame(0, i * 400.0, 210, 297);
  struct Case {
    Json args;
    std::vector<std::string> names;
  };
  const std::string in = (dir.path / "Plans^Détails^.dwg").string();
  // A trailing `^` leaves an empty third name, which becomes the whole base name plus "-3". In
  // `names` the 7 is dropped but the empty string keeps its place, so "x" names the third row. A
  // leading dot starts no extension, and a path without a file name gives "Drawing".
  for (const Case& c : {Case{{{"path", in}}, {"Plans", "Détails", "Plans_Détails_-3"}},
                        {{{"path", in}, {"names", {"a/b", 7, "", "x"}}}, {"a_b", "Plans_Détails_-2", "x"}},
                        {{{"path", (dir.path / ".hidden").string()}}, {".hidden", ".hidden-2", ".hidden-3"}},
                        {{{"path", (dir.path / "").string()}}, {"Drawing", "Drawing-2", "Drawing-3"}}}) {
    auto r = call("pdfbook", c.args);
    ASSERT_TRUE(r) << r.error().text();
    std::vector<std::string> names;
    for (const Json& b : (*r)["books"]) {
      names.push_back(b["name"]);
      EXPECT_EQ(b["path"], (dir.path / (names.back() + ".pdf")).string());
    }
    EXPECT_EQ(names, c.names) << c.args.dump();
  }
}

TEST_F(PdfBook, WithoutAFileTheBooksComeBackAsData) {
  frame(0, 0, 35, 49.5);  // A4 upright at 6 mm a drawing unit
  // 35 x 49.5 units times 6 is 210 x 297 mm. The height and path of the wrong type are ignored,
  // giving 297 mm and, as the drawing has no file, data.
  auto r = call("pdfbook", {{"unit", 6}, {"frameHeight", "x"}, {"path", 3}});
  ASSERT_TRUE(r) << r.error().text();
  const Json& book = (*r)["books"][0];
  EXPECT_EQ(book["name"], "Drawing");
  EXPECT_FALSE(book.contains("path"));
  EXPECT_EQ(decode_base64_lenient(book["data"].get<std::string>())->substr(0, 5), "%PDF-");
}

TEST_F(PdfBook, Refusals) {
  frame(0, 0, 211, 297);
  frame(0, 0, 210, 297, false);
  struct Case {
    Json args;
    std::string message;
  };
  // A height of -1 is not positive, so the default 297 is used and named in the message.
  for (const Case& c : {Case{Json::object(), "no closed polylines 297 mm high (sheet frames) in model space"},
                        {{{"frameHeight", 420.5}}, "no closed polylines 420.5 mm high (sheet frames) in model space"},
                        {{{"frameHeight", -1}}, "no closed polylines 297 mm high (sheet frames) in model space"}}) {
    auto r = call("pdfbook", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), "invalid parameters for `pdfbook`: " + c.message);
  }
  frame(0, 0, 210, 297);
  auto unwritable = call("pdfbook", {{"path", (dir.path / "missing" / "Set.pdf").string()}});
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().text().rfind("invalid parameters for `pdfbook`: Set: ", 0), 0u)
      << unwritable.error().text();
  // The failed call neither creates the missing folder nor leaves a partial PDF beside it.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace quodra::engine
