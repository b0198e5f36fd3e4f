// Data extraction over the references of model space and the layouts.
#include "engine/cmd/blockdata/data_extraction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <map>
#include <utility>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/table/delimited_text.h"
#include "doc/table/table_grid.h"
#include "engine/args/call_args.h"
#include "engine/args/sort_orders.h"
#include "engine/entities/current_space_edits.h"
#include "engine/files/guarded_files.h"
#include "engine/names/wildcard.h"
#include "engine/session/session.h"
#include "engine/xrefs/xref_names.h"
#include "render/table_layout.h"

namespace quodra::engine {

namespace {

// Tags found after the first 190 distinct ones get no column, in any form of output. With the six
// fixed columns of the uncombined form this allows at most 196 columns.
constexpr std::size_t kMaxTagColumns = 190;
// Limits only the drawing table: 1998 data rows pass and 1999 are refused, while the JSON answer
// and the file have no such limit.
constexpr std::size_t kMaxTableDataRows = 1998;
constexpr double kDegreesPerRadian = 57.29577951308232;

// One reference, as copied strings and numbers, so rows stay valid whatever later happens to the
// drawing. Tags are held in upper case, which lets value_of() compare them exactly. The rotation
// is in degrees. row_of() fills the struct by position, so the order of the fields matters.
struct ExtractionRow {
  std::string name;
  std::string handle;
  std::string layer;
  std::vector<std::pair<std::string, std::string>> attributes;
  double x = 0.0;
  double y = 0.0;
  double rotation = 0.0;
};

// Splits at commas and trims each part: "A*, B" gives "A*" and "B". The result is never empty, as
// an empty input gives one empty pattern.
std::vector<std::string> split_patterns(std::string_view patterns) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = patterns.find(',', start);
    // For the last part the length is npos, which substr takes as "to the end".
    out.emplace_back(base::trim_ascii(patterns.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcard_match(p, text); });
}

// Model space then each layout in list order; a handle found nowhere is skipped.
std::vector<const doc::Entity*> examined_entities(const doc::Drawing& d, const std::optional<std::vector<doc::Handle>>& handles) {
  // The pointers lead into the drawing's own storage, so they may be used only until the drawing
  // changes; extract_block_data copies what it needs into rows first.
  std::vector<const doc::Entity*> out;
  if (handles) {
    for (doc::Handle h : *handles)
      if (const doc::SharedEntity* e = doc::entity_by_handle(d, h); e && *e) out.push_back(e->get());
    return out;
  }
  // Block definitions are not walked, so a reference nested inside another block gives no row.
  d.model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
  for (const doc::DrawingLayout& layout : d.layouts) layout.entities.for_each([&](const doc::Entity& e) { out.push_back(&e); });
  return out;
}

// (tag in ASCII upper case, value) per attribute, in stored order.
std::vector<std::pair<std::string, std::string>> attribute_tag_values(const std::vector<doc::Attrib>& attributes) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(attributes.size());
  for (const doc::Attrib& a : attributes) out.emplace_back(base::ascii_to_upper(a.tag), a.text.value);
  return out;
}

// Gives no row for anything but a reference of a named block that fits the patterns, so an
// explicit handle list is filtered by block name as well.
std::optional<ExtractionRow> row_of(const doc::Drawing& d, const doc::Entity& e, const std::vector<std::string>& blocks) {
  const doc::Insert* ref = e.kind.get_if<doc::Insert>();
  // Catches anonymous names even when the block has no definition; the flag checked below catches
  // a definition marked anonymous under an ordinary name.
  if (!ref || ref->block.starts_with('*')) return std::nullopt;
  const doc::SharedBlock def = doc::block_by_name(d, ref->block);
  if (def && def->anonymous) return std::nullopt;
  // The patterns are tried on the name as the reference spells it, while the row shows the
  // definition's spelling where there is a definition.
  if (!matches_any(blocks, ref->block)) return std::nullopt;
  ExtractionRow row{def ? def->name : ref->block, doc::handle_hex(e.handle), e.common.layer, {},
                    ref->insert.x, ref->insert.y, ref->rotation * kDegreesPerRadian};
  row.attributes = attribute_tag_values(ref->attribs);
  // A constant attribute is read from the block definition, so its column is filled even when the
  // reference holds no attribute of that tag.
  if (def) {
    def->entities.for_each([&](const doc::Entity& inner) {
      const doc::AttDef* att = inner.kind.get_if<doc::AttDef>();
      if (!att || !att->constant) return;
      // A value stored on the reference wins over the constant of the same tag, and the first
      // constant wins over later ones.
      const bool known = std::any_of(row.attributes.begin(), row.attributes.end(),
                                     [&](const auto& pair) { return base::ascii_iequal(pair.first, att->tag); });
      if (!known) row.attributes.emplace_back(base::ascii_to_upper(att->tag), att->text.value);
    });
  }
  return row;
}

// A missing tag and an empty value both give an empty string, so combined rows treat them as
// equal.
std::string value_of(const ExtractionRow& row, const std::string& tag) {
  for (const auto& [t, v] : row.attributes)
    if (t == tag) return v;
  return {};
}

Json cell_json(const ExtractionValue& cell) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        // JSON has no form for NaN or infinity, so such a number becomes null; the other values
        // keep their type and are not turned into text.
        if constexpr (std::is_same_v<T, double>) {
          if (!std::isfinite(v)) return nullptr;
        }
        return v;
      },
      cell);
}

// One JSON array per row, one element per cell.
Json extraction_rows_json(const std::vector<std::vector<ExtractionValue>>& rows) {
  Json out = Json::array();
  for (const auto& cells : rows) {
    Json line = Json::array();
    for (const ExtractionValue& c : cells) line.push_back(cell_json(c));
    out.push_back(std::move(line));
  }
  return out;
}

// Tab-separated for a ".txt" file name (a leading dot is no extension), else commas;
// the name is what follows the last '/' or '\', so typed Windows paths work too.
char separator_for(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // For "C:\out\data.TXT" the name is "data.TXT" and the separator a tab; for ".txt" the only dot
  // is at 0, so commas are used.
  if (dot == std::string_view::npos || dot == 0) return ',';
  return base::ascii_iequal(file.substr(dot + 1), "txt") ? '\t' : ',';
}

// Each line ends in CR LF, the last one of the file included.
std::string delimited_line(const std::vector<std::string>& fields, char separator) {
  return csv_line(fields, separator) + "\r\n";
}

// Counts code points and not bytes, so an accented letter of two bytes counts as one in the column
// widths.
std::size_t char_count(std::string_view text) { return base::utf8_to_u32(text).size(); }

}  // namespace

std::string extraction_cell_text(const ExtractionValue& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* count = std::get_if<std::uint64_t>(&cell)) return std::to_string(*count);
  const double v = std::get<double>(cell);
  if (std::isnan(v)) return "NaN";
  std::string out = fmt::format("{:.4f}", v);
  // Zeros are cut only after a decimal point was found, so text without one, such as that of
  // infinity, is left whole.
  if (out.find('.') != std::string::npos) {
    while (out.ends_with('0')) out.pop_back();
    while (out.ends_with('.')) out.pop_back();
  }
  // A small negative number such as -0.00001 is rounded to "-0.0000" and shortened to "-0"; the
  // sign is dropped here.
  if (out == "-0") out = "0";
  return out;
}

// Collects the rows, picks the tag columns, shapes the cells as single or combined rows and then
// produces the outputs. The JSON answer holds the data in any case; the file and the table are
// made only when asked for. The file is written before the table is added, so a failed write
// leaves the drawing unchanged.
HandlerResult extract_block_data(Session& session, const Json& args, const ExtractionOptions& options,
                                 const std::optional<std::string>& file, std::optional<geom::Vec2> at,
                                 const std::optional<std::string>& title) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<std::vector<doc::Handle>> handles;
  // The handle list is read only when one of the keys is present; otherwise `handles` stays empty
  // and the whole drawing is examined. An empty list that was given therefore differs from no
  // list.
  if (args.is_object() && (args.contains("handles") || args.contains("handle"))) {
    auto read = args_handles(session, args);
    if (!read) return std::unexpected(read.error());
    handles = std::move(*read);
  }
  const doc::Drawing& d = *slot->drawing;
  const std::vector<std::string> block_patterns = split_patterns(options.blocks);
  std::vector<ExtractionRow> rows;
  for (const doc::Entity* e : examined_entities(d, handles))
    if (auto row = row_of(d, *e, block_patterns)) rows.push_back(std::move(*row));

  const std::vector<std::string> tag_patterns = split_patterns(options.tags);
  // Columns follow the first appearance of each tag in drawing order, fixed before the rows are
  // sorted. With the rows' tags A, B and then C, A the columns are A, B, C.
  std::vector<std::string> tags;
  for (const ExtractionRow& row : rows)
    for (const auto& [tag, value] : row.attributes)
      if (tags.size() < kMaxTagColumns && matches_any(tag_patterns, tag) &&
          std::find(tags.begin(), tags.end(), tag) == tags.end())
        tags.push_back(tag);

  std::vector<std::string> columns;
  std::vector<std::vector<ExtractionValue>> out;
  if (!options.combine) {
    columns = {"Name", "Handle", "Layer", "Position X", "Position Y", "Rotation"};
    // The sort is stable so that references of one block keep their drawing order.
    std::stable_sort(rows.begin(), rows.end(), [](const ExtractionRow& a, const ExtractionRow& b) {
      return ascii_uppercase_less(a.name, b.name);
    });
    for (const ExtractionRow& row : rows) {
      std::vector<ExtractionValue> cells{row.name, row.handle, row.layer, row.x, row.y, row.rotation};
      for (const std::string& tag : tags) cells.emplace_back(value_of(row, tag));
      out.push_back(std::move(cells));
    }
  } else {
    columns = {"Count", "Name"};
    struct Group {
      std::string name;
      std::uint64_t count = 0;
    };
    // The key is the upper-case name with the values of the chosen tags, and the map's order is
    // the order of the output. Three doors with the values 5, 6 and 5 give count 2 for 5 and count
    // 1 for 6. A tag left out by the patterns is not in the key and so does not split a group.
    std::map<std::pair<std::string, std::vector<std::string>>, Group> groups;
    for (const ExtractionRow& row : rows) {
      std::vector<std::string> values;
      for (const std::string& tag : tags) values.push_back(value_of(row, tag));
      Group& g = groups[{base::ascii_to_upper(row.name), std::move(values)}];
      // A count of 0 marks a group just created by the lookup; it takes its displayed spelling
      // from its first row.
      if (g.count == 0) g.name = row.name;
      if (g.count < std::numeric_limits<std::uint64_t>::max()) ++g.count;
    }
    for (const auto& [key, group] : groups) {
      std::vector<ExtractionValue> cells{group.count, group.name};
      for (const std::string& v : key.second) cells.emplace_back(v);
      out.push_back(std::move(cells));
    }
  }
  // Both forms added their cells as fixed columns first and tags after, so the tag headings have
  // to go at the end.
  columns.insert(columns.end(), tags.begin(), tags.end());

  // Checked before the file is written, so a refused table leaves neither a file nor a change in
  // the drawing.
  if (at && (out.size() > kMaxTableDataRows || columns.size() > doc::kMaxTableCols))
    return std::unexpected(CommandError::message(
        fmt::format("Too much data for a table ({} rows, {} columns).", out.size(), columns.size())));

  // The file and the table share these texts and so show the same rounding, while the JSON rows
  // are made from the unrounded values.
  std::vector<std::vector<std::string>> texts;
  texts.reserve(out.size());
  for (const auto& cells : out) {
    std::vector<std::string>& line = texts.emplace_back();
    for (const ExtractionValue& c : cells) line.push_back(extraction_cell_text(c));
  }

  Json result = Json::object();
  result["columns"] = columns;
  result["rows"] = extraction_rows_json(out);

  if (file) {
    const char separator = separator_for(*file);
    std::string content = delimited_line(columns, separator);
    for (const auto& line : texts) content += delimited_line(line, separator);
    // Written beside the target and renamed over it: a failure leaves no half file.
    if (auto written = write_file_atomic(std::filesystem::path(*file), content); !written)
      return std::unexpected(CommandError::message(*file + ": " + written.error().message));
    result["file"] = *file;
  }

  if (at) {
    const doc::Drawing& drawing = *slot->drawing;
    std::string style_name = "Standard";
    if (const doc::HeaderValue* v = doc::header_var(drawing.header, "CTABLESTYLE"))
      if (const auto* text = std::get_if<std::string>(v)) style_name = *text;
    // The style named by CTABLESTYLE is used if the drawing has it, then the drawing's first
    // style, and the built-in standard style if it has none.
    doc::TableStyle style = doc::standard_table_style();
    if (const doc::TableStyle* s = doc::table_style_by_name(drawing, style_name))
      style = *s;
    else if (!drawing.table_styles.empty())
      style = drawing.table_styles.front();
    doc::TableBuildInput in;
    in.x = at->x;
    in.y = at->y;
    in.rows = texts.size();
    in.cols = columns.size();
    in.title = title;
    in.header = columns;
    in.cells = texts;
    doc::Table table = doc::build_table_geometry(style, in);
    for (std::size_t c = 0; c < table.col_widths.size() && c < columns.size(); ++c) {
      std::size_t n = char_count(columns[c]);
      for (const auto& line : texts) n = std::max(n, char_count(line[c]));
      // At least 1 keeps an empty column visible; at most 80 keeps one long value from stretching
      // the table, and the row heights computed below make room for its wrapping.
      n = std::clamp<std::size_t>(n, 1, 80);
      // Margins on both sides, 0.9 of the text height per character and one height to spare. With
      // margin 1, text height 2.5 and 10 characters: 2 + 22.5 + 2.5 = 27.
      table.col_widths[c] = 2.0 * style.margin + static_cast<double>(n) * style.text_height * 0.9 + style.text_height;
    }
    // A row grows to hold a text that wraps to more lines than it had room for.
    if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
      table.row_heights = render::table_row_heights_for_texts(*doc->drawing, table);
    // The table is moved away here, so its widths and heights must be final.
    auto h = add_entity_to_current_space(session, doc::EntityKind(std::move(table)));
    if (!h) return std::unexpected(h.error());
    result["table"] = doc::handle_hex(*h);
  }
  return result;
}

// Most arguments are read leniently: arguments that are not an object count as none, and blank
// text falls back to the default. Only a malformed `at` is refused here.
HandlerResult dataextraction_api(Session& session, const Json& args) {
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  // Blank text counts as not given, but other text is passed on untrimmed.
  auto text_or = [&](std::string_view key) -> std::optional<std::string> {
    auto v = arg_str(a, key);
    if (!v || base::trim_ascii(*v).empty()) return std::nullopt;
    return std::string(*v);
  };
  ExtractionOptions options;
  options.blocks = text_or("blocks").value_or("*");
  options.tags = text_or("tags").value_or("*");
  // Only a literal false turns combining off; a missing key, null, 0 or "false" leaves it on.
  options.combine = !(a.contains("combine") && a["combine"].is_boolean() && !a["combine"].get<bool>());
  std::optional<geom::Vec2> at;
  if (a.contains("at") && !a["at"].is_null()) {
    at = json_point2(a["at"]);
    if (!at) return std::unexpected(invalid_params("dataextraction", "`at` must be a point [x, y]"));
  }
  std::optional<std::string> title;
  // Unlike the other texts, a blank title is passed on as given.
  if (auto t = arg_str(a, "title")) title = std::string(*t);
  return extract_block_data(session, a, options, text_or("file"), at, title);
}

// A drawing with the path "plans/house.dwg" gives "plans/house.csv". One without a path uses its
// title, which makes the name relative to the working directory.
std::string default_extraction_path(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return "extraction.csv";
  std::filesystem::path p(slot->path ? *slot->path : slot->title);
  p.replace_extension("csv");
  return base::utf8_lossy(p.string());
}

// The step numbers and keyword spellings here are the ones input() switches on and compares with,
// so change both together.
Prompt DataExtractionCommand::prompt(Session& session) {
  switch (step_) {
    case 0:
      return prompt_with_default(new_prompt("Enter block names to extract", false, false, true, false, true), "*");
    case 1:
      return prompt_with_default(prompt_with_keywords(new_prompt("Combine identical rows?", false, false, false, false, true),
                                                      {"Yes", "No"}),
                                 "Yes");
    case 2:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Where should the data go?", false, false, false, false, true),
                               {"Table", "File", "Both"}),
          "Table");
    case 3:
      return new_prompt("Specify insertion point of the table", true, false, false, false, true);
    default: {
      Prompt p = new_prompt("Enter file name", false, false, true, false, true);
      // input() calls the same function when Enter is pressed, so the name offered is the name
      // used.
      p.default_keyword = default_extraction_path(session);
      p.file_request = FileRequest{"Save Extracted Data",
                                   std::filesystem::path(*p.default_keyword).filename().string(), "csv", true};
      return p;
    }
  }
}

// The empty argument object holds no handles, so the typed command examines the whole drawing. A
// table is made only if step 3 stored a point in at_.
StepResult DataExtractionCommand::run(Session& session, std::optional<std::string> file) {
  ExtractionOptions options;
  options.blocks = blocks_.value_or("*");
  options.combine = combine_;
  auto result = extract_block_data(session, Json::object(), options, file, at_, std::nullopt);
  if (!result) return std::unexpected(result.error());
  // Counts rows after combining, without the heading: five equal references report 1 row.
  const std::size_t n = (*result)["rows"].size();
  session_echo_string(session, fmt::format("{} row{} extracted.", n, n == 1 ? "" : "s"));
  if (result->contains("file") && (*result)["file"].is_string())
    session_echo_string(session, fmt::format("Written to {}.", (*result)["file"].get<std::string>()));
  return Step::Done;
}

// Moves through the steps 0 blocks, 1 combining, 2 destination, 3 table point and 4 file name.
// Table goes 2, 3 and runs; File goes 2, 4 and runs; Both goes 2, 3, 4 and runs once with point
// and file. Nothing is extracted before that last answer.
StepResult DataExtractionCommand::input(Session& session, const CommandInput& in) {
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  auto bad_keyword = [] { return std::unexpected(CommandError::message("Invalid option keyword.")); };
  switch (step_) {
    case 0:
      if (!text && !enter) return Step::Continue;
      blocks_ = "*";
      if (text && !base::trim_ascii(text->text).empty()) blocks_ = std::string(base::trim_ascii(text->text));
      step_ = 1;
      return Step::Continue;
    case 1:
      if (!keyword && !enter) return bad_keyword();
      // Enter takes the default Yes, and of the keywords only "No" switches combining off.
      combine_ = !(keyword && keyword->text == "No");
      step_ = 2;
      return Step::Continue;
    case 2:
      // Past this check an input without a keyword is Enter, so the comparisons below do not read
      // a null keyword.
      if (!keyword && !enter) return bad_keyword();
      if (keyword && keyword->text == "File") {
        to_file_ = true;
        step_ = 4;
      } else if (keyword && keyword->text == "Both") {
        to_table_ = to_file_ = true;
        step_ = 3;
      } else if (enter || keyword->text == "Table") {
        to_table_ = true;
        step_ = 3;
      } else {
        return bad_keyword();
      }
      return Step::Continue;
    case 3:
      // A point has no default to fall back on, so Enter cancels the command here.
      if (enter) return Step::Cancel;
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
        at_ = geom::Vec2{p->x, p->y};
        // With Both the point is only kept for now; the table is added after the file name is
        // known, in the same run.
        if (to_file_) {
          step_ = 4;
          return Step::Continue;
        }
        return run(session, std::nullopt);
      }
      return Step::Continue;
    default:
      if (enter) return run(session, default_extraction_path(session));
      if (text) {
        std::string_view trimmed = base::trim_ascii(text->text);
        // Blank text counts as Enter and takes the default path.
        return run(session, trimmed.empty() ? default_extraction_path(session) : std::string(trimmed));
      }
      return Step::Continue;
  }
}

}  // namespace quodra::engine
