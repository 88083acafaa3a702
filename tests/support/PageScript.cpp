/*
 * Turns WebKit's asynchronous script call into a blocking one: EvaluateInPage starts the script
 * and pumps the main loop until Finished has stored the value or the error in a Result both sides
 * share.
 */
#include "support/PageScript.h"

#include "support/Pump.h"

#include <memory>

namespace {

struct Result {
    bool done = false;
    bool failed = false;
    std::string value;
};

void Finished(GObject* view, GAsyncResult* async, gpointer data)
{
    // Owned with the waiting side, which may have given up by now.
    const std::unique_ptr<std::shared_ptr<Result>> owner(static_cast<std::shared_ptr<Result>*>(data));
    Result& result = **owner;
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error)) {
        gchar* text = jsc_value_to_string(value);
        result.value = text ? text : "";
        g_free(text);
        g_object_unref(value);
    } else {
        result.failed = true;
        result.value = error ? error->message : "";
        g_clear_error(&error);
    }
    // Set on success and on failure alike, as the wait looks at nothing else.
    result.done = true;
}

}  // namespace

std::string EvaluateInPage(WebKitWebView* view, const std::string& script)
{
    auto result = std::make_shared<Result>();
    // The callback gets its own shared pointer, so a reply after the timeout still has a Result to
    // write to.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, Finished,
                                        new std::shared_ptr<Result>(result));
    const auto answered = PumpUntil([&] { return result->done; }, std::chrono::seconds(20),
                                    "the page to run \"" + script + "\"");
    // After a timeout `failed` is still false, so the empty value is returned below.
    EXPECT_TRUE(answered);
    if (result->failed) {
        ADD_FAILURE() << "\"" << script << "\" failed in the page: " << result->value;
        return "";
    }
    return result->value;
}
