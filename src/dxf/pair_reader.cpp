// Text and binary DXF pair reading. Both forms are checked against the pair limit before
// any value is built, and the pair list is reserved from that exact count.
#include "dxf/pair_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/cores.h"
#include "base/overloads.h"
#include "dxf/byte_census.h"
#include "dxf/code_page.h"
#include "dxf/escapes.h"
#include "dxf/file_bytes.h"
#include "dxf/group_code_kinds.h"
#include "base/fast_decimal.h"
#include "base/huge_pages.h"
#include "dxf/modeler_lines.h"
#include "dxf/newline_scanner.h"
#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::dxf {

namespace {

using Pairs = std::vector<DxfPair>;

// From this many pairs on, a text file is read on several threads.
constexpr std::uint64_t kParallelPairs = 200'000;

DxfReadError error(auto detail) { return DxfReadError{std::move(detail)}; }

void reserve_pairs(Pairs& pairs, std::size_t count) {
  pairs.reserve(count);
  base::advise_huge_pages(pairs.data(), pairs.capacity() * sizeof(DxfPair));
}

constexpr bool is_space_byte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_value_slow(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space_byte(s[b])) ++b;
  while (e > b && is_space_byte(s[e - 1])) --e;
  s = s.substr(b, e - b);
  if (!s.empty() && (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80))
    return base::trim_unicode(s);
  return s;
}

constexpr bool is_dxf_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

[[gnu::always_inline]] inline std::string_view trim_ascii_piece(std::string_view s) {
  if (!s.empty() && !is_dxf_ascii_space(s.front()) && !is_dxf_ascii_space(s.back())) return s;
  std::size_t b = 0, e = s.size();
  while (b < e && is_dxf_ascii_space(s[b])) ++b;
  while (e > b && is_dxf_ascii_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The usual code line: three characters, blanks then at least one digit ("  0", " 10",
// "330"), decoded without branches on the digits.
[[gnu::always_inline]] inline bool three_char_code(std::string_view t, std::int32_t& out) {
  if (t.size() != 3) return false;
  const unsigned d0 = unsigned(static_cast<unsigned char>(t[0])) - '0';
  const unsigned d1 = unsigned(static_cast<unsigned char>(t[1])) - '0';
  const unsigned d2 = unsigned(static_cast<unsigned char>(t[2])) - '0';
  const bool b0 = t[0] == ' ', b1 = t[1] == ' ';
  const bool ok = d2 <= 9 && (d1 <= 9 || (b1 && b0)) && (d0 <= 9 || b0) && !(d0 <= 9 && b1);
  if (!ok) return false;
  out = std::int32_t((b0 ? 0 : d0) * 100 + (b1 ? 0 : d1) * 10 + d2);
  return true;
}

// Short values are scanned here for a backslash; longer ones go to memchr.
[[gnu::always_inline]] inline bool may_hold_escape(std::string_view s) {
  if (s.size() > 24) return true;
  bool slash = false;
  for (const char c : s) slash |= c == '\\';
  return slash;
}

#if defined(__SSE2__)
// Whether the first n (at most 16) of the 16 readable bytes at p hold a backslash, the
// start of every escape.
[[gnu::always_inline]] inline bool backslash_in_16(const char* p, std::size_t n) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
  return (hits & ((1u << n) - 1)) != 0;
}
#endif

// Group codes are a few digits: parse them here, leaving odd forms to the general parser.
inline bool parse_code(std::string_view t, std::int32_t& out) {
  if (t.size() <= 9 && !t.empty()) {
    // Unsigned, so that the arithmetic on a non-digit (already marked bad) cannot overflow.
    std::uint32_t v = 0;
    unsigned bad = 0;
    for (const char c : t) {
      const unsigned d = unsigned(static_cast<unsigned char>(c)) - '0';
      bad |= d > 9;
      v = v * 10 + d;
    }
    if (bad == 0) {
      out = std::int32_t(v);
      return true;
    }
  }
  const auto v = base::parse_int32(t);
  if (v) out = *v;
  return v.has_value();
}

// Unicode trimming with a fast path: DXF lines are nearly always ASCII with nothing to trim
// but, on CR LF files, the CR.
[[gnu::always_inline]] inline std::string_view trim_value(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  if (!s.empty()) {
    const auto f = static_cast<unsigned char>(s.front()), l = static_cast<unsigned char>(s.back());
    if (f > ' ' && f < 0x80 && l > ' ' && l < 0x80) return s;
  }
  return trim_value_slow(s);
}

std::string_view strip_line_end(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// A real group's value: 0.0 when its text is no finite number, so that what is kept and
// written back is a number every reader takes the same way (1e400 would read as an
// infinity elsewhere).
double real_value(std::string_view line) {
  double x;
  if (!base::parse_real(trim_value(line), x) || !std::isfinite(x)) return 0.0;
  return x;
}

// An integer group's value: a real's text truncated toward zero with saturation, 0 when
// the text is no number.
std::int64_t int_value(std::string_view line) {
  const std::string_view t = trim_value(line);
  std::int64_t i;
  if (base::parse_int64(t, i)) return i;
  double x;
  if (base::parse_real(t, x)) return base::real_to_int_saturating(x);
  return 0;
}

// ---- text DXF ----

// The pairs of a text file counted on its raw bytes: pieces between LF bytes, trimmed of
// ASCII white space, empty code pieces skipped, stopping after 0/EOF.
std::uint64_t early_pair_count(std::string_view bytes) {
  detail::NewlineScanner scanner(bytes);
  std::size_t start = 0;
  bool have_piece = true;
  auto next_piece = [&](std::string_view& piece) {
    if (!have_piece) return false;
    const std::size_t nl = scanner.next();
    piece = trim_ascii_piece(bytes.substr(start, nl - start));
    if (nl >= bytes.size()) have_piece = false;
    start = nl + 1;
    return true;
  };
  std::uint64_t count = 0;
  std::string_view code, value;
  while (next_piece(code)) {
    if (code.empty()) continue;
    if (!next_piece(value)) break;
    ++count;
    if (code == "0" && value == "EOF") break;
  }
  return count;
}

// A record that continues the one before it: a reader must see it with its owner, so a
// chunk never ends in front of one.

// Appends the pair to the chunk, or holds it back when the chunk is full and the pair
// starts a record of its own. True when the chunk is complete.
bool chunk_takes(std::vector<DxfPair>& chunk, std::size_t max_pairs, DxfPair&& pair,
                 std::optional<DxfPair>& held) {
  if (chunk.size() >= max_pairs && starts_record(pair)) {
    held.emplace(std::move(pair));
    return true;
  }
  chunk.push_back(std::move(pair));
  return false;
}

// Reads the pairs of a text one at a time from a line start: the code line, then the
// value line typed by the code. Lines end at LF; a final LF does not start another line.
// Line numbers count from the starting line, which is line 1.
class TextCursor {
 public:
  TextCursor(std::string_view text, std::size_t from)
      : base_(text.data()), size_(text.size()), from_(from), start_(from), scanner_(text.substr(from)) {}

  /// Where the next line starts.
  std::size_t pos() const { return start_; }
  /// The lines read so far.
  std::uint64_t lines() const { return line_no_; }

  enum class Step { Pair, End, Error };

  /// Reads the next pair, unless the text ends or the next code line starts at `to` or
  /// later (End). `eof` tells whether the pair is 0/EOF.
  Step next(std::size_t to, DxfPair& pair, bool& eof, std::optional<DxfReadError>& failure) {
    while (start_ < size_ && start_ < to) {
      std::size_t nl = from_ + scanner_.next();
      const std::string_view line(base_ + start_, nl - start_);
      start_ = nl + 1;
      ++line_no_;
      std::int32_t code;
      std::string_view code_text = line;
      if (!code_text.empty() && code_text.back() == '\r') code_text.remove_suffix(1);
      if (!three_char_code(code_text, code)) {
        code_text = trim_value(line);
        if (code_text.empty()) continue;
        if (!parse_code(code_text, code)) {
          failure = error(DxfReadError::BadGroupCode{line_no_});
          return Step::Error;
        }
      }
      if (start_ >= size_) {
        failure = error(DxfReadError::UnexpectedEnd{});
        return Step::Error;
      }
      nl = from_ + scanner_.next();
      const std::string_view value(base_ + start_, nl - start_);
      start_ = nl + 1;
      ++line_no_;

      pair.code = code;
      eof = false;
      switch (detail::inline_group_code_kind(code)) {
        case GroupCodeKind::Text: {
          const std::string_view t = strip_line_end(value);
#if defined(__SSE2__)
          // Most values are short names and handles: with 16 bytes readable from the
          // value's start (the text goes on after it), one load finds no backslash and
          // one copy takes the bytes.
          if (t.size() <= 15 && size_ - std::size_t(t.data() - base_) >= 16 && !backslash_in_16(t.data(), t.size())) {
            pair.value.emplace<0>(DxfString::first_of_16(t.data(), t.size()));
            eof = code == 0 && t == "EOF";
            break;
          }
#endif
          if (may_hold_escape(t) && has_dxf_escape(t)) pair.value.emplace<0>(decode_dxf_escapes(t));
          else pair.value.emplace<0>(t);
          eof = code == 0 && std::get<0>(pair.value) == "EOF";
          break;
        }
        case GroupCodeKind::Real: {
#if defined(__SSE2__)
          // A plain decimal (CR LF files end it with a CR) with 32 bytes readable from
          // its start, as inside the text nearly all are.
          double x;
          std::string_view v = value;
          if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
          if (size_ - std::size_t(v.data() - base_) >= 32 && base::detail::fast_decimal_in_32(v.data(), v.size(), x)) {
            pair.value.emplace<1>(x);
            break;
          }
#endif
          pair.value.emplace<1>(real_value(value));
          break;
        }
        case GroupCodeKind::Int16:
        case GroupCodeKind::Int32:
        case GroupCodeKind::Int64:
          pair.value.emplace<2>(int_value(value));
          break;
        case GroupCodeKind::Bool: {
          std::int64_t i;
          pair.value.emplace<3>(base::parse_int64(trim_value(value), i) && i != 0);
          break;
        }
        case GroupCodeKind::Binary:
          pair.value.emplace<4>(DxfRaw{DxfString(trim_value(value))});
          break;
      }
      return Step::Pair;
    }
    return Step::End;
  }

 private:
  const char* base_;
  std::size_t size_;
  std::size_t from_;
  std::size_t start_;
  std::uint64_t line_no_ = 0;
  detail::NewlineScanner scanner_;
};

class TextPairStream final : public DxfPairStream {
 public:
  TextPairStream(DecodedText decoded, std::uint64_t bound, std::uint64_t limit, bool drop_read_bytes)
      : decoded_(std::move(decoded)), text_(decoded_.view()), limit_(limit), bound_(bound) {
    cursor_.emplace(text_, 0);
    // Decoded text is the stream's own; borrowed bytes only when the caller allows.
    if (drop_read_bytes || !decoded_.is_borrowed()) dropped_ = text_.data();
  }

  std::uint64_t pair_bound() const override { return std::min(bound_, limit_); }

  std::expected<bool, DxfReadError> next(std::vector<DxfPair>& chunk, std::size_t max_pairs) override {
    chunk.clear();
    if (held_) {
      chunk.push_back(std::move(*held_));
      held_.reset();
    }
    if (done_) return !chunk.empty();
    // Lines behind the reading point are never looked at again.
    if (dropped_ && cursor_->pos() > 4096) dropped_ = base::drop_pages_behind(dropped_, text_.data() + cursor_->pos() - 4096);
    std::optional<DxfReadError> failure;
    while (true) {
      DxfPair pair;
      bool eof = false;
      const auto step = cursor_->next(text_.size(), pair, eof, failure);
      if (step == TextCursor::Step::Error) return std::unexpected(std::move(*failure));
      if (step == TextCursor::Step::End) break;
      if (++count_ > limit_) return std::unexpected(error(DxfReadError::TooLarge{count_, limit_}));
      if (eof) done_ = true;
      if (chunk_takes(chunk, max_pairs, std::move(pair), held_)) return true;
      if (eof) return true;
    }
    done_ = true;
    if (count_ == 0) return std::unexpected(error(DxfReadError::NotDxf{}));
    return !chunk.empty();
  }

 private:
  DecodedText decoded_;
  std::string_view text_;
  std::optional<TextCursor> cursor_;
  std::uint64_t limit_, bound_;
  std::uint64_t count_ = 0;
  bool done_ = false;
  std::optional<DxfPair> held_;
  const char* dropped_ = nullptr;  // bytes before this were given back; null: keep all
};

// The start of the first line at or after `from` that may begin a segment: a code line
// of group 0 ("0" after blanks) whose value names a record of its own and holds no
// escape; the text's size when there is none. Whether it really is a code line, and
// not a value that reads the same, shows when the segment before it has been read.
std::size_t find_cut(std::string_view t, std::size_t from) {
  auto line_end = [&](std::size_t at) {
    const std::size_t e = t.find('\n', at);
    return e == std::string_view::npos ? t.size() : e;
  };
  auto trimmed = [&](std::size_t b, std::size_t e) {
    std::string_view l = t.substr(b, e - b);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  };
  std::size_t at = from;
  if (at > 0 && at < t.size() && t[at - 1] != '\n') at = line_end(at) + 1;
  while (at < t.size()) {
    const std::size_t e = line_end(at);
    std::string_view code = trimmed(at, e);
    while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
    if (code == "0" && e < t.size()) {
      const std::string_view type = trimmed(e + 1, line_end(e + 1));
      // A value "0" is followed by a code line, all digits and blanks; a record name
      // never is.
      const bool name = type.find_first_not_of("0123456789 +-\t") != std::string_view::npos;
      if (name && type != "VERTEX" && type != "ATTRIB" && type != "SEQEND" && type.find('\\') == std::string_view::npos)
        return at;
    }
    at = e + 1;
  }
  return t.size();
}

// Items 0, 1, ... of a stream worked on by a few threads at most `window` items ahead of
// the caller, which takes them in order and works on an item itself when no thread has
// taken it yet. The threads wait for room in the window, the caller for its item: each is
// woken only by what it waits for, since a wake-up that finds nothing to do costs a
// context switch, and on a busy machine the switch lets other work in. The work must not
// throw; the owner declares this last, so that its threads end before what they work on.
class WorkAhead {
 public:
  explicit WorkAhead(std::size_t window) : done_(window, kNone) {}
  ~WorkAhead() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    room_.notify_all();
    for (auto& t : threads_) t.join();
  }

  /// Starts up to `threads` threads on the `items` items (fewer when threads cannot start:
  /// the caller then works on the items no thread takes).
  void start(std::size_t items, std::size_t threads, std::function<void(std::size_t)> work) {
    items_ = items;
    work_ = std::move(work);
    try {
      for (std::size_t t = 0; t < threads && t + 1 < items; ++t) threads_.emplace_back([this] { run(); });
    } catch (const std::exception&) {
    }
  }
  /// Waits until item k, the caller's next, is done; works on it here when no thread took it.
  void wait_for(std::size_t k) {
    {
      std::unique_lock lock(m_);
      if (claimed_ != k) return ready_.wait(lock, [&] { return done_[k % done_.size()] == k; });
      claimed_ = k + 1;
    }
    finish(k);
  }
  /// The caller is done with item k: one more item fits the window.
  void taken(std::size_t k) {
    {
      std::lock_guard lock(m_);
      done_[k % done_.size()] = kNone;
      next_ = k + 1;
    }
    room_.notify_one();
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;

  void finish(std::size_t i) {
    work_(i);
    std::lock_guard lock(m_);
    done_[i % done_.size()] = i;
    if (i == next_) ready_.notify_one();
  }
  void run() {
    while (true) {
      std::size_t i;
      {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return stop_ || claimed_ >= items_ || claimed_ < next_ + done_.size(); });
        if (stop_ || claimed_ >= items_) return;
        i = claimed_++;
      }
      finish(i);
    }
  }

  std::vector<std::size_t> done_;  // for each place of the window, the item done in it
  std::size_t items_ = 0, claimed_ = 0, next_ = 0;
  std::function<void(std::size_t)> work_;
  std::mutex m_;
  std::condition_variable room_, ready_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The text cut into segments at likely record starts, each read on one of a few threads,
// and handed out in order as chunks. A segment is kept only when the one before it
// stopped exactly at its start; otherwise the caller reads it again from where that one
// stopped, so the pairs, the errors and their line numbers are those of one reading.
class ParallelTextPairStream final : public DxfPairStream {
 public:
  ParallelTextPairStream(DecodedText decoded, std::uint64_t bound, std::uint64_t limit, bool drop_read_bytes)
      : decoded_(std::move(decoded)), text_(decoded_.view()), limit_(limit), bound_(bound) {
    if (drop_read_bytes || !decoded_.is_borrowed()) dropped_ = text_.data();
  }
  // A file still being read: every read waits for the bytes it looks at.
  ParallelTextPairStream(FileArrival& file, std::uint64_t bound, std::uint64_t limit)
      : decoded_(DecodedText::borrowed(std::string_view(file.data(), file.size()))),
        text_(decoded_.view()),
        limit_(limit),
        bound_(bound),
        arrival_(&file) {}

  std::uint64_t pair_bound() const override { return std::min(bound_, limit_); }

  std::expected<bool, DxfReadError> next(std::vector<DxfPair>& chunk, std::size_t max_pairs) override {
    chunk.clear();
    if (segments_ == 0) start(max_pairs);
    while (!done_) {
      if (k_ >= segments_) {
        done_ = true;
        if (count_ == 0) return std::unexpected(error(DxfReadError::NotDxf{}));
        return false;
      }
      ahead_.wait_for(k_);
      Slot& s = slots_[k_ % kWindow];
      if (s.fault) std::rethrow_exception(s.fault);
      // A file whose text must be decoded is of no use read as it is: the parse stops,
      // and the caller, told so by the file, decodes the bytes read instead.
      if (arrival_ && arrival_->spoiled()) {
        done_ = true;
        return std::unexpected(error(DxfReadError::NotDxf{}));
      }
      Segment& r = s.result;
      // The segment holds as it was read only if the one before stopped at its start.
      if (r.from != next_from_) read_range(next_from_, cut(k_ + 1), r);
      // The bytes of a file still being read may be wanted again by a plain reading (when
      // it ends short or its text must be decoded), so they stay until it is all in and
      // taken as it is.
      if (arrival_ && !dropped_ && arrival_->whole_and_kept()) dropped_ = text_.data();
      if (dropped_ && r.from > 4096) dropped_ = base::drop_pages_behind(dropped_, text_.data() + r.from - 4096);
      if (count_ + r.pairs.size() > limit_) {
        done_ = true;
        return std::unexpected(error(DxfReadError::TooLarge{limit_ + 1, limit_}));
      }
      count_ += r.pairs.size();
      if (r.failure) {
        done_ = true;  // nothing after a fault is read
        if (auto* bad = std::get_if<DxfReadError::BadGroupCode>(&r.failure->detail)) bad->line += lines_before_;
        return std::unexpected(std::move(*r.failure));
      }
      if (r.eof) done_ = true;
      next_from_ = r.stop;
      lines_before_ += r.lines;
      chunk.swap(r.pairs);
      // The slot is read again for the segment a window on, if there is one; the buffer
      // it now holds goes when there is not, rather than with the stream, so that the end
      // of a read, when the drawing is at its largest, does not hold the window's buffers.
      if (k_ + kWindow < segments_) r.pairs.clear();
      else Pairs().swap(r.pairs);
      ahead_.taken(k_++);
      if (!chunk.empty()) return true;
    }
    return false;
  }

 private:
  struct Segment {
    std::vector<DxfPair> pairs;
    std::size_t from = 0, stop = 0;  // where reading started and where it stopped
    std::uint64_t lines = 0;         // lines read
    std::optional<DxfReadError> failure;
    bool eof = false;
  };
  struct Slot {
    Segment result;
    std::exception_ptr fault;
  };
  // Segments read ahead of the caller at most, each in a buffer of its own that is filled
  // before the caller takes it. Four keep the readers going while the caller's later
  // stages take in a burst of chunks: eight took no less time on a 100,000-entity file,
  // and their buffers made the read's peak memory 0.8 MB higher.
  static constexpr std::size_t kWindow = 4;

  // The leading bytes that are in once the first n are, or all if the stream reads no
  // arriving file; shorter than n only when the file ended short (the result then goes).
  std::string_view have(std::size_t n) const {
    if (!arrival_) return text_;
    return text_.substr(0, arrival_->wait_for(std::min(n, text_.size())));
  }

  std::size_t cut(std::size_t i) const {
    if (i == 0) return 0;
    if (i >= segments_) return text_.size();
    const std::size_t from = i * segment_bytes_;
    if (arrival_) {
      std::string_view t = have(from + kLookahead);
      if (t.size() < text_.size()) {
        // Up to its last LF the text in so far has whole lines only, so a cut found there
        // is the one the whole text gives.
        const std::size_t lf = t.rfind('\n');
        t = t.substr(0, lf == std::string_view::npos ? 0 : lf + 1);
        const std::size_t c = find_cut(t, from);
        if (c < t.size()) return c;
        t = have(text_.size());
        if (t.size() < text_.size()) return std::max(from, t.size());
      }
    }
    return find_cut(text_, from);
  }

  void read_range(std::size_t from, std::size_t to, Segment& r) const {
    if (!arrival_) return read_range_in(text_, from, to, r);
    std::string_view t = have(to + kLookahead);
    // A reading that came near the end of the bytes in may have seen that end in place of
    // what follows; it is read again once everything is in.
    if (t.size() < text_.size()) {
      read_range_in(t, std::min(from, t.size()), std::min(to, t.size()), r);
      if (r.stop + kSlack <= t.size()) return;
      t = have(text_.size());
    }
    read_range_in(t, std::min(from, t.size()), std::min(to, t.size()), r);
  }

  void read_range_in(std::string_view text, std::size_t from, std::size_t to, Segment& r) const {
    r.pairs.clear();
    // Reserved from the mean pair length with a little room, since a vector that grows
    // by doubling would hold twice the memory for each segment in flight.
    if (to > from) {
      const double expected = double(to - from) / per_pair_ * 1.15 + 256;
      const auto want = std::size_t(std::min({expected, double(bound_), double(kMaxReserve)}));
      if (r.pairs.capacity() < want) r.pairs.reserve(want);
    }
    r.failure.reset();
    r.eof = false;
    r.from = from;
    TextCursor cursor(text, from);
    while (true) {
      // Read in place: a pair moved into the list would cost a move and a destruction.
      DxfPair& pair = r.pairs.emplace_back();
      bool eof = false;
      if (cursor.next(to, pair, eof, r.failure) != TextCursor::Step::Pair) {
        r.pairs.pop_back();
        break;
      }
      if (eof) {
        r.eof = true;
        break;
      }
    }
    r.stop = cursor.pos();
    r.lines = cursor.lines();
  }

  void read_segment(std::size_t i, Slot& s) {
    s.fault = nullptr;
    try {
      read_range(cut(i), cut(i + 1), s.result);
    } catch (...) {
      s.fault = std::current_exception();
    }
  }

  // Segments of about half max_pairs pairs by the file's mean pair length: each of
  // those in flight holds its pairs, so smaller ones keep the read's memory down.
  void start(std::size_t max_pairs) {
    per_pair_ = std::max(1.0, double(text_.size()) / double(std::max<std::uint64_t>(bound_, 1)));
    const double want = std::min(double(max_pairs / 2 + 1) * per_pair_, double(text_.size()));
    segment_bytes_ = std::max<std::size_t>(std::size_t(want), kMinSegmentBytes);
    segments_ = std::max<std::size_t>((text_.size() + segment_bytes_ - 1) / segment_bytes_, 1);
    ahead_.start(segments_, read_ahead_threads(), [this](std::size_t i) { read_segment(i, slots_[i % kWindow]); });
  }

  static constexpr std::size_t kMinSegmentBytes = 16 << 10;
  // How far past a range a read waits for, and how near the end of what is in it may
  // stop and still stand: a pair is read past the range's end, the line scanner looks
  // 128 bytes ahead and a value's fast paths 32.
  static constexpr std::size_t kLookahead = 64 << 10;
  static constexpr std::size_t kSlack = 4096;
  // A segment that is the whole file (a caller asking for everything at once) grows
  // past this as it reads rather than asking for all the memory up front.
  static constexpr std::size_t kMaxReserve = std::size_t(1) << 20;

  DecodedText decoded_;
  std::string_view text_;
  std::uint64_t limit_, bound_;
  const char* dropped_ = nullptr;  // bytes before this were given back; null: keep all
  FileArrival* arrival_ = nullptr;  // the file being read, or null
  std::size_t segment_bytes_ = 0, segments_ = 0;
  double per_pair_ = 1.0;  // mean bytes of a pair
  // The caller's side: the next segment to hand out, where it must start, the lines
  // and pairs before it.
  std::size_t k_ = 0;
  std::size_t next_from_ = 0;
  std::uint64_t lines_before_ = 0, count_ = 0;
  bool done_ = false;
  Slot slots_[kWindow];
  WorkAhead ahead_{kWindow};
};

std::expected<std::unique_ptr<DxfPairStream>, DxfReadError> open_text(std::string_view bytes, std::uint64_t limit,
                                                                      bool drop_read_bytes) {
  // A UTF-8 byte order mark goes before decoding: a file that names a code page would
  // otherwise have the mark decoded as three characters of that page.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Every pair takes two pieces between LF bytes, so half the pieces bound the early
  // count; only a file whose bound passes the limit needs the exact count.
  const detail::ByteCensus census = detail::take_byte_census(bytes);
  const std::uint64_t bound = (std::uint64_t(census.newlines) + 1) / 2;
  if (bound > limit) {
    const std::uint64_t early = early_pair_count(bytes);
    if (early > limit) return std::unexpected(error(DxfReadError::TooLarge{early, limit}));
  }
  DecodedText text = decode_dxf_file_text(bytes, census.ascii);
  // A decoded copy is all the stream reads from here on: the caller's bytes can go.
  if (drop_read_bytes && !text.is_borrowed()) base::drop_pages_behind(bytes.data(), bytes.data() + bytes.size());
  if (bound >= kParallelPairs && std::thread::hardware_concurrency() > 1)
    return std::make_unique<ParallelTextPairStream>(std::move(text), bound, limit, drop_read_bytes);
  return std::make_unique<TextPairStream>(std::move(text), bound, limit, drop_read_bytes);
}

// ---- binary DXF ----

class BinaryCursor {
 public:
  explicit BinaryCursor(std::string_view bytes) : bytes_(bytes), pos_(kBinaryDxfSentinel.size()) {}

  bool at_end() const { return pos_ >= bytes_.size(); }

  bool code(std::int32_t& out) {
    std::uint16_t c;
    if (!u16(c)) return false;
    if (c == 255 && !u16(c)) return false;
    out = std::int16_t(c);
    return true;
  }

  bool take(std::size_t n, std::string_view& out) {
    if (bytes_.size() - pos_ < n) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }

  bool zero_terminated(std::string_view& out) {
    const void* z = std::memchr(bytes_.data() + pos_, 0, bytes_.size() - pos_);
    if (z == nullptr) return false;
    const std::size_t end = std::size_t(static_cast<const char*>(z) - bytes_.data());
    out = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }

  // The bytes of the value of a code, by the code's kind; false when they run out.
  bool value(GroupCodeKind kind, std::string_view& out) {
    switch (kind) {
      case GroupCodeKind::Text: return zero_terminated(out);
      case GroupCodeKind::Real: return take(8, out);
      case GroupCodeKind::Int16: return take(2, out);
      case GroupCodeKind::Int32: return take(4, out);
      case GroupCodeKind::Int64: return take(8, out);
      case GroupCodeKind::Bool: return take(1, out);
      case GroupCodeKind::Binary: {
        std::string_view len;
        if (!take(1, len)) return false;
        return take(static_cast<unsigned char>(len[0]), out);
      }
    }
    return false;
  }

 private:
  bool u16(std::uint16_t& out) {
    if (bytes_.size() - pos_ < 2) return false;
    out = std::uint16_t(static_cast<unsigned char>(bytes_[pos_]) | (static_cast<unsigned char>(bytes_[pos_ + 1]) << 8));
    pos_ += 2;
    return true;
  }

  std::string_view bytes_;
  std::size_t pos_;
};

template <class T>
T little_endian(std::string_view b) {
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= U(static_cast<unsigned char>(b[i])) << (8 * i);
  return T(v);
}

std::string hex_upper(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Whether a code-0 value's bytes decode to "EOF". Non-ASCII bytes never decode to ASCII
// letters, so only the escapes need a look.
bool binary_value_is_eof(std::string_view raw) {
  if (raw == "EOF") return true;
  return raw.size() > 3 && has_dxf_escape(raw) && base::is_ascii(raw) && decode_dxf_escapes(raw) == "EOF";
}

// A first walk that only measures: it finds the errors the reading walk would meet, in
// the same order, so the second walk can reserve exactly and never fails.
std::expected<std::uint64_t, DxfReadError> binary_pair_count(std::string_view bytes, std::uint64_t limit) {
  BinaryCursor cur(bytes);
  std::uint64_t count = 0;
  while (!cur.at_end()) {
    std::int32_t code;
    std::string_view value;
    if (!cur.code(code) || !cur.value(detail::inline_group_code_kind(code), value))
      return std::unexpected(error(DxfReadError::UnexpectedEnd{}));
    if (++count > limit) return std::unexpected(error(DxfReadError::TooLarge{count, limit}));
    if (code == 0 && binary_value_is_eof(value)) break;
  }
  return count;
}

bool ascii_transparent(const PairTextDecoder& d) {
  return d.utf8 || !d.code_page || !std::holds_alternative<Encoding>(*d.code_page);
}

class BinaryPairStream final : public DxfPairStream {
 public:
  BinaryPairStream(std::string_view bytes, std::uint64_t count) : cur_(bytes), count_(count) {}

  std::uint64_t pair_bound() const override { return count_; }

  // The counting walk has met every error already, so this one cannot fail.
  std::expected<bool, DxfReadError> next(std::vector<DxfPair>& chunk, std::size_t max_pairs) override {
    chunk.clear();
    if (held_) {
      chunk.push_back(std::move(*held_));
      held_.reset();
    }
    while (k_ < count_) {
      ++k_;
      std::int32_t code = 0;
      std::string_view v;
      const GroupCodeKind kind = cur_.code(code) ? detail::inline_group_code_kind(code) : GroupCodeKind::Text;
      cur_.value(kind, v);
      DxfPair pair;
      pair.code = code;
      switch (kind) {
        case GroupCodeKind::Text: {
          // ASCII reads the same in UTF-8 and the IBM tables, and only codes 1, 3 and 9
          // carry the header variables the decoder follows: take those values directly.
          if (code != 1 && code != 3 && code != 9 && ascii_transparent(decoder_) && base::is_ascii(v)) {
            decoder_.pending = PairTextDecoder::Pending::None;
            if (has_dxf_escape(v)) pair.value.emplace<0>(decode_dxf_escapes(v));
            else pair.value.emplace<0>(v);
            break;
          }
          std::string s = decode_pair_text(decoder_, code, v);
          if (has_dxf_escape(s)) s = decode_dxf_escapes(s);
          pair.value.emplace<0>(s);
          break;
        }
        case GroupCodeKind::Real: {
          const auto bits = little_endian<std::uint64_t>(v);
          double x;
          std::memcpy(&x, &bits, sizeof x);
          pair.value.emplace<1>(x);
          break;
        }
        case GroupCodeKind::Int16: pair.value.emplace<2>(little_endian<std::int16_t>(v)); break;
        case GroupCodeKind::Int32: pair.value.emplace<2>(little_endian<std::int32_t>(v)); break;
        case GroupCodeKind::Int64: pair.value.emplace<2>(little_endian<std::int64_t>(v)); break;
        case GroupCodeKind::Bool: pair.value.emplace<3>(v[0] != 0); break;
        case GroupCodeKind::Binary: pair.value.emplace<4>(DxfRaw{DxfString(hex_upper(v))}); break;
      }
      // A modeller line's carets come as a text file gives them.
      if (modeler_.line(pair))
        if (const std::string_view line = std::get<DxfString>(pair.value).view(); has_caret(line))
          pair.value.emplace<0>(escape_modeler_line(line));
      if (chunk_takes(chunk, max_pairs, std::move(pair), held_)) return true;
    }
    return !chunk.empty();
  }

 private:
  BinaryCursor cur_;
  PairTextDecoder decoder_;
  std::uint64_t count_;
  std::uint64_t k_ = 0;
  std::optional<DxfPair> held_;
  ModelerLineWalk modeler_;
};

std::expected<std::unique_ptr<DxfPairStream>, DxfReadError> open_binary(std::string_view bytes, std::uint64_t limit) {
  if (bytes.size() == kBinaryDxfSentinel.size()) return std::unexpected(error(DxfReadError::NotDxf{}));
  const auto count = binary_pair_count(bytes, limit);
  if (!count) return std::unexpected(count.error());
  return std::make_unique<BinaryPairStream>(bytes, *count);
}

}  // namespace

std::string DxfReadError::message() const {
  return std::visit(base::Overloads{
                        [](const NotDxf&) { return std::string("not a DXF file"); },
                        [](const BadGroupCode& e) {
                          return fmt::format("line {}: bad group code (not a whole number)", e.line);
                        },
                        [](const UnexpectedEnd&) { return std::string("unexpected end of file"); },
                        [](const TooLarge& e) {
                          return fmt::format("drawing too large: {} DXF group codes, more than the {} Quodra reads",
                                             e.count, e.limit);
                        },
                    },
                    detail);
}

bool starts_record(const DxfPair& p) {
  if (p.code != 0) return false;
  const auto* s = std::get_if<DxfString>(&p.value);
  if (s == nullptr) return true;
  const std::string_view t = s->view();
  return t != "VERTEX" && t != "ATTRIB" && t != "SEQEND";
}

std::expected<std::unique_ptr<DxfPairStream>, DxfReadError> DxfPairStream::open(std::string_view bytes,
                                                                               std::uint64_t limit,
                                                                               bool drop_read_bytes) {
  if (bytes.size() >= kBinaryDxfSentinel.size() && bytes.starts_with(kBinaryDxfSentinel))
    return open_binary(bytes, limit);
  return open_text(bytes, limit, drop_read_bytes);
}

std::size_t DxfPairStream::read_ahead_threads() {
  // Three kept up with the rest of a read on a whole machine; on 8 cores a third one
  // only took turns with the threads building the model.
  return std::clamp<std::size_t>(base::usable_cores() / 4, 1, 3);
}

namespace {
// Smaller files are read whole first: their reading is short next to starting threads.
constexpr std::size_t kArrivingBytes = std::size_t(8) << 20;
}  // namespace

bool DxfPairStream::takes_arriving(std::size_t size, std::string_view first, std::uint64_t limit) {
  // Every pair takes two LF bytes but the last, so a file of up to twice the limit in
  // bytes cannot pass it.
  return size >= kArrivingBytes && size / 2 + 1 <= limit && std::thread::hardware_concurrency() > 1 &&
         !first.starts_with(kBinaryDxfSentinel) && !first.starts_with("\xEF\xBB\xBF");
}

std::unique_ptr<DxfPairStream> DxfPairStream::open_arriving(FileArrival& file, std::uint64_t limit) {
  constexpr std::size_t kHeadBytes = std::size_t(4) << 20;
  const std::size_t size = file.size();
  if (!takes_arriving(size, {}, limit)) return nullptr;
  // The head is waited for even when a byte already shows the text must be decoded, so
  // that such a file is told apart from one the plain road takes (binary, with a mark)
  // and the caller decodes the bytes read.
  const std::size_t head = file.wait_for(kHeadBytes, /*or_spoiled=*/false);
  if (head < kHeadBytes) return nullptr;
  const std::string_view start(file.data(), head);
  if (!takes_arriving(size, start, limit)) return nullptr;
  // The header tells whether valid UTF-8 is kept as it is; where it names a code page, the
  // first byte above ASCII ends this road.
  if (const auto kept = valid_utf8_text_kept(start, false)) file.take_utf8_as_is(*kept);
  // The pairs estimated from the mean pair length of the head, for reserving.
  const auto [newlines, seen] = file.newlines_so_far();
  const double per_pair = std::max(1.0, double(seen) / std::max(1.0, double(newlines) / 2));
  const auto bound = std::uint64_t(std::min(double(size / 2 + 1), double(size) / per_pair * 1.25 + 1024));
  return std::make_unique<ParallelTextPairStream>(file, bound, limit);
}

std::expected<std::vector<DxfPair>, DxfReadError> parse_dxf_text(std::string_view bytes, std::uint64_t limit) {
  auto stream = DxfPairStream::open(bytes, limit);
  if (!stream) return std::unexpected(stream.error());
  Pairs pairs;
  reserve_pairs(pairs, std::size_t((*stream)->pair_bound()));
  if ((*stream)->pair_bound() < kParallelPairs) {
    auto got = (*stream)->next(pairs, std::numeric_limits<std::size_t>::max());
    if (!got) return std::unexpected(got.error());
    return pairs;
  }
  // A large text file is read in segments on several threads: gathered chunk by chunk.
  Pairs chunk;
  while (true) {
    auto more = (*stream)->next(chunk, 65536);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    pairs.insert(pairs.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
  }
  return pairs;
}

}  // namespace quodra::dxf
