/*
 * Turns the arguments into one of three outcomes: an exit status, a remote request, or neither,
 * which lets the program start normally. GLib parses the options into local variables, which are
 * then examined in order: a parse error, a leftover argument, the version, the remote word.
 * Everything wrong ends in the same usage message with status 2.
 */
#include "app/CommandLine.h"

#include "core/GLibPtr.h"
#include "forms/Application.h"
#include "forms/Messages.h"

#include <glib.h>

#include <clocale>
#include <iostream>
#include <string>

#ifndef KORVANE_VERSION
#error "the build gives the version"
#endif

CommandLine ReadCommandLine(int& argc, char**& argv)
{
    namespace messages = forms::messages;
    // As GTK does once it starts: GLib then prints the usage in the locale's
    // character set and language.
    std::setlocale(LC_ALL, "");
    const std::string program = argc > 0 && argv[0] ? argv[0] : "korvane";
    const std::string title = forms::TitleFromProgramPath(program);

    gboolean version = FALSE;
    gchar* remote = nullptr;
    // The option table and the context keep pointers into these strings, so they have to live
    // until the last use of the context, the usage text included.
    const std::string versionText = messages::VersionOption();
    const std::string remoteText = messages::RemoteOption();
    const GOptionEntry entries[] = {
        {"version", 0, 0, G_OPTION_ARG_NONE, &version, versionText.c_str(), nullptr},
        {"remote", 0, 0, G_OPTION_ARG_STRING, &remote, remoteText.c_str(), "up|down|NN"},
        {},
    };
    const core::GLibPtr<GOptionContext> context(g_option_context_new(nullptr));
    const std::string summary = messages::CommandLineSummary();
    g_option_context_set_summary(context.get(), summary.c_str());
    g_option_context_add_main_entries(context.get(), entries, nullptr);

    const auto usageError = [&](const std::string& message) {
        const core::GCharPtr usage(g_option_context_get_help(context.get(), TRUE, nullptr));
        std::cerr << title << ": " << message << "\n\n" << usage.get() << std::flush;
        return CommandLine{2, std::nullopt};
    };

    GError* failure = nullptr;
    const bool parsed = g_option_context_parse(context.get(), &argc, &argv, &failure);
    const core::GLibPtr<GError> error(failure);
    // GLib allocates the option's string; owning it right after the parse frees it on every return
    // below.
    const core::GCharPtr remoteWord(remote);
    if (!parsed) return usageError(error->message);
    // The parser has removed the options it knows, so only the program name at index 0 may remain.
    if (argc > 1) return usageError(messages::UnexpectedArgument(argv[1]));
    // Tested before the remote, so --version together with --remote up prints the version and
    // sends nothing.
    if (version) {
        std::cout << "korvane " << KORVANE_VERSION << std::endl;
        return CommandLine{0, std::nullopt};
    }
    if (!remoteWord) return CommandLine{};
    const auto request = core::ReadRemoteWord(remoteWord.get());
    if (!request) return usageError(messages::UnknownRemoteWord(remoteWord.get()));
    return CommandLine{std::nullopt, request};
}
