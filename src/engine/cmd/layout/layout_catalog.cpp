// Catalog list of the layout family: LAYOUT and the layout calls, MVIEW and the viewport
// entries, VPCLIP, MSPACE and PSPACE.
#include <nlohmann/json.hpp>

#include "engine/cmd/layout/layout_calls.h"
#include "engine/cmd/layout/layout_commands.h"
#include "engine/cmd/layout/layout_family.h"
#include "engine/cmd/layout/model_space.h"
#include "engine/cmd/layout/viewport_clip.h"
#include "engine/cmd/layout/viewport_commands.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"
#include "engine/views/layout_switch.h"

namespace quodra::engine {

namespace {

// Adds option "polygonal" to the arguments and hands them to mview_api, so the menu entry and a
// plain mview call with that option share one implementation. A rule added to mview_api therefore
// reaches this entry too.
HandlerResult mview_polygonal_api_entry(Session& session, const Json& args) {
  return mview_api(session, json_object_with(args, "option", "polygonal"));
}
// Takes the same route as the polygonal entry, with option "object"; the object to clip by comes
// from the caller's own arguments.
HandlerResult mview_object_api_entry(Session& session, const Json& args) {
  return mview_api(session, json_object_with(args, "option", "object"));
}
// A factory receives nothing but the session, so the viewport count travels as a template argument
// and each N becomes a function of its own: vports_factory_entry<3> calls
// vports_factory_for(session, 3). The plain "vports" entry uses N = 0, since its id names no
// count.
template <unsigned N>
std::expected<CommandPtr, CommandError> vports_factory_entry(Session& session) {
  return vports_factory_for(session, N);
}
// Binds the count for the structured call in the same way. The call name stays "vports" for each
// N, so vports.3 passes "vports" and 3, not "vports.3".
template <int N>
HandlerResult vports_count_entry(Session& session, const Json& args) {
  return create_viewports_api(session, args, N, "vports");
}

// Puts the handler before the factory, the reverse of command_entry, so that the factory can be
// left out. Entries such as layout.delete or mspace rely on this and pass a null factory. Menu
// path and aliases are taken by value because they are moved on.
CommandSpec entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                  std::vector<std::string_view> aliases, std::string_view text, StructuredHandler handler,
                  bool edits_drawing, CommandFactory factory = nullptr) {
  return command_entry(id, title, std::move(menu), std::move(aliases), text, factory, handler, edits_drawing);
}

}  // namespace

// Builds the list anew on each call. A row ties one id to two ways in: the handler for structured
// calls and, where given, the factory for the typed command, as mview does with mview_api and
// mview_factory. The flag after the handler is edits_drawing; layout.list, mspace and pspace pass
// false and the other rows pass true. Ids, titles and help texts travel as string views, so keep
// them literals; a view of a temporary string would dangle.
QUODRA_CATALOG_LIST std::vector<CommandSpec> layout_command_specs() {
  return {
      entry("layout", "Layout", {}, {"lo"},
            "{option: new|copy|delete|rename|saveas|set|list, name?, to?, path? (saveas)} "
            "(typed LAYOUT / -LAYOUT: option prompts)",
            layout_api, true, &new_command<LayoutCommand>),
      entry("layout.new", "New Layout", {"Insert", "Layout", "New Layout"}, {},
            "{name?, viewport?: bool (default true)} → {name, viewport}", layout_new_api, true, &new_command<NewLayoutCommand>),
      entry("layout.delete", "Delete Layout", {}, {}, "{name}", layout_delete_api, true),
      entry("layout.rename", "Rename Layout", {}, {}, "{from?: current layout, to}", layout_rename_api, true),
      entry("layout.copy", "Copy Layout", {}, {}, "{from, to?}", layout_copy_api, true),
      entry("layout.list", "List Layouts", {}, {}, "→ [{name, tabOrder, page, viewports}]", layout_list_api, false),
      entry("mview", "Viewports", {}, {"mv"},
            "{option?: fit|polygonal|object|on|off|lock|restore, p1?, p2? (default: printable area), count?: 1-4, "
            "arrangement?: vertical|horizontal|left|right|above|below, points?: [[x,y]…] + bulges? (polygonal), "
            "object? (closed object to clip by), handles? + locked? (on/off/lock), name? (restore: a model space "
            "viewport configuration, default *Active; its viewports fill p1-p2 or the printable area), layout?}",
            mview_api, true, mview_factory),
      entry("mview.polygonal", "Polygonal Viewport", {"View", "Viewports", "Polygonal Viewport"}, {},
            "{points: [[x,y]…] (at least three), bulges?, layout?}", mview_polygonal_api_entry, true, mview_polygonal_factory),
      entry("mview.object", "Viewport from Object", {}, {}, "{object: closed object to clip by, layout?}",
            mview_object_api_entry, true, mview_object_factory),
      entry("vpclip", "Clip Viewport", {"Modify", "Clip", "Viewport"}, {},
            "{handle?: viewport (default: selected or active), object?: closed object | points?: [[x,y]…] + "
            "bulges?, delete?: bool, layout?}",
            vpclip_api, true, vpclip_factory),
      entry("vports", "New Viewports...", {"View", "Viewports", "New Viewports..."}, {},
            "{count?: 1-4, arrangement?, p1?, p2?, layout?} (typed in the Model tab: tiled viewports; their JSON "
            "form is -vports)",
            mview_api, true, vports_factory_entry<0>),
      entry("vports.1", "1 Viewport", {"View", "Viewports", "1 Viewport"}, {}, "{p1?, p2?, layout?}",
            vports_count_entry<1>, true, vports_factory_entry<1>),
      entry("vports.2", "2 Viewports", {"View", "Viewports", "2 Viewports"}, {},
            "{p1?, p2?, arrangement?: vertical|horizontal, layout?}", vports_count_entry<2>, true, vports_factory_entry<2>),
      entry("vports.3", "3 Viewports", {"View", "Viewports", "3 Viewports"}, {},
            "{p1?, p2?, arrangement?: right|left|above|below|vertical|horizontal, layout?}", vports_count_entry<3>,
            true, vports_factory_entry<3>),
      entry("vports.4", "4 Viewports", {"View", "Viewports", "4 Viewports"}, {}, "{p1?, p2?, layout?}",
            vports_count_entry<4>, true, vports_factory_entry<4>),
      entry("mspace", "Model Space (in viewport)", {}, {"ms"},
            "{handle?: viewport, at?: [x,y] paper point inside a viewport} (default: the last active or first "
            "viewport)",
            mspace_api, false),
      entry("pspace", "Paper Space", {}, {"ps"}, "", pspace_api, false),
  };
}

// Passes make_first_viewport on as a function pointer, so the code that calls it needs no include
// from this directory. layout_command_specs does not do this, so building the list alone leaves
// the hook uninstalled.
void install_layout_hooks() { install_first_viewport_maker(&make_first_viewport); }

}  // namespace quodra::engine
