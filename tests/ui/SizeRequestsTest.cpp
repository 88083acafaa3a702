// Which configure events answer the program's size requests and which were
// sent before a request was handled, in the orders they can come in.

#include "forms/SizeRequests.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Size = forms::SizeRequests::Size;

// One call on the object under test. `taken` is compared for Report alone; Ask and Forget rows
// fill it with false, and the size in a Forget row is not passed on.
struct Step {
    enum { Ask, Forget, Report } what;
    Size size;
    bool taken;  // for a report: whether it is the size
};

// The same size can be stale or current depending on what came before. In the first case 640x480
// is refused while the request for 800x600 is open, because it is the size being replaced; once
// 800x600 has answered, a later 640x480 counts again.
TEST(SizeRequestsTest, AReportOfTheReplacedSizeIsStaleUntilTheRequestIsAnswered)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the replaced size, then the one asked for, then a drag back",
         {{Step::Report, {640, 480}, true},
          {Step::Ask, {800, 600}, false},
          {Step::Report, {640, 480}, false},
          {Step::Report, {800, 600}, true},
          {Step::Report, {640, 480}, true}}},
        {"the window system's own size answers the request",
         {{Step::Report, {640, 480}, true},
          {Step::Ask, {800, 600}, false},
          {Step::Report, {790, 590}, true},
          {Step::Report, {640, 480}, true}}},
        {"two requests in a row: the first one's size is the replaced one",
         {{Step::Report, {640, 480}, true},
          {Step::Ask, {800, 600}, false},
          {Step::Ask, {900, 700}, false},
          {Step::Report, {800, 600}, false},
          {Step::Report, {900, 700}, true}}},
        {"a maximise: whatever comes next is the size",
         {{Step::Report, {640, 480}, true},
          {Step::Ask, {800, 600}, false},
          {Step::Forget, {}, false},
          {Step::Report, {640, 480}, true}}},
        {"no request: every report is the size",
         {{Step::Report, {640, 480}, true}, {Step::Report, {640, 480}, true}, {Step::Report, {1, 1}, true}}},
    };
    for (const Case& c : cases) {
        // Each case needs an object of its own, or a request left open by one would change the
        // answers in the next.
        forms::SizeRequests requests;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.what) {
            case Step::Ask:
                requests.Asked(step.size);
                break;
            case Step::Forget:
                requests.Forget();
                break;
            case Step::Report:
                // A mismatch does not stop the case, so the step number shows which report went
                // wrong first.
                EXPECT_EQ(requests.Reported(step.size), step.taken) << c.what << ", step " << i;
            }
        }
    }
}

}  // namespace
