/*
 * Starts the note viewer and runs its main window. The start-up functions read the data and
 * program locations and let only one copy through: a named mutex orders starting copies, and a
 * later copy finds the running main window by class and caption and brings it forward. FormCreate
 * installs an application-wide message hook. FormShow reads the system options, sizes the window
 * around the account form, applies the case-entry mode, fills the fields from the command line and
 * shows the account. The buttons and menus delegate to ClientCaseLookF1. The hook moves focus
 * between the lookup fields, sets key ranges from typed characters and turns Alt letters into
 * button presses.
 */
#include "dunlist/delinqu.h"

#include <cctype>

#include "db/DataSource.h"
#include "dunlist/ClientCaseLookU.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/bin.h"
#include "dunlist/prnoteu.h"
#include "hostdata/BFilesU2.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

std::string DataDirectory;
std::string AliasDescription;
std::string ProgramDirectory;
std::string UniqueCaseSuffix, DateFmt, CaseID, AltIDCap, ExitRemind;
bool StartingUp = false;
bool AfterDelete = false;
std::function<std::string(Integer)> ProgramParameter = ParamStr;

TDelinqf* Delinqf = nullptr;

namespace {

const char* const MainCaption = "Delinquent Accounts";
const char* const StartupMutexName = "SingleInstanceProgramHMutex";
// This is how long a starting copy waits for another copy's start-up to finish before giving up.
constexpr DWORD StartupWaitMs = 10000;
// The case-entry modes in the order of the "Select Case By" items' tags.
const std::string CaseEntryModes = "CNSA";

// An empty string gives '\0', which every mode switch here sends to its default branch.
char FirstCharacter(const std::string& text)
{
    return text.empty() ? '\0' : text[0];
}

// The character the key produces with the keyboard's state, as the field shows it (upper case); 0 for none.
char TypedCharacter(const TMsg& msg)
{
    // Keypad digits become '0' to '9' directly, without consulting the keyboard state; for
    // example, VK_NUMPAD7 gives '7'.
    if (msg.wParam >= VK_NUMPAD0 && msg.wParam <= VK_NUMPAD9) return char('0' + (msg.wParam - VK_NUMPAD0));
    BYTE state[256] = {};
    GetKeyboardState(state);
    WORD produced = 0;
    // Bits 16 to 23 of a key message's lParam hold the scan code.
    const UINT scanCode = (UINT(msg.lParam) >> 16) & 0xFF;
    // Any result other than exactly one character, such as a dead key, two characters or a
    // non-character key, yields 0.
    if (ToAscii(UINT(msg.wParam), scanCode, state, &produced, 0) != 1) return '\0';
    return char(std::toupper(static_cast<unsigned char>(produced)));
}

bool IsRangeCharacter(char c)
{
    // The range runs from '0' to 'z' in character codes, so digits, upper-case letters and the
    // punctuation between them pass. Space and '~' do not.
    return c >= 48 && c <= 122;
}

bool WholeTextSelectedIn(TvxDBLookupCombo* combo)
{
    // An empty field counts as wholly selected, because both strings are then empty.
    return combo->Text() == combo->SelText();
}

// The window belongs to a lookup combo's drop-down grid.
bool IsDropDownGridWindow(HWND window)
{
    // The walk starts at the VCL control that owns the window; a window that is not a VCL control
    // gives null and so false.
    for (TWinControl* control = FindControl(window); control; control = control->Parent())
        if (dynamic_cast<TvxPopupGrid*>(control)) return true;
    return false;
}

}  // namespace

// ---- start-up

void ReadProgramLocations()
{
    AliasDescription = dunlist::ReadConfigValue("Description", true);
    DataDirectory = dunlist::ReadConfigValue("PhysicalName", true);
    // ProgramDirectory is the directory part of the executable's own path.
    ProgramDirectory = ExtractFileDir(ParamStr(0));
}

bool EnsureSingleInstance(HANDLE& mutex)
{
    mutex = CreateMutexA(nullptr, FALSE, StartupMutexName);
    // A copy that got the mutex holds it until its forms exist, so a second copy waits here until
    // the first has a main window to find.
    if (WaitForSingleObject(mutex, StartupWaitMs) == WAIT_TIMEOUT) return false;
    const HWND running = FindWindowA("TDelinqF", MainCaption);
    if (!running) return true;
    // The main window's owner, not the form itself, is restored or brought forward.
    HWND target = GetWindow(running, GW_OWNER);
    // A copy whose main window has no owner is brought forward itself.
    if (!target) target = running;
    if (IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    else
        SetForegroundWindow(target);
    return false;
}

void ReleaseStartupMutex(HANDLE mutex)
{
    // A null handle means there is nothing to release.
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// ---- the main window

TDelinqf::TDelinqf(TComponent* owner) : TForm(owner) {}

TDelinqf::~TDelinqf()
{
    // The hook installed in FormCreate captures this form, so it is cleared before the form goes
    // away.
    if (Application && Application->OnMessage) Application->OnMessage = nullptr;
}

void TDelinqf::Publish(TPublisher<TDelinqf>& p)
{
    using F = TDelinqf;
    p.Field("PanelTopLine", &F::PanelTopLine);
    p.Field("ButtonPanel", &F::ButtonPanel);
    p.Field("SaveBitBtn", &F::SaveBitBtn);
    p.Field("NextBitBtn", &F::NextBitBtn);
    p.Field("PriorBitBtn", &F::PriorBitBtn);
    p.Field("DeleteBitBtn", &F::DeleteBitBtn);
    p.Field("HelpBitBtn", &F::HelpBitBtn);
    p.Field("ExitBitBtn", &F::ExitBitBtn);
    p.Field("MainMenu1", &F::MainMenu1);
    // Each name must match the component's name in the form file, or the field is not bound.
    for (auto [name, item] : {std::pair{"File1", &F::File1}, {"Exit1", &F::Exit1}, {"Print1", &F::Print1},
                              {"Edit1", &F::Edit1}, {"ViewNotes1", &F::ViewNotes1}, {"Options1", &F::Options1},
                              {"SelectCaseBy1", &F::SelectCaseBy1},
                              {"ClientCodeCaseSuffix1", &F::ClientCodeCaseSuffix1},
                              {"ClientNameCaseSuffix1", &F::ClientNameCaseSuffix1},
                              {"CaseSuffixOnly1", &F::CaseSuffixOnly1},
                              {"AlternateIdentifier1", &F::AlternateIdentifier1},
                              {"ListCasesInNumericOrder1", &F::ListCasesInNumericOrder1}, {"Help1", &F::Help1}})
        p.Field(name, item);
    p.Field("Sysop1TB", &F::Sysop1TB);
    p.Field("SysopDS", &F::SysopDS);
    p.Field("ImageList1", &F::ImageList1);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormShow", &F::FormShow);
    p.Method("FormCloseQuery", &F::FormCloseQuery);
    p.Method("ExitBitBtnClick", &F::ExitBitBtnClick);
    p.Method("SaveBitBtnClick", &F::SaveBitBtnClick);
    p.Method("NextBitBtnClick", &F::NextBitBtnClick);
    p.Method("PriorBitBtnClick", &F::PriorBitBtnClick);
    p.Method("DeleteBitBtnClick", &F::DeleteBitBtnClick);
    p.Method("Print1Click", &F::Print1Click);
    p.Method("ViewNotes1Click", &F::ViewNotes1Click);
    p.Method("ClientCodeCaseSuffix1Click", &F::ClientCodeCaseSuffix1Click);
}

// The running copy is found by this class name.
void TDelinqf::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    params.WinClassName = "TDelinqf";
}

void TDelinqf::FormCreate(TObject*)
{
    SetCaption(MainCaption);
    LoadGlyphs();
    // Every message the application dispatches passes through FilterAppMessage from here until the
    // destructor.
    Application->OnMessage = [this](TMsg& msg, bool& handled) { FilterAppMessage(msg, handled); };
}

// Each glyph bitmap holds the normal image and the disabled one.
void TDelinqf::LoadGlyphs()
{
    const std::pair<TBitBtn*, const char*> glyphs[] = {
        {SaveBitBtn, "SAVEGLYPH"}, {NextBitBtn, "NEXTGLYPH"}, {PriorBitBtn, "PRIORGLYPH"}, {DeleteBitBtn, "DELETEGLYPH"}};
    for (auto [button, resource] : glyphs) {
        TBitmap glyph;
        glyph.LoadFromResourceName(GetModuleHandleA(nullptr), resource);
        button->SetGlyph(&glyph);
    }
}

void TDelinqf::FormShow(TObject*)
{
    // While StartingUp is set, the account form's exit handlers do nothing as the fields are
    // filled below.
    StartingUp = true;
    ReadSystemOptions();
    LayOut();
    AfterDelete = false;
    // CaseID comes from ReadSystemOptions, and ApplyCaseEntryMode clears the client code and case
    // suffix, so the command line must be taken after it.
    ApplyCaseEntryMode();
    FocusFirstCaseField();
    TakeCommandLine();
    // The view runs on whatever the command line put into the fields.
    ClientCaseLookF1->ViewButtonClick(this);
    StartingUp = false;
}

void TDelinqf::ReadSystemOptions()
{
    Sysop1TB->SetTableName(DataDirectory + "\\Sysop.qc;RES:SYSOP1");
    try {
        Sysop1TB->Open();
    } catch (const Exception&) {
        ShowMessage("Unable to open Sysop.qc");
        // The options keep their earlier values, empty at start-up. An empty CaseID then makes
        // ApplyCaseEntryMode and FocusFirstCaseField return without setting any tab stop or focus.
        return;
    }
    try {
        // A layout check that throws is reported the same way as an unreadable field.
        CheckTagLayout(DataDirectory + "\\Sysop.qc", HostFileTag::SO);
        Sysop1TB->First();
        UniqueCaseSuffix = Sysop1TB->FieldByName("UniqueCaseSuffix")->AsString();
        DateFmt = Sysop1TB->FieldByName("DateFmt")->AsString();
        CaseID = Sysop1TB->FieldByName("CaseID")->AsString();
        AltIDCap = Sysop1TB->FieldByName("AltIDCap")->AsString();
        ExitRemind = Sysop1TB->FieldByName("ExitRemind")->AsString();
    } catch (const Exception&) {
        ShowMessage("Unable to read Sysop.qc");
    }
}

// Every size follows from the account form's controls.
void TDelinqf::LayOut()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    auto right = [](TControl* control) { return control->Left() + control->Width(); };
    if (ClientHandle()) ShowScrollBar(ClientHandle(), SB_BOTH, FALSE);
    // For example, with NotesRect at top 300, the window is 550 high and its client area 510.
    SetHeight(account->NotesRect->Top() + 250);
    SetClientHeight(Height() - 40);
    SetWidth(right(account->SelectCaseBitBtn) + 20);
    ButtonPanel->SetTop(account->BottomBevel->Top() + 21);
    ButtonPanel->SetLeft(right(account->NotesRect) + 6);
    // The panel spans from 6 past the notes' right edge to 6 short of the bevel's. With the notes
    // ending at 500 and the bevel at 640, it sits at 506 and is 128 wide, and each button is 112
    // wide at left 8.
    ButtonPanel->SetWidth(right(account->BottomBevel) - right(account->NotesRect) - 12);
    for (TBitBtn* button : {SaveBitBtn, NextBitBtn, PriorBitBtn, DeleteBitBtn, HelpBitBtn, ExitBitBtn}) {
        button->SetWidth(ButtonPanel->Width() - 16);
        button->SetLeft(8);
    }
    // The button column stands over the account form, beside its notes.
    ButtonPanel->BringToFront();
    account->SetBounds(1, PanelTopLine->Top() + 3, Width() - 15, ClientHeight() - 10);
    account->SetColor(TColor(0xC0C0C0));
    if (ClientHandle()) ShowScrollBar(ClientHandle(), SB_BOTH, FALSE);
}

void TDelinqf::TakeCommandLine()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // Parameters 1 to 4 are code, name, case suffix and alternate identifier. With ParamStr, a
    // missing parameter gives an empty string and so an empty field.
    account->ClientCode->SetText(ProgramParameter(1));
    account->CaseSuffix->SetText(ProgramParameter(3));
    account->ClientName->SetText(ProgramParameter(2));
    account->AlternateID->SetText(ProgramParameter(4));
}

// ---- case-entry modes

TMenuItem* TDelinqf::ModeItem(char mode) const
{
    switch (mode) {
    case 'C': return ClientCodeCaseSuffix1;
    case 'N': return ClientNameCaseSuffix1;
    case 'S': return CaseSuffixOnly1;
    case 'A': return AlternateIdentifier1;
    }
    return nullptr;
}

void TDelinqf::ClientCodeCaseSuffix1Click(TObject* Sender)
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // Only this handler clears the tab stops; ApplyCaseEntryMode just sets those of the new mode.
    for (TvxDBLookupCombo* field : {account->ClientCode, account->ClientName, account->CaseSuffix, account->AlternateID})
        field->SetTabStop(false);
    for (char mode : CaseEntryModes) ModeItem(mode)->SetChecked(false);
    // Sender must be one of the "Select Case By" items.
    TMenuItem* item = static_cast<TMenuItem*>(Sender);
    item->SetChecked(true);
    const Integer tag = item->Tag();
    // For example, tag 3 gives substr(2, 1) = "S", the case-suffix-only mode. A tag outside 1 to 4
    // leaves CaseID as it was.
    if (tag >= 1 && tag <= Integer(CaseEntryModes.size())) CaseID = CaseEntryModes.substr(tag - 1, 1);
    ApplyCaseEntryMode();
}

void TDelinqf::ApplyCaseEntryMode()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    account->ClientCode->SetText("");
    account->CaseSuffix->SetText("");
    // The fields name no case any more: the case list is prepared afresh, not kept on the last client's cases.
    account->SetCaseChosen(false);
    std::vector<TvxDBLookupCombo*> stops;
    // C gives code and suffix, N gives name and suffix, S gives suffix and alternate identifier,
    // and A gives the alternate identifier alone. Any other mode returns before ModeItem could
    // give null.
    switch (FirstCharacter(CaseID)) {
    case 'C': stops = {account->ClientCode, account->CaseSuffix}; break;
    case 'N': stops = {account->ClientName, account->CaseSuffix}; break;
    case 'S': stops = {account->CaseSuffix, account->AlternateID}; break;
    case 'A': stops = {account->AlternateID}; break;
    default: return;
    }
    for (TvxDBLookupCombo* field : stops) field->SetTabStop(true);
    ModeItem(FirstCharacter(CaseID))->SetChecked(true);
}

void TDelinqf::FocusFirstCaseField()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    TvxDBLookupCombo* field = nullptr;
    switch (FirstCharacter(CaseID)) {
    case 'C': field = account->ClientCode; break;
    case 'N': field = account->ClientName; break;
    case 'S': field = account->CaseSuffix; break;
    case 'A': field = account->AlternateID; break;
    default: return;
    }
    // The focus is set through the window handle, and only on an enabled field.
    if (field->Enabled()) ::SetFocus(field->Handle());
}

// ---- buttons and menus

void TDelinqf::ExitBitBtnClick(TObject*)
{
    Close();
}

void TDelinqf::FormCloseQuery(TObject*, bool&)
{
    // CanClose is left untouched, so the close goes on after the offer whatever the answer.
    if (ClientCaseLookF1) ClientCaseLookF1->AskToSaveChanges();
}

// A button that a click gave the focus hands it back to the note lines, where typing goes on: a focused button takes
// bare letters as the buttons' shortcuts.
void TDelinqf::ReturnFocusFromButtons()
{
    // FindControl gives null when the focus is outside the program's controls; only direct
    // children of ButtonPanel count.
    const TWinControl* focused = FindControl(GetFocus());
    if (focused && focused->Parent() == ButtonPanel) ClientCaseLookF1->FocusTypingLine();
}

void TDelinqf::SaveBitBtnClick(TObject*)
{
    ClientCaseLookF1->SaveNotes();
    ReturnFocusFromButtons();
}

void TDelinqf::NextBitBtnClick(TObject*)
{
    // true steps to the next account and false to the prior one.
    ClientCaseLookF1->StepToAccount(true);
    ReturnFocusFromButtons();
}

void TDelinqf::PriorBitBtnClick(TObject*)
{
    ClientCaseLookF1->StepToAccount(false);
    ReturnFocusFromButtons();
}

void TDelinqf::DeleteBitBtnClick(TObject*)
{
    ClientCaseLookF1->DeleteNotes();
    ReturnFocusFromButtons();
}

// The preview follows also a cancelled set-up.
void TDelinqf::Print1Click(TObject*)
{
    PrNotef->QuickRep1->PrinterSetup();
    PrNotef->QuickRep1->Preview();
}

void TDelinqf::ViewNotes1Click(TObject* Sender)
{
    // The menu item does what the account form's select-case button does.
    ClientCaseLookF1->SelectCaseBitBtnClick(Sender);
}

// ---- the application's message hook

void TDelinqf::FilterAppMessage(TMsg& Msg, bool& Handled)
{
    try {
        switch (Msg.message) {
        case WM_KEYDOWN: Handled = FilterKeyDown(Msg); break;
        case WM_SYSKEYDOWN: Handled = FilterSysKeyDown(Msg); break;
        case WM_LBUTTONUP:
            // Handled stays as it came, so the click still reaches the grid; the queued Tab
            // follows it.
            if (IsDropDownGridWindow(Msg.hwnd)) QueueKeyPress(VK_TAB);
            break;
        }
    } catch (...) {
        // Any exception lets the message go on unhandled.
        Handled = false;
    }
}

// True when the key is eaten.
bool TDelinqf::FilterKeyDown(const TMsg& msg)
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    const Word key = Word(msg.wParam);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const HWND window = msg.hwnd;
    TWinControl* active = Screen->ActiveControl();
    // A space is eaten whenever there is no active control or its text is empty, even when the
    // window is none of the four paired fields; in those fields it moves the focus to the partner.
    if (key == VK_SPACE && !shift && (!active || active->Text().empty())) {
        const std::pair<TvxDBLookupCombo*, TvxDBLookupCombo*> pairs[] = {
            {account->ClientCode, account->ClientName}, {account->ClientName, account->ClientCode},
            {account->CaseSuffix, account->AlternateID}, {account->AlternateID, account->CaseSuffix}};
        for (auto [from, to] : pairs)
            if (window == from->Handle()) {
                to->SetFocus();
                break;
            }
        return true;
    }
    if (key == VK_TAB || key == VK_RETURN) {
        // Only an unshifted Tab or Enter from the Exit button is redirected; Shift+Tab and keys
        // from other windows go on.
        if (!shift && ExitBitBtn->HandleAllocated() && window == ExitBitBtn->Handle()) {
            // While an account is shown the client code rests: the focus goes where typing goes on.
            if (account->ClientCode->CanFocus())
                account->ClientCode->SetFocus();
            else
                account->FocusTypingLine();
            return true;
        }
        return false;
    }
    // Every other key may set a range but is never eaten.
    RangeOnTypedCharacter(window, msg);
    return false;
}

// A character typed into a lookup field whose whole text is selected ranges its list from that character.
void TDelinqf::RangeOnTypedCharacter(HWND window, const TMsg& msg)
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    const char typed = TypedCharacter(msg);
    if (!IsRangeCharacter(typed)) return;
    const std::string first(1, typed);
    TDataModule1* dm = DataModule1;
    if (window == account->CaseSuffix->Handle()) {
        // CaseTyped is set for any range character typed into the suffix, even when the rest of
        // the range setting is skipped.
        CaseTyped = true;
        if (!WholeTextSelectedIn(account->CaseSuffix)) return;
        const std::string index = dm->Case1_->IndexName();
        // On index "5", typing 'B' ranges Case1_ from "B" to the top key. On index "6", the suffix
        // and the typed characters are cleared instead. Any other index does nothing.
        if (index == "5") {
            dm->Case1_->SetRange({first, ""}, {"ZZZZZZZ", "ZZZZZZZ"});
            CaseRangeSet = true;
        } else if (index == "6") {
            account->CaseSuffix->SetText("");
            TypedCaseSuffix.clear();
        }
    } else if (window == account->ClientCode->Handle()) {
        // A client table that is not yet open is left alone.
        if (!WholeTextSelectedIn(account->ClientCode) || !dm->Client1_) return;
        dm->Client1_->SetRange({first}, {"ZZZZZZZ"});
        ClientCodeRangeSet = true;
    } else if (window == account->ClientName->Handle()) {
        if (!WholeTextSelectedIn(account->ClientName) || !dm->Client2_) return;
        // The typed character is upper case, so a name typed as 'm' ranges from "M" up to forty
        // 'z'.
        dm->Client2_->SetRange({first}, {std::string(40, 'z')});
        ClientNameRangeSet = true;
    }
}

// Alt with a letter presses a main-window button, also while it or its panel is disabled.
bool TDelinqf::FilterSysKeyDown(const TMsg& msg)
{
    switch (Word(msg.wParam)) {
    // Alt+H is eaten with no action; any other Alt key goes on unhandled.
    case 'H': return true;
    case 'L': DeleteBitBtnClick(this); return true;
    case 'N': NextBitBtnClick(this); return true;
    case 'P': PriorBitBtnClick(this); return true;
    case 'S': SaveBitBtnClick(this); return true;
    case 'X': ExitBitBtnClick(this); return true;
    }
    return false;
}
