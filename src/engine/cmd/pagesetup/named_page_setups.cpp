/*
 * Keeps a drawing's named page setups: it creates, renames, deletes and lists them, and lays JSON
 * arguments over their plot settings. The handlers that write check their arguments against the
 * shared drawing first and call drawing_make_mut only when nothing can be refused any more, so a
 * failed call leaves the drawing as it was. Setups are looked up by name without regard to ASCII
 * case. Layouts and model space refer to a setup by that name too, so renaming and deleting must
 * carry the change over to them.
 */
#include "engine/cmd/pagesetup/named_page_setups.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/pagesetup/pagesetup_internal.h"
#include "engine/cmd/pagesetup/sheet_order.h"
#include "engine/layouts/layout_names.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/plotting/page_setup_args.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using pagesetup_detail::bad;

// Refuses control characters, both 0x00 to 0x1F and 0x7F to 0x9F, besides the listed punctuation.
// It takes whole code points, so the caller decodes UTF-8 first; single bytes of a multibyte
// letter could fall into the second range.
bool forbidden_char(char32_t c) {
  static constexpr std::u32string_view kForbidden = U"\"*,/:;<=>?\\`|";
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || kForbidden.find(c) != std::u32string_view::npos;
}

// Current page setup names are stored as given, so they are compared without trimming.
void rename_current(doc::Drawing& d, std::string_view from, const std::string& to) {
  // Several layouts may name the same setup, so the loop does not stop at the first match. An
  // empty `to` clears the reference, which is how deleting uses it. `from` is only a view, so
  // callers pass a string of their own and not one held in the drawing being changed.
  for (doc::DrawingLayout& l : d.layouts)
    if (base::ascii_iequal(l.page_setup_name, from)) l.page_setup_name = to;
  if (base::ascii_iequal(d.model_page_setup_name, from)) d.model_page_setup_name = to;
}

// An explicit null counts as a missing key, so {"from": null} behaves as if `from` had been left
// out. The pointer refers into args and is good only as long as they live.
const Json* present(const Json& args, std::string_view key) {
  auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// Returns the trimmed name, which is what callers should store. `except` is the setup's own
// present name when renaming: it lets "Plan" become "PLAN", which would otherwise clash with
// itself.
std::expected<std::string, CommandError> validate_page_setup_name(std::string_view command,
                                                                  const std::vector<doc::PageSetup>& setups,
                                                                  std::string_view name,
                                                                  std::optional<std::string_view> except) {
  std::string_view t = base::trim_unicode(name);
  if (t.empty()) return std::unexpected(bad(command, "page setup name is empty"));
  const std::u32string chars = base::utf8_to_u32(t);
  // The limit counts code points, not bytes: 255 two-byte letters take 510 bytes and still pass.
  if (chars.size() > 255) return std::unexpected(bad(command, "page setup name is longer than 255 characters"));
  for (char32_t c : chars)
    if (forbidden_char(c)) return std::unexpected(bad(command, fmt::format("invalid page setup name `{}`", t)));
  for (const doc::PageSetup& s : setups) {
    if (except && base::ascii_iequal(s.name, *except)) continue;
    if (base::ascii_iequal(s.name, t)) return std::unexpected(bad(command, fmt::format("page setup `{}` already exists", t)));
  }
  return std::string(t);
}

std::expected<std::string, CommandError> check_new_page_setup_name(std::string_view command,
                                                                   const std::vector<doc::PageSetup>& setups,
                                                                   std::string_view name) {
  return validate_page_setup_name(command, setups, name, std::nullopt);
}

// Gives an index and not a pointer, so the result can still be used on the writable drawing
// obtained afterwards. The error quotes the name as it was passed, untrimmed.
std::expected<std::size_t, CommandError> find_named_page_setup(std::string_view command,
                                                               const std::vector<doc::PageSetup>& setups,
                                                               std::string_view name) {
  std::string_view t = base::trim_unicode(name);
  for (std::size_t i = 0; i < setups.size(); ++i)
    if (base::ascii_iequal(setups[i].name, t)) return i;
  return std::unexpected(bad(command, fmt::format("no page setup `{}`", name)));
}

Json named_page_setup_json(const doc::PageSetup& setup) {
  return Json{{"name", setup.name}, {"model", setup.model}, {"page", serialize_plot_settings(setup.settings)}};
}

// For model space, plotArea and plotWindow are checked and applied here and taken out of the
// arguments; plot_settings_from_args gets only what is left. Paper setups, and calls with neither
// key, go to it unchanged.
std::expected<void, CommandError> apply_page_setup_args(std::string_view command, const Json& args, bool model,
                                                        doc::PlotSettings& page) {
  if (!model || !args.is_object() || (!args.contains("plotArea") && !args.contains("plotWindow")))
    return plot_settings_from_args(command, args, model, page);
  Json rest = args;
  // Changes go into a copy that replaces `page` only after the remaining arguments are accepted
  // too, so an error on this path leaves the caller's settings whole.
  doc::PlotSettings work = page;
  if (auto it = args.find("plotArea"); it != args.end()) {
    // A value that is not a string, null included, becomes an empty word and fails the test below
    // with the same message as an unknown one.
    std::string word = it->is_string() ? base::ascii_to_lower(it->get_ref<const std::string&>()) : std::string();
    if (word != "extents" && word != "display" && word != "limits" && word != "window")
      return std::unexpected(bad(command, "a model space page setup's `plotArea` must be extents, display, limits or window"));
    work.plot_area = std::move(word);
    rest.erase("plotArea");
  }
  if (auto it = args.find("plotWindow"); it != args.end()) {
    // The order of the tests matters: the size means four numbers only once the value is known to
    // be an array, and get<double> would throw on a value that is not a number.
    const bool four = it->is_array() && it->size() == 4 &&
                      std::all_of(it->begin(), it->end(), [](const Json& v) {
                        return v.is_number() && std::isfinite(v.get<double>());
                      });
    if (!four) return std::unexpected(bad(command, "`plotWindow` must be [x1, y1, x2, y2] in drawing units"));
    // The corners are kept in the order given; [10, 10, 0, 0] is not sorted.
    for (std::size_t i = 0; i < 4; ++i) work.plot_window[i] = (*it)[i].get<double>();
    rest.erase("plotWindow");
  }
  if (auto r = plot_settings_from_args(command, rest, true, work); !r) return r;
  page = std::move(work);
  return {};
}

doc::PlotSettings default_model_page_setup(const doc::Drawing& drawing) {
  // The flag is true only for MEASUREMENT 1, which means metric. A drawing without the variable
  // gets false.
  const doc::HeaderValue* v = doc::header_var(drawing.header, "MEASUREMENT");
  return doc::default_model_plot_settings(v && doc::header_value_as_int(*v) == 1);
}

CommandError no_page_setup_error(std::string_view name) {
  return bad("pagesetup.new", fmt::format("no page setup `{}`", base::trim_unicode(name)));
}

HandlerResult pagesetup_new_api(Session& session, const Json& args) {
  constexpr std::string_view kCmd = "pagesetup.new";
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  // `none` has to be a named local because `a` may refer to it until the end. Arguments that are
  // not an object are thus read as empty and fail on the missing name.
  const Json none = Json::object();
  const Json& a = args.is_object() ? args : none;
  const Json* name_arg = present(a, "name");
  if (!name_arg || !name_arg->is_string()) return std::unexpected(bad(kCmd, "`name` is required"));
  auto name = check_new_page_setup_name(kCmd, d.page_setups, name_arg->get_ref<const std::string&>());
  if (!name) return std::unexpected(name.error());
  if (d.page_setups.size() >= kMaxPageSetups)
    return std::unexpected(bad(kCmd, fmt::format("a drawing keeps at most {} page setups", kMaxPageSetups)));
  // No current layout means that model space is active.
  const bool in_model = !slot->current_layout.has_value();
  bool from_setup = false;
  if (const Json* f = present(a, "fromSetup")) {
    if (!f->is_boolean()) return std::unexpected(bad(kCmd, "`fromSetup` must be true or false"));
    from_setup = f->get<bool>();
  }
  doc::PlotSettings page;
  bool model = true;
  if (const Json* from = present(a, "from")) {
    if (!from->is_string()) return std::unexpected(bad(kCmd, "`from` must be a layout or page setup name"));
    std::string_view t = base::trim_unicode(from->get_ref<const std::string&>());
    // Copies a setup's settings together with its kind. `quiet` changes only the message: after
    // layouts were searched as well, the error says that neither a layout nor a page setup was
    // found.
    auto named = [&](bool quiet) -> std::expected<void, CommandError> {
      auto i = find_named_page_setup(kCmd, d.page_setups, t);
      if (!i) {
        if (quiet) return std::unexpected(bad(kCmd, fmt::format("no layout or page setup `{}`", t)));
        return std::unexpected(no_page_setup_error(t));
      }
      page = d.page_setups[*i].settings;
      model = d.page_setups[*i].model;
      return {};
    };
    // The words none and model and the layout names win over setups of the same name. fromSetup
    // skips them all, which makes a setup called "Model" reachable.
    if (from_setup) {
      if (auto r = named(false); !r) return std::unexpected(r.error());
    } else if (base::ascii_iequal(t, "<none>") || base::ascii_iequal(t, "none")) {
      // Starting from nothing, the kind follows the space the user is in.
      model = in_model;
      page = in_model ? default_model_page_setup(d) : default_paper_for_drawing(d);
    } else if (base::ascii_iequal(t, "model")) {
      page = doc::model_page_setup(d);
    } else if (const doc::DrawingLayout* l = doc::layout_by_name(d, t)) {
      page = l->plot_settings;
      model = false;
    } else if (auto r = named(true); !r) {
      return std::unexpected(r.error());
    }
  } else if (const doc::DrawingLayout* l = in_model ? nullptr : doc::layout_by_name(d, *slot->current_layout)) {
    // With no `from`, the current layout is the base. If its name is not found in the drawing, the
    // model page is used, as it is in model space.
    page = l->plot_settings;
    model = false;
  } else {
    page = doc::model_page_setup(d);
  }
  if (const Json* m = present(a, "model")) {
    if (!m->is_boolean()) return std::unexpected(bad(kCmd, "`model` must be true or false"));
    // An explicit `model` overrides the kind taken from the base, so it must be settled before the
    // plot area is fitted to it.
    model = m->get<bool>();
  }
  // The inherited plot area may not suit the final kind: a layout's "layout" area turned into a
  // model setup becomes "extents". This comes before the arguments are applied, so that a plotArea
  // given by the caller is not overwritten.
  if (!model)
    page.plot_area = "layout";
  else if (page.plot_area != "extents" && page.plot_area != "display" && page.plot_area != "limits" &&
           page.plot_area != "window")
    page.plot_area = "extents";
  // Saved before the arguments can replace it, because the check below is given both the inherited
  // table and the new one.
  const std::string previous = page.plot_style_table;
  if (auto r = apply_page_setup_args(kCmd, a, model, page); !r) return std::unexpected(r.error());
  if (auto r = check_plot_style_table_mode(kCmd, d, std::nullopt, previous, page.plot_style_table); !r)
    return std::unexpected(r.error());
  doc::PageSetup record{*name, std::move(page), model};
  // The result is made while the record is still whole; the next line moves it into the drawing.
  Json result = named_page_setup_json(record);
  doc::drawing_make_mut(slot->drawing).page_setups.push_back(std::move(record));
  return result;
}

HandlerResult pagesetup_rename_api(Session& session, const Json& args) {
  constexpr std::string_view kCmd = "pagesetup.rename";
  if (!args.is_object() || !args.contains("from") || !args["from"].is_string())
    return std::unexpected(bad(kCmd, "`from` is required"));
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  auto index = find_named_page_setup(kCmd, d.page_setups, args["from"].get_ref<const std::string&>());
  if (!index) return std::unexpected(index.error());
  // A copy is needed, since the stored name is overwritten before rename_current and the result
  // use the old one.
  const std::string old_name = d.page_setups[*index].name;
  // `to` is looked at only after `from` has been found, so an unknown setup is reported before a
  // missing new name.
  if (!args.contains("to") || !args["to"].is_string()) return std::unexpected(bad(kCmd, "`to` is required"));
  auto to = validate_page_setup_name(kCmd, d.page_setups, args["to"].get_ref<const std::string&>(), old_name);
  if (!to) return std::unexpected(to.error());
  doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
  w.page_setups[*index].name = *to;
  rename_current(w, old_name, *to);
  return Json{{"from", old_name}, {"to", *to}};
}

HandlerResult pagesetup_delete_api(Session& session, const Json& args) {
  constexpr std::string_view kCmd = "pagesetup.delete";
  if (!args.is_object() || !args.contains("name") || !args["name"].is_string())
    return std::unexpected(bad(kCmd, "`name` is required"));
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto index = find_named_page_setup(kCmd, slot->drawing->page_setups, args["name"].get_ref<const std::string&>());
  if (!index) return std::unexpected(index.error());
  doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
  // The name is moved out before the record is erased, as the references and the result still need
  // it.
  std::string removed = std::move(w.page_setups[*index].name);
  w.page_setups.erase(w.page_setups.begin() + static_cast<std::ptrdiff_t>(*index));
  // Layouts and model space that named the setup lose only the name; their own plot settings are
  // not touched.
  rename_current(w, removed, std::string());
  return Json{{"deleted", removed}};
}

HandlerResult pagesetup_list_api(Session& session, const Json&) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  Json setups = Json::array();
  for (const doc::PageSetup& s : d.page_setups) setups.push_back(named_page_setup_json(s));
  // Setups are listed in stored order, layouts in the order of their tabs.
  return Json{{"setups", std::move(setups)},
              {"model", Json{{"pageSetup", d.model_page_setup_name}}},
              {"layouts", layout_page_setup_rows(layouts_by_tab_order(d))}};
}

}  // namespace quodra::engine
