/*
 * Converts a drawing between colour-dependent and named plot styles, in both directions.
 * convert_plot_styles picks the direction from the drawing's mode or the `to` argument and hands
 * over to to_named or to_color_dependent. Each makes its checks first, then changes a copy of the
 * drawing (layers, objects, table names, header) and stores it in the slot as the last step, so a
 * refused call leaves the drawing as it was. The typed command asks a single question, whose form
 * depends on the mode, and runs the same call with the answer.
 */
#include "engine/cmd/pagesetup/plot_style_conversion.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/block_definition.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/plot_style_lookup.h"
#include "doc/plot_style_mode.h"
#include "engine/cmd/pagesetup/typed_failures.h"
#include "engine/plotting/plot_args.h"
#include "engine/plotting/plot_style_manager_args.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/cmd/pagesetup/sheet_order.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kConvertCmd = "convertpstyles";
// Colour indices run from 1 to 255, so the entry for index n stands at position n - 1 in the lists
// built here.
constexpr std::size_t kColors = 255;

CommandError convert_error(std::string message) {
  return CommandError::invalid_params(std::string(kConvertCmd), std::move(message));
}

// The colour-dependent table whose colours all print as they are, for a drawing whose
// sheets name no colour-dependent table of their own.
doc::PlotStyleTable plain_color_table() { return new_color_dependent_table("default.ctb", ""); }

// Turns a table that isn't found into an error of the call, quoting the name as it was passed in.
std::expected<doc::PlotStyleTable, CommandError> resolve_table(const doc::Drawing& d, std::string_view name) {
  if (std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(d, name)) return std::move(*t);
  return std::unexpected(convert_error(fmt::format("no plot style table `{}`", name)));
}

// For each colour index 1..255, the named style that plots as the source's style for
// that colour: the style that the source's own conversion into a named table names for
// it, else the first alike.
// The style name of the colour's index (a true colour's nearest index), with the given
// names for ByLayer, ByBlock and a colour that has no style in the list.
std::string style_for_color(const std::vector<std::string>& names, const doc::Color& c, std::string_view by_layer,
                            std::string_view by_block, std::string_view none) {
  // ByLayer and ByBlock have to be ruled out first: what is left is read as an index or else as a
  // true colour, and std::get throws on any other alternative.
  if (c.is_by_layer()) return std::string(by_layer);
  if (c.is_by_block()) return std::string(by_block);
  const auto* index = std::get_if<doc::Color::Index>(&c.v);
  const std::size_t k = index ? index->value : doc::nearest_aci(std::get<doc::Color::True>(c.v).value);
  // Index 7 reads names[6]. Index 0 and indices past the end of the list have no entry and get
  // `none`.
  return k >= 1 && k <= names.size() ? names[k - 1] : std::string(none);
}

// Builds the list that to_named reads: 255 style names of the `named` table, in order of colour
// index.
std::vector<std::string> colour_style_map(const doc::PlotStyleTable& source, const doc::PlotStyleTable& named) {
  std::vector<std::string> converted;  // the converted table's style name per colour
  // When the source can't be converted, `converted` stays empty and named_style_for_color goes by
  // equal settings alone.
  if (auto made = doc::ctb_to_stb(source, named.name)) converted = std::move(made->second);
  std::vector<std::string> map;
  for (std::size_t n = 1; n <= kColors; ++n) map.push_back(named_style_for_color(n, source, converted, named));
  return map;
}

// The sum is tested by a subtraction that can't wrap: with b = 5, any a above the maximum less 5
// gives the maximum instead of a small wrapped number.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Only entities whose text changes are written, so unchanged chunks and blocks stay
// shared with earlier copies of the drawing.
template <typename Rule>
std::uint64_t rewrite_store(doc::EntityStore& store, Rule rule) {
  // Changes are gathered first and written after the walk, so the store is not edited while
  // for_each is going through it. The comparison is exact, so a name that differs only in case
  // counts as a change.
  std::vector<std::pair<doc::Handle, std::string>> changes;
  store.for_each([&](const doc::Entity& e) {
    std::string next = rule(e);
    if (next != e.common.plot_style()) changes.emplace_back(e.handle, std::move(next));
  });
  for (auto& [h, style] : changes)
    if (doc::Entity* e = store.edit(h)) e->common.set_plot_style(std::move(style));
  return changes.size();
}

template <typename Rule>
std::uint64_t rewrite_entity_plot_styles(doc::Drawing& d, Rule rule) {
  // Covers model space, the entities of each layout and those of each block, and returns the sum
  // of the changes. The rule must give the same answer each time it sees an entity, because for
  // blocks it is run once to look for a change and again to make it.
  std::uint64_t n = rewrite_store(d.model, rule);
  for (doc::DrawingLayout& l : d.layouts) n = saturating_add(n, rewrite_store(l.entities, rule));
  for (auto& [name, block] : d.blocks) {
    bool any = false;
    block->entities.for_each([&](const doc::Entity& e) { any = any || rule(e) != e.common.plot_style(); });
    if (!any) continue;
    // Block definitions may be shared with earlier copies of the drawing, so one is not edited in
    // place: a copy is changed and then takes its place. A block without a change keeps its
    // pointer.
    auto copy = std::make_shared<doc::BlockDefinition>(*block);
    n = saturating_add(n, rewrite_store(copy->entities, rule));
    block = std::move(copy);
  }
  return n;
}

// Renames the table only in the model page setup and the named page setups whose present table is
// of the given kind; one whose table is of the other kind keeps it. The layouts' own settings are
// left to the callers, which treat them differently in the two directions.
void set_page_setup_tables_of_kind(doc::Drawing& d, doc::PlotStyleKind kind, const std::string& name) {
  const doc::Drawing& before = d;
  if (d.model_page_setup && doc::plot_style_table_kind(before, d.model_page_setup->plot_style_table) == kind)
    d.model_page_setup->plot_style_table = name;
  for (doc::PageSetup& s : d.page_setups)
    if (doc::plot_style_table_kind(before, s.settings.plot_style_table) == kind) s.settings.plot_style_table = name;
}

// The colour-dependent table of the drawing that the layout's plot style table name
// resolves to, if any.
std::optional<doc::PlotStyleTable> layout_colour_table(const doc::Drawing& d, const doc::DrawingLayout* l) {
  // A null layout is allowed, so callers can pass the result of a lookup by name without checking
  // it.
  if (!l) return std::nullopt;
  std::optional<doc::PlotStyleTable> t = doc::find_plot_style_table(d, l->plot_settings.plot_style_table);
  // A layout that names a named table has no colour table to offer and is treated like one without
  // a table.
  if (t && t->kind == doc::PlotStyleKind::ColorDependent) return t;
  return std::nullopt;
}

// The table of the first layout, in tab order, that names a colour-dependent table.
std::optional<doc::PlotStyleTable> first_layout_with_colour_table(const doc::Drawing& d) {
  for (const doc::DrawingLayout* l : layouts_by_tab_order(d))
    if (auto t = layout_colour_table(d, l)) return t;
  return std::nullopt;
}

// The current layout's colour-dependent table comes first.
std::optional<doc::PlotStyleTable> first_color_table(const DocumentSlot& slot) {
  const doc::Drawing& d = *slot.drawing;
  // With Layout2 current and naming a colour table, that table wins over the one of Layout1,
  // though Layout1 comes first in tab order. Without a current layout, or when it names no such
  // table, tab order decides.
  if (slot.current_layout)
    if (auto t = layout_colour_table(d, doc::layout_by_name(d, *slot.current_layout))) return t;
  return first_layout_with_colour_table(d);
}

// Needs `table`, the named table to convert to, and takes an optional `from`, the colour table to
// convert from. The checks that can refuse the call come before the drawing is copied.
HandlerResult to_named(DocumentSlot& slot, const Json& args) {
  const doc::Drawing& d = *slot.drawing;
  auto table_arg = args.find("table");
  // A `table` that is not a string, or holds only blanks, ends up empty and is refused in the same
  // way as a missing one.
  std::string_view wanted =
      table_arg != args.end() && table_arg->is_string() ? base::trim_unicode(table_arg->get_ref<const std::string&>()) : "";
  if (wanted.empty())
    return std::unexpected(convert_error("`table` (the named plot style table to convert to) is required"));
  auto named = resolve_table(d, wanted);
  if (!named) return std::unexpected(named.error());
  if (named->kind != doc::PlotStyleKind::Named)
    return std::unexpected(
        convert_error(fmt::format("`{}` is a colour-dependent table: pick a named (.stb) table", named->name)));
  std::optional<doc::PlotStyleTable> source;
  // A `from` that names no colour table is refused and not replaced by a guess. A `from` that
  // isn't a string counts as not given.
  if (auto from = args.find("from"); from != args.end() && from->is_string()) {
    source = doc::find_plot_style_table(d, from->get_ref<const std::string&>());
    if (!source || source->kind != doc::PlotStyleKind::ColorDependent)
      return std::unexpected(convert_error(fmt::format("`from`: no colour-dependent plot style table `{}`",
                                             base::trim_unicode(from->get_ref<const std::string&>()))));
  } else {
    // Without `from` the source is the table the sheets print with now, so that the objects keep
    // their look as far as the named table has styles to match; the plain table is the last
    // resort.
    source = first_color_table(slot);
    if (!source) source = plain_color_table();
  }
  const std::vector<std::string> map = colour_style_map(*source, *named);
  const std::string table_name = named->name, source_name = source->name;
  doc::Drawing copy = d;
  std::uint64_t layers = 0;
  for (doc::Layer& l : copy.layers) {
    // A layer has no layer or block to take a style from, so Normal stands in for those colours
    // too. A layer of colour 1 gets map[0].
    std::string next = style_for_color(map, l.color, "Normal", "Normal", "Normal");
    if (next != l.plot_style) {
      l.plot_style = std::move(next);
      ++layers;
    }
  }
  // Objects coloured ByLayer get the style ByLayer and so follow the style their layer was just
  // given; those with a colour of their own get the style of that colour.
  std::uint64_t objects = rewrite_entity_plot_styles(
      copy, [&](const doc::Entity& e) { return plot_style_name_for_color(map, e.common.color); });
  // Each layout gets the new table, even one that named none, while the page setups below change
  // only where they named a colour-dependent table.
  for (doc::DrawingLayout& l : copy.layouts) l.plot_settings.plot_style_table = table_name;
  set_page_setup_tables_of_kind(copy, doc::PlotStyleKind::ColorDependent, table_name);
  // 0 switches the drawing to named mode. New objects then start from ByLayer, as no style has
  // been picked for them yet.
  doc::set_header_var(copy.header, "PSTYLEMODE", std::int64_t{0});
  doc::set_header_text(copy.header, "CPLOTSTYLE", "ByLayer");
  // This may release the drawing that `d` refers to, so the reply below is built from values
  // copied out beforehand.
  slot.drawing = std::make_shared<const doc::Drawing>(std::move(copy));
  return Json{{"from", source_name},
              {"layers", layers},
              {"mode", "named"},
              {"objects", objects},
              {"table", table_name},
              {"message", fmt::format("The drawing now uses named plot styles from {}: {} layers and {} objects were "
                                      "given styles.",
                                      table_name, layers, objects)}};
}

// `table` is optional here. When it is missing, blank or "none", `sheets_table` stays empty, and
// the sheets that used a named table are left without one.
HandlerResult to_color_dependent(DocumentSlot& slot, const Json& args) {
  const doc::Drawing& d = *slot.drawing;
  std::string sheets_table;
  if (auto t = args.find("table"); t != args.end() && t->is_string()) {
    std::string_view name = base::trim_unicode(t->get_ref<const std::string&>());
    if (!name.empty() && !base::ascii_iequal(name, "none")) {
      auto table = resolve_table(d, name);
      if (!table) return std::unexpected(table.error());
      if (table->kind == doc::PlotStyleKind::Named)
        return std::unexpected(
            convert_error(fmt::format("`{}` is a named table: pick a colour-dependent (.ctb) table", table->name)));
      sheets_table = table->name;
    }
  }
  doc::Drawing copy = d;
  std::uint64_t layers = 0;
  // Layers go back to Normal. A layer spelled "normal" is left as it is and not counted.
  for (doc::Layer& l : copy.layers)
    if (!base::ascii_iequal(l.plot_style, "Normal")) {
      l.plot_style = "Normal";
      ++layers;
    }
  // Every object is set to ByLayer, and the count covers those that held another text before.
  std::uint64_t objects = rewrite_entity_plot_styles(copy, [](const doc::Entity&) { return bylayer_style_name(); });
  for (doc::DrawingLayout& l : copy.layouts) {
    std::vector<doc::Handle> overridden;
    // Viewports can carry plot styles of their own per layer, and these are named styles too, so
    // they have to go with the rest. The handles are collected first because the store must not be
    // edited during the walk. These viewports are not added to the object count.
    l.entities.for_each([&](const doc::Entity& e) {
      const doc::Viewport* v = e.kind.get_if<doc::Viewport>();
      if (v && !v->layer_plot_styles.empty()) overridden.push_back(e.handle);
    });
    for (doc::Handle h : overridden)
      if (doc::Entity* e = l.entities.edit(h)) e->kind.get_if<doc::Viewport>()->layer_plot_styles.clear();
    // The kind is looked up in the unchanged drawing `d`. A layout that already names a
    // colour-dependent table keeps it.
    if (doc::plot_style_table_kind(d, l.plot_settings.plot_style_table) == doc::PlotStyleKind::Named)
      l.plot_settings.plot_style_table = sheets_table;
  }
  set_page_setup_tables_of_kind(copy, doc::PlotStyleKind::Named, sheets_table);
  copy.plot_style_names.clear();
  // 1 is colour-dependent mode, the counterpart of the 0 written by to_named.
  doc::set_header_var(copy.header, "PSTYLEMODE", std::int64_t{1});
  doc::set_header_text(copy.header, "CPLOTSTYLE", "ByLayer");
  slot.drawing = std::make_shared<const doc::Drawing>(std::move(copy));
  return Json{{"layers", layers},
              {"mode", "colorDependent"},
              {"objects", objects},
              {"table", sheets_table.empty() ? Json(nullptr) : Json(sheets_table)},
              {"message", fmt::format("The drawing now uses colour-dependent plot styles: {} layers and {} objects lost "
                                      "their named styles.",
                                      layers, objects)}};
}

// Serves both the list shown for "?" and the prompt's default, which is the first entry. Without a
// document the list is empty.
std::vector<std::string> named_table_names(const Session& session) {
  std::vector<std::string> out;
  const DocumentSlot* slot = session.current_document();
  if (!slot) return out;
  for (const std::string& n : plot_style_table_names(*slot->drawing))
    if (doc::plot_style_table_kind(*slot->drawing, n) == doc::PlotStyleKind::Named) out.push_back(n);
  return out;
}

}  // namespace

// Tries in turn the style of the name that map[n - 1] gives, if it plots like the source's style,
// then the first style in the target that plots alike, then Normal. For n = 3 the source's style
// is styles[2] and the suggested name map[2]; if the target has that name with other settings, the
// search by settings goes on.
std::string named_style_for_color(std::size_t n, const doc::PlotStyleTable& source, const std::vector<std::string>& map,
                                  const doc::PlotStyleTable& target) {
  // `own` stays null for n = 0, for an index past the source's styles and for a source that is
  // itself a named table. Nothing can then be compared, and the result is Normal.
  const doc::PlotStyle* own =
      n >= 1 && source.kind == doc::PlotStyleKind::ColorDependent && n <= source.styles.size() ? &source.styles[n - 1]
                                                                                                : nullptr;
  // A style of the name the source's own conversion gives wins only when it also plots alike.
  if (n >= 1 && n <= map.size()) {
    auto same = std::ranges::find_if(target.styles, [&](const doc::PlotStyle& s) { return base::ascii_iequal(s.name, map[n - 1]); });
    if (same != target.styles.end() && own && plot_style_settings_equal(*same, *own)) return same->name;
  }
  if (own) {
    auto first = std::ranges::find_if(target.styles, [&](const doc::PlotStyle& s) { return plot_style_settings_equal(*own, s); });
    if (first != target.styles.end()) return first->name;
  }
  return "Normal";
}

std::string bylayer_style_name() { return "ByLayer"; }

// The form for objects: a colour without an entry in the list falls back to ByLayer, where a layer
// would get Normal.
std::string plot_style_name_for_color(const std::vector<std::string>& names, const doc::Color& color) {
  return style_for_color(names, color, "ByLayer", "ByBlock", "ByLayer");
}

// Without `to` the call switches to the other mode. A drawing in named mode is thus converted even
// by a call with no arguments, while the other direction is then refused because `table` is
// missing.
HandlerResult convert_plot_styles(Session& session, const Json& raw) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const Json args = raw.is_object() ? raw : Json::object();
  const bool named_now = plot_style_mode(*slot->drawing) == PlotStyleMode::Named;
  bool to_named_styles = !named_now;
  // The word is matched without regard to case, and "stb" and "ctb" are accepted as short forms. A
  // `to` that isn't a string counts as not given.
  if (auto to = args.find("to"); to != args.end() && to->is_string()) {
    std::string word = base::ascii_to_lower(to->get_ref<const std::string&>());
    if (word == "named" || word == "stb")
      to_named_styles = true;
    else if (word == "colordependent" || word == "ctb")
      to_named_styles = false;
    else
      return std::unexpected(convert_error("`to` must be named or colorDependent"));
    // Asking by name for the mode the drawing is already in is an error, so a repeated call can't
    // convert it back or reset its styles.
    if (to_named_styles && named_now)
      return std::unexpected(convert_error("the drawing already uses named plot styles"));
    if (!to_named_styles && !named_now)
      return std::unexpected(convert_error("the drawing already uses colour-dependent plot styles"));
  }
  return to_named_styles ? to_named(*slot, args) : to_color_dependent(*slot, args);
}

// The direction is settled once, when the command is built. Without a document it asks for a
// table, and the call then reports that no document is open.
ConvertPlotStylesCommand::ConvertPlotStylesCommand(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  ask_table_ = !slot || plot_style_mode(*slot->drawing) != PlotStyleMode::Named;
}

Prompt ConvertPlotStylesCommand::prompt(Session& session) {
  // This direction removes the styles of layers and objects, so the default answer is No and a
  // bare Enter changes nothing.
  if (!ask_table_)
    return prompt_with_default(
        prompt_with_keywords(new_prompt("Convert the drawing to colour-dependent plot styles, removing the named styles "
                                        "of layers and objects?",
                                        false, false, false, false, true),
                             {"Yes", "No"}),
        "No");
  std::vector<std::string> names = named_table_names(session);
  // The default is the first named table the drawing knows, or "default.stb" when there is none;
  // that name still has to be found by the call.
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Enter the named plot style table to convert to", false, false, true, false, true), {"?"}),
      names.empty() ? "default.stb" : names.front());
}

// Errors in the arguments are reworded for the command line, others are passed on as they are. On
// success the call's own message is echoed, so both ways of converting report the same counts.
StepResult ConvertPlotStylesCommand::run(Session& session, const Json& args) {
  auto r = run_command_handler(session, kConvertCmd, args);
  if (!r) {
    if (std::holds_alternative<CommandError::InvalidParams>(r.error().v))
      return std::unexpected(CommandError::message(typed_failure_text(r.error())));
    return std::unexpected(r.error());
  }
  if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    session_echo(session, (*r)["message"].get_ref<const std::string&>());
  return Step::Done;
}

StepResult ConvertPlotStylesCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  // The yes/no question takes only its keywords or Enter; free text and points are refused.
  if (!ask_table_) {
    if (keyword && keyword->text == "Yes") return run(session, Json{{"to", "colorDependent"}});
    if (enter || (keyword && keyword->text == "No")) return Step::Done;
    return std::unexpected(CommandError::message("Invalid input."));
  }
  // Lists the tables and keeps the question open.
  if (keyword && keyword->text == "?") {
    session_echo(session, "Named plot style tables:");
    for (const std::string& n : named_table_names(session)) session_echo_string(session, fmt::format("  {}", n));
    return Step::Continue;
  }
  // The default is worked out again by prompt(), so Enter uses the table that the question offers.
  // In this branch prompt() sets a default, which makes the dereference valid.
  if (enter) return run(session, Json{{"to", "named"}, {"table", *prompt(session).default_keyword}});
  // Any keyword other than "?" is taken as a table name, just like plain text, and the call checks
  // it.
  if (keyword) return run(session, Json{{"to", "named"}, {"table", keyword->text}});
  if (text) return run(session, Json{{"to", "named"}, {"table", text->text}});
  return std::unexpected(CommandError::message("Invalid input."));
}

}  // namespace quodra::engine
