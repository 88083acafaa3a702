#pragma once

#include "core/FileError.h"

#include <string>
#include <vector>

// Every sentence the program shows the user, in one place, so that they can
// be read and reviewed together. The captions of buttons and labels are part
// of each window's design and stay with it (app/WebBrowser.h, app/Reg.h).
// All texts are UTF-8.
namespace forms::messages {

// Start-up without a window system to talk to.
std::string NoDisplay();
// What a screen reader announces the standard error box as.
std::string ErrorBoxName();
// An error of no known kind reached the dispatch point.
std::string UnknownError();
// A list was read at an index it does not have.
std::string ListIndexOutOfBounds(int index);
// A file could not be read or written: the file, what failed, the reason.
std::string FileFailed(const core::FileError& error);

// Reading the channel file `path` passed over something it could not place;
// the file as it was is kept as `backup`.
std::string ChannelFileKeptAsBackup(const std::string& path, const std::string& backup);
// The same, but the copy failed (`error`): the file is left as it is at close.
std::string ChannelFileKeptUnchanged(const std::string& path, const core::FileError& error);

// The command line (korvane --help): the options, each as written with its
// description, make the help with the usage and what the program is.
struct OptionLine {
    std::string written;  // "-h, --help", "--remote=up|down|NN"
    std::string description;
};
std::string CommandLineHelp(const std::string& program, const std::vector<OptionLine>& options);
std::string HelpOption();
std::string VersionOption();
std::string RemoteOption();
// An option the program does not have, one given no value it needs, one
// given a value it takes none for (`option` as written).
std::string UnknownOption(const std::string& option);
std::string OptionWantsValue(const std::string& option);
std::string OptionTakesNoValue(const std::string& option);
// The command line asks for what the program does not do: an argument it
// does not take, or a word --remote does not know.
std::string UnexpectedArgument(const std::string& argument);
std::string UnknownRemoteWord(const std::string& word);
// korvane --remote found no program started in `folder`.
std::string NoProgramInFolder(const std::string& folder);
// korvane --remote could not reach the program: the bus's reason.
std::string RemoteFailed(const std::string& reason);

// The register dialog's entry is empty or not a channel number.
std::string EnterAChannelNumber();
// The register dialog's entry is no integer at all; `text` as typed, UTF-8.
std::string NotAnInteger(const std::string& text);

// What a keypad key does, for screen readers: a units key sets the channel's
// units digit to `digit`, a tens key its tens digit.
std::string UnitsKeyDescription(int digit);
std::string TensKeyDescription(int digit);

// A download was saved: the file's name and the folder it is in.
std::string DownloadSaved(const std::string& name, const std::string& folder);
// A download could not be saved: the file's name and why.
std::string DownloadFailed(const std::string& name, const std::string& reason);
// Reasons a download fails.
std::string DownloadCannotWrite();
std::string DownloadInterrupted();
// The download folder cannot be used (`error`: the folder and why).
std::string DownloadFolderUnusable(const core::FileError& error);
// The disk holding the download folder is full, or would be too full.
std::string DownloadDiskFull();
// The user stopped the download.
std::string DownloadStopped();
// A download is under way: its name and how far it has come (`total` 0
// when the size is not known).
std::string DownloadRunning(const std::string& name, unsigned long long received, unsigned long long total);
// A page tried to save a file without the user asking for it.
std::string DownloadNotAsked();
// As many downloads as may run at once are running.
std::string DownloadsTooMany(int most);

// The web engine's module at `place` could not be loaded, for `reason`.
std::string EngineNotLoaded(const std::string& place, const std::string& reason);
// Why: the module's file ends before what its own headers describe.
std::string ModuleCutShort();
// An item of the web engine's folders was in the way and was renamed from
// `from` to `to`; the engine starts on a fresh one.
std::string EngineItemMovedAside(const std::string& from, const std::string& to);
// The web engine's folders cannot hold its data (`error`): it keeps none on
// disk this time, as a private session does.
std::string EngineDataNotKept(const core::FileError& error);

// The pane has no page whose address could be read: the web engine is not
// there (yet, or at all).
std::string NoPageLocation();

// The heading of the program's own page for a page it cannot show.
std::string PageCannotBeShown();
// Why: the page's process ended abnormally, or used up its memory, or its
// document went on past any real page's size.
std::string PageCrashed();
std::string PageOutOfMemory();
// The page's process ended again as it was asked for once more: what the
// server sends ends it (as a redirect to a local file does).
std::string PageEndsOnEachAnswer();
std::string PageTooLarge();

// Why a page could not be loaded.
std::string ConnectionRefused();
std::string NoAnswer();
std::string ServerUnreachable();
std::string ServerNotFound();
std::string AddressCannotBeShown();
// The address is far longer than any page's (an entry of megabytes).
std::string AddressTooLong();
std::string RestrictedPort();
std::string TypeCannotBeShown();
// The address holds a user name or password before its host, which can
// make it look like another server's; `host` is the real one.
std::string AddressHasUserInfo(const std::string& host);
// A channel's address is a file to save, not a page: tuning saves nothing.
std::string ChannelSavesNoFile();
// The server answered a channel's address with nothing to show (`status`,
// 204 or 205).
std::string ServerSentNothing(int status);
// The heading of the program's page for a stream or playlist that does not play.
std::string StreamDoesNotPlay();
// Why a radio's playlist plays nothing: its server did not give it
// (`status`, the HTTP status; 0 for no answer at all), it is larger than any
// playlist, it lists nothing playable, it leads back to itself, or none of
// its streams answered.
std::string PlaylistNotAnswered(int status);
std::string PlaylistTooLarge();
std::string PlaylistEmpty();
std::string PlaylistLoops();
std::string PlaylistNothingPlays();
// The stream itself cannot be played.
std::string StreamCannotPlay();
// A server sent the page on to an address that is not on the web: a file
// on this computer, a script, content held in the address itself or by a
// page (`scheme` data or blob), or another of the engine's own kinds of
// address (about:, webkit:; `scheme` names it).
std::string RedirectToLocalFile();
std::string RedirectToScript();
std::string RedirectToPageContent(const std::string& scheme);
std::string RedirectToLocalAddress(const std::string& scheme);
// Any other failure, with the engine's own words (`detail`, may be empty).
std::string LoadFailed(const std::string& detail);
// The server's certificate was refused, and why.
std::string CertificateUntrusted();
std::string CertificateForAnotherServer();
std::string CertificateOutOfDate();
std::string CertificateRevoked();
std::string CertificateInvalid();

}  // namespace forms::messages
