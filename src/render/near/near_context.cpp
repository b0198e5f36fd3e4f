// Building, matching and caching near contexts; the point-marker size rule.
#include "render/near/near_context.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "text/font_settings.h"

namespace quodra::render {

namespace {

// Two contexts, so that two drawings in use at once keep their caches.
constexpr std::size_t kMaxContexts = 2;

// mu is held through lookup, build and insertion, so threads asking for the same state share one
// context.
struct ContextCache {
  std::mutex mu;
  std::vector<std::shared_ptr<NearContext>> list;  // most recently used last
};

ContextCache& context_cache() {
  static ContextCache cache;
  return cache;
}

// Stricter than ==: 0.0 and -0.0 count as different, which costs at most a needless rebuild.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Names keep the drawing's layer order and are compared as a list, so reordering hidden layers
// also makes a snapshot stale.
std::vector<std::string> hidden_layer_names(const doc::Drawing& d) {
  std::vector<std::string> out;
  for (const doc::Layer& l : d.layers)
    if (!l.on || l.frozen) out.push_back(l.name);
  return out;
}

std::int64_t attmode_of(const doc::Drawing& d) { return doc::header_int_or(d.header, "ATTMODE", 1); }

}  // namespace

double header_real(const doc::HeaderMap& header, std::string_view name, double fallback) {
  const doc::HeaderValue* v = doc::header_var(header, name);
  if (!v) return fallback;
  double out = fallback;
  if (const auto* i = std::get_if<std::int64_t>(v)) {
    out = static_cast<double>(*i);
  } else if (const auto* r = std::get_if<double>(v)) {
    out = *r;
  } else if (const auto* t = std::get_if<std::string>(v)) {
    const std::string_view s = base::trim_ascii(*t);
    double parsed = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The whole trimmed text must be a number: "0.25x" stops before the end and "1e999" is out of
    // range, so both give the fallback.
    if (s.empty() || res.ec != std::errc{} || res.ptr != s.data() + s.size()) return fallback;
    out = parsed;
  }
  return std::isfinite(out) ? out : fallback;
}

double point_marker_size(const doc::Drawing& d) {
  const double size = header_real(d.header, "PDSIZE", 0.0);
  const doc::HeaderValue* m = doc::header_var(d.header, "PDMODE");
  const std::int64_t mode = m ? doc::header_value_as_int(*m).value_or(0) : 0;
  // The low five bits pick the shape; 32 and 64 are separate flags. Mode 33 counts as fixed
  // through its flag, although shape 1 alone does not.
  const std::int64_t shape = mode & 31;
  const bool fixed = (mode & 32) || (mode & 64) || shape == 2 || shape == 3 || shape == 4;
  return fixed && size > 0 ? size : 0.0;
}

// These settings do not come from the drawing, so changing one makes contexts stale even for an
// untouched drawing.
std::pair<std::string, std::string> font_settings_snapshot() {
  return {text::font_alt_setting(), text::font_fallback_setting()};
}

std::pair<double, bool> annotation_display_state(const doc::Drawing& d) {
  const std::string current = doc::header_text_or(d.header, "CANNOSCALE", "1:1");
  double factor = 1.0;
  if (const doc::AnnoScale* s = doc::anno_scale_by_name(d, current)) {
    const double f = doc::anno_scale_factor(*s);
    if (std::isfinite(f) && f > 0) factor = f;
  }
  const doc::HeaderValue* all = doc::header_var(d.header, "ANNOALLVISIBLE");
  const auto v = all ? doc::header_value_as_int(*all) : std::nullopt;
  // Only a value that reads as 0 turns this off; a missing or unreadable variable leaves it on.
  return {factor, !(v && *v == 0)};
}

bool near_context_matches(const NearContext& c, const doc::Drawing& d) {
  // The loop below tests only the context's end, so the sizes must agree first. Blocks are
  // compared by name and object address, not by contents: an edit has to put a new object in the
  // map, since one made in place would go unseen.
  if (c.blocks.size() != d.blocks.size()) return false;
  for (auto a = c.blocks.begin(), b = d.blocks.begin(); a != c.blocks.end(); ++a, ++b)
    if (a->first != b->first || a->second.get() != b->second.get()) return false;
  if (!same_bits(c.dimscale, header_real(d.header, "DIMSCALE", 1.0))) return false;
  if (c.dim_styles != d.dim_styles) return false;
  const auto [factor, all_visible] = annotation_display_state(d);
  if (!same_bits(c.anno_factor, factor) || c.anno_all_visible != all_visible) return false;
  if (c.hidden_layers != hidden_layer_names(d)) return false;
  if (c.text_styles != d.text_styles) return false;
  if (!same_bits(c.marker_size, point_marker_size(d))) return false;
  const auto [alt, fallback] = font_settings_snapshot();
  if (c.font_alt != alt || c.font_fallback != fallback) return false;
  return c.attmode == attmode_of(d);
}

std::shared_ptr<NearContext> near_context_cached(const doc::Drawing& d) {
  ContextCache& cache = context_cache();
  std::lock_guard lock(cache.mu);
  for (std::size_t i = cache.list.size(); i-- > 0;) {
    if (!near_context_matches(*cache.list[i], d)) continue;
    // Copied before the erase, which destroys the cache's own pointer; pushing it back makes this
    // context the last to be evicted.
    std::shared_ptr<NearContext> found = cache.list[i];
    cache.list.erase(cache.list.begin() + static_cast<std::ptrdiff_t>(i));
    cache.list.push_back(found);
    return found;
  }
  auto c = std::make_shared<NearContext>();
  c->dim_styles = d.dim_styles;
  c->dimscale = header_real(d.header, "DIMSCALE", 1.0);
  std::tie(c->anno_factor, c->anno_all_visible) = annotation_display_state(d);
  c->hidden_layers = hidden_layer_names(d);
  c->text_styles = d.text_styles;
  c->marker_size = point_marker_size(d);
  std::tie(c->font_alt, c->font_fallback) = font_settings_snapshot();
  const doc::HeaderValue* att = doc::header_var(d.header, "ATTMODE");
  c->attmode = att ? doc::header_value_as_int(*att).value_or(1) : 1;
  for (const auto& [name, block] : d.blocks) c->known_blocks.insert(block.get());
  // Sharing ownership keeps the addresses in known_blocks valid while the context lives. A new
  // block cannot then reuse an old address and pass for the old one in near_context_matches.
  c->blocks = d.blocks;
  while (cache.list.size() >= kMaxContexts) cache.list.erase(cache.list.begin());
  cache.list.push_back(c);
  return c;
}

}  // namespace quodra::render
