// Chunk buffers pass round between a reading thread and the walking caller: the reader
// fills the next free one while the caller walks the oldest full one.
#include "dxf/pair_pipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace quodra::dxf {

namespace {

// Below this many pairs a second thread costs more than it saves.
constexpr std::uint64_t kPipelinePairs = 200'000;
// Chunks in flight. Two suffice: a large text stream reads further ahead on its own
// threads, and every buffer more is memory the read holds.
constexpr std::size_t kSlots = 2;

struct Slot {
  std::vector<DxfPair> pairs;
  bool full = false;
  bool last = false;  // no chunk follows this one (the stream ended or failed)
};

}  // namespace

std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const std::function<void(std::vector<DxfPair>&)>& walk) {
  if (stream.pair_bound() < kPipelinePairs) {
    std::vector<DxfPair> chunk;
    while (true) {
      auto more = stream.next(chunk, max_pairs);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      walk(chunk);
    }
  }

  Slot slots[kSlots];
  for (Slot& s : slots) s.pairs.reserve(max_pairs + 64);
  std::mutex m;
  std::condition_variable changed;
  std::optional<DxfReadError> failure;
  std::exception_ptr fault;
  bool stop = false;  // the caller gave up (its walk threw)

  std::thread reader([&] {
    try {
      for (std::size_t k = 0;; ++k) {
        Slot& s = slots[k % kSlots];
        {
          std::unique_lock lock(m);
          changed.wait(lock, [&] { return !s.full || stop; });
          if (stop) return;
        }
        auto more = stream.next(s.pairs, max_pairs);
        std::lock_guard lock(m);
        if (!more) failure = more.error();
        if (!more || !*more) {
          s.pairs.clear();
          s.last = true;
        }
        s.full = true;
        changed.notify_all();
        if (s.last) return;
      }
    } catch (...) {
      std::lock_guard lock(m);
      fault = std::current_exception();
      for (Slot& t : slots) t.last = t.full = true;
      changed.notify_all();
    }
  });

  auto finish = [&] {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    changed.notify_all();
    reader.join();
  };
  try {
    for (std::size_t k = 0;; ++k) {
      Slot& s = slots[k % kSlots];
      {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return s.full; });
        if (fault) break;
        if (s.last) break;
      }
      walk(s.pairs);
      std::lock_guard lock(m);
      s.full = false;
      changed.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (fault) std::rethrow_exception(fault);
  if (failure) return std::unexpected(*failure);
  return {};
}

}  // namespace quodra::dxf
