// A long PDF plot watched from another thread: the pages written so far, and the flag
// that stops it. Rendering looks at the flag before each entity, the document writer
// before and after each page; a stopped plot fails with kPlotCancelled and gives no bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace quodra::io {

inline constexpr std::string_view kPlotCancelled = "the plot was cancelled";

struct PlotProgress {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::size_t> pages_done{0};
  std::atomic<std::size_t> pages{0};  ///< set by whoever starts the plot

  void cancel() { stop->store(true, std::memory_order_relaxed); }
  bool cancelled() const { return stop->load(std::memory_order_relaxed); }
};

}  // namespace quodra::io
