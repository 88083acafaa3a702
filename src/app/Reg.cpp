/*
 * Checks the typed text when Button2 is clicked and, if it is accepted, leaves the number in
 * RegistChannel with RegistOK set, then closes. Any other result keeps the dialog open for another
 * try.
 */
#include "app/Reg.h"

#include "core/CodePage.h"
#include "core/RegistEntry.h"
#include "forms/Bind.h"
#include "forms/Exceptions.h"
#include "forms/MessageBox.h"
#include "forms/Messages.h"

std::int32_t RegistChannel = 0;
std::int32_t RegistOK = 0;
TRegist* Regist = nullptr;

namespace {

const forms::TFormDesign kDesign{"登録", {414, 115, 248, 139}, true, 240, 105};

}  // namespace

TRegist::TRegist(forms::TApplication* Owner) : forms::TForm(Owner, kDesign)
{
    Edit1.SetAccessibleName("登録するチャンネル");  // for screen readers
    Button1.OnClick = forms::Bind(this, &TRegist::Button1Click);
    Button2.OnClick = forms::Bind(this, &TRegist::Button2Click);
}

TRegist::~TRegist()
{
    // Clears the global only if it points to this dialog, so destroying another instance does not
    // lose it.
    if (Regist == this) Regist = nullptr;
}

void TRegist::Button2Click(TObject*)
{
    const core::RegistEntry entry = core::CheckRegistEntry(Edit1.Text());
    switch (entry.result) {
    case core::TRegistEntryResult::reEmpty:
    case core::TRegistEntryResult::reOutOfRange:
        forms::ShowMessage(forms::messages::EnterAChannelNumber());
        return;
    case core::TRegistEntryResult::reNotInteger:
        // The throw skips both the assignment and Close. The typed text is converted to UTF-8 for
        // the message.
        throw forms::EConvertError(forms::messages::NotAnInteger(core::AnsiToUtf8(Edit1.Text())));
    case core::TRegistEntryResult::reAccepted:
        RegistChannel = entry.value;
        RegistOK = 1;
        Close();
        return;
    }
}

// Cancelling leaves RegistChannel and RegistOK as they were.
void TRegist::Button1Click(TObject*) { Close(); }
