/*
 * Keeps a process-wide cache of the plot style folder, filled in two stages: the first lookup
 * lists the file names, and a table is parsed when it is first loaded. The public functions take
 * one lock and then work through the same lazily filled list, so they agree on order and spelling.
 * While the assistant flag is set, lookups are answered from what is already cached. Clearing
 * drops names, tables and remembered failures together.
 */
#include "engine/files/plot_style_folder.h"

#include <algorithm>
#include <mutex>
#include <variant>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/plot_style_lookup.h"
#include "engine/files/settings_files.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

struct NotRead {};
struct Failed {};
struct StyleTableFile {
  std::string file;
  // Starts as NotRead and moves once, to the parsed table or to Failed; it goes back only when the
  // whole cache is dropped.
  std::variant<NotRead, doc::PlotStyleTable, Failed> state;
};

// Guards g_cache and is not recursive: the helpers below expect it to be held, and a function that
// holds it must not call one that locks it.
std::mutex g_lock;
// No value means not listed yet; an empty vector means listed and nothing found.
std::optional<std::vector<StyleTableFile>> g_cache;

// The assistant's thread neither fills the cache nor reads a file.
std::vector<StyleTableFile>* filled() {
  if (g_cache) return &*g_cache;
  if (assistant_file_flag()) return nullptr;
  // A listing that fails is cached as an empty one, so the folder is not tried again until the
  // cache is cleared.
  auto files = list_plot_style_files();
  std::vector<StyleTableFile> entries;
  if (files) {
    std::vector<std::string> names = *files;
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return base::ascii_to_lower(a) < base::ascii_to_lower(b); });
    // The cap is applied after sorting, so which names are left out does not depend on the order
    // the listing gave.
    for (std::size_t i = 0; i < names.size() && i < kMaxListedSettingsFiles; ++i) entries.push_back({names[i], NotRead{}});
  }
  g_cache = std::move(entries);
  return &*g_cache;
}

// The pointer leads into g_cache and is good only while the caller holds the lock; the public
// functions therefore return copies.
StyleTableFile* find_entry(std::string_view name) {
  std::vector<StyleTableFile>* entries = filled();
  if (!entries) return nullptr;
  std::string_view t = base::trim_unicode(name);
  for (StyleTableFile& e : *entries)
    if (base::ascii_iequal(e.file, t)) return &e;
  return nullptr;
}

}  // namespace

std::optional<std::string> find_plot_style_file(std::string_view name) {
  std::lock_guard guard(g_lock);
  if (StyleTableFile* e = find_entry(name)) return e->file;
  return std::nullopt;
}

std::vector<std::string> plot_style_file_names() {
  std::lock_guard guard(g_lock);
  std::vector<std::string> out;
  if (std::vector<StyleTableFile>* entries = filled())
    for (const StyleTableFile& e : *entries) out.push_back(e.file);
  return out;
}

std::optional<doc::PlotStyleTable> load_plot_style_file(std::string_view name) {
  std::lock_guard guard(g_lock);
  StyleTableFile* e = find_entry(name);
  if (!e) return std::nullopt;
  if (auto* t = std::get_if<doc::PlotStyleTable>(&e->state)) return *t;
  // A known failure is not tried again. The flag is checked here too, because the list may have
  // been filled before it was set.
  if (std::holds_alternative<Failed>(e->state) || assistant_file_flag()) return std::nullopt;
  auto bytes = read_plot_style_file(e->file);
  // The warning names the file, then the store's message (which names it too) or the
  // reader's.
  std::expected<doc::PlotStyleTable, std::string> table = std::unexpected(bytes ? std::string() : bytes.error());
  if (bytes)
    table = doc::read_plot_style_table(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!table) {
    log_record(LogLevel::Warning, "vantel_engine::cmd::plotters",
               "plot styles folder: " + e->file + ": " + table.error());
    // Remembering the failure is what keeps the warning from being logged at every lookup.
    e->state = Failed{};
    return std::nullopt;
  }
  // The name is set before the table is stored, so later answers from the cache carry it as well.
  table->name = e->file;
  e->state = *table;
  return *table;
}

void clear_plot_style_cache() {
  std::lock_guard guard(g_lock);
  g_cache.reset();
}

void register_plot_style_folder() {
  doc::register_plot_style_source({.list = [] { return plot_style_file_names(); },
                                   .load = [](std::string_view name) { return load_plot_style_file(name); }});
}

}  // namespace quodra::engine
