#pragma once

#include "core/Remote.h"
#include "forms/Application.h"

#include <string>
#include <vector>

// The remote: a running program offers the channel arrows and the tune on
// the session bus, under an application ID of its working folder's own;
// `korvane --remote` sends one to the program of the folder it runs in.

// The application ID of the program of the working folder (its real path);
// empty when the folder has none (it was removed) or there is no session bus
// to register on.
std::string WorkingFolderProgramId();

// What the running program lets other programs do, on its main window,
// exactly as its own controls do it: channel-up and channel-down are a click
// on the upper or lower arrow, tune sets the arrows' position and then the
// display, as the register command does, so that only a new channel loads.
std::vector<forms::TAction> RemoteActions();

// Sends `request` to the program of the working folder, never starting one,
// and gives the exit status: 0 when it was delivered, 1 when no program runs
// there or the bus cannot be reached (said on standard error). Opens no display.
int SendRemoteRequest(const core::RemoteRequest& request);
