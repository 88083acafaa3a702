#pragma once

// Kills (SIGKILL) every web content process this test process started, as
// a crash or the out-of-memory killer would; gives how many it killed.
int KillWebProcesses();
