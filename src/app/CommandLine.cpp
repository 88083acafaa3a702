#include "app/CommandLine.h"

#include "forms/Application.h"
#include "forms/Messages.h"

#include <algorithm>
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#ifndef KORVANE_VERSION
#error "the build gives the version"
#endif

namespace {

namespace messages = forms::messages;

enum class Asks { Help, Version, Remote };

// The options, one table: the usage is formed from it. GLib's option
// parser is not used: its words (the usage's headings, its errors) are
// English outside a Japanese locale, and the program speaks Japanese in
// every locale.
struct Option {
    const char* name;   // after "--"
    char letter;        // after "-", or 0
    const char* value;  // what the value looks like, for an option that takes one
    std::string (*description)();
    Asks asks;
};

constexpr Option kOptions[] = {
    {"help", 'h', nullptr, messages::HelpOption, Asks::Help},
    {"version", 0, nullptr, messages::VersionOption, Asks::Version},
    {"remote", 0, "up|down|NN", messages::RemoteOption, Asks::Remote},
};

std::string Help()
{
    std::vector<messages::OptionLine> lines;
    for (const Option& option : kOptions) {
        std::string written = option.letter ? std::string("-") + option.letter + ", " : "";
        written += std::string("--") + option.name;
        if (option.value) written += std::string("=") + option.value;
        lines.push_back({written, option.description()});
    }
    return messages::CommandLineHelp("korvane", lines);
}

const Option* Named(const std::string& argument)
{
    for (const Option& option : kOptions) {
        if (argument == std::string("--") + option.name) return &option;
        if (option.letter && argument == std::string("-") + option.letter) return &option;
    }
    return nullptr;
}

}  // namespace

CommandLine ReadCommandLine(int& argc, char**& argv)
{
    // As GTK does once it starts: the locale's character set for the text.
    std::setlocale(LC_ALL, "");
    const std::string program = argc > 0 && argv[0] ? argv[0] : "korvane";
    const std::string title = forms::TitleFromProgramPath(program);
    const auto usageError = [&](const std::string& message) {
        std::cerr << title << ": " << message << "\n\n" << Help() << std::flush;
        return CommandLine{2, std::nullopt};
    };

    bool version = false;
    std::optional<std::string> remoteWord;
    std::vector<std::string> arguments;  // what is no option
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            arguments.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--remote=up", "--remote up"
        const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string written = argument.substr(0, equals);
        const Option* option = Named(written);
        if (!option) return usageError(messages::UnknownOption(written));
        std::optional<std::string> value;
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        if (!option->value && value) return usageError(messages::OptionTakesNoValue(written));
        if (option->value && !value) {
            if (i + 1 >= argc) return usageError(messages::OptionWantsValue(written));
            value = argv[++i];
        }
        switch (option->asks) {
        case Asks::Help:
            std::cout << Help() << std::flush;
            return CommandLine{0, std::nullopt};
        case Asks::Version:
            version = true;
            break;
        case Asks::Remote:
            remoteWord = value;
            break;
        }
    }
    // Every option is taken out; an argument left over is refused below.
    argc = std::min(argc, 1);
    if (!arguments.empty()) return usageError(messages::UnexpectedArgument(arguments.front()));
    if (version) {
        std::cout << "korvane " << KORVANE_VERSION << std::endl;
        return CommandLine{0, std::nullopt};
    }
    if (!remoteWord) return CommandLine{};
    const auto request = core::ReadRemoteWord(*remoteWord);
    if (!request) return usageError(messages::UnknownRemoteWord(*remoteWord));
    return CommandLine{std::nullopt, request};
}
