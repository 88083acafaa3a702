#include "forms/TForm.h"

#include "core/ScopeExit.h"
#include "forms/Application.h"
#include "forms/Signal.h"
#include "forms/TStatusBar.h"
#include "forms/WindowAgreement.h"

namespace forms {

TForm::TForm(TApplication*, const TFormDesign& design)
{
    window_.set_title(design.Caption);
    window_.add(client_);
    client_.show();
    TBounds start = design.Bounds;
    if (design.AutoSize) {
        start.Width = design.ClientWidth;
        start.Height = design.ClientHeight;
    }
    agreement_ =
        WindowAgreement::For(window_, design.Bounds, start, design.AutoSize, [this] { SizeChanged(); });
    delete_ = Connect(window_.signal_delete_event(), Dispatched(this, &TForm::OnDelete, true));
}

TForm::~TForm() = default;

int TForm::GetLeft() const { return agreement_->Bounds().Left; }
int TForm::GetTop() const { return agreement_->Bounds().Top; }
int TForm::GetWidth() const { return agreement_->Bounds().Width; }
int TForm::GetHeight() const { return agreement_->Bounds().Height; }
void TForm::SetLeft(int value) { agreement_->SetLeft(value); }
void TForm::SetTop(int value) { agreement_->SetTop(value); }
void TForm::SetWidth(int value) { agreement_->SetWidth(value); }
void TForm::SetHeight(int value) { agreement_->SetHeight(value); }
int TForm::ClientWidth() const { return agreement_->ClientWidth(); }
int TForm::ClientHeight() const { return agreement_->ClientHeight(); }
void TForm::Show() { agreement_->Show(); }

void TForm::DockBottom(TStatusBar& bar)
{
    bottomDocked_.push_back(&bar);
    bar.Dock(ClientWidth(), ClientHeight());
}

void TForm::SizeChanged()
{
    for (TStatusBar* bar : bottomDocked_) bar->Dock(ClientWidth(), ClientHeight());
    if (OnResize) OnResize(this);
}

bool TForm::OnDelete(GdkEventAny*)
{
    Close();
    return true;  // Close decides whether the window goes
}

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    // A close already under way (its handler showing a box, say) finishes on
    // its own: asking again must not run the close handler a second time.
    if (closing_) return;
    // The close handler saves where the window is.
    agreement_->SettleForClose();
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        closing_ = true;
        const core::ScopeExit done([this] { closing_ = false; });
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone) return;
    window_.hide();
    if (Application->MainForm() == this) Application->Terminate();
}

int TForm::ShowModal()
{
    if (Application->Ending()) return mrCancel;  // ending on a signal: nobody is there to answer
    TForm* main = Application->MainForm();
    if (main && main != this) window_.set_transient_for(main->Window());
    window_.set_modal(true);
    // A screen reader announces a form shown modally as a dialog, not as
    // one more frame.
    atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(window_.gobj())), ATK_ROLE_DIALOG);
    modalResult_ = mrNone;
    modal_ = true;
    const bool first = agreement_->Phase() == WindowPhase::Hidden;
    Show();
    // The first opening starts on the first control in tab order that takes
    // the focus (showing may have put it there already); later openings keep
    // the control that had it.
    if (first && !window_.get_focus()) window_.child_focus(Gtk::DIR_TAB_FORWARD);
    window_.present();
    while (modalResult_ == mrNone && !Application->Terminated()) g_main_context_iteration(nullptr, TRUE);
    modal_ = false;
    window_.hide();
    window_.set_modal(false);
    return modalResult_;
}

}  // namespace forms
