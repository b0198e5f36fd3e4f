/*
 * Publishes one heap-allocated set of printer callbacks through an atomic pointer, which
 * printer_hooks() reads without a lock. A null pointer means nothing was installed.
 */
#include "engine/plotting/printer_hooks.h"

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

#include "io/printing/cups_printing.h"

namespace quodra::engine {

namespace {
// Written once before any reader can see it (the pointer is published last).
std::atomic<const PrinterHooks*> g_hooks{nullptr};
}  // namespace

void install_printer_hooks(PrinterHooks hooks) {
  auto owned = std::make_unique<const PrinterHooks>(std::move(hooks));
  const PrinterHooks* expected = nullptr;
  // Only the swap from null succeeds. The winner gives up ownership so readers can hold the
  // pointer indefinitely; a later set is freed here.
  if (g_hooks.compare_exchange_strong(expected, owned.get(), std::memory_order_acq_rel)) (void)owned.release();
}

const PrinterHooks* printer_hooks() { return g_hooks.load(std::memory_order_acquire); }

void install_system_printers() {
  install_printer_hooks(PrinterHooks{
      .list = [] { return io::list_cups_printers(); },
      .print = [](const doc::Drawing& d, std::optional<std::string_view> layout, const nlohmann::json& request,
                  io::PlotProgress* progress) { return io::print_plot_cups(d, layout, request, progress); }});
}

}  // namespace quodra::engine
