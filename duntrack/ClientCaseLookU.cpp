// The tracking program's account form: its showing and reset, the field exits that browse an account's status and
// notes, the note grid and its buttons, and the stepping through the accounts with notes.
#include "duntrack/ClientCaseLookU.h"

#include "classes/ClassRegistry.h"
#include "duntrack/AccountStatus.h"
#include "duntrack/AddNoteU.h"
#include "duntrack/EdtNoteU.h"
#include "duntrack/OVWDatModU.h"
#include "hostdata/LookupFormHandlers.h"
#include "hostdata/OVWCon.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/SiblingMove.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

bool StartUpInProgress = false;
bool PassedValuesPending = true;
std::string EntryMode;

TClientCaseLookF1* ClientCaseLookF1 = nullptr;

namespace {

const bool registered = (RegisterClasses<TClientCaseLookF1>(), true);

constexpr Integer LargeFontsPixelsPerInch = 120;
constexpr Integer SmallFontsPixelsPerInch = 96;

void ShowError(const std::string& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); }
void ShowInformation(const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); }

}  // namespace

TClientCaseLookF1::TClientCaseLookF1(TComponent* owner) : TClientCaseLookF(owner) {}

void TClientCaseLookF1::Publish(TPublisher<TClientCaseLookF1>& p)
{
    using F = TClientCaseLookF1;
    p.Field("CCA", &F::CCA);
    p.Field("Phone", &F::Phone);
    p.Field("RA1", &F::RA1);
    p.Field("LabelCCA", &F::LabelCCA);
    p.Field("LabelRA1", &F::LabelRA1);
    p.Field("LabelFormatCode", &F::LabelFormatCode);
    p.Field("Label1", &F::Label1);
    p.Field("Label2", &F::Label2);
    p.Field("Label3", &F::Label3);
    p.Field("Label4", &F::Label4);
    p.Field("Label5", &F::Label5);
    p.Field("Label6", &F::Label6);
    p.Field("Label7", &F::Label7);
    p.Field("Label8", &F::Label8);
    p.Field("Label9", &F::Label9);
    p.Field("Label10", &F::Label10);
    p.Field("Label11", &F::Label11);
    p.Field("Label12", &F::Label12);
    p.Field("Label13", &F::Label13);
    p.Field("Label14", &F::Label14);
    p.Field("Label15", &F::Label15);
    p.Field("Label16", &F::Label16);
    p.Field("Label17", &F::Label17);
    p.Field("Label18", &F::Label18);
    p.Field("Label19", &F::Label19);
    p.Field("CTDFeeDollars", &F::CTDFeeDollars);
    p.Field("CTDFeeBillings", &F::CTDFeeBillings);
    p.Field("CTDFeePayments", &F::CTDFeePayments);
    p.Field("CTDCostDollars", &F::CTDCostDollars);
    p.Field("CTDCostBillings", &F::CTDCostBillings);
    p.Field("CTDCostPayments", &F::CTDCostPayments);
    p.Field("WIPFees", &F::WIPFees);
    p.Field("WIPCosts", &F::WIPCosts);
    p.Field("LessThirty", &F::LessThirty);
    p.Field("ThirtyOneSixty", &F::ThirtyOneSixty);
    p.Field("SixtyOneNinety", &F::SixtyOneNinety);
    p.Field("NinetyOneOneTwenty", &F::NinetyOneOneTwenty);
    p.Field("MoreThanOneTwenty", &F::MoreThanOneTwenty);
    p.Field("TotalAR", &F::TotalAR);
    p.Field("LabelPmtDate", &F::LabelPmtDate);
    p.Field("LabelPmtAmt", &F::LabelPmtAmt);
    p.Field("LabelNumCases", &F::LabelNumCases);
    p.Field("Bevel1", &F::Bevel1);
    p.Field("EditMinAR", &F::EditMinAR);
    p.Field("StringGrid1", &F::StringGrid1);
    p.Field("AddBitBtn", &F::AddBitBtn);
    p.Field("NextBitBtn", &F::NextBitBtn);
    p.Field("PriorBitBtn", &F::PriorBitBtn);
    p.Field("DeleteBitBtn", &F::DeleteBitBtn);
    p.Field("ExitBitBtn", &F::ExitBitBtn);
    p.Field("ButtonEdit", &F::ButtonEdit);
    p.Field("Shape1", &F::Shape1);
    p.Field("Shape2", &F::Shape2);
    p.Field("ActionList1", &F::ActionList1);
    p.Field("HideEdits", &F::HideEdits);
    p.Field("ShowEdits", &F::ShowEdits);
    p.Field("Case1_", &F::Case1_);
    p.Field("Case1Src", &F::Case1Src);
    p.Field("Bill_", &F::Bill_);
    p.Field("BillSrc", &F::BillSrc);
    p.Method("FormShow", &F::FormShow);
    p.Method("FormDestroy", &F::FormDestroy);
    p.Method("ClientCodeExit", &F::ClientCodeExit);
    p.Method("ClientNameExit", &F::ClientNameExit);
    p.Method("CaseSuffixExit", &F::CaseSuffixExit);
    p.Method("AlternateIDExit", &F::AlternateIDExit);
    p.Method("ExitBitBtnClick", &F::ExitBitBtnClick);
    p.Method("HideEditsExecute", &F::HideEditsExecute);
    p.Method("ShowEditsExecute", &F::ShowEditsExecute);
    p.Method("ActionList1Execute", &F::ActionList1Execute);
    p.Method("AddBitBtnClick", &F::AddBitBtnClick);
    p.Method("DeleteBitBtnClick", &F::DeleteBitBtnClick);
    p.Method("NextBitBtnClick", &F::NextBitBtnClick);
    p.Method("PriorBitBtnClick", &F::PriorBitBtnClick);
    p.Method("EditMinARExit", &F::EditMinARExit);
    p.Method("ButtonEditClick", &F::ButtonEditClick);
    p.Method("StringGrid1SelectCell", &F::StringGrid1SelectCell);
    p.Method("StringGrid1TopLeftChanged", &F::StringGrid1TopLeftChanged);
    p.Method("StringGrid1DrawCell", &F::StringGrid1DrawCell);
}

// ---- showing and lifetime

void TClientCaseLookF1::FormShow(TObject*)
{
    if (shown_) return;
    shown_ = true;
    for (TvxDBLookupCombo* field : {ClientCode, ClientName, CaseSuffix, AlternateID}) field->Font()->SetColor(clNavy);
    EditMinAR->SetEnabled(true);
    ScaleForm();
    dataDirectory_ = DM->DataDirectory;
    PrepareNotes();
    ButtonEdit->SetLeft(StringGrid1->Width() - ButtonEdit->Width() - 16);
    ButtonEdit->SetTop(StringGrid1->Top() + 2);
    ButtonEdit->BringToFront();
}

void TClientCaseLookF1::ScaleForm()
{
    const Integer buttonFontSize = ButtonEdit->Font()->Size();
    const Integer buttonHeight = ButtonEdit->Height();
    ScaleBy(133, 100);
    FitCaseFieldsToText();
    const bool largeFonts = Screen->PixelsPerInch() == LargeFontsPixelsPerInch;
    ButtonEdit->Font()->SetSize(buttonFontSize + (largeFonts ? 0 : 1));
    ButtonEdit->SetHeight(buttonHeight + (largeFonts ? 0 : 3));
    StringGrid1->SetBounds(5, StringGrid1->Top(), StringGrid1->Width() - 40, StringGrid1->Height());
    StringGrid1->SetDefaultColWidth(StringGrid1->Width() - 10);
    if (Screen->PixelsPerInch() != SmallFontsPixelsPerInch) return;
    GrowFont(StringGrid1, 2);
    SetWidth(Width() - 55);
    TCustomForm* mainForm = Application->MainForm();
    if (mainForm && mainForm != this) mainForm->SetWidth(mainForm->Width() - 50);
}

// The note file and the list of accounts with notes. A layer that refuses the open has said so: no list then.
void TClientCaseLookF1::PrepareNotes()
{
    notes_ = std::make_unique<TAccountNotes>(dataDirectory_);
    notes_->OnRowsChanged = [this] { ShowNotes(StringGrid1->Row()); };
    try {
        notes_->BuildAccountList();
    } catch (const EAbort&) {
    }
}

void TClientCaseLookF1::FormDestroy(TObject* Sender)
{
    TClientCaseLookF::FormDestroy(Sender);
    if (IsFileOpen(NoteFileNumber)) CloseHostFile(NoteFileNumber);
    notes_.reset();
}

void TClientCaseLookF1::ExitBitBtnClick(TObject*) { Application->Terminate(); }

void TClientCaseLookF1::WndProc(TMessage& message)
{
    if (message.Msg == WM_MOUSEACTIVATE) PostHoverToMainForm();
    // What a paint shows of a step under way has the figures and client texts cleared.
    if (message.Msg == WM_PAINT) ClearStepsTextsDue();
    TClientCaseLookF::WndProc(message);
}

// ---- actions

void TClientCaseLookF1::HideEditsExecute(TObject*) {}

void TClientCaseLookF1::ShowEditsExecute(TObject*) { editsShown_ = true; }

void TClientCaseLookF1::ActionList1Execute(TBasicAction*, bool&) {}

void TClientCaseLookF1::SetCoverEdits()
{
    Edit1->SetText(ClientCode->Text());
    Edit2->SetText(ClientName->Text());
    Edit3->SetText(CaseSuffix->Text());
    for (TEdit* cover : {Edit1, Edit2, Edit3}) {
        cover->SetVisible(true);
        cover->BringToFront();
    }
}

// ---- reset and the exits of the fields

void TClientCaseLookF1::ResetAccount(bool clearFields)
{
    UnlockFields();
    if (clearFields) {
        editsShown_ = false;
        for (TvxDBLookupCombo* field : {ClientCode, CaseSuffix, ClientName, AlternateID}) field->SetText("");
        SetCaseChosen(false);
    }
    if (EntryMode == "S") AlternateID->SetTabStop(false);
    if (EntryMode == "A") CaseSuffix->SetTabStop(false);
    HoverWatchedControl = nullptr;
}

void TClientCaseLookF1::ShowClientTexts()
{
    clientTextsHideDue_ = false;
    const TControlRedrawsHeld texts(this);
    CCA->SetVisible(true);
    Phone->SetVisible(true);
}

void TClientCaseLookF1::HideClientTexts()
{
    clientTextsHideDue_ = false;
    const TControlRedrawsHeld texts(this);
    CCA->SetVisible(false);
    Phone->SetVisible(false);
}

// A case settled without leaving the client field (the start-up, the host), or a client settled by its name: the
// client list moves to the client code's client, whose texts then show.
void TClientCaseLookF1::ShowClientTextsOfCase()
{
    const std::string client = Trim(ClientCode->Text());
    if (Client1 && Client1->Active() && Trim(FieldText(Client1, "Client Code")) != client)
        Client1->FindKey({ClientKey(client)});
    ShowClientTexts();
}

void TClientCaseLookF1::ClientCodeExit(TObject*)
{
    if (StartUpInProgress) return;
    // The shown account's client taken again (its list closed on it, or its code typed over itself) is no new client:
    // the case stays.
    const TAccountFields shown = AccountFieldsOf(browsedAccountKey_, false);
    if (!browsedAccountKey_.empty() && Trim(ClientCode->Text()) == Trim(shown.ClientCode)) ClientCode->SetModified(false);
    const bool typed = !Trim(ClientCode->Text()).empty();
    const bool modified = ClientCode->Modified();
    const bool accepted = ValidateClientCode();
    // An inactive client is refused by clearing every field.
    const bool refusedInactive = typed && Trim(ClientCode->Text()).empty();
    ShowClientTexts();
    if (refusedInactive || (modified && editsShown_)) SetCaseChosen(false);
    if (refusedInactive || !accepted) {
        ClientCode->SetFocus();
        ClientCode->SelectAll();
    }
    if (!steppingToCase_) ShowAccount();
    // A refused client's figures may show, but no account is named to take notes.
    if (!accepted) browsedAccountKey_.clear();
}

void TClientCaseLookF1::ClientNameExit(TObject*)
{
    if (StartUpInProgress || steppingToClient_) return;
    const bool modified = ClientName->Modified();
    ValidateClientName();
    ShowClientTextsOfCase();
    if (modified && editsShown_) SetCaseChosen(false);
    ShowAccount();
}

void TClientCaseLookF1::FixAlternateID(bool moveFocus)
{
    const TCursor saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    SetLookupComboSearch(AlternateID, false);
    AlternateID->SetShowButton(false);
    editsShown_ = true;
    if (!CaseSuffix->Enabled()) SetCoverEdits();
    if (moveFocus) AlternateID->SetFocus();
    Screen->SetCursor(saved);
}

void TClientCaseLookF1::CaseSuffixExit(TObject*)
{
    if (StartUpInProgress || steppingToClient_) return;
    bool addRequested = false;
    const bool accepted = ValidateCaseSuffix(addRequested);
    if (CaseChosen()) {
        ShowClientTextsOfCase();
        if (!editsShown_) FixAlternateID(true);
        if (!LeftForStepFromBrowsedAccount()) ShowAccount();
    }
    if (!accepted) browsedAccountKey_.clear();
    PassedValuesPending = false;
}

void TClientCaseLookF1::AlternateIDExit(TObject*)
{
    if (StartUpInProgress || steppingToClient_) return;
    const bool accepted = ValidateAlternateID();
    if (!CaseChosen()) return;
    ShowClientTextsOfCase();
    if (!editsShown_) FixAlternateID(false);
    if (!LeftForStepFromBrowsedAccount()) ShowAccount();
    // The browse puts the refused text back: it stays selected, so that the next one typed replaces it.
    if (!accepted) AlternateID->SelectAll();
}

// ---- the browse

bool TClientCaseLookF1::LeftForStepFromBrowsedAccount() const
{
    const TWinControl* next = ActiveControl();
    return (next == NextBitBtn || next == PriorBitBtn) && !browsedAccountKey_.empty() &&
           browsedAccountKey_ == ShownAccountKey();
}

void TClientCaseLookF1::ShowAccount()
{
    totalARForMinimum_ = 0;
    // The grid shows the rows once, when the notes are read or cannot be.
    notes_->ClearRows();
    const std::string client = ClientCode->Text(), suffix = CaseSuffix->Text();
    browsedAccountKey_.clear();
    // Without a client no account is named: the files' totals over every client are no account's figures.
    if (Trim(client).empty()) {
        ShowNotes(-1);
        ShowStatusTexts({});
        HideClientTexts();
        return;
    }
    const std::string alternateID = AlternateID->Text();
    const TAccountStatus status = TAccountStatusReader(DM, dataDirectory_).Read(client, suffix);
    // The read leaves the second case table on a range of the account's cases; a case file it opened afresh emptied
    // the alternate identifier, whose list shows that table.
    AltIDRangeSet = DM->Case2_->Active();
    AlternateID->SetText(alternateID);
    ShowStatusTexts(AccountStatusTexts(status, !Trim(suffix).empty()));
    browsedAccountKey_ = AccountKey(client, suffix);
    totalARForMinimum_ = status.TotalARForMinimum();
    if (ShowAccountNotes()) ApplyMinimumAR();
}

void TClientCaseLookF1::ShowStatusTexts(const TAccountStatusTexts& texts)
{
    statusTextsClearDue_ = false;
    const TControlRedrawsHeld figures(this);
    WIPFees->SetCaption(texts.WIPFees);
    WIPCosts->SetCaption(texts.WIPCosts);
    TLabel* const buckets[] = {LessThirty, ThirtyOneSixty, SixtyOneNinety, NinetyOneOneTwenty, MoreThanOneTwenty};
    for (size_t i = 0; i < texts.Buckets.size(); ++i) buckets[i]->SetCaption(texts.Buckets[i]);
    TotalAR->SetCaption(texts.TotalAR);
    CTDFeeDollars->SetCaption(texts.CTDFeeDollars);
    CTDCostDollars->SetCaption(texts.CTDCostDollars);
    CTDFeeBillings->SetCaption(texts.CTDFeeBillings);
    CTDCostBillings->SetCaption(texts.CTDCostBillings);
    CTDFeePayments->SetCaption(texts.CTDFeePayments);
    CTDCostPayments->SetCaption(texts.CTDCostPayments);
    LabelNumCases->SetCaption(texts.NumCases);
    LabelPmtAmt->SetCaption(texts.PmtAmt);
    LabelPmtDate->SetCaption(texts.PmtDate);
}

bool TClientCaseLookF1::ShowAccountNotes()
{
    try {
        if (!OpenNoteFile(dataDirectory_)) {
            ShowNotes(-1);
            ShowNoteFileFailure();
            return false;
        }
        const Integer last = notes_->ReadAccountNotes(ClientCode->Text(), CaseSuffix->Text());
        // More notes than the grid shows from its top, or a grid scrolled away from it: the first note is in sight
        // and current. The grid is not scrolled down to the last on the way.
        const bool lastInSight = StringGrid1->TopRow() == 0 && last < StringGrid1->VisibleRowCount();
        StringGrid1->SetTopRow(0);
        ShowNotes(lastInSight ? last : 0);
        if (notes_->MarkerFound) AddBitBtn->Click();
        return true;
    } catch (const EAbort&) {
        ShowNotes(-1);
        return false;
    }
}

TBitBtn* TClientCaseLookF1::StepButton() const
{
    return notes_->Direction == TStepDirection::Prior ? PriorBitBtn : NextBitBtn;
}

void TClientCaseLookF1::ApplyMinimumAR()
{
    switch (notes_->ApplyMinimumAR(totalARForMinimum_, ShownAccountKey())) {
    case TMinimumARAction::StepAgain:
        // Once this account's exit has ended: a step nested in it would leave its fields behind.
        CallWhenQueuedKeysHandled(this, [this] { StepButton()->Click(); });
        break;
    case TMinimumARAction::Stop:
        StepButton()->SetFocus();
        break;
    case TMinimumARAction::None:
        break;
    }
}

void TClientCaseLookF1::ClearAccountDisplay()
{
    ClearFieldsAndNotes({});
    ShowStatusTexts({});
    HideClientTexts();
}

void TClientCaseLookF1::ClearFieldsAndNotes(const TAccountFields& setNext)
{
    // The client's check gives the next client's name, or clears it for a client it does not find.
    if (setNext.ClientCode.empty()) {
        ClientCode->SetText("");
        ClientName->SetText("");
    }
    if (setNext.CaseSuffix.empty()) CaseSuffix->SetText("");
    AlternateID->SetText("");
    browsedAccountKey_.clear();
    notes_->ClearRows();
    ShowNotes(-1);
}

void TClientCaseLookF1::ClearAccountDisplayForStep(const TAccountFields& next)
{
    ClearFieldsAndNotes(next);
    statusTextsClearDue_ = clientTextsHideDue_ = true;
    CallWhenQueuedKeysHandled(this, [this] { ClearStepsTextsDue(); });
}

void TClientCaseLookF1::ClearStepsTextsDue()
{
    const TControlRedrawsHeld texts(this);
    if (statusTextsClearDue_) ShowStatusTexts({});
    if (clientTextsHideDue_) HideClientTexts();
}

void TClientCaseLookF1::RemoveFromAccountList(const std::string& accountKey)
{
    notes_->RemoveFromAccountList(accountKey);
}

// ---- the note grid

void TClientCaseLookF1::ShowNotes(Integer row)
{
    const TAccountNotes::TRows& rows = notes_->Rows();
    for (Integer i = 0; i < MaxNotes; ++i) StringGrid1->SetCells(0, i, rows[size_t(i)]);
    // Cleared rows are seen from the first, so that the next account's notes scroll only as far as its last.
    if (row >= 0)
        StringGrid1->SetRow(row);
    else
        StringGrid1->SetTopRow(0);
    PlaceEditButton(StringGrid1->Row());
}

void TClientCaseLookF1::PlaceEditButton(Integer row)
{
    const Integer top = StringGrid1->Top() + StringGrid1->CellRect(0, row).top + 1 +
                        (Screen->PixelsPerInch() != LargeFontsPixelsPerInch ? 1 : 0);
    MoveOverSiblings(ButtonEdit, ButtonEdit->Left(), top);
    ButtonEdit->SetVisible(row >= StringGrid1->TopRow());
}

void TClientCaseLookF1::StringGrid1SelectCell(TObject*, Integer, Integer ARow, bool&) { PlaceEditButton(ARow); }

void TClientCaseLookF1::StringGrid1TopLeftChanged(TObject*)
{
    StringGrid1->SetRow(StringGrid1->TopRow());
    PlaceEditButton(StringGrid1->Row());
}

void TClientCaseLookF1::StringGrid1DrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State)
{
    TCanvas* canvas = StringGrid1->Canvas();
    if (State.Contains(gdSelected) || State.Contains(gdFocused)) {
        canvas->Brush()->SetColor(clYellow);
        canvas->Font()->SetColor(clNavy);
    }
    canvas->FillRect(Rect);
    canvas->TextOut(Rect.left, Rect.top, StringGrid1->Cells(ACol, ARow));
}

// ---- notes

// A refused case or an unknown client left in the fields names no account shown: its notes are not touched.
bool TClientCaseLookF1::FieldsNameBrowsedAccount() const
{
    if (!browsedAccountKey_.empty() && browsedAccountKey_ == ShownAccountKey()) return true;
    ShowError("Please specify a client or a client-matter combination.");
    return false;
}

void TClientCaseLookF1::AddBitBtnClick(TObject*)
{
    PassedValuesPending = false;
    AddNoteF->Edit1->SetText("");
    if (!FieldsNameBrowsedAccount()) return;
    AddNoteF->ClientCode = ClientCode->Text();
    AddNoteF->CaseSuffix = CaseSuffix->Text();
    AddNoteF->ShowModal();
    // An added note is selected, so that the grid scrolls to it.
    const Integer added =
        notes_->AddNote(ClientCode->Text(), CaseSuffix->Text(), AddNoteF->Added, AddNoteF->Edit1->Text());
    ShowNotes(added >= 0 ? added : StringGrid1->Row());
}

void TClientCaseLookF1::ButtonEditClick(TObject*)
{
    PassedValuesPending = false;
    const Integer row = StringGrid1->Row();
    const std::string text = Trim(notes_->Rows()[size_t(row)]);
    if (text.empty()) {
        ShowInformation("Nothing to do!");
        return;
    }
    if (!FieldsNameBrowsedAccount()) return;
    EdtNoteF->Edit1->SetText(text);
    EdtNoteF->ClientCode = ClientCode->Text();
    EdtNoteF->CaseSuffix = CaseSuffix->Text();
    EdtNoteF->ShowModal();
    if (!EdtNoteF->Saved) return;
    notes_->EditNote(ClientCode->Text(), CaseSuffix->Text(), row, EdtNoteF->Edit1->Text());
    ShowNotes(row);
}

void TClientCaseLookF1::DeleteBitBtnClick(TObject*)
{
    if (Trim(notes_->Rows()[0]).empty()) return;
    PassedValuesPending = false;
    if (!FieldsNameBrowsedAccount()) return;
    if (notes_->DeleteAccountNotes(ClientCode->Text(), CaseSuffix->Text()))
        ClearAccountDisplay();
    else
        ShowNotes(StringGrid1->Row());
}

// ---- stepping and the minimum total A/R

std::string TClientCaseLookF1::ShownAccountKey() const { return AccountKey(ClientCode->Text(), CaseSuffix->Text()); }

void TClientCaseLookF1::NextBitBtnClick(TObject*)
{
    PassedValuesPending = false;
    GoToAccount(notes_->StepNext(ShownAccountKey()));
}

void TClientCaseLookF1::PriorBitBtnClick(TObject*)
{
    PassedValuesPending = false;
    GoToAccount(notes_->StepPrior(ShownAccountKey()));
}

// The fields take the account and the focus leaves them through their exits, which validate and browse it.
void TClientCaseLookF1::GoToAccount(const TStep& step)
{
    if (step.Target.empty()) {
        if (step.ClearDisplay) ClearAccountDisplay();
        return;
    }
    const TAccountFields fields = AccountFieldsOf(step.Target, NumericOrder);
    if (step.ClearDisplay) ClearAccountDisplayForStep(fields);
    ClientCode->SetText(fields.ClientCode);
    steppingToClient_ = true;
    ClientCode->SetFocus();
    steppingToClient_ = false;
    if (!fields.CaseSuffix.empty()) {
        CaseSuffix->SetText(fields.CaseSuffix);
        steppingToCase_ = true;
        CaseSuffix->SetFocus();
        steppingToCase_ = false;
    }
    QueueKeyPress(VK_TAB);
}

void TClientCaseLookF1::EditMinARExit(TObject*)
{
    if (ActiveControl() == ExitBitBtn) return;
    const TMinimumARText typed = CleanMinimumAR(EditMinAR->Text());
    if (typed.Result == TMinimumARText::Negative) {
        ShowError("A value less than zero is not allowed.");
        EditMinAR->SetFocus();
        return;
    }
    EditMinAR->SetText(typed.Cleaned);
    if (typed.Result == TMinimumARText::Invalid) {
        ShowError("Invalid!");
        EditMinAR->SetFocus();
        return;
    }
    notes_->SetMinimumAR(typed.Cleaned);
    PassedValuesPending = false;
}
