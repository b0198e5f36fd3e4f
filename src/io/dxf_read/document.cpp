// The DXF open entry: parse, walk the sections in file order, then the passes that need
// everything read; the handle seed, layer "0", the tally of skipped records and the
// truncation warning.
#include <algorithm>
#include <any>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/header_vars.h"
#include "dxf/code_page.h"
#include "dxf/file_bytes.h"
#include "dxf/pair_pipeline.h"
#include "dxf/pair_reader.h"
#include "io/dxf_read/annotation_context.h"
#include "io/dxf_read/blocks.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/entity_walk.h"
#include "io/dxf_read/header.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/record_extension.h"
#include "io/dxf_read/retained_objects.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/plot_style_names.h"
#include "io/dxf_read/program_payloads.h"
#include "io/dxf_read/arrowhead_blocks.h"
#include "io/dxf_read/dim_assoc.h"
#include "io/dxf_read/variable_dictionary.h"
#include "io/dxf_read/style_objects.h"
#include "io/dxf_read/symbol_records.h"
#include "io/dxf_read/tables.h"
#include "io/dxf_write/text_escape.h"
#include "io/paper_limits.h"

namespace quodra::io {

namespace {

std::string_view text_view(const dxf::DxfPair& p) {
  const auto* s = std::get_if<dxf::DxfString>(&p.value);
  return s ? s->view() : std::string_view();
}


// A chunk of this many pairs (half a megabyte) is read, walked and reused. Each chunk
// in flight is memory the read holds at its peak, and the first touch of fresh memory is
// a good part of a read's time; smaller chunks cost more hand-overs between threads (at
// half this size a large open on a busy machine takes a tenth longer).
constexpr std::size_t kDefaultChunkPairs = 16384;

// One section as the walk keeps it: every section but ENTITIES keeps its pairs for the
// passes that need the whole file; the ENTITIES records become entities as they come.
struct KeptSection {
  std::string name;
  std::vector<dxf::DxfPair> pairs;
  bool entities = false;
};

// Raises `top` to the handle a code 5 or 105 pair names; handles at or above
// kTopHandles are not counted.
void count_handle(const dxf::DxfPair& p, std::string& scratch, std::uint64_t& top) {
  if (p.code != 5 && p.code != 105) return;
  if (auto h = doc::parse_hex_handle(base::trim_ascii(pair_text(p, scratch))); h && h->value < kTopHandles)
    top = std::max(top, h->value);
}

// Number groups that hold no number the drawing can take: no number at all, or a real
// that is not finite, as a binary file may carry. Where the drawing needs the number it
// reads 0, and the read says so, naming the first few. A real in an integer group is a
// number: it reads truncated.
struct NonNumbers {
  static constexpr std::size_t kNamed = 3;
  std::uint64_t count = 0;
  std::vector<std::string> named;

  void note(std::string_view record, const dxf::DxfPair& p) {
    std::string text;
    if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) {
      const dxf::GroupCodeKind k = dxf::group_code_kind(p.code);
      if (k == dxf::GroupCodeKind::Text || k == dxf::GroupCodeKind::Binary) return;
      const std::optional<double> x = base::parse_real(base::trim_unicode(s->view()));
      if (x && !std::isnan(*x) && (std::isfinite(*x) || k != dxf::GroupCodeKind::Real)) return;
      text = s->str();
    } else if (const double* x = std::get_if<double>(&p.value); x && !std::isfinite(*x)) {
      text = fmt::format("{}", *x);
    } else {
      return;
    }
    if (count != UINT64_MAX) ++count;
    if (named.size() >= kNamed) return;
    // A long line is shown by its start, cut where a character begins.
    if (text.size() > 32) {
      std::size_t at = 32;
      while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
      text = text.substr(0, at) + "…";
    }
    named.push_back(fmt::format("{} group {} \"{}\"", record.empty() ? "(no record)" : record, p.code, text));
  }
  void add(const NonNumbers& o) {
    count = o.count > UINT64_MAX - count ? UINT64_MAX : count + o.count;
    for (const std::string& n : o.named)
      if (named.size() < kNamed) named.push_back(n);
  }
  std::optional<std::string> warning() const {
    if (count == 0) return std::nullopt;
    std::string list;
    for (const std::string& n : named) list += (list.empty() ? "" : "; ") + n;
    if (count > named.size()) list += "; …";
    return fmt::format("DXF: {} number {} no number ({}); where the drawing needs the number it reads 0",
                       count, count == 1 ? "group holds" : "groups hold", list);
  }
};

// The highest handle a stretch of ENTITIES pairs names (0 if none), noting its number
// groups that hold no number.
std::uint64_t look_at_entity_pairs(DxfPairs pairs, NonNumbers& non_numbers) {
  std::string scratch;
  std::uint64_t top = 0;
  std::string_view record;
  for (const dxf::DxfPair& p : pairs) {
    count_handle(p, scratch, top);
    if (p.code == 0) record = text_view(p);
    else non_numbers.note(record, p);
  }
  return top;
}

// The walk over the stream: cuts it into sections, counts the records outside them,
// finds the highest handle and whether the file ends with EOF. The handles of the
// ENTITIES pairs are left to the stage that reads their records (look_at_entity_pairs over
// each cut-out stretch, given back through note_handle), so that the ordered look at
// every pair stays short.
class SectionWalk {
 public:
  SectionWalk(doc::Drawing& d, DxfReadContext& ctx) : d_(d), ctx_(ctx) {}

  // The ordered first look at a chunk: the sections and everything outside ENTITIES
  // are taken here, the ENTITIES records only cut out (a run for each stretch of an
  // ENTITIES section in the chunk, each cut into the buffer `next_run` gives) for the
  // stages after.
  template <class NextRun>
  void take(std::vector<dxf::DxfPair>& chunk, NextRun&& next_run) {
    std::string scratch;
    std::size_t entity_run = 0;  // start of the ENTITIES pairs in this chunk
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      // Inside ENTITIES only a code-0 pair can end the stretch or be counted here; the
      // others, their handles too, are left to the stages after.
      if (state_ == State::Inside && sections_.back().entities) {
        while (i < chunk.size() && chunk[i].code != 0) ++i;
        if (i == chunk.size()) break;
      }
      dxf::DxfPair& p = chunk[i];
      count_handle(p, scratch, max_handle_);
      const std::string_view t = p.code == 0 ? text_view(p) : std::string_view();
      if (p.code == 0) {
        last0_is_eof_ = t == "EOF";
        if (t == "SECTION") outside_ = false;
        else if (t == "ENDSEC") outside_ = true;
        else if (t != "EOF" && outside_) outside_records_ = sat_add(outside_records_, 1);
      }
      switch (state_) {
        case State::Outside:
          if (p.code == 0 && t == "SECTION") state_ = State::Named;
          continue;
        case State::Named: {
          KeptSection s;
          if (p.code == 2) s.name = std::string(text_view(p));
          s.entities = s.name == "ENTITIES";
          any_entities_ = any_entities_ || s.entities;
          sections_.push_back(std::move(s));
          state_ = State::Inside;
          entity_run = p.code == 2 ? i + 1 : i;
          if (p.code == 2) continue;
          break;
        }
        case State::Inside:
          break;
      }
      KeptSection& s = sections_.back();
      if (p.code == 0 && t == "ENDSEC") {
        if (s.entities) cut_entities(chunk, entity_run, i, next_run);
        state_ = State::Outside;
        continue;
      }
      // A section whose ENDSEC is missing ends where the next one begins, rather than
      // taking that section's records in as its own.
      if (p.code == 0 && t == "SECTION") {
        if (s.entities) cut_entities(chunk, entity_run, i, next_run);
        ctx_.warnings.push_back(fmt::format("DXF: the {} section has no ENDSEC; it was taken to end where the next "
                                            "section begins",
                                            s.name.empty() ? "unnamed" : s.name));
        state_ = State::Named;
        continue;
      }
      if (s.entities) continue;
      if (p.code == 0 || p.code == 9) record_.assign(t.empty() ? text_view(p) : t);
      else non_numbers_.note(record_, p);
      if (p.code == 3 && s.name == "OBJECTS" && text_view(p) == "VANTEL_HANDSEED") own_seed_ = true;
      s.pairs.push_back(std::move(p));
    }
    if (state_ == State::Inside && sections_.back().entities) cut_entities(chunk, entity_run, chunk.size(), next_run);
  }

  /// Counts a handle of the ENTITIES pairs (the highest of a cut-out stretch) and their
  /// number groups that hold no number.
  void note_entity_pairs(std::uint64_t h, const NonNumbers& non_numbers) {
    max_handle_ = std::max(max_handle_, h);
    non_numbers_.add(non_numbers);
  }
  /// Number groups that hold no number, in file order.
  const NonNumbers& non_numbers() const { return non_numbers_; }

  // The ordered last step: the run's records become entities, in file order.
  void add_entities(const std::vector<PositionedRecord>& run, std::vector<PreparedRecord>& prepared) {
    entities_.add(run, prepared, d_, ctx_, entity_skipped_);
  }

  std::vector<KeptSection>& sections() { return sections_; }
  EntityRecordReader& entities() { return entities_; }
  std::uint64_t entity_skipped() const { return entity_skipped_; }
  bool any_entities() const { return any_entities_; }
  std::uint64_t outside_records() const { return outside_records_; }
  std::uint64_t max_handle() const { return max_handle_; }
  bool own_seed() const { return own_seed_; }
  bool ends_with_eof() const { return last0_is_eof_; }
  /// The file ended inside its last section, so its last record may be cut short.
  bool ends_inside_section() const { return state_ == State::Inside; }

 private:
  enum class State { Outside, Named, Inside };

  template <class NextRun>
  static void cut_entities(const std::vector<dxf::DxfPair>& chunk, std::size_t from, std::size_t to, NextRun& next_run) {
    if (to > from) {
      const DxfPairs stretch = DxfPairs(chunk).subspan(from, to - from);
      split_records_with_positions(stretch, next_run(stretch));
    }
  }

  doc::Drawing& d_;
  DxfReadContext& ctx_;
  State state_ = State::Outside;
  std::vector<KeptSection> sections_;
  EntityRecordReader entities_;
  std::uint64_t entity_skipped_ = 0;
  bool any_entities_ = false;
  bool outside_ = true;
  std::uint64_t outside_records_ = 0;
  std::uint64_t max_handle_ = 0;
  bool own_seed_ = false;
  bool last0_is_eof_ = false;
  std::string record_;  // the record (or header variable) the pairs belong to
  NonNumbers non_numbers_;
};

// The seed as it stood when the ENTITIES records were reached in file order. The scan of
// the whole file has passed every handle, unless the program kept its own seed: then
// only the handles of the blocks before them have.
// The objects of other applications the drawing keeps, then what hangs from its block
// records, symbol records and entities, and the classes all that uses.
void read_dxf_objects(DxfPairs objects_pairs, doc::Drawing& d, const DxfReadContext& ctx, OwnerDictionaries owners,
                      const SymbolRecordIndex& symbols) {
  retain_read_objects(objects_pairs, d, owners, symbols);
  OwnerDictionaries().swap(owners);
  keep_block_xdictionaries(d, ctx);
  keep_record_extensions(d, ctx);
  keep_symbol_record_refs(d, symbols);
  retain_used_classes(d);
}

std::uint64_t entity_walk_seed(const doc::Drawing& d, const SectionWalk& walk, std::uint64_t first_seed,
                               const std::vector<ParsedBlock>& blocks) {
  if (!walk.own_seed()) return d.handle_seed;
  std::uint64_t seed = first_seed;
  for (const ParsedBlock& b : blocks)
    for (const PlacedEntity& pe : b.entities)
      if (const std::uint64_t h = pe.entity->handle.value; h >= seed && h < kTopHandles) seed = h + 1;
  return seed;
}

// Reads the stream a chunk at a time: the ENTITIES records become entities as they come
// and their pairs are let go, so the whole pair list is never held.
std::expected<doc::Drawing, DxfReadFailure> read_dxf_stream(std::unique_ptr<dxf::DxfPairStream> stream,
                                                            std::size_t chunk_pairs,
                                                            const std::function<void()>& release_bytes) {
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  d.layouts.clear();
  doc::set_header_var(d.header, "INSUNITS", std::int64_t(0));
  DxfReadContext ctx;
  const std::uint64_t first_seed = d.handle_seed;

  SectionWalk walk(d, ctx);
  // An entity record is a dozen pairs or more in the files that matter for speed; the
  // room is address space until it is used.
  walk.entities().reserve(std::size_t(stream->pair_bound() / 8));
  // A chunk's ENTITIES records, cut out in order, made into entities on any thread and
  // taken in order again. A chunk's buffers are used again by later chunks.
  struct EntityRuns {
    std::vector<std::vector<PositionedRecord>> records;
    std::vector<std::vector<PreparedRecord>> prepared;
    std::vector<DxfPairs> stretches;  // the pairs each run was cut from
    std::size_t used = 0;
    std::uint64_t max_handle = 0;  // of the stretches' pairs
    NonNumbers non_numbers;        // of the stretches' pairs
  };
  dxf::ChunkStages stages{
      [&](dxf::PairChunk& c) {
        auto* runs = std::any_cast<EntityRuns>(&c.work);
        if (!runs) runs = &c.work.emplace<EntityRuns>();
        runs->used = 0;
        walk.take(c.pairs, [&](DxfPairs stretch) -> std::vector<PositionedRecord>& {
          if (runs->used == runs->records.size()) {
            runs->records.emplace_back();
            runs->prepared.emplace_back();
            runs->stretches.emplace_back();
          }
          runs->stretches[runs->used] = stretch;
          return runs->records[runs->used++];
        });
      },
      [](dxf::PairChunk& c) {
        auto& runs = std::any_cast<EntityRuns&>(c.work);
        runs.max_handle = 0;
        runs.non_numbers = {};
        for (std::size_t i = 0; i < runs.used; ++i) {
          runs.max_handle = std::max(runs.max_handle, look_at_entity_pairs(runs.stretches[i], runs.non_numbers));
          EntityRecordReader::prepare(runs.records[i], false, runs.prepared[i]);
        }
      },
      [&](dxf::PairChunk& c) {
        auto& runs = std::any_cast<EntityRuns&>(c.work);
        walk.note_entity_pairs(runs.max_handle, runs.non_numbers);
        for (std::size_t i = 0; i < runs.used; ++i) walk.add_entities(runs.records[i], runs.prepared[i]);
      }};
  if (auto walked = dxf::walk_pair_chunks(*stream, chunk_pairs, stages); !walked)
    return std::unexpected(DxfReadFailure{walked.error().message()});
  // Every pair owns its text: the file's bytes can go before the drawing is built.
  stream.reset();
  if (release_bytes) release_bytes();
  std::vector<KeptSection>& sections = walk.sections();
  if (sections.empty()) return std::unexpected(DxfReadFailure{"no sections found"});
  // Records kept to be written back as read: the last one of a file cut off inside them
  // may have lost its end, so it is left out.
  if (KeptSection& last = sections.back();
      walk.ends_inside_section() && (last.name == "OBJECTS" || base::ascii_iequal(last.name, "ACDSDATA"))) {
    std::size_t at = last.pairs.size();
    while (at > 0 && last.pairs[at - 1].code != 0) --at;
    if (at > 0) {
      d.warnings.push_back(fmt::format("DXF: the last {} record of the {} section was cut off with the file and is "
                                       "left out",
                                       text_view(last.pairs[at - 1]), last.name));
      last.pairs.resize(at - 1);
    }
  }

  const KeptSection* objects = nullptr;
  for (const auto& s : sections)
    if (s.name == "OBJECTS") {
      objects = &s;
      break;
    }
  {
    auto entries = objects ? read_plot_style_name_dictionary(objects->pairs) : std::vector<std::pair<std::string, std::string>>{};
    d.plot_style_names = named_plot_style_list(entries);
    ctx.plot_style_name_handles = plot_style_handle_map(entries);
  }

  // Handles run above the highest one in the file, unless the program kept its own seed.
  if (!walk.own_seed() && walk.max_handle() > 0) doc::note_handle_in_use(d, doc::Handle{walk.max_handle()});

  std::map<std::string, std::uint64_t> skipped;
  if (auto n = walk.outside_records(); n > 0) skipped["(no section)"] = n;

  std::vector<ParsedBlock> blocks;
  std::vector<PlacedEntity> section_entities;
  DxfObjectCollection octx;
  bool entities_taken = false;
  bool acds_taken = false;
  for (const auto& s : sections) {
    if (s.name == "HEADER") {
      // A metric drawing keeps no chamfer distances of its own (their users fall back to
      // their defaults): a metric file that brings none is given none, so that saving it
      // again writes what it held.
      doc::HeaderMap chamfer_defaults;
      for (const char* name : {"CHAMFERA", "CHAMFERB"})
        if (auto it = d.header.find(name); it != d.header.end()) chamfer_defaults.insert(d.header.extract(it));
      read_dxf_header(s.pairs, d);
      const doc::HeaderValue* m = doc::header_var(d.header, "MEASUREMENT");
      if (!(m && doc::header_value_as_int(*m) == 1)) d.header.merge(chamfer_defaults);
      apply_plot_style_header(d.header, ctx.plot_style_name_handles);
    } else if (s.name == "TABLES") {
      read_dxf_tables(s.pairs, d, ctx);
    } else if (s.name == "BLOCKS") {
      auto b = read_blocks_section(s.pairs, d, ctx, skipped);
      std::move(b.begin(), b.end(), std::back_inserter(blocks));
    } else if (s.entities) {
      // Every ENTITIES section was read, in file order, into one list.
      if (!entities_taken) section_entities = walk.entities().finish(d, ctx, entity_walk_seed(d, walk, first_seed, blocks));
      entities_taken = true;
    } else if (s.name == "OBJECTS") {
      read_objects_section(s.pairs, d, octx);
    } else if (s.name == "CLASSES") {
      read_classes_section(s.pairs, d);
    } else if (base::ascii_iequal(s.name, "ACDSDATA") && !acds_taken) {
      // Modeler data of solids, regions and bodies: kept whole for the writer.
      acds_taken = true;
      read_acds_section(s.pairs, d);
    }
  }
  if (walk.any_entities() && walk.entity_skipped() > 0) skipped["ENTITIES"] = walk.entity_skipped();
  SymbolRecordIndex symbol_record_index;
  OwnerDictionaries owner_dictionaries;
  {
    SymbolRecordSections records;
    for (const auto& s : sections) records.add(s.name, s.pairs);
    symbol_record_index = records.index();
    owner_dictionaries = read_owner_dictionaries(records);
  }
  const bool has_end_mark = walk.ends_with_eof();
  std::vector<dxf::DxfPair> objects_pairs;
  for (auto& s : sections)
    if (s.name == "OBJECTS")
      objects_pairs.insert(objects_pairs.end(), std::make_move_iterator(s.pairs.begin()),
                           std::make_move_iterator(s.pairs.end()));
  sections.clear();
  sections.shrink_to_fit();

  std::optional<std::uint64_t> own_seed_value;
  // The entry names an XRECORD whose text is the seed.
  if (const std::vector<doc::RawTag>* seed = payload_record(octx.payloads, "VANTEL_HANDSEED"))
    for (const doc::RawTag& t : *seed)
      if (t.code == 1) {
        if (auto h = doc::parse_hex_handle(base::trim_ascii(t.value))) own_seed_value = h->value;
        break;
      }

  LayoutTargets targets = build_layouts(d, std::move(octx.layouts), ctx);
  build_block_definitions(d, std::move(blocks), ctx, targets);
  place_section_entities(d, std::move(section_entities), walk.entities().layers_used(), ctx, targets);
  drop_builtin_arrowhead_blocks(d);
  apply_draw_order_tables(d, octx.draw_orders, ctx, targets);
  apply_dxf_objects(octx, objects_pairs, d, ctx);
  // What the steps above read from the kept objects is in the model now: only what the
  // writer cannot make again stays.
  read_dxf_objects(objects_pairs, d, ctx, std::move(owner_dictionaries), symbol_record_index);
  SymbolRecordIndex().swap(symbol_record_index);
  std::vector<dxf::DxfPair>().swap(objects_pairs);

  if (auto m = doc::header_var(d.header, "MEASUREMENT"); m && doc::header_value_as_int(*m) == 1) {
    if (d.model_page_setup) d.model_page_setup->paper_mm = false;
    for (auto& l : d.layouts) l.plot_settings.paper_mm = false;
    for (auto& p : d.page_setups) p.settings.paper_mm = false;
  }
  drop_implied_paper_limits(d);

  // The variable dictionary of a DWG this program saved is the save's own: the next DWG
  // save makes it again in the same place.
  if (own_seed_value) drop_saved_variable_dictionary(d);

  std::optional<std::uint64_t> seed = own_seed_value;
  if (!seed)
    if (const auto* hs = doc::header_var(d.header, "HANDSEED"))
      if (const auto* t = std::get_if<std::string>(hs))
        if (auto h = doc::parse_hex_handle(base::trim_ascii(*t)); h && h->value < kTopHandles) seed = h->value;
  if (own_seed_value && *own_seed_value >= 1) {
    // The program saved its seed: handles at or above it were handed out to records that
    // exist only in the file (parts joined again, blocks drawn again), so only the
    // entities the drawing keeps may raise it.
    std::uint64_t top = *own_seed_value;
    auto keep_above = [&](const doc::Entity& e) {
      if (e.handle.value >= top) top = e.handle.value == UINT64_MAX ? UINT64_MAX : e.handle.value + 1;
    };
    d.model.for_each(keep_above);
    for (const auto& l : d.layouts) l.entities.for_each(keep_above);
    for (const auto& [name, b] : d.blocks) b->entities.for_each(keep_above);
    d.handle_seed = top;
    if (top > *own_seed_value) d.file_handle_seed = doc::Drawing::HandleSpan{*own_seed_value, top};
  } else if (seed && *seed >= 1) {
    d.handle_seed = std::max(d.handle_seed, *seed);
  }

  if (std::none_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.name == "0"; }))
    d.layers.insert(d.layers.begin(), doc::default_layer_zero());

  d.left_out_counts = std::move(skipped);
  for (auto& w : ctx.warnings) d.warnings.push_back(std::move(w));
  if (auto w = walk.non_numbers().warning()) d.warnings.push_back(std::move(*w));
  if (ctx.unread_region_outlines > 0)
    d.warnings.push_back(fmt::format(
        "{}{} region(s) could not be read from their modeler data; they are not drawn or measured, "
        "and are kept to be written back as they were",
        kUnreadRegionOutlinesWarning, ctx.unread_region_outlines));
  add_unsound_record_warnings(ctx.unsound_records, d.warnings);
  if (ctx.top_handles_renumbered > 0)
    d.warnings.push_back(fmt::format(
        "DXF: {} {} had a handle at the end of the handle range ({:X} or above), which leaves no room for new "
        "handles after it; {} given new handles",
        ctx.top_handles_renumbered, ctx.top_handles_renumbered == 1 ? "entity" : "entities", kTopHandles,
        ctx.top_handles_renumbered == 1 ? "it was" : "they were"));
  if (!has_end_mark) d.warnings.emplace_back(kTruncatedWarning);
  return d;
}

}  // namespace

std::expected<doc::Drawing, DxfReadFailure> read_dxf_document(std::string_view bytes, std::size_t chunk_pairs) {
  auto stream = dxf::DxfPairStream::open(bytes, kDxfPairLimit);
  if (!stream) return std::unexpected(DxfReadFailure{stream.error().message()});
  return read_dxf_stream(std::move(*stream), std::max<std::size_t>(chunk_pairs, 1), nullptr);
}

std::expected<doc::Drawing, DxfReadFailure> read_dxf_document(std::string_view bytes) {
  return read_dxf_document(bytes, kDefaultChunkPairs);
}

namespace {
std::atomic<std::uint64_t> g_large_files_decoded{0};
}  // namespace

std::uint64_t large_dxf_files_decoded() { return g_large_files_decoded.load(); }

std::optional<doc::Drawing> read_large_dxf_file(const std::string& path, std::uint64_t size_limit) {
  auto arrival = dxf::FileArrival::start(path, [](std::size_t size, std::string_view first) {
    return dxf::DxfPairStream::takes_arriving(size, first, kDxfPairLimit);
  });
  if (!arrival || !*arrival || (*arrival)->size() > size_limit) return std::nullopt;
  dxf::FileArrival& file = **arrival;
  auto stream = dxf::DxfPairStream::open_arriving(file, kDxfPairLimit);
  if (!stream) return std::nullopt;
  std::optional<std::expected<dxf::FileBytes, std::string>> bytes;
  auto drawing = read_dxf_stream(std::move(stream), kDefaultChunkPairs, [&] { bytes = file.finish(); });
  if (!bytes) bytes = file.finish();
  if (!*bytes || !file.was_whole()) return std::nullopt;
  bool as_is = file.was_ascii();
  if (!as_is && file.was_utf8()) {
    // A header past the first bytes is read now: no page was given back before this.
    const auto kept = file.utf8_kept();
    as_is = kept ? *kept : *dxf::valid_utf8_text_kept((*bytes)->view(), true);
  }
  if (as_is) {
    if (!drawing) return std::nullopt;
    return std::move(*drawing);
  }
  // The text must be decoded: the bytes read are read again the plain way, not the file.
  drawing = std::unexpected(DxfReadFailure{});
  g_large_files_decoded.fetch_add(1);
  auto plain = dxf::DxfPairStream::open((*bytes)->view(), kDxfPairLimit, /*drop_read_bytes=*/true);
  if (!plain) return std::nullopt;
  auto decoded = read_dxf_stream(std::move(*plain), kDefaultChunkPairs, [&] { **bytes = dxf::FileBytes(); });
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::expected<doc::Drawing, DxfReadFailure> read_dxf_file(const std::string& path) {
  if (auto drawing = read_large_dxf_file(path, ~std::uint64_t(0))) return std::move(*drawing);
  auto bytes = dxf::read_file_bytes(path);
  if (!bytes) return std::unexpected(DxfReadFailure{bytes.error()});
  auto stream = dxf::DxfPairStream::open(bytes->view(), kDxfPairLimit, /*drop_read_bytes=*/true);
  if (!stream) return std::unexpected(DxfReadFailure{stream.error().message()});
  return read_dxf_stream(std::move(*stream), kDefaultChunkPairs, [&] { *bytes = dxf::FileBytes(); });
}

std::expected<doc::Drawing, DxfReadFailure> read_dxf_bytes(std::string bytes) {
  auto stream = dxf::DxfPairStream::open(bytes, kDxfPairLimit, /*drop_read_bytes=*/true);
  if (!stream) return std::unexpected(DxfReadFailure{stream.error().message()});
  return read_dxf_stream(std::move(*stream), kDefaultChunkPairs, [&] { std::string().swap(bytes); });
}

void convert_single_line_texts(std::string_view type, std::vector<dxf::DxfPair>& pairs,
                               std::string (*text)(std::string_view)) {
  const std::string upper = base::ascii_to_upper(type);
  if (upper != "TEXT" && upper != "ATTRIB" && upper != "ATTDEF" && upper != "DIMENSION") return;
  for (dxf::DxfPair& p : pairs) {
    // An embedded multiline text keeps its own texts.
    if (p.code == 101) break;
    if (p.code == 1 || (upper == "ATTDEF" && p.code == 3)) p = dxf::DxfPair::text(p.code, text(dxf::pair_value_to_string(p)));
  }
}

std::optional<std::pair<doc::Common, doc::EntityKind>> entity_from_dxf_pairs(std::string_view type,
                                                                            std::span<const dxf::DxfPair> pairs,
                                                                            std::uint64_t table_cells) {
  std::vector<dxf::DxfPair> copy(pairs.begin(), pairs.end());
  // The record reader undoes the file's caret escapes, so the caller's texts are escaped first.
  convert_single_line_texts(type, copy, escape_caret);
  return read_entity_record(base::ascii_to_upper(type), copy, table_cells);
}

}  // namespace quodra::io
