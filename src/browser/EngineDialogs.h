#pragma once

#include "browser/PageWatcher.h"
#include "forms/Connection.h"

#include <webkit2/webkit2.h>

namespace browser {

// The dialogs a page can make the engine open over the window, held so that
// none traps the viewer. The engine's own print dialog and file and colour
// choosers are modal: while one is open no channel key answers, a page can
// bring the print dialog back as fast as it is closed, and a nested print
// loop outlasts the end of the program. Here:
// - a page's print request is refused (the program prints nothing itself);
// - the file and colour choosers are ordinary windows beside the main one,
//   so the keypad, the arrows and the address box go on working, and each
//   closes, answered "cancel", when the page that asked goes (a new load,
//   its web process ended) or the pane goes (the program's end);
// - script dialogs and the sign-in box stay inside the view, non-modal
//   (the hung-page guard closes a script dialog when the viewer moves on).
class EngineDialogs : public PageWatcher {
public:
    explicit EngineDialogs(WebKitWebView* view);
    ~EngineDialogs();
    EngineDialogs(const EngineDialogs&) = delete;
    EngineDialogs& operator=(const EngineDialogs&) = delete;

private:
    bool Print(WebKitPrintOperation* operation) override;
    bool RunFileChooser(WebKitFileChooserRequest* request) override;
    bool RunColorChooser(WebKitColorChooserRequest* request) override;
    void LoadChanged(WebKitLoadEvent event) override;
    void Terminated(WebKitWebProcessTerminationReason reason) override;
    void FileChosen(int response);
    void ColorChosen(int response);
    // Opens `dialog` as the one chooser, answering `Response` when it closes.
    template <void (EngineDialogs::*Response)(int)>
    void Open(GtkWidget* dialog);
    // Closes the chooser on show, answering "cancel".
    void CloseChooser();

    WebKitWebView* view_;
    GtkWidget* chooser_ = nullptr;                       // the dialog on show, ours
    WebKitFileChooserRequest* fileRequest_ = nullptr;    // one reference, while asked
    WebKitColorChooserRequest* colorRequest_ = nullptr;  // one reference, while asked
    forms::Connection response_;                         // the chooser's
};

}  // namespace browser
