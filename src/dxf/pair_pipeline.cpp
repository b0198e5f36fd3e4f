// A pipeline of chunk buffers: a serial stage reads the next chunk and does its ordered
// work, a parallel stage works on several chunks at once, and a last serial stage takes
// them back in order. Buffers are reused, since first touches of fresh memory are a good
// part of a read's time.
#include "dxf/pair_pipeline.h"

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "base/cores.h"
#include "base/thread_heap.h"

namespace quodra::dxf {

namespace {

// Below this many pairs threads cost more than they save.
constexpr std::uint64_t kPipelinePairs = 200'000;
// Chunks in flight: enough for the parallel stage to keep a few threads busy, few
// enough that the buffers stay a small part of a read's memory.
constexpr std::size_t kChunksInFlight = 8;
// The threads that run them: in the default arena every worker of the machine wakes and
// spins for work that is not there, taking time from the threads that parse the text.
// Six at most, and no more than the cores the stream's own readers leave.
int pipeline_threads() {
  const auto cores = int(base::usable_cores());
  return std::clamp(cores - int(DxfPairStream::read_ahead_threads()) - 1, 2, 6);
}

// The pipeline's workers build the model's entities, a few MB each for a large drawing:
// their heaps are made ready for that when they first join.
class HeapPreparer final : public tbb::task_scheduler_observer {
 public:
  explicit HeapPreparer(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) { observe(true); }
  void on_scheduler_entry(bool worker) override {
    if (worker) base::prepare_thread_heap(std::size_t(8) << 20);
  }
};

void run(const std::function<void(PairChunk&)>& stage, PairChunk& chunk) {
  if (stage) stage(chunk);
}

// The chunks of a run, owned here for the whole run (so that none is lost when a stage
// throws), and those whose buffers are free to be filled again.
class ChunkPool {
 public:
  explicit ChunkPool(std::size_t reserve) : reserve_(reserve) {}

  PairChunk* take() {
    std::lock_guard lock(m_);
    if (!free_.empty()) {
      PairChunk* c = free_.back();
      free_.pop_back();
      return c;
    }
    all_.push_back(std::make_unique<PairChunk>());
    all_.back()->pairs.reserve(reserve_);
    return all_.back().get();
  }

  void give_back(PairChunk* c) {
    std::lock_guard lock(m_);
    free_.push_back(c);
  }

 private:
  std::size_t reserve_;
  std::mutex m_;
  std::vector<std::unique_ptr<PairChunk>> all_;
  std::vector<PairChunk*> free_;
};

}  // namespace

std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const ChunkStages& stages) {
  if (stream.pair_bound() < kPipelinePairs) {
    PairChunk chunk;
    while (true) {
      auto more = stream.next(chunk.pairs, max_pairs);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      run(stages.first, chunk);
      run(stages.middle, chunk);
      run(stages.last, chunk);
    }
  }

  ChunkPool pool(max_pairs + 64);
  std::optional<DxfReadError> failure;
  std::atomic<bool> read_all{false};  // the first stage took the stream's last chunk
  static tbb::task_arena arena(std::min(pipeline_threads(), tbb::this_task_arena::max_concurrency()));
  static HeapPreparer preparer(arena);
  arena.execute([&] {
    tbb::parallel_pipeline(
        kChunksInFlight,
        tbb::make_filter<void, PairChunk*>(tbb::filter_mode::serial_in_order,
                                           [&](tbb::flow_control& fc) -> PairChunk* {
                                             PairChunk* chunk = pool.take();
                                             auto more = stream.next(chunk->pairs, max_pairs);
                                             if (!more || !*more) {
                                               if (!more) failure = more.error();
                                               read_all = true;
                                               pool.give_back(chunk);
                                               fc.stop();
                                               return nullptr;
                                             }
                                             run(stages.first, *chunk);
                                             return chunk;
                                           }) &
            tbb::make_filter<PairChunk*, PairChunk*>(tbb::filter_mode::parallel,
                                                     [&](PairChunk* chunk) {
                                                       run(stages.middle, *chunk);
                                                       return chunk;
                                                     }) &
            tbb::make_filter<PairChunk*, void>(tbb::filter_mode::serial_in_order, [&](PairChunk* chunk) {
              run(stages.last, *chunk);
              // No chunk is read after the last: the buffers of those still in flight go as
              // they come out, rather than with the run, when the drawing is at its largest.
              if (read_all) *chunk = PairChunk();
              pool.give_back(chunk);
            }));
  });
  if (failure) return std::unexpected(*failure);
  return {};
}

std::expected<void, DxfReadError> walk_pair_chunks(DxfPairStream& stream, std::size_t max_pairs,
                                                   const std::function<void(std::vector<DxfPair>&)>& walk) {
  return walk_pair_chunks(stream, max_pairs, ChunkStages{[&](PairChunk& c) { walk(c.pairs); }, {}, {}});
}

}  // namespace quodra::dxf
