// An encoder for the LZ77 code of 2007 files: greedy matches found through hash chains
// over a 64 KiB window, each written in the shortest of the code's match forms, literal
// runs stored in the code's shuffled order.
#include <algorithm>
#include <array>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2007/literal_order.h"
#include "dwg/codec/r2007/r2007_file.h"

namespace quodra::dwg::r2007 {
namespace {

constexpr std::size_t kWindow = 0xFFFF;     // the farthest the two-byte distance forms reach
constexpr std::size_t kMaxMatch = 0x100FF;  // the longest the long form holds
constexpr std::size_t kMinMatch = 3;
constexpr int kProbes = 48;                 // chain steps per position: bounds the time per byte
constexpr unsigned kChainHeadBits = 15;

// A literal run followed by a match (none in the last token).
struct Token {
  std::size_t literals = 0, from = 0;
  std::size_t length = 0, distance = 0;
};

std::size_t cost(std::size_t length, std::size_t distance) {
  if (length <= 14 && distance <= 0x200) return 2;
  if (length <= 18 && distance <= 0x2000) return 3;
  if (length <= 0xFF) return 4;
  return 5;
}

void put_run_length(Bytes& out, std::size_t n) {  // n >= 8
  if (n <= 0x16) {
    out.push_back(std::uint8_t(n - 8));
    return;
  }
  out.push_back(0x0F);
  std::size_t rest = n - 0x17;
  if (rest < 0xFF) {
    out.push_back(std::uint8_t(rest));
    return;
  }
  out.push_back(0xFF);
  rest -= 0xFF;
  // Each whole 0xFFFF word adds to the run and asks for one more word.
  for (;; rest -= 0xFFFF) {
    const std::size_t w = std::min<std::size_t>(rest, 0xFFFF);
    out.push_back(std::uint8_t(w));
    out.push_back(std::uint8_t(w >> 8));
    if (w != 0xFFFF) break;
  }
}

// A match whose last byte carries `next` (the following run when it is 1..7, else 0).
void put_shortest_match(Bytes& out, std::size_t length, std::size_t distance, std::size_t next) {
  const std::uint8_t low = std::uint8_t(next);
  if (length <= 14 && distance <= 0x200) {
    const std::size_t d = distance - 1;
    out.push_back(std::uint8_t(length << 4 | (d & 0x0F)));
    out.push_back(std::uint8_t((d >> 4) << 3 | low));
  } else if (length <= 18 && distance <= 0x2000) {
    const std::size_t d = distance - 1;
    out.push_back(std::uint8_t(0x10 | (length - 3)));
    out.push_back(std::uint8_t(d));
    out.push_back(std::uint8_t((d >> 8) << 3 | low));
  } else if (length <= 0xFF) {
    out.push_back(std::uint8_t(0x20 | (length & 7)));
    out.push_back(std::uint8_t(distance));
    out.push_back(std::uint8_t(distance >> 8));
    out.push_back(std::uint8_t((length & 0xF8) | low));
  } else {
    const std::size_t m = length - 0x100, d = distance - 1;
    out.push_back(std::uint8_t(0x28 | (m & 7)));
    out.push_back(std::uint8_t(d));
    out.push_back(std::uint8_t(d >> 8));
    out.push_back(std::uint8_t(m >> 3));
    out.push_back(std::uint8_t((m >> 11) << 3 | low));
  }
}

std::vector<Token> find_tokens(std::span<const std::uint8_t> in) {
  const std::size_t n = in.size();
  std::vector<Token> tokens;
  std::vector<std::int32_t> head(std::size_t(1) << kChainHeadBits, -1);
  std::vector<std::int32_t> prev(n, -1);
  auto hash = [&](std::size_t i) {
    const std::uint32_t v = std::uint32_t(in[i]) | std::uint32_t(in[i + 1]) << 8 | std::uint32_t(in[i + 2]) << 16;
    return (v * 0x9E3779B1u) >> (32 - kChainHeadBits);
  };
  auto insert = [&](std::size_t i) {
    if (i + kMinMatch > n) return;
    const auto h = hash(i);
    prev[i] = head[h];
    head[h] = std::int32_t(i);
  };
  Token t;
  std::size_t i = 0;
  while (i < n) {
    std::size_t best = 0, best_distance = 0;
    // The first byte has nothing before it to match.
    if (i > 0 && i + kMinMatch <= n) {
      const std::size_t limit = std::min(n - i, kMaxMatch);
      std::int32_t c = head[hash(i)];
      for (int probes = 0; c >= 0 && probes < kProbes; c = prev[std::size_t(c)], ++probes) {
        const std::size_t from = std::size_t(c), distance = i - from;
        if (distance > kWindow) break;
        if (in[from + best] != in[i + best]) continue;
        std::size_t len = 0;
        while (len < limit && in[from + len] == in[i + len]) ++len;
        // Longer wins; a match must save bytes in the form its distance needs.
        if (len > best && len > cost(len, distance)) {
          best = len;
          best_distance = distance;
          if (len == limit) break;
        }
      }
    }
    if (best < kMinMatch) {
      if (t.literals == 0) t.from = i;
      ++t.literals;
      insert(i++);
      continue;
    }
    t.length = best;
    t.distance = best_distance;
    tokens.push_back(t);
    t = Token{};
    for (std::size_t k = 0; k < best; ++k) insert(i + k);
    i += best;
  }
  if (t.literals) tokens.push_back(t);
  return tokens;
}

}  // namespace

std::vector<std::uint8_t> lz77_compress(std::span<const std::uint8_t> in) {
  Bytes out;
  if (in.empty()) return out;
  const auto tokens = find_tokens(in);
  out.reserve(in.size() / 2 + 16);
  // The stream opens with a run: up to 7 bytes in the opening form, longer ones with
  // their length code.
  const std::size_t first = tokens.front().literals;
  if (first < 8) {
    out.insert(out.end(), {0x20, 0x00, 0x00, std::uint8_t(first)});
  } else {
    put_run_length(out, first);
  }
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    literal_order::store_literals(in.data() + t.from, t.literals, out);
    if (t.length == 0) break;  // the last token
    const std::size_t next = k + 1 < tokens.size() ? tokens[k + 1].literals : 0;
    put_shortest_match(out, t.length, t.distance, next < 8 ? next : 0);
    if (next >= 8) put_run_length(out, next);
  }
  return out;
}

}  // namespace quodra::dwg::r2007
