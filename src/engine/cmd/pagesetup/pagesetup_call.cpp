/*
 * Answers one structured call by routing it: a non-null `setup` edits a named page setup, a
 * non-null `apply` sets one current for a list of sheets, and other calls show or change a single
 * sheet, or return the overview. The three editing paths share one pattern: copy the settings,
 * read the arguments into the copy, check the plot style table against the drawing's mode, and
 * only then write to the slot's drawing. A refused argument or table therefore leaves the drawing
 * as it was. The Model tab travels through the helpers as the sheet name "Model", although its
 * page is stored apart from the layouts.
 */
#include "engine/cmd/pagesetup/pagesetup_call.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/pagesetup/named_page_setups.h"
#include "engine/cmd/pagesetup/sheet_order.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/plotting/page_setup_args.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/session.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kCmd = "pagesetup";
// Comparisons with this are exact, so a caller's spelling such as "MODEL" has to be turned into
// this form before it reaches the helpers below.
constexpr std::string_view kModel = "Model";

CommandError pagesetup_error(std::string message) {
  return CommandError::invalid_params(std::string(kCmd), std::move(message));
}

// Decides whether a plain call stores its result. A key that the argument reader understands but
// that is absent here would be checked and shown in the reply, yet not written to the drawing, so
// a new setting has to be added here too.
constexpr std::string_view kSettingKeys[] = {
    "device", "paper", "width", "height", "landscape", "margins", "lineweights", "plotArea", "scale",
    "scaleToFit", "center", "plotStyleTable", "displayPlotStyles", "plotTransparency", "plotWithPlotStyles",
    "scaleLineweights", "offset"};

// Looks at presence, not value: {"plotArea": null} counts as a change, whereas `given` treats a
// null as absent.
bool has_setting_key(const Json& args) {
  if (!args.is_object()) return false;
  for (std::string_view k : kSettingKeys)
    if (args.contains(k)) return true;
  return false;
}

// Unlike `has_setting_key` this has no list of known settings: a key other than these four, even a
// misspelt one, sends the arguments through the settings reader for each target.
bool has_any_other_key(const Json& args) {
  if (!args.is_object()) return false;
  for (const auto& [k, v] : args.items())
    if (k != "apply" && k != "setup" && k != "layout" && k != "layouts") return true;
  return false;
}

// The pointer leads into `args`, so it is valid only as long as the caller's object lives
// unchanged.
const Json* given(const Json& args, std::string_view key) {
  auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// Translates a sheet name for the doc functions, which take no name to mean model space. The view
// refers to the characters of `sheet`, so don't pass a temporary whose result outlives the
// expression.
std::optional<std::string_view> sheet_space(const std::string& sheet) {
  if (sheet == kModel) return std::nullopt;
  return sheet;
}

// Gives a writable page inside `d`, or null when no layout has exactly this name. Asking for Model
// has a side effect: a drawing without a stored model page gets one, filled from
// `doc::model_page_setup`. The pointer into `layouts` does not survive a change to that vector's
// size.
doc::PlotSettings* page_of(doc::Drawing& d, const std::string& sheet) {
  if (sheet == kModel) {
    if (!d.model_page_setup) d.model_page_setup = doc::model_page_setup(d);
    return &*d.model_page_setup;
  }
  for (doc::DrawingLayout& l : d.layouts)
    if (l.name == sheet) return &l.plot_settings;
  return nullptr;
}

// An unknown layout and a sheet without a current setup both come out as an empty name.
std::string current_setup_name(const doc::Drawing& d, const std::string& sheet) {
  if (sheet == kModel) return d.model_page_setup_name;
  const doc::DrawingLayout* l = doc::layout_by_name(d, sheet);
  return l ? l->page_setup_name : std::string();
}

// Picks the sheets by precedence: `layouts`, then a text `layout`, then the current tab. A
// `layouts` key that is present but null is refused instead of falling through, while a `layout`
// that isn't text is passed over in favour of the current tab. Names given twice stay twice in the
// list, and the order matters because the caller reports on the first one.
std::expected<std::vector<std::string>, CommandError> apply_targets(const DocumentSlot& slot, const Json& args) {
  const doc::Drawing& d = *slot.drawing;
  std::vector<std::string> out;
  if (auto it = args.find("layouts"); it != args.end()) {
    const auto wrong = [] { return pagesetup_error("`layouts` must be a list of layout names or \"all\""); };
    if (it->is_string() && it->get_ref<const std::string&>().size() == 3 &&
        base::ascii_iequal(it->get_ref<const std::string&>(), "all")) {
      // "all" covers the layouts but not Model, and gives an empty list for a drawing without
      // layouts, which the caller refuses.
      for (const doc::DrawingLayout* l : layouts_by_tab_order(d)) out.push_back(l->name);
    } else if (it->is_array()) {
      // The first name that can't be resolved ends the call, so no partial list gets out. An empty
      // array passes here and is refused by the caller.
      for (const Json& e : *it) {
        auto name = pagesetup_layout_element(e, d);
        if (!name) return std::unexpected(name.error());
        out.push_back(std::move(*name));
      }
    } else {
      return std::unexpected(wrong());
    }
  } else if (auto l = args.find("layout"); l != args.end() && l->is_string()) {
    auto name = pagesetup_layout_element(*l, d);
    if (!name) return std::unexpected(name.error());
    out.push_back(std::move(*name));
  } else {
    out.push_back(slot.current_layout ? *slot.current_layout : std::string(kModel));
  }
  return out;
}

// Changes the stored record only; sheets the setup was applied to earlier are not visited here.
HandlerResult edit_named_setup(Session& session, const Json& args, const Json& setup) {
  if (!setup.is_string()) return std::unexpected(pagesetup_error("`setup` must be a page setup name"));
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  auto index = find_named_page_setup(kCmd, d.page_setups, setup.get_ref<const std::string&>());
  if (!index) return std::unexpected(index.error());
  // Edited in place of the stored setup because the reader may fail after it has already taken
  // over some keys.
  doc::PageSetup copy = d.page_setups[*index];
  // Has to be taken before the arguments are read, since the mode check compares the old table
  // with the new one.
  const std::string previous = copy.settings.plot_style_table;
  if (auto r = apply_page_setup_args(kCmd, args, copy.model, copy.settings); !r) return std::unexpected(r.error());
  // A named setup belongs to no sheet, hence no sheet name where the other paths give theirs.
  if (auto r = check_plot_style_table_mode(kCmd, d, std::nullopt, previous, copy.settings.plot_style_table); !r)
    return std::unexpected(r.error());
  Json result = named_page_setup_json(copy);
  const doc::PageSetup& stored = d.page_setups[*index];
  // Writes only on a real difference, so repeating the stored values doesn't touch the drawing.
  // The reply is built from `copy` beforehand and doesn't depend on the drawing after the write.
  if (stored.model != copy.model || stored.name != copy.name || !plot_settings_eq(stored.settings, copy.settings))
    doc::drawing_make_mut(slot->drawing).page_setups[*index] = copy;
  if (auto r = report_missing_plot_style(session, copy.settings, result); !r) return std::unexpected(r.error());
  return result;
}

// All targets succeed or none does: the setup goes onto a copy of the whole drawing, and the slot
// takes that copy only after the last target has passed its checks. For `layouts` ["A", "B"], a
// failure on B also discards what was done to A.
HandlerResult apply_named_setup(Session& session, const Json& args, const Json& apply) {
  if (!apply.is_string()) return std::unexpected(pagesetup_error("`apply` must be a page setup name"));
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto targets = apply_targets(*slot, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty())
    return std::unexpected(pagesetup_error("there are no layouts to set the page setup current for"));
  const bool extra = has_any_other_key(args);
  const doc::Drawing& before = *slot->drawing;
  doc::Drawing copy = before;
  for (const std::string& target : *targets) {
    // The setup comes first and the call's own settings second, so {apply, landscape: false} ends
    // with `landscape` from the call and the rest from the setup.
    if (auto r = doc::apply_named_page_setup(copy, target, apply.get_ref<const std::string&>()); !r)
      return std::unexpected(pagesetup_error(r.error().message()));
    if (extra) {
      doc::PlotSettings* page = page_of(copy, target);
      if (page)
        if (auto r = plot_settings_from_args(kCmd, args, target == kModel, *page); !r) return std::unexpected(r.error());
    }
  }
  // Runs after the extra settings, because those may have replaced the table the setup brought.
  // Each target is judged against the drawing as it was before the call, so the targets' new
  // tables don't influence one another's check.
  for (const std::string& target : *targets) {
    auto was = doc::page_setup_of(before, sheet_space(target));
    auto now = doc::page_setup_of(copy, sheet_space(target));
    if (auto r = check_plot_style_table_mode(kCmd, before, std::string_view(target), was ? was->plot_style_table : "",
                                             now ? now->plot_style_table : "");
        !r)
      return std::unexpected(r.error());
  }
  // Relies on the refusal of an empty list above. With several targets, `layout`, `pageSetup` and
  // `page` in the reply describe this first one only.
  const std::string& first = targets->front();
  doc::PlotSettings page = doc::page_setup_of(copy, sheet_space(first)).value_or(doc::PlotSettings{});
  Json result{{"layout", first},
              {"layouts", *targets},
              {"pageSetup", current_setup_name(copy, first)},
              {"page", serialize_plot_settings(page)}};
  // The order of these tests carries the rest: equal layout counts keep the index in the loop
  // below within both lists, and equal `has_value` allows both model pages to be dereferenced.
  // What is compared here decides whether the copy is kept, so if applying a setup ever changes
  // another field, it must be added or a change to that field alone is dropped.
  bool same = copy.layouts.size() == before.layouts.size() && copy.model_page_setup_name == before.model_page_setup_name &&
              copy.model_page_setup.has_value() == before.model_page_setup.has_value() &&
              (!copy.model_page_setup || plot_settings_eq(*copy.model_page_setup, *before.model_page_setup));
  for (std::size_t i = 0; same && i < copy.layouts.size(); ++i) {
    const doc::DrawingLayout &a = copy.layouts[i], &b = before.layouts[i];
    same = a.name == b.name && a.page_setup_name == b.page_setup_name && a.tab_order == b.tab_order &&
           plot_settings_eq(a.plot_settings, b.plot_settings);
  }
  if (!same) {
    // From here on `copy` is moved from and `before` may refer to a drawing that has been
    // released; `page` and `result` were therefore made earlier.
    slot->drawing = std::make_shared<const doc::Drawing>(std::move(copy));
    ++slot->display_generation;
  }
  // Comes last because it adds to the finished reply.
  if (auto r = report_missing_plot_style(session, page, result); !r) return std::unexpected(r.error());
  return result;
}

// Lists the layouts in stored order, not in the tab order used for "all". The pointers lead into
// `d` and are used only within this call. The model page is worked out without storing it, so
// showing the overview leaves the drawing alone.
Json overview(const doc::Drawing& d) {
  std::vector<const doc::DrawingLayout*> stored;
  for (const doc::DrawingLayout& l : d.layouts) stored.push_back(&l);
  Json papers = Json::array();
  for (const render::PaperSize& p : render::PAPER_SIZES) papers.push_back(std::string(p.name));
  return Json{{"model", serialize_plot_settings(doc::model_page_setup(d))},
              {"modelPageSetup", d.model_page_setup_name},
              {"layouts", layout_page_rows(stored)},
              {"pageSetups", page_setup_rows(d.page_setups)},
              {"papers", std::move(papers)},
              {"plotStyleTables", plot_style_table_names(d)},
              {"devices", plot_device_names()}};
}

}  // namespace

// With Model current, {} gives the overview, while {layout: "MODEL"} gives only the Model page;
// with Layout2 current, {} shows Layout2. A null `setup` or `apply` counts as not given, and
// naming both is refused before either is looked at.
HandlerResult pagesetup_api(Session& session, const Json& args) {
  if (args.is_object() && !args.empty()) {
    const Json* setup = given(args, "setup");
    const Json* apply = given(args, "apply");
    if (setup && apply)
      return std::unexpected(pagesetup_error(
          "give `setup` (edit a named page setup) or `apply` (set one current for layouts or Model), not both"));
    if (setup) return edit_named_setup(session, args, *setup);
    if (apply) return apply_named_setup(session, args, *apply);
  }
  const bool changes = has_setting_key(args);
  DocumentSlot* slot = session.current_document();
  std::string sheet(kModel);
  const Json* layout = args.is_object() ? given(args, "layout") : nullptr;
  const bool layout_text = layout && layout->is_string();
  if (layout_text) {
    const std::string& text = layout->get_ref<const std::string&>();
    // Model is matched here in any letter case but without trimming: " model" has six characters,
    // so it is looked up as a layout name instead.
    if (!(text.size() == 5 && base::ascii_iequal(text, "model"))) {
      if (!slot) return std::unexpected(CommandError::no_active_document());
      auto name = resolve_layout_name(kCmd, *slot->drawing, text);
      if (!name) return std::unexpected(name.error());
      sheet = std::move(*name);
    }
  } else if (slot && slot->current_layout) {
    sheet = *slot->current_layout;
  }
  // The overview needs all three conditions: a setting means an edit of the Model page, and an
  // explicit `layout` asks for that one page even if it is Model.
  if (!changes && sheet == kModel && !layout_text) {
    if (!slot) return std::unexpected(CommandError::no_active_document());
    return overview(*slot->drawing);
  }
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // A separate value, not a view of the drawing, so a setting that fails halfway through the
  // arguments leaves nothing behind.
  auto page = doc::page_setup_of(*slot->drawing, sheet_space(sheet));
  if (!page) return std::unexpected(pagesetup_error(fmt::format("no layout `{}`", sheet)));
  // Saved now because the next step may overwrite the table name in `page`.
  const std::string previous = page->plot_style_table;
  if (auto r = plot_settings_from_args(kCmd, args, sheet == kModel, *page); !r) return std::unexpected(r.error());
  if (auto r = check_plot_style_table_mode(kCmd, *slot->drawing, std::string_view(sheet), previous, page->plot_style_table); !r)
    return std::unexpected(r.error());
  // No comparison with the stored page, unlike the `apply` path: sending the value a sheet already
  // has still stores it and advances `display_generation`.
  if (changes) {
    doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
    // For Model this also creates the stored page if the drawing had none.
    if (doc::PlotSettings* target = page_of(w, sheet)) *target = *page;
    ++slot->display_generation;
  }
  Json result{{"layout", sheet}, {"page", serialize_plot_settings(*page)}};
  if (auto r = report_missing_plot_style(session, *page, result); !r) return std::unexpected(r.error());
  return result;
}

}  // namespace quodra::engine
