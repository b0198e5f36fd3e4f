// The text passes over the DXF output of an opened DWG.
#include "dwg/bridge/text_passes.h"

#include <algorithm>

#include "dwg/bridge/text_pairs.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {

namespace {

// Puts text values of an opened drawing's DXF text into caret notation and adds plot style pairs.
// The maps are built from the document's objects by handle; each pass then walks the text record
// by record, takes the handle from the 5 pair and looks it up to replace or insert pairs.
// write_dxf_text_with_passes runs the writer, the multiline pass and the caret pass in that order,
// each pass taking the sink's content as input and writing its result back into the same sink.
// insert_plot_style_pairs stands apart and returns a new string.
std::string value_text(const dxf::DxfPair& p) { return dxf::pair_value_to_string(p); }

/// One pair of the text: its code line and value line as they stand, with the line
/// feeds they end with.
struct RawPair {
  // All three are views into the walked text, which must outlive them. Writing `whole` copies a
  // pair byte for byte, its padding and line ends included.
  std::string_view code_line;
  std::string_view value_line;
  std::string_view whole;
};

/// Walks the text pair by pair; a code line without a value line is an error.
class RawPairWalker {
 public:
  explicit RawPairWalker(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  std::expected<RawPair, std::string> next() {
    const std::size_t start = pos_;
    const std::size_t code_end = text_.find('\n', start);
    // Unlike next_text_pair, which just ends its walk here, a code line at the very end is
    // reported, so a cut-off text fails the pass.
    if (code_end == std::string_view::npos || code_end + 1 >= text_.size())
      return std::unexpected(std::string(kIncompletePair));
    const std::size_t value_begin = code_end + 1;
    const std::size_t lf = text_.find('\n', value_begin);
    const std::size_t after = lf == std::string_view::npos ? text_.size() : lf + 1;
    pos_ = after;
    return RawPair{text_.substr(start, value_begin - start), text_.substr(value_begin, after - value_begin),
                   text_.substr(start, after - start)};
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Sets no limit on the size of the number. decimal_value relies on this check having passed, since
// it subtracts '0' from every character unchecked.
bool parses_as_decimal(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

std::int64_t decimal_value(std::string_view t) {
  bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  std::int64_t v = 0;
  for (char c : t) {
    v = v * 10 + (c - '0');
    // Stopping here keeps the next multiplication from overflowing; a positive result is then
    // still above INT32_MAX, so rewrite_carets copies such a pair unchanged.
    if (v > (std::int64_t(1) << 40)) break;  // far outside every group code
  }
  return negative ? -v : v;
}

// The cast matters where char is signed: the bytes of a UTF-8 character from 0x80 up would
// otherwise be negative and count as control characters.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20; }

// A single-line text's reader undoes the caret notation of every control character; a
// multiline text's only that of tab and line feed (a carriage return is left to the
// value's own escape).
std::string caret_escaped(std::string_view s, bool single_line) {
  std::string out;
  out.reserve(s.size() + 8);
  for (const char c : s) {
    // The caret itself has to be escaped, or an existing "^J" in the text would read back as a
    // line feed.
    if (c == '^') {
      out += "^ ";
    } else if (single_line && is_control(c)) {
      out += '^';
      // Adding '@' (0x40) gives the letter: a tab, 0x09, becomes "^I" and a line feed, 0x0A,
      // becomes "^J", the same as the multiline branches below.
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

/// Splits UTF-8 text into runs of at most `n` characters.
std::vector<std::string_view> char_runs(std::string_view text, std::size_t n) {
  // The runs are views into `text`, and `n` must be at least 1 for the loop to advance. An empty
  // text gives one empty run, because a run is stored before the end is tested.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t cut = start, chars = 0;
    while (cut < text.size() && chars < n) {
      // The first byte is taken whatever it is and continuation bytes (10xxxxxx) follow it, so no
      // character is split and a stray continuation byte cannot stall the loop.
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

}  // namespace

std::unordered_map<std::uint64_t, std::string> multiline_text_map(const DwgDocument& doc) {
  std::unordered_map<std::uint64_t, std::string> map;
  for (const auto& obj : doc.objects) {
    // Handle 0 is skipped because parse_pair_handle never returns it, so such an entry could not
    // be found again.
    if (!obj.is_entity || obj.type != "MTEXT" || obj.handle == 0) continue;
    std::string text;
    for (const auto& p : obj.pairs) {
      if (p.code == 101) break;  // an embedded object follows
      // The pieces are joined in stored order, so a caret or break in any of them brings the whole
      // text into the map.
      if (p.code == 3 || p.code == 1) text += value_text(p);
    }
    if (text.find_first_of("\t\n^") != std::string::npos) map.emplace(obj.handle, std::move(text));
  }
  return map;
}

namespace {

enum class CaretKind { None, SingleLine, Multileader, Table };

// MTEXT gives None here: its texts belong to the multiline pass, and escaping them again in the
// caret pass would double their carets.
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
  // One walk serves one record and has to be given its pairs in order, also those that hold no
  // text, because the flags and ordinals depend on what came before. caret_map and rewrite_carets
  // both use it, which is what makes their ordinals agree.
  explicit CaretWalk(CaretKind kind) : kind_(kind) {}
  /// The ordinal of a pair of this code when it holds a text of the record.
  std::optional<std::size_t> text_pair(std::int32_t code, std::string_view value) {
    if (code == 101) ended_ |= kind_ == CaretKind::SingleLine;
    if (code == 171) in_cells_ = true;
    if (code >= 1000) ended_ = true;
    // Counted before the tests below, so the ordinal covers every pair of the code, not just the
    // texts. In a multileader whose first 304 is the leader line marker, the text in the second
    // 304 has ordinal 1.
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

std::unordered_map<std::uint64_t, std::vector<CaretValue>> caret_map(const DwgDocument& doc) {
  std::unordered_map<std::uint64_t, std::vector<CaretValue>> map;
  for (const auto& obj : doc.objects) {
    if (!obj.is_entity || obj.handle == 0) continue;
    const CaretKind kind = caret_kind(obj.type);
    if (kind == CaretKind::None) continue;
    const bool single_line = kind == CaretKind::SingleLine;
    std::vector<CaretValue> entries;
    CaretWalk walk(kind);
    for (const auto& p : obj.pairs) {
      std::string t = value_text(p);
      // Called before anything is skipped, so that the counts advance for every pair.
      auto ordinal = walk.text_pair(p.code, t);
      // A single-line text's value is its first 1, an attribute definition's prompt its first 3.
      if (!ordinal || (single_line && (*ordinal != 0 || (p.code == 3 && obj.type != "ATTDEF")))) continue;
      // In a multiline value a tab or line feed alone makes no entry; once a caret makes one,
      // caret_escaped escapes those too.
      const bool special = std::any_of(t.begin(), t.end(), [&](char c) {
        return c == '^' || (single_line && is_control(c));
      });
      if (special) entries.push_back({p.code, *ordinal, std::move(t), single_line});
    }
    // Entities with nothing to change stay out, so an empty map tells the caller that the pass can
    // be skipped.
    if (!entries.empty()) map.emplace(obj.handle, std::move(entries));
  }
  return map;
}

std::unordered_map<std::uint64_t, PlotStyleRef> plot_style_map(const DwgDocument& doc) {
  std::unordered_map<std::uint64_t, PlotStyleRef> map;
  for (const auto& obj : doc.objects) {
    // The records that open and close a block are left out even when they carry a 380 pair.
    if (!obj.is_entity || obj.handle == 0 || obj.type == "BLOCK" || obj.type == "ENDBLK") continue;
    const dxf::DxfPair* type = find_pair(obj, 380);
    if (!type) continue;
    const std::int64_t t = dxf::pair_value_as_int(*type);
    // A 380 of 1 means by block and needs no handle. A 3 counts only with a nonzero handle in 390,
    // and other values give no entry.
    if (t == 1) {
      map.emplace(obj.handle, PlotStyleRef{true, 0});
    } else if (t == 3) {
      const dxf::DxfPair* h = find_pair(obj, 390);
      const std::uint64_t handle = h ? pair_handle(*h) : 0;
      if (handle != 0) map.emplace(obj.handle, PlotStyleRef{false, handle});
    }
  }
  return map;
}

std::string escaped_text_pair(const DwgDocument& doc, std::int32_t code, std::string_view utf8, bool single_line) {
  // Written as the rest of the text is, so that line breaks and backslashes keep their
  // own escapes and the text its encoding.
  const dxf::DxfPair pair = dxf::DxfPair::text(code, caret_escaped(utf8, single_line));
  // A single pair is passed as a span of length one. Documents before R2007 take the code page
  // path instead, so the new pair matches the encoding around it.
  if (doc.version >= DwgFileVersion::R2007) return dxf::dxf_pairs_to_text({&pair, 1}, true);
  return dxf::dxf_pairs_to_code_page_text({&pair, 1}, dxf_code_page(doc));
}

namespace {

using MtextMap = std::unordered_map<std::uint64_t, std::string>;
using CaretMap = std::unordered_map<std::uint64_t, std::vector<CaretValue>>;

std::expected<void, std::string> rewrite_mtext(std::string_view text, const DwgDocument& doc, const MtextMap& map,
                                               SizeLimitedSink& sink) {
  RawPairWalker walk(text);
  bool candidate = false, written = false;
  // Points into `map` and is set once the record's 5 pair is found there. A text pair ahead of the
  // handle is therefore copied unchanged.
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
        auto it = map.find(*h);
        if (it != map.end()) record_text = &it->second;
      }
    } else if (candidate && record_text && (code == "1" || code == "3")) {
      // The whole text has already been written in place of the first 3 or 1 pair, so the record's
      // remaining old pieces are dropped.
      if (written) continue;
      written = true;
      const auto runs = char_runs(*record_text, 125);
      std::string out;
      // The last run gets code 1 and those before it code 3: 300 characters give 3, 3 and 1. Runs
      // are cut before escaping, so no escape is split between two pairs, though a written value
      // may exceed 125 characters.
      for (std::size_t i = 0; i < runs.size(); ++i) out += escaped_text_pair(doc, i + 1 < runs.size() ? 3 : 1, runs[i]);
      if (auto ok = sink.write(out); !ok) return ok;
      continue;
    } else if (code == "101") {
      // Ends replacement until the next record, so the 1 and 3 pairs of the embedded object are
      // kept; the 101 pair itself is copied below.
      candidate = false;
    }
    if (auto ok = sink.write(pair->whole); !ok) return ok;
  }
  return {};
}

std::expected<void, std::string> rewrite_carets(std::string_view text, const DwgDocument& doc, const CaretMap& map,
                                                SizeLimitedSink& sink) {
  RawPairWalker walk(text);
  CaretKind kind = CaretKind::None;
  // Empty until the first 0 pair; `kind` is None until then, which keeps the code below from using
  // it.
  std::optional<CaretWalk> record;
  const std::vector<CaretValue>* list = nullptr;
  while (!walk.done()) {
    auto pair = walk.next();
    if (!pair) return std::unexpected(pair.error());
    const std::string_view code_text = trim_dxf_space(pair->code_line);
    // A code line that is no decimal number is copied as it stands and does not fail the pass.
    if (parses_as_decimal(code_text)) {
      const std::int64_t code = decimal_value(code_text);
      if (code == 0) {
        kind = caret_kind(trim_dxf_space(pair->value_line));
        record.emplace(kind);
        list = nullptr;
      } else if (kind != CaretKind::None && code <= INT32_MAX) {
        if (code == 5 && !list)
          if (auto h = parse_pair_handle(trim_dxf_space(pair->value_line))) {
            auto it = map.find(*h);
            if (it != map.end()) list = &it->second;
          }
        // Runs even while the handle is still unknown, because pairs ahead of the 5 pair count
        // towards the ordinals too.
        const auto ordinal = record->text_pair(std::int32_t(code), trim_dxf_space(pair->value_line));
        const CaretValue* entry = nullptr;
        if (list && ordinal)
          for (const auto& e : *list)
            if (e.code == code && e.ordinal == *ordinal) {
              entry = &e;
              break;
            }
        if (entry) {
          // Replaces the code line and the value line together, with the text taken from the
          // document and not from the pair read here.
          if (auto ok = sink.write(escaped_text_pair(doc, entry->code, entry->text, entry->single_line)); !ok) return ok;
          continue;
        }
      }
    }
    if (auto ok = sink.write(pair->whole); !ok) return ok;
  }
  return {};
}

}  // namespace

// `text` must not be a view of the sink's own buffer, which grows while the text is read; take the
// buffer out first.
std::expected<void, std::string> rewrite_mtext_values(std::string_view text, const DwgDocument& doc,
                                                      const std::unordered_map<std::uint64_t, std::string>& texts,
                                                      SizeLimitedSink& sink) {
  return rewrite_mtext(text, doc, texts, sink);
}

std::expected<void, std::string> rewrite_caret_values(
    std::string_view text, const DwgDocument& doc,
    const std::unordered_map<std::uint64_t, std::vector<CaretValue>>& values, SizeLimitedSink& sink) {
  return rewrite_carets(text, doc, values, sink);
}

std::string insert_plot_style_pairs(std::string_view text, const DwgDocument& doc) {
  const auto map = plot_style_map(doc);
  if (map.empty()) return std::string(text);
  struct Insertion {
    // A byte offset into `text`. `ref` points into `map`, which therefore has to live until the
    // output is built.
    std::size_t offset;
    const PlotStyleRef* ref;
  };
  std::vector<Insertion> insertions;
  TextCursor cursor{text, 0};
  bool inside = false, expect_section = false, done = false;
  std::uint64_t handle = 0;  // 0: not read yet (parse_pair_handle never gives 0)
  // The insertion noted for the current record, dropped again when the record turns out
  // to carry its own plot style pair, so that no entity gets the group twice.
  constexpr std::size_t kNone = SIZE_MAX;
  std::size_t pending = kNone;
  bool in_entity_subclass = false;
  // When the walk stops early, the insertions noted so far are still made and the rest of the text
  // is copied as it is.
  while (auto pair = next_text_pair(cursor)) {
    if (pair->code == 0) {
      handle = 0;
      done = false;
      pending = kNone;
      in_entity_subclass = false;
      expect_section = pair->value == "SECTION";
      if (pair->value == "ENDSEC") inside = false;
      continue;
    }
    // Only a 2 pair directly after "0 SECTION" names the section; any other pair in between clears
    // the flag.
    if (pair->code == 2 && expect_section) {
      inside = pair->value == "BLOCKS" || pair->value == "ENTITIES";
      expect_section = false;
      continue;
    }
    expect_section = false;
    if (pair->code == 5) {
      if (handle == 0) handle = parse_pair_handle(pair->value).value_or(0);
    } else if (pair->code == 100) {
      // Each new subclass marker ends the entity part, so a 380 or 390 further down the record
      // does not drop the insertion.
      in_entity_subclass = false;
      if (pair->value == "AcDbEntity" && inside && !done) {
        if (handle != 0) {
          auto it = map.find(handle);
          if (it != map.end()) {
            pending = insertions.size();
            // Offsets are added in text order, which lets the copy loop below build the output in
            // one forward run.
            insertions.push_back({std::min(pair->end, text.size()), &it->second});
            in_entity_subclass = true;
          }
        }
        // Set even when nothing was noted, so only the first AcDbEntity marker of a record counts,
        // and the handle must come before it.
        done = true;
      }
    } else if ((pair->code == 380 || pair->code == 390) && in_entity_subclass && pending != kNone) {
      // A record notes at most one insertion, so this is the last element and no other index
      // shifts.
      insertions.erase(insertions.begin() + std::ptrdiff_t(pending));
      pending = kNone;
      in_entity_subclass = false;
    }
  }
  if (insertions.empty()) return std::string(text);
  std::string out;
  // Sixteen bytes per insertion is an estimate: the by-block pair takes 13, a 390 pair 7 plus its
  // handle digits.
  out.reserve(text.size() + insertions.size() * 16);
  std::size_t at = 0;
  for (const auto& ins : insertions) {
    out.append(text.substr(at, ins.offset - at));
    if (ins.ref->by_block) out += "380\r\n     1\r\n";
    else out += "390\r\n" + handle_text(ins.ref->handle) + "\r\n";
    at = ins.offset;
  }
  out.append(text.substr(at));
  return out;
}

std::expected<void, std::string> write_dxf_text_with_passes(const DwgDocument& doc, SizeLimitedSink& sink,
                                                            const DxfTextWriter& writer) {
  // Tells a full sink apart from the writer's own failure, so that the caller gets the size limit
  // text whatever error the writer returns.
  bool refused = false;
  auto written = writer(doc, [&](std::string_view run) {
    if (sink.write(run)) return true;
    refused = true;
    return false;
  });
  if (!written) return std::unexpected(refused ? std::string(kDxfSizeLimitReached) : written.error());
  // Each pass rereads the whole text, so it runs only when its map has an entry.
  if (const auto texts = multiline_text_map(doc); !texts.empty()) {
    // Taking the text empties the sink, so the limit applies to the rewritten text alone and not
    // to both together. `previous` must stay alive while the pass reads it; if the pass fails, the
    // sink is left with a partial text.
    const std::string previous = sink.take();
    if (auto ok = rewrite_mtext_values(previous, doc, texts, sink); !ok) return ok;
  }
  if (const auto values = caret_map(doc); !values.empty()) {
    const std::string previous = sink.take();
    if (auto ok = rewrite_caret_values(previous, doc, values, sink); !ok) return ok;
  }
  return {};
}

}  // namespace quodra::dwg
