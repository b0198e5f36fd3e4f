// The passes over the DXF text of an opened DWG.
#include "dwg/bridge/open_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "dwg/bridge/text_pairs.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {

namespace {

std::string value_text(const dxf::DxfPair& p) { return dxf::pair_value_to_string(p); }

/// Splits UTF-8 text into runs of at most `n` characters; an empty text gives one empty run.
std::vector<std::string_view> char_runs(std::string_view text, std::size_t n) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t cut = start, chars = 0;
    while (cut < text.size() && chars < n) {
      ++cut;
      while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
      ++chars;
    }
    out.push_back(text.substr(start, cut - start));
    if (cut >= text.size()) break;
    start = cut;
  }
  return out;
}

/// One pair of the text: its code line and value line without their line feeds, and
/// where the pair begins and ends (after the value line's line feed, or at the end).
struct RawPair {
  std::string_view code_line;
  std::string_view value_line;
  std::size_t begin = 0, end = 0;
};

/// Walks the text pair by pair; a code line without a line feed, or with nothing after
/// it, is an incomplete pair.
class RawPairWalker {
 public:
  explicit RawPairWalker(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  std::expected<RawPair, std::string> next() {
    const std::size_t start = pos_;
    const std::size_t code_end = line_feed(start);
    if (code_end == std::string_view::npos || code_end + 1 >= text_.size())
      return std::unexpected(std::string(kIncompletePair));
    const std::size_t value_begin = code_end + 1;
    const std::size_t lf = line_feed(value_begin);
    const std::size_t value_end = lf == std::string_view::npos ? text_.size() : lf;
    pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    return RawPair{text_.substr(start, code_end - start), text_.substr(value_begin, value_end - value_begin), start,
                   pos_};
  }

 private:
  std::size_t line_feed(std::size_t from) const {
    const void* at = std::memchr(text_.data() + from, '\n', text_.size() - from);
    return at ? std::size_t(static_cast<const char*>(at) - text_.data()) : std::string_view::npos;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

/// Copies the text into the sink in long stretches: the pairs a pass keeps are written
/// together, up to the next pair it replaces or drops.
class StretchWriter {
 public:
  StretchWriter(std::string_view text, SizeLimitedSink& sink) : text_(text), sink_(sink) {}
  /// The text before `pair` is written; the pair itself is not.
  std::expected<void, std::string> skip(const RawPair& pair) {
    auto ok = sink_.write(text_.substr(from_, pair.begin - from_));
    from_ = pair.end;
    return ok;
  }
  std::expected<void, std::string> put(std::string_view bytes) { return sink_.write(bytes); }
  std::expected<void, std::string> finish() { return sink_.write(text_.substr(from_)); }

 private:
  std::string_view text_;
  SizeLimitedSink& sink_;
  std::size_t from_ = 0;
};

/// A code line read as a decimal integer (optional sign, digits); none for anything
/// else. Values beyond any group code are held at a bound, never wrapped.
std::optional<std::int64_t> decimal_code(std::string_view t) {
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    if (v < (std::int64_t(1) << 40)) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

}  // namespace

MultilineTextMap multiline_text_map(const DwgDocument& doc) {
  MultilineTextMap map;
  for (const auto& obj : doc.objects) {
    if (!obj.is_entity || obj.type != "MTEXT" || obj.handle == 0) continue;
    std::string text;
    for (const auto& p : obj.pairs) {
      if (p.code == 101) break;  // an embedded object follows
      if (p.code == 3 || p.code == 1) text += value_text(p);
    }
    if (text.find_first_of("\t\n^") != std::string::npos) map.emplace(obj.handle, std::move(text));
  }
  return map;
}

CaretMap caret_map(const DwgDocument& doc) {
  // The objects are looked at side by side, and those with values taken in order.
  std::vector<std::vector<std::pair<std::int32_t, std::string>>> found(doc.objects.size());
  tbb::parallel_for(std::size_t(0), doc.objects.size(), [&](std::size_t i) {
    const DwgObject& obj = doc.objects[i];
    if (!obj.is_entity || obj.handle == 0) return;
    const bool definition = obj.type == "ATTDEF";
    if (!definition && obj.type != "TEXT" && obj.type != "ATTRIB" && obj.type != "DIMENSION") return;
    // The value is the record's first 1 pair, a definition's prompt its first 3.
    bool value_seen = false, prompt_seen = false;
    for (const auto& p : obj.pairs) {
      if (p.code == 101) break;
      const bool value = p.code == 1 && !value_seen, prompt = definition && p.code == 3 && !prompt_seen;
      if (!value && !prompt) continue;
      (value ? value_seen : prompt_seen) = true;
      std::string t = value_text(p);
      if (t.find("^ ") != std::string::npos) found[i].emplace_back(p.code, std::move(t));
    }
  });
  CaretMap map;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!found[i].empty()) map.emplace(doc.objects[i].handle, std::move(found[i]));
  return map;
}

PlotStyleMap plot_style_map(const DwgDocument& doc) {
  // The objects are looked at side by side, and those with a reference taken in order.
  std::vector<std::optional<PlotStyleRef>> found(doc.objects.size());
  tbb::parallel_for(std::size_t(0), doc.objects.size(), [&](std::size_t i) {
    const DwgObject& obj = doc.objects[i];
    if (!obj.is_entity || obj.handle == 0 || obj.type == "BLOCK" || obj.type == "ENDBLK") return;
    const dxf::DxfPair* type = find_pair(obj, 380);
    if (!type) return;
    const std::int64_t t = dxf::pair_value_as_int(*type);
    if (t == 1) {
      found[i] = PlotStyleRef{true, 0};
    } else if (t == 3) {
      const dxf::DxfPair* h = find_pair(obj, 390);
      const std::uint64_t handle = h ? pair_handle(*h) : 0;
      if (handle != 0) found[i] = PlotStyleRef{false, handle};
    }
  });
  PlotStyleMap map;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i]) map.emplace(doc.objects[i].handle, *found[i]);
  return map;
}

OpenPassMaps open_pass_maps(const DwgDocument& doc) {
  OpenPassMaps maps;
  tbb::parallel_invoke([&] { maps.texts = multiline_text_map(doc); }, [&] { maps.values = caret_map(doc); },
                       [&] { maps.styles = plot_style_map(doc); });
  return maps;
}

std::expected<void, std::string> rewrite_mtext_values(std::string_view text, const DwgDocument& doc,
                                                      const MultilineTextMap& texts, SizeLimitedSink& sink) {
  RawPairWalker walk(text);
  StretchWriter out(text, sink);
  bool candidate = false, written = false;
  const std::string* record_text = nullptr;
  while (!walk.done()) {
    auto pair = walk.next();
    if (!pair) return std::unexpected(pair.error());
    const std::string_view code = trim_dxf_space(pair->code_line);
    if (code == "0") {
      candidate = trim_dxf_space(pair->value_line) == "MTEXT";
      record_text = nullptr;
      written = false;
    } else if (candidate && code == "5") {
      if (auto h = parse_pair_handle(trim_dxf_space(pair->value_line))) {
        auto it = texts.find(*h);
        if (it != texts.end()) record_text = &it->second;
      }
    } else if (candidate && record_text && (code == "1" || code == "3")) {
      if (auto ok = out.skip(*pair); !ok) return ok;
      if (written) continue;
      written = true;
      const auto runs = char_runs(*record_text, 125);
      std::string pairs;
      for (std::size_t i = 0; i < runs.size(); ++i)
        append_escaped_text_pair(doc, i + 1 < runs.size() ? 3 : 1, runs[i], pairs);
      if (auto ok = out.put(pairs); !ok) return ok;
    } else if (code == "101") {
      candidate = false;
    }
  }
  return out.finish();
}

std::expected<void, std::string> rewrite_caret_values(std::string_view text, const DwgDocument& doc,
                                                      const CaretMap& values, SizeLimitedSink& sink) {
  RawPairWalker walk(text);
  StretchWriter out(text, sink);
  bool candidate = false;
  const std::vector<std::pair<std::int32_t, std::string>>* list = nullptr;
  while (!walk.done()) {
    auto pair = walk.next();
    if (!pair) return std::unexpected(pair.error());
    const auto code = decimal_code(trim_dxf_space(pair->code_line));
    if (!code) continue;
    if (*code == 0) {
      const std::string_view type = trim_dxf_space(pair->value_line);
      candidate = type == "DIMENSION" || type == "TEXT" || type == "ATTDEF" || type == "ATTRIB";
      list = nullptr;
    } else if (candidate && *code == 5) {
      if (auto h = parse_pair_handle(trim_dxf_space(pair->value_line))) {
        auto it = values.find(*h);
        if (it != values.end()) list = &it->second;
      }
    } else if (list && (*code == 1 || *code == 3)) {
      const auto entry = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e.first == *code; });
      if (entry == list->end()) continue;
      if (auto ok = out.skip(*pair); !ok) return ok;
      std::string escaped;
      append_escaped_text_pair(doc, entry->first, entry->second, escaped);
      if (auto ok = out.put(escaped); !ok) return ok;
    } else if (*code == 101) {
      list = nullptr;
    }
  }
  return out.finish();
}

std::string insert_plot_style_pairs(std::string text, const PlotStyleMap& styles) {
  if (styles.empty()) return text;
  struct Insertion {
    std::size_t offset;
    const PlotStyleRef* ref;
  };
  std::vector<Insertion> insertions;
  TextCursor cursor{text, 0};
  bool inside = false, expect_section = false, done = false;
  // The insertion just noted while the record's common properties follow: a record whose
  // writer already gave it its plot style reference keeps that one alone.
  bool pending = false;
  std::uint64_t handle = 0;  // 0: not read yet (parse_pair_handle never gives 0)
  while (auto pair = next_text_pair(cursor)) {
    if (pending && (pair->code == 380 || pair->code == 390)) insertions.pop_back();
    if (pair->code == 0 || pair->code == 100 || pair->code == 380 || pair->code == 390) pending = false;
    if (pair->code == 0) {
      handle = 0;
      done = false;
      expect_section = pair->value == "SECTION";
      if (pair->value == "ENDSEC") inside = false;
      continue;
    }
    if (pair->code == 2 && expect_section) {
      inside = pair->value == "BLOCKS" || pair->value == "ENTITIES";
      expect_section = false;
      continue;
    }
    expect_section = false;
    if (pair->code == 5) {
      if (handle == 0) handle = parse_pair_handle(pair->value).value_or(0);
    } else if (pair->code == 100 && pair->value == "AcDbEntity" && inside && !done) {
      if (handle != 0)
        if (auto it = styles.find(handle); it != styles.end()) {
          insertions.push_back({std::min(pair->end, text.size()), &it->second});
          pending = true;
        }
      done = true;
    }
  }
  if (insertions.empty()) return text;
  std::string out;
  out.reserve(text.size() + insertions.size() * 24);
  std::size_t at = 0;
  for (const auto& ins : insertions) {
    out.append(text, at, ins.offset - at);
    if (ins.ref->by_block) out += "380\r\n     1\r\n";
    else out += "390\r\n" + handle_text(ins.ref->handle) + "\r\n";
    at = ins.offset;
  }
  out.append(text, at);
  return out;
}

namespace {

struct HeaderVariable {
  std::string_view name;
  int code;
  bool integer;
};

constexpr HeaderVariable kAddedVariables[] = {
    {"$ANGBASE", 50, false},   {"$ANGDIR", 70, true},    {"$FILLETRAD", 40, false}, {"$CHAMFERA", 40, false},
    {"$CHAMFERB", 40, false},  {"$ELEVATION", 40, false}, {"$THICKNESS", 40, false}, {"$CEPSNTYPE", 380, true},
    {"$CMLJUST", 70, true},    {"$CMLSCALE", 40, false},
};

/// A real in plain decimal, shortest digits, a whole number without a point.
std::string plain_real(double x) {
  std::string t = dxf::format_dxf_real(x);
  if (t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
  return t;
}

/// The value of a variable as the text gets it; none when the document has no finite
/// value for it. The document holds header values as DXF gives them (the base angle in
/// degrees), so they are written as they stand; an integer variable is a 16-bit value.
std::optional<std::string> added_value(const DwgDocument& doc, const HeaderVariable& v) {
  const dxf::DxfPair* p = header_value(doc, v.name);
  if (!p) return std::nullopt;
  if (v.integer) {
    if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) {
      // A text that does not read as a number is not a value.
      const std::string t(s->view());
      char* end = nullptr;
      const long long n = std::strtoll(t.c_str(), &end, 10);
      if (end == t.c_str()) return std::nullopt;
      return fmt::format("{}", static_cast<std::int16_t>(n));
    }
    if (const double* d = std::get_if<double>(&p->value); d && !std::isfinite(*d)) return std::nullopt;
    return fmt::format("{}", static_cast<std::int16_t>(dxf::pair_value_as_int(*p)));
  }
  double x;
  if (const double* d = std::get_if<double>(&p->value)) x = *d;
  else if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) {
    const std::string t(s->view());
    char* end = nullptr;
    x = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return std::nullopt;
  } else x = static_cast<double>(dxf::pair_value_as_int(*p));
  if (!std::isfinite(x)) return std::nullopt;
  return plain_real(x);
}

}  // namespace

std::string complete_dxf_header(std::string text, const DwgDocument& doc) {
  constexpr std::string_view kOpening = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
  if (text.size() < 27 || !text.starts_with(kOpening)) return text;
  const std::size_t end = text.find("\r\n  0\r\nENDSEC\r\n");
  if (end == std::string::npos) return text;
  const std::size_t insert_at = end + 2;
  const std::string_view header_part = std::string_view(text).substr(0, insert_at);
  std::string added;
  for (const auto& v : kAddedVariables) {
    if (header_part.find(std::string(v.name) + "\r\n") != std::string_view::npos) continue;
    auto value = added_value(doc, v);
    if (!value) continue;
    added += fmt::format("  9\r\n{}\r\n{:>3}\r\n{}\r\n", v.name, v.code, *value);
  }
  text.insert(insert_at, added);
  return text;
}

std::expected<void, std::string> write_dxf_text(const DwgDocument& doc, SizeLimitedSink& sink) {
  auto written = write_document_dxf(doc, [&](std::string_view run) { return sink.write(run).has_value(); });
  if (!written && sink.limit_reached()) return std::unexpected(std::string(kDxfSizeLimitReached));
  return written;
}

std::expected<void, std::string> run_text_passes(const DwgDocument& doc, const OpenPassMaps& maps,
                                                 SizeLimitedSink& sink) {
  // Each pass rereads the whole text, so it runs only when its map has an entry.
  if (!maps.texts.empty()) {
    const std::string previous = sink.take();
    if (auto ok = rewrite_mtext_values(previous, doc, maps.texts, sink); !ok) return ok;
  }
  if (!maps.values.empty()) {
    const std::string previous = sink.take();
    if (auto ok = rewrite_caret_values(previous, doc, maps.values, sink); !ok) return ok;
  }
  return {};
}

}  // namespace quodra::dwg
