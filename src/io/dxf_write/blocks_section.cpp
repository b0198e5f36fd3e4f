// The BLOCKS section (model space, paper spaces, the drawing's blocks and the
// generated ones) and the ENTITIES section (model space and the first layout).
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "base/ascii.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

// One block's records: BLOCK, the entities `write_entities` appends, then ENDBLK. The
// BLOCK takes its handle before the entities do and the ENDBLK after them.
template <class WriteEntities>
void write_block_pairs(DxfPairWriter& w, std::string_view record, std::string_view name, const geom::Vec3& base,
                       std::int64_t flags, std::string_view description, bool paper, std::string_view xref_path,
                       WriteEntities&& write_entities) {
  w.text(0, "BLOCK");
  w.text(5, w.new_handle());
  w.text(330, record);
  w.text(100, "AcDbEntity");
  if (paper) w.push_int_pair(67, 1);
  w.text(8, "0");
  w.text(100, "AcDbBlockBegin");
  w.text(2, name);
  w.push_int_pair(70, flags);
  w.push_point_pairs(10, base);
  w.text(3, name);
  w.text(1, xref_path);
  if (!description.empty()) w.text(4, description);
  write_entities();
  w.text(0, "ENDBLK");
  w.text(5, w.new_handle());
  w.text(330, record);
  w.text(100, "AcDbEntity");
  if (paper) w.push_int_pair(67, 1);
  w.text(8, "0");
  w.text(100, "AcDbBlockEnd");
}

bool is_overall_viewport(const doc::Entity& e) {
  const auto* v = e.kind.get_if<doc::Viewport>();
  return v && v->id == 1;
}

// A viewport of ID 1 is the layout's own view of the sheet; readers expect it first.
void write_paper_entities(EntityWriteArgs& a, const doc::DrawingLayout& l) {
  a.ctx.references.for_each_written(l.entities, [&](const doc::Entity& e) {
    if (is_overall_viewport(e)) write_entity_pairs(a, e);
  });
  PaperSpaceWalk walk = paper_space_walk(a.ctx.references, l.entities);
  while (const doc::Entity* e = next_paper_space_entity(walk)) write_entity_pairs(a, *e);
}

}  // namespace

PaperSpaceWalk paper_space_walk(const ReferenceContent& refs, const doc::EntityStore& store) {
  PaperSpaceWalk walk;
  walk.entities.reserve(store.count());
  refs.for_each_written(store, [&](const doc::Entity& e) { walk.entities.push_back(&e); });
  return walk;
}

const doc::Entity* next_paper_space_entity(PaperSpaceWalk& walk) {
  while (walk.at < walk.entities.size()) {
    const doc::Entity* e = walk.entities[walk.at++];
    if (!is_overall_viewport(*e)) return e;
  }
  return nullptr;
}

void write_blocks_section(DxfPairWriter& w, const doc::Drawing& d, DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "BLOCKS");
  write_block_pairs(w, ctx.model_record, "*Model_Space", {0, 0, 0}, 0, "", false, "", [] {});
  for (std::size_t i = 0; i < ctx.layouts.size(); ++i) {
    const LayoutBlock& lb = ctx.layouts[i];
    write_block_pairs(w, lb.record_handle, lb.name, {0, 0, 0}, 0, "", true, "", [&] {
      if (i == 0) return;  // the first layout's entities go to ENTITIES
      // The block's own records say paper space; its entities belong to it by owner.
      EntityWriteArgs a{w, d, ctx, lb.record_handle, false};
      write_paper_entities(a, *lb.layout);
    });
  }
  // The drawing's blocks; then the entities of the blocks made for the file take their
  // handles in a row (the dimensions' first, then the arrowheads' and the tables'), and
  // only then do those blocks take the handles of their BLOCK and ENDBLK records.
  auto write_block = [&](const WrittenBlock& b, const std::vector<std::uint64_t>* handles) {
    const doc::BlockDefinition& def = *b.def;
    std::int64_t flags = def.anonymous ? 1 : 0;
    if (def.xref_path) flags |= 4 | (def.overlay ? 8 : 0);
    write_block_pairs(w, b.record_handle, b.name, def.base_point, flags, def.description, false,
                      def.xref_path ? std::string_view(*def.xref_path) : std::string_view(), [&] {
                        EntityWriteArgs a{w, d, ctx, b.record_handle, false};
                        std::size_t i = 0;
                        ctx.references.entities(def).for_each([&](const doc::Entity& e) {
                          if (!handles || i >= handles->size()) return write_entity_pairs(a, e);
                          doc::Entity numbered = e;
                          numbered.handle = doc::Handle{(*handles)[i++]};
                          write_entity_pairs(a, numbered);
                        });
                      });
  };
  const std::size_t ordinary = std::min(ctx.ordinary_blocks, ctx.blocks.size());
  for (std::size_t i = 0; i < ordinary; ++i) write_block(ctx.blocks[i], nullptr);
  std::vector<std::vector<std::uint64_t>> made(ctx.blocks.size() - ordinary);
  for (std::size_t i = ordinary; i < ctx.blocks.size(); ++i)
    if (ctx.blocks[i].made)
      for (std::size_t n = ctx.references.entities(*ctx.blocks[i].def).count(); n > 0; --n) made[i - ordinary].push_back(w.take_number());
  for (GeneratedBlock& g : ctx.generated_blocks)
    for (doc::Entity& e : g.entities)
      if (e.handle.value == 0) e.handle.value = w.take_number();
  for (std::size_t i = ordinary; i < ctx.blocks.size(); ++i)
    write_block(ctx.blocks[i], ctx.blocks[i].made ? &made[i - ordinary] : nullptr);
  for (const GeneratedBlock& g : ctx.generated_blocks) {
    write_block_pairs(w, g.record_handle, g.name, {0, 0, 0}, g.flags, "", false, "", [&] {
      EntityWriteArgs a{w, d, ctx, g.record_handle, false};
      for (const doc::Entity& e : g.entities) write_entity_pairs(a, e);
    });
  }
  w.text(0, "ENDSEC");
}

namespace {

// Kinds whose records take no file-only handle and touch nothing but their own pairs:
// their writing may be shared among threads.
bool writes_alone(const doc::Entity& e) {
  using doc::KindTag;
  switch (e.kind.tag()) {
    case KindTag::Line: case KindTag::Point: case KindTag::Circle: case KindTag::Arc: case KindTag::Ellipse:
    case KindTag::Ray: case KindTag::XLine: case KindTag::Spline: case KindTag::LwPolyline: case KindTag::Text:
    case KindTag::MText: case KindTag::Solid: case KindTag::Trace: case KindTag::Face3d: case KindTag::Hatch:
      return true;
    default:
      return false;
  }
}

// Pairs reserved per entity. A polyline has many more than a line, and a reserve that is
// outgrown copies every pair and leaves the old block behind, while one that is never
// written costs no memory: err high.
constexpr std::size_t kReservedPairsPerEntity = 32;

// The same for the bytes of an entity in DXF text: a line takes about 200, a polyline
// with a few vertices about 400.
constexpr std::size_t kReservedBytesPerEntity = 512;

// Below this many entities one thread writes them all.
constexpr std::size_t kSharedWriteEntities = 20'000;

// A run of shared chunks [first, last) or one chunk written by the section's own thread.
struct ModelPiece {
  std::size_t first, last;
  bool shared;
  FilePiece out;
};

// The record types the kinds that write alone make.
bool is_shared_record_type(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"LINE",   "POINT", "CIRCLE", "ARC",        "ELLIPSE",
                                                "RAY",    "XLINE", "SPLINE", "LWPOLYLINE", "TEXT",
                                                "MTEXT",  "SOLID", "TRACE",  "3DFACE",     "HATCH"};
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](std::string_view t) { return base::ascii_iequal(t, type); });
}

// The shared pieces of model space, made on worker threads: either all of them before
// the section goes on, or (pending) while the rest of the file is made and written.
class ModelShares final : public PendingShares {
 public:
  ModelShares(const EntityWriteArgs& a, std::vector<ModelPiece> pieces, std::size_t threads)
      : main_(a.w), format_(a.w.format), text_(a.w.format_text), drawing_(a.drawing), ctx_(a.ctx),
        owner_(a.owner), paper_(a.paper_space), chunks_(a.drawing.model.chunks()), pieces_(std::move(pieces)),
        done_(pieces_.size(), 0) {
    // Every sharer is made before any thread runs: the main thread's writer changes after.
    for (std::size_t t = 0; t < threads; ++t) locals_.push_back(main_.share());
  }
  ModelShares(const ModelShares&) = delete;
  ModelShares& operator=(const ModelShares&) = delete;
  ~ModelShares() override { stop(); }

  // Workers on the sharers from `first` on.
  void start(std::size_t first) {
    for (std::size_t t = first; t < locals_.size(); ++t) threads_.emplace_back([this, t] { work(locals_[t]); });
  }
  // Takes shared pieces in order until none is left.
  void work(DxfPairWriter& local) {
    try {
      for (std::size_t k; (k = next_.fetch_add(1)) < pieces_.size();) {
        if (!pieces_[k].shared) continue;
        write(pieces_[k], local, bool(format_));
        {
          std::lock_guard lock(m_);
          done_[k] = 1;
        }
        done_cv_.notify_all();
      }
    } catch (...) {
      {
        std::lock_guard lock(m_);
        if (!fault_) fault_ = std::current_exception();
      }
      next_ = pieces_.size();
      done_cv_.notify_all();
    }
  }
  // The section's own thread as the first worker.
  void work_here() { work(locals_.front()); }
  // The piece written by the section's own thread, with the real counter.
  void write_here(std::size_t k) { write(pieces_[k], main_, false); }
  // Waits for every worker; a worker's failure is thrown.
  void finish() {
    for (auto& t : threads_) t.join();
    threads_.clear();
    if (fault_) std::rethrow_exception(fault_);
  }
  void stop() {
    next_ = pieces_.size();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  std::vector<ModelPiece>& pieces() { return pieces_; }

  std::string take(std::size_t i) override {
    std::unique_lock lock(m_);
    done_cv_.wait(lock, [&] { return done_[i] != 0 || fault_; });
    if (fault_) std::rethrow_exception(fault_);
    std::optional<std::string>& bytes = pieces_[i].out.bytes;
    return bytes ? std::exchange(*bytes, {}) : std::string();
  }
  std::vector<std::pair<std::string, std::int64_t>> records() override {
    finish();
    std::vector<std::pair<std::string, std::int64_t>> all;
    for (const ModelPiece& p : pieces_)
      for (const auto& [type, n] : p.out.records) {
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.first == type; });
        if (it == all.end()) all.emplace_back(type, n);
        else it->second += n;
      }
    return all;
  }

 private:
  // The piece's entities as the file holds them.
  void write_chunks(EntityWriteArgs& pa, const ModelPiece& p) const {
    const ReferenceContent& refs = ctx_.references;
    for (std::size_t c = p.first; c < p.last; ++c)
      for (const auto& e : chunks_[c]->entities)
        if (const doc::Entity* held = refs.written(drawing_.model, *e)) write_entity_pairs(pa, *held);
  }

  void write(ModelPiece& p, DxfPairWriter& w, bool make_bytes) {
    EntityWriteArgs pa{w, drawing_, ctx_, owner_, paper_};
    std::size_t n = 0;
    for (std::size_t c = p.first; c < p.last; ++c) n += chunks_[c]->entities.size();
    if (make_bytes && text_) {
      // The text form needs nothing of a pair but itself: the pairs go into the
      // piece's bytes as they are made.
      p.out.bytes.emplace();
      p.out.bytes->reserve(n * kReservedBytesPerEntity);
      w.write_bytes_to(&*p.out.bytes, &p.out.records, &*text_);
      write_chunks(pa, p);
      w.write_bytes_to(nullptr, nullptr);
      return;
    }
    w.pairs.reserve(n * kReservedPairsPerEntity);
    write_chunks(pa, p);
    if (make_bytes && !w.pairs.empty()) {
      p.out.bytes = format_(w.pairs);
      p.out.records = record_type_counts(w.pairs);
      w.pairs.clear();
      return;
    }
    p.out.pairs = std::move(w.pairs);
    w.pairs = {};
  }

  DxfPairWriter& main_;
  const SliceWriter format_;
  const std::optional<dxf::DxfCharset> text_;
  const doc::Drawing& drawing_;
  const DxfWriteContext& ctx_;
  std::string owner_;
  bool paper_;
  const std::vector<std::shared_ptr<const doc::EntityChunk>>& chunks_;
  std::vector<ModelPiece> pieces_;
  std::vector<DxfPairWriter> locals_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
  std::mutex m_;
  std::condition_variable done_cv_;
  std::vector<char> done_;
  std::exception_ptr fault_;
};

// Whether the CLASS records written so far count records of a type that the shared kinds
// make: their counts are only known once every shared piece is made.
bool classes_count_shared_types(const std::vector<dxf::DxfPair>& head) {
  const std::vector<std::string> names = class_record_names(head);
  return std::any_of(names.begin(), names.end(), [](const std::string& n) { return is_shared_record_type(n); });
}

// Model space in draw order. In a large drawing, runs of chunks that hold only kinds that
// write alone go to worker threads, each into its own piece; the other chunks are written
// here, in order, so file-only handles are handed out exactly as one pass would. Where the
// file's form is known, a worker makes its piece's bytes at once and uses its pairs' memory
// again for the next piece, so the section's pairs are never held whole; in DXF text the
// workers may still be at it when the section ends (the writer's `pending`), so that the
// file can be written while they are.
void write_model_entities(EntityWriteArgs& a) {
  const auto& chunks = a.drawing.model.chunks();
  unsigned hw = std::thread::hardware_concurrency();
  const std::size_t threads = std::min<std::size_t>(hw == 0 ? 1 : hw, 8);
  if (a.drawing.model.count() < kSharedWriteEntities || threads < 2) {
    a.w.pairs.reserve(a.w.pairs.size() + a.drawing.model.count() * kReservedPairsPerEntity);
    a.ctx.references.for_each_written(a.drawing.model, [&](const doc::Entity& e) { write_entity_pairs(a, e); });
    return;
  }
  std::vector<ModelPiece> pieces;
  constexpr std::size_t kChunksPerPiece = 8;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto& es = chunks[i]->entities;
    bool shared = std::all_of(es.begin(), es.end(), [](const doc::SharedEntity& e) { return writes_alone(*e); });
    if (shared && !pieces.empty() && pieces.back().shared && pieces.back().last - pieces.back().first < kChunksPerPiece)
      pieces.back().last = i + 1;
    else
      pieces.push_back({i, i + 1, shared, {}});
  }
  const bool pend = a.w.shares_may_pend && a.w.format && a.w.format_text && !a.w.pending &&
                    !classes_count_shared_types(a.w.pairs);
  auto shares = std::make_shared<ModelShares>(a, std::move(pieces), threads);
  // Pending, this thread goes on with the file at once; else it is one of the workers.
  shares->start(pend ? 0 : 1);
  if (!pend) shares->work_here();
  a.w.cut_piece();
  // The chunks with other kinds, in order, with the real counter.
  std::vector<ModelPiece>& all = shares->pieces();
  for (std::size_t k = 0; k < all.size(); ++k)
    if (!all[k].shared) shares->write_here(k);
  if (pend) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (all[k].shared) {
        FilePiece p;
        p.pending = k;
        a.w.pieces.push_back(std::move(p));
      } else if (!all[k].out.pairs.empty()) {
        a.w.pieces.push_back(std::move(all[k].out));
      }
    }
    a.w.pending = std::move(shares);
    return;
  }
  shares->finish();
  for (ModelPiece& p : all)
    if (!p.out.pairs.empty() || (p.out.bytes && !p.out.bytes->empty())) a.w.pieces.push_back(std::move(p.out));
}

}  // namespace

void write_entities_section(DxfPairWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx) {
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  EntityWriteArgs a{w, d, ctx, ctx.model_record, false};
  write_model_entities(a);
  if (!ctx.layouts.empty()) {
    EntityWriteArgs p{w, d, ctx, ctx.layouts[0].record_handle, true};
    write_paper_entities(p, *ctx.layouts[0].layout);
  }
  w.text(0, "ENDSEC");
}

}  // namespace quodra::io
