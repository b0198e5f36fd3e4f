// The writing entry: section order, handle seed, class counts, and the file forms.
#include "io/dxf_write/dxf_writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <system_error>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dxf/code_page.h"
#include "doc/drawing_copy.h"
#include "dxf/pair_writer.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

bool is_dependent_name(std::string_view name) { return name.find('|') != std::string_view::npos; }

// The blocks the entities of a store name: references', dimensions' and multileaders'.
void note_named_blocks(const doc::EntityStore& store, std::vector<std::string>& out) {
  store.for_each([&](const doc::Entity& e) {
    if (const auto* i = e.kind.get_if<doc::Insert>()) out.push_back(i->block);
    else if (const auto* dim = e.kind.get_if<doc::Dimension>(); dim && dim->block) out.push_back(*dim->block);
    else if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->block) out.push_back(ml->block->block);
  });
}

// What attached references brought in is theirs, not the drawing's: the blocks named
// reference|block go (but for those the drawing's own objects use, directly or through
// other blocks), a reference's own block keeps its record but none of the loaded
// content, and the reference|symbol records go, except linetypes a layer still uses
// (layers are written whatever their names).
void drop_external_reference_content(doc::Drawing& d) {
  auto named_dependent = [](const auto& records) {
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return is_dependent_name(r.name); });
  };
  const bool blocks = std::any_of(d.blocks.begin(), d.blocks.end(), [](const auto& b) {
    return b.second->xref_path.has_value() || is_dependent_name(b.first);
  });
  if (!blocks && !named_dependent(d.linetypes) && !named_dependent(d.text_styles) && !named_dependent(d.dim_styles) &&
      !named_dependent(d.mleader_styles) && !named_dependent(d.table_styles))
    return;
  std::vector<std::string> named;
  note_named_blocks(d.model, named);
  for (const doc::DrawingLayout& l : d.layouts) note_named_blocks(l.entities, named);
  for (const auto& [name, block] : d.blocks)
    if (!is_dependent_name(name) && !block->xref_path) note_named_blocks(block->entities, named);
  std::set<std::string> used;  // dependent block keys the drawing's own objects need
  while (!named.empty()) {
    const std::string n = std::move(named.back());
    named.pop_back();
    if (!is_dependent_name(n)) continue;
    for (const auto& [name, block] : d.blocks)
      if (base::ascii_iequal(name, n) && used.insert(name).second) note_named_blocks(block->entities, named);
  }
  std::erase_if(d.blocks, [&](const auto& b) { return is_dependent_name(b.first) && !used.contains(b.first); });
  for (auto& [name, block] : d.blocks)
    if (block->xref_path && block->entities.count() > 0) {
      auto own = std::make_shared<doc::BlockDefinition>(*block);
      own->entities = doc::new_entity_store();
      block = std::move(own);
    }
  std::erase_if(d.linetypes, [&](const doc::Linetype& lt) {
    return is_dependent_name(lt.name) && std::none_of(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) {
             return base::ascii_iequal(l.linetype, lt.name);
           });
  });
  auto drop = [](auto& records) { std::erase_if(records, [](const auto& r) { return is_dependent_name(r.name); }); };
  drop(d.text_styles);
  drop(d.dim_styles);
  drop(d.mleader_styles);
  drop(d.table_styles);
}

// The file's pairs as pieces in order (a large ENTITIES section comes in several).
std::vector<std::vector<dxf::DxfPair>> document_to_pair_pieces(const doc::Drawing& drawing, std::uint8_t dxf_version,
                                                               std::uint8_t content_version) {
  if (dxf_version > 5) dxf_version = 5;
  DxfWriteContext ctx;
  ctx.dxf_version = dxf_version;
  ctx.content_version_given = content_version != 255;
  ctx.content_version = content_version == 255 ? dxf_version : std::min<std::uint8_t>(content_version, 5);

  // The save copy: shares every entity chunk with the drawing; the plan may add the
  // records that entities name but the tables lack. An open reference edit is ended in
  // the copy, so the file holds neither its working entities nor the edited reference
  // hidden (autosave writes while an edit is open).
  doc::Drawing d = drawing;
  if (drawing.reference_edit) doc::end_reference_edit(d, *drawing.reference_edit);
  drop_external_reference_content(d);
  DxfPairWriter w(d.handle_seed);
  w.pairs.reserve(4096);
  build_write_plan(d, w, ctx);

  std::size_t seed_at = write_header_section(w, d, ctx);
  write_classes_section(w, d, ctx);
  note_output_classes(w, d, ctx);
  write_tables_section(w, d, ctx);
  write_blocks_section(w, d, ctx);
  write_entities_section(w, d, ctx);
  write_objects_section(w, d, ctx);
  w.text(0, "EOF");
  w.cut_piece();
  // The header is in the first piece: nothing is cut before the ENTITIES section.
  auto& head = w.pieces.front();
  if (seed_at < head.size()) head[seed_at] = dxf::DxfPair::text(5, handle_text(w.counter()));
  write_acds_section(w.pieces, d, ctx.content_version >= 4);
  if (ctx.content_version != 0) fix_class_instance_counts(w.pieces);
  return std::move(w.pieces);
}

}  // namespace

std::vector<dxf::DxfPair> document_to_dxf_pairs(const doc::Drawing& drawing, std::uint8_t dxf_version,
                                                 std::uint8_t content_version) {
  auto pieces = document_to_pair_pieces(drawing, dxf_version, content_version);
  if (pieces.size() == 1) return std::move(pieces.front());
  std::size_t n = 0;
  for (const auto& p : pieces) n += p.size();
  std::vector<dxf::DxfPair> pairs;
  pairs.reserve(n);
  for (auto& p : pieces) pairs.insert(pairs.end(), std::make_move_iterator(p.begin()), std::make_move_iterator(p.end()));
  return pairs;
}

namespace {

// Every pair's bytes depend on that pair alone, so the pieces (a long one cut in slices)
// are serialised on several threads and the bytes joined: they are those of one pass.
template <class F>
std::string serialise_pieces(const std::vector<std::vector<dxf::DxfPair>>& pieces, std::size_t skip_after_first,
                             F&& one) {
  constexpr std::size_t kSlice = 200'000;
  std::vector<std::span<const dxf::DxfPair>> slices;
  for (const auto& p : pieces)
    for (std::size_t b = 0; b < p.size(); b += kSlice) slices.push_back(std::span(p).subspan(b, std::min(kSlice, p.size() - b)));
  if (slices.size() == 1) return one(slices.front());
  unsigned hw = std::thread::hardware_concurrency();
  std::size_t n = std::min<std::size_t>({hw == 0 ? 1 : hw, 8, slices.size()});
  std::vector<std::string> parts(slices.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr fault;
  std::mutex fault_mutex;
  auto work = [&] {
    try {
      for (std::size_t k; (k = next.fetch_add(1)) < slices.size();) parts[k] = one(slices[k]);
    } catch (...) {
      std::lock_guard lock(fault_mutex);
      if (!fault) fault = std::current_exception();
      next = slices.size();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < n; ++i) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (fault) std::rethrow_exception(fault);
  std::size_t total = 0;
  for (const auto& p : parts) total += p.size();
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < parts.size(); ++i)
    out.append(i == 0 ? std::string_view(parts[i]) : std::string_view(parts[i]).substr(skip_after_first));
  return out;
}

}  // namespace

std::expected<std::string, std::string> write_dxf(const doc::Drawing& drawing, const DxfWriteOptions& options) {
  std::uint8_t v = std::uint8_t(options.version);
  auto pieces = document_to_pair_pieces(drawing, v, 255);
  std::string code_page = dxf_write_code_page(drawing, v);
  if (options.binary) {
    dxf::DxfCharset cs = v >= 2 ? dxf::DxfCharset(dxf::Utf8{}) : dxf::code_page_by_name(code_page);
    constexpr std::size_t kSentinel = 22;  // "AutoCAD Binary DXF" CR LF SUB NUL, once per file
    return serialise_pieces(pieces, kSentinel, [&](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_binary(s, cs); });
  }
  if (v >= 2)
    return serialise_pieces(pieces, 0, [](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_text(s, true); });
  // The code-page writer decides for the whole file whether legacy bytes could be
  // mistaken for UTF-8; run it whole unless the text is plain ASCII in slices.
  dxf::DxfCharset cs = dxf::code_page_by_name(code_page);
  std::string bytes = serialise_pieces(pieces, 0, [&](std::span<const dxf::DxfPair> s) { return dxf::dxf_pairs_to_bytes(s, cs); });
  if (base::is_ascii(bytes)) return bytes;
  std::vector<dxf::DxfPair> pairs;
  for (auto& p : pieces) pairs.insert(pairs.end(), std::make_move_iterator(p.begin()), std::make_move_iterator(p.end()));
  return dxf::dxf_pairs_to_code_page_text(pairs, code_page);
}

std::expected<void, std::string> save_dxf_file(const doc::Drawing& drawing, const std::filesystem::path& path,
                                               const DxfWriteOptions& options) {
  auto bytes = write_dxf(drawing, options);
  if (!bytes) return std::unexpected(bytes.error());
  std::filesystem::path tmp = path;
  tmp += ".tmp-save";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected("cannot write " + tmp.string());
    out.write(bytes->data(), std::streamsize(bytes->size()));
    out.flush();
    if (!out) {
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
