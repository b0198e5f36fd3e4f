// quodra-cli: the headless program's entry.
#include <csignal>
#include <string>
#include <vector>

#include "cli_main.h"
#include "engine/files/atomic_write.h"

int main(int argc, char** argv) {
  // A closed pipe shows as EPIPE on the write, which the output code handles quietly.
  std::signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit fails with EFBIG, which a save reports as its
  // failure (and cleans up after), instead of killing the program mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGTERM, SIGHUP or SIGINT in the middle of a save ends the program without the
  // save's temporary file left beside its target.
  quodra::engine::remove_temp_files_on_termination_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  quodra::cli::FdWriter out(1), err(2);
  quodra::cli::leave_drawings_at_exit(true);
  return quodra::cli::cli_main(args, out, err, quodra::cli::process_env());
}
