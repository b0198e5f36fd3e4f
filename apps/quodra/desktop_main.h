// The desktop program's start-up: logging and the failure hooks, launch arguments and
// environment, the log file, the engine's hooks, the settings and crash-report folders,
// fonts, and the window loop (started again without multisampling when refused).
#pragma once

namespace quodra::app {

/// The exit status: 0 normal end, 1 start-up or window failure, 2 refused arguments.
int desktop_main(int argc, char** argv);

}  // namespace quodra::app
