#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

// Handles the main loop's events until `done` holds; a failure naming `what`
// once `limit` has passed. The only fixed wait is the millisecond the loop
// sleeps when it has nothing to do.
::testing::AssertionResult PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                                     const std::string& what = "a condition");

// Handles what the main loop has ready now, without waiting for more.
void PumpPending();

// A sentinel in the main loop: handles events until an idle call at the
// lowest priority, added now, has run. Everything the loop had due before
// (timeouts that were ready, idle calls added earlier, a frame) has run by
// then.
::testing::AssertionResult PumpUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(20));
