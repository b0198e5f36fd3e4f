// The MText line breaker for text without columns, tabs or paragraph codes, and the
// measuring shared with the paragraph engine and the outlines.
#include "text/mtext_layout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "text/detail/laid_pieces.h"
#include "text/detail/layout_numbers.h"
#include "text/outline_runs.h"
#include "text/shaped_text.h"
#include "text/stroke_font.h"
#include "text/text_codes.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

// Breaks MText contents into measured lines and places the block around the insertion point. One
// loop walks the entries of the code reader, gathers words and blanks into an open line, and
// closes it at a break or when the next word would pass the wrapping width. Later passes work on
// the closed lines in a fixed order: paragraph direction, visual run order, baselines, then the
// attachment shift. Contents with columns, tabs or \p leave early for the paragraph engine. A
// caller that passes LaidPieces also gets the outlines set while measuring.
struct OpenLine {
  LayoutLine line;
  std::u32string text;
  std::vector<std::size_t> run_text_start;  // where each run's text starts in `text`
  double x = 0.0;
  double height = 0.0;
  std::size_t paragraph = 0;
};

// Must run once for each run, just before the run is appended, so that run_text_start stays
// parallel to the line's runs. A stack "1" over "2" enters as "1/2" whatever its separator, and a
// no-break space as a plain blank.
void add_run_text(OpenLine& L, const LayoutRun& run) {
  L.run_text_start.push_back(L.text.size());
  if (run.kind != LayoutRunKind::Piece) {
    L.text.push_back(' ');
    return;
  }
  if (const auto* t = std::get_if<std::u32string>(&run.content)) {
    for (char32_t c : *t) L.text.push_back(c == 0xA0 ? U' ' : c);
  } else if (const auto* s = std::get_if<StackContent>(&run.content)) {
    L.text += s->upper;
    L.text.push_back('/');
    L.text += s->lower;
  }
}

// Direction of the first strong character: true for right to left; none without one.
std::optional<bool> first_strong_rtl(const std::u32string& s) {
  // Digits, blanks and punctuation decide nothing and are passed over, so "12 שלום" gives true.
  for (char32_t c : s) {
    const auto d = u_charDirection(static_cast<UChar32>(c));
    if (d == U_LEFT_TO_RIGHT) return false;
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return std::nullopt;
}

}  // namespace

double measure_text_piece(const std::u32string& text, const MTextStyle& style) {
  const std::string utf8 = base::u32_to_utf8(text);
  if (style.font) {
    // A face that yields no width falls through to the stroke-font width below.
    if (auto w = text_width_in_font(*style.font, utf8, style.height, style.width_factor)) return *w;
  }
  return text_width(utf8, style.height, style.width_factor);
}

// Both parts are measured at 0.7 of the height. With height 2 and parts 1.0 and 1.5 wide, '#'
// gives 1 + 2.5 = 3.5, '^' gives 1.5, and any other separator gives 1.5 + 0.4 = 1.9.
double measure_stack_piece(const std::u32string& upper, const std::u32string& lower, char32_t sep,
                           const MTextStyle& style) {
  MTextStyle small = style;
  small.height = 0.7 * style.height;
  double wu = measure_text_piece(upper, small);
  double wl = measure_text_piece(lower, small);
  // A part whose width is not a number borrows the other's, so one unmeasurable part does not
  // spoil the sum or the maximum.
  if (std::isnan(wu)) wu = wl;
  if (std::isnan(wl)) wl = wu;
  if (sep == '#') return 0.5 * style.height + wu + wl;
  if (sep == '^') return std::max(wu, wl);
  return std::max(wu, wl) + 0.2 * style.height;
}

double measure_space(const MTextStyle& style) {
  if (style.font) {
    if (auto w = text_width_in_font(*style.font, " ", style.height, style.width_factor)) return *w;
  }
  const auto blank = stroke_glyph(' ');
  // Without a stroke glyph for the blank, 2/3 stands in for its advance term.
  const double a = blank ? (blank->advance + kStrokeLetterGap) / 6.0 : 2.0 / 3.0;
  return style.height * style.width_factor * (kStrokeGapRatio + a);
}

// Looks at the raw contents, before any code is read. Column heights count by their presence, even
// when the list is empty. The search is case-sensitive, so the line break \P does not match.
bool needs_paragraph_layout(std::string_view contents, const MTextLayoutInput& input) {
  return input.column_heights.has_value() || contents.find('\t') != std::string_view::npos ||
         contents.find("\\p") != std::string_view::npos;
}

MTextLayout layout_mtext(std::string_view contents, const MTextLayoutInput& input) {
  return detail::layout_mtext(contents, input, nullptr);
}

// `laid` may be null. It is filled only by the line breaker below; the paragraph engine's branch
// returns without touching it.
MTextLayout detail::layout_mtext(std::string_view contents, const MTextLayoutInput& input, LaidPieces* laid) {
  MTextLayout out;
  const double h = detail::positive_or(input.height, 1.0);
  const double wf = detail::positive_or(input.width_factor, 1.0);
  const double W = detail::positive_or(input.width, 0.0);
  out.rotation = std::isfinite(input.rotation) ? input.rotation : 0.0;
  out.insert = input.insert;
  MTextStyle base;
  base.font = input.font;
  base.height = h;
  base.width_factor = wf;
  base.oblique = input.oblique;
  out.base_style = base;

  MTextCodes codes = read_mtext_codes(contents, base);
  // The paragraph engine gets the same cleaned height, width factor and width as the line breaker,
  // so both treat a width that is not positive as no wrapping.
  MTextLayoutInput normalized = input;
  normalized.height = h;
  normalized.width_factor = wf;
  normalized.width = W;
  if (needs_paragraph_layout(contents, input)) {
    layout_mtext_paragraphs(contents, normalized, codes, base, out);
    // The styles move out only now because the engine reads them through `codes`.
    out.styles = std::move(codes.styles);
    out.source_marks = std::move(codes.marks);
    return out;
  }

  const auto& styles = codes.styles;
  std::vector<OpenLine> lines;
  OpenLine open;
  bool pending = false;
  std::size_t pending_style = 0;
  std::size_t pending_entry = 0;
  std::size_t last_style = 0;
  // `empty_style` gives a height to a line without runs. A wrapped line passes none, since
  // wrapping happens only when the line already has runs.
  auto close = [&](std::optional<std::size_t> brk, std::optional<std::size_t> empty_style) {
    open.line.break_entry = brk;
    if (open.line.runs.empty() && empty_style) open.height = styles[*empty_style].height;
    // Taken before the move, which leaves the open line's runs unusable as a count.
    const std::size_t runs = open.line.runs.size();
    lines.push_back(std::move(open));
    open = OpenLine{};
    // The lines of a text are mostly alike: room for as many runs as the last one had.
    open.line.runs.reserve(runs);
  };
  std::size_t paragraph = 0;
  // The width of a space in the style of the last one measured: most texts keep one style.
  std::size_t space_style = styles.size();
  double space_width = 0.0;
  std::vector<double> widths;  // of the pieces of the word at hand
  if (laid) {
    // For a word entry, `first` holds the index of its first piece's outline; the other pieces
    // follow in order. Spaces and breaks keep kNone.
    laid->first.assign(codes.entries.size(), LaidPieces::kNone);
    laid->outlines.reserve(codes.entries.size());
  }
  // A text piece in an outline face is set here with its measuring, and kept for drawing.
  auto measure_piece = [&](const TextPiece& piece) {
    const MTextStyle& st = styles[piece.style];
    if (laid && st.font && !piece.text.empty()) {
      const std::string utf8 = base::u32_to_utf8(piece.text);
      if (auto r = layout_and_measure_run(*st.font, utf8, st.height, st.width_factor, st.oblique, laid->contours)) {
        // Fills the slot that the word loop appended just before this call. If the face cannot set
        // the text, the slot stays empty but still holds the piece's place.
        laid->outlines.back() = std::move(r->first);
        return r->second;
      }
    }
    return measure_text_piece(piece.text, st);
  };
  for (std::size_t e = 0; e < codes.entries.size(); ++e) {
    const MTextEntry& entry = codes.entries[e];
    if (const auto* sp = std::get_if<SpaceEntry>(&entry)) {
      last_style = sp->style;
      // Blanks at the start of a line produce no run. Their style is still remembered, as it sets
      // the height of a last line that stays empty.
      if (open.line.runs.empty() && !pending) {
        while (e + 1 < codes.entries.size() && std::holds_alternative<SpaceEntry>(codes.entries[e + 1])) {
          ++e;
          last_style = std::get<SpaceEntry>(codes.entries[e]).style;
        }
        continue;
      }
      // Successive blanks collapse into one run of a single blank's width, with the entry of the
      // first and the style of the last.
      if (!pending) pending_entry = e;
      pending = true;
      pending_style = sp->style;
    } else if (const auto* br = std::get_if<BreakEntry>(&entry)) {
      last_style = br->style;
      // Set before closing, because close() moves the line away, and again afterwards, because it
      // leaves a fresh line with paragraph 0. A blank still pending at the break is dropped.
      open.paragraph = paragraph;
      close(e, br->style);
      ++paragraph;
      open.paragraph = paragraph;
      pending = false;
    } else {
      // The word's texts move into its runs below: the reader's entries are not read again.
      auto& word = std::get<WordEntry>(codes.entries[e]);
      widths.clear();
      double word_width = 0.0;
      if (laid) laid->first[e] = laid->outlines.size();
      for (const MTextPiece& p : word.pieces) {
        if (laid) laid->outlines.emplace_back();
        const double w = std::visit(
            [&](const auto& piece) {
              using T = std::decay_t<decltype(piece)>;
              if constexpr (std::is_same_v<T, TextPiece>) return measure_piece(piece);
              else return measure_stack_piece(piece.upper, piece.lower, piece.separator, styles[piece.style]);
            },
            p);
        widths.push_back(w);
        word_width += w;
      }
      if (pending && space_style != pending_style) {
        space_width = measure_space(styles[pending_style]);
        space_style = pending_style;
      }
      const double s = pending ? space_width : 0.0;
      // With W = 10, x = 6 and a blank of 1, a word of 3 fits exactly and one of 3.5 wraps. The
      // 1e-9 keeps rounding from breaking an exact fit. A word wider than W stays whole on a line
      // of its own, as an empty line never wraps.
      if (W > 0.0 && !open.line.runs.empty() && open.x + s + word_width > W + 1e-9) {
        open.paragraph = paragraph;
        close(std::nullopt, std::nullopt);
        open.paragraph = paragraph;
        // The blank at which the line wrapped is discarded, so the word starts the new line at x =
        // 0.
        pending = false;
      } else if (pending) {
        LayoutRun run;
        run.kind = LayoutRunKind::Space;
        run.entry = pending_entry;
        run.style = pending_style;
        run.x = open.x;
        run.width = s;
        add_run_text(open, run);
        open.line.runs.push_back(std::move(run));
        open.x += s;
        pending = false;
      }
      for (std::size_t p = 0; p < word.pieces.size(); ++p) {
        LayoutRun run;
        run.kind = LayoutRunKind::Piece;
        run.entry = e;
        run.piece = p;
        // Moves the texts out of the word, so every piece must have been measured by now.
        std::visit(
            [&](auto& piece) {
              using T = std::decay_t<decltype(piece)>;
              run.style = piece.style;
              if constexpr (std::is_same_v<T, TextPiece>) run.content = std::move(piece.text);
              else run.content = StackContent{std::move(piece.upper), std::move(piece.lower), piece.separator};
            },
            word.pieces[p]);
        run.x = open.x;
        run.width = widths[p];
        open.x += widths[p];
        // Only pieces raise the line height; a tall blank between short words does not.
        open.height = std::max(open.height, styles[run.style].height);
        last_style = run.style;
        add_run_text(open, run);
        open.line.runs.push_back(std::move(run));
      }
    }
  }
  open.paragraph = paragraph;
  // Runs unconditionally, so empty contents still give one line and a trailing break gives an
  // empty last one.
  close(std::nullopt, last_style);

  // Direction: per paragraph from its first strong character.
  std::vector<bool> paragraph_rtl(paragraph + 1, false);
  {
    std::vector<std::u32string> texts(paragraph + 1);
    // Wrapped lines of a paragraph are judged together: a line that begins with Latin text still
    // follows a right-to-left paragraph.
    for (const OpenLine& L : lines) texts[L.paragraph] += L.text;
    for (std::size_t p = 0; p <= paragraph; ++p) paragraph_rtl[p] = first_strong_rtl(texts[p]).value_or(false);
  }
  std::vector<bool> line_has_rtl(lines.size(), false);
  for (std::size_t li = 0; li < lines.size(); ++li) {
    OpenLine& L = lines[li];
    for (char32_t c : L.text)
      if (is_rtl_char(c)) line_has_rtl[li] = true;
    // A line without right-to-left characters keeps its reading order, even in a right-to-left
    // paragraph.
    if (!line_has_rtl[li] || L.line.runs.empty()) continue;
    const auto levels = bidi_levels(L.text, paragraph_rtl[L.paragraph]);
    std::vector<std::uint8_t> run_levels;
    for (std::size_t r = 0; r < L.line.runs.size(); ++r) {
      const std::size_t at = L.run_text_start[r];
      // A run takes the level of its first character. An empty piece at the end of the line has
      // none and takes the paragraph's.
      run_levels.push_back(at < levels.size() ? levels[at] : (paragraph_rtl[L.paragraph] ? 1 : 0));
    }
    const auto order = visual_order(run_levels);
    std::vector<LayoutRun> runs;
    double x = 0.0;
    for (std::size_t idx : order) {
      LayoutRun run = L.line.runs[idx];
      // Positions are rebuilt from the left in visual order. The line's text and run_text_start
      // stay in reading order and no longer match the runs by index.
      run.x = x;
      x += run.width;
      run.right_to_left = run_levels[idx] % 2 == 1;
      runs.push_back(std::move(run));
    }
    L.line.runs = std::move(runs);
  }

  // Baselines, width and attachment.
  const double f = detail::positive_or(input.line_spacing, 1.0);
  double y = 0.0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const double lh = lines[li].height > 0.0 ? lines[li].height : h;
    // The first baseline lies one line height below the top; each later one steps by 5/3 of its
    // own line's height. At height 2.5 and spacing 1, y runs 2.5, 6.667, 10.833.
    if (li == 0) y = lh;
    else y += 5.0 / 3.0 * (input.line_spacing_exact ? h : lh) * f;
    lines[li].line.baseline = -y;
    lines[li].line.height = lh;
    lines[li].line.width = lines[li].x;
  }
  out.height = y;
  double widest = 0.0;
  for (const OpenLine& L : lines) widest = std::max(widest, L.x);
  out.width = W > 0.0 ? W : widest;
  // Attachment 5 becomes a = 4, row 1 and column 1. A 10 by 6 block then has left = -5 and offset
  // = 3. Zero counts as 1, and values above 9 as 9.
  const unsigned a = std::clamp<unsigned>(input.attach == 0 ? 1 : input.attach, 1, 9) - 1;
  const unsigned row = a / 3;
  const unsigned col = a % 3;
  const double offset = row == 0 ? 0.0 : row == 1 ? out.height / 2.0 : out.height;
  const double left = col == 0 ? 0.0 : col == 1 ? -out.width / 2.0 : -out.width;
  out.corners = {geom::Vec2{left, offset}, geom::Vec2{left + out.width, offset},
                 geom::Vec2{left + out.width, offset - out.height}, geom::Vec2{left, offset - out.height}};
  out.column_boxes = {out.corners};
  for (std::size_t li = 0; li < lines.size(); ++li) {
    // Moves only the `line` member; the text and paragraph of the same OpenLine are still read
    // below.
    LayoutLine line = std::move(lines[li].line);
    line.baseline += offset;
    line.text = base::u32_to_utf8(lines[li].text);
    // Each line is aligned by its own width about the insertion point, not from the left edge of
    // the box.
    const double lx = col == 0 ? 0.0 : col == 1 ? -line.width / 2.0 : -line.width;
    for (LayoutRun& run : line.runs) run.origin = {lx, line.baseline};
    line.start_x = lx;
    line.end_x = lx + line.width;
    if (paragraph_rtl[lines[li].paragraph] && line_has_rtl[li]) std::swap(line.start_x, line.end_x);
    out.lines.push_back(std::move(line));
  }
  // `styles` refers to this vector, so it may move only after its last use.
  out.styles = std::move(codes.styles);
  out.source_marks = std::move(codes.marks);
  return out;
}

}  // namespace quodra::text
