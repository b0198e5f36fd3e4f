// Interop: the PDF output read by independent tools (qpdf, pdfinfo, pdffonts, pdftoppm)
// and the SVG output drawn by rsvg-convert, each picture compared with our own PNG of
// the same sheet or window. Runs only as the "interop" CTest entry (QUODRA_INTEROP set).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <tuple>

#include "base/testing/corpus.h"
#include "doc/text_style.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/export/export.h"
#include "io/export/outline_text_for_tests.h"
#include "io/export/sheet_geometry.h"
#include "render/test_drawing.h"

extern char** environ;

namespace quodra::io {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs a program by absolute path with an argument vector (no shell).
ToolRun run(const std::vector<std::string>& argv) {
  ToolRun r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc == 0) {
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, std::size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return r;
}

class ExportInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "runs as the interop CTest entry";
    char tmpl[] = "/tmp/quodra-export-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  fs::path dir_;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * width + x]; }
};

Picture load_png(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    cairo_format_t fmt = cairo_image_surface_get_format(s);
    p.argb.resize(std::size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        std::uint32_t v = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x];
        if (fmt == CAIRO_FORMAT_RGB24) v |= 0xFF000000u;
        p.argb[std::size_t(y) * p.width + x] = v;
      }
  }
  cairo_surface_destroy(s);
  return p;
}

int channel_gap(std::uint32_t a, std::uint32_t b) {
  int g = 0;
  for (int s = 0; s < 24; s += 8) g = std::max(g, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return g;
}

// The share of "ink" pixels of one picture (pixels away from its background) that have
// no ink within two pixels in the other: anti-aliasing and half-pixel placement differ
// between rasterisers, so ink is matched by position, not by exact colour.
struct Region {
  int x0 = 0, y0 = 0, x1 = 1 << 30, y1 = 1 << 30;
};

double unmatched_ink(const Picture& a, std::uint32_t bg_a, const Picture& b, std::uint32_t bg_b, Region r = {}) {
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  std::size_t ink = 0, missed = 0;
  for (int y = std::max(r.y0, 0); y < std::min(h, r.y1); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(w, r.x1); ++x) {
      if (channel_gap(a.at(x, y), bg_a) < 96) continue;
      ++ink;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h && channel_gap(b.at(xx, yy), bg_b) >= 32) found = true;
        }
      if (!found) ++missed;
    }
  return ink ? double(missed) / double(ink) : 0.0;
}

// The every-kind fixture with one text in a TrueType face, so that the PDF embeds a font.
doc::Drawing fixture() {
  doc::Drawing d = render::every_kind_drawing();
  doc::TextStyle tt = doc::standard_text_style();
  tt.name = "TrueType";
  tt.font = "DejaVuSans.ttf";
  d.text_styles.push_back(tt);
  doc::Text t;
  t.insert = {5, 62, 0};
  t.height = 4;
  t.value = "Quodra PDF text";
  t.style = "TrueType";
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, t);
  return d;
}

struct SheetCase {
  std::string label;
  const doc::Drawing* drawing;
  std::optional<std::string> layout;
  bool expect_fonts;
};

void check_pdf(const std::string& pdf_path, const SheetCase& c, const std::string& title, bool has_content) {
  ToolRun check = run({"/usr/bin/qpdf", "--check", pdf_path});
  EXPECT_EQ(check.status, 0) << c.label << "\n" << check.out;

  ToolRun info = run({"/usr/bin/pdfinfo", pdf_path});
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Title:\\s+" + title + "\n"))) << c.label << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Producer:\\s+Quodra\n"))) << info.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info.out, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) << info.out;
  ExportOptions none;
  auto ps = effective_page_setup(*c.drawing, c.layout, none);
  ASSERT_TRUE(ps);
  SheetFrame f = sheet_frame(*ps, *c.drawing);
  const double k = f.unit_mm * 72.0 / 25.4;
  EXPECT_NEAR(std::stod(m[1]), f.width * k, 0.01) << c.label;
  EXPECT_NEAR(std::stod(m[2]), f.height * k, 0.01) << c.label;

  ToolRun fonts = run({"/usr/bin/pdffonts", pdf_path});
  EXPECT_EQ(fonts.status, 0) << fonts.out;
  if (c.expect_fonts) {
    EXPECT_TRUE(std::regex_search(fonts.out, std::regex("[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes yes yes")))
        << c.label << "\n" << fonts.out;
  }

  if (c.label == "fixture model") {
    // Real text: the glyphs carry their characters, so the text can be found and copied.
    ToolRun text = run({"/usr/bin/pdftotext", pdf_path, "-"});
    EXPECT_NE(text.out.find("Quodra PDF text"), std::string::npos) << text.out;
  }
  if (!has_content) return;
  // Layers: an independent rewrite with every stream decoded names each group.
  std::string qdf = pdf_path + ".qdf";
  ToolRun expand = run({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", pdf_path, qdf});
  EXPECT_EQ(expand.status, 0) << expand.out;
  std::ifstream in(qdf, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("/OCProperties"), std::string::npos) << c.label;
  EXPECT_NE(text.find("/Type /OCG"), std::string::npos) << c.label;
  EXPECT_NE(text.find("/Name (Layers)"), std::string::npos) << c.label;
  EXPECT_NE(text.find("/PageMode /UseOC"), std::string::npos) << c.label;
  EXPECT_NE(text.find("/OC /OC0 BDC"), std::string::npos) << c.label;
}

TEST_F(ExportInterop, PdfSheetsPassIndependentReadersAndMatchThePng) {
  const doc::Drawing fix = fixture();
  QUODRA_CORPUS_OR_SKIP();
  const fs::path corpus = quodra::testing::corpus_file("acadsharp/sample_AC1032_ascii.dxf");
  auto sample = read_dxf_file(corpus.string());
  ASSERT_TRUE(sample) << "the corpus drawing is missing: " << corpus;
  std::vector<SheetCase> cases{{"fixture model", &fix, std::nullopt, true}};
  for (const auto& l : fix.layouts) cases.push_back({"fixture " + l.name, &fix, l.name, false});
  cases.push_back({"sample model", &*sample, std::nullopt, true});
  for (const auto& l : sample->layouts) cases.push_back({"sample " + l.name, &*sample, l.name, false});

  int compared = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SheetCase& c = cases[i];
    ExportOptions o;
    o.title = "Interop " + std::to_string(i);
    auto pdf = export_pdf_bytes(*c.drawing, c.layout, o);
    ASSERT_TRUE(pdf) << c.label << ": " << pdf.error().message();
    const std::string path = write("sheet" + std::to_string(i) + ".pdf", *pdf);
    // Sheets that draw nothing have no layers to check.
    const bool has_content = pdf->size() > 4000;
    check_pdf(path, c, o.title, has_content);

    const std::string base = (dir_ / ("render" + std::to_string(i))).string();
    ToolRun ppm = run({"/usr/bin/pdftoppm", "-r", "50", "-png", "-singlefile", path, base});
    ASSERT_EQ(ppm.status, 0) << c.label << ppm.out;
    Picture theirs = load_png(base + ".png");
    auto png = plot_png_bytes(*c.drawing, c.layout, ExportOptions{}, 50.0);
    ASSERT_TRUE(png) << png.error().message();
    Picture ours = load_png(write("ours" + std::to_string(i) + ".png", *png));
    ASSERT_GT(theirs.width, 0);
    EXPECT_LE(std::abs(theirs.width - ours.width), 1) << c.label;
    EXPECT_LE(std::abs(theirs.height - ours.height), 1) << c.label;
    if (!has_content) continue;
    ++compared;
    // The PDF clips model space to the printable area and the PNG plot does not; compare
    // inside it, two pixels in from its edges.
    Region inside;
    if (!c.layout) {
      auto ps = effective_page_setup(*c.drawing, c.layout, ExportOptions{});
      SheetFrame f = sheet_frame(*ps, *c.drawing);
      const double p = f.unit_mm / 25.4 * 50;
      inside = {int(f.area_min.x * p) + 2, int((f.height - f.area_max.y) * p) + 2, int(f.area_max.x * p) - 2,
                int((f.height - f.area_min.y) * p) - 2};
    }
    const std::uint32_t white = 0xFFFFFFFFu;
    EXPECT_LT(unmatched_ink(theirs, white, ours, white, inside), 0.05) << c.label;
    EXPECT_LT(unmatched_ink(ours, white, theirs, white, inside), 0.05) << c.label;
  }
  EXPECT_GE(compared, 3);
}

TEST_F(ExportInterop, SvgWindowMatchesThePngOfTheSameWindow) {
  const doc::Drawing fix = fixture();
  const ExportWindow window{0, 0, 100, 70};
  std::string svg = export_svg_text(fix, std::nullopt, window, true);
  const std::string svg_path = write("view.svg", std::vector<std::uint8_t>(svg.begin(), svg.end()));
  const std::string out = (dir_ / "view-svg.png").string();
  ToolRun r = run({"/usr/bin/rsvg-convert", "-o", out, svg_path});
  ASSERT_EQ(r.status, 0) << r.out;
  Picture theirs = load_png(out);
  ASSERT_EQ(theirs.width, 1600);
  auto png = export_png_bytes(fix, std::nullopt, 1600, std::uint32_t(theirs.height), window);
  ASSERT_TRUE(png);
  Picture ours = load_png(write("view.png", *png));
  // Our picture has the canvas's dark background, the SVG white: ink is measured from
  // each picture's own background.
  const std::uint32_t dark = 0xFF212830u, white = 0xFFFFFFFFu;
  EXPECT_LT(unmatched_ink(theirs, white, ours, dark), 0.05);
  EXPECT_LT(unmatched_ink(ours, dark, theirs, white), 0.05);
}

// A viewport clipped by a circle, drawn by rsvg-convert from our SVG: model space (a
// red square over the whole viewport) shows inside the circle and nowhere else in the
// viewport's rectangle.
TEST_F(ExportInterop, ClippedViewportShowsOnlyInsideItsBoundary) {
  doc::Drawing d = doc::new_drawing();
  doc::DrawingLayout sheet;
  sheet.name = "Sheet";
  d.layouts.push_back(std::move(sheet));
  const doc::Handle circle = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, doc::Circle{{50, 50, 0}, 15});
  doc::Viewport vp;
  vp.center = {50, 50, 0};
  vp.width = vp.height = 40;
  vp.view_center = {0, 0};
  vp.view_height = 40;
  vp.id = 2;
  vp.clip = circle;
  (void)doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
  doc::Common red;
  red.color = doc::Color::index(1);
  doc::Solid square;
  square.corners = {doc::Vec3{-30, -30, 0}, {30, -30, 0}, {-30, 30, 0}, {30, 30, 0}};
  (void)doc::add_entity(d, doc::Space::model(), red, square);

  const ExportWindow window{20, 20, 80, 80};
  const std::string svg = export_svg_text(d, "Sheet", window, true);
  const std::string svg_path = write("clipped.svg", std::vector<std::uint8_t>(svg.begin(), svg.end()));
  const std::string out = (dir_ / "clipped.png").string();
  ToolRun r = run({"/usr/bin/rsvg-convert", "-o", out, svg_path});
  ASSERT_EQ(r.status, 0) << r.out;
  const Picture pic = load_png(out);
  ASSERT_GT(pic.width, 100);
  auto red_at = [&](double x, double y) {
    const int px = int((x - window.x0) / (window.x1 - window.x0) * pic.width);
    const int py = int((window.y1 - y) / (window.y1 - window.y0) * pic.height);
    const std::uint32_t v = pic.at(px, py);
    return ((v >> 16) & 255) > 200 && ((v >> 8) & 255) < 80 && (v & 255) < 80;
  };
  std::size_t inside = 0, outside = 0;
  for (double x = 31; x <= 69; x += 0.5)
    for (double y = 31; y <= 69; y += 0.5) {
      const double r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
      if (r2 < 13.5 * 13.5) inside += red_at(x, y) ? 0 : 1;    // red missing inside
      if (r2 > 16.5 * 16.5) outside += red_at(x, y) ? 1 : 0;   // red beyond the circle
    }
  EXPECT_EQ(inside, 0u);
  EXPECT_EQ(outside, 0u);
}

// The share of ink in the box of each third of a picture's ink (left to right): about
// half for an "O" whose hole is open, nearly all for one filled solid.
std::vector<double> ink_shares(const Picture& p, std::uint32_t bg) {
  int x0 = p.width, x1 = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (channel_gap(p.at(x, y), bg) >= 96) x0 = std::min(x0, x), x1 = std::max(x1, x);
  std::vector<double> out;
  if (x1 < x0) return out;
  for (int part = 0; part < 3; ++part) {
    const int a = x0 + (x1 - x0 + 1) * part / 3, b = x0 + (x1 - x0 + 1) * (part + 1) / 3;
    int bx0 = b, bx1 = -1, by0 = p.height, by1 = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = a; x < b; ++x)
        if (channel_gap(p.at(x, y), bg) >= 96)
          bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    std::size_t ink = 0;
    for (int y = by0; y <= by1; ++y)
      for (int x = bx0; x <= bx1; ++x) ink += channel_gap(p.at(x, y), bg) >= 96 ? 1 : 0;
    out.push_back(bx1 < bx0 ? 0.0 : double(ink) / double((bx1 - bx0 + 1) * (by1 - by0 + 1)));
  }
  return out;
}

// Glyphs written as outlines draw the same picture in every reader: the SVG through
// rsvg-convert against our PNG of the same window, the PDF with text as outlines through
// pdftoppm against our PNG plot, and in each the hole of every O stays open.
TEST_F(ExportInterop, OutlineGlyphsDrawTheSameShapeThroughEveryWriter) {
  const doc::Drawing d = outline_text_drawing("O", 20);
  const ExportWindow window{-10, -15, 170, 40};
  const std::string svg = export_svg_text(d, std::nullopt, window, true);
  const std::string svg_path = write("os.svg", std::vector<std::uint8_t>(svg.begin(), svg.end()));
  const std::string out = (dir_ / "os-svg.png").string();
  ToolRun r = run({"/usr/bin/rsvg-convert", "-o", out, svg_path});
  ASSERT_EQ(r.status, 0) << r.out;
  const Picture svg_pic = load_png(out);
  ASSERT_EQ(svg_pic.width, 1600);
  auto png = export_png_bytes(d, std::nullopt, 1600, std::uint32_t(svg_pic.height), window);
  ASSERT_TRUE(png);
  const Picture png_pic = load_png(write("os.png", *png));
  const std::uint32_t dark = 0xFF212830u, white = 0xFFFFFFFFu;
  EXPECT_LT(unmatched_ink(svg_pic, white, png_pic, dark), 0.03);
  EXPECT_LT(unmatched_ink(png_pic, dark, svg_pic, white), 0.03);

  ExportOptions o;
  o.text_as_geometry = true;
  auto pdf = export_pdf_bytes(d, std::nullopt, o);
  ASSERT_TRUE(pdf) << pdf.error().message();
  const std::string pdf_path = write("os.pdf", *pdf);
  EXPECT_EQ(run({"/usr/bin/qpdf", "--check", pdf_path}).status, 0);
  const std::string base = (dir_ / "os-pdf").string();
  ASSERT_EQ(run({"/usr/bin/pdftoppm", "-r", "100", "-png", "-singlefile", pdf_path, base}).status, 0);
  const Picture pdf_pic = load_png(base + ".png");
  auto plot = plot_png_bytes(d, std::nullopt, ExportOptions{}, 100.0);
  ASSERT_TRUE(plot) << plot.error().message();
  const Picture plot_pic = load_png(write("os-plot.png", *plot));
  EXPECT_LT(unmatched_ink(pdf_pic, white, plot_pic, white), 0.03);
  EXPECT_LT(unmatched_ink(plot_pic, white, pdf_pic, white), 0.03);

  for (const auto& [name, pic, bg] : {std::tuple{"svg", &svg_pic, white}, std::tuple{"png", &png_pic, dark},
                                      std::tuple{"pdf", &pdf_pic, white}, std::tuple{"plot", &plot_pic, white}}) {
    const std::vector<double> shares = ink_shares(*pic, bg);
    ASSERT_EQ(shares.size(), 3u) << name;
    for (double share : shares) {
      EXPECT_GT(share, 0.2) << name;
      EXPECT_LT(share, 0.75) << name;  // the hole is open
    }
  }
}

}  // namespace
}  // namespace quodra::io
