#pragma once

#include <sys/types.h>

// Kills (SIGKILL) every web content process this test process started, as
// a crash or the out-of-memory killer would; gives how many it killed.
int KillWebProcesses();

// The engine's network process that this test process started and that
// still runs, or 0.
pid_t NetworkProcessId();

// Whether a web content process this test process started runs: the
// engine's pane of a program the test started has made its view.
bool AWebProcessRuns();
