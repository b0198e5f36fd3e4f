// The writing entry: section order, handle seed, class counts, and the file forms.
#include "io/dxf_write/dxf_writer.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <fstream>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <system_error>

#include "base/ascii.h"
#include "base/byte_sink.h"
#include "base/utf8.h"
#include "dxf/code_page.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "doc/store_walks.h"
#include "dxf/pair_writer.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

// The seed a save starts from. A drawing reopened from a file this program saved holds,
// above the seed that file records, the records an earlier save took from the counter
// (a multileader's parts before 2007, a dimension's block made for the file): while no
// handle was taken since, the save starts from the recorded seed again, so that it hands
// out the same handles. Likewise the seed the latest load of external references found,
// when nothing took a handle after it and nothing saved holds one of its handles (a
// bound reference keeps them). Else the drawing's own.
std::uint64_t save_handle_seed(const doc::Drawing& d, const ReferenceContent& references) {
  std::uint64_t seed = d.handle_seed;
  if (d.xref_content_handles) {
    const auto [first, end] = *d.xref_content_handles;
    if (d.handle_seed == end && first < end) {
      bool held = false;
      auto check = [&](const doc::Entity& e) { held = held || (e.handle.value >= first && e.handle.value < end); };
      references.for_each_entity(d, check);
      if (!held) seed = first;
    }
  }
  if (d.file_handle_seed && d.file_handle_seed->end == seed && d.file_handle_seed->first < seed)
    seed = d.file_handle_seed->first;
  return seed;
}

// The handles of the drawing's entities at or above `from`: the counter passes over them.
std::vector<std::uint64_t> handles_held_from(const doc::Drawing& d, const ReferenceContent& references,
                                             std::uint64_t from) {
  std::vector<std::uint64_t> held;
  references.for_each_entity(d, [&](const doc::Entity& e) {
    if (e.handle.value >= from) held.push_back(e.handle.value);
  });
  return held;
}

// Hands the pieces of a file on in order; those still being made come from `pending`.
using PieceStream = std::function<void(std::vector<FilePiece>, PendingShares*)>;

// The file's pieces in order (a large ENTITIES section comes in several). With `format`,
// the pieces that worker threads write come as their bytes in that form (DXF text with
// values in `text`, when given). With `stream`,
// the pieces go there in place of being returned, and in DXF text the workers' pieces are
// taken as each is made, while the file is written (nothing else in the file depends on
// them but the counts of the CLASS records). `counts_known` turns false when those pieces
// held records of a type a CLASS record counts: the counts were written without them, and
// the file must be written again without `stream`.
std::vector<FilePiece> document_to_pair_pieces(const doc::Drawing& drawing, std::uint8_t dxf_version,
                                               std::uint8_t content_version, const SliceWriter* format,
                                               const dxf::DxfCharset* text = nullptr, const PieceStream* stream = nullptr,
                                               bool* counts_known = nullptr, const DwgSaveKeeps* dwg_keeps = nullptr) {
  if (dxf_version > 5) dxf_version = 5;
  DxfWriteContext ctx;
  ctx.dwg_keeps = dwg_keeps;
  ctx.dxf_version = dxf_version;
  ctx.content_version_given = content_version != 255;
  ctx.content_version = content_version == 255 ? dxf_version : std::min<std::uint8_t>(content_version, 5);

  // The drawing is only read. The records that entities name but the tables lack are the
  // plan's (`ctx.records`), as are the handle seed and the blocks made for dimensions. An
  // open reference edit (autosave writes while one is open) and what attached references
  // brought in stay in the drawing: the walks below pass them by, so the file holds
  // neither the edit's working entities nor the edited reference hidden.
  const doc::Drawing& d = drawing;
  ctx.references = ReferenceContent(d);
  const std::uint64_t seed = save_handle_seed(d, ctx.references);
  if (ctx.dxf_version >= 4) ctx.acis_records = doc::acis_record_handles(d);
  // The blocks made for dimensions without one are the drawing's once the file is read
  // back, as the parts of multileaders are.
  std::shared_ptr<WritePlanStart> plan = start_write_plan(d, ctx);
  DxfPairWriter w(seed);
  w.skip_held(handles_held_from(d, ctx.references, w.counter()));
  ctx.saved_seed = seed;
  w.pairs.reserve(4096);
  // The kept modeler data is matched against the handles of every piece's pairs.
  if (format && !acds_section_kept(d, ctx.content_version >= 4)) {
    w.format = *format;
    if (text) w.format_text = *text;
    w.shares_may_pend = stream != nullptr;
  }
  build_write_plan(d, w, ctx, *plan);
  w.holds_entity = [&d, &ctx](std::uint64_t h) {
    if (ctx.references.holds_space_entity(d, doc::Handle{h})) return true;
    return std::any_of(ctx.blocks.begin(), ctx.blocks.end(), [&](const WrittenBlock& b) {
      return b.def && doc::store_entity_by_handle(ctx.references.entities(*b.def), doc::Handle{h});
    });
  };

  // The model space box is the slowest part of the header: it is measured while the
  // sections are written (which only read the drawing) and put in at the end.
  ctx.extents_later = true;
  std::future<geom::Extents> extents = std::async(std::launch::async, [&d, &ctx] {
    return saved_model_extents(d, ctx);
  });
  std::size_t seed_at = write_header_section(w, d, ctx);
  write_classes_section(w, d, ctx);
  note_output_classes(w, ctx);
  write_tables_section(w, d, ctx);
  note_output_record_names(w, d, ctx.references);
  write_blocks_section(w, d, ctx);
  note_output_record_names(w, d, ctx.references);
  // Where the file is written while the model space's shares are made, its first bytes
  // wait for the box: measured before the section's threads take the cores, it is there
  // sooner.
  if (w.shares_may_pend && w.format_text) extents.wait();
  write_entities_section(w, d, ctx);
  write_objects_section(w, d, ctx);
  w.text(0, "EOF");
  w.cut_piece();
  // The header is in the first piece: nothing is cut before the ENTITIES section.
  auto& head = w.pieces.front().pairs;
  const geom::Extents box = extents.get();
  const std::size_t inserted = insert_header_extents(head, box);
  seed_at += inserted;
  insert_active_view(head, ctx, inserted, box);
  if (seed_at < head.size()) head[seed_at] = dxf::DxfPair::text(5, handle_text(w.next_free()));
  write_acds_section(w.pieces, d, ctx.content_version >= 4, ctx.dwg_keeps != nullptr);
  if (ctx.content_version != 0) fix_class_instance_counts(w.pieces);
  if (stream) {
    const std::vector<std::string> counted =
        w.pending ? class_record_names(w.pieces.front().pairs) : std::vector<std::string>();
    (*stream)(std::move(w.pieces), w.pending.get());
    if (w.pending && counts_known)
      for (const auto& [type, n] : w.pending->records())
        for (const std::string& name : counted)
          if (base::ascii_iequal(type, name)) *counts_known = false;
    return {};
  }
  return std::move(w.pieces);
}

// The pairs of pieces that hold no bytes, in one list.
std::vector<dxf::DxfPair> all_pairs(std::vector<FilePiece> pieces) {
  if (pieces.size() == 1) return std::move(pieces.front().pairs);
  std::size_t n = 0;
  for (const auto& p : pieces) n += p.pairs.size();
  std::vector<dxf::DxfPair> pairs;
  pairs.reserve(n);
  for (auto& p : pieces)
    pairs.insert(pairs.end(), std::make_move_iterator(p.pairs.begin()), std::make_move_iterator(p.pairs.end()));
  return pairs;
}

}  // namespace

std::vector<dxf::DxfPair> document_to_dxf_pairs(const doc::Drawing& drawing, std::uint8_t dxf_version,
                                                 std::uint8_t content_version, const DwgSaveKeeps* dwg_keeps) {
  return all_pairs(
      document_to_pair_pieces(drawing, dxf_version, content_version, nullptr, nullptr, nullptr, nullptr, dwg_keeps));
}

namespace {

// Where the bytes go, in file order.
using ByteSink = std::function<void(std::string_view)>;

// Every pair's bytes depend on that pair alone, so the pieces, cut in slices, are
// serialised on several threads and handed to `sink` in file order: the bytes are those
// of one pass. Only a few slices' bytes are held at a time, and each piece's pairs or
// bytes are let go once they are out, so the pairs and the bytes of a large file are
// never held whole side by side. A piece that comes as bytes is one slice, handed on as
// it is. Each slice's bytes after the first lose `skip_after_first` bytes (the binary
// sentinel that every slice starts with).
void stream_pieces(std::vector<FilePiece> pieces, PendingShares* pending, std::size_t skip_after_first,
                   const SliceWriter& one, const ByteSink& sink) {
  constexpr std::size_t kSlice = 32'768;
  struct Slice {
    std::size_t piece, first, count;
    bool made;
  };
  std::vector<Slice> slices;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].bytes || pieces[i].pending) {
      slices.push_back({i, 0, 0, true});
      continue;
    }
    // A slice ends where a record does: the binary form of a modeller's lines depends on
    // the record they are in.
    const auto& pairs = pieces[i].pairs;
    for (std::size_t b = 0; b < pairs.size();) {
      std::size_t e = std::min(pairs.size(), b + kSlice);
      while (e < pairs.size() && pairs[e].code != 0) ++e;
      slices.push_back({i, b, e - b, false});
      b = e;
    }
  }
  auto pairs_of = [&](const Slice& s) {
    return std::span<const dxf::DxfPair>(pieces[s.piece].pairs).subspan(s.first, s.count);
  };
  // A piece made already, or by now: a worker still at it is waited for.
  auto made_bytes = [&](std::size_t i) {
    return pieces[i].pending ? pending->take(*pieces[i].pending) : std::move(*pieces[i].bytes);
  };
  auto put = [&](std::size_t k, std::string_view bytes) {
    sink(k == 0 ? bytes : bytes.substr(std::min(skip_after_first, bytes.size())));
    if (k + 1 == slices.size() || slices[k + 1].piece != slices[k].piece) pieces[slices[k].piece] = FilePiece{};
  };
  unsigned hw = std::thread::hardware_concurrency();
  const std::size_t to_make =
      std::size_t(std::count_if(slices.begin(), slices.end(), [](const Slice& s) { return !s.made; }));
  const std::size_t workers = std::min<std::size_t>({hw == 0 ? 1 : hw, 8, to_make});
  if (workers < 2) {
    for (std::size_t k = 0; k < slices.size(); ++k) {
      if (slices[k].made) {
        const std::string bytes = made_bytes(slices[k].piece);
        put(k, bytes);
      } else {
        put(k, one(pairs_of(slices[k])));
      }
    }
    return;
  }
  // Workers take slices in order, at most `window` ahead of the one this thread writes.
  const std::size_t window = 2 * workers;
  std::vector<std::string> parts(slices.size());
  std::vector<char> ready(slices.size(), 0);
  for (std::size_t k = 0; k < slices.size(); ++k) ready[k] = slices[k].made ? 1 : 0;
  std::mutex m;
  std::condition_variable cv;
  std::size_t next = 0, written = 0;
  bool stop = false;
  std::exception_ptr fault;
  auto work = [&] {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock lock(m);
        // Pieces already made are no work: the predicate steps over them.
        cv.wait(lock, [&] {
          while (next < slices.size() && slices[next].made) ++next;
          return stop || next >= slices.size() || next < written + window;
        });
        if (stop || next >= slices.size()) return;
        k = next++;
      }
      std::string bytes;
      try {
        bytes = one(pairs_of(slices[k]));
      } catch (...) {
        std::lock_guard lock(m);
        if (!fault) fault = std::current_exception();
        stop = true;
        cv.notify_all();
        return;
      }
      {
        std::lock_guard lock(m);
        parts[k] = std::move(bytes);
        ready[k] = 1;
      }
      cv.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  auto finish = [&] {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    cv.notify_all();
    for (auto& t : threads) t.join();
  };
  try {
    for (std::size_t k = 0; k < slices.size(); ++k) {
      std::string bytes;
      if (slices[k].made) {
        bytes = made_bytes(slices[k].piece);
      } else {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stop || ready[k] != 0; });
        if (!ready[k]) break;
        bytes = std::move(parts[k]);
      }
      put(k, bytes);
      {
        std::lock_guard lock(m);
        written = k + 1;
      }
      cv.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (fault) std::rethrow_exception(fault);
}

// How the form of the options turns a run of pairs into bytes, and what each run after
// the first drops (the binary sentinel that every run starts with). Text before 2007
// comes in the code page as it is: write_dxf checks it.
struct FileForm {
  SliceWriter write;
  std::size_t skip_after_first = 0;
  std::optional<dxf::DxfCharset> text;  ///< DXF text with values in this charset, as dxf_pairs_to_bytes writes it
};

FileForm file_form(const doc::Drawing& drawing, const DxfWriteOptions& options) {
  const std::uint8_t v = std::uint8_t(options.version);
  if (!options.binary && v >= 2)
    return {[](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_text(s, true); }, 0, dxf::Utf8{}};
  const std::string code_page = dxf_write_code_page(drawing, v);
  const dxf::DxfCharset cs = options.binary && v >= 2 ? dxf::DxfCharset(dxf::Utf8{}) : dxf::code_page_by_name(code_page);
  if (!options.binary) return {[cs](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_bytes(s, cs); }, 0, cs};
  constexpr std::size_t kSentinel = 22;  // "AutoCAD Binary DXF" CR LF SUB NUL, once per file
  return {[cs](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_binary(s, cs); }, kSentinel};
}

// The bytes a file of these pieces takes at most, about: pairs run 16 to 20 bytes, and
// pieces still being made hold at most the model's `entities`, a few hundred bytes each.
std::size_t byte_bound(const std::vector<FilePiece>& pieces, std::size_t entities) {
  std::size_t n = 0;
  bool pending = false;
  for (const auto& p : pieces) {
    n += p.bytes ? p.bytes->size() : 24 * p.pairs.size();
    pending = pending || p.pending;
  }
  return n + (pending ? 512 * entities : 0);
}

// Text before 2007 is written in its code page unless its bytes, not all ASCII, would
// all read back as UTF-8: then the file goes again in ASCII with escapes. The bytes are
// looked at as they go out, run by run; a run that ends in a high byte could split a
// character, so it leaves the question to the code-page writer's pass over the whole
// file.
class CodePageCheck {
 public:
  explicit CodePageCheck(const DxfWriteOptions& options)
      : settled_(options.binary || std::uint8_t(options.version) >= 2) {}
  void see(std::string_view bytes) {
    if (settled_ || base::is_ascii(bytes)) return;
    if (std::uint8_t(bytes.back()) >= 0x80) {
      unsure_ = settled_ = true;
    } else if (!base::is_valid_utf8(bytes)) {
      settled_ = true;  // one byte that cannot be UTF-8 keeps the code page
      high_ = false;
    } else {
      high_ = true;
    }
  }
  // Whether the file must be written again in ASCII with escapes.
  bool escapes() const { return high_ && !unsure_; }
  // Whether the file must be written again as the code-page writer writes it whole.
  bool unsure() const { return unsure_; }

 private:
  bool settled_, unsure_ = false, high_ = false;
};

std::string whole_code_page_text(const doc::Drawing& drawing, std::uint8_t v) {
  return dxf::dxf_pairs_to_code_page_text(all_pairs(document_to_pair_pieces(drawing, v, 255, nullptr)),
                                          dxf_write_code_page(drawing, v));
}

}  // namespace

namespace {

// The file into the sink; `ready` sees its pieces before they go (pieces still pending
// hold no bytes yet).
std::expected<void, std::string> write_pieces_to(base::ByteSink& sink, const doc::Drawing& drawing,
                                                 const DxfWriteOptions& options,
                                                 const std::function<void(const std::vector<FilePiece>&)>& ready) {
  // A sink that refuses bytes (a full disk) stops the writing at once.
  struct Refused {};
  CodePageCheck check(options);
  const std::uint8_t v = std::uint8_t(options.version);
  // The file in a form, as it is made; false when the sink refuses it.
  auto write_in = [&](const FileForm& form) {
    const dxf::DxfCharset* text = form.text ? &*form.text : nullptr;
    const PieceStream stream = [&](std::vector<FilePiece> pieces, PendingShares* pending) {
      if (ready) ready(pieces);
      stream_pieces(std::move(pieces), pending, form.skip_after_first, form.write, [&](std::string_view bytes) {
        check.see(bytes);
        if (!sink.write(bytes)) throw Refused{};
      });
    };
    try {
      bool counts_known = true;
      (void)document_to_pair_pieces(drawing, v, 255, &form.write, text, &stream, &counts_known);
      // Records of the workers' pieces that a class counts: the file again, its counts
      // known before its head is written.
      if (!counts_known) {
        if (!sink.restart()) return false;
        stream_pieces(document_to_pair_pieces(drawing, v, 255, &form.write, text), nullptr, form.skip_after_first,
                      form.write, [&](std::string_view bytes) {
                        // The first pass may have stopped short of the text that decides.
                        check.see(bytes);
                        if (!sink.write(bytes)) throw Refused{};
                      });
      }
    } catch (const Refused&) {
      return false;
    }
    return true;
  };
  if (!write_in(file_form(drawing, options))) return std::unexpected(std::string(base::kOutputNotTaken));
  if (check.escapes()) {
    const FileForm escaped{[](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_text(s, false); }, 0,
                           dxf::AsciiEscaped{}};
    if (!(sink.restart() && write_in(escaped))) return std::unexpected(std::string(base::kOutputNotTaken));
  } else if (check.unsure() && !(sink.restart() && sink.write(whole_code_page_text(drawing, v)))) {
    return std::unexpected(std::string(base::kOutputNotTaken));
  }
  return {};
}

}  // namespace

std::expected<void, std::string> write_dxf_to(base::ByteSink& sink, const doc::Drawing& drawing,
                                              const DxfWriteOptions& options) {
  return write_pieces_to(sink, drawing, options, nullptr);
}

std::expected<std::string, std::string> write_dxf(const doc::Drawing& drawing, const DxfWriteOptions& options) {
  base::StringSink sink;
  auto done = write_pieces_to(sink, drawing, options, [&](const std::vector<FilePiece>& pieces) {
    // Generous: a reserve that is never written costs no memory.
    sink.text.reserve(byte_bound(pieces, drawing.model.count()) + 64);
  });
  if (!done) return std::unexpected(std::move(done.error()));
  return std::move(sink.text);
}

namespace {

// A file being written as a sink: a restart begins it again.
class FileStreamSink final : public base::ByteSink {
 public:
  explicit FileStreamSink(const std::filesystem::path& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {}
  bool write(std::string_view bytes) override {
    out_.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out_);
  }
  bool restart() override {
    out_.close();
    out_.open(path_, std::ios::binary | std::ios::trunc);
    return bool(out_);
  }
  std::ofstream& stream() { return out_; }

 private:
  std::filesystem::path path_;
  std::ofstream out_;
};

}  // namespace

std::expected<void, std::string> save_dxf_file(const doc::Drawing& drawing, const std::filesystem::path& path,
                                               const DxfWriteOptions& options) {
  std::filesystem::path tmp = path;
  tmp += ".tmp-save";
  {
    FileStreamSink out(tmp);
    if (!out.stream()) return std::unexpected("cannot write " + tmp.string());
    // The bytes go to the file as they are made, so the file is never held whole.
    std::expected<void, std::string> written;
    try {
      written = write_dxf_to(out, drawing, options);
    } catch (...) {
      out.stream().close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw;
    }
    if (written) out.stream().flush();
    if (!written || !out.stream()) {
      out.stream().close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return std::unexpected("cannot write " + tmp.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return std::unexpected("cannot replace " + path.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace quodra::io
