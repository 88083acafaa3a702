#pragma once

#include <gio/gio.h>

#include <string>

namespace browser {

// Why the page at `address` could not be shown, as a sentence for the user:
// from the engine's error, or from the certificate's faults when the
// server's certificate was refused (`certificate` is 0 otherwise). An
// address with user info is refused for that alone, whatever the error.
std::string FailureReason(const std::string& address, const GError* error, GTlsCertificateFlags certificate);

// Whether a load whose main resource began at `began` failed at `address`
// because a server sent it off the web (to data:, file: and the like). The
// engine refuses each such redirect, under unrelated errors (a refused
// port, a cancel): the reason then comes from RedirectReason.
bool LeftTheWeb(const std::string& began, const std::string& address);

// Why a server's redirect to `address` (off the web) is not followed.
std::string RedirectReason(const std::string& address);

}  // namespace browser
