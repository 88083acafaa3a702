#pragma once

#include "app/FullScreenLayout.h"
#include "browser/BrowserPane.h"
#include "forms/Connection.h"
#include "forms/OneShot.h"
#include "forms/TButton.h"
#include "forms/TEdit.h"
#include "forms/TForm.h"
#include "forms/TLabel.h"
#include "forms/TListBox.h"
#include "forms/TStatusBar.h"
#include "forms/TUpDown.h"

#include <memory>
#include <string>

using forms::TObject;

namespace core {
struct KeypadKey;
}

// The built-in start address: the address box's designed text, and every
// channel's entry when there is no channel file.
extern const std::string DefaultURL;

// Makes the browser pane: RunKorvane sets the web engine's, with its
// settings from the environment, unless one is set; tests set theirs (a
// fake, or the engine's with settings of their own).
extern browser::BrowserPaneFactory CreateBrowserPane;

// The main window: the browser pane, the address box with its buttons, the
// channel display with its arrows, and the keypad.
class TForm1 : public forms::TForm {
public:
    explicit TForm1(forms::TApplication* Owner);
    ~TForm1() override;

    std::unique_ptr<browser::BrowserPane> CppWebBrowser1;
    forms::TStatusBar StatusBar1{Client(), {0, 648, 931, 25}, 50};
    forms::TButton Button6{Client(), {8, 96, 25, 17}, "1", 2};
    forms::TButton Button7{Client(), {32, 96, 25, 17}, "2", 3};
    forms::TButton Button8{Client(), {56, 96, 25, 17}, "3", 4};
    forms::TButton Button9{Client(), {8, 120, 25, 17}, "4", 5};
    forms::TButton Button10{Client(), {32, 120, 25, 17}, "5", 6};
    forms::TButton Button11{Client(), {56, 120, 25, 17}, "6", 7};
    forms::TButton Button12{Client(), {8, 168, 25, 17}, "0", 8};
    forms::TButton Button15{Client(), {8, 144, 25, 17}, "7", 9};
    forms::TButton Button16{Client(), {32, 144, 25, 17}, "8", 10};
    forms::TButton Button17{Client(), {56, 144, 25, 17}, "9", 11};
    forms::TListBox ListBox1{100};  // the channel table; never shown
    forms::TButton Button13{Client(), {8, 192, 25, 17}, "10", 13};
    forms::TButton Button14{Client(), {32, 192, 25, 17}, "20", 14};
    forms::TButton Button18{Client(), {56, 192, 25, 17}, "30", 15};
    forms::TButton Button19{Client(), {8, 216, 25, 17}, "40", 16};
    forms::TButton Button20{Client(), {32, 216, 25, 17}, "50", 17};
    forms::TButton Button21{Client(), {56, 216, 25, 17}, "60", 18};
    forms::TButton Button22{Client(), {8, 240, 25, 17}, "70", 19};
    forms::TButton Button23{Client(), {32, 240, 25, 17}, "80", 20};
    forms::TButton Button24{Client(), {56, 240, 25, 17}, "90", 21};
    forms::TButton Button25{Client(), {56, 168, 25, 17}, "00", 22};
    forms::TButton Button1{Client(), {24, 8, 49, 25}, "戻る", 23};
    forms::TButton Button2{Client(), {96, 8, 49, 25}, "進む", 24};
    forms::TButton Button3{Client(), {168, 8, 49, 25}, "更新", 25};
    forms::TButton Button4{Client(), {240, 8, 49, 25}, "登録", 26};
    forms::TButton Button5{Client(), {312, 8, 49, 25}, "Go", 27};
    forms::TEdit Edit1{Client(), {96, 56, 569, 20}, DefaultURL, 28};  // the address box
    forms::TUpDown UpDown1{Client(), {48, 48, 9, 29}, 0, 99, 29};
    forms::TEdit Edit2{Client(), {16, 48, 33, 29}, "00", 30};  // the channel display
    forms::TLabel Label1{Client(), {64, 56, 16, 16}, "ch"};

    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, forms::TCloseAction& Action);

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void CppWebBrowser1DownloadComplete(TObject* Sender);
    void CppWebBrowser1EnterFullScreen(TObject* Sender);
    void CppWebBrowser1LeaveFullScreen(TObject* Sender);

    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button8Click(TObject* Sender);
    void Button9Click(TObject* Sender);
    void Button10Click(TObject* Sender);
    void Button11Click(TObject* Sender);
    void Button12Click(TObject* Sender);
    void Button13Click(TObject* Sender);
    void Button14Click(TObject* Sender);
    void Button15Click(TObject* Sender);
    void Button16Click(TObject* Sender);
    void Button17Click(TObject* Sender);
    void Button18Click(TObject* Sender);
    void Button19Click(TObject* Sender);
    void Button20Click(TObject* Sender);
    void Button21Click(TObject* Sender);
    void Button22Click(TObject* Sender);
    void Button23Click(TObject* Sender);
    void Button24Click(TObject* Sender);
    void Button25Click(TObject* Sender);
    void UpDown1Click(TObject* Sender, forms::TUDBtnType Button);
    void Edit2Change(TObject* Sender);

    // Address box to pane; with the check, an empty address is not sent.
    // A channel's address is tuned (the start's, a key, an arrow, the
    // remote), what "Go" sends is the viewer's request (a file it leads to
    // is saved).
    void NavigateToAddress(bool checkEmpty, bool tuning = true);
    // Pane's location to address box.
    void CopyLocationToAddress();

private:
    void PressKeypadKey(core::KeypadKey key);
    // Writes the channel file after a registration.
    void SaveRegisteredChannel();
    bool WindowMapped(GdkEventAny* event);
    void ShowStartNotice();

    // Said once in the error box when the window first shows (empty: nothing
    // to say): what reading the channel file passed over, and where it is kept.
    std::string startNotice_;
    forms::Connection noticeOnMap_;
    forms::OneShot noticeOnIdle_;
    // False when the channel file has to survive the close as it is.
    bool rewriteChannelFile_ = true;
    FullScreenLayout fullScreen_{*this, *CppWebBrowser1};
};

extern TForm1* Form1;
