#pragma once

// The program entry: initialise, create the main window and the register
// dialog, run, and give the exit status (1 when start-up failed).
int RunKorvane(int argc, char** argv);
