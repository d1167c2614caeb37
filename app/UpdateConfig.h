#pragma once
// The remote update of the service and ad configurations, as the game runs it: by the
// tool `timberline --update-config`, or in the background of the game when the settings
// ask for it ("remote_update").
#include "app/Options.h"

namespace app {

/// Starts the service layer and runs its remote update headless, printing one line per
/// step and a summary per configuration on stdout. Exit code: 0 when neither ended in a
/// network, HTTP or parse error, 1 otherwise, 2 for a refused --server or --ca-file.
/// Needs the data folder, log and preferences set up.
[[nodiscard]] int runUpdateConfig(const Options& options);

/// With "remote_update" set, starts a task (stepped by the frame loop) that waits for the
/// service start (the main menu's `VESSAManager.init`) and then runs the remote update
/// while the game plays on. Does nothing otherwise.
void startBackgroundRemoteUpdate();

}  // namespace app
