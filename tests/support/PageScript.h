#pragma once

#include <webkit2/webkit2.h>

#include <string>

// Runs `script` in the page `view` shows and gives its result as a string:
// a round trip to the web process, so that what the page did before has
// reached this process by then. Empty, and a failure of the test, when the
// script fails or the page does not answer within 20 seconds.
std::string EvaluateInPage(WebKitWebView* view, const std::string& script);
