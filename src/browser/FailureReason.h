#pragma once

#include <gio/gio.h>

#include <string>

namespace browser {

// Why a page could not be shown, as a sentence for the user: from the
// engine's error, or from the certificate's faults when the server's
// certificate was refused (`certificate` is 0 otherwise).
std::string FailureReason(const GError* error, GTlsCertificateFlags certificate);

}  // namespace browser
