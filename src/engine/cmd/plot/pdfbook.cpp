// A sheet frame is a closed polyline of a paper's size at the frame height. Frames that
// share a lower edge make one row, and a row is one book: its frames, left to right, are
// the pages of one PDF, each on the paper it matches. The PDF itself is the `plot`
// command's, one call a book.
#include "engine/cmd/plot/pdfbook.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/extents/extents.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/plot/publish.h"
#include "engine/files/file_hooks.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPdfbookCmd = "pdfbook";
// A huge drawing costs a bounded scan: frames are looked for among the first entities only.
constexpr std::size_t kMaxScanned = 100000;
constexpr double kHeightTolerance = 0.0005;
constexpr double kPaperTolerance = 0.5;
// Row keys beyond this no longer tell neighbouring edges apart.
constexpr double kMaxRowKey = 9e15;

CommandError pdfbook_error(std::string message) {
  return CommandError::invalid_params(std::string(kPdfbookCmd), std::move(message));
}

double positive_or(const Json& args, const char* key, double fallback) {
  if (!args.is_object()) return fallback;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) && v > 0 ? v : fallback;
}

struct Frame {
  std::int64_t row = 0;
  BookSheet sheet;
};

double finite_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

// The paper a frame of width w and height h (millimetres) is drawn for, and whether it
// lies on its side.
std::optional<std::pair<std::string_view, bool>> matching_paper(double w, double h) {
  auto near = [](double a, double b) { return std::abs(a - b) <= kPaperTolerance; };
  for (const render::PaperSize& p : render::PAPER_SIZES) {
    if (near(w, p.width_mm) && near(h, p.height_mm)) return std::pair{p.name, false};
    if (near(w, p.height_mm) && near(h, p.width_mm)) return std::pair{p.name, true};
  }
  return std::nullopt;
}

struct Frames {
  std::vector<Frame> frames;
  std::size_t skipped = 0;
};

Frames find_frames(const doc::Drawing& d, double frame_height, double unit) {
  Frames out;
  std::size_t seen = 0;
  for (const doc::SharedChunk& chunk : d.model.chunks()) {
    for (const doc::SharedEntity& e : chunk->entities) {
      if (seen++ >= kMaxScanned) return out;
      const auto* pl = e->kind.get_if<doc::LwPolyline>();
      if (!pl || !pl->closed) continue;
      const geom::Extents box = doc::entity_extents(d, *e);
      if (box.is_empty() || !std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
          !std::isfinite(box.max.y))
        continue;
      const double h = finite_span(box.min.y, box.max.y) * unit;
      const double w = finite_span(box.min.x, box.max.x) * unit;
      if (!(std::abs(h - frame_height) <= kHeightTolerance)) continue;
      auto paper = matching_paper(w, h);
      if (!paper) {
        ++out.skipped;
        continue;
      }
      const double key = std::round(box.min.y * 1000);
      if (!(std::abs(key) < kMaxRowKey)) continue;
      out.frames.push_back(Frame{static_cast<std::int64_t>(key),
                                 BookSheet{std::string(paper->first), box.min.x, box.min.y, box.max.x, box.max.y,
                                           paper->second}});
    }
  }
  return out;
}

// Where the books go: the folder and base name of the given path or of the drawing's
// own file; none when there is neither and the books are handed back as data.
struct Target {
  std::optional<fs::path> dir;
  std::string base = "Drawing";
};

Target target_of(const Json& args, const DocumentSlot& slot) {
  std::optional<std::string> path;
  if (auto p = args.is_object() ? args.find("path") : args.end(); args.is_object() && p != args.end() && p->is_string())
    path = p->get<std::string>();
  else
    path = slot.path;
  Target t;
  if (!path) return t;
  const fs::path p(*path);
  t.dir = p.parent_path();
  std::string last = p.filename().string();
  if (auto dot = last.rfind('.'); dot != std::string::npos && dot != 0) last.resize(dot);
  if (!last.empty()) t.base = std::move(last);
  return t;
}

std::vector<std::string> name_list(const Json& args, const std::string& base) {
  std::vector<std::string> names;
  if (auto n = args.is_object() ? args.find("names") : args.end(); args.is_object() && n != args.end() && n->is_array()) {
    for (const Json& e : *n)
      if (e.is_string()) names.push_back(e.get<std::string>());
    return names;
  }
  for (std::size_t start = 0;;) {
    const std::size_t cut = base.find('^', start);
    names.push_back(base.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return names;
    start = cut + 1;
  }
}

HandlerResult pdfbook_on_drawing(Session& session, const Json& args) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->run_plot_output) return std::unexpected(pdfbook_error("plotting is not available in this build"));
  const double frame_height = positive_or(args, "frameHeight", 297);
  const double unit = positive_or(args, "unit", 1);
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::SharedDrawing drawing = slot->drawing;

  Frames found = find_frames(*drawing, frame_height, unit);
  std::stable_sort(found.frames.begin(), found.frames.end(), [](const Frame& a, const Frame& b) {
    if (a.row != b.row) return a.row < b.row;
    return std::strong_order(a.sheet.x1, b.sheet.x1) < 0;
  });
  if (found.frames.empty())
    return std::unexpected(
        pdfbook_error(fmt::format("no closed polylines {} mm high (sheet frames) in model space", frame_height)));

  const Target target = target_of(args, *slot);
  const std::vector<std::string> names = name_list(args, target.base);
  Json books = Json::array();
  std::size_t pages = 0;
  for (std::size_t first = 0, i = 0; first < found.frames.size(); ++i) {
    std::size_t end = first;
    std::vector<BookSheet> row;
    while (end < found.frames.size() && found.frames[end].row == found.frames[first].row)
      row.push_back(found.frames[end++].sheet);
    first = end;

    std::string name = i < names.size() ? file_name_safe(names[i]) : std::string();
    if (name.empty()) name = fmt::format("{}-{}", file_name_safe(target.base), i + 1);
    Json request{{"layout", "Model"}, {"pages", pdfbook_sheet_rows(row)}, {"margins", {0, 0, 0, 0}}};
    if (target.dir) request["path"] = (*target.dir / (name + ".pdf")).string();
    auto r = run_command_handler(session, "plot", request);
    if (!r) return std::unexpected(pdfbook_error(fmt::format("{}: {}", name, r.error().text())));
    if (r->is_object()) (*r)["name"] = name;
    books.push_back(std::move(*r));
    pages += row.size();
  }
  std::string message = fmt::format("Plotted {} book(s), {} sheet(s)", books.size(), pages);
  return Json{{"books", std::move(books)}, {"skipped", found.skipped}, {"message", std::move(message)}};
}

}  // namespace

HandlerResult sheet_books_api(Session& session, const Json& args) {
  // While the Block Editor is open, the frames are those of the drawing outside the block.
  return run_on_host_drawing(session, [&](Session& s) { return pdfbook_on_drawing(s, args); });
}

}  // namespace quodra::engine
