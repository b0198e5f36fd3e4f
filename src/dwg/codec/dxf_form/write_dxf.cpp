// The document as DXF: HEADER, CLASSES, TABLES, BLOCKS, ENTITIES and OBJECTS from the
// records and their ownership, handed to a sink in runs made side by side, as pairs or
// as their text.
#include <fmt/core.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"
#include "dxf/pair_writer.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// The pairs are planned first (records by their place in the document, the pairs
// between them as they are) and copied out afterwards in runs of about this many, made
// side by side and handed to the sink in order.
constexpr std::size_t kRunPairs = 16'384;

class Out {
 public:
  /// With no sink, the plan is only appended to a list (flush_into).
  Out(const DwgDocument& doc, const DxfPairSink* sink) : objs_(doc.objects), sink_(sink) {}
  void pair(DxfPair p) { plan_.push_back({kPair, std::move(p)}); }
  void text(std::int32_t code, std::string_view v) { pair(DxfPair::text(code, v)); }
  void integer(std::int32_t code, std::int64_t v) { pair(DxfPair::integer(code, v)); }
  /// The document's record i: its type, then its pairs.
  void record(std::size_t i) { plan_.push_back({i, {}}); }
  /// Hands everything planned to the sink; false when it refused a run.
  bool flush();
  /// Puts everything planned in `list` from `from` on, copied side by side into its
  /// places; the list then ends after it.
  void flush_into(std::vector<DxfPair>& list, std::size_t from);
  void reserve(std::size_t steps) { plan_.reserve(steps); }

 private:
  static constexpr std::size_t kPair = SIZE_MAX;
  using Run = std::pair<std::size_t, std::vector<DxfPair>>;  // its number, its pairs
  struct Step {
    std::size_t object;  // kPair: `pair` itself
    DxfPair pair;
  };
  std::size_t pairs_of(const Step& s) const { return s.object == kPair ? 1 : 1 + objs_[s.object].pairs.size(); }
  /// Where each run begins in the plan, and the plan's end.
  std::vector<std::size_t> run_starts() const;
  void copy(const Step& s, std::vector<DxfPair>& run) const {
    if (s.object == kPair) return run.push_back(s.pair);
    const DwgObject& o = objs_[s.object];
    run.push_back(DxfPair::text(0, o.type));
    run.insert(run.end(), o.pairs.begin(), o.pairs.end());
  }

  const std::vector<DwgObject>& objs_;
  const DxfPairSink* sink_;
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

void Out::flush_into(std::vector<DxfPair>& list, std::size_t from) {
  const std::vector<std::size_t> starts = run_starts();
  const std::size_t runs = starts.size() - 1;
  // Each run's place in the list, from the pairs of its steps; the runs are then copied
  // into their places side by side, with no one thread moving them all in.
  std::vector<std::size_t> at(runs + 1, 0);
  tbb::parallel_for(std::size_t(0), runs, [&](std::size_t r) {
    std::size_t n = 0;
    for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) n += pairs_of(plan_[i]);
    at[r + 1] = n;
  });
  at[0] = from;
  for (std::size_t r = 0; r < runs; ++r) at[r + 1] += at[r];
  list.resize(at[runs]);
  tbb::parallel_for(std::size_t(0), runs, [&](std::size_t r) {
    DxfPair* to = list.data() + at[r];
    for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) {
      const Step& s = plan_[i];
      if (s.object == kPair) {
        *to++ = s.pair;
        continue;
      }
      const DwgObject& o = objs_[s.object];
      *to++ = DxfPair::text(0, o.type);
      to = std::copy(o.pairs.begin(), o.pairs.end(), to);
    }
  });
  plan_.clear();
}

bool Out::flush() {
  if (plan_.empty()) return true;
  const std::vector<std::size_t> starts = run_starts();
  std::size_t next = 0;
  bool refused = false;
  tbb::parallel_pipeline(
      2 * std::size_t(tbb::this_task_arena::max_concurrency()),
      tbb::make_filter<void, Run*>(
          tbb::filter_mode::serial_in_order,
          [&](tbb::flow_control& fc) -> Run* {
            if (refused || next + 1 >= starts.size()) {
              fc.stop();
              return nullptr;
            }
            return new Run(next++, {});
          }) &
          tbb::make_filter<Run*, Run*>(
              tbb::filter_mode::parallel,
              [&](Run* run) {
                const std::size_t from = starts[run->first], to = starts[run->first + 1];
                std::size_t n = 0;
                for (std::size_t i = from; i < to; ++i) n += pairs_of(plan_[i]);
                run->second.reserve(n);
                for (std::size_t i = from; i < to; ++i) copy(plan_[i], run->second);
                return run;
              }) &
          tbb::make_filter<Run*, void>(
              tbb::filter_mode::serial_in_order, [&](Run* run) {
                if (!refused && !(*sink_)(run->second)) refused = true;
                delete run;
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

std::expected<void, std::string> write_document_dxf(const DwgDocument& doc, const DxfByteSink& sink) {
  const bool utf8 = doc.version >= DwgFileVersion::R2007;
  const std::string code_page = dxf_code_page(doc);
  return write_document_pairs(doc, [&](std::vector<DxfPair>& run) {
    return sink(utf8 ? dxf::dxf_pairs_to_text(run, true) : dxf::dxf_pairs_to_code_page_text(run, code_page));
  });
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
  if (!doc.data_storage.empty()) {
    out.text(0, "SECTION");
    out.text(2, "ACDSDATA");
    for (const DxfPair& p : doc.data_storage) out.pair(p);
    out.text(0, "ENDSEC");
  }
  out.text(0, "EOF");
}

}  // namespace

std::expected<void, std::string> write_document_pairs(const DwgDocument& doc, const DxfPairSink& sink) {
  Out out(doc, &sink);
  plan_document(doc, out);
  if (!out.flush()) return std::unexpected(std::string("DXF output refused"));
  return {};
}

void append_document_pairs(const DwgDocument& doc, std::vector<dxf::DxfPair>& list) {
  // The list is first made as long as any plan of the document can be, while the plan is
  // made: filling a large drawing's list with empty pairs took one thread about as long.
  // At most: each record once with its type, the header, eight pairs a class, a table's
  // end and the sections' marks.
  const std::size_t most = tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, doc.objects.size(), 16'384),
      doc.header.size() + 8 * doc.classes.size() + doc.data_storage.size() + 32,
      [&](const tbb::blocked_range<std::size_t>& r, std::size_t n) {
        for (std::size_t i = r.begin(); i != r.end(); ++i)
          n += 1 + doc.objects[i].pairs.size() + (doc.objects[i].type == "TABLE" ? 1 : 0);
        return n;
      },
      std::plus<>());
  const std::size_t from = list.size();
  Out out(doc, nullptr);
  tbb::parallel_invoke([&] { list.resize(from + most); }, [&] { plan_document(doc, out); });
  out.flush_into(list, from);
}

}  // namespace quodra::dwg
