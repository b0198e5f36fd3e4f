// The program's table of shared names: cut into shards with a lock each, so that the
// threads of a read seldom wait for one another, and fronted on each thread by the few
// names it met last, which is nearly every look-up of a drawing's entities.
#include "doc/shared_name.h"

#include <array>
#include <mutex>
#include <unordered_set>

namespace quodra::doc {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};
struct TextEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

constexpr std::size_t kShards = 16;

struct Shard {
  std::mutex m;
  // Nodes never move, so the texts' addresses hold while others are added.
  std::unordered_set<std::string, TextHash, TextEq> texts;
};

// Never destroyed: names may be read while the program exits.
std::array<Shard, kShards>& shards() {
  static auto* s = new std::array<Shard, kShards>;
  return *s;
}

const std::string* look_up(std::string_view text) {
  const std::size_t h = TextHash()(text);
  Shard& shard = shards()[h % kShards];
  std::lock_guard lock(shard.m);
  auto it = shard.texts.find(text);
  if (it == shard.texts.end()) it = shard.texts.emplace(text).first;
  return &*it;
}

// The names this thread met last, tried in turn before the table.
struct RecentNames {
  static constexpr std::size_t kCount = 4;
  std::array<const std::string*, kCount> names{};
  std::size_t next = 0;

  const std::string* find(std::string_view text) const {
    for (const std::string* n : names)
      if (n && std::string_view(*n) == text) return n;
    return nullptr;
  }
  void add(const std::string* n) {
    names[next] = n;
    next = (next + 1) % kCount;
  }
};

thread_local RecentNames t_recent;

const std::string* shared_text(std::string_view text) {
  if (const std::string* n = t_recent.find(text)) return n;
  const std::string* n = look_up(text);
  t_recent.add(n);
  return n;
}

}  // namespace

SharedName::SharedName() : SharedName(std::string_view()) {}

SharedName::SharedName(std::string_view text) : text_(shared_text(text)) {}

}  // namespace quodra::doc
