// libFuzzer target: any bytes read and evaluated as LISP must give a value or an error
// within the step, cell and text bounds, never a crash, a hang or an unbounded allocation.
// The run counts as an assistant's, so that no built-in touches files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/lisp/interpreter.h"
#include "engine/lisp/reader.h"
#include "engine/session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quodra::lisp;
  quodra::engine::AssistantScope no_files(true);
  auto exprs = lisp_read_all(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!exprs) return 0;
  auto interp = lisp_new_interpreter();
  LispMeters& m = lisp_meters();
  m = LispMeters{live_cell_count() + 200000, 0, 1 << 20, 0};
  LispRun run = lisp_new_run(std::move(*exprs));
  LispContext ctx{nullptr, *interp};
  for (int slice = 0; slice < 10; ++slice) {
    std::uint64_t steps = 0;
    ctx.work_tally = 0;
    LispStepResult r = lisp_eval_step(run, ctx, 100000, steps);
    if (r.kind == LispStepResult::Kind::Suspended) lisp_resume(run, {});
    if (r.kind == LispStepResult::Kind::Finished || r.kind == LispStepResult::Kind::Failed) break;
  }
  return 0;
}
