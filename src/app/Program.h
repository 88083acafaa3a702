#pragma once

// The program entry: read the command line (and answer it at once when it
// asks for no window), initialise, create the main window and the register
// dialog, run, and give the exit status (1 when start-up failed, 2 for a
// command line it does not take).
int RunKorvane(int argc, char** argv);
