// Output operations of the subcommands.
#include "output.h"

#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "engine/state/command_error.h"

namespace quodra::cli {

// Carries a subcommand's text to its two streams and turns a CliError into its message. Results
// pass through print_line, which adds the newline and hands a write failure to
// report_stdout_error; that sets stdout_failed, after which further results are dropped. Notes go
// to the error stream whatever that flag says, and a failure there is ignored.
std::error_code FdWriter::write(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      // A signal interrupted the call before any byte was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return {errno, std::generic_category()};
    }
    // The system may accept only part of the text: if it takes 4 of 10 bytes, the next round
    // offers the other 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code FdWriter::flush() { return {}; }

std::string error_text(const std::error_code& ec) { return ec.message(); }

bool is_broken_pipe(const std::error_code& ec) { return ec == std::errc::broken_pipe; }

CliError CliError::command(const engine::CommandError& e) { return {Command{e.text()}}; }

std::string CliError::text() const {
  struct Text {
    std::string operator()(const Command& e) const { return e.text; }
    std::string operator()(const Message& e) const { return e.text; }
    std::string operator()(const Output& e) const { return e.text; }
    std::string operator()(const Io& e) const { return error_text(e.error); }
    std::string operator()(const ReadFile& e) const { return e.path + ": " + e.error; }
    std::string operator()(const NoLastHandle& e) const {
      return "--cmd " + e.id + ": `{last}` needs an earlier --cmd in this run to have returned a handle";
    }
    std::string operator()(const WriteFile& e) const { return e.path + ": " + e.error; }
    std::string operator()(const NoModelView&) const { return "--view current: the drawing has no model-space view"; }
    std::string operator()(const EmptyDrawing&) const { return "perf: the drawing is empty"; }
    std::string operator()(const NotUnicode& e) const { return e.path + ": the file name is not valid Unicode"; }
    std::string operator()(const Connect& e) const { return "cannot connect to " + e.address + ": " + e.error; }
  };
  // Each alternative of the variant needs an overload in Text, or this does not compile.
  return std::visit(Text{}, alternative);
}

void report_stdout_error(OutputContext& ctx, const std::error_code& ec) {
  if (ctx.stdout_failed) return;
  ctx.stdout_failed = true;
  // A reader that closed the pipe gets no message: stdout_failed is already true, failure_reported
  // stays false.
  if (is_broken_pipe(ec)) return;
  (void)ctx.err->write("quodra-cli: can't write to stdout: " + error_text(ec) + "\n");
  ctx.failure_reported = true;
}

void print_line(OutputContext& ctx, std::string_view text) {
  if (ctx.stdout_failed) return;
  std::string line(text);
  line += '\n';
  if (auto ec = ctx.out->write(line)) report_stdout_error(ctx, ec);
}

void print_json(OutputContext& ctx, const nlohmann::json& value, bool compact) {
  // Tested here as well as in print_line, so no value is serialised once the output has failed.
  if (ctx.stdout_failed) return;
  // Replacement keeps a value with broken UTF-8 printable instead of failing the run.
  print_line(ctx, value.dump(compact ? -1 : 2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void print_note(OutputContext& ctx, std::string_view text) {
  std::string line(text);
  line += '\n';
  (void)ctx.err->write(line);
}

}  // namespace quodra::cli
