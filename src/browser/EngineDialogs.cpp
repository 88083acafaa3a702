/*
 * Takes over the engine's print, file and colour dialogs. A chooser request is referenced and held
 * beside a plain GTK dialog until a response handler takes both out of the fields, answers the
 * request and destroys the dialog. CloseChooser calls the same handlers as the user's buttons do,
 * so every way of closing ends in one answer and one release.
 */
#include "browser/EngineDialogs.h"

#include "forms/Signal.h"

#include <utility>
#include <vector>

namespace browser {

EngineDialogs::EngineDialogs(WebKitWebView* view) : view_(view) {}

// An open dialog has this object as its signal target, so it must be gone before the object is.
EngineDialogs::~EngineDialogs() { CloseChooser(); }

bool EngineDialogs::Print(WebKitPrintOperation*)
{
    // Handled: the engine shows no dialog and prints nothing.
    return true;
}

bool EngineDialogs::RunFileChooser(WebKitFileChooserRequest* request)
{
    CloseChooser();
    const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request))
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
    // Returning true without an answer promises one later, so the request needs a reference of its
    // own. FileChosen gives it back.
    fileRequest_ = WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request));
    Open<&EngineDialogs::FileChosen>(dialog);
    return true;
}

bool EngineDialogs::RunColorChooser(WebKitColorChooserRequest* request)
{
    CloseChooser();
    GtkWidget* dialog = gtk_color_chooser_dialog_new(nullptr, nullptr);
    GdkRGBA color;
    webkit_color_chooser_request_get_rgba(request, &color);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &color);
    colorRequest_ = WEBKIT_COLOR_CHOOSER_REQUEST(g_object_ref(request));
    Open<&EngineDialogs::ColorChosen>(dialog);
    return true;
}

template <void (EngineDialogs::*Response)(int)>
void EngineDialogs::Open(GtkWidget* dialog)
{
    chooser_ = dialog;
    // Beside the window, not over it: not modal, so the window takes clicks.
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_)); GTK_IS_WINDOW(top))
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(top));
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    response_ = forms::ConnectSignal<Response>(dialog, "response", this);
    gtk_widget_show(dialog);
}

void EngineDialogs::FileChosen(int response)
{
    // Both fields are emptied before the engine is called, so a CloseChooser reached from inside
    // that call finds nothing to answer twice.
    WebKitFileChooserRequest* request = std::exchange(fileRequest_, nullptr);
    GtkWidget* dialog = std::exchange(chooser_, nullptr);
    if (request && dialog && response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        // The engine wants a null-terminated array: two files give three entries. The entries
        // borrow the list's strings, so the list is freed only after the call.
        std::vector<const gchar*> names;
        for (GSList* f = files; f; f = f->next) names.push_back(static_cast<const gchar*>(f->data));
        names.push_back(nullptr);
        webkit_file_chooser_request_select_files(request, names.data());
        g_slist_free_full(files, g_free);
    } else if (request) {
        webkit_file_chooser_request_cancel(request);
    }
    if (request) g_object_unref(request);
    if (dialog) {
        // Disconnected first, so that nothing the dialog emits while it is destroyed comes back
        // here.
        response_.Disconnect();
        gtk_widget_destroy(dialog);
    }
}

void EngineDialogs::ColorChosen(int response)
{
    WebKitColorChooserRequest* request = std::exchange(colorRequest_, nullptr);
    GtkWidget* dialog = std::exchange(chooser_, nullptr);
    // GTK's colour dialog brings its own buttons and answers OK, where the file dialog answers
    // ACCEPT. Any other response, such as closing the window, cancels.
    if (request && dialog && response == GTK_RESPONSE_OK) {
        GdkRGBA color;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &color);
        webkit_color_chooser_request_set_rgba(request, &color);
        webkit_color_chooser_request_finish(request);
    } else if (request) {
        webkit_color_chooser_request_cancel(request);
    }
    if (request) g_object_unref(request);
    if (dialog) {
        response_.Disconnect();
        gtk_widget_destroy(dialog);
    }
}

void EngineDialogs::CloseChooser()
{
    // At most one request is set, since both Run methods start by closing the chooser, so the
    // shared chooser_ belongs to that one.
    if (fileRequest_) FileChosen(GTK_RESPONSE_CANCEL);
    if (colorRequest_) ColorChosen(GTK_RESPONSE_CANCEL);
}

void EngineDialogs::LoadChanged(WebKitLoadEvent event)
{
    // The page that asked has gone.
    if (event == WEBKIT_LOAD_STARTED) CloseChooser();
}

void EngineDialogs::Terminated(WebKitWebProcessTerminationReason) { CloseChooser(); }

}  // namespace browser
