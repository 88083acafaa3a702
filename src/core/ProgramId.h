#pragma once

#include <string>

namespace core {

// The application ID of the program that keeps its files in `folder` (the
// folder's real path, as bytes): `baseId` and one element more, "f" and the
// first 16 hex digits of the path's SHA-256. Each folder so has a name of its
// own on the session bus, valid there whatever bytes the path holds, and the
// same at every start.
std::string ProgramIdForFolder(const std::string& baseId, const std::string& folder);

// The object path GApplication exports an application ID's objects under:
// "/", then the ID with each "." made "/" and each "-" made "_".
std::string ObjectPathForId(const std::string& id);

// Whether a session bus is there to be found: its address is set, or the
// login session's bus socket ($XDG_RUNTIME_DIR/bus) exists. Without one,
// GLib would try to start a bus through dbus-launch, which takes time and
// talks to the display; a program alone on its display needs none.
bool SessionBusKnown();

}  // namespace core
