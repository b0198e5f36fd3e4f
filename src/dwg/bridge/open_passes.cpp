// The passes over the DXF form of an opened DWG, pair by pair.
#include "dwg/bridge/open_passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include <fmt/format.h>

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "dwg/bridge/text_pairs.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {

using dxf::DxfPair;

namespace {

std::string value_text(const DxfPair& p) { return dxf::pair_value_to_string(p); }

// The value of a text pair as a DXF file lines it up: what the passes compare.
std::string_view text_value(const DxfPair& p) {
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) return trim_dxf_space(s->view());
  return {};
}

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20; }

/// Splits UTF-8 text into runs of at most `n` characters.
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

enum class CaretKind { None, SingleLine, Multileader, Table };

CaretKind caret_kind(std::string_view type) {
  if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF" || type == "DIMENSION") return CaretKind::SingleLine;
  if (type == "MULTILEADER") return CaretKind::Multileader;
  if (type == "ACAD_TABLE") return CaretKind::Table;
  return CaretKind::None;
}

/// Walks a record's pairs as the DXF reader reads its texts: a single-line text's
/// values come before an embedded object (101), a multileader's text is a 304 other
/// than a leader line's marker, a table's cell texts are its 1, 2 and 3 pairs after
/// the first cell (171) and before extended data.
class CaretWalk {
 public:
  explicit CaretWalk(CaretKind kind) : kind_(kind) {}
  /// The ordinal of a pair of this code when it holds a text of the record.
  std::optional<std::size_t> text_pair(std::int32_t code, std::string_view value) {
    if (code == 101) ended_ |= kind_ == CaretKind::SingleLine;
    if (code == 171) in_cells_ = true;
    if (code >= 1000) ended_ = true;
    const std::size_t ordinal = counts_[code]++;
    if (ended_) return std::nullopt;
    switch (kind_) {
      case CaretKind::SingleLine:
        if (code == 1 || code == 3) return ordinal;
        break;
      case CaretKind::Multileader:
        if (code == 304 && value != "LEADER_LINE{") return ordinal;
        break;
      case CaretKind::Table:
        if (in_cells_ && (code == 1 || code == 2 || code == 3)) return ordinal;
        break;
      case CaretKind::None:
        break;
    }
    return std::nullopt;
  }

 private:
  CaretKind kind_;
  bool ended_ = false, in_cells_ = false;
  std::unordered_map<std::int32_t, std::size_t> counts_;
};

}  // namespace

std::string caret_escaped(std::string_view s, bool single_line) {
  // A single-line text's reader undoes the caret notation of every control character; a
  // multiline text's only that of tab and line feed (a carriage return is left to the
  // value's own escape).
  std::string out;
  out.reserve(s.size() + 8);
  for (const char c : s) {
    if (c == '^') {
      out += "^ ";
    } else if (single_line && is_control(c)) {
      out += '^';
      out += char(c + '@');
    } else if (c == '\n') {
      out += "^J";
    } else if (c == '\t') {
      out += "^I";
    } else {
      out += c;
    }
  }
  return out;
}

std::unordered_map<std::uint64_t, std::string> multiline_text_map(const DwgDocument& doc) {
  std::unordered_map<std::uint64_t, std::string> map;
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

std::unordered_map<std::uint64_t, std::vector<CaretValue>> caret_map(const DwgDocument& doc) {
  // The objects are looked at side by side, and those with values taken in order.
  std::vector<std::vector<CaretValue>> found(doc.objects.size());
  tbb::parallel_for(std::size_t(0), doc.objects.size(), [&](std::size_t i) {
    const DwgObject& obj = doc.objects[i];
    if (!obj.is_entity || obj.handle == 0) return;
    const CaretKind kind = caret_kind(obj.type);
    if (kind == CaretKind::None) return;
    const bool single_line = kind == CaretKind::SingleLine;
    std::vector<CaretValue>& entries = found[i];
    CaretWalk walk(kind);
    for (const auto& p : obj.pairs) {
      auto ordinal = walk.text_pair(p.code, p.code == 304 ? value_text(p) : std::string());
      // A single-line text's value is its first 1, an attribute definition's prompt its first 3.
      if (!ordinal || (single_line && (*ordinal != 0 || (p.code == 3 && obj.type != "ATTDEF")))) continue;
      std::string t = value_text(p);
      const bool special = std::any_of(t.begin(), t.end(), [&](char c) {
        return c == '^' || (single_line && is_control(c));
      });
      if (special) entries.push_back({p.code, *ordinal, std::move(t), single_line});
    }
  });
  std::unordered_map<std::uint64_t, std::vector<CaretValue>> map;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!found[i].empty()) map.emplace(doc.objects[i].handle, std::move(found[i]));
  return map;
}

std::unordered_map<std::uint64_t, PlotStyleRef> plot_style_map(const DwgDocument& doc) {
  // The objects are looked at side by side, and those with a reference taken in order.
  std::vector<std::optional<PlotStyleRef>> found(doc.objects.size());
  tbb::parallel_for(std::size_t(0), doc.objects.size(), [&](std::size_t i) {
    const DwgObject& obj = doc.objects[i];
    if (!obj.is_entity || obj.handle == 0 || obj.type == "BLOCK" || obj.type == "ENDBLK") return;
    const DxfPair* type = find_pair(obj, 380);
    if (!type) return;
    const std::int64_t t = dxf::pair_value_as_int(*type);
    if (t == 1) {
      found[i] = PlotStyleRef{true, 0};
    } else if (t == 3) {
      const DxfPair* h = find_pair(obj, 390);
      const std::uint64_t handle = h ? pair_handle(*h) : 0;
      if (handle != 0) found[i] = PlotStyleRef{false, handle};
    }
  });
  std::unordered_map<std::uint64_t, PlotStyleRef> map;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (found[i]) map.emplace(doc.objects[i].handle, *found[i]);
  return map;
}

std::vector<DxfPair> rewrite_mtext_values(std::vector<DxfPair> pairs,
                                          const std::unordered_map<std::uint64_t, std::string>& texts) {
  std::vector<DxfPair> out;
  out.reserve(pairs.size());
  bool candidate = false, written = false;
  const std::string* record_text = nullptr;
  for (DxfPair& p : pairs) {
    if (p.code == 0) {
      candidate = text_value(p) == "MTEXT";
      record_text = nullptr;
      written = false;
    } else if (candidate && p.code == 5) {
      if (auto h = parse_pair_handle(trim_dxf_space(value_text(p)))) {
        auto it = texts.find(*h);
        if (it != texts.end()) record_text = &it->second;
      }
    } else if (candidate && record_text && (p.code == 1 || p.code == 3)) {
      if (written) continue;
      written = true;
      const auto runs = char_runs(*record_text, 125);
      for (std::size_t i = 0; i < runs.size(); ++i)
        out.push_back(DxfPair::text(i + 1 < runs.size() ? 3 : 1, caret_escaped(runs[i], false)));
      continue;
    } else if (p.code == 101) {
      candidate = false;
    }
    out.push_back(std::move(p));
  }
  return out;
}

namespace {

// rewrite_caret_values over pairs that begin a record (or the file).
void rewrite_caret_stretch(std::span<DxfPair> pairs,
                           const std::unordered_map<std::uint64_t, std::vector<CaretValue>>& values) {
  CaretKind kind = CaretKind::None;
  std::optional<CaretWalk> record;
  const std::vector<CaretValue>* list = nullptr;
  for (DxfPair& p : pairs) {
    if (p.code == 0) {
      kind = caret_kind(text_value(p));
      record.emplace(kind);
      list = nullptr;
      continue;
    }
    if (kind == CaretKind::None) continue;
    if (p.code == 5 && !list)
      if (auto h = parse_pair_handle(trim_dxf_space(value_text(p)))) {
        auto it = values.find(*h);
        if (it != values.end()) list = &it->second;
      }
    const auto ordinal = record->text_pair(p.code, p.code == 304 ? trim_dxf_space(value_text(p)) : std::string_view());
    if (!list || !ordinal) continue;
    for (const auto& e : *list)
      if (e.code == p.code && e.ordinal == *ordinal) {
        p = DxfPair::text(e.code, caret_escaped(e.text, e.single_line));
        break;
      }
  }
}

}  // namespace

std::vector<DxfPair> rewrite_caret_values(std::vector<DxfPair> pairs,
                                          const std::unordered_map<std::uint64_t, std::vector<CaretValue>>& values) {
  // A record's walk starts afresh at its code-0 pair, so stretches cut there are walked
  // side by side.
  constexpr std::size_t kStretch = 65'536;
  std::vector<std::size_t> cuts{0};
  for (std::size_t at = kStretch; at < pairs.size(); at += kStretch) {
    while (at < pairs.size() && pairs[at].code != 0) ++at;
    if (at < pairs.size() && at > cuts.back()) cuts.push_back(at);
  }
  cuts.push_back(pairs.size());
  tbb::parallel_for(std::size_t(0), cuts.size() - 1, [&](std::size_t k) {
    rewrite_caret_stretch(std::span(pairs).subspan(cuts[k], cuts[k + 1] - cuts[k]), values);
  });
  return pairs;
}

std::vector<DxfPair> insert_plot_style_pairs(std::vector<DxfPair> pairs, const DwgDocument& doc) {
  return insert_plot_style_pairs(std::move(pairs), plot_style_map(doc));
}

std::vector<DxfPair> insert_plot_style_pairs(std::vector<DxfPair> pairs,
                                             const std::unordered_map<std::uint64_t, PlotStyleRef>& map) {
  if (map.empty()) return pairs;
  struct Insertion {
    std::size_t at;  // the pair it goes in front of
    const PlotStyleRef* ref;
  };
  std::vector<Insertion> insertions;
  bool inside = false, expect_section = false, done = false;
  std::uint64_t handle = 0;  // 0: not read yet (parse_pair_handle never gives 0)
  // The insertion noted for the current record, dropped again when the record turns out
  // to carry its own plot style pair, so that no entity gets the group twice.
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t pending = kNone;
  bool in_entity_subclass = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const DxfPair& p = pairs[i];
    if (p.code == 0) {
      const std::string_view v = text_value(p);
      handle = 0;
      done = false;
      pending = kNone;
      in_entity_subclass = false;
      expect_section = v == "SECTION";
      if (v == "ENDSEC") inside = false;
      continue;
    }
    if (p.code == 2 && expect_section) {
      const std::string value = std::string(trim_dxf_space(value_text(p)));
      inside = value == "BLOCKS" || value == "ENTITIES";
      expect_section = false;
      continue;
    }
    expect_section = false;
    if (p.code == 5) {
      if (handle == 0) handle = parse_pair_handle(trim_dxf_space(value_text(p))).value_or(0);
    } else if (p.code == 100) {
      in_entity_subclass = false;
      if (trim_dxf_space(value_text(p)) == "AcDbEntity" && inside && !done) {
        if (handle != 0)
          if (auto it = map.find(handle); it != map.end()) {
            pending = insertions.size();
            insertions.push_back({i + 1, &it->second});
            in_entity_subclass = true;
          }
        done = true;
      }
    } else if ((p.code == 380 || p.code == 390) && in_entity_subclass && pending != kNone) {
      insertions.erase(insertions.begin() + std::ptrdiff_t(pending));
      pending = kNone;
      in_entity_subclass = false;
    }
  }
  if (insertions.empty()) return pairs;
  std::vector<DxfPair> out;
  out.reserve(pairs.size() + insertions.size());
  std::size_t from = 0;
  for (const auto& ins : insertions) {
    std::move(pairs.begin() + std::ptrdiff_t(from), pairs.begin() + std::ptrdiff_t(ins.at), std::back_inserter(out));
    if (ins.ref->by_block) out.push_back(DxfPair::integer(380, 1));
    else out.push_back(DxfPair::text(390, handle_text(ins.ref->handle)));
    from = ins.at;
  }
  std::move(pairs.begin() + std::ptrdiff_t(from), pairs.end(), std::back_inserter(out));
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

/// The value of a variable as the header gets it; none when the document has no finite
/// value for it. The document holds header values as DXF gives them (the base angle in
/// degrees), so they are taken as they stand; an integer variable is a 16-bit value.
std::optional<DxfPair> added_value(const DwgDocument& doc, const HeaderVariable& v) {
  const DxfPair* p = header_value(doc, v.name);
  if (!p) return std::nullopt;
  if (v.integer) {
    if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) {
      // A text that does not read as a number is not a value.
      const std::string t(s->view());
      char* end = nullptr;
      const long long n = std::strtoll(t.c_str(), &end, 10);
      if (end == t.c_str()) return std::nullopt;
      return DxfPair::integer(v.code, static_cast<std::int16_t>(n));
    }
    if (const double* d = std::get_if<double>(&p->value); d && !std::isfinite(*d)) return std::nullopt;
    return DxfPair::integer(v.code, static_cast<std::int16_t>(dxf::pair_value_as_int(*p)));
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
  return DxfPair::real(v.code, x);
}

bool is_text(const DxfPair& p, std::string_view v) {
  const auto* s = std::get_if<dxf::DxfString>(&p.value);
  return s && s->view() == v;
}

}  // namespace

std::vector<DxfPair> complete_header(std::vector<DxfPair> pairs, const DwgDocument& doc) {
  if (pairs.size() < 2 || pairs[0].code != 0 || !is_text(pairs[0], "SECTION") || pairs[1].code != 2 ||
      !is_text(pairs[1], "HEADER"))
    return pairs;
  std::size_t end = 2;
  while (end < pairs.size() && !(pairs[end].code == 0 && is_text(pairs[end], "ENDSEC"))) ++end;
  if (end == pairs.size()) return pairs;
  // A variable is there when any text of the section ends with its name.
  auto present = [&](std::string_view name) {
    return std::any_of(pairs.begin(), pairs.begin() + std::ptrdiff_t(end), [&](const DxfPair& p) {
      const auto* s = std::get_if<dxf::DxfString>(&p.value);
      return s && s->view().ends_with(name);
    });
  };
  std::vector<DxfPair> added;
  for (const auto& v : kAddedVariables) {
    if (present(v.name)) continue;
    auto value = added_value(doc, v);
    if (!value) continue;
    added.push_back(DxfPair::text(9, v.name));
    added.push_back(std::move(*value));
  }
  pairs.insert(pairs.begin() + std::ptrdiff_t(end), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
  return pairs;
}

namespace {

// Text a DXF text file gives back byte for byte: printable ASCII without a backslash (no
// escape, no encoding, no line end).
bool plain_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}

// What a text file of the pair reads back as, when that is plain to see; none when the
// pair must go through such a file.
enum class Settled { Same, Changed, Unknown };

Settled settle(DxfPair& p) {
  using K = dxf::GroupCodeKind;
  const K kind = dxf::group_code_kind(p.code);
  switch (p.value.index()) {
    case 0: {
      const std::string_view s = std::get<0>(p.value).view();
      if (!plain_text(s)) return Settled::Unknown;
      if (kind == K::Text) return Settled::Same;
      // Binary chunks read back as their text, trimmed.
      if (kind == K::Binary && (s.empty() || (s.front() != ' ' && s.back() != ' '))) {
        p.value.emplace<4>(dxf::DxfRaw{dxf::DxfString(s)});
        return Settled::Changed;
      }
      return Settled::Unknown;
    }
    case 1: {
      const double x = std::get<1>(p.value);
      if (kind == K::Real && std::isfinite(x) && !(x == 0 && std::signbit(x))) return Settled::Same;
      return Settled::Unknown;
    }
    case 2: {
      const std::int64_t i = std::get<2>(p.value);
      if (kind == K::Int16 || kind == K::Int32 || kind == K::Int64) return Settled::Same;
      if (kind == K::Real && i > -(std::int64_t(1) << 53) && i < (std::int64_t(1) << 53)) {
        p.value.emplace<1>(double(i));
        return Settled::Changed;
      }
      return Settled::Unknown;
    }
    case 4: {
      const std::string_view s = std::get<4>(p.value).bytes.view();
      if (kind == K::Binary && plain_text(s) && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
        return Settled::Same;
      return Settled::Unknown;
    }
    default:
      return Settled::Unknown;
  }
}

}  // namespace

void settle_as_dxf_text_reads(std::vector<DxfPair>& pairs, const DwgDocument& doc) {
  // Each pair settles on its own: side by side in stretches, whose unknown pairs are then
  // taken in order.
  constexpr std::size_t kStretch = 65'536;
  std::vector<std::vector<std::size_t>> unknown((pairs.size() + kStretch - 1) / kStretch);
  tbb::parallel_for(std::size_t(0), unknown.size(), [&](std::size_t k) {
    for (std::size_t i = k * kStretch; i < std::min(pairs.size(), (k + 1) * kStretch); ++i)
      if (settle(pairs[i]) == Settled::Unknown) unknown[k].push_back(i);
  });
  std::vector<std::size_t> through_text;
  for (const auto& u : unknown) through_text.insert(through_text.end(), u.begin(), u.end());
  if (through_text.empty()) return;
  // A file of those pairs, with the header variables that decide how its text is decoded
  // (the version and the code page), written as the whole text would be.
  std::vector<DxfPair> file = {DxfPair::text(0, "SECTION"), DxfPair::text(2, "HEADER")};
  for (std::size_t i = 0; i + 1 < doc.header.size(); ++i)
    if (doc.header[i].code == 9 && (is_text(doc.header[i], "$ACADVER") || is_text(doc.header[i], "$DWGCODEPAGE"))) {
      file.push_back(doc.header[i]);
      file.push_back(doc.header[i + 1]);
    }
  file.push_back(DxfPair::text(0, "ENDSEC"));
  const std::size_t first = file.size();
  for (std::size_t i : through_text) file.push_back(pairs[i]);
  file.push_back(DxfPair::text(0, "EOF"));
  const std::string text = doc.version >= DwgFileVersion::R2007 ? dxf::dxf_pairs_to_text(file, true)
                                                                : dxf::dxf_pairs_to_code_page_text(file, dxf_code_page(doc));
  auto read = dxf::parse_dxf_text(text, file.size() + 1);
  // A value that reads back as the file's end mark ends that file early, as it would
  // end the whole one: the pairs then stay as they are.
  if (!read || read->size() != file.size()) return;
  for (std::size_t k = 0; k < through_text.size(); ++k) pairs[through_text[k]] = std::move((*read)[first + k]);
}

OpenPassMaps open_pass_maps(const DwgDocument& doc) {
  OpenPassMaps maps;
  tbb::parallel_invoke([&] { maps.texts = multiline_text_map(doc); }, [&] { maps.values = caret_map(doc); },
                       [&] { maps.styles = plot_style_map(doc); });
  return maps;
}

std::vector<DxfPair> apply_open_passes(std::vector<DxfPair> pairs, const DwgDocument& doc, const OpenPassMaps& maps) {
  // Each pass walks every pair, so it runs only when its map has an entry.
  if (!maps.texts.empty()) pairs = rewrite_mtext_values(std::move(pairs), maps.texts);
  if (!maps.values.empty()) pairs = rewrite_caret_values(std::move(pairs), maps.values);
  pairs = insert_plot_style_pairs(std::move(pairs), maps.styles);
  pairs = complete_header(std::move(pairs), doc);
  settle_as_dxf_text_reads(pairs, doc);
  return pairs;
}

}  // namespace quodra::dwg
