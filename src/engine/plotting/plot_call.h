// PLOT and EXPORTPDF by structured call: one sheet or a list of sheets to a PDF, PNG or
// SVG file, or to Base64 data, with the plot style warnings of the sheets. A plot is
// read from the session, then rendered; the two halves can run on different threads.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::io {
struct PlotProgress;
}

namespace quodra::engine {

struct Settings;

inline constexpr std::string_view kPlotCancelledMessage = "Plotting was cancelled; no file was left.";

/// A plot read from the session: the drawing as it stood (a shared snapshot that later
/// edits leave alone), the sheets, the request, the file or printer and the plot style
/// warnings. Rendering it needs no session and may run on any thread.
struct PlotJob;

/// Reads a `plot` call as the catalog handler does (its device, sheets and refusals,
/// the Block Editor's whole drawing) without rendering anything.
std::expected<std::shared_ptr<const PlotJob>, CommandError> read_plot_job(Session& session, const Json& args);
/// The same for `command` ("plot" or "exportpdf"), its device already turned into options.
std::expected<std::shared_ptr<const PlotJob>, CommandError> read_plot_api(Session& session, const Json& args,
                                                                          std::string_view command);
/// PLOTTRANSPARENCYOVERRIDE 0 and 2 force transparency off and on; otherwise the call's
/// boolean `plotTransparency`, else none, so that the page setup's value applies.
std::optional<bool> effective_plot_transparency(const Settings& settings, const Json& args);
std::size_t plot_job_pages(const PlotJob& job);
/// Renders the job and writes its file (through a temporary file), hands it to the
/// printer, or gives its Base64 data: the `plot` answer. With `progress`, pages are
/// counted and the flag stops it: then the answer is kPlotCancelledMessage, no file is
/// written and nothing reaches the spooler.
HandlerResult render_plot_job(const PlotJob& job, io::PlotProgress* progress);
/// On the session's thread, with what rendering gave: a success echoes the warnings.
HandlerResult finish_plot_job(Session& session, const PlotJob& job, HandlerResult rendered);

/// `command` is "plot" or "exportpdf"; failures are invalid parameters of it. Read,
/// rendered and finished in one go.
HandlerResult plot_api(Session& session, const Json& args, std::string_view command);
/// The catalog handlers: the plot device turned into output options, then plot_api.
HandlerResult plot_entry_api(Session& session, const Json& args);
HandlerResult exportpdf_entry_api(Session& session, const Json& args);

}  // namespace quodra::engine
