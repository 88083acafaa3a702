/*
 * Feeds addresses as a user might type them to core::FixUpAddress and compares the outcome with
 * the address to be loaded.
 */
#include "core/AddressFixup.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressFixupTest, TypedAddressesBecomeLoadableAddresses)
{
    struct Case {
        std::string typed, loaded;
    };
    // A host without a scheme gets https, but localhost and loopback numbers get http, and the
    // port in "localhost:8080" must not pass for a scheme. A blank is percent-encoded in a file
    // path and kept in a web address.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"about:blank", "about:blank"},
        {"https://example.com/a b", "https://example.com/a b"},
        {"  http://example.com/  ", "http://example.com/"},
        {"example.com", "https://example.com"},
        {"example.com/path?q=1", "https://example.com/path?q=1"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"LOCALHOST", "http://LOCALHOST"},
        {"127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        {"[::1]:8080/", "http://[::1]:8080/"},
        {"/tmp/a page.html", "file:///tmp/a%20page.html"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"data:text/html,hi", "data:text/html,hi"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::FixUpAddress(c.typed), c.loaded) << c.typed;
}

}  // namespace
