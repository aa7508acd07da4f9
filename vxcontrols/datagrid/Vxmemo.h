// TvxMemoDlg: the modal, resizable window of a memo dialog (form file TVXMEMODLG): the memo, OK and Cancel below
// it, and a panel with up to two user buttons. Ctrl+Enter and F2 confirm, Esc cancels; unsaved changes are
// confirmed before the window closes without OK.
#pragma once

#include <string>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TvxMemoDialog;

class TvxMemoDlg : public TForm {
    DUN_CLASS(TvxMemoDlg, TForm)
public:
    explicit TvxMemoDlg(TComponent* owner) : TForm(owner) {}
    ~TvxMemoDlg() override;
    void AfterConstruction() override;
    static void Publish(TPublisher<TvxMemoDlg>& p);

    TMemo* Memo = nullptr;
    TPanel* UserButtonPanel = nullptr;
    TButton* UserButton1 = nullptr;
    TButton* UserButton2 = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

    // What the window serves and shows: set before it is shown.
    TvxMemoDialog* Dialog = nullptr;
    TFont* ShowFont() const { return showFont_.get(); }
    std::string ShowCaption;
    // Left, top, right, bottom of the window: a size only when left and top are 0, nothing when negative.
    TRect ShowBounds{};

    // Published handlers.
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void ResizeControls(TObject* sender);
    void MemoKeyDown(TObject* sender, Word& key, TShiftState shift);
    void OKBtnClick(TObject* sender);
    void UserButton1Click(TObject* sender);
    void UserButton2Click(TObject* sender);

protected:
    void KeyPress(char& key) override;

private:
    void ApplyShowBounds();
    void ShowUserButtons();
    // Memo height is the form's height less this: the caption, the frame and the button row.
    static Integer NonMemoHeight();

    std::unique_ptr<TFont> showFont_ = std::make_unique<TFont>();
    bool okPressed_ = false;
    bool shown_ = false;
};
