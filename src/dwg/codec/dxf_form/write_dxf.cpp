// The document as DXF text: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS from
// the records and their ownership, written in runs made side by side and handed to a
// sink in order.
#include <fmt/core.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dwg/codec/r2004/data_storage.h"
#include "dxf/code_page.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// The pairs are planned first (records by their place in the document, the pairs
// between them as they are) and written out afterwards in runs of about this many, made
// side by side and handed to the sink in order.
constexpr std::size_t kRunPairs = 16'384;

/// The records whose texts DXF readers take in caret notation, and which of their pairs
/// those are: a single-line text's values before an embedded object (101) (its 1 pairs,
/// an attribute definition's prompt 3 too); none in extended data. Multileader texts and
/// table cells are read as they stand, so they are written so.
class CaretTexts {
 public:
  explicit CaretTexts(std::string_view type) {
    if (type == "TEXT" || type == "ATTRIB" || type == "DIMENSION") kind_ = Kind::SingleLine;
    else if (type == "ATTDEF") kind_ = Kind::Definition;
  }
  bool any() const { return kind_ != Kind::None; }
  bool holds_text(const DxfPair& p) {
    if (p.code >= 1000) ended_ = true;
    if (p.code == 101) ended_ = true;
    if (ended_) return false;
    switch (kind_) {
      case Kind::SingleLine: return p.code == 1;
      case Kind::Definition: return p.code == 1 || p.code == 3;
      case Kind::None: break;
    }
    return false;
  }

 private:
  enum class Kind { None, SingleLine, Definition };
  Kind kind_ = Kind::None;
  bool ended_ = false;
};

class Out {
 public:
  explicit Out(const DwgDocument& doc) : objs_(doc.objects) {}
  void pair(DxfPair p) { plan_.push_back({kPair, std::move(p)}); }
  void text(std::int32_t code, std::string_view v) { pair(DxfPair::text(code, v)); }
  void integer(std::int32_t code, std::int64_t v) { pair(DxfPair::integer(code, v)); }
  /// The document's record i: its type, then its pairs.
  void record(std::size_t i) { plan_.push_back({i, {}}); }
  void reserve(std::size_t steps) { plan_.reserve(steps); }
  /// Writes everything planned as text in `charset` (or, for a legacy code page whose
  /// bytes would read back as UTF-8, in ASCII with escapes) to the sink; false when it
  /// refused a run.
  bool flush(const dxf::DxfCharset& charset, const DxfByteSink& sink);

 private:
  static constexpr std::size_t kPair = SIZE_MAX;
  struct Step {
    std::size_t object;  // kPair: `pair` itself
    DxfPair pair;
  };
  std::size_t pairs_of(const Step& s) const { return s.object == kPair ? 1 : 1 + objs_[s.object].pairs.size(); }
  /// Where each run begins in the plan, and the plan's end.
  std::vector<std::size_t> run_starts() const;
  void write_run(std::size_t from, std::size_t to, const dxf::DxfCharset& charset, std::string& out) const;

  const std::vector<DwgObject>& objs_;
  std::vector<Step> plan_;
};

std::vector<std::size_t> Out::run_starts() const {
  std::vector<std::size_t> starts{0};
  std::size_t in_run = 0;
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    if (in_run >= kRunPairs) {
      starts.push_back(i);
      in_run = 0;
    }
    in_run += pairs_of(plan_[i]);
  }
  starts.push_back(plan_.size());
  return starts;
}

void Out::write_run(std::size_t from, std::size_t to, const dxf::DxfCharset& charset, std::string& out) const {
  // Pairs of drawings run 16 to 20 bytes.
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i) n += pairs_of(plan_[i]);
  out.reserve(20 * n);
  for (std::size_t i = from; i < to; ++i) {
    const Step& s = plan_[i];
    // The drawing reads this text back: line breaks the DWG strings hold go as escapes.
    if (s.object == kPair) {
      dxf::append_dxf_pair(out, s.pair, charset, dxf::LineBreaks::Escape);
      continue;
    }
    const DwgObject& o = objs_[s.object];
    dxf::append_dxf_text_pair(out, 0, o.type, charset, dxf::LineBreaks::Escape);
    CaretTexts texts(o.type);
    for (const DxfPair& p : o.pairs) {
      // Every pair is seen, so that the walk knows where the cells and the extended data begin.
      const auto* t = texts.any() && texts.holds_text(p) ? std::get_if<dxf::DxfString>(&p.value) : nullptr;
      if (t && needs_caret_escape(t->view()))
        dxf::append_dxf_text_pair(out, p.code, dxf_caret_escaped(t->view()), charset, dxf::LineBreaks::Escape);
      else
        dxf::append_dxf_pair(out, p, charset, dxf::LineBreaks::Escape);
    }
  }
}

bool Out::flush(const dxf::DxfCharset& charset, const DxfByteSink& sink) {
  if (plan_.empty()) return true;
  const std::vector<std::size_t> starts = run_starts();
  const bool legacy = !std::holds_alternative<dxf::Utf8>(charset) && !std::holds_alternative<dxf::AsciiEscaped>(charset);
  using Run = std::pair<std::size_t, std::string>;  // its number, its text
  std::size_t next = 0;
  bool refused = false;
  tbb::parallel_pipeline(
      2 * std::size_t(tbb::this_task_arena::max_concurrency()),
      tbb::make_filter<void, Run*>(tbb::filter_mode::serial_in_order,
                                   [&](tbb::flow_control& fc) -> Run* {
                                     if (refused || next + 1 >= starts.size()) {
                                       fc.stop();
                                       return nullptr;
                                     }
                                     return new Run(next++, {});
                                   }) &
          tbb::make_filter<Run*, Run*>(tbb::filter_mode::parallel,
                                       [&](Run* run) {
                                         const std::size_t from = starts[run->first], to = starts[run->first + 1];
                                         write_run(from, to, charset, run->second);
                                         // Legacy bytes that happen to form UTF-8 would be read back as UTF-8.
                                         if (legacy && !base::is_ascii(run->second) && base::is_valid_utf8(run->second)) {
                                           run->second.clear();
                                           write_run(from, to, dxf::AsciiEscaped{}, run->second);
                                         }
                                         return run;
                                       }) &
          tbb::make_filter<Run*, void>(tbb::filter_mode::serial_in_order, [&](Run* run) {
            const std::unique_ptr<Run> held(run);
            if (!refused && !sink(run->second)) refused = true;
          }));
  plan_.clear();
  return !refused;
}

bool is_table_entry_type(std::string_view t) {
  static constexpr std::string_view kTypes[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS",
                                                "APPID", "DIMSTYLE", "BLOCK_RECORD", "VX_TABLE_RECORD"};
  for (auto k : kTypes)
    if (t == k) return true;
  return false;
}

}  // namespace

std::string dxf_code_page(const DwgDocument& doc) {
  if (const auto* p = header_value(doc, "$DWGCODEPAGE"))
    if (const auto* s = std::get_if<dxf::DxfString>(&p->value)) return s->str();
  return std::string(code_page_name(doc.code_page));
}

std::string dxf_caret_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') out += "^ ";
    else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "^M^J";
      ++i;
    } else if (c == '\r') out += "^M";
    else if (c == '\n') out += "^J";
    else if (c == '\t') out += "^I";
    else out += c;
  }
  return out;
}

bool needs_caret_escape(std::string_view text) { return text.find_first_of("^\r\n\t") != std::string_view::npos; }

namespace {

dxf::DxfCharset document_charset(const DwgDocument& doc) {
  if (doc.version >= DwgFileVersion::R2007) return dxf::Utf8{};
  return dxf::code_page_by_name(dxf_code_page(doc));
}

}  // namespace

void append_escaped_text_pair(const DwgDocument& doc, std::int32_t code, std::string_view text, std::string& out) {
  // Written as the rest of the text is, so that the text keeps its encoding and its
  // other escapes.
  const DxfPair pair = DxfPair::text(code, dxf_caret_escaped(text));
  out += doc.version >= DwgFileVersion::R2007 ? dxf::dxf_pairs_to_text({&pair, 1}, true)
                                              : dxf::dxf_pairs_to_code_page_text({&pair, 1}, dxf_code_page(doc));
}

namespace {

// Plans the document's DXF form into `out`, which hands it on.
void plan_document(const DwgDocument& doc, Out& out) {
  const auto& objs = doc.objects;
  // The table records, found in one walk over the objects rather than one per table.
  std::vector<std::size_t> table_objects;
  for (std::size_t t = 0; t < objs.size(); ++t)
    if (objs[t].type == "TABLE") table_objects.push_back(t);
  // A step for each record, header pair, class field, table end and section mark: a
  // large drawing's plan grown step by step spent most of its time moving itself.
  out.reserve(objs.size() + doc.header.size() + 8 * doc.classes.size() + table_objects.size() + 32);
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < objs.size(); ++i)
    if (objs[i].handle != 0) children[objs[i].owner].push_back(i);
  auto kids = [&](std::uint64_t owner) -> const std::vector<std::size_t>& {
    static const std::vector<std::size_t> none;
    auto it = children.find(owner);
    return owner == 0 || it == children.end() ? none : it->second;
  };
  // Which records own any, found side by side: most are entities that own nothing, and
  // the plan's one thread then looks none of them up among the owners.
  std::vector<char> owns(objs.size(), 0);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, objs.size(), 4096), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) owns[i] = objs[i].handle != 0 && children.contains(objs[i].handle);
  });
  std::vector<char> written(objs.size(), 0);
  auto emit = [&](std::size_t i) {
    if (written[i]) return;
    written[i] = 1;
    if (!objs[i].undecoded()) out.record(i);
  };

  out.text(0, "SECTION");
  out.text(2, "HEADER");
  for (const auto& p : doc.header) out.pair(p);
  out.text(0, "ENDSEC");

  out.text(0, "SECTION");
  out.text(2, "CLASSES");
  for (const auto& c : doc.classes) {
    out.text(0, "CLASS");
    out.text(1, c.dxf_name);
    out.text(2, c.cpp_name);
    out.text(3, c.app_name);
    out.integer(90, c.proxy_flags);
    if (doc.version >= DwgFileVersion::R2004) out.integer(91, c.instance_count);  // not in 2000 files
    out.integer(280, c.was_zombie ? 1 : 0);
    out.integer(281, c.is_entity ? 1 : 0);
  }
  out.text(0, "ENDSEC");

  // Tables in DXF's order; the viewport entity headers have no DXF table.
  out.text(0, "SECTION");
  out.text(2, "TABLES");
  static constexpr std::string_view kTables[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW",
                                                 "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  std::vector<std::size_t> block_records;
  for (auto table : kTables) {
    for (std::size_t t : table_objects) {
      const auto& o = objs[t];
      if (written[t] || !base::ascii_iequal(record_name(o), table)) continue;
      emit(t);
      for (std::size_t k : kids(o.handle)) {
        if (objs[k].is_entity || !base::ascii_iequal(objs[k].type, table)) continue;
        emit(k);
        if (table == "BLOCK_RECORD") block_records.push_back(k);
      }
      out.text(0, "ENDTAB");
    }
  }
  out.text(0, "ENDSEC");

  // An entity and its sub-entities (vertices, attributes, then the SEQEND).
  auto emit_entity = [&](std::size_t i) {
    emit(i);
    if (!owns[i]) return;
    std::size_t seqend = objs.size();
    for (std::size_t k : kids(objs[i].handle)) {
      if (!objs[k].is_entity) continue;
      if (objs[k].type == "SEQEND") seqend = k;
      else emit(k);
    }
    if (seqend < objs.size()) emit(seqend);
  };
  auto block_content = [&](std::size_t rec) {
    for (std::size_t k : kids(objs[rec].handle))
      if (objs[k].is_entity && objs[k].type != "BLOCK" && objs[k].type != "ENDBLK") emit_entity(k);
  };
  std::size_t model = objs.size(), paper = objs.size();
  for (std::size_t r : block_records) {
    if (model == objs.size() && base::ascii_iequal(record_name(objs[r]), "*Model_Space")) model = r;
    if (paper == objs.size() && base::ascii_iequal(record_name(objs[r]), "*Paper_Space")) paper = r;
  }

  out.text(0, "SECTION");
  out.text(2, "BLOCKS");
  for (std::size_t r : block_records) {
    std::size_t begin = objs.size(), end = objs.size();
    for (std::size_t k : kids(objs[r].handle)) {
      if (objs[k].type == "BLOCK" && begin == objs.size()) begin = k;
      if (objs[k].type == "ENDBLK" && end == objs.size()) end = k;
    }
    if (begin < objs.size()) emit(begin);
    if (r != model && r != paper) block_content(r);
    if (end < objs.size()) emit(end);
    }
  out.text(0, "ENDSEC");

  out.text(0, "SECTION");
  out.text(2, "ENTITIES");
  if (model < objs.size()) block_content(model);
  if (paper < objs.size()) block_content(paper);
  out.text(0, "ENDSEC");

  // Objects: the root dictionary (the first dictionary owned by nothing) first.
  out.text(0, "SECTION");
  out.text(2, "OBJECTS");
  for (std::size_t i = 0; i < objs.size(); ++i) {
    if (objs[i].type == "DICTIONARY" && objs[i].owner == 0) {
      emit(i);
      break;
    }
  }
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const auto& o = objs[i];
    if (o.is_entity || o.type == "TABLE" || is_table_entry_type(o.type)) continue;
    emit(i);
    }
  out.text(0, "ENDSEC");
  if (!doc.data_storage.empty() || !doc.data_storage_section.empty()) {
    out.text(0, "SECTION");
    out.text(2, "ACDSDATA");
    for (const DxfPair& p : doc.data_storage) out.pair(p);
    if (!doc.data_storage_section.empty())
      for (const DxfPair& p : r2004::kept_section_pairs(doc.data_storage_section, doc.data_storage_version)) out.pair(p);
    out.text(0, "ENDSEC");
  }
  out.text(0, "EOF");
}

}  // namespace

std::expected<void, std::string> write_document_dxf(const DwgDocument& doc, const DxfByteSink& sink) {
  Out out(doc);
  plan_document(doc, out);
  if (!out.flush(document_charset(doc), sink)) return std::unexpected(std::string("DXF output refused"));
  return {};
}

}  // namespace quodra::dwg
