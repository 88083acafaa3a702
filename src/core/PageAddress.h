#pragma once

#include <optional>
#include <string>
#include <string_view>

// What kind of address a page asks for, before the pane loads it with its
// own trust: a load the program starts is one the engine applies no page
// rules to.
namespace core {

// The address's scheme in lower case ("http"), or empty when it has none.
std::string AddressScheme(std::string_view address);

// An address on the web (http or https): where a page may send the pane by
// itself, as with a link for a new window.
bool IsWebAddress(std::string_view address);

// An address a download may come from: the web, or what the page holds
// itself (data:, blob:); never a local file or another local scheme.
bool MayDownloadFrom(std::string_view address);

// For an http(s) address with user info (a name or password before the
// host, "http://name@host/"), the host it really goes to, with its port;
// nullopt otherwise. Read as the engine reads it: the last "@" before the
// path ends the user info, and "\" ends the host as "/" does.
std::optional<std::string> HostBehindUserInfo(std::string_view address);

// Whether an http(s) address names a port the engine never connects to for
// the web (the fetch standard's bad ports: mail, shell, printer and other
// services a page could abuse). The engine then loads an empty page in its
// place, silently.
bool HasBlockedPort(std::string_view address);

}  // namespace core
