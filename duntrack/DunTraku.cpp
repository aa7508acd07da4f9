/*
 * Starts and runs the tracking program's main window. Start-up reads the configuration and the
 * first five command-line arguments and creates the forms, main window first. On show, the window
 * reads the system options from Sysop.qc, fixes the number and date formats, sizes itself around
 * the account form and applies the entry mode. It then puts a passed account into the fields, with
 * queued Tabs to walk it through the fields' exits and enter hooks that put the passed values back
 * while they are pending. Menu handlers store the entry mode and numeric order, open help and
 * print the summary, and the idle handler closes the program or delivers a held host message.
 */
#include "duntrack/DunTraku.h"

#include <cmath>
#include <functional>

#include "classes/ClassRegistry.h"
#include "duntrack/AddClientDlgU.h"
#include "duntrack/AddNoteU.h"
#include "duntrack/ClientCaseLookU.h"
#include "duntrack/EdtNoteU.h"
#include "duntrack/HostMessages.h"
#include "duntrack/OVWDatModU.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/LookupFormHandlers.h"
#include "hostdata/OVWCon.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/FormatSettings.h"
#include "rtl/ProcessStart.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Grids.h"
#include "vcl/Printers.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/vxDataSource.h"

std::string DataDirectory;
std::string ProgramDirectory;
std::string DateFormatLetter;
std::string UniqueCaseSuffix;
std::string ExitReminder;
// The first five command-line arguments, always five entries, read through PassedParameter.
std::vector<std::string> PassedParameters;
// Set once the passed client values are in the fields, so the enter hooks stop putting them back.
bool ClientValuesApplied = false;
bool CaseValuesApplied = false;

TDunTrakF* DunTrakF = nullptr;

namespace {

const bool registered = (RegisterClasses<TDunTrakF>(), true);

constexpr Integer PassedParameterCount = 5;
// Entry modes by menu item Tag: Tag 1 is 'C' and Tag 4 is 'A'. A saved mode is taken only when it
// is found in this string.
constexpr const char* EntryModeLetters = "CNSA";
// Below 100 pixels per inch, the account form is 450 high instead of 540, and its four combos are
// 18 high.
constexpr Integer LowResolutionLimit = 100;
// At 120 pixels per inch the window is placed 72 pixels above centre.
constexpr Integer LargeFontsPixelsPerInch = 120;
constexpr Integer LargeFontsLift = 72;

void ShowInformation(const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); }
void ShowError(const std::string& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); }

// An empty mode gives a null character, which EntryModeItem maps to no item, so no entry mode is
// applied.
char FirstLetter(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// Gives the combo's window the input focus when the combo is enabled.
void FocusWindowOf(TWinControl* control)
{
    if (control->Enabled()) ::SetFocus(control->Handle());
}

}  // namespace

std::string PassedParameter(Integer index)
{
    // One-based: PassedParameter(4) is the fourth argument, and 0, negatives or indexes past the
    // list give an empty string.
    return index >= 1 && size_t(index) <= PassedParameters.size() ? PassedParameters[size_t(index - 1)] : "";
}

void DunTrakuInitialization()
{
    ReadConfigValue("Description", true);
    DataDirectory = ReadConfigValue("PhysicalName", true);
    ProgramDirectory = ExcludeTrailingBackslash(ExtractFilePath(ParamStr(0)));
    HideClosedCases = ReadConfigValue("HideClosedCasesInAcctStat", false) == "Y";
    HideInactiveClients = ReadConfigValue("HideInactiveClientsInAcctStat", false) == "Y";
    PassedParameters.clear();
    for (Integer i = 1; i <= PassedParameterCount; ++i) PassedParameters.push_back(ParamStr(i));
}

void CreateTrackingForms()
{
    // The first form created becomes the application's main form. The data module's directory is
    // set before the account form is created.
    Application->CreateForm(DunTrakF);
    Application->CreateForm(DM);
    DM->DataDirectory = DataDirectory;
    Application->CreateForm(ClientCaseLookF1);
    Application->CreateForm<TAddClientDlgF>();
    Application->CreateForm(AddNoteF);
    Application->CreateForm(EdtNoteF);
}

std::string HelpFileName(const std::string& programDirectory)
{
    // The shared help file wins when it exists; otherwise the one beside the program is used.
    const std::string shared = "c:\\ovwhelp\\ovwhelp.chm";
    return FileExists(shared) ? shared : programDirectory + "\\ovwhelp.chm";
}

std::string HelpCommandLine(const std::string& windowsDirectory, const std::string& helpFile)
{
    // A path containing a space is quoted. Example: "C:\Windows" and "c:\ovwhelp\ovwhelp.chm" give
    // C:\Windows\HH c:\ovwhelp\ovwhelp.chm, unquoted.
    const bool quote = helpFile.find(' ') != std::string::npos;
    return windowsDirectory + "\\HH " + (quote ? "\"" + helpFile + "\"" : helpFile);
}

void TDunTrakF::Publish(TPublisher<TDunTrakF>& p)
{
    using F = TDunTrakF;
    p.Field("PanelTopLine", &F::PanelTopLine);
    p.Field("Panel1", &F::Panel1);
    p.Field("PanelSpeedBar", &F::PanelSpeedBar);
    p.Field("Shape1", &F::Shape1);
    p.Field("SpeedButton1", &F::SpeedButton1);
    p.Field("Sysop1TB", &F::Sysop1TB);
    p.Field("SysopDS", &F::SysopDS);
    p.Field("ImageList1", &F::ImageList1);
    p.Field("MainMenu1", &F::MainMenu1);
    p.Field("File1", &F::File1);
    p.Field("Print1", &F::Print1);
    p.Field("Exit1", &F::Exit1);
    p.Field("Options1", &F::Options1);
    p.Field("SelectCaseBy1", &F::SelectCaseBy1);
    p.Field("ClientCodeCaseSuffix1", &F::ClientCodeCaseSuffix1);
    p.Field("ClientNameCaseSuffix1", &F::ClientNameCaseSuffix1);
    p.Field("CaseSuffixOnly1", &F::CaseSuffixOnly1);
    p.Field("AlternateIdentifier1", &F::AlternateIdentifier1);
    p.Field("ListCaseinNumericOrder1", &F::ListCaseinNumericOrder1);
    p.Field("Help1", &F::Help1);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormShow", &F::FormShow);
    p.Method("Print1Click", &F::Print1Click);
    p.Method("Exit1Click", &F::Exit1Click);
    p.Method("AlternateIdentifier1Click", &F::AlternateIdentifier1Click);
    p.Method("ListCaseinNumericOrder1Click", &F::ListCaseinNumericOrder1Click);
    p.Method("Help1Click", &F::Help1Click);
}

void TDunTrakF::FormCreate(TObject*)
{
    // Every application message passes AppMessage first, which holds the key filter and the Alt+K
    // exit.
    Application->OnMessage = [this](TMsg& msg, bool& handled) { AppMessage(msg, handled); };
    // A registered message gets the same number in every process that registers the same name, so
    // these match the host's; registered numbers fit in a Word.
    OV_BringAcctStatToFront = Word(RegisterWindowMessageA(BringAcctStatToFrontName));
    OV_Msg_JustCalledFromClient = Word(RegisterWindowMessageA(JustCalledFromClientName));
    OV_Msg_JustCalledFromCase = Word(RegisterWindowMessageA(JustCalledFromCaseName));
    OV_Msg_JustCalledFromAccountStatus = Word(RegisterWindowMessageA(JustCalledFromAccountStatusName));
    OV_Msg_AccountStatusRefresh = Word(RegisterWindowMessageA(AccountStatusRefreshName));
}

void TDunTrakF::FormShow(TObject*)
{
    SetCaption("Ordavane Delinquent Account Tracking");
    ReadSystemOptions();
    FixLocaleSettings();
    ListCaseinNumericOrder1->SetChecked(ReadConfigValue("NumericOrder", false) == "Y");
    NumericOrder = ListCaseinNumericOrder1->Checked();
    // While this is set, ApplyPassedCaseValues applies nothing.
    StartUpInProgress = true;
    const std::string savedMode = ReadConfigValue("EntryMode", false);
    // A saved entry mode overrides the CaseID read from Sysop.qc; an empty or unknown one keeps
    // it.
    if (!savedMode.empty() && std::string(EntryModeLetters).find(savedMode) != std::string::npos)
        EntryMode = savedMode;
    // The hooks wrap the enter handlers before FocusByEntryMode calls the client code's, and the
    // entry mode's tab stops are set before ApplyCommandLine queues the Tabs that walk them.
    LayOutAroundAccountForm();
    HookPassedValues();
    ApplyEntryMode();
    FocusByEntryMode();
    ApplyCommandLine();
    FocusNotesAfterStartUp();
    StartUpInProgress = false;
    Application->SetHintHidePause(5000);
    // The idle handler is installed last, so the minimize check and waiting host messages start
    // only after start-up.
    Application->OnIdle = [this](TObject* sender, bool& done) { AppIdle(sender, done); };
}

void TDunTrakF::ReadSystemOptions()
{
    Sysop1TB->SetTableName(DataDirectory + "\\Sysop.qc;RES:SYSOP1");
    try {
        Sysop1TB->Open();
    } catch (const Exception&) {
        ShowError("Unable to open Sysop.qc");
        return;
    }
    try {
        CheckTagLayout(DataDirectory + "\\Sysop.qc", HostFileTag::SO);
        Sysop1TB->First();
        UniqueCaseSuffix = Sysop1TB->FieldByName("UniqueCaseSuffix")->AsString();
        DateFormatLetter = Sysop1TB->FieldByName("DateFmt")->AsString();
        EntryMode = Sysop1TB->FieldByName("CaseID")->AsString();
        AltIDCaption = Sysop1TB->FieldByName("AltIDCap")->AsString();
        ExitReminder = Sysop1TB->FieldByName("ExitRemind")->AsString();
    } catch (const Exception&) {
        ShowError("Unable to read Sysop.qc");
    }
}

void TDunTrakF::FixLocaleSettings()
{
    // Keeps the runtime from reloading these settings from the system locale when it changes,
    // which would undo the values set here.
    UpdateFormatSettings = false;
    DecimalSeparator = '.';
    ThousandSeparator = ',';
    TimeAMString = "AM";
    TimePMString = "PM";
    // Without a date format letter (no system options) the date order stays as it is.
    if (DateFormatLetter.empty()) return;
    // Example: letter "M" with ShortDateFormat "dd/MM/yyyy" and separator '/' gives "MM/dd/yy"; a
    // format already in the wanted order is kept, year width included.
    const bool monthFirstWanted = UpperCase(DateFormatLetter.substr(0, 1)) == "M";
    const std::string first = UpperCase(ShortDateFormat.substr(0, 1));
    const std::string separator(1, DateSeparator);
    if (monthFirstWanted && first == "D")
        ShortDateFormat = "MM" + separator + "dd" + separator + "yy";
    else if (!monthFirstWanted && first == "M")
        ShortDateFormat = "dd" + separator + "MM" + separator + "yy";
}

void TDunTrakF::LayOutAroundAccountForm()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // A first centring with the design width; the window is centred again at the end, once its
    // width follows the account form.
    SetLeft(Screen->Width() / 2 - Width() / 2 - 2);
    // The account form sits just under the speed bar, overlapping it by two pixels.
    account->SetTop(PanelSpeedBar->Top() + PanelSpeedBar->Height() - 2);
    if (account->PixelsPerInch() < LowResolutionLimit) {
        account->SetHeight(450);
        for (TvxDBLookupCombo* combo : {account->ClientCode, account->ClientName, account->CaseSuffix,
                                        account->AlternateID})
            combo->SetHeight(18);
    } else {
        account->SetHeight(540);
    }
    // The widths chain: the account form is five less than the client area, the window ten more
    // than the account form, and the speed bar the full client width.
    account->SetWidth(ClientWidth() - 5);
    SetWidth(account->Width() + 10);
    PanelSpeedBar->SetWidth(ClientWidth());
    SetClientHeight(PanelSpeedBar->Height() + account->Height() + 23);
    SetTop(Screen->Height() / 2 - Height() / 2 - (PixelsPerInch() == LargeFontsPixelsPerInch ? LargeFontsLift : 0));
    SetLeft(Screen->Width() / 2 - Width() / 2);
}

TMenuItem* TDunTrakF::EntryModeItem(char letter) const
{
    switch (letter) {
    case 'C': return ClientCodeCaseSuffix1;
    case 'N': return ClientNameCaseSuffix1;
    case 'S': return CaseSuffixOnly1;
    case 'A': return AlternateIdentifier1;
    default: return nullptr;
    }
}

void TDunTrakF::SetEntryModeTabStops(char letter)
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // Example: mode 'S' leaves only the case suffix as a tab stop; the case suffix is a stop in
    // every mode but 'A'.
    account->ClientCode->SetTabStop(letter == 'C');
    account->ClientName->SetTabStop(letter == 'N');
    account->CaseSuffix->SetTabStop(letter != 'A');
    account->AlternateID->SetTabStop(letter == 'A');
}

void TDunTrakF::ApplyEntryMode()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    account->ClientCode->SetText("");
    account->CaseSuffix->SetText("");
    TMenuItem* item = EntryModeItem(FirstLetter(EntryMode));
    // An unknown letter leaves the tab stops and menu checks as they were, with both fields
    // already emptied.
    if (!item) return;
    SetEntryModeTabStops(FirstLetter(EntryMode));
    item->SetChecked(true);
}

void TDunTrakF::FocusByEntryMode()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // NumericOrder follows the menu check, except that a checked menu does not switch it on while
    // a case is chosen.
    if (ListCaseinNumericOrder1->Checked() && !account->CaseChosen()) NumericOrder = true;
    if (NumericOrder && !ListCaseinNumericOrder1->Checked()) NumericOrder = false;
    // In name mode with a passed name, the client code is focused and a Tab is queued to leave it.
    // The case suffix takes the focus when a case is passed too.
    if (EntryMode == "N" && !PassedParameter(3).empty()) {
        ::SetFocus(account->ClientCode->Handle());
        QueueKeyPress(VK_TAB);
        if (!PassedParameter(4).empty()) ::SetFocus(account->CaseSuffix->Handle());
        return;
    }
    const char letter = FirstLetter(EntryMode);
    switch (letter) {
    case 'A': FocusWindowOf(account->AlternateID); break;
    case 'C':
        if (account->ClientCode->Enabled()) {
            ::SetFocus(account->ClientCode->Handle());
            // The field's enter handler, with the passed values put back.
            account->ClientCode->OnEnter(account->ClientCode);
        }
        break;
    case 'N': FocusWindowOf(account->ClientName); break;
    case 'S': FocusWindowOf(account->CaseSuffix); break;
    default: break;
    }
    if (!PassedParameter(4).empty() && (letter == 'C' || letter == 'N')) QueueKeyPress(VK_TAB);
}

void TDunTrakF::ApplyCommandLine()
{
    TClientCaseLookF1* account = ClientCaseLookF1;
    // Parameter 2 is the client code and 3 the client name; 4 is the case suffix and 5 the
    // alternate identifier. Each pair is followed by queued Tabs that take it through the fields'
    // exits.
    if (!PassedParameter(2).empty()) {
        account->ClientCode->SetText(PassedParameter(2));
        account->ClientName->SetText(PassedParameter(3));
        QueueKeyPress(VK_TAB);
    }
    if (!PassedParameter(4).empty()) {
        account->CaseSuffix->SetText(PassedParameter(4));
        account->CaseSuffix->SetFocus();
        account->AlternateID->SetText(PassedParameter(5));
        QueueKeyPress(VK_TAB);
        QueueKeyPress(VK_TAB);
    }
}

// A case passed on the command line ends on the note grid, whatever the tab order its queued Tabs walk.
void TDunTrakF::FocusNotesAfterStartUp()
{
    if (PassedParameter(4).empty()) return;
    TClientCaseLookF1* account = ClientCaseLookF1;
    CallWhenQueuedKeysHandled(account, [account] {
        if (account->CaseChosen() && account->StringGrid1->CanFocus()) account->StringGrid1->SetFocus();
    });
}

void TDunTrakF::HookPassedValues()
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    // Each hook keeps the enter handler the combo had at hook time and runs it before applying the
    // passed values.
    const auto hook = [](TvxDBLookupCombo* combo, std::function<void()> apply) {
        TNotifyEvent formEnter = combo->OnEnter;
        combo->OnEnter = [formEnter, apply](TObject* sender) {
            if (formEnter) formEnter(sender);
            apply();
        };
    };
    for (TvxDBLookupCombo* combo : {a->ClientCode, a->ClientName}) hook(combo, [this] { ApplyPassedClientValues(); });
    for (TvxDBLookupCombo* combo : {a->CaseSuffix, a->AlternateID}) hook(combo, [this] { ApplyPassedCaseValues(); });
}

void TDunTrakF::ApplyPassedClientValues()
{
    // Runs at every enter of a hooked field until the values are marked applied or nothing is
    // pending.
    if (ClientValuesApplied || !PassedValuesPending) return;
    TClientCaseLookF1* a = ClientCaseLookF1;
    // Example: arguments "x", "ABC", a name and "12" keep the client values pending, so entering
    // any account field puts ABC and its name back.
    if (!PassedParameter(2).empty()) {
        a->ClientCode->SetText(PassedParameter(2));
        a->ClientName->SetText(PassedParameter(3));
    }
    // With the "x" marker and a case suffix the client values come back at every entry while they are pending.
    ClientValuesApplied = !(PassedParameter(1) == "x" && !PassedParameter(4).empty());
}

void TDunTrakF::ApplyPassedCaseValues()
{
    ApplyPassedClientValues();
    // While start-up applies the command line the exits validate nothing: the case values wait for the queued Tab.
    if (CaseValuesApplied || !PassedValuesPending || StartUpInProgress) return;
    TClientCaseLookF1* a = ClientCaseLookF1;
    if (!PassedParameter(4).empty()) {
        // The list is closed before the suffix is set, the text selected and the focus moved to
        // the note grid. The case values are marked applied even when no suffix was passed.
        a->CaseSuffix->CloseUp(true);
        a->CaseSuffix->SetText(PassedParameter(4));
        a->CaseSuffix->SelectAll();
        a->AlternateID->SetText(PassedParameter(5));
        a->StringGrid1->SetFocus();
    }
    CaseValuesApplied = true;
}

void TDunTrakF::AppIdle(TObject*, bool&)
{
    if (ClientCaseLookF1 && ClientCaseLookF1->WindowState() == wsMinimized) {
        Close();
        return;
    }
    HandleWaitingHostMessage();
}

void TDunTrakF::Exit1Click(TObject*) { Close(); }

void TDunTrakF::AlternateIdentifier1Click(TObject* Sender)
{
    auto* item = static_cast<TMenuItem*>(Sender);
    item->SetChecked(true);
    // Shared by the four entry-mode items: Tag 1 to 4 picks 'C', 'N', 'S' or 'A'. The new mode is
    // in use even when storing it fails.
    const char letter = EntryModeLetters[item->Tag() - 1];
    SetEntryModeTabStops(letter);
    EntryMode = std::string(1, letter);
    if (!WriteConfigValue("EntryMode", EntryMode))
        ShowInformation("Unable to store EntryMode value at this time.Please contact KDV, Inc. for assistance.");
}

void TDunTrakF::ListCaseinNumericOrder1Click(TObject*)
{
    // Stores the opposite of the current check and flips the check only when the store succeeds;
    // for example, a checked item writes "N" and is cleared.
    if (WriteConfigValue("NumericOrder", ListCaseinNumericOrder1->Checked() ? "N" : "Y"))
        ListCaseinNumericOrder1->SetChecked(!ListCaseinNumericOrder1->Checked());
    // With a case chosen, NumericOrder keeps its value.
    if (!ClientCaseLookF1->CaseChosen())
        NumericOrder = ListCaseinNumericOrder1->Checked();
    else
        ShowInformation("This change will take effect after the current\rtransaction is edited or cleared.");
}

void TDunTrakF::Help1Click(TObject*)
{
    char windows[MAX_PATH + 1] = {};
    // HH is started from the Windows directory; the buffer holds MAX_PATH characters plus the
    // terminator.
    GetWindowsDirectoryA(windows, sizeof windows);
    TProcessStart start;
    start.CommandLine = HelpCommandLine(windows, HelpFileName(ProgramDirectory));
    start.ShowWindow = SW_SHOW;
    start.CreationFlags = NORMAL_PRIORITY_CLASS;
    // Nothing waits for the viewer: its handles are closed at once.
    ProcessService()->CreateProcess(start);
}

bool TDunTrakF::NoteGridHasNotes() const
{
    TStringGrid* grid = ClientCaseLookF1->StringGrid1;
    // A row counts when its first column holds more than blanks.
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        if (!Trim(grid->Cells(0, row)).empty()) return true;
    }
    return false;
}

void TDunTrakF::Print1Click(TObject*)
{
    if (NoteGridHasNotes())
        PrintAccountSummary();
    else
        ShowInformation("Nothing to do!");
}

namespace {

// Writes the summary's lines one under the other on the printer's canvas.
class TSummaryLines {
public:
    explicit TSummaryLines(TCanvas* canvas)
        : canvas_(canvas), step_(std::trunc(std::abs(canvas->Font()->Height()) / 0.8)), y_(5 * step_)
    {
    }
    // The text, then extra empty lines.
    void Add(const std::string& text, Integer extra = 0)
    {
        canvas_->TextOut(Left, Integer(y_), text);
        // Each call advances one step plus one per extra line, so extra 2 leaves two empty lines.
        y_ += step_ * (1 + extra);
    }

private:
    static constexpr Integer Left = 250;
    TCanvas* canvas_;
    double step_;
    double y_;
};

}  // namespace

void TDunTrakF::PrintAccountSummary()
{
    TClientCaseLookF1* a = ClientCaseLookF1;
    TPrinter* printer = Printer();
    TCanvas* canvas = printer->Canvas();
    // The font is set before BeginDoc, and TSummaryLines takes its step from this font.
    canvas->Font()->SetStyle({fsBold});
    canvas->Font()->SetSize(10);
    printer->BeginDoc();
    Application->ProcessMessages();
    TSummaryLines lines(canvas);
    lines.Add("                       ORDAVANE DELINQUENT ACCOUNT TRACKING", 2);
    lines.Add("Client Code: " + Trim(a->ClientCode->Text()) + "   Phone: " + Trim(a->Phone->Caption()) +
              "   CCA: " + a->CCA->Caption());
    lines.Add("Name:        " + Trim(a->ClientName->Text()));
    const std::string suffix = Trim(a->CaseSuffix->Text());
    // The case line is printed only when a case suffix is entered, and the alternate identifier is
    // added only when there is one.
    if (!suffix.empty()) {
        const std::string alternate = Trim(a->AlternateID->Text());
        lines.Add("Case Suffix: " + suffix + (alternate.empty() ? "" : "   Alternate Identifier: " + alternate));
    }
    lines.Add("");
    lines.Add("        CTD:         Fee $ " + a->CTDFeeDollars->Caption() + "            Cost $ " +
              a->CTDCostDollars->Caption());
    lines.Add("              Fee Billings " + a->CTDFeeBillings->Caption() + "     Cost Billings " +
              a->CTDCostBillings->Caption());
    lines.Add("              Fee Payments " + a->CTDFeePayments->Caption() + "     Cost Payments " +
                      a->CTDCostPayments->Caption(),
              1);
    lines.Add("        WIP:         Fee $ " + a->WIPFees->Caption() + "            Cost $ " + a->WIPCosts->Caption(),
              1);
    lines.Add("A/R:        <30          31-60          61-90         91-120           >120          Total");
    lines.Add(a->LessThirty->Caption() + a->ThirtyOneSixty->Caption() + a->SixtyOneNinety->Caption() +
                      a->NinetyOneOneTwenty->Caption() + a->MoreThanOneTwenty->Caption() + a->TotalAR->Caption(),
              1);
    if (!Trim(a->LabelPmtDate->Caption()).empty())
        lines.Add("Last Payment   " + a->LabelPmtDate->Caption() + "  " + Trim(a->LabelPmtAmt->Caption()), 1);
    else
        lines.Add("No payments have been made.", 1);
    TStringGrid* grid = a->StringGrid1;
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        // Only rows whose first cell is not empty are printed, one line each, after the summary.
        if (!grid->Cells(0, row).empty()) lines.Add(grid->Cells(0, row));
    }
    printer->EndDoc();
}
