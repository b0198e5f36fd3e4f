// The `convert` subcommand: one drawing read and written again in the format of the
// output's extension, with notes on what the reader left out and what is not drawn.
#include <fmt/format.h>

#include <map>
#include <thread>

#include "assistant/saturating.h"
#include "base/utf8.h"
#include "cli_main.h"
#include "drawing_files.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/file_access.h"
#include "engine/session/operations.h"
#include "handlers.h"
#include "text/font_catalog.h"

namespace quodra::cli {

namespace {

std::string entries_text(const std::map<std::string, std::uint64_t>& m) {
  std::string s;
  for (const auto& [k, v] : m) s += fmt::format("{}{}: {}", s.empty() ? "" : ", ", k, v);
  return s;
}

}  // namespace

FramingMode framing_mode(const FramingArgs& f, std::optional<ExportRect>& window) {
  if (f.window) {
    window = ExportRect{f.window->x0, f.window->y0, f.window->x1, f.window->y1};
    return FramingMode::Window;
  }
  if (f.view) return *f.view == FramingView::Extents ? FramingMode::FitExtents : FramingMode::Current;
  return FramingMode::Default;
}

CliResult cli_convert(const ConvertArgs& args, OutputContext& ctx) {
  // A name no part of the program could open again is refused before any work.
  for (const std::string& path : {args.input, args.output})
    if (!base::is_valid_utf8(path)) return std::unexpected(CliError::not_unicode(path));
  std::optional<ExportRect> window;
  FramingMode mode = framing_mode(args.framing, window);
  const engine::FileKind kind = engine::file_kind_from_extension(args.output);
  const bool picture = kind == engine::FileKind::Svg || kind == engine::FileKind::Png || kind == engine::FileKind::Pdf;
  // A picture's texts need the system's fonts: they are listed (the font configuration
  // read, the font folders walked) beside the read, which leaves cores idle, rather
  // than by the first text drawn while every other drawing thread waits for it.
  std::jthread fonts;
  if (picture) fonts = std::jthread([] { text::FontCatalog::process().stats(); });
  engine::Session session = engine::new_session();
  if (auto ok = open_drawing_path(session, args.input); !ok) return ok;
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CliError::command(engine::CommandError::no_active_document()));
  const doc::Drawing& d = *doc->drawing;
  // What the reader noted (a cut-off file, what an import left out) is told, since the
  // output will lack it.
  for (const std::string& w : d.warnings) print_note(ctx, fmt::format("{}: {}", args.input, w));
  std::uint64_t unread = 0;
  for (const auto& [k, v] : d.left_out_counts) unread = assistant::sat_add(unread, v);
  if (unread != 0)
    print_note(ctx, fmt::format("{}: {} {} could not be read and are left out ({})", args.input, unread,
                                unread == 1 ? "record" : "records", entries_text(d.left_out_counts)));
  if (picture) {
    std::map<std::string, std::uint64_t> unknown;
    std::uint64_t total = 0;
    d.model.for_each([&](const doc::Entity& e) {
      if (const auto* u = e.kind.get_if<doc::Unknown>()) {
        auto& n = unknown[u->dxf_type];
        n = assistant::sat_add(n, 1);
        total = assistant::sat_add(total, 1);
      }
    });
    if (total != 0)
      print_note(ctx, fmt::format("{}: {} {} not drawn ({})", args.input, total, total == 1 ? "entity" : "entities",
                                  entries_text(unknown)));
  }
  auto framing = export_framing(session, mode, window, nullptr);
  if (!framing) return std::unexpected(framing.error());
  CliResult written = write_drawing_output(session, args.output, *framing, ctx);
  keep_drawings_until_exit(session);
  return written;
}

}  // namespace quodra::cli
