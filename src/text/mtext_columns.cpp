// The MText paragraph and column engine: indents, tab stops, alignment and justification,
// space around paragraphs, column breaks, and static or dynamic columns.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "text/detail/layout_numbers.h"
#include "text/mtext_layout.h"
#include "text/mtext_paragraph.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

constexpr std::size_t kMaxColumns = 1000;
// Slack for sums of rounded widths, so that a word or line that just fills its limit is not pushed
// on.
constexpr double kFitEps = 1e-9;

// A line being filled, before its alignment and column are known. Positions are measured from the
// column's left edge; x is the pen and includes the indent. gaps counts the blank runs, among
// which justification divides the free space.
struct WorkLine {
  std::vector<LayoutRun> runs;
  std::u32string text;
  double start = 0.0;  // x where the line began (its indent)
  double x = 0.0;
  double height = 0.0;
  std::size_t gaps = 0;
  std::size_t paragraph = 0;
  bool ends_paragraph = false;
  bool first_of_paragraph = false;
  std::optional<std::size_t> break_entry;
};

// A word cut at its tab characters: each segment is a list of runs (without x yet) and,
// after the first, the piece and index of the tab character before it.
struct Segment : std::vector<LayoutRun> {
  std::size_t tab_piece = 0;
  std::size_t tab_index = 0;
};

// A word with n tabs gives n + 1 segments, some perhaps empty: "a", tab, "b" gives "a" and then
// "b" with tab_index 1. A segment can span pieces, because only a tab starts a new one. The inner
// loop goes one step past the last character so that the end of the text closes the last run as a
// tab does.
std::vector<Segment> split_at_tabs(const WordEntry& word, std::size_t entry) {
  std::vector<Segment> segments(1);
  for (std::size_t p = 0; p < word.pieces.size(); ++p) {
    if (const auto* t = std::get_if<TextPiece>(&word.pieces[p])) {
      std::size_t start = 0;
      for (std::size_t i = 0; i <= t->text.size(); ++i) {
        if (i < t->text.size() && t->text[i] != '\t') continue;
        if (i > start) {
          LayoutRun run;
          run.entry = entry;
          run.piece = p;
          run.char_offset = start;
          run.content = t->text.substr(start, i - start);
          run.style = t->style;
          segments.back().push_back(std::move(run));
        }
        if (i < t->text.size()) {
          segments.emplace_back();
          segments.back().tab_piece = p;
          segments.back().tab_index = i;
        }
        start = i + 1;
      }
    } else {
      const auto& s = std::get<StackPiece>(word.pieces[p]);
      LayoutRun run;
      run.entry = entry;
      run.piece = p;
      run.content = StackContent{s.upper, s.lower, s.separator};
      run.style = s.style;
      segments.back().push_back(std::move(run));
    }
  }
  return segments;
}

double measure_run(const LayoutRun& run, const std::vector<MTextStyle>& styles) {
  if (const auto* t = std::get_if<std::u32string>(&run.content)) return measure_text_piece(*t, styles[run.style]);
  if (const auto* s = std::get_if<StackContent>(&run.content))
    return measure_stack_piece(s->upper, s->lower, s->separator, styles[run.style]);
  return 0.0;
}

// Builds the readable text of the line: a blank or tab run becomes one space, and a stack is
// written with '/' whatever its separator.
void add_text(WorkLine& L, const LayoutRun& run) {
  if (run.kind != LayoutRunKind::Piece) {
    L.text.push_back(' ');
  } else if (const auto* t = std::get_if<std::u32string>(&run.content)) {
    for (char32_t c : *t) L.text.push_back(c == 0xA0 ? U' ' : c);
  } else if (const auto* s = std::get_if<StackContent>(&run.content)) {
    L.text += s->upper;
    L.text.push_back('/');
    L.text += s->lower;
  }
}

}  // namespace

void layout_mtext_paragraphs(std::string_view contents, const MTextLayoutInput& input, const MTextCodes& codes,
                             const MTextStyle& base, MTextLayout& out) {
  const ParagraphPlan plan = read_paragraph_plan(contents);
  const auto& styles = codes.styles;
  const double h = base.height;
  const double W = detail::positive_or(input.width, 0.0);
  const ParagraphFormat default_format;
  auto format_of = [&](std::size_t p) -> const ParagraphFormat& {
    if (plan.paragraph_format.empty()) return default_format;
    // Paragraphs beyond the plan use the last planned format, and an index outside the formats
    // falls back to the first.
    const std::size_t idx = plan.paragraph_format[std::min(p, plan.paragraph_format.size() - 1)];
    return idx < plan.formats.size() ? plan.formats[idx] : plan.formats[0];
  };

  std::vector<WorkLine> lines;
  std::size_t paragraph = 0;
  // Reads paragraph by reference, so the counter must be advanced before a new paragraph's first
  // line is started. A negative first indent gives a hanging line: left 4 and first -3 start at 1,
  // and a sum below zero starts at 0.
  auto start_line = [&](bool first) {
    const ParagraphFormat& F = format_of(paragraph);
    WorkLine L;
    L.paragraph = paragraph;
    L.first_of_paragraph = first;
    L.start = first ? std::max(F.left_indent + F.first_indent, 0.0) : std::max(F.left_indent, 0.0);
    L.x = L.start;
    return L;
  };
  WorkLine open = start_line(true);
  bool pending = false;
  std::size_t pending_style = 0;
  std::size_t pending_entry = 0;
  std::size_t last_style = 0;

  auto place_segment = [&](Segment& seg, const std::vector<double>& widths) {
    for (std::size_t i = 0; i < seg.size(); ++i) {
      LayoutRun run = std::move(seg[i]);
      run.x = open.x;
      run.width = widths[i];
      open.x += widths[i];
      open.height = std::max(open.height, styles[run.style].height);
      last_style = run.style;
      add_text(open, run);
      open.runs.push_back(std::move(run));
    }
  };
  // A blank waiting at the wrap is dropped, so it neither widens the old line nor indents the new
  // one.
  auto close_wrap = [&]() {
    lines.push_back(std::move(open));
    open = start_line(false);
    pending = false;
  };

  for (std::size_t e = 0; e < codes.entries.size(); ++e) {
    const MTextEntry& entry = codes.entries[e];
    const ParagraphFormat& F = format_of(paragraph);
    const double avail = std::max(W - F.right_indent, 0.0);
    if (const auto* sp = std::get_if<SpaceEntry>(&entry)) {
      last_style = sp->style;
      // Blanks at the start of a line leave no run. Their style is still noted in last_style,
      // which sets the height of a final empty line.
      if (open.runs.empty() && !pending) {
        while (e + 1 < codes.entries.size() && std::holds_alternative<SpaceEntry>(codes.entries[e + 1])) {
          ++e;
          last_style = std::get<SpaceEntry>(codes.entries[e]).style;
        }
        continue;
      }
      // A row of blanks becomes one run that carries the entry of the first and the style of the
      // last.
      if (!pending) pending_entry = e;
      pending = true;
      pending_style = sp->style;
      continue;
    }
    if (const auto* br = std::get_if<BreakEntry>(&entry)) {
      last_style = br->style;
      open.ends_paragraph = true;
      open.break_entry = e;
      // An empty line has no run to set its height, so the break's own style does.
      if (open.runs.empty()) open.height = styles[br->style].height;
      lines.push_back(std::move(open));
      ++paragraph;
      open = start_line(true);
      pending = false;
      continue;
    }
    std::vector<Segment> segments = split_at_tabs(std::get<WordEntry>(entry), e);
    for (std::size_t si = 0; si < segments.size(); ++si) {
      Segment& seg = segments[si];
      std::vector<double> widths;
      double width = 0.0;
      for (const LayoutRun& r : seg) {
        widths.push_back(measure_run(r, styles));
        width += widths.back();
      }
      if (si == 0) {
        const double s = pending ? measure_space(styles[pending_style]) : 0.0;
        // With 10 available and the pen at 6, a blank of 1 and a segment of 3 just fit, while 3.5
        // wraps. On a line without runs the segment is placed whatever its width, so a long word
        // sticks out instead of being cut.
        if (W > 0.0 && !open.runs.empty() && open.x + s + width > avail + kFitEps) {
          close_wrap();
        } else if (pending) {
          LayoutRun run;
          run.kind = LayoutRunKind::Space;
          run.entry = pending_entry;
          run.style = pending_style;
          run.x = open.x;
          run.width = s;
          add_text(open, run);
          open.runs.push_back(std::move(run));
          open.x += s;
          ++open.gaps;
          pending = false;
        }
        place_segment(seg, widths);
        continue;
      }
      // A tab before this segment.
      const double xp = open.x + 1e-9;
      // The first stop in list order past the pen is taken, so the stops must be in ascending
      // order for it to be the nearest. A stop right at the pen does not count.
      const TabStop* stop = nullptr;
      for (const TabStop& t : F.tab_stops)
        if (t.position > xp) {
          stop = &t;
          break;
        }
      double target = 0.0;
      TabKind kind = TabKind::Left;
      // At or past the left indent with no stop ahead, tabs fall on a grid of four base heights:
      // at height 2, a pen at 3 goes to 8 and one at 8 goes to 16. Before the left indent, as on a
      // hanging first line, the indent itself acts as a stop unless a listed one comes first.
      if (F.left_indent <= xp) {
        if (stop) {
          target = stop->position;
          kind = stop->kind;
        } else {
          const double interval = 4.0 * h;
          target = (std::floor(xp / interval) + 1.0) * interval;
        }
      } else if (stop && stop->position <= F.left_indent) {
        target = stop->position;
        kind = stop->kind;
      } else {
        target = F.left_indent;
      }
      // The width is taken off so that the segment's end or middle lies on the stop: a right stop
      // at 10 and width 3 start it at 7. The pen is the lower bound, so a segment too wide for
      // this starts at the pen and the tab gets width 0.
      if (kind == TabKind::Right || kind == TabKind::Decimal) target = std::max(target - width, open.x);
      else if (kind == TabKind::Center) target = std::max(target - width / 2.0, open.x);
      // The test covers where the segment starts, not where it ends. If the line wraps here, the
      // tab is dropped and the segment starts at the new line's indent.
      if (open.runs.empty() || W <= 0.0 || target <= avail + kFitEps) {
        LayoutRun tab;
        tab.kind = LayoutRunKind::Tab;
        tab.entry = e;
        tab.piece = seg.tab_piece;
        tab.char_offset = seg.tab_index;
        tab.style = seg.empty() ? last_style : seg.front().style;
        tab.x = open.x;
        tab.width = target - open.x;
        add_text(open, tab);
        open.runs.push_back(std::move(tab));
        open.x = target;
      } else {
        close_wrap();
      }
      place_segment(seg, widths);
    }
  }
  // The last line is added even for empty contents, so lines is not empty below. As the end of a
  // paragraph it is exempt from Justify.
  open.ends_paragraph = true;
  if (open.runs.empty()) open.height = styles[last_style].height;
  lines.push_back(std::move(open));

  // Vertical placement and columns.
  const double f = detail::positive_or(input.line_spacing, 1.0);
  const bool columns = W > 0.0 && input.column_heights.has_value();
  // Kind 1 lets the text open columns as needed up to kMaxColumns; otherwise the requested count
  // holds, raised to at least 1. The minimum is taken in 64 bits before the cast, so a huge count
  // cannot be truncated to a small one.
  const std::size_t most =
      !columns ? 1
               : input.column_kind == 1 ? kMaxColumns
                                        : std::clamp<std::size_t>(static_cast<std::size_t>(std::min<std::uint64_t>(
                                                                      input.column_count, kMaxColumns)),
                                                                  1, kMaxColumns);
  // The last listed height serves the later columns too, and an empty list falls back to
  // column_height. A zero, negative or non-finite height means no limit.
  auto limit_of = [&](std::size_t c) {
    if (!columns) return std::numeric_limits<double>::infinity();
    double v = input.column_height;
    if (!input.column_heights->empty())
      v = (*input.column_heights)[std::min(c, input.column_heights->size() - 1)];
    return v > 0.0 && std::isfinite(v) ? v : std::numeric_limits<double>::infinity();
  };
  std::vector<std::size_t> column_of(lines.size(), 0);
  std::vector<double> depth(1, 0.0);
  std::vector<double> baseline(lines.size(), 0.0);
  std::size_t column = 0;
  double y = 0.0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    WorkLine& L = lines[li];
    const double lh = L.height > 0.0 ? L.height : h;
    L.height = lh;
    const double H = input.line_spacing_exact ? h : lh;
    if (li == 0) {
      y = lh;
    } else {
      // y is the depth of the baseline below the top. Baselines lie 5/3 of a height apart, so
      // height 3 with factor 1 gives 5.
      double advance = 5.0 / 3.0 * H * f;
      if (L.first_of_paragraph) advance += format_of(L.paragraph).space_before * h;
      const bool column_break = L.first_of_paragraph && L.paragraph > 0 &&
                                L.paragraph - 1 < plan.column_break.size() && plan.column_break[L.paragraph - 1];
      const double limit = limit_of(column);
      // The last column has no successor, so its lines go on below the limit. A line that opens a
      // column sits at its own height, without the paragraph's space before it.
      if (column + 1 < most && (column_break || (std::isfinite(limit) && y + advance > limit + kFitEps))) {
        ++column;
        depth.push_back(0.0);
        y = lh;
      } else {
        y += advance;
      }
    }
    column_of[li] = column;
    baseline[li] = -y;
    depth[column] = y;
    // The space after a paragraph moves later lines down but not the column's depth.
    if (L.ends_paragraph) y += format_of(L.paragraph).space_after * h;
  }

  const std::size_t used = !columns ? 1 : input.column_kind == 1 ? column + 1 : most;
  double column_width = W;
  if (W <= 0.0) {
    column_width = 0.0;
    for (const WorkLine& L : lines) column_width = std::max(column_width, L.x + format_of(L.paragraph).right_indent);
  }
  const double gutter = columns ? detail::positive_or(input.gutter, 0.0) : 0.0;
  out.width = double(used) * column_width + double(used - 1) * gutter;
  double content = 0.0;
  for (double d : depth) content = std::max(content, d);
  out.height = content;
  if (columns) {
    for (std::size_t c = 0; c < used; ++c) {
      const double lim = limit_of(c);
      if (std::isfinite(lim)) out.height = std::max(out.height, lim);
    }
  }

  // Attach 1 to 9 runs row by row from the top left, with 0 taken as 1. For example, 5 gives row 1
  // and col 1, so half the height and half the width centre the block on the origin.
  const unsigned a = std::clamp<unsigned>(input.attach == 0 ? 1 : input.attach, 1, 9) - 1;
  const unsigned row = a / 3;
  const unsigned col = a % 3;
  const double offset = row == 0 ? 0.0 : row == 1 ? out.height / 2.0 : out.height;
  const double x0 = col == 0 ? 0.0 : col == 1 ? -out.width / 2.0 : -out.width;
  auto column_x = [&](std::size_t c) {
    // With reversed flow the first column takes the rightmost slot: of 3 columns, column 0 goes to
    // slot 2.
    const std::size_t slot = input.flow_reversed ? used - 1 - std::min(c, used - 1) : c;
    return x0 + double(slot) * (column_width + gutter);
  };
  for (std::size_t li = 0; li < lines.size(); ++li) {
    WorkLine& L = lines[li];
    out.lines.emplace_back();
    LayoutLine& line = out.lines.back();
    line.baseline = baseline[li];
    const ParagraphFormat& F = format_of(L.paragraph);
    ParagraphAlignment align = F.alignment;
    if (align == ParagraphAlignment::None)
      align = col == 0 ? ParagraphAlignment::Left : col == 1 ? ParagraphAlignment::Center : ParagraphAlignment::Right;
    // Free space up to the right indent. It is negative for a line that is too long, which
    // centring then spreads to both sides.
    const double extra = (column_width - F.right_indent) - L.x;
    double shift = 0.0;
    double widen = 0.0;  // per gap
    // Justify leaves a paragraph's last line alone, while Distributed stretches it too. With 6
    // free and 3 gaps, each blank grows by 2.
    if (W > 0.0 && extra > 0.0 && L.gaps > 0) {
      if (align == ParagraphAlignment::Center) shift = extra / 2.0;
      else if (align == ParagraphAlignment::Right) shift = extra;
      else if (align == ParagraphAlignment::Justify && !L.ends_paragraph) widen = extra / double(L.gaps);
      else if (align == ParagraphAlignment::Distributed) widen = extra / double(L.gaps);
    } else {
      if (align == ParagraphAlignment::Center) shift = extra / 2.0;
      else if (align == ParagraphAlignment::Right) shift = extra;
    }
    double moved = 0.0;
    for (LayoutRun& run : L.runs) {
      // A run moves by the widening of the blanks before it, so x is shifted before this run's own
      // widening is added to moved.
      run.x += moved;
      if (run.kind == LayoutRunKind::Space && widen > 0.0) {
        run.width += widen;
        moved += widen;
      }
    }
    // All runs of the line share this origin, and their x stays relative to it.
    const geom::Vec2 origin{column_x(column_of[li]) + shift, line.baseline + offset};
    line.baseline = origin.y;
    for (LayoutRun& run : L.runs) run.origin = origin;
    line.break_entry = L.break_entry;
    line.height = L.height;
    line.text = base::u32_to_utf8(L.text);
    const double first_x = L.runs.empty() ? L.start : L.runs.front().x;
    line.start_x = origin.x + first_x;
    line.end_x = origin.x + L.x + moved;
    line.width = L.x + moved - first_x;
    line.runs = std::move(L.runs);
  }

  out.corners = {geom::Vec2{x0, offset}, geom::Vec2{x0 + out.width, offset},
                 geom::Vec2{x0 + out.width, offset - out.height}, geom::Vec2{x0, offset - out.height}};
  out.column_boxes.clear();
  for (std::size_t c = 0; c < used; ++c) {
    const double cx = column_x(c);
    const double lim = limit_of(c);
    // A column that no line reached has no depth entry; its box gets the column's limit, or zero
    // height without one.
    const double d = std::max(c < depth.size() ? depth[c] : 0.0, std::isfinite(lim) ? lim : 0.0);
    out.column_boxes.push_back(
        {geom::Vec2{cx, offset}, geom::Vec2{cx + column_width, offset}, geom::Vec2{cx + column_width, offset - d},
         geom::Vec2{cx, offset - d}});
  }
}

}  // namespace quodra::text
