// LZ77 of paged DWG files: opcodes 0x00-0x0F literal runs, 0x10-0x1F far matches
// (distance above 0x4000), 0x20-0x3F medium matches, 0x40-0xFF short matches, 0x11 the
// end; the low two bits of a match carry up to three literals that follow it.
#include "dwg/codec/r2004/lz77.h"

#include <algorithm>

namespace quodra::dwg::r2004 {
namespace {

// Decodes and encodes one compressed page. lz77_decompress pulls opcodes through Input, which
// never reads past the input, and appends literals and copied matches to an output that stays
// within max_size. lz77_compress first collects its matches, then writes them and the literals
// between them through put_match and put_literal_run. Both directions keep one rule of order: a
// literal run may open the stream or follow a match without trailing literals, but not another
// run.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> in) : in_(in) {}
  bool next(std::uint8_t& b) {
    if (pos_ >= in_.size()) return false;
    b = in_[pos_++];
    return true;
  }
  // A run of zero bytes worth 0xFF each, then the closing byte. The run is bounded by
  // the input, and the total by `limit` so a crafted run cannot overflow.
  bool count(std::size_t& n, std::size_t limit) {
    n = 0;
    std::uint8_t b = 0;
    for (;;) {
      if (!next(b)) return false;
      if (b != 0) break;
      n += 0xFF;
      if (n > limit) return false;
    }
    n += b;
    return true;
  }
  // A short input gives an empty span and leaves the position alone, so the caller has to compare
  // the size it gets with the size it asked for.
  std::span<const std::uint8_t> take(std::size_t n) {
    if (in_.size() - pos_ < n) return {};
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> lz77_decompress(std::span<const std::uint8_t> in,
                                                                      std::size_t max_size) {
  auto fail = [](const char* why) { return std::unexpected(std::string("compressed page: ") + why); };
  std::vector<std::uint8_t> out;
  Input r(in);
  auto literals = [&](std::size_t n) {
    // The output never exceeds max_size, here or in the match copy, so the subtraction cannot
    // wrap.
    if (n > max_size - out.size()) return false;
    auto s = r.take(n);
    if (s.size() != n) return false;
    out.insert(out.end(), s.begin(), s.end());
    return true;
  };
  auto literal_run = [&](std::uint8_t op) {
    std::size_t n = op;
    if (op == 0) {
      if (!r.count(n, max_size)) return false;
      // The long form continues where the short one ends: opcode 0x0F means 18 bytes, and 0x00
      // with a count of 1 means 1 + 15 + 3 = 19.
      n += 0x0F;
    }
    return literals(n + 3);
  };

  std::uint8_t op = 0;
  if (!r.next(op)) return fail("it is empty");
  if (op <= 0x0F) {
    if (!literal_run(op)) return fail("a literal run runs past its end");
    if (!r.next(op)) return fail("it ends without its terminator");
  }
  for (;;) {
    if (op == 0x11) break;
    std::size_t len = 0, dist = 0, lit = 0;
    if (op >= 0x40) {
      std::uint8_t b = 0;
      if (!r.next(b)) return fail("a match is cut short");
      len = (op >> 4) - 1;
      // For 0x4C 0x00 the length is 4 - 1 = 3 and the distance (0 | 3) + 1 = 4.
      dist = ((std::size_t(b) << 2) | ((op >> 2) & 3)) + 1;
      lit = op & 3;
    } else if (op >= 0x10) {
      if (op == 0x10 || op == 0x20) {
        if (!r.count(len, max_size)) return fail("a match length is cut short");
        len += op == 0x10 ? 9 : 0x21;
      } else {
        len = op < 0x20 ? (op & 0x0F) + 2 : op - 0x1E;
      }
      std::uint8_t b1 = 0, b2 = 0;
      if (!r.next(b1) || !r.next(b2)) return fail("a match is cut short");
      // Six bits come from b1 and eight from b2: 0x04 0x01 gives 1 | 64 = 65, so a medium distance
      // of 66.
      dist = ((std::size_t(b1) >> 2) | (std::size_t(b2) << 6)) + (op < 0x20 ? 0x4000 : 1);
      lit = b1 & 3;
    } else {
      // Literal runs are consumed where they are allowed, so an opcode below 0x10 seen here
      // follows another run or trailing literals.
      return fail("an opcode stands where none is defined");
    }
    if (dist > out.size()) return fail("a match refers back before the start");
    if (len > max_size - out.size()) return fail("it unpacks to more than its page holds");
    const std::size_t from = out.size() - dist;
    // The copy goes byte by byte because a match may overlap its own output: distance 1 repeats
    // the last byte len times.
    for (std::size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
    if (lit == 0) {
      if (!r.next(op)) return fail("it ends without its terminator");
      if (op <= 0x0F) {
        if (!literal_run(op)) return fail("a literal run runs past its end");
        if (!r.next(op)) return fail("it ends without its terminator");
      }
    } else {
      if (!literals(lit)) return fail("literals run past its end");
      if (!r.next(op)) return fail("it ends without its terminator");
    }
  }
  return out;
}

namespace {

// A far match stores d - 0x4000 in 14 bits, so this is the largest distance it can hold.
constexpr std::size_t kMaxDistance = 0x7FFF;
constexpr std::size_t kNearDistance = 0x4000;
constexpr int kChainDepth = 24;
constexpr int kHashBits = 14;

// x must be at least 1. The closing byte stays within 1 to 255, since a zero would read as part of
// the run: 255 is written as FF, 256 as 00 01.
void put_count(std::vector<std::uint8_t>& out, std::size_t x) {
  const std::size_t zeros = (x - 1) / 255;
  out.insert(out.end(), zeros, 0);
  out.push_back(std::uint8_t(x - 255 * zeros));
}

// Needs at least 4 bytes: 3 would give opcode 0x00, which announces a count.
void put_literal_run(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  const std::size_t r = bytes.size();
  if (r <= 18) {
    out.push_back(std::uint8_t(r - 3));
  } else {
    out.push_back(0);
    put_count(out, r - 18);
  }
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// `lit`, 0 to 3, is the number of literals the caller must write right after the match.
void put_match(std::vector<std::uint8_t>& out, std::size_t d, std::size_t len, std::uint8_t lit) {
  if (d <= 0x400 && len <= 14) {
    out.push_back(std::uint8_t(((len + 1) << 4) | (((d - 1) & 3) << 2) | lit));
    out.push_back(std::uint8_t((d - 1) >> 2));
    return;
  }
  std::size_t v = 0;
  if (d <= kNearDistance) {
    v = d - 1;
    if (len <= 33) {
      out.push_back(std::uint8_t(0x1E + len));
    } else {
      out.push_back(0x20);
      put_count(out, len - 0x21);
    }
  } else {
    v = d - kNearDistance;
    if (len <= 9) {
      out.push_back(std::uint8_t(0x10 + len - 2));
    } else {
      out.push_back(0x10);
      put_count(out, len - 9);
    }
  }
  out.push_back(std::uint8_t(((v & 0x3F) << 2) | lit));
  out.push_back(std::uint8_t(v >> 6));
}

struct Match {
  std::size_t at, len, dist;
};

}  // namespace

std::vector<std::uint8_t> lz77_compress(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out;
  const std::size_t n = in.size();
  out.reserve(n + n / 16 + 8);
  // Greedy matches from a hash chain over three-byte prefixes; none before byte 4, so
  // the stream opens with the literal run it must open with.
  std::vector<Match> matches;
  if (n >= 8) {
    std::vector<std::int32_t> head(std::size_t(1) << kHashBits, -1);
    std::vector<std::int32_t> prev(n, -1);
    auto hash = [&](std::size_t i) {
      const std::uint32_t v = std::uint32_t(in[i]) | std::uint32_t(in[i + 1]) << 8 | std::uint32_t(in[i + 2]) << 16;
      // The product wraps at 32 bits and its top 14 bits pick the slot. Different prefixes can
      // share a slot, so candidates are compared byte by byte.
      return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](std::size_t i) {
      if (i + 3 > n) return;
      const auto h = hash(i);
      prev[i] = head[h];
      head[h] = std::int32_t(i);
    };
    std::size_t i = 0;
    for (; i < 4; ++i) insert(i);
    while (i + 3 <= n) {
      std::size_t best_len = 0, best_dist = 0;
      int depth = kChainDepth;
      // The chain runs from the nearest position to the farthest, so the first one out of reach
      // ends the search.
      for (std::int32_t c = head[hash(i)]; c >= 0 && depth-- > 0; c = prev[std::size_t(c)]) {
        const std::size_t d = i - std::size_t(c);
        if (d > kMaxDistance) break;
        std::size_t l = 0;
        while (i + l < n && in[std::size_t(c) + l] == in[i + l]) ++l;
        // A far match of length 3 would get the opcode 0x10 + 3 - 2 = 0x11, which is the
        // terminator.
        const std::size_t min_len = d > kNearDistance ? 4 : 3;
        if (l >= min_len && (l > best_len || (l == best_len && d < best_dist))) {
          best_len = l;
          best_dist = d;
        }
      }
      if (best_len == 0) {
        insert(i);
        ++i;
        continue;
      }
      matches.push_back({i, best_len, best_dist});
      // Positions inside the match are indexed too, so later matches can refer to them.
      for (std::size_t k = 0; k < best_len; ++k) insert(i + k);
      i += best_len;
    }
  }
  std::size_t lit_from = 0;
  auto literals_after = [&](std::size_t k) {
    const std::size_t end = k + 1 < matches.size() ? matches[k + 1].at : n;
    return end - (matches[k].at + matches[k].len);
  };
  if (n > 0) {
    const std::size_t first_end = matches.empty() ? n : matches[0].at;
    put_literal_run(out, in.subspan(0, first_end));
    lit_from = first_end;
  }
  for (std::size_t k = 0; k < matches.size(); ++k) {
    const auto& m = matches[k];
    (void)lit_from;
    const std::size_t r = literals_after(k);
    const std::size_t lit_at = m.at + m.len;
    // One to three literals are counted in the match's low bits; four or more need a run of their
    // own, and the low bits stay 0.
    put_match(out, m.dist, m.len, r >= 1 && r <= 3 ? std::uint8_t(r) : 0);
    if (r >= 1 && r <= 3) out.insert(out.end(), in.begin() + std::ptrdiff_t(lit_at), in.begin() + std::ptrdiff_t(lit_at + r));
    else if (r >= 4) put_literal_run(out, in.subspan(lit_at, r));
  }
  // The decoder stops at 0x11 without reading the two zeros. An empty input gives just these three
  // bytes.
  out.push_back(0x11);
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace quodra::dwg::r2004
