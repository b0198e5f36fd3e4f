/*
 * Runs two commands over plot style tables, which can live in the drawing, be built in or sit as
 * files in the plot styles folder. `stylesmanager_handler` picks an action by name, and
 * `convertctb_handler` makes a named table out of a colour-dependent one. Actions look a table up
 * as a copy, work on that copy, and store it with `upsert_drawing_table` or encode it to bytes for
 * a file or the reply. Checks that can refuse mostly run before `drawing_make_mut`, so a refused
 * edit leaves the drawing as it was. Names compare without regard to ASCII letter case.
 */
#include "engine/cmd/plot/plot_style_manager.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_binary.h"
#include "doc/plot_style_lookup.h"
#include "engine/cmd/plot/plot_internal.h"
#include "engine/cmd/plot/plot_style_edits.h"
#include "engine/files/base64_text.h"
#include "engine/files/guarded_files.h"
#include "engine/files/plot_style_folder.h"
#include "engine/files/settings_files.h"
#include "engine/forms/plot_record_json.h"
#include "engine/plotting/plot_args.h"
#include "engine/plotting/plot_style_manager_args.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using plot_detail::kStylesManager;
using plot_detail::styles_error;

namespace fs = std::filesystem;
using Table = doc::PlotStyleTable;

// `load_action` tests for this prefix to learn that the bytes are in binary form already and can
// go to the folder unchanged.
constexpr std::string_view kBinaryMagic = "PIAFILEVERSION_";

bool is_named(const Table& t) { return t.kind == doc::PlotStyleKind::Named; }

// A value of the wrong type counts as absent, so `"to": 5` in a rename gets the same "is required"
// refusal as no `to` at all. Callers that must tell the two apart look at `args` themselves.
std::optional<std::string> text_arg(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Stricter than `text_arg`: a missing or null flag means false, but `"yes"` or 1 is refused, since
// the flag decides whether a file or the drawing is changed.
std::expected<bool, CommandError> read_folder_flag(const Json& args) {
  // `find` by key is called on objects alone; for other JSON the next line returns on its first
  // test, before `it` is compared or read.
  auto it = args.is_object() ? args.find("folder") : args.end();
  if (!args.is_object() || it == args.end() || it->is_null()) return false;
  if (!it->is_boolean()) return std::unexpected(styles_error("`folder` must be true or false"));
  return it->get<bool>();
}

// Trims the asked name, not the stored one. The pointer leads into the drawing's vector, so it
// must not be used once that vector has been changed; null means the drawing itself has no such
// table, though a built-in or folder one may exist.
const Table* drawing_table(const doc::Drawing& d, std::string_view name) {
  for (const Table& t : d.plot_style_tables)
    if (base::ascii_iequal(t.name, base::trim_unicode(name))) return &t;
  return nullptr;
}

// Searches wider than `drawing_table`: built-in and folder tables are found too. The result is the
// caller's own value, so changing it does not touch the drawing.
std::expected<Table, CommandError> find_table_or_error(const doc::Drawing& d, std::string_view name) {
  auto t = doc::find_plot_style_table(d, name);
  if (!t) return std::unexpected(styles_error(fmt::format("no plot style table `{}`", name)));
  return std::move(*t);
}

Json plot_style_table_summary(const doc::Drawing& d, const Table& t) {
  const bool in_drawing = drawing_table(d, t.name) != nullptr;
  // A drawing table hides the built-in one of the same name, so `builtin` turns false as soon as
  // the drawing has its own `default.ctb`. `inFolder` is judged by itself and can be true together
  // with either of the others.
  return Json{{"builtin", !in_drawing && doc::builtin_plot_style_table(t.name).has_value()},
              {"description", t.description},
              {"inDrawing", in_drawing},
              {"inFolder", find_plot_style_file(t.name).has_value()},
              {"kind", is_named(t) ? "named" : "colorDependent"},
              {"name", t.name},
              {"styles", t.styles.size()}};
}

// Keeps names unique within the drawing regardless of letter case. A match is overwritten in its
// place, so the order of the tables stays and the new spelling wins; otherwise the table goes to
// the end.
void upsert_drawing_table(doc::Drawing& d, Table table) {
  for (Table& t : d.plot_style_tables)
    if (base::ascii_iequal(t.name, table.name)) {
      t = std::move(table);
      return;
    }
  d.plot_style_tables.push_back(std::move(table));
}

std::string unique_table_name(const doc::Drawing& d, std::string_view base_name, std::string_view extension) {
  // 240 characters leave room for the number and the extension: with four digits and `.ctb` the
  // name has 248, within the 250 that `normalize_table_name` keeps.
  const std::string stem(base::first_chars(base::trim_unicode(base_name), 240));
  // The first try carries no number, so the names run `new.ctb`, `new1.ctb`, `new2.ctb`. A
  // candidate must be free in the drawing, among the built-in tables and in the folder, or it
  // would hide a table or be hidden by one.
  for (int i = 0; i < 10000; ++i) {
    std::string candidate = i == 0 ? fmt::format("{}{}", stem, extension) : fmt::format("{}{}{}", stem, i, extension);
    if (!drawing_table(d, candidate) && !doc::builtin_plot_style_table(candidate) && !find_plot_style_file(candidate))
      return candidate;
  }
  return fmt::format("{}-{}{}", stem, d.plot_style_tables.size(), extension);
}

// Cuts at the last dot, so `a.b.ctb` gives `a.b`; a name without a dot comes back whole.
std::string table_name_stem(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Page setups of layouts, of model space and named ones that used the old name.
std::vector<std::string> retarget_page_setups(DocumentSlot& slot, std::string_view from, const std::string& to) {
  // Both sides are trimmed, so a page setup that stores the name with blanks around it still
  // follows the rename.
  auto names = [&](const doc::PlotSettings& s) { return base::ascii_iequal(base::trim_unicode(s.plot_style_table), base::trim_unicode(from)); };
  const doc::Drawing& d = *slot.drawing;
  // A reading pass comes first, so a rename that no page setup is concerned with returns before
  // asking for a writable drawing here.
  bool any = d.model_page_setup && names(*d.model_page_setup);
  for (const doc::DrawingLayout& l : d.layouts) any = any || names(l.plot_settings);
  for (const doc::PageSetup& s : d.page_setups) any = any || names(s.settings);
  std::vector<std::string> layouts;
  if (!any) return layouts;
  doc::Drawing& w = doc::drawing_make_mut(slot.drawing);
  if (w.model_page_setup && names(*w.model_page_setup)) w.model_page_setup->plot_style_table = to;
  for (doc::DrawingLayout& l : w.layouts)
    if (names(l.plot_settings)) {
      l.plot_settings.plot_style_table = to;
      layouts.push_back(l.name);
    }
  for (doc::PageSetup& s : w.page_setups)
    if (names(s.settings)) s.settings.plot_style_table = to;
  // Lists layouts alone: model space and named page setups are changed above but not reported.
  return layouts;
}

// A table in file form. `binary` records which form was really produced, which is what replies
// give as `format`, and `warnings` holds what the binary writer had to say.
struct Encoded {
  std::string bytes;
  bool binary = false;
  std::vector<std::string> warnings;
};

// For a form that is already decided. Unlike `encode_for_folder` it stays with binary even when
// that brings warnings, and hands those to the caller.
Encoded encode_plot_style_table(const Table& t, bool binary) {
  if (!binary) return {doc::plot_style_table_to_json(t), false, {}};
  doc::EncodedPlotStyleTable e = doc::write_ctb_stb(t);
  return {std::string(e.bytes.begin(), e.bytes.end()), true, std::move(e.warnings)};
}

// A JSON form loses nothing, so only a binary form has warnings to list.
void add_warnings(Json& out, const std::vector<std::string>& warnings) {
  if (!warnings.empty()) out["warnings"] = warnings;
}

// The binary form where it keeps every setting, else the JSON form.
Encoded encode_for_folder(const Table& t) {
  // No value means that the binary form can't hold every setting, and the JSON form below is used
  // instead.
  if (std::optional<std::vector<std::uint8_t>> bytes = doc::plot_style_table_to_binary(t))
    return {std::string(bytes->begin(), bytes->end()), true, {}};
  return encode_plot_style_table(t, false);
}

DocumentSlot* document(Session& session) { return session.current_document(); }

HandlerResult list_action(Session& session) {
  // Comes before the names are gathered, so that the listing looks at the folder afresh and not at
  // results kept from an earlier call.
  clear_plot_style_cache();
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  Json tables = Json::array();
  // A name that yields no table, as an unreadable folder file may, is left out and doesn't fail
  // the whole listing.
  for (const std::string& name : doc::plot_style_table_names(*slot->drawing))
    if (auto t = doc::find_plot_style_table(*slot->drawing, name)) tables.push_back(plot_style_table_summary(*slot->drawing, *t));
  return Json{{"tables", std::move(tables)}};
}

HandlerResult get_action(Session& session, const Json& args) {
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto name = plot_style_table_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto t = find_table_or_error(*slot->drawing, *name);
  if (!t) return std::unexpected(t.error());
  Json value = plot_style_table_json(*t);
  Json s = plot_style_table_summary(*slot->drawing, *t);
  // The full table says nothing about where it was found, so the three place flags are taken over
  // from the summary.
  if (value.is_object())
    for (const char* key : {"inDrawing", "inFolder", "builtin"}) value[key] = s[key];
  return value;
}

// Starts either from a copy of another table (`from`), which fixes the kind, or from a blank table
// whose kind comes from `kind` or the name's extension. Both roads refuse a given name that is
// taken anywhere, and make up a free one when none is given.
HandlerResult new_action(Session& session, const Json& args) {
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // `table` is read when `name` is missing or no text. A blank `name` does not fall through to
  // `table`; it asks for a made-up name.
  std::string wanted(base::trim_unicode(text_arg(args, "name").value_or(text_arg(args, "table").value_or(""))));
  auto check_free = [&](const std::string& n) -> std::expected<void, CommandError> {
    if (doc::find_plot_style_table(d, n))
      return std::unexpected(styles_error(fmt::format("plot style table `{}` already exists", n)));
    return {};
  };
  Table table;
  if (auto from = text_arg(args, "from")) {
    auto source = find_table_or_error(d, *from);
    if (!source) return std::unexpected(source.error());
    table = std::move(*source);
    if (wanted.empty()) {
      // A copy of `default.stb` becomes `default-copy.stb`, then `default-copy1.stb` if that is
      // taken.
      table.name = unique_table_name(d, table_name_stem(table.name) + "-copy", is_named(table) ? ".stb" : ".ctb");
    } else {
      auto n = normalize_table_name(wanted, is_named(table));
      if (!n) return std::unexpected(n.error());
      if (auto free = check_free(*n); !free) return std::unexpected(free.error());
      table.name = *n;
    }
  } else {
    // The extension proposes the kind and an explicit `kind` overrules it. `x.stb` with `kind` ctb
    // thus reaches `normalize_table_name` as colour-dependent and is refused there for its
    // extension.
    bool named = is_named_plot_style_file(wanted);
    if (auto kind = text_arg(args, "kind")) {
      std::string k = base::ascii_to_lower(*kind);
      if (k == "ctb" || k == "colordependent") named = false;
      else if (k == "stb" || k == "named") named = true;
      else return std::unexpected(styles_error("`kind` must be colorDependent or named"));
    }
    std::string name;
    if (wanted.empty()) {
      name = unique_table_name(d, "new", named ? ".stb" : ".ctb");
    } else {
      auto n = normalize_table_name(wanted, named);
      if (!n) return std::unexpected(n.error());
      if (auto free = check_free(*n); !free) return std::unexpected(free.error());
      name = *n;
    }
    table = named ? doc::new_named_plot_style_table(name, "", {}) : new_color_dependent_table(name, "");
    table.description.clear();
  }
  if (auto description = text_arg(args, "description")) table.description = std::string(base::first_chars(*description, 255));
  // Normalised before it is stored, so the summary below describes the same table that the drawing
  // holds. It is passed on as a copy because that summary still needs it.
  table = doc::normalize_plot_style_table(std::move(table));
  upsert_drawing_table(doc::drawing_make_mut(slot->drawing), table);
  return plot_style_table_summary(*slot->drawing, table);
}

HandlerResult set_action(Session& session, const Json& args) {
  auto name = plot_style_table_name_arg(args);
  if (!name) return std::unexpected(name.error());
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto found = find_table_or_error(*slot->drawing, *name);
  if (!found) return std::unexpected(found.error());
  // `found` stays untouched as the measure for the comparison below, and a refusal halfway through
  // the edits simply drops `work`.
  Table work = *found;
  if (auto r = apply_plot_style_edits(work, args, *name); !r) return std::unexpected(r.error());
  // Must precede the comparison, which would otherwise set a table that is not yet normalised
  // against the stored one. Setting a value that the style already has then stores nothing.
  work = doc::normalize_plot_style_table(std::move(work));
  // A changed built-in or folder table becomes the drawing's own, shadowing the other.
  if (!(work == *found)) upsert_drawing_table(doc::drawing_make_mut(slot->drawing), work);
  return plot_style_table_json(work);
}

// `folder` chooses between two separate tables of one name: the file or the drawing's own.
// Deleting one leaves the other, which lookups can then find again. The folder road returns before
// a document is asked for, so it works with none open.
HandlerResult delete_action(Session& session, const Json& args) {
  auto name = plot_style_table_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto folder = read_folder_flag(args);
  if (!folder) return std::unexpected(folder.error());
  if (*folder) {
    auto file = find_plot_style_file(*name);
    if (!file) return std::unexpected(styles_error(fmt::format("the plot styles folder has no table `{}`", *name)));
    if (auto r = delete_plot_style_file(*file); !r) return std::unexpected(styles_error(r.error()));
    return Json{{"deleted", *name}, {"folder", true}};
  }
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Asks about the drawing's own tables, not the wider lookup, so a built-in or folder table is
  // refused here and not reported as deleted.
  if (!drawing_table(*slot->drawing, *name))
    return std::unexpected(styles_error(
        fmt::format("the drawing keeps no plot style table `{}` (built-in tables can't be deleted)", *name)));
  std::erase_if(doc::drawing_make_mut(slot->drawing).plot_style_tables,
                [&](const Table& t) { return base::ascii_iequal(t.name, *name); });
  return Json{{"deleted", *name}};
}

// Names that differ in letter case alone are two files on a case-sensitive file system
// and one on a case-insensitive one; only two files leave an old one to remove.
bool distinct_files(std::string_view a, std::string_view b) {
  // The same spelling is one file without asking the file system.
  if (a == b) return false;
  auto pa = plot_style_file_path(a), pb = plot_style_file_path(b);
  if (!pa || !pb) return false;
  std::error_code ec;
  // Asks the file system whether both spellings lead to one file. An error, such as a path that
  // isn't there, counts as not distinct, so a doubtful case keeps the old file.
  const bool one = std::filesystem::equivalent(*pa, *pb, ec);
  return !ec && !one;
}

// The drawing's table goes first, then the folder's; a built-in one is reached last and refused.
// Page setups that used the old name are pointed at the new one in both cases that succeed.
HandlerResult rename_action(Session& session, const Json& args) {
  auto name = plot_style_table_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto to = text_arg(args, "to");
  if (!to || base::trim_unicode(*to).empty()) return std::unexpected(styles_error("`to` (the new name) is required"));
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  if (const Table* own = drawing_table(*slot->drawing, *name)) {
    // A copy, because the loop below overwrites the very name it compares with, and the reply
    // still has to give the old one.
    const std::string old = own->name;
    // The kind can't change by renaming: for a colour-dependent table `plan` becomes `plan.ctb`
    // and `plan.stb` is refused.
    auto next = normalize_table_name(*to, is_named(*own));
    if (!next) return std::unexpected(next.error());
    // A change of letter case finds the table itself, so `a.ctb` to `A.CTB` has to skip this
    // check.
    if (!base::ascii_iequal(*next, old) && doc::find_plot_style_table(*slot->drawing, *next))
      return std::unexpected(styles_error(fmt::format("plot style table `{}` already exists", *next)));
    for (Table& t : doc::drawing_make_mut(slot->drawing).plot_style_tables)
      if (base::ascii_iequal(t.name, old)) t.name = *next;
    return Json{{"layouts", retarget_page_setups(*slot, old, *next)}, {"name", old}, {"to", *next}};
  }
  if (auto file = find_plot_style_file(*name)) {
    // Parsed to learn the table's kind, which the new extension has to match.
    auto table = load_plot_style_file(*file);
    if (!table)
      return std::unexpected(styles_error(fmt::format("`{}` in the plot styles folder can't be read", *file)));
    auto next = normalize_table_name(*to, is_named(*table));
    if (!next) return std::unexpected(next.error());
    const bool same = base::ascii_iequal(*next, *file);
    if (!same && find_plot_style_file(*next))
      return std::unexpected(styles_error(fmt::format("the plot styles folder already has `{}`", *next)));
    if (!same && doc::find_plot_style_table(*slot->drawing, *next))
      return std::unexpected(styles_error(fmt::format("plot style table `{}` already exists", *next)));
    // The bytes are copied as they stand and not encoded again, so the file keeps its form, binary
    // or JSON.
    auto bytes = read_plot_style_file(*file);
    if (!bytes) return std::unexpected(styles_error(bytes.error()));
    // The new file is written before the old one goes, so a failed write leaves the table under
    // its old name.
    if (auto w = write_plot_style_file(*next, *bytes); !w) return std::unexpected(styles_error(w.error()));
    // With a change of case alone, the old file goes just where the two spellings are two files;
    // where they are one, deleting the old name would remove what was just written.
    if (!same || distinct_files(*file, *next))
      if (auto r = delete_plot_style_file(*file); !r) return std::unexpected(styles_error(r.error()));
    return Json{{"folder", true}, {"layouts", retarget_page_setups(*slot, *file, *next)}, {"name", *file}, {"to", *next}};
  }
  if (doc::builtin_plot_style_table(*name))
    return std::unexpected(styles_error("built-in tables can't be renamed: copy one with `new` and `from`"));
  return std::unexpected(styles_error(fmt::format("no plot style table `{}`", *name)));
}

// Takes the table from `text`, `data` or `path`, in that order, and the first key present decides.
// `text` of the wrong type is refused even when good `data` stands beside it. An existing drawing
// table of the same name is replaced, not refused.
HandlerResult load_action(Session& session, const Json& args) {
  auto folder = read_folder_flag(args);
  if (!folder) return std::unexpected(folder.error());
  std::string bytes, fallback;
  if (args.is_object() && args.contains("text")) {
    if (!args.at("text").is_string()) return std::unexpected(styles_error("`text` must be the table file's text"));
    bytes = args.at("text").get<std::string>();
  } else if (args.is_object() && args.contains("data")) {
    auto decoded = args.at("data").is_string() ? decode_base64(args.at("data").get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) return std::unexpected(styles_error("`data` must be the table file in base64"));
    bytes = std::move(*decoded);
  } else if (auto path = text_arg(args, "path")) {
    // The size is asked before reading, so a file over the limit is turned down without being
    // pulled into memory.
    auto size = file_size_unless_assistant(*path);
    if (!size) return std::unexpected(styles_error(fmt::format("{}: {}", *path, size.error().message)));
    if (*size > doc::kMaxPlotStyleTableBytes)
      return std::unexpected(styles_error(fmt::format("{}: the plot style table file is too large", *path)));
    auto read = read_bytes_unless_assistant(*path);
    if (!read) return std::unexpected(styles_error(fmt::format("{}: {}", *path, read.error().message)));
    bytes = std::move(*read);
    std::string last = fs::path(*path).filename().string();
    // The file name is a last resort for naming the table, and since it ends up in JSON replies it
    // is taken only when it is valid UTF-8.
    if (base::is_valid_utf8(last)) fallback = last;
  } else {
    return std::unexpected(styles_error("`path`, `text` or `data` is required"));
  }
  auto table = doc::read_plot_style_table(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // The reader's message is the same whichever road the bytes came by.
  if (!table) return std::unexpected(styles_error(table.error()));
  // The name comes from the call, else from the table itself, else from the file. Text and base64
  // have no file name, so a nameless table sent that way needs `name`.
  std::string name(base::trim_unicode(text_arg(args, "name").value_or("")));
  if (name.empty()) name = std::string(base::trim_unicode(table->name));
  if (name.empty()) name = fallback;
  if (name.empty()) return std::unexpected(styles_error("the table has no name: pass `name`"));
  // The kind comes from the content, so naming a colour-dependent file `mine.stb` is refused while
  // `mine` becomes `mine.ctb`.
  auto normalized = normalize_table_name(name, is_named(*table));
  if (!normalized) return std::unexpected(normalized.error());
  table->name = *normalized;
  DocumentSlot* slot = document(session);
  if (*folder) {
    // Binary input is stored byte for byte. JSON input is turned into binary if nothing is lost,
    // so text sent in can come back with `format` binary.
    Encoded e = std::string_view(bytes).starts_with(kBinaryMagic) ? Encoded{bytes, true, {}} : encode_for_folder(*table);
    if (auto w = write_plot_style_file(table->name, e.bytes); !w) return std::unexpected(styles_error(w.error()));
    if (!slot) return std::unexpected(CommandError::no_active_document());
    Json out = plot_style_table_summary(*slot->drawing, *table);
    out["format"] = e.binary ? "binary" : "json";
    return out;
  }
  if (!slot) return std::unexpected(CommandError::no_active_document());
  upsert_drawing_table(doc::drawing_make_mut(slot->drawing), *table);
  return plot_style_table_summary(*slot->drawing, *table);
}

// Writes one table to the folder, to `path`, or into the reply when neither is given; `folder`
// wins over `path`. `to` renames the local copy, so the saved form has the new name and the
// drawing keeps the old one.
HandlerResult save_action(Session& session, const Json& args) {
  auto name = plot_style_table_name_arg(args);
  if (!name) return std::unexpected(name.error());
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto table = find_table_or_error(*slot->drawing, *name);
  if (!table) return std::unexpected(table.error());
  // Left empty when the call names no format, because each destination has its own default: the
  // lossless choice for the folder, the extension for a path, JSON for the reply.
  std::optional<bool> binary;
  if (auto f = text_arg(args, "format")) {
    std::string v = base::ascii_to_lower(*f);
    // `ctb` and `stb` both mean just "binary" here; neither changes the table's kind.
    if (v == "binary" || v == "ctb" || v == "stb") binary = true;
    else if (v == "json") binary = false;
    else return std::unexpected(styles_error("`format` must be binary or json"));
  }
  if (auto to = text_arg(args, "to"); to && !base::trim_unicode(*to).empty()) {
    auto n = normalize_table_name(*to, is_named(*table));
    if (!n) return std::unexpected(n.error());
    table->name = *n;
  }
  auto folder = read_folder_flag(args);
  if (!folder) return std::unexpected(folder.error());
  // Holds `table` by reference, so it reports the name after `to` was applied. `bytes` counts the
  // encoded file, not its base64 text.
  auto described = [&](const Encoded& e) {
    Json out{{"bytes", e.bytes.size()}, {"format", e.binary ? "binary" : "json"}, {"name", table->name}};
    add_warnings(out, e.warnings);
    return out;
  };
  if (*folder) {
    if (!is_plot_style_table_file_name(table->name))
      return std::unexpected(
          styles_error(fmt::format("`{}` is not a plot style table file name (name.ctb or name.stb)", table->name)));
    Encoded e = binary ? encode_plot_style_table(*table, *binary) : encode_for_folder(*table);
    if (auto w = write_plot_style_file(table->name, e.bytes); !w) return std::unexpected(styles_error(w.error()));
    Json out = described(e);
    out["file"] = table->name;
    out["folder"] = true;
    return out;
  }
  if (auto path = text_arg(args, "path")) {
    std::string_view p = base::trim_unicode(*path);
    // The length test keeps `substr` from starting before the text. `out.CTB` is written as
    // binary, and a path such as `out.json` as JSON.
    const bool by_extension = p.size() >= 4 && (base::ascii_iequal(p.substr(p.size() - 4), ".ctb") ||
                                                base::ascii_iequal(p.substr(p.size() - 4), ".stb"));
    Encoded e = encode_plot_style_table(*table, binary.value_or(by_extension));
    if (auto w = write_file_atomic(*path, e.bytes); !w)
      return std::unexpected(styles_error(fmt::format("{}: {}", *path, w.error().message)));
    Json out = described(e);
    out["path"] = *path;
    return out;
  }
  Encoded e = encode_plot_style_table(*table, binary.value_or(false));
  if (!e.binary) return Json{{"format", "json"}, {"name", table->name}, {"text", e.bytes}};
  Json out = described(e);
  // Binary bytes are not text that a JSON string can carry, so they travel as base64 under `data`,
  // the key that `load_action` reads back.
  out["data"] = encode_base64(e.bytes);
  return out;
}

}  // namespace

// Uses `from`, or else the current layout's table. Its refusals must name "convertctb", so it
// checks `folder` itself and unwraps the errors of the shared helpers.
HandlerResult convertctb_handler(Session& session, const Json& args) {
  auto fail = [](std::string m) { return std::unexpected(CommandError::invalid_params("convertctb", std::move(m))); };
  DocumentSlot* slot = document(session);
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const bool object = args.is_object();
  std::string from;
  if (object && args.contains("from")) {
    const Json& f = args.at("from");
    // A blank `from` is refused and does not fall back to the layout's table; that happens when
    // the key is absent.
    if (!f.is_string() || base::trim_unicode(f.get_ref<const std::string&>()).empty()) return fail("`from` must be a table name");
    from = std::string(base::trim_unicode(f.get_ref<const std::string&>()));
  } else {
    const doc::DrawingLayout* l = slot->current_layout ? doc::layout_by_name(d, *slot->current_layout) : nullptr;
    if (!l || doc::is_no_plot_style_table(l->plot_settings.plot_style_table))
      return fail("pass `from`, the colour-dependent table to convert (the current layout has none)");
    from = std::string(base::trim_unicode(l->plot_settings.plot_style_table));
  }
  auto source = doc::find_plot_style_table(d, from);
  if (!source) return fail(fmt::format("no plot style table `{}`", from));
  if (is_named(*source)) return std::unexpected(table_exists_error("convertctb", source->name));
  bool folder = false;
  if (auto it = object ? args.find("folder") : args.end(); object && it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail("`folder` must be true or false");
    folder = it->get<bool>();
  }
  std::string name;
  if (object && args.contains("name")) {
    if (!args.at("name").is_string()) return fail("`name` must be a table name");
    auto n = normalize_table_name(args.at("name").get_ref<const std::string&>(), true);
    if (!n) {
      // The helper's refusal is worded for "stylesmanager". Taking its bare message lets `fail`
      // put it under this command.
      const auto* p = std::get_if<CommandError::InvalidParams>(&n.error().v);
      return fail(p ? p->message : n.error().text());
    }
    if (doc::find_plot_style_table(d, *n)) return fail(fmt::format("plot style table `{}` already exists", *n));
    name = *n;
  } else {
    // `default.ctb` becomes `default1.stb`, because `default.stb` is a built-in name.
    name = unique_table_name(d, table_name_stem(source->name), ".stb");
  }
  auto converted = doc::ctb_to_stb(*source, name);
  if (!converted) return std::unexpected(table_exists_error("convertctb", source->name));
  std::optional<Encoded> written;
  if (folder) {
    if (!is_plot_style_table_file_name(name)) return fail(fmt::format("`{}` is not a plot style table file name", name));
    written = encode_for_folder(converted->first);
    // The file is written before the drawing is changed, so a failed write adds no table.
    if (auto w = write_plot_style_file(name, written->bytes); !w) return fail(w.error());
  }
  upsert_drawing_table(doc::drawing_make_mut(slot->drawing), converted->first);
  Json out = plot_style_table_summary(*slot->drawing, converted->first);
  out["from"] = source->name;
  out["colors"] = converted->second;
  if (written) out["format"] = written->binary ? "binary" : "json";
  return out;
}

// An extension of the right kind keeps its spelling, so `A.CTB` stays. A foreign one is treated as
// part of the name: `plan.dwg` becomes `plan.dwg.ctb`.
std::expected<std::string, CommandError> normalize_table_name(std::string_view text, bool named) {
  std::string name(base::first_chars(base::trim_unicode(text), 250));
  if (name.empty()) return std::unexpected(styles_error("the table name is empty"));
  const std::string_view expected = named ? ".stb" : ".ctb", other = named ? ".ctb" : ".stb";
  // Shorter names can't hold a four-character extension, and the subtraction below would wrap
  // around for them.
  if (name.size() > 3) {
    std::string tail = base::ascii_to_lower(std::string_view(name).substr(name.size() - 4));
    if (tail == expected) return name;
    if (tail == other)
      return std::unexpected(
          styles_error(named ? "a named table's name ends in .stb" : "a colour-dependent table's name ends in .ctb"));
  }
  return name + std::string(expected);
}

// A missing or non-text `action` lists the tables, while an empty text is an unknown action.
// `list` and the others match in any letter case.
HandlerResult stylesmanager_handler(Session& session, const Json& args) {
  std::string action = "list";
  if (auto a = text_arg(args, "action")) action = base::ascii_to_lower(*a);
  if (action == "list") return list_action(session);
  if (action == "get") return get_action(session, args);
  if (action == "new") return new_action(session, args);
  if (action == "set") return set_action(session, args);
  if (action == "delete") return delete_action(session, args);
  if (action == "rename") return rename_action(session, args);
  if (action == "load") return load_action(session, args);
  if (action == "save") return save_action(session, args);
  return std::unexpected(
      styles_error(fmt::format("unknown action `{}` (list, get, new, set, delete, rename, load, save)", action)));
}

}  // namespace quodra::engine
