// A page that asks for a permission is refused at once, without a question.

#include "support/PaneTest.h"

namespace {

using namespace std::chrono_literals;

using PermissionTest = PaneTest;

TEST_F(PermissionTest, RequestsAreRefusedWithoutAPrompt)
{
    struct Case {
        std::string path;
        std::string script;  // sets the title to its outcome
        std::string outcome;
    };
    const Case cases[] = {
        {"/geolocation",
         "navigator.geolocation.getCurrentPosition(() => { document.title = 'allowed'; },"
         " (e) => { document.title = 'refused ' + e.code; });",
         "refused 1"},  // PERMISSION_DENIED
        {"/notification", "Notification.requestPermission().then((p) => { document.title = p; });", "denied"},
    };
    int requests = 0;
    g_signal_connect(probe.ViewMadeNow(), "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest*, gpointer count) {
                         ++*static_cast<int*>(count);  // only if the pane left it to others
                         return FALSE;
                     }),
                     &requests);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.Page(c.path, "<title>asking</title><script>" + c.script + "</script>");
        Open(server.Url(c.path));
        ASSERT_TRUE(WaitForCompletion());
        ASSERT_TRUE(PumpUntil([&] { return Evaluate("document.title") != "asking"; }, 20s));
        EXPECT_EQ(Evaluate("document.title"), c.outcome);
    }
    EXPECT_EQ(requests, 0);
}

}  // namespace
