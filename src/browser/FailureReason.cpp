/*
 * Turns a failed load into one sentence for the user by testing causes in a fixed order, the first
 * match winning: user info in the address, certificate flags, the error's domain and code, then
 * the engine's own message. Redirects off the web are recognised and worded apart from this, by
 * scheme alone.
 */
#include "browser/FailureReason.h"

#include "core/PageAddress.h"
#include "forms/Messages.h"

#include <webkit2/webkit2.h>

namespace browser {

std::string FailureReason(const std::string& address, const GError* error, GTlsCertificateFlags certificate)
{
    namespace messages = forms::messages;
    if (const auto host = core::HostBehindUserInfo(address)) return messages::AddressHasUserInfo(*host);
    if (certificate != 0) {
        // Several flags may be set at once and the order picks the one told: an unknown issuer
        // with an expired date (1 + 8 = 9) reads as untrusted.
        if (certificate & G_TLS_CERTIFICATE_UNKNOWN_CA) return messages::CertificateUntrusted();
        if (certificate & G_TLS_CERTIFICATE_BAD_IDENTITY) return messages::CertificateForAnotherServer();
        if (certificate & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED))
            return messages::CertificateOutOfDate();
        if (certificate & G_TLS_CERTIFICATE_REVOKED) return messages::CertificateRevoked();
        return messages::CertificateInvalid();
    }
    if (!error) return messages::LoadFailed("");
    // The engine passes errors from the network library on in their own
    // domains (GIO, the resolver).
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return messages::ConnectionRefused();
        case G_IO_ERROR_TIMED_OUT:
            return messages::NoAnswer();
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return messages::ServerUnreachable();
        // Other GIO codes match no test below either and end at the general message.
        default:
            break;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return messages::ServerNotFound();
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL))
        return messages::AddressCannotBeShown();
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT))
        return messages::RestrictedPort();
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE))
        return messages::TypeCannotBeShown();
    return messages::LoadFailed(error->message ? error->message : "");
}

bool LeftTheWeb(const std::string& began, const std::string& address)
{
    // An address with an empty scheme does not count as having left, nor does a load that began
    // off the web.
    return core::IsWebAddress(began) && !core::AddressScheme(address).empty() && !core::IsWebAddress(address);
}

std::string RedirectReason(const std::string& address)
{
    namespace messages = forms::messages;
    const std::string scheme = core::AddressScheme(address);
    // These comparisons are exact: a scheme in capitals or with its colon would fall through to
    // the last sentence.
    if (scheme == "file") return messages::RedirectToLocalFile();
    if (scheme == "javascript") return messages::RedirectToScript();
    if (scheme == "data" || scheme == "blob") return messages::RedirectToPageContent(scheme);
    return messages::RedirectToLocalAddress(scheme);
}

}  // namespace browser
