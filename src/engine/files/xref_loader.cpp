// The xref loader: locating, bounded reading, nesting and the block content.
#include "engine/files/xref_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/files/file_hooks.h"
#include "engine/files/guarded_files.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/session/session.h"
#include "engine/xrefs/xref_names.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// File names are raw bytes and need not be valid UTF-8, so this form is for messages only; files
// are opened by the path itself.
std::string path_text(const fs::path& p) { return base::utf8_lossy(p.string()); }

// Equal by components: repeated separators and "." components do not count.
bool same_path(const fs::path& a, const fs::path& b) {
  // "/a//b/./c" and "/a/b/c" both become the list "/", "a", "b", "c". A ".." is kept as it is, so
  // "a/../b" and "b" differ; the comparison never touches the disk.
  auto parts = [](const fs::path& p) {
    std::vector<std::string> out;
    for (const fs::path& c : p) {
      const std::string s = c.string();
      if (s.empty() || s == ".") continue;
      if (s == "/" && !out.empty()) continue;
      out.push_back(s);
    }
    return out;
  };
  return parts(a) == parts(b);
}

// Whether a candidate is a file to read (links followed; none while the assistant
// works): none when it is one, else why not; an empty reason when nothing is there.
// Why a candidate that first_existing_file passed over is no file to read, for the
// message; empty when nothing is there at all.
std::string unusable_candidate_reason(const fs::path& p) {
  // With no reason given, the locate step reports such a file as not found.
  if (assistant_file_flag()) return {};
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? std::string() : std::string(std::strerror(errno));
  // For a link the target is examined, so a link whose target is missing counts as nothing there,
  // while a failure such as denied permission is reported in the system's words.
  if (S_ISLNK(st.st_mode) && ::stat(p.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? std::string() : std::string(std::strerror(errno));
  return "not a regular file";
}

// Gives one file one spelling, links resolved, which the circular reference check relies on and
// which read_bounded needs because it refuses a link at the end. A path that cannot be resolved
// goes on unchanged, and the open then reports the problem.
fs::path canonical_or_same(const fs::path& p) {
  if (assistant_file_flag()) return p;
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p : c;
}

struct ReadFailure {
  std::string text;
  // Set with an empty text: the caller knows which limit applied and words the message itself.
  bool too_large = false;
};

// Reads at most limit + 1 bytes of a regular file. The open never blocks (a FIFO or a
// device opened without O_NONBLOCK could wait for a writer) and never follows a link at
// the last component (the path handed in is already resolved).
std::expected<std::string, ReadFailure> read_bounded(const fs::path& path, std::uint64_t limit) {
  if (assistant_file_flag()) return std::unexpected(ReadFailure{std::string(kAssistantFileRefusal)});
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, since later library calls may overwrite errno.
    const int err = errno;
    // With O_NOFOLLOW, ELOOP is what open reports when the last component is a link.
    if (err == ELOOP) return std::unexpected(ReadFailure{"not a regular file"});
    return std::unexpected(ReadFailure{std::error_code(err, std::generic_category()).message()});
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that will
  // be read even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0)
    return std::unexpected(ReadFailure{std::error_code(errno, std::generic_category()).message()});
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadFailure{"not a regular file"});
  // Refused by its size before a buffer is allocated for it.
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::unexpected(ReadFailure{"", true});
  std::string bytes;
  // The extra byte lets the end of the file show without growing the buffer: for 100 bytes the
  // first read can fill 100 of 101, and the next returns 0.
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  // One byte past the limit is enough to tell a file that grew after the size check. With a limit
  // of 10, reading stops at 11 bytes and the test after the loop refuses it.
  const std::uint64_t wanted = limit + 1;
  while (have < wanted) {
    // Reached only when the file outgrew its reported size; the buffer then grows by at most 1 MiB
    // a time and never beyond `wanted`.
    if (have == bytes.size()) bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, have + (1u << 20))));
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      // A signal interrupted the read before any byte arrived; this is no failure, so it is tried
      // again.
      if (errno == EINTR) continue;
      return std::unexpected(ReadFailure{std::error_code(errno, std::generic_category()).message()});
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) return std::unexpected(ReadFailure{"", true});
  bytes.resize(have);
  return bytes;
}

// The message is the shown file path when the status is Loaded and the reason in the other cases.
struct LoadOutcome {
  XrefStatus status;
  std::string message;
};

LoadOutcome load_xref_nested(doc::Drawing& d, std::string_view name, const std::optional<fs::path>& host_path,
                           bool user_given, XrefLoadContext& ctx, int depth);

// Reads and parses one located file, loads the xrefs nested in it, then copies the result into `d`
// under the stored block name. The limits are charged to the shared context along the way, and a
// failure here becomes an Unresolved outcome.
LoadOutcome load_found_file(doc::Drawing& d, const std::string& stored_name, const fs::path& file,
                            XrefLoadContext& ctx, int depth) {
  auto unresolved = [](std::string m) { return LoadOutcome{XrefStatus::Unresolved, std::move(m)}; };
  // The list holds only the chain of files now being loaded, not all files seen. A referring to B
  // referring back to A is refused, while two references to the same file side by side both load.
  for (const fs::path& open : ctx.open_paths)
    if (same_path(open, file)) return unresolved("circular reference");
  if (ctx.file_count >= kXrefMaxFiles) return unresolved("too many referenced files");
  // Counted before the read, so files that fail to open or parse also use up the allowance.
  ++ctx.file_count;
  const std::string shown = path_text(file);
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return unresolved(fmt::format("{}: {}", shown, kNoFileFormats));
  // The comparison guards the unsigned subtraction, which would otherwise wrap to a huge
  // allowance. With 30 bytes left of the total and 100 allowed per file, the limit is 30.
  const std::uint64_t remaining = ctx.bytes_read > kXrefTotalBytes ? 0 : kXrefTotalBytes - ctx.bytes_read;
  const std::uint64_t limit = std::min(remaining, kXrefFileBytes);
  auto bytes = read_bounded(file, limit);
  if (!bytes) {
    if (!bytes.error().too_large) return unresolved(fmt::format("{}: {}", shown, bytes.error().text));
    // The file holds more than the bound it was read with: one file's limit, or what was
    // left of the set's.
    return unresolved(fmt::format("{}: {}", shown, xref_size_limit_message(limit)));
  }
  ctx.bytes_read = saturating_add(ctx.bytes_read, bytes->size());
  auto parsed = hooks->read_drawing(*bytes, file.string());
  // The raw bytes are released before going deeper; otherwise each nesting level would hold its
  // file's bytes until all levels below were done.
  bytes->clear();
  bytes->shrink_to_fit();
  if (!parsed) return unresolved(fmt::format("{}: {}", shown, parsed.error()));
  doc::Drawing loaded = std::move(*parsed);
  ctx.open_paths.push_back(file);
  for (const std::string& n : nested_attached_xref_names(loaded)) {
    // Nested xrefs load into the parsed drawing, not into the host, and their relative paths are
    // taken against this file. One that fails adds a message but does not stop its siblings or
    // this file.
    LoadOutcome r = load_xref_nested(loaded, n, file, false, ctx, depth + 1);
    if (r.status != XrefStatus::Loaded) ctx.messages.push_back(fmt::format("nested xref \"{}\" not loaded: {}", n, r.message));
  }
  ctx.open_paths.pop_back();
  // Has to come after the nested loads, because it copies the blocks they have just filled.
  if (auto built = build_xref_block(d, stored_name, loaded, ctx); !built) return unresolved(built.error());
  return {XrefStatus::Loaded, shown};
}

// Empties the named xref, finds its file and loads it, recursing through load_found_file for
// nested references. After a failure the block remains but holds no entities, and its status
// records the outcome.
LoadOutcome load_xref_nested(doc::Drawing& d, std::string_view name, const std::optional<fs::path>& host_path,
                           bool user_given, XrefLoadContext& ctx, int depth) {
  const doc::SharedBlock block = doc::block_by_name(d, name);
  if (!block) return {XrefStatus::NotFound, "no such xref"};
  if (!block->xref_path) return {XrefStatus::Unresolved, "not an xref"};
  const std::string stored_name = block->name;
  const std::string stored_path = *block->xref_path;
  // Old content goes before the search, so a file that has since disappeared does not leave stale
  // geometry on show.
  clear_xref_content(d, stored_name);
  LoadOutcome out = [&]() -> LoadOutcome {
    // The top reference is at depth 0. If the maximum were 3, depths 0, 1 and 2 would load and a
    // fourth level would be refused.
    if (depth >= kXrefMaxDepth) return {XrefStatus::Unresolved, "xrefs are nested too deeply"};
    auto found = locate_xref_file(stored_path, host_path, user_given);
    if (!found) {
      // Unresolved means the path was refused or something there cannot be read; NotFound is kept
      // for when nothing was there.
      if (found.error().refusal || found.error().unusable)
        return {XrefStatus::Unresolved, xref_locate_failure_text(stored_path, found.error())};
      return {XrefStatus::NotFound, xref_locate_failure_text(stored_path, found.error())};
    }
    return load_found_file(d, stored_name, canonical_or_same(*found), ctx, depth);
  }();
  if (out.status != XrefStatus::Loaded) clear_xref_content(d, stored_name);
  // Looked up again because the load may have replaced the definition. Blocks are held as shared
  // constant objects, so the status is written through make_block_unique.
  if (auto it = d.blocks.find(stored_name); it != d.blocks.end())
    doc::make_block_unique(it->second).xref_status = static_cast<std::uint8_t>(out.status);
  return out;
}

// Copies one entity into a block's store: it takes a handle from the host when one is to be had,
// and the layer, style and block names it uses are changed to match the renamed records. A
// dimension's associations are not carried over.
void copy_entity_into(doc::Drawing& host, std::string_view xref, const doc::Entity& e, doc::EntityStore& into) {
  doc::Entity copy = doc::clone_entity(e);
  if (auto h = doc::take_handle(host)) copy.handle = *h;
  visit_entity_symbol_names(copy, [&](SymbolKind k, std::string_view n) { return prefix_with_xref_name(xref, k, n); });
  if (auto* dim = copy.kind.get_if<doc::Dimension>()) dim->assoc.clear();
  doc::store_upsert_entity(into, std::move(copy));
}

// Adds the loaded records to a host table under their dependent names. A record already there,
// compared without regard to ASCII case, wins; since clearing an xref leaves these tables alone, a
// reload keeps the host's current layer settings.
template <class T, class Adjust>
void copy_table(std::vector<T>& host, const std::vector<T>& loaded, SymbolKind kind, std::string_view xref,
                Adjust adjust) {
  for (const T& r : loaded) {
    // Names that are not made dependent refer to the host's own record, so nothing is copied for
    // them.
    if (xref_keeps_name(kind, r.name)) continue;
    std::string name = xref_dependent_name(xref, r.name);
    bool present = false;
    for (const T& h : host) present = present || base::ascii_iequal(h.name, name);
    if (present) continue;
    T copy = r;
    copy.name = std::move(name);
    // Lets the caller rename what the record itself refers to, such as a layer's linetype, so that
    // it points at the copies.
    adjust(copy);
    host.push_back(std::move(copy));
  }
}

// An empty name means none is set; prefixing it would produce a reference to a record that does
// not exist.
std::string dependent_unless_empty(std::string_view xref, const std::string& name) {
  return name.empty() ? name : xref_dependent_name(xref, name);
}

}  // namespace


// The order of the candidates is their priority. Missing paths, folders and links are passed over
// by lstat; a FIFO or device gets through here and is turned down by read_bounded.
std::optional<fs::path> first_existing_file(std::vector<fs::path> candidates) {
  if (assistant_file_flag()) return std::nullopt;
  for (fs::path& c : candidates) {
    struct stat st{};
    if (::lstat(c.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return std::move(c);
  }
  return std::nullopt;
}

// Gathers up to two candidates, the stored path itself and the bare file name beside the host, and
// returns the first that exists. A refusal of the stored path does not end the search: it is
// reported only if the second candidate fails too.
std::expected<fs::path, XrefLocateFailure> locate_xref_file(std::string_view stored,
                                                           const std::optional<fs::path>& host_path, bool user_given) {
  const std::string_view trimmed = base::trim_unicode(stored);
  XrefLocateFailure failure;
  if (trimmed.empty()) return std::unexpected(failure);
  std::vector<fs::path> candidates;
  if (user_given) {
    const fs::path given{std::string(trimmed)};
    if (host_path && host_path->has_filename()) {
      // A host given as just "site.dwg" has an empty parent path, which stands for the working
      // folder.
      const fs::path folder = host_path->parent_path().empty() ? fs::path(".") : host_path->parent_path();
      candidates.push_back(given.is_absolute() ? given : folder / given);
    } else {
      candidates.push_back(given);
    }
  } else if (auto r = resolve_stored_path(trimmed, host_path)) {
    candidates.push_back(*r);
  } else if (r.error() != PathRefusal::Invalid) {
    failure.refusal = r.error();
  }
  // Both separators are recognised, as drawings may store Windows paths: "..\lib\part.dwg" yields
  // "part.dwg", tried as /plans/part.dwg for a host in /plans.
  const std::size_t sep = trimmed.find_last_of("/\\");
  const std::string_view bare = sep == std::string_view::npos ? trimmed : trimmed.substr(sep + 1);
  if (host_path && !bare.empty())
    if (auto beside = resolve_stored_path(bare, host_path)) {
      bool known = false;
      for (const fs::path& c : candidates) known = known || same_path(c, *beside);
      if (!known) candidates.push_back(*beside);
    }
  // Passes a copy, since the loop below still needs the candidates to explain the failure.
  if (auto found = first_existing_file(candidates)) return *found;
  // The first candidate with something to say supplies the reason; those where nothing exists stay
  // silent.
  for (const fs::path& c : candidates) {
    std::string reason = unusable_candidate_reason(c);
    if (reason.empty()) continue;
    failure.unusable = std::move(reason);
    break;
  }
  return std::unexpected(failure);
}

// A refusal outranks an unusable file, and "file not found" is left for when neither was recorded.
std::string xref_locate_failure_text(std::string_view stored, const XrefLocateFailure& failure) {
  if (failure.refusal) return fmt::format("{}: not opened, {}", stored, path_refusal_text(*failure.refusal));
  if (failure.unusable) return fmt::format("{}: {}", stored, *failure.unusable);
  return fmt::format("{}: file not found", stored);
}

// Removes the dependent blocks ("name|...") and empties the xref's own block, whose definition and
// stored path stay so that it can be loaded again. Dependent layers and styles are not touched.
void clear_xref_content(doc::Drawing& d, std::string_view name) {
  remove_blocks_with_prefix(d, std::string(name) + "|");
  auto it = d.blocks.find(std::string(name));
  // The map is searched by exact key; when that fails, block_by_name supplies the stored spelling.
  // An unknown name is no error.
  if (it == d.blocks.end()) {
    const doc::SharedBlock b = doc::block_by_name(d, name);
    if (!b) return;
    it = d.blocks.find(b->name);
  }
  // An already empty block is left alone, which avoids needlessly making a separate copy of a
  // shared definition.
  if (it != d.blocks.end() && it->second && !it->second->entities.empty())
    doc::make_block_unique(it->second).entities = doc::new_entity_store();
}

// Copies a loaded drawing into the host: tables first, then its blocks, then its model space as
// the content of the xref's block. The only failure, too many objects, is found before anything in
// the host changes.
std::expected<void, std::string> build_xref_block(doc::Drawing& host, std::string_view xref, const doc::Drawing& loaded,
                                                  XrefLoadContext& ctx) {
  std::uint64_t objects = loaded.model.count();
  for (const auto& [key, block] : loaded.blocks)
    if (block) objects = saturating_add(objects, block->entities.count());
  // Nested content counts again at each level it is copied through: a file of 10 objects inside
  // one of 5 adds 10, then 15, making 25.
  ctx.object_count = saturating_add(ctx.object_count, objects);
  if (ctx.object_count > kXrefMaxObjects) return std::unexpected(fmt::format("more than {} objects", kXrefMaxObjects));

  copy_table(host.layers, loaded.layers, SymbolKind::Layer, xref, [&](doc::Layer& l) {
    // The linetypes are renamed as well, so the layer must follow; no result means the name, being
    // one that is kept, stays.
    if (auto named = prefix_with_xref_name(xref, SymbolKind::Linetype, l.linetype)) l.linetype = std::move(*named);
  });
  copy_table(host.linetypes, loaded.linetypes, SymbolKind::Linetype, xref, [](doc::Linetype&) {});
  copy_table(host.text_styles, loaded.text_styles, SymbolKind::TextStyle, xref, [](doc::TextStyle&) {});
  copy_table(host.dim_styles, loaded.dim_styles, SymbolKind::DimStyle, xref,
             [&](doc::DimStyle& s) { s.text_style = dependent_unless_empty(xref, s.text_style); });
  copy_table(host.mleader_styles, loaded.mleader_styles, SymbolKind::MLeaderStyle, xref,
             [&](doc::MLeaderStyle& s) { s.text_style = dependent_unless_empty(xref, s.text_style); });
  copy_table(host.table_styles, loaded.table_styles, SymbolKind::TableStyle, xref, [](doc::TableStyle&) {});

  for (const auto& [key, source] : loaded.blocks) {
    if (!source) continue;
    const std::string upper = base::ascii_to_upper(key);
    // Model space is copied from loaded.model further down, and paper space is not brought in at
    // all.
    if (upper.starts_with("*MODEL_SPACE") || upper.starts_with("*PAPER_SPACE")) continue;
    // Built afresh with chosen fields. The stored path of a nested xref is not among them, so its
    // content arrives in the host as a dependent block.
    doc::BlockDefinition block = doc::new_block_definition(xref_dependent_name(xref, key));
    block.description = source->description;
    block.base_point = source->base_point;
    block.anonymous = source->anonymous;
    block.explodable = source->explodable;
    block.scale_uniformly = source->scale_uniformly;
    block.units = source->units;
    if (source->array) {
      doc::ArrayParams array = *source->array;
      // An array names its source and replacement blocks, which are being renamed here too; the
      // old names would miss the copies.
      array.source = dependent_unless_empty(xref, array.source);
      for (doc::ReplacedItem& item : array.replaced) item.block = dependent_unless_empty(xref, item.block);
      block.array = std::move(array);
    }
    source->entities.for_each([&](const doc::Entity& e) { copy_entity_into(host, xref, e, block.entities); });
    // The key is copied out first because the next line moves the block away.
    std::string name = block.name;
    host.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  }

  doc::EntityStore model = doc::new_entity_store();
  loaded.model.for_each([&](const doc::Entity& e) { copy_entity_into(host, xref, e, model); });
  // INSBASE becomes the block's base point; if it is absent or has a coordinate that is not
  // finite, the origin is used.
  geom::Vec3 base{0, 0, 0};
  if (const doc::HeaderValue* v = doc::header_var(loaded.header, "INSBASE"))
    if (const auto* p = std::get_if<geom::Vec3>(v); p && std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z))
      base = *p;
  std::uint8_t units = 0;
  // Anything outside 0 to 255 leaves the units at 0, as the narrowing cast would otherwise turn
  // 300 into 44.
  if (const doc::HeaderValue* v = doc::header_var(loaded.header, "INSUNITS"))
    if (auto n = doc::header_value_as_int(*v); n && *n >= 0 && *n <= 255) units = static_cast<std::uint8_t>(*n);
  if (auto it = host.blocks.find(std::string(xref)); it != host.blocks.end() && it->second) {
    doc::BlockDefinition& b = doc::make_block_unique(it->second);
    // Replaces the old entities as a whole, so building twice does not pile up duplicates.
    b.entities = std::move(model);
    b.base_point = base;
    b.units = units;
  }
  return {};
}

namespace {

// The reference's own line (the stored block name, the given one when there is no such
// block; the detail; the status), then a line for each warning its load added.
std::vector<XrefLoadReport> reload_one_xref(doc::Drawing& d, std::string_view name, const std::optional<fs::path>& host,
                                            bool user_given, XrefLoadContext& ctx) {
  LoadOutcome r = load_xref_nested(d, name, host, user_given, ctx, 0);
  // Looked up after the load so that the report carries the stored spelling of the name, not the
  // caller's.
  const doc::SharedBlock block = doc::block_by_name(d, name);
  std::vector<XrefLoadReport> out{{block ? block->name : std::string(name), std::move(r.message), r.status}};
  for (XrefLoadReport& w : reload_warning_records(ctx.messages)) out.push_back(std::move(w));
  return out;
}

}  // namespace

std::vector<XrefLoadReport> load_xrefs(doc::Drawing& d, const std::vector<std::string>& names,
                                       const std::optional<std::string>& host_path, bool user_given) {
  // One context serves all the names, so the file, byte and object limits hold for the whole set
  // and not for each xref.
  XrefLoadContext ctx;
  std::optional<fs::path> host;
  if (host_path && fs::path(*host_path).has_filename()) {
    host = fs::path(*host_path);
    // The host counts as open from the start, which makes a reference back to its own file
    // circular at the first level.
    ctx.open_paths.push_back(canonical_or_same(*host));
  }
  // The warnings of a load gather in the context and follow its own line.
  const auto reload_one = [&](std::string_view name, std::vector<std::string>&) {
    return reload_one_xref(d, name, host, user_given, ctx);
  };
  const std::uint64_t seed = d.handle_seed;
  std::vector<XrefLoadReport> reports = reload_report_records(names, reload_one, ctx.messages);
  // Records the handles taken for copied content: a seed going from 100 to 140 gives the span 100,
  // 140. When none were taken, the earlier span stays.
  if (d.handle_seed != seed) d.xref_content_handles = doc::Drawing::HandleSpan{seed, d.handle_seed};
  return reports;
}

std::vector<XrefLoadReport> load_xref(doc::Drawing& d, std::string_view name, const std::optional<std::string>& host) {
  return load_xrefs(d, {std::string(name)}, host, true);
}

}  // namespace quodra::engine
