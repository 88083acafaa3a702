#pragma once

#include "forms/TButton.h"
#include "forms/TEdit.h"
#include "forms/TForm.h"
#include "forms/TLabel.h"
#include "forms/TPanel.h"

#include <cstdint>

using forms::TObject;

// The register dialog hands an accepted channel number to the register
// command through these two: RegistOK is 1 while a number waits in
// RegistChannel.
extern std::int32_t RegistChannel;
extern std::int32_t RegistOK;

// The register-channel dialog: asks for the channel (0 to 99) to store the
// page on show into.
class TRegist : public forms::TForm {
public:
    explicit TRegist(forms::TApplication* Owner);
    ~TRegist() override;

    forms::TPanel Panell{Client(), {0, 0, 240, 105}, 0};
    forms::TEdit Edit1{Panell.Client(), {96, 40, 33, 20}, "", 0};
    forms::TLabel Label1{Panell.Client(), {16, 16, 212, 12}, "登録するチャンネル数を入力してください。"};
    forms::TLabel Label2{Panell.Client(), {136, 48, 14, 12}, "Ch"};
    forms::TButton Button1{Panell.Client(), {40, 80, 49, 17}, "ｷｬﾝｾﾙ", 1};
    forms::TButton Button2{Panell.Client(), {144, 80, 49, 17}, "OK", 2};

    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);
};

extern TRegist* Regist;
