/*
 * Resolves plot style tables by name, builds the built-in ones, turns colour-dependent tables into
 * named ones and reads or writes table bytes. A lookup walks from the drawing through the built-in
 * tables to the registered source and stops at the first hit, handing back a copy that the caller
 * may change. The shared state is one atomic source pointer and a list of built-in tables made on
 * first use. Neither changes once set, so lookups take no lock. A source has to be registered
 * before a lookup can reach the folder; until then the search ends at the built-in tables.
 */
#include "doc/plot_style_lookup.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/plot_style_binary.h"

namespace quodra::doc {

namespace {

// Null until a source is registered. The object it then points to is not freed during the run, so
// a reader may keep using a loaded pointer without holding a lock.
std::atomic<const PlotStyleSource*> g_source{nullptr};

// Starts from the default colour styles and applies the change to every one before normalising. A
// null change leaves the defaults as they are. The parameter is a plain function pointer, so a
// lambda passed here cannot capture anything.
PlotStyleTable color_table(std::string name, std::string description, void (*change)(PlotStyle&)) {
  PlotStyleTable t;
  t.name = std::move(name);
  t.description = std::move(description);
  t.kind = PlotStyleKind::ColorDependent;
  t.styles = default_color_styles();
  if (change)
    for (PlotStyle& s : t.styles) change(s);
  return normalize_plot_style_table(std::move(t));
}

PlotStyle style(std::string name) {
  PlotStyle s;
  s.name = std::move(name);
  return s;
}

}  // namespace

// Trimming comes first, so "  None " and a name of spaces alone both count as no table.
bool is_no_plot_style_table(std::string_view name) {
  std::string_view t = base::trim_unicode(name);
  return t.empty() || base::ascii_iequal(t, "none");
}

// The normal style is put in before the caller's styles, so callers pass just the additional ones
// and can reach it afterwards through styles.front().
PlotStyleTable new_named_plot_style_table(std::string name, std::string description, std::vector<PlotStyle> styles) {
  PlotStyleTable t;
  t.name = std::move(name);
  t.description = std::move(description);
  t.kind = PlotStyleKind::Named;
  t.styles.push_back(normal_plot_style());
  for (PlotStyle& s : styles) t.styles.push_back(std::move(s));
  return normalize_plot_style_table(std::move(t));
}

namespace {

// Expects the exact lower-case name with its extension; the public lookup does the trimming and
// lowering beforehand.
std::optional<PlotStyleTable> make_builtin_plot_style_table(const std::string& n) {
  static constexpr Rgb kBlack{0, 0, 0};
  if (n == "default.ctb") return color_table(n, "Object colours, linetypes and lineweights", nullptr);
  if (n == "grayscale.ctb")
    return color_table(n, "Every colour prints as the grey of its luminance", [](PlotStyle& s) { s.grayscale = true; });
  if (n == "monochrome.ctb") return color_table(n, "Every colour prints black", [](PlotStyle& s) { s.color = kBlack; });
  if (n == "default.stb") {
    PlotStyle black = style("Black"), screened = style("Screened 50%"), thick = style("Thick");
    black.color = kBlack;
    screened.screening = 50;
    thick.lineweight = 50;
    return new_named_plot_style_table(n, "Normal keeps object properties; Black, Screened 50% and Thick",
                                      {black, screened, thick});
  }
  if (n == "monochrome.stb") {
    PlotStyle screened = style("Screened 50%");
    screened.color = kBlack;
    screened.screening = 50;
    PlotStyleTable t = new_named_plot_style_table(n, "Normal prints black; Screened 50% prints grey", {screened});
    // The normal style is added inside new_named_plot_style_table, so its colour can be changed
    // only after that call.
    t.styles.front().color = kBlack;
    return t;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PlotStyleTable> builtin_plot_style_table(std::string_view name) {
  // " DEFAULT " becomes "default" and then "default.ctb". Another extension is not recognised, so
  // "default.pdf" turns into "default.pdf.ctb" and matches nothing, as does a blank name, which
  // becomes ".ctb".
  std::string n = base::ascii_to_lower(base::trim_unicode(name));
  if (!n.ends_with(".ctb") && !n.ends_with(".stb")) n += ".ctb";
  // Built once: plot style lookups run for every page setup a mode question visits.
  static const std::vector<PlotStyleTable> tables = [] {
    std::vector<PlotStyleTable> out;
    // The dereference relies on every listed name having a branch in
    // make_builtin_plot_style_table. A name added to the list needs its branch there too, in lower
    // case, because the search below compares exactly.
    for (std::string_view b : BUILTIN_PLOT_STYLE_TABLES) out.push_back(*make_builtin_plot_style_table(std::string(b)));
    return out;
  }();
  for (const PlotStyleTable& t : tables)
    if (t.name == n) return t;
  return std::nullopt;
}

std::string describe_colors(std::span<const int> colors) {
  std::string runs;
  // Each pass takes the longest run in which every number is one more than the number before. For
  // 2, 3, 7 the first pass stops at j = 1 and writes "2-3", the second writes "7", giving "Colors
  // 2-3, 7". A repeated number starts a new run.
  for (std::size_t i = 0; i < colors.size();) {
    std::size_t j = i;
    while (j + 1 < colors.size() && colors[j + 1] == colors[j] + 1) ++j;
    if (!runs.empty()) runs += ", ";
    runs += j == i ? fmt::format("{}", colors[i]) : fmt::format("{}-{}", colors[i], colors[j]);
    i = j + 1;
  }
  // The singular depends on the count of colours, not of runs, so a single run such as 4-5 still
  // reads "Colors".
  return fmt::format("{} {}", colors.size() == 1 ? "Color" : "Colors", runs);
}

std::optional<std::pair<PlotStyleTable, std::vector<std::string>>> ctb_to_stb(const PlotStyleTable& table,
                                                                              std::string name) {
  if (table.kind != PlotStyleKind::ColorDependent) return std::nullopt;
  struct Group {
    PlotStyle style;
    std::vector<int> colors;
  };
  std::vector<Group> groups;
  std::vector<std::string> color_styles;
  // Index i stands for colour i + 1, and entries past the 255th are ignored.
  for (std::size_t i = 0; i < table.styles.size() && i < 255; ++i) {
    const PlotStyle& own = table.styles[i];
    // Groups stay in order of first appearance, which fixes their numbers. If colours 1 and 3 are
    // alike and 2 differs, 1 and 3 get "Style 1" and 2 gets "Style 2".
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const Group& x) { return plot_style_eq_except_name(x.style, own); });
    // Inserting may move the vector's storage, so g has to be taken again from the result of
    // insert.
    if (g == groups.end()) g = groups.insert(groups.end(), Group{own, {}});
    g->colors.push_back(static_cast<int>(i + 1));
    color_styles.push_back(fmt::format("Style {}", g - groups.begin() + 1));
  }
  std::vector<PlotStyle> styles;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    PlotStyle s = groups[k].style;
    // Must give the same name as the one stored per colour above, since the returned list refers
    // to styles by name.
    s.name = fmt::format("Style {}", k + 1);
    if (s.description.empty()) s.description = describe_colors(groups[k].colors);
    styles.push_back(std::move(s));
  }
  PlotStyleTable named = new_named_plot_style_table(std::move(name), table.description, std::move(styles));
  named.scale_factor = table.scale_factor;
  named.apply_scale_factor = table.apply_scale_factor;
  named.lineweights = table.lineweights;
  named.lineweights_in_inches = table.lineweights_in_inches;
  // The lineweight list and scale were copied in after the first normalisation, so the finished
  // table goes through it again.
  return std::pair{normalize_plot_style_table(std::move(named)), std::move(color_styles)};
}

void register_plot_style_source(PlotStyleSource source) {
  auto owned = std::make_unique<const PlotStyleSource>(std::move(source));
  const PlotStyleSource* expected = nullptr;
  // The exchange succeeds only while the pointer is null. The winner gives up ownership and lives
  // on; a later source is destroyed here by its unique_ptr.
  if (g_source.compare_exchange_strong(expected, owned.get(), std::memory_order_acq_rel)) (void)owned.release();
}

// The drawing's names must match in full, extension included, whereas the built-in step supplies a
// missing ".ctb". So "default" skips a drawing table called "default.ctb" and gets the built-in
// one.
std::optional<PlotStyleTable> find_plot_style_table(const Drawing& drawing, std::string_view name) {
  if (is_no_plot_style_table(name)) return std::nullopt;
  std::string_view t = base::trim_unicode(name);
  for (const PlotStyleTable& table : drawing.plot_style_tables)
    if (base::ascii_iequal(table.name, t)) return table;
  if (auto b = builtin_plot_style_table(t)) return b;
  // Calling an empty std::function throws, so a source without a load function is treated like no
  // source.
  if (const PlotStyleSource* s = g_source.load(std::memory_order_acquire); s && s->load) return s->load(t);
  return std::nullopt;
}

std::optional<std::string> unresolved_plot_style_table(const PlotSettings& settings, const Drawing& drawing) {
  const std::string_view name = base::trim_unicode(settings.plot_style_table);
  if (is_no_plot_style_table(name) || find_plot_style_table(drawing, name)) return std::nullopt;
  return std::string(name);
}

std::vector<std::string> plot_style_table_names(const Drawing& drawing) {
  std::vector<std::string> out;
  for (const PlotStyleTable& t : drawing.plot_style_tables) out.push_back(t.name);
  // Compares with everything listed so far, so a folder file that shares a built-in or drawing
  // name in another case is not listed twice.
  auto add = [&](std::string_view n) {
    if (std::none_of(out.begin(), out.end(), [&](const std::string& o) { return base::ascii_iequal(o, n); }))
      out.emplace_back(n);
  };
  for (std::string_view n : BUILTIN_PLOT_STYLE_TABLES) add(n);
  if (const PlotStyleSource* s = g_source.load(std::memory_order_acquire); s && s->list)
    for (const std::string& n : s->list()) add(n);
  return out;
}

// ctb_to_stb groups colours by this test. A field added to PlotStyle has to be added here as well,
// or colours that differ in it would be merged and lose the difference.
bool plot_style_eq_except_name(const PlotStyle& a, const PlotStyle& b) {
  return a.description == b.description && a.color == b.color && a.grayscale == b.grayscale &&
         a.screening == b.screening && a.linetype == b.linetype && a.lineweight == b.lineweight && a.end == b.end &&
         a.join == b.join && a.fill == b.fill && a.adaptive == b.adaptive && a.dither == b.dither &&
         a.pen == b.pen && a.virtual_pen == b.virtual_pen;
}

// The pointer refers into the table's own vector: it ends with the table and may dangle once
// styles are added or removed.
const PlotStyle* find_plot_style(const PlotStyleTable& table, std::string_view name) {
  for (const PlotStyle& s : table.styles)
    if (base::ascii_iequal(s.name, name)) return &s;
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> plot_style_table_to_binary(const PlotStyleTable& table) {
  EncodedPlotStyleTable encoded = write_ctb_stb(table);
  // An incomplete encoding still has bytes, but they would drop a setting, so they are withheld.
  if (!encoded.complete) return std::nullopt;
  return std::move(encoded.bytes);
}

std::expected<PlotStyleTable, std::string> read_plot_style_table(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPlotStyleTableBytes) return std::unexpected(std::string("the plot style table file is too large"));
  constexpr std::string_view kBinary = "PIAFILEVERSION_";
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Checked before the UTF-8 test, because compressed data would normally fail that test.
  if (text.starts_with(kBinary)) return read_ctb_stb(bytes);
  if (!base::is_valid_utf8(text))
    return std::unexpected(std::string("not a plot style table (neither a binary table nor text)"));
  // Editors that save with byte order marks are common; the JSON reader refuses them.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return parse_plot_style_table_json(text);
}

}  // namespace quodra::doc
