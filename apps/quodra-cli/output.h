// The output of a subcommand: results on standard output, notes on standard error,
// the one-time handling of a standard output that cannot be written, and CliError.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {
struct CommandError;
}

namespace quodra::cli {

/// A writable text stream; a write or flush reports the system's error.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual std::error_code write(std::string_view text) = 0;
  virtual std::error_code flush() = 0;
};

/// Writes straight to a file descriptor (no buffering, so a failure shows at once).
class FdWriter : public Writer {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  std::error_code write(std::string_view text) override;
  std::error_code flush() override;

 private:
  int fd_;
};

/// The system's text of an error.
std::string error_text(const std::error_code& ec);
bool is_broken_pipe(const std::error_code& ec);

/// The writers of one subcommand and its two failure flags (they only go to true).
struct OutputContext {
  Writer* out = nullptr;
  Writer* err = nullptr;
  bool stdout_failed = false;
  bool failure_reported = false;
};

/// The error every subcommand returns; `text` is what follows "error: ".
struct CliError {
  std::string text;
  static CliError command(const engine::CommandError& e);
  static CliError message(std::string text) { return {std::move(text)}; }
  static CliError output(std::string output_error_text) { return {std::move(output_error_text)}; }
  static CliError io(const std::error_code& ec) { return {error_text(ec)}; }
  static CliError read_file(std::string_view path, std::string_view error) {
    return {std::string(path) + ": " + std::string(error)};
  }
  static CliError no_last_handle(std::string_view id) {
    return {"--cmd " + std::string(id) + ": `{last}` needs an earlier --cmd in this run to have returned a handle"};
  }
  static CliError write_file(std::string_view path, std::string_view error) { return read_file(path, error); }
  static CliError no_model_view() { return {"--view current: the drawing has no model-space view"}; }
  static CliError empty_drawing() { return {"perf: the drawing is empty"}; }
  static CliError not_unicode(std::string_view path) {
    return {std::string(path) + ": the file name is not valid Unicode"};
  }
};

using CliResult = std::expected<void, CliError>;

void print_json(OutputContext& ctx, const nlohmann::json& value, bool compact);
void print_line(OutputContext& ctx, std::string_view text);
void print_note(OutputContext& ctx, std::string_view text);
void report_stdout_error(OutputContext& ctx, const std::error_code& ec);

}  // namespace quodra::cli
