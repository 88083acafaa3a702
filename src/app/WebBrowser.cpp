#include "app/WebBrowser.h"

#include "app/Reg.h"
#include "core/ChannelFile.h"
#include "core/CodePage.h"
#include "core/Keypad.h"
#include "core/LeftOverFiles.h"
#include "core/Placement.h"
#include "core/Saturated.h"
#include "forms/Application.h"
#include "forms/Bind.h"
#include "forms/Exceptions.h"
#include "forms/FormPlacement.h"
#include "forms/Messages.h"
#include "forms/Signal.h"
#include "forms/Style.h"

#include <glibmm/main.h>

#include <utility>

const std::string DefaultURL = "about:blank";
browser::BrowserPaneFactory CreateBrowserPane;
TForm1* Form1 = nullptr;

namespace {

const forms::TFormDesign kDesign{"Korvane", {305, 250, 939, 707}};

}  // namespace

TForm1::TForm1(forms::TApplication* Owner)
    : forms::TForm(Owner, kDesign), CppWebBrowser1(CreateBrowserPane(Client(), {88, 96, 777, 545}, 0))
{
    // The rest of the design: fonts, the display's behaviour, docking, events.
    forms::SetFontHeight(Edit2.Widget(), 21);
    forms::SetFontHeight(Label1.Widget(), 16);
    Edit2.SetReadOnly(true);
    DockBottom(StatusBar1);

    // Names for screen readers. Buttons are read by their captions; a keypad
    // key also tells which digit it sets, and the arrows read as one spin
    // button whose value is the channel.
    for (forms::TButton* key : {&Button12, &Button6,  &Button7,  &Button8,  &Button9,  &Button10, &Button11,
                                &Button15, &Button16, &Button17, &Button25, &Button13, &Button14, &Button18,
                                &Button19, &Button20, &Button21, &Button22, &Button23, &Button24}) {
        const std::string caption = key->Caption();  // "3" a units key, "30" a tens key
        const int digit = caption[0] - '0';
        key->SetAccessibleDescription(caption.size() == 1 ? forms::messages::UnitsKeyDescription(digit)
                                                          : forms::messages::TensKeyDescription(digit));
    }
    UpDown1.SetAccessibleName("チャンネル切替");
    UpDown1.SetStepNames("チャンネルを上げる", "チャンネルを下げる");
    Edit2.SetAccessibleName("チャンネル");
    Edit1.SetAccessibleName("アドレス");
    CppWebBrowser1->SetAccessibleName("ページ");

    OnResize = forms::Bind(this, &TForm1::FormResize);
    OnClose = forms::Bind(this, &TForm1::FormClose);
    CppWebBrowser1->OnDownloadComplete = forms::Bind(this, &TForm1::CppWebBrowser1DownloadComplete);
    CppWebBrowser1->OnEnterFullScreen = forms::Bind(this, &TForm1::CppWebBrowser1EnterFullScreen);
    CppWebBrowser1->OnLeaveFullScreen = forms::Bind(this, &TForm1::CppWebBrowser1LeaveFullScreen);
    Button1.OnClick = forms::Bind(this, &TForm1::Button1Click);
    Button2.OnClick = forms::Bind(this, &TForm1::Button2Click);
    Button3.OnClick = forms::Bind(this, &TForm1::Button3Click);
    Button4.OnClick = forms::Bind(this, &TForm1::Button4Click);
    Button5.OnClick = forms::Bind(this, &TForm1::Button5Click);
    Button6.OnClick = forms::Bind(this, &TForm1::Button6Click);
    Button7.OnClick = forms::Bind(this, &TForm1::Button7Click);
    Button8.OnClick = forms::Bind(this, &TForm1::Button8Click);
    Button9.OnClick = forms::Bind(this, &TForm1::Button9Click);
    Button10.OnClick = forms::Bind(this, &TForm1::Button10Click);
    Button11.OnClick = forms::Bind(this, &TForm1::Button11Click);
    Button12.OnClick = forms::Bind(this, &TForm1::Button12Click);
    Button13.OnClick = forms::Bind(this, &TForm1::Button13Click);
    Button14.OnClick = forms::Bind(this, &TForm1::Button14Click);
    Button15.OnClick = forms::Bind(this, &TForm1::Button15Click);
    Button16.OnClick = forms::Bind(this, &TForm1::Button16Click);
    Button17.OnClick = forms::Bind(this, &TForm1::Button17Click);
    Button18.OnClick = forms::Bind(this, &TForm1::Button18Click);
    Button19.OnClick = forms::Bind(this, &TForm1::Button19Click);
    Button20.OnClick = forms::Bind(this, &TForm1::Button20Click);
    Button21.OnClick = forms::Bind(this, &TForm1::Button21Click);
    Button22.OnClick = forms::Bind(this, &TForm1::Button22Click);
    Button23.OnClick = forms::Bind(this, &TForm1::Button23Click);
    Button24.OnClick = forms::Bind(this, &TForm1::Button24Click);
    Button25.OnClick = forms::Bind(this, &TForm1::Button25Click);
    UpDown1.OnClick = forms::Bind(this, &TForm1::UpDown1Click);
    Edit2.OnChange = forms::Bind(this, &TForm1::Edit2Change);

    core::RemoveLeftOverTemporaries(".");  // of a run that was killed while it saved
    forms::ApplyPlacement(*Form1, core::ReadPlacementFile());
    core::ChannelFileContents channels = core::ReadChannelFile(DefaultURL);
    Form1->ListBox1.Items.Assign(std::move(channels.entries));
    const core::ChannelFileReadResult& read = channels.result;
    rewriteChannelFile_ = read.MayRewrite();
    if (read.backupFailed)
        startNotice_ = forms::messages::ChannelFileKeptUnchanged(core::kChannelFileName, *read.backupFailed);
    else if (read.backupKept)
        startNotice_ = forms::messages::ChannelFileKeptAsBackup(core::kChannelFileName,
                                                                std::string(core::kChannelFileName) + ".bak");
    if (!startNotice_.empty())
        noticeOnMap_ = forms::Connect(Window().signal_map_event(),
                                      forms::Dispatched(this, &TForm1::WindowMapped, false));
    NavigateToAddress(true);
}

TForm1::~TForm1()
{
    noticeOnMap_.Disconnect();
    noticeOnIdle_.Cancel();
    if (Form1 == this) Form1 = nullptr;
}

bool TForm1::WindowMapped(GdkEventAny*)
{
    // The box waits until the window is on screen, so it has a window to
    // stand over and the user sees what it speaks of.
    noticeOnMap_.Disconnect();
    noticeOnIdle_.Later([this] { ShowStartNotice(); });
    return false;
}

void TForm1::ShowStartNotice()
{
    const std::string notice = std::move(startNotice_);
    startNotice_.clear();
    forms::Application->ShowException(forms::Exception(notice));
}

void TForm1::FormResize(TObject*)
{
    // In 64 bits: the placement file can set the size to any int.
    const std::int64_t width = Form1->ClientWidth();
    const std::int64_t height = Form1->ClientHeight();
    if (fullScreen_.Active()) {
        CppWebBrowser1->SetBounds(0, 0, core::Saturated(width),
                                  core::Saturated(height));  // the page's element, alone
        return;
    }
    CppWebBrowser1->SetBounds(88, 96, core::Saturated(width - 88), core::Saturated(height - 128));
    Edit1.SetWidth(core::Saturated(width - 138));
}

void TForm1::FormClose(TObject*, forms::TCloseAction&)
{
    // Each file is saved on its own: a failure is shown, and the close goes on.
    try {
        if (rewriteChannelFile_) core::WriteChannelFile(Form1->ListBox1.Items.Strings());
    } catch (const std::exception& error) {
        forms::Application->ShowException(error);
    }
    try {
        core::WritePlacementFile(fullScreen_.Placement());  // not the screen a page filled
    } catch (const std::exception& error) {
        forms::Application->ShowException(error);
    }
}

void TForm1::NavigateToAddress(bool checkEmpty, bool tuning)
{
    Edit1.SetModified(false);  // the box follows the page asked for
    const std::u16string address = core::AnsiToWide(Edit1.Text());
    if (checkEmpty && address.empty()) return;
    if (tuning)
        CppWebBrowser1->Tune(address);
    else
        CppWebBrowser1->Navigate(address);
}

void TForm1::CopyLocationToAddress()
{
    Edit1.SetText(core::WideToAnsi(CppWebBrowser1->LocationURL()));
    Edit1.SetModified(false);
}

void TForm1::Button5Click(TObject*) { NavigateToAddress(false, false); }

// A history step or reload is the user's move too: the box follows again.
void TForm1::Button1Click(TObject*)
{
    Edit1.SetModified(false);
    CppWebBrowser1->GoBack();
}

void TForm1::Button2Click(TObject*)
{
    Edit1.SetModified(false);
    CppWebBrowser1->GoForward();
}

void TForm1::Button3Click(TObject*)
{
    Edit1.SetModified(false);
    CppWebBrowser1->Refresh();
}

void TForm1::CppWebBrowser1DownloadComplete(TObject*)
{
    // What the user is typing and has not sent stays: a page that finishes
    // meanwhile must not write over it (and splice the two).
    if (Edit1.Modified()) return;
    CopyLocationToAddress();
}

void TForm1::CppWebBrowser1EnterFullScreen(TObject*) { fullScreen_.Enter(); }

void TForm1::CppWebBrowser1LeaveFullScreen(TObject*)
{
    fullScreen_.Leave();
    FormResize(this);  // the designed layout, for the window as it is now
}

// The keypad: each key replaces one digit of the channel number.
void TForm1::Button6Click(TObject*) { PressKeypadKey(core::UnitsKey(1)); }
void TForm1::Button7Click(TObject*) { PressKeypadKey(core::UnitsKey(2)); }
void TForm1::Button8Click(TObject*) { PressKeypadKey(core::UnitsKey(3)); }
void TForm1::Button9Click(TObject*) { PressKeypadKey(core::UnitsKey(4)); }
void TForm1::Button10Click(TObject*) { PressKeypadKey(core::UnitsKey(5)); }
void TForm1::Button11Click(TObject*) { PressKeypadKey(core::UnitsKey(6)); }
void TForm1::Button15Click(TObject*) { PressKeypadKey(core::UnitsKey(7)); }
void TForm1::Button16Click(TObject*) { PressKeypadKey(core::UnitsKey(8)); }
void TForm1::Button17Click(TObject*) { PressKeypadKey(core::UnitsKey(9)); }
void TForm1::Button12Click(TObject*) { PressKeypadKey(core::UnitsKey(0)); }
void TForm1::Button25Click(TObject*) { PressKeypadKey(core::TensKey(0)); }
void TForm1::Button13Click(TObject*) { PressKeypadKey(core::TensKey(10)); }
void TForm1::Button14Click(TObject*) { PressKeypadKey(core::TensKey(20)); }
void TForm1::Button18Click(TObject*) { PressKeypadKey(core::TensKey(30)); }
void TForm1::Button19Click(TObject*) { PressKeypadKey(core::TensKey(40)); }
void TForm1::Button20Click(TObject*) { PressKeypadKey(core::TensKey(50)); }
void TForm1::Button21Click(TObject*) { PressKeypadKey(core::TensKey(60)); }
void TForm1::Button22Click(TObject*) { PressKeypadKey(core::TensKey(70)); }
void TForm1::Button23Click(TObject*) { PressKeypadKey(core::TensKey(80)); }
void TForm1::Button24Click(TObject*) { PressKeypadKey(core::TensKey(90)); }

void TForm1::PressKeypadKey(core::KeypadKey key)
{
    const int channel = core::ApplyKeypadKey(UpDown1.Position(), key);
    UpDown1.SetPosition(channel);
    Edit2.SetText(core::ChannelDisplayText(channel));  // a new number loads the channel
    // An unchanged number loaded nothing: the box goes back to the channel's entry.
    Edit1.SetText(ListBox1.Items.Get(UpDown1.Position()));
}

void TForm1::Edit2Change(TObject*)
{
    const int channel = UpDown1.Position();
    Edit2.SetText(core::ChannelDisplayText(channel));
    Edit1.SetText(ListBox1.Items.Get(channel));
    NavigateToAddress(false);
}

void TForm1::UpDown1Click(TObject*, forms::TUDBtnType)
{
    const int channel = UpDown1.Position();
    Edit2.SetText(core::ChannelDisplayText(channel));  // loads the channel
    Edit1.SetText(ListBox1.Items.Get(channel));
    NavigateToAddress(true);
}

void TForm1::Button4Click(TObject*)
{
    Regist->ShowModal();
    // Take the accepted number before anything here can fail, so it is never
    // applied by a later command whose dialog was cancelled.
    if (RegistOK != 1) return;
    const int channel = RegistChannel;
    RegistOK = 0;

    CopyLocationToAddress();
    ListBox1.Items.Put(channel, Edit1.Text());
    // The entry is accepted: it goes to disk once the last step is done, and
    // also when that step fails, so that no crash or kill after this point
    // can cost it.
    try {
        UpDown1.SetPosition(channel);
        Edit2.SetText(core::ChannelDisplayText(channel));
    } catch (...) {
        const std::exception_ptr stepFailed = std::current_exception();
        try {
            SaveRegisteredChannel();
        } catch (const std::exception& error) {
            forms::Application->ShowException(error);
        }
        std::rethrow_exception(stepFailed);
    }
    SaveRegisteredChannel();
}

void TForm1::SaveRegisteredChannel()
{
    // As the close writes it, and only when the close may: a file whose
    // unread content could not be kept stays as it is. A failure shows in
    // the error box now; the entry stays in the table, and the close tries
    // again.
    if (rewriteChannelFile_) core::WriteChannelFile(ListBox1.Items.Strings());
}
