// The memo dialog's window: its layout and user buttons, the keys that confirm or cancel, and the changes
// warning before it closes.
#include "vxcontrols/datagrid/Vxmemo.h"

#include "classes/ClassRegistry.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxdata/Vxintl.h"

namespace {

// Runs the class registration during static initialization; the constant exists only so the call
// has somewhere to run.
const bool registered = (RegisterClasses<TvxMemoDlg>(), true);

// The left margin of the first user button, which is also added after the last button to size the
// panel. With two buttons 75 wide, button 1 spans 10 to 85, button 2 spans 100 to 175, and the
// panel is 185 wide.
constexpr Integer UserButtonLeft = 10;
constexpr Integer UserButtonGap = 15;

}  // namespace

TvxMemoDlg::~TvxMemoDlg() = default;

void TvxMemoDlg::Publish(TPublisher<TvxMemoDlg>& p)
{
    using D = TvxMemoDlg;
    p.Field("Memo", &D::Memo);
    p.Field("UserButtonPanel", &D::UserButtonPanel);
    p.Field("UserButton1", &D::UserButton1);
    p.Field("UserButton2", &D::UserButton2);
    p.Method("FormShow", &D::FormShow);
    p.Method("FormCloseQuery", &D::FormCloseQuery);
    p.Method("ResizeControls", &D::ResizeControls);
    p.Method("MemoKeyDown", &D::MemoKeyDown);
    p.Method("UserButton1Click", &D::UserButton1Click);
    p.Method("UserButton2Click", &D::UserButton2Click);
}

// OK and Cancel are made in code rather than taken from the form file. Only OK gets a click
// handler, which records the press so that FormCloseQuery skips the changes warning.
void TvxMemoDlg::AfterConstruction()
{
    TForm::AfterConstruction();
    OKBtn = vxCreateDialogButton(this, vxbkOK);
    OKBtn->SetTabOrder(1);
    OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };
    CancelBtn = vxCreateDialogButton(this, vxbkCancel);
    CancelBtn->SetTabOrder(2);
}

void TvxMemoDlg::FormShow(TObject*)
{
    // Showing the window again repeats none of this setup.
    if (shown_) return;
    shown_ = true;
    // The window was made while the memo was filled, before the modal loop disabled the application's windows.
    EnableWindow(Handle(), TRUE);
    SetKeyPreview(true);
    Memo->Font()->Assign(showFont_.get());
    SetCaption(ShowCaption);
    ApplyShowBounds();
    ShowUserButtons();
    Font()->SetStyle(vxIntl()->DialogFontStyle());
    if (Dialog) {
        Dialog->SetWindow(this);
        Dialog->DoInitDialog();
    }
    // Cleared last, so text set by the init handler does not count as an unsaved change.
    Memo->SetModified(false);
}

void TvxMemoDlg::ApplyShowBounds()
{
    const Integer width = ShowBounds.right - ShowBounds.left;
    const Integer height = ShowBounds.bottom - ShowBounds.top;
    // Both zero sets only the size; for example, {0, 0, 561, 396} gives 561 by 396. Either value
    // positive sets the full bounds. Otherwise the window keeps its place and size.
    if (ShowBounds.left == 0 && ShowBounds.top == 0) {
        SetWidth(width);
        SetHeight(height);
    } else if (ShowBounds.left > 0 || ShowBounds.top > 0) {
        SetBounds(ShowBounds.left, ShowBounds.top, width, height);
    }
}

void TvxMemoDlg::ShowUserButtons()
{
    const bool first = !UserButton1->Caption().empty();
    const bool second = !UserButton2->Caption().empty();
    // Without any user-button caption the panel stays hidden.
    if (!first && !second) return;
    UserButtonPanel->SetTop(Memo->Top() + Memo->Height() + 2);
    UserButtonPanel->SetLeft(Memo->Left() - 1);
    UserButtonPanel->SetVisible(true);
    Integer right = 0;
    if (first) {
        UserButton1->SetLeft(UserButtonLeft);
        UserButton1->SetVisible(true);
        right = UserButton1->Left() + UserButton1->Width();
    }
    if (second) {
        UserButton2->SetLeft(right + UserButtonGap);
        UserButton2->SetVisible(true);
        right = UserButton2->Left() + UserButton2->Width();
    }
    UserButtonPanel->SetWidth(right + UserButtonLeft);
}

Integer TvxMemoDlg::NonMemoHeight()
{
    return 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 53;
}

void TvxMemoDlg::ResizeControls(TObject*)
{
    // The memo keeps a 6-pixel inset at the top left, and the OK and Cancel row sits 17 pixels
    // below it.
    Memo->SetBounds(6, 6, Width() - 20, Height() - NonMemoHeight());
    const Integer buttonTop = Memo->Height() + 17;
    OKBtn->SetTop(buttonTop);
    CancelBtn->SetTop(buttonTop);
    if (UserButtonPanel->Visible()) UserButtonPanel->SetTop(Memo->Top() + Memo->Height() + 2);
    // A read-only memo shows only OK. It is right-aligned when user buttons exist and centred
    // under the memo otherwise.
    if (Memo->ReadOnly()) {
        const bool userButtons = !UserButton1->Caption().empty() || !UserButton2->Caption().empty();
        OKBtn->SetLeft(userButtons ? Memo->Left() + Memo->Width() - OKBtn->Width() - 25
                                   : Memo->Width() / 2 - CancelBtn->Width() / 2 + Memo->Left());
    } else {
        // With the memo 535 wide and OK 75 wide, OK goes to 345 and Cancel to 440.
        OKBtn->SetLeft(Memo->Width() - (OKBtn->Width() + 20) * 2);
        CancelBtn->SetLeft(Memo->Width() - (OKBtn->Width() + 20));
        CancelBtn->SetVisible(true);
    }
    OKBtn->SetVisible(true);
}

void TvxMemoDlg::MemoKeyDown(TObject* sender, Word& key, TShiftState shift)
{
    // Confirming also marks OK as pressed, so closing does not ask about changes. Esc goes through
    // the close query, which asks about unsaved changes.
    if ((key == VK_RETURN && shift.Contains(ssCtrl)) || key == VK_F2) {
        SetModalResult(mrOk);
        OKBtnClick(sender);
    } else if (key == VK_ESCAPE) {
        SetModalResult(mrCancel);
    }
}

void TvxMemoDlg::KeyPress(char& key)
{
    // Once the window closes (Ctrl+Enter), the key's character is not typed into the memo.
    if (key == char(VK_ESCAPE) || ModalResult() != mrNone) {
        key = 0;
        return;
    }
    TForm::KeyPress(key);
}

void TvxMemoDlg::OKBtnClick(TObject*)
{
    okPressed_ = true;
}

void TvxMemoDlg::FormCloseQuery(TObject*, bool& canClose)
{
    canClose = true;
    if (Memo->Modified() && !okPressed_) {
        const TModalResult answer = MessageDlg(vxIntl()->UserMessages()->MemoChangesWarning, mtConfirmation,
                                               TMsgDlgButtons{mbYes, mbNo}, 0);
        // Yes discards the changes by closing as a cancel; No keeps the window open.
        if (answer == mrYes) SetModalResult(mrCancel);
        else canClose = false;
    }
    // Reset on every query, so a later close without OK asks again.
    okPressed_ = false;
}

void TvxMemoDlg::UserButton1Click(TObject*)
{
    // Passes the memo to the owning dialog's handler; nothing happens without a dialog or a
    // handler.
    if (Dialog && Dialog->OnUserButton1Click) Dialog->OnUserButton1Click(this, Memo);
}

void TvxMemoDlg::UserButton2Click(TObject*)
{
    if (Dialog && Dialog->OnUserButton2Click) Dialog->OnUserButton2Click(this, Memo);
}
