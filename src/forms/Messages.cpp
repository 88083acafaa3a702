/*
 * Builds the user's texts as Japanese UTF-8 strings, joining the caller's names, numbers and
 * reasons into fixed wording. Nothing is kept between calls, so the functions can be called in any
 * order. Some return a whole sentence, others only a reason that fits into one, as ModuleCutShort
 * does in EngineNotLoaded. Words for system errors come from g_strerror and follow the locale, so
 * one message can mix languages when the program runs outside Japanese.
 */
#include "forms/Messages.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>

namespace forms::messages {
namespace {

// Why a file failed, in the system's words where it has them.
std::string FileErrorReason(const core::FileError& error)
{
    // Tested before g_strerror, which is given every other code as an errno value.
    if (error.Error() == core::kNotARegularFile) return "通常のファイルではありません";
    // g_strerror gives UTF-8 whatever the locale's character set, as strerror need not, so it can
    // be joined to the texts here. GLib owns the string; the return copies it.
    return g_strerror(error.Error());
}

}  // namespace

std::string NoDisplay()
{
    return "ディスプレイを開けません (DISPLAY が設定されていないか、X サーバーに接続できません)";
}

std::string ErrorBoxName() { return "エラー"; }

std::string UnknownError() { return "不明なエラーが発生しました"; }

std::string ListIndexOutOfBounds(int index)
{
    return "リストのインデックスが範囲を超えています (" + std::to_string(index) + ")";
}

std::string FileFailed(const core::FileError& error)
{
    // Only Read gets the words for loading; every other operation is told as a failed save. The
    // verb carries its own particle, so it must directly follow the quoted path.
    const char* verb =
        error.Operation() == core::FileOperation::Read ? "を読み込めません" : "を保存できません";
    return "\"" + error.Path() + "\" " + verb + ": " + FileErrorReason(error);
}

std::string ChannelFileKeptAsBackup(const std::string& path, const std::string& backup)
{
    return "\"" + path + "\" に読み込めない内容があったため、元のファイルを \"" + backup +
           "\" として残しました";
}

std::string ChannelFileKeptUnchanged(const std::string& path, const core::FileError& error)
{
    // Two files can be named here: `path` is the channel file that stays as it is, while
    // error.Path() is the one that could not be written.
    return "\"" + path + "\" に読み込めない内容がありますが、\"" + error.Path() + "\" を保存できません (" +
           FileErrorReason(error) + ")。終了時も \"" + path + "\" は書き換えません";
}

std::string CommandLineHelp(const std::string& program, const std::vector<OptionLine>& options)
{
    // The first pass finds the longest option, so that the second can line the descriptions up.
    // The width is counted in bytes, which equals screen columns only while the options are
    // written in ASCII.
    std::size_t column = 0;
    for (const OptionLine& option : options) column = std::max(column, option.written.size());
    std::string help =
        "使い方:\n  " + program + " [オプション…]\n\n" +
        "テレビのように使うウェブブラウザーです。チャンネル表 (urls.txt) と窓の位置 (Korvane.ini) は\n"
        "起動したフォルダーに置き、フォルダーごとに一つだけ動きます。\n\n"
        "オプション:\n";
    // The longest option is followed by 4 spaces and shorter ones by more: beside
    // "--remote=up|down|NN" (19 bytes), "-h, --help" (10) gets 19 - 10 + 4 = 13. The unsigned
    // subtraction cannot wrap, since `column` is at least each option's size.
    for (const OptionLine& option : options)
        help += "  " + option.written + std::string(column - option.written.size() + 4, ' ') +
                option.description + "\n";
    // The last option line has ended already, so this newline leaves an empty line after the help.
    return help + "\n";
}

std::string HelpOption() { return "この説明を表示して終了する"; }

std::string VersionOption() { return "版を表示して終了する"; }

std::string UnknownOption(const std::string& option)
{
    return "\"" + option + "\" というオプションはありません";
}

std::string OptionWantsValue(const std::string& option) { return option + " には値を指定してください"; }

std::string OptionTakesNoValue(const std::string& option) { return option + " は値を取りません"; }

std::string RemoteOption()
{
    // The range 0-99 is written out here, in UnknownRemoteWord and in EnterAChannelNumber; a
    // change to the channel range has to reach all three.
    return "このフォルダーで動いている Korvane のチャンネルを切り替える: up (上へ)、down (下へ)、0-99 "
           "(その番号へ)";
}

std::string UnexpectedArgument(const std::string& argument)
{
    return "引数 \"" + argument + "\" は使えません (ファイルやアドレスは開きません)";
}

std::string UnknownRemoteWord(const std::string& word)
{
    return "--remote には up、down または 0 から 99 のチャンネル番号を指定してください (\"" + word + "\")";
}

std::string NoProgramInFolder(const std::string& folder)
{
    return "\"" + folder + "\" で動いている Korvane はありません";
}

std::string RemoteFailed(const std::string& reason) { return "リモコンの操作を送れません: " + reason; }

std::string EnterAChannelNumber() { return "0-99の数字を入力してください"; }

std::string NotAnInteger(const std::string& text) { return "'" + text + "' は整数ではありません"; }

std::string UnitsKeyDescription(int digit)
{
    return "チャンネルの一の位を " + std::to_string(digit) + " にします";
}

std::string TensKeyDescription(int digit)
{
    return "チャンネルの十の位を " + std::to_string(digit) + " にします";
}

std::string DownloadSaved(const std::string& name, const std::string& folder)
{
    return "\"" + name + "\" を " + folder + " に保存しました";
}

std::string DownloadFailed(const std::string& name, const std::string& reason)
{
    return "\"" + name + "\" を保存できませんでした: " + reason;
}

std::string DownloadCannotWrite() { return "保存先のフォルダーに書き込めません"; }

std::string DownloadInterrupted() { return "通信が途中で切れました"; }

std::string DownloadFolderUnusable(const core::FileError& error)
{
    // The start shared by the cases below, with the space that separates the quoted path from the
    // particle each case begins with.
    const std::string folder = "保存先のフォルダー \"" + error.Path() + "\" ";
    switch (error.Error()) {
    case ENOENT:
        return folder + "がありません";
    case ENOTDIR:
        return folder + "はフォルダーではありません";
    case EACCES:
    case EPERM:
    case EROFS:
        return folder + "に書き込めません";
    // A used-up quota is told as a full disk. This answer leaves the folder's name out, as the
    // shortage is not the folder's own.
    case ENOSPC:
    case EDQUOT:
        return DownloadDiskFull();
    default:
        return folder + "を使えません: " + g_strerror(error.Error());
    }
}

std::string DownloadDiskFull() { return "ディスクの空きが足りません"; }

std::string DownloadStopped() { return "中止しました"; }

namespace {

std::string Megabytes(unsigned long long bytes)
{
    char text[32];
    g_snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

}  // namespace

std::string DownloadRunning(const std::string& name, unsigned long long received, unsigned long long total)
{
    std::string progress = Megabytes(received);
    // An unknown size (0) shows only what has arrived and keeps the division away from zero. The
    // percentage is rounded down, so 100 appears only once `received` reaches `total`, and it
    // stays at 100 if more arrives than was announced. For example, 2,500,000 of 10,000,000 bytes
    // gives "25% (2.5 MB / 10.0 MB)".
    if (total > 0)
        progress = std::to_string(received >= total ? 100 : received * 100 / total) + "% (" + progress +
                   " / " + Megabytes(total) + ")";
    return "\"" + name + "\" をダウンロードしています: " + progress;
}

std::string DownloadNotAsked()
{
    return "このページがファイルを保存しようとしましたが、ページ内でクリックされていないため保存しませんでし"
           "た";
}

std::string DownloadsTooMany(int most)
{
    // The limit comes from the caller, so the sentence follows whatever number is enforced there.
    return "同時にダウンロードできるのは " + std::to_string(most) +
           " つまでです。ファイルは保存しませんでした";
}

std::string EngineNotLoaded(const std::string& place, const std::string& reason)
{
    return "Web エンジン \"" + place + "\" を読み込めません: " + reason;
}

std::string ModuleCutShort() { return "ファイルが途中で切れています"; }

std::string NoPageLocation() { return "表示中のページがないため、ページのアドレスを読み取れません"; }

std::string EngineItemMovedAside(const std::string& from, const std::string& to)
{
    return "Web エンジンのデータの \"" + from + "\" は使えない状態だったため、\"" + to +
           "\" に名前を変えて残し、新しく作り直しました";
}

std::string EngineDataNotKept(const core::FileError& error)
{
    return "Web エンジンのデータを \"" + error.Path() + "\" に保存できません (" + FileErrorReason(error) +
           ")。今回はプライベートセッションとして、閲覧のデータを何も残しません";
}

std::string PageCannotBeShown() { return "このページを表示できません"; }

std::string PageCrashed() { return "ページを表示する処理が異常終了しました"; }

std::string PageOutOfMemory() { return "ページがメモリーを使い過ぎたため、表示する処理が終了しました"; }

std::string PageEndsOnEachAnswer()
{
    return "サーバーの応答を受けるたびに、ページを表示する処理が終了しました "
           "(このコンピューター内のファイルへの転送など)";
}

std::string PageTooLarge() { return "ページが大き過ぎるため、読み込みを打ち切りました"; }

std::string ConnectionRefused() { return "サーバーに接続を拒否されました"; }

std::string NoAnswer() { return "サーバーから応答がありません"; }

std::string ServerUnreachable()
{
    return "サーバーに到達できません (ネットワークに接続されていない可能性があります)";
}

std::string ServerNotFound() { return "サーバーが見つかりません"; }

std::string AddressCannotBeShown() { return "この種類のアドレスは表示できません"; }

std::string AddressTooLong() { return "アドレスが長過ぎるため、読み込めません"; }

std::string RestrictedPort() { return "このポートへの接続は安全のため許可されていません"; }

std::string TypeCannotBeShown() { return "この種類のファイルは表示できません"; }

std::string AddressHasUserInfo(const std::string& host)
{
    // Only the host is passed in and shown, so the user name or password in the address does not
    // appear in the message.
    return "このアドレスはホスト名の前にユーザー名かパスワードを含んでいるため、開きません (実際の接続先: " +
           host + ")";
}

std::string RedirectToLocalFile()
{
    return "サーバーがこのコンピューター内のファイル (file:) へ転送しようとしたため、開きません";
}

std::string RedirectToScript()
{
    return "サーバーがスクリプト (javascript:) へ転送しようとしたため、開きません";
}

std::string RedirectToPageContent(const std::string& scheme)
{
    // The colon is added here, so `scheme` comes without one: "data" is shown as "data:".
    // RedirectToLocalAddress expects the same form.
    return "サーバーがページの中身を直接指すアドレス (" + scheme + ":) へ転送しようとしたため、開きません";
}

std::string RedirectToLocalAddress(const std::string& scheme)
{
    return "サーバーがウェブ上にないアドレス (" + scheme + ":) へ転送しようとしたため、開きません";
}

std::string LoadFailed(const std::string& detail)
{
    // Without a detail the brackets are left out too, so that no empty pair is shown.
    return detail.empty() ? "読み込みに失敗しました" : "読み込みに失敗しました (" + detail + ")";
}

std::string CertificateUntrusted()
{
    return "サーバーの証明書が信頼できる発行者のものではないため、接続を拒否しました";
}

std::string CertificateForAnotherServer()
{
    return "サーバーの証明書が別のサーバーのものであるため、接続を拒否しました";
}

std::string CertificateOutOfDate() { return "サーバーの証明書が有効期間外であるため、接続を拒否しました"; }

std::string CertificateRevoked() { return "サーバーの証明書が失効しているため、接続を拒否しました"; }

std::string CertificateInvalid() { return "サーバーの証明書を確認できないため、接続を拒否しました"; }

std::string ChannelSavesNoFile()
{
    return "このアドレスは保存するファイルです。チャンネルを選んでもファイルは保存しません "
           "(保存はページ内のリンクから)";
}

std::string ServerSentNothing(int status)
{
    return "サーバーは表示するものを何も送りませんでした (HTTP " + std::to_string(status) + ")";
}

std::string StreamDoesNotPlay() { return "このチャンネルを再生できません"; }

std::string PlaylistNotAnswered(int status)
{
    // 0 stands for no answer and is no HTTP status, so it is kept out of the text; a 404 ends the
    // sentence with "(HTTP 404)".
    if (status == 0) return "プレイリストを読み込めませんでした";
    return "プレイリストを読み込めませんでした (HTTP " + std::to_string(status) + ")";
}

std::string PlaylistTooLarge() { return "プレイリストが大き過ぎるため、読み込みを打ち切りました"; }

std::string PlaylistEmpty() { return "プレイリストに再生できる項目がありません"; }

std::string PlaylistLoops() { return "プレイリストが自分自身を指しているため、再生できる項目がありません"; }

std::string PlaylistNothingPlays() { return "プレイリストのどの配信にも接続できませんでした"; }

std::string StreamCannotPlay() { return "この配信を再生できませんでした"; }

}  // namespace forms::messages
