// What kind of address a page asks for: the scheme, user info hiding the
// real host, and ports the engine blocks.
#include "Require.h"
#include "core/PageAddress.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    const bool web = core::IsWebAddress(address);
    Require(!web || core::MayDownloadFrom(address), "a download may come from the web");
    const std::string scheme = core::AddressScheme(address);
    Require(web == (scheme == "http" || scheme == "https"), "the web is http and https");
    Require(scheme.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ:/") == std::string::npos,
            "a scheme is in lower case, without its colon");
    if (const auto host = core::HostBehindUserInfo(address)) {
        Require(web, "user info is looked for in web addresses only");
        Require(host->find_first_of("@/\\?#") == std::string::npos,
                "the real host holds no user info or path");
    }
    Require(!core::HasBlockedPort(address) || web, "blocked ports are those of web addresses");
    return 0;
}
