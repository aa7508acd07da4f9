// The note viewer's account form: an account shown with its figures and notes, and its notes saved, stepped through
// and deleted under the note file's record locks.
#include "dunlist/ClientCaseLookU.h"

#include <cstdlib>

#include "db/DataSource.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/delinqu.h"
#include "dunlist/prnoteu.h"
#include "engine/components/BseDatabase.h"
#include "hostdata/AccountNoteMerge.h"
#include "rtl/Clock.h"
#include "rtl/Format.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

TClientCaseLookF1* ClientCaseLookF1 = nullptr;

const std::string NoteNumbers = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string PaddedKey(const std::string& text)
{
    return Format("%-7s", {text.substr(0, std::min<size_t>(text.size(), 7))});
}

std::string TrimmedKey(const std::string& text)
{
    return Format("%-7s", {Trim(text.substr(0, std::min<size_t>(text.size(), 7)))});
}

namespace {

const std::string ContactLine = "Please contact KDV, Inc. for assistance.";
const std::string NotSavedLine = "The change was not saved.";
const std::string NoteOpenFailure = "Unable to open note file.\r\r" + ContactLine;
const std::string NoteReadFailure = "Unable to read note file.\r\r" + ContactLine;
const std::string CaseOpenFailure = "Unable to open case file.\r\r" + ContactLine;
const std::string NoMoreNotes = "No more notes in this direction";
const std::string NoteLockText =
    "Ordavane is attempting to alter or delete this note.\rIt appears to be in use at another workstation. "
    "\r\rYou may continue to attempt this operation by selecting 'RETRY',\rin which case this message will "
    "reappear after 5 seconds if\rOrdavane is still unable to proceed.\r\rSelecting 'CANCEL' means that your "
    "changes will not be saved,\rbut you may attempt to alter this note at a later time.";
const std::string TooManyNotesShown =
    "This account has more than 36 notes in the note file; only the first 36 are shown.";
const std::string TooManyNotesRefused =
    "This account has more than 36 notes in the note file; its notes cannot be saved here.";
constexpr Cardinal NoteLockDelay = 2000;
constexpr Cardinal StaleLockDelay = 5000;
constexpr Integer StaleDeadlineMs = 20000;

std::string NoteText(TDataSet* table, const char* field)
{
    return table->FieldByName(field)->AsString();
}

// Keys typed before a question shows were meant for the window in front then: none of them may answer it.
void DropTypedKeys()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

}  // namespace

TClientCaseLookF1::TClientCaseLookF1(TComponent* owner) : TClientCaseLookF(owner) {}

void TClientCaseLookF1::Publish(TPublisher<TClientCaseLookF1>& p)
{
    using F = TClientCaseLookF1;
    for (auto [name, field] : {std::pair{"Ccacap", &F::Ccacap}, {"Ccadat", &F::Ccadat}, {"PhoneDat", &F::PhoneDat},
                               {"canumdat", &F::canumdat}, {"CTDfdat", &F::CTDfdat}, {"Wfeedat", &F::Wfeedat},
                               {"CTDcdat", &F::CTDcdat}, {"WCdat", &F::WCdat}, {"FBildat", &F::FBildat},
                               {"Cbildat", &F::Cbildat}, {"Fpaydat", &F::Fpaydat}, {"Cpaydat", &F::Cpaydat},
                               {"LPaydat", &F::LPaydat}, {"Lpayamt", &F::Lpayamt}, {"ARDat1", &F::ARDat1},
                               {"ARDat2", &F::ARDat2}, {"ARDat3", &F::ARDat3}, {"ARDat4", &F::ARDat4},
                               {"ARDat5", &F::ARDat5}, {"TotARDat", &F::TotARDat}, {"LastPayCap", &F::LastPayCap}})
        p.Field(name, field);
    p.Field("Shape1", &F::Shape1);
    p.Field("NotesRect", &F::NotesRect);
    p.Field("BottomBevel", &F::BottomBevel);
    p.Field("CTDPanel", &F::CTDPanel);
    p.Field("LastPayPanel", &F::LastPayPanel);
    p.Field("WIPPanel", &F::WIPPanel);
    p.Field("ARPanel", &F::ARPanel);
    p.Field("SelectCaseBitBtn", &F::SelectCaseBitBtn);
    p.Field("NoteScrollBox", &F::NoteScrollBox);
    p.Field("NoteTable", &F::NoteTable);
    p.Field("NoteSource", &F::NoteSource);
    p.Field("ActionList1", &F::ActionList1);
    p.Field("HideEdits", &F::HideEdits);
    p.Field("ShowEdits", &F::ShowEdits);
    p.Method("FormShow", &F::FormShow);
    p.Method("ClientCodeExit", &F::ClientCodeExit);
    p.Method("ClientNameExit", &F::ClientNameExit);
    p.Method("CaseSuffixExit", &F::CaseSuffixExit);
    p.Method("AlternateIDExit", &F::AlternateIDExit);
    p.Method("CaseSuffixCloseUp", &F::CaseSuffixCloseUp);
    p.Method("AlternateIDChange", &F::AlternateIDChange);
    p.Method("SelectCaseBitBtnClick", &F::SelectCaseBitBtnClick);
    p.Method("NoteTableBeforeDelete", &F::NoteTableBeforeDelete);
    p.Method("NoteTableEditError", &F::NoteTableEditError);
    p.Method("ActionList1Execute", &F::ActionList1Execute);
    p.Method("HideEditsExecute", &F::HideEditsExecute);
    p.Method("ShowEditsExecute", &F::ShowEditsExecute);
}

// ---- form events

void TClientCaseLookF1::FormShow(TObject*)
{
    if (!NoteEdits[0]) CreateNoteEdits();
    LastPayCap->SetLeft((LastPayPanel->ClientWidth() - LastPayCap->Width()) / 2);
    LockRetryDeadline = 0;
}

void TClientCaseLookF1::CreateNoteEdits()
{
    for (Integer i = 0; i < NoteLineCount; ++i) {
        TEdit* edit = new TEdit(this);
        edit->SetName("Note" + std::to_string(i));
        edit->SetParent(NoteScrollBox);
        edit->SetBounds(1, i * 18 + 1, NoteScrollBox->Width() + 128, 18);
        edit->SetAutoSize(true);
        edit->SetMaxLength(78);
        edit->Font()->SetName("Arial");
        edit->Font()->SetSize(8);
        edit->Font()->SetColor(TColor(0xFF0000));
        edit->SetText("");
        NoteEdits[i] = edit;
    }
    NotesRect->SetHeight(NoteScrollBox->Height() + 2);
    BottomBevel->SetHeight(NoteScrollBox->Height() + 8);
}

void TClientCaseLookF1::ClientCodeExit(TObject* Sender)
{
    if (StartingUp) return;
    const bool modified = ClientCode->Modified();
    TClientCaseLookF::ClientCodeExit(Sender);
    if (modified) SetCaseChosen(false);
}

void TClientCaseLookF1::ClientNameExit(TObject* Sender)
{
    if (StartingUp) return;
    const bool modified = ClientName->Modified();
    TClientCaseLookF::ClientNameExit(Sender);
    if (modified) SetCaseChosen(false);
}

void TClientCaseLookF1::CaseSuffixExit(TObject* Sender)
{
    if (StartingUp) return;
    TClientCaseLookF::CaseSuffixExit(Sender);
    if (!CaseSuffix->Text().empty()) return;
    ViewButtonClick(Sender);
    SelectCaseBitBtn->SetEnabled(true);
    Delinqf->ViewNotes1->SetEnabled(true);
}

// An identifier picked names its case: that account is shown, as a case picked from the suffix list is, so that
// its notes are on screen before any is added.
void TClientCaseLookF1::AlternateIDExit(TObject* Sender)
{
    if (StartingUp) return;
    const bool picked = AlternateID->Modified() && !Trim(AlternateID->Text()).empty();
    if (!ValidateAlternateID() || !picked || !CaseChosen() || ClientCode->Text().empty()) return;
    ViewButtonClick(Sender);
}

// Without a client only a case picked from the list is shown, after its check has filled its client in: the view
// would take the note file's first client with the suffix instead. With a client a suffix that names none of its
// cases shows no account (it would show one without a case, open to notes for it): leaving the field refuses it.
void TClientCaseLookF1::CaseSuffixCloseUp(TObject* Sender, TDataSet*, TDataSet*, bool Modified)
{
    const bool suffixGiven = !CaseSuffix->Text().empty();
    if (ClientCode->Text().empty() && suffixGiven && (!Modified || !ValidateCaseSuffix())) return;
    if (!ClientCode->Text().empty() && suffixGiven && !FindCaseOfClient(CaseSuffix->Text())) return;
    ViewButtonClick(Sender);
    SelectCaseBitBtn->SetEnabled(true);
    Delinqf->ViewNotes1->SetEnabled(true);
}

void TClientCaseLookF1::AlternateIDChange(TObject*) {}

// The list leaves every action to its own handler.
void TClientCaseLookF1::ActionList1Execute(TBasicAction*, bool& Handled) { Handled = false; }

void TClientCaseLookF1::HideEditsExecute(TObject*) {}

void TClientCaseLookF1::ShowEditsExecute(TObject*) { EditsShown = true; }

// ---- showing an account

std::string TClientCaseLookF1::NoteClientKey() const
{
    return PaddedKey(ClientCode->Text());
}

std::string TClientCaseLookF1::NoteCaseKey() const
{
    return TrimmedKey(CaseSuffix->Text());
}

void TClientCaseLookF1::EndProgramWith(const std::string& text)
{
    MessageDlg(text, mtError, {mbOK}, 0);
    Application->Terminate();
}

void TClientCaseLookF1::ClearNotes()
{
    for (TEdit* edit : NoteEdits) edit->SetText("");
    ForgetShownNotes();
}

void TClientCaseLookF1::ForgetShownNotes()
{
    for (std::string& copy : NoteCopies) copy.clear();
    shownClientKey_.clear();
    shownCaseKey_.clear();
    shownAccountText_.clear();
}

// A view that fails shows no notes while it tells why.
void TClientCaseLookF1::EndViewWith(const std::string& text)
{
    ClearNotes();
    EndProgramWith(text);
}

// A step's search leaves the table open for the account's view, which goes on from it as from a fresh open: on the
// first key, without a range. The table opens on no key and takes the note key after: a key named before the open
// would have the open read the file's keys through a second open of the file.
void TClientCaseLookF1::OpenNoteTable()
{
    NoteTable->SetTableName(DataDirectory + "\\note.qf;RES:NOTES");
    if (!NoteTable->Active()) NoteTable->SetIndexName("");
    NoteTable->Open();
    NoteTable->SetIndexName("1");
    NoteTable->CancelRange();
}

// The lines keep their texts until the account's notes replace them, so that a line whose text stays is not set
// again (each text set has the line measure and redraw itself).
void TClientCaseLookF1::ViewButtonClick(TObject*)
{
    THourGlass hourglass;
    ForgetShownNotes();
    try {
        ShowAccount();
    } catch (...) {
        ClearNotes();
        throw;
    }
}

void TClientCaseLookF1::ShowAccount()
{
    try {
        OpenNoteTable();
    } catch (const Exception&) {
        EndViewWith(NoteOpenFailure);
        return;
    }
    std::string clientKey = NoteClientKey();
    const std::string caseKey = NoteCaseKey();
    // Opening a lookup list resets its field's text: the lists are opened before the fields are filled.
    if (!ClientTablesOpen()) OpenClientTables();
    if (!CaseTablesPrepared()) OpenCaseTables();
    if (Trim(clientKey).empty()) {
        try {
            NoteTable->First();
            clientKey = PaddedKey(NoteText(NoteTable, "ClientCode"));
        } catch (const Exception&) {
            EndViewWith(NoteReadFailure);
            return;
        }
    }
    ClientCode->SetText(clientKey);
    bool clientOnFile = false;
    if (!ShowClientAndFigures(clientKey, caseKey, clientOnFile)) return;
    if (!ReadNotes(clientKey, caseKey)) return;
    if (!clientOnFile && NoteTable->IsEmpty()) {
        RefuseUnknownClient(clientKey);
        return;
    }
    shownClientKey_ = clientKey;
    shownCaseKey_ = caseKey;
    shownAccountText_ = ClientCode->Text() + " " + CaseSuffix->Text();
    NoteTable->CancelRange();
    NoteTable->Close();
    SetNoteLinesWritable(true);
    ViewData();
    DisableTopEdits();
    SelectCaseBitBtn->SetEnabled(true);
    Delinqf->ViewNotes1->SetEnabled(true);
    SetStepButtonsEnabled(true);
}

// A client the client file does not hold and the note file has no notes of is no account: nothing is shown or filed
// under it, and the user chooses another.
void TClientCaseLookF1::RefuseUnknownClient(const std::string& clientKey)
{
    NoteTable->CancelRange();
    NoteTable->Close();
    CheckClientFileAnswers(clientKey);
    MessageDlg("No such client.", mtInformation, {mbOK}, 0);
    StartAccountChoice();
}

// The client's texts and the account's figures: the labels set ask the form and each panel for one redraw, not one a
// label. False when the case cannot be read.
bool TClientCaseLookF1::ShowClientAndFigures(const std::string& clientKey, const std::string& caseKey,
                                             bool& clientOnFile)
{
    const TControlRedrawsHeld form(this), ctd(CTDPanel), lastPay(LastPayPanel), wip(WIPPanel), ar(ARPanel);
    clientOnFile = ShowClient(clientKey);
    if (!ShowCase(clientKey, caseKey)) return false;
    if (Trim(caseKey).empty())
        ClientLevel(clientKey, false);
    else
        CaseLevel(clientKey, caseKey, false);
    return true;
}

// The client's name, CCA and phone, shown only when the client is on file.
bool TClientCaseLookF1::ShowClient(const std::string& clientKey)
{
    Client1->FindNearest({clientKey});
    const bool found = PaddedKey(FieldText(Client1, "Client Code")) == clientKey;
    ClientName->SetText(found ? FieldText(Client1, "LastCommaFirst") : "");
    Ccadat->SetCaption(found ? FieldText(Client1, "CCA") : "");
    PhoneDat->SetCaption(found ? FieldText(Client1, "Phone 1") : "");
    Client1->CancelRange();
    return found;
}

bool TClientCaseLookF1::ShowCase(const std::string& clientKey, const std::string& caseKey)
{
    if (Trim(caseKey).empty()) return true;
    try {
        RangeCaseTable(clientKey, caseKey);
        ShowCaseSuffix(caseKey);
    } catch (const Exception&) {
        EndViewWith(CaseOpenFailure);
        return false;
    }
    return true;
}

// The blank-padded suffix from its first character: a field scrolled to its end would look empty.
void TClientCaseLookF1::ShowCaseSuffix(const std::string& caseKey)
{
    CaseSuffix->SetText(caseKey);
    CaseSuffix->SetSelStart(0);
    SendMessageA(CaseSuffix->Handle(), EM_SCROLLCARET, 0, 0);
}

// The account's notes into the lines and their copies, the lines after them emptied; more than the lines hold are
// not shown.
bool TClientCaseLookF1::ReadNotes(const std::string& clientKey, const std::string& caseKey)
{
    try {
        NoteTable->SetRange({clientKey, caseKey, "0"}, {clientKey, caseKey, "z"});
        NoteTable->First();
        Integer i = 0;
        for (; !NoteTable->Eof() && i < NoteLineCount; NoteTable->Next(), ++i) {
            NoteCopies[i] = NoteText(NoteTable, "Note");
            NoteEdits[i]->SetText(NoteCopies[i]);
        }
        for (Integer rest = i; rest < NoteLineCount; ++rest) NoteEdits[rest]->SetText("");
        if (!NoteTable->Eof()) MessageDlg(TooManyNotesShown, mtInformation, {mbOK}, 0);
    } catch (const Exception&) {
        EndViewWith(NoteReadFailure);
        return false;
    }
    return true;
}

// The form is the figures' screen, the note report their print.
TAccountFigures& TClientCaseLookF1::Figures()
{
    if (!figures_) figures_ = std::make_unique<TAccountFigures>(DataModule1, *this, reportFigures_);
    return *figures_;
}

void TClientCaseLookF1::CaseLevel(const std::string& clientKey, const std::string& caseKey, bool printMode)
{
    Figures().CaseLevel(clientKey, caseKey, printMode);
}

void TClientCaseLookF1::ClientLevel(const std::string& clientKey, bool printMode)
{
    Figures().ClientLevel(clientKey, printMode);
}

void TClientCaseLookF1::TReportFigures::ShowFigure(TAccountFigure figure, const std::string& text)
{
    if (PrNotef) PrNotef->ShowFigure(figure, text);
}

TLabel* TClientCaseLookF1::FigureLabel(TAccountFigure figure) const
{
    using F = TAccountFigure;
    switch (figure) {
    case F::CtdFees: return CTDfdat;
    case F::WipFees: return Wfeedat;
    case F::CtdCosts: return CTDcdat;
    case F::WipCosts: return WCdat;
    case F::FeeBillings: return FBildat;
    case F::CostBillings: return Cbildat;
    case F::FeePayments: return Fpaydat;
    case F::CostPayments: return Cpaydat;
    case F::LastPaymentDate: return LPaydat;
    case F::LastPaymentAmount: return Lpayamt;
    case F::Under30: return ARDat1;
    case F::From31To60: return ARDat2;
    case F::From61To90: return ARDat3;
    case F::From91To120: return ARDat4;
    case F::Over120: return ARDat5;
    case F::TotalAR: return TotARDat;
    case F::CaseCount: return canumdat;
    }
    return nullptr;
}

void TClientCaseLookF1::ShowFigure(TAccountFigure figure, const std::string& text)
{
    FigureLabel(figure)->SetCaption(text);
}

void TClientCaseLookF1::ShowAlternateID(const std::string& text)
{
    AlternateID->SetText(text);
}

void TClientCaseLookF1::SetFigureLabelsVisible(bool visible)
{
    for (Integer f = 0; f <= Integer(TAccountFigure::TotalAR); ++f)
        FigureLabel(TAccountFigure(f))->SetVisible(visible);
}

void TClientCaseLookF1::ViewData()
{
    SetFigureLabelsVisible(true);
    Ccadat->SetVisible(true);
    PhoneDat->SetVisible(true);
    canumdat->SetVisible(Trim(CaseSuffix->Text()).empty());
    // The box shows its first lines again: focusing a line scrolls only as far as that line, so lines above it that
    // were scrolled away would stay out of view and the account would look as if it had no notes.
    NoteScrollBox->VertScrollBar()->SetPosition(0);
    if (AccountShown())
        FocusNoteLine(TypingLine());
    else
        Delinqf->FocusFirstCaseField();
}

TEdit* TClientCaseLookF1::TypingLine() const
{
    bool anyText = false;
    for (TEdit* edit : NoteEdits) anyText = anyText || !Trim(edit->Text()).empty();
    if (anyText)
        for (TEdit* edit : NoteEdits)
            if (Trim(edit->Text()).empty()) return edit;
    return NoteEdits[0];
}

// The line may be its form's active control already while a button of the main window has the focus: its window
// takes the focus itself.
void TClientCaseLookF1::FocusTypingLine()
{
    TEdit* line = TypingLine();
    if (line->CanFocus()) ::SetFocus(line->Handle());
}

// The line takes the focus now, and again once the keys queued before are handled: the Tab that a pick from a lookup
// list queues to leave its field reaches the line instead and would move the focus on to the next one.
void TClientCaseLookF1::FocusNoteLine(TEdit* line)
{
    if (line->CanFocus()) line->SetFocus();
    CallWhenQueuedKeysHandled(this, [this, line] {
        if (IsNoteLine(GetFocus()) && line->CanFocus()) line->SetFocus();
    });
}

bool TClientCaseLookF1::IsNoteLine(HWND window) const
{
    for (TEdit* edit : NoteEdits)
        if (edit->HandleAllocated() && edit->Handle() == window) return true;
    return false;
}

void TClientCaseLookF1::HideData()
{
    SetFigureLabelsVisible(false);
    Ccadat->SetVisible(false);
    PhoneDat->SetVisible(false);
    canumdat->SetVisible(false);
}

void TClientCaseLookF1::DisableTopEdits()
{
    for (TvxDBLookupCombo* combo : {ClientCode, ClientName, CaseSuffix, AlternateID}) combo->SetEnabled(false);
    Delinqf->ViewNotes1->SetEnabled(false);
    Delinqf->ButtonPanel->SetEnabled(true);
}

void TClientCaseLookF1::EnableTopEdits()
{
    for (TvxDBLookupCombo* combo : {ClientCode, ClientName, CaseSuffix, AlternateID}) combo->SetEnabled(true);
    for (TMenuItem* item : {Delinqf->ViewNotes1, Delinqf->File1, Delinqf->Options1, Delinqf->Help1, Delinqf->Edit1})
        item->SetEnabled(true);
    Delinqf->ButtonPanel->SetEnabled(false);
}

void TClientCaseLookF1::SetStepButtonsEnabled(bool enabled)
{
    for (TBitBtn* button : {Delinqf->NextBitBtn, Delinqf->PriorBitBtn, Delinqf->SaveBitBtn, Delinqf->DeleteBitBtn})
        button->SetEnabled(enabled);
}

void TClientCaseLookF1::SetNoteEditsEnabled(bool enabled)
{
    // From the last line up, so that a focused line never hands the focus down to the lines below it: passed on line
    // by line, it scrolled the box to its end.
    for (auto edit = NoteEdits.rbegin(); edit != NoteEdits.rend(); ++edit) (*edit)->SetEnabled(enabled);
}

// Resting lines stay in the tab order, so that Tab still leaves a lookup field, whose exit shows the account chosen.
void TClientCaseLookF1::SetNoteLinesWritable(bool writable)
{
    for (TEdit* edit : NoteEdits) {
        edit->SetReadOnly(!writable);
        edit->SetColor(writable ? clWindow : clBtnFace);
    }
}

// ---- Select Case

void TClientCaseLookF1::SelectCaseBitBtnClick(TObject*)
{
    AskToSaveChanges();
    StartAccountChoice();
}

void TClientCaseLookF1::StartAccountChoice()
{
    SetStepButtonsEnabled(false);
    EnableTopEdits();
    HideData();
    ClearNotes();
    SetNoteLinesWritable(false);
    SelectCaseBitBtn->SetEnabled(false);
    Delinqf->ViewNotes1->SetEnabled(false);
    ClientCode->SetFocus();
}

// ---- saving

bool TClientCaseLookF1::NotesChanged() const
{
    for (Integer i = 0; i < NoteLineCount; ++i)
        if (NoteEdits[i]->Text() != NoteCopies[i]) return true;
    return false;
}

void TClientCaseLookF1::AskToSaveChanges()
{
    if (!NotesChanged() || !AccountShown()) return;
    if (MessageDlg("Save changes to " + shownAccountText_ + "notes?", mtConfirmation, {mbOK, mbCancel}, 0) == mrOk)
        SaveNotes();
}

bool TClientCaseLookF1::AccountShown() const
{
    return !Trim(shownClientKey_).empty();
}

std::string TClientCaseLookF1::ShownAccountName() const
{
    const std::string caseKey = Trim(shownCaseKey_);
    return Trim(shownClientKey_) + (caseKey.empty() ? "" : "-" + caseKey);
}

void TClientCaseLookF1::RangeOnShownAccount()
{
    NoteTable->SetRange({shownClientKey_, shownCaseKey_, "0"}, {shownClientKey_, shownCaseKey_, "z"});
}

bool TClientCaseLookF1::OpenAccountNotes()
{
    try {
        OpenNoteTable();
        NoteTable->CancelRange();
        RangeOnShownAccount();
        NoteTable->Refresh();
        NoteTable->First();
    } catch (const Exception&) {
        EndProgramWith(NoteOpenFailure);
        return false;
    }
    return true;
}

// Each note of the account is put into edit state and released again: a lock another workstation holds is met
// (with its retries and question) before anything is deleted. A Cancel raises the silent abort.
void TClientCaseLookF1::LockEveryNote()
{
    for (NoteTable->First(); !NoteTable->Eof(); NoteTable->Next()) {
        NoteTableBeforeDelete(NoteTable);
        NoteTable->Cancel();
    }
    NoteTable->First();
}

std::vector<std::string> TClientCaseLookF1::DeleteEveryNote()
{
    std::vector<std::string> deleted;
    for (NoteTable->First(); !NoteTable->IsEmpty();) {
        deleted.push_back(NoteText(NoteTable, "Note"));
        NoteTable->Delete();
    }
    NoteTable->CancelRange();
    return deleted;
}

std::vector<std::string> TClientCaseLookF1::ShownNotes() const
{
    std::vector<std::string> notes;
    for (const std::string& copy : NoteCopies)
        if (!Trim(copy).empty()) notes.push_back(copy);
    return notes;
}

void TClientCaseLookF1::WriteNotes(const std::vector<std::string>& notes)
{
    for (std::string& copy : NoteCopies) copy.clear();
    for (size_t j = 0; j < notes.size(); ++j) {
        NoteTable->Append();
        NoteTable->FieldByName("ClientCode")->SetAsString(shownClientKey_);
        NoteTable->FieldByName("CaseSuffix")->SetAsString(shownCaseKey_);
        NoteTable->FieldByName("Note")->SetAsString(notes[j]);
        NoteTable->FieldByName("NoteNumber")->SetAsString(NoteNumbers.substr(j, 1));
        NoteTable->Post();
        NoteCopies[j] = notes[j];
    }
}

void TClientCaseLookF1::ShowCopies()
{
    for (Integer k = 0; k < NoteLineCount; ++k) NoteEdits[k]->SetText(Trim(NoteCopies[k]));
}

// After a failed save the copies are what the file holds again; the lines keep the user's texts.
void TClientCaseLookF1::ReadCopiesAgain()
{
    try {
        if (NoteTable->State() != dsBrowse) NoteTable->Cancel();
        NoteTable->CancelRange();
        RangeOnShownAccount();
        NoteTable->First();
        for (std::string& copy : NoteCopies) {
            copy = NoteTable->Eof() ? "" : NoteText(NoteTable, "Note");
            if (!NoteTable->Eof()) NoteTable->Next();
        }
        NoteTable->Close();
    } catch (const Exception&) {
    }
}

// The lines as the user left them, against the notes they were loaded from, merged into the notes the file holds
// when the save's transaction has deleted them: all written, or none.
void TClientCaseLookF1::SaveNotes()
{
    bool changed = false;
    for (Integer i = 0; i < NoteLineCount; ++i) changed = changed || Trim(NoteEdits[i]->Text()) != Trim(NoteCopies[i]);
    if (!changed || !AccountShown() || !OpenAccountNotes()) return;
    if (NoteTable->RecordCount() > NoteLineCount) {
        NoteTable->Close();
        MessageDlg(TooManyNotesRefused, mtInformation, {mbOK}, 0);
        return;
    }
    try {
        LockEveryNote();
    } catch (...) {
        NoteTable->Close();
        throw;
    }
    const std::vector<std::string> shown(NoteCopies.begin(), NoteCopies.end()), shownNotes = ShownNotes();
    std::vector<std::string> edited;
    for (TEdit* edit : NoteEdits) edited.push_back(edit->Text());
    std::vector<std::string> saved, notes;
    TbqDatabase* database = NoteTable->Database();
    database->StartTransaction();
    try {
        saved = DeleteEveryNote();
        notes = MergeNoteChanges(shown, edited, saved);
        if (notes.size() > size_t(NoteLineCount)) {
            database->Rollback();
            ReadCopiesAgain();
            ShowCopies();
            MessageDlg(NotesChangedTooManyText(ShownAccountName(), NoteLineCount), mtInformation, {mbOK}, 0);
            return;
        }
        WriteNotes(notes);
        database->Commit();
    } catch (...) {
        database->Rollback();
        ReadCopiesAgain();
        throw;
    }
    ShowCopies();
    NoteTable->Close();
    if (!SameNotes(saved, shownNotes))
        MessageDlg(NotesMergedText(ShownAccountName()), mtInformation, {mbOK}, 0);
}

// ---- stepping through the note file

// An account found is shown at once, so that its fields, figures and lines change once. Without one the figures rest
// hidden and the lines disabled while the user is told.
void TClientCaseLookF1::StepToAccount(bool forward)
{
    AskToSaveChanges();
    bool found = false;
    std::string nextClient, nextCase;
    try {
        found = FindSteppedAccount(forward, nextClient, nextCase);
    } catch (const Exception&) {
        HideData();
        SetNoteEditsEnabled(false);
        EndProgramWith(NoteOpenFailure);
        return;
    }
    if (found) {
        AfterDelete = false;
        ClientCode->SetText(nextClient);
        CaseSuffix->SetText(nextCase);
        DisableTopEdits();
        ViewButtonClick(this);
        return;
    }
    HideData();
    SetNoteEditsEnabled(false);
    if (forward && AfterDelete) {
        StepToAccount(false);
    } else {
        MessageDlg(NoMoreNotes, mtInformation, {mbOK}, 0);
    }
    AfterDelete = false;
    SetNoteEditsEnabled(true);
    SetNoteLinesWritable(AccountShown());
    ViewData();
}

bool TClientCaseLookF1::FindSteppedAccount(bool forward, std::string& nextClient, std::string& nextCase)
{
    const std::string clientKey = NoteClientKey(), caseKey = NoteCaseKey();
    OpenNoteTable();
    if (forward) {
        NoteTable->SetRange({clientKey, caseKey, "0"}, {"zzzzzzz", "zzzzzzz", "z"});
        NoteTable->First();
    } else {
        NoteTable->SetRange({"", "", "0"}, {clientKey, caseKey, "0"});
        NoteTable->Last();
    }
    for (; !(forward ? NoteTable->Eof() : NoteTable->Bof()); forward ? NoteTable->Next() : NoteTable->Prior()) {
        nextClient = PaddedKey(NoteText(NoteTable, "ClientCode"));
        nextCase = TrimmedKey(NoteText(NoteTable, "CaseSuffix"));
        if (nextClient != clientKey || nextCase != caseKey) return true;
    }
    NoteTable->Close();
    return false;
}

// ---- deleting

// The account's notes go in one transaction, and only when they are those shown: notes saved at another
// workstation since then are shown instead.
void TClientCaseLookF1::DeleteNotes()
{
    if (!AccountShown()) return;
    // Keys typed before the question shows, queued now or while its box comes up, are dropped: the second time once
    // the box's loop runs, which takes posted messages before typed keys.
    DropTypedKeys();
    CallWhenQueuedKeysHandled(this, DropTypedKeys);
    if (MessageDlg("Delete " + shownAccountText_ + "notes?", mtConfirmation, {mbOK, mbCancel}, 0) != mrOk) return;
    const std::vector<std::string> shown = ShownNotes();
    SetNoteEditsEnabled(false);
    if (!OpenAccountNotes()) return;
    TbqDatabase* database = NoteTable->Database();
    bool deleted = false;
    try {
        LockEveryNote();
        database->StartTransaction();
        deleted = SameNotes(DeleteEveryNote(), shown);
        if (deleted)
            database->Commit();
        else
            database->Rollback();
    } catch (...) {
        database->Rollback();
        ShowNotesOfFile();
        throw;
    }
    if (!deleted) {
        ShowNotesOfFile();
        MessageDlg(NotesChangedNotDeletedText(ShownAccountName()), mtInformation, {mbOK}, 0);
        return;
    }
    NoteTable->Close();
    ClearNotes();
    EnableTopEdits();
    SetNoteEditsEnabled(true);
    AfterDelete = true;
    StepToAccount(true);
}

// The notes left in the file are shown again, so that no later save drops them.
void TClientCaseLookF1::ShowNotesOfFile()
{
    ReadCopiesAgain();
    ShowCopies();
    SetNoteEditsEnabled(true);
}

// ---- record locks

void TClientCaseLookF1::SetRetryValues(Cardinal delay, const std::string& message)
{
    LockMessage = message;
    LockRetryDeadline = TickCount() + delay;
}

void TClientCaseLookF1::NoteTableBeforeDelete(TDataSet*)
{
    LockRetryDelay = NoteLockDelay;
    SetRetryValues(LockRetryDelay, NoteLockText);
    if (NoteTable->State() != dsEdit) NoteTable->Edit();
}

void TClientCaseLookF1::NoteTableEditError(TDataSet*, EDatabaseError& E, TDataAction& Action)
{
    const Cardinal now = TickCount();
    if (std::abs(Integer(LockRetryDeadline - now)) > StaleDeadlineMs) {
        if (LockRetryDelay == 0) LockRetryDelay = StaleLockDelay;
        SetRetryValues(LockRetryDelay, "A record lock was encountered.");
    }
    if (Integer(now - LockRetryDeadline) < 0) {
        Action = daRetry;
        return;
    }
    if (E.Message().substr(0, 17) == "Btrieve Status 84") {
        if (MessageDlg(LockMessage, mtInformation, {mbRetry, mbCancel}, 0) == mrRetry) {
            LockRetryDeadline = TickCount() + LockRetryDelay;
            Action = daRetry;
        } else {
            Action = daAbort;
        }
        return;
    }
    MessageDlg("An error was encountered while attempting to modify data:\r\r" + E.Message() + "\r\r" + NotSavedLine +
                       "\r\r" + ContactLine,
               mtError, {mbOK}, 0);
    Action = daFail;
}
