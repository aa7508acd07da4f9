// The tracking program's lookup form: what its lists, keys and checks do as this program's own.
#include "duntrack/ClientCaseLookupU.h"

#include <vector>

#include "duntrack/OVWDatModU.h"
#include "hostdata/OVWCon.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/lookup/vxdblook.h"

// The range last put on Case1, recorded by SetCaseRange and RangeCaseList and emptied by
// ClearCaseRange. PrepareCaseList and RightJustifyCaseSuffix compare against it so that they set a
// range only when it differs from the one already in place.
TCase1RangeValues Case1RangeValues;
// Both refresh flags are handed to the base form when the form is constructed.
bool ClientListNeedsRefresh = false;
bool NameListNeedsRefresh = false;
// The suffix characters typed so far. It is emptied when the whole field is selected, by
// ResetTypeAhead, and by Tab or Enter in numeric order.
std::string TypeAheadBuffer;
// RightJustifyCaseSuffix steps this value: at 0 it queues Down and Up, 1 becomes 2, and any other
// value becomes 0. While it is 2, ClientNameKeyPress drops every character but Backspace in the
// case suffix.
Integer CaseKeyState = 0;
// Numeric order right-justifies suffixes ("%7s") and uses indexes 1 and 6. It also leaves the
// completion timer off and skips the list search on each key.
bool NumericOrder = false;
bool HideInactiveClients = false;
bool HideClosedCases = false;
std::string AltIDCaption;

// Applied when the client lists open with HideInactiveClients set, and again after
// ValidateClientCode lifts it.
const char* const ActiveClientsFilter = "[Unassigned] < '8'";

namespace {

// The upper end of every suffix range set here. PrepareCaseList takes a recorded range as the
// client's full range only if its ToSuffix equals this value and its FromSuffix is empty.
const std::string CaseFileMissingRange = "ZZZZZZZ";

// Digits, letters, and the minus and period keys as the case suffix's key handler converts them.
bool IsSuffixCharacterKey(Word key)
{
    // Letter keys are tested against uppercase only, because virtual-key codes for letters are the
    // uppercase character codes whether or not Shift is held.
    return key == '-' || key == '.' || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

// Page Up, Page Down, End, Home and the arrows: they move in the list and are no characters of a suffix.
bool IsListKey(Word key)
{
    // The virtual-key codes from VK_PRIOR to VK_DOWN are contiguous, so one range test covers all
    // eight keys.
    return key >= VK_PRIOR && key <= VK_DOWN;
}

}  // namespace

TClientCaseLookF::TClientCaseLookF(TComponent* owner)
    : TClientCaseLookBase(owner, ClientListNeedsRefresh, NameListNeedsRefresh)
{
}

// Registers the lookup form's own labels, grid and event handlers under the names given.
void TClientCaseLookF::Publish(TPublisher<TClientCaseLookF>& p)
{
    using F = TClientCaseLookF;
    p.Field("vxDBGrid1", &F::vxDBGrid1);
    p.Field("LabelClientCode", &F::LabelClientCode);
    p.Field("LabelClientName", &F::LabelClientName);
    p.Field("LabelCaseSuffix", &F::LabelCaseSuffix);
    p.Field("LabelAlternateID", &F::LabelAlternateID);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormMouseWheel", &F::FormMouseWheel);
    p.Method("ClientCodeChange", &F::ClientCodeChange);
    p.Method("ClientCodeExit", &F::ClientCodeExit);
    p.Method("ClientNameKeyPress", &F::ClientNameKeyPress);
    p.Method("CaseSuffixChange", &F::CaseSuffixChange);
    p.Method("CaseSuffixKeyDown", &F::CaseSuffixKeyDown);
    p.Method("CaseSuffixExit", &F::CaseSuffixExit);
    p.Method("Timer1Timer", &F::Timer1Timer);
}

THostDataModule* TClientCaseLookF::HostModule() const
{
    return DM;
}

// ---- creation

void TClientCaseLookF::FormCreate(TObject*)
{
    // The case fields are set up before they are sized. The combos are coloured last, after their
    // size and font are final.
    SetUpCaseFields();
    SizeCaseFields();
    ColorLookupCombos(this);
}

// The case suffix is as wide as seven narrow letters of its font and its button; the client code is its twin.
void TClientCaseLookF::SizeCaseFields()
{
    SetCaseFieldsWidth(CaseFieldsWidth());
    FitCaseFieldsToText();
    // The alternate identifier matches the suffix's font size, and its drop-down grid is one point
    // smaller.
    AlternateID->Font()->SetSize(CaseSuffix->Font()->Size());
    AlternateID->DropDownGrid()->Font()->SetSize(CaseSuffix->Font()->Size() - 1);
}

void TClientCaseLookF::SetCaseFieldsWidth(Integer width)
{
    // The suffix field keeps its right edge and grows leftward. For example, with Left 100 and
    // Width 80 (right edge 180), a width of 96 gives Left 84. The client code then takes the same
    // Left and width, so the two fields line up.
    const Integer right = CaseSuffix->Left() + CaseSuffix->Width();
    CaseSuffix->SetBounds(right - width, CaseSuffix->Top(), width, CaseSuffix->Height());
    ClientCode->SetBounds(CaseSuffix->Left(), ClientCode->Top(), width, ClientCode->Height());
}

void TClientCaseLookF::FitCaseFieldsToText()
{
    // Only a positive shortfall widens both fields; a field with room to spare is not narrowed.
    const Integer lacking = CaseFieldsRoomLacking(ClientCode, CaseSuffix);
    if (lacking > 0) SetCaseFieldsWidth(CaseSuffix->Width() + lacking);
}

void TClientCaseLookF::FormMouseWheel(TObject*, TShiftState, Integer, TPoint, bool& Handled)
{
    // The wheel is marked handled, so it goes no further and does not move the focused list.
    Handled = true;
}

// ---- opening the lookup tables

void TClientCaseLookF::OpenClientTables()
{
    THourGlass hourglass;
    // With HideInactiveClients set, the lists open under ActiveClientsFilter; otherwise they open
    // with an empty filter.
    OpenClientLists(HideInactiveClients ? ActiveClientsFilter : "");
    const std::string saveFile = DM->DataDirectory + "\\ClntSave.qf";
    // A missing ClntSave.qf is copied from Yclient.clo in the program's folder. Because
    // bFailIfExists is TRUE, the copy never overwrites an existing file. If the copy fails, only a
    // message is shown and opening goes on.
    if (!FileExists(saveFile) &&
        !CopyFileA((ExtractFilePath(ParamStr(0)) + "Yclient.clo").c_str(), saveFile.c_str(), TRUE))
        MessageDlg("Your ClntSave.Qf file is missing and Ordavane was unable\rto create a new one.\r" +
                       ContactForAssistanceText,
                   mtError, {mbOK}, 0);
}

void TClientCaseLookF::OpenCaseTables()
{
    THourGlass hourglass;
    OpenCaseLists();
    // The handler is set after OpenCaseLists returns, so it runs on Case1's later openings, such
    // as the reopen in PrepareCaseList. Each call replaces the previous handler.
    Case1->AfterOpen = [this](TDataSet*) { SetAltIDCharCase(AlternateID, AltIDCaption); };
}

// ---- client fields

void TClientCaseLookF::ClientCodeChange(TObject*)
{
    TabWhenClientCodeFull(ClientCode);
}

void TClientCaseLookF::ClientNameKeyPress(TObject* Sender, char& Key)
{
    // Enter moves on as Tab does.
    if (Key == '\r') QueueKeyPress(VK_TAB);
    // This handler also serves the case suffix: while type-ahead or key state 2 is active there,
    // characters other than Backspace are discarded.
    if (Sender == CaseSuffix && (TypeAheadActive || CaseKeyState == 2) && Key != '\b') Key = 0;
}

void TClientCaseLookF::ClientCodeExit(TObject*)
{
    // A refused code keeps the focus, and its text is selected so that typing replaces it.
    if (ValidateClientCode()) return;
    ClientCode->SetFocus();
    ClientCode->SelectAll();
}

std::string TClientCaseLookF::TypedClient() const
{
    return Trim(ClientCode->Text());
}

bool TClientCaseLookF::ValidateClientCode()
{
    StartClientCheck(ClientCode);
    if (!ClientCode->AutoDropDown()) SetLookupComboSearch(ClientCode, true);
    // An empty code clears the name and is accepted.
    if (TypedClient().empty()) {
        ClientName->SetText("");
        return true;
    }
    // The inactive filter is lifted so that FindNearest can reach inactive clients and
    // FindTypedClient can tell "inactive" apart from "no such client". The filter is put back on
    // both the normal path and the exception path.
    const bool liftFilter = HideInactiveClients && Client1->Filtered();
    if (liftFilter) Client1->SetFiltered(false);
    bool found = false;
    bool accepted = true;
    try {
        accepted = FindTypedClient(ClientCode->Text(), found);
    } catch (...) {
        ClientName->SetText("");  // no name beside a code that could not be checked
        if (liftFilter) Client1->SetFiltered(true);
        throw;
    }
    if (liftFilter) {
        Client1->SetFilter(ActiveClientsFilter);
        Client1->SetFiltered(true);
    }
    // After re-filtering, Client1 is moved back onto Client2's row, which FindTypedClient set from
    // Client1.
    if (found) Client1->GotoCurrent(Client2);
    return accepted;
}

bool TClientCaseLookF::FindTypedClient(const std::string& code, bool& found)
{
    // FindNearest lands on the first key at or after the code, so the code read back must be
    // compared before the row is taken as a match.
    Client1->FindNearest({ClientKey(code)});
    const bool sameCode = TrimRight(FieldText(Client1, "Client Code")) == TrimRight(code);
    // A client counts as inactive only while inactive clients are hidden. The test compares the
    // "Unassigned" text as a string.
    const bool inactive = HideInactiveClients && FieldText(Client1, "Unassigned") > "777777";
    if (sameCode && !inactive) {
        ClientName->SetText(FieldText(Client1, "LastCommaFirst"));
        Client2->GotoCurrent(Client1);
        found = true;
        return true;
    }
    if (!sameCode) {
        ClientName->SetText("");
        CheckClientFileAnswers(code);
        InformAtCombo(ClientCode, "No such client.", 20, 30);
        return false;
    }
    // An inactive match empties all four fields and returns true, so the caller does not refocus
    // the code.
    InformAtCombo(ClientCode, "This client is inactive.  Please select from the dropdown list.", 20, 30);
    for (TvxDBLookupCombo* field : {ClientCode, ClientName, CaseSuffix, AlternateID}) field->SetText("");
    return true;
}

bool TClientCaseLookF::ValidateClientName()
{
    StartClientCheck(ClientName);
    // The search moves Client2 to the typed name. The names are then compared ignoring case and
    // trailing spaces.
    ClientName->PerformSearch();
    const std::string name = ClientName->Text();
    if (!SameText(TrimRight(name), TrimRight(FieldText(Client2, "LastCommaFirst")))) {
        // An empty name clears the code and is accepted.
        if (Trim(name).empty()) {
            ClientCode->SetText("");
            return true;
        }
        RefuseField(ClientName, "No such client or inactive.  Please select from the list.", -20);
        return false;
    }
    const std::string code = Trim(FieldText(Client2, "Client Code"));
    // The code and Client1 change only when the chosen name belongs to a different code from the
    // one typed.
    if (TypedClient() != code) {
        ClientCode->SetText(code);
        Client1->GotoCurrent(Client2);
        // Painted now; keys typed after the Tab wait for the field they were typed into.
        ClientCode->Update();
    }
    return true;
}

void TClientCaseLookF::RefuseField(TvxDBCustomLookupCombo* combo, const std::string& text, Integer dx)
{
    InformAtCombo(combo, text, dx, 30);
    combo->SetFocus();
    combo->SelectAll();
}

// ---- the case-suffix list and its range

void TClientCaseLookF::SetCaseRange()
{
    // While a range is set this does nothing. Otherwise it ranges Case1 over the current client's
    // suffixes, from empty to CaseFileMissingRange, and records the range with the current index.
    if (CaseRangeSet) return;
    const std::string client = ClientKey(FieldText(Client1, "Client Code"));
    Case1->SetRange({client, ""}, {client, CaseFileMissingRange});
    CaseRangeSet = true;
    Case1RangeValues = {client, "", client, CaseFileMissingRange, Case1->IndexName()};
}

void TClientCaseLookF::ClearCaseRange()
{
    // The record is emptied even when no range is set. The range is cancelled and the table
    // refreshed only when Case1 is open.
    Case1RangeValues = TCase1RangeValues{};
    if (!CaseRangeSet) return;
    CaseRangeSet = false;
    if (Case1 && Case1->Active()) {
        Case1->CancelRange();
        Case1->Refresh();
    }
}

void TClientCaseLookF::PrepareCaseList()
{
    if (!CaseTablesPrepared()) OpenCaseTables();
    const std::string client = TypedClient();
    const std::string listField = CaseSuffix->LookupField();
    // This is the fast path: a case is chosen, a client is typed and the list is in a
    // client-ordered layout. The list is kept, and the full client range is restored only when the
    // recorded range differs. For example, a range that Space started from "     12" has a
    // non-empty FromSuffix, so it is replaced.
    if (caseChosen_ && !client.empty() && (listField == "LeftJustCaseSuffix" || listField == "RJCaseClient")) {
        const std::string current = ClientKey(FieldText(Client1, "Client Code"));
        const TCase1RangeValues& range = Case1RangeValues;
        if (range.FromClient != current || !range.FromSuffix.empty() || range.ToSuffix != CaseFileMissingRange) {
            ClearCaseRange();
            SetCaseRange();
        }
        if (listField == "LeftJustCaseSuffix") CaseSuffix->CloseUp(true);
        return;
    }
    THourGlass hourglass;
    // Closing and reopening Case1 would lose the field's text, so it is saved here and written
    // back after the new layout is set.
    const std::string kept = CaseSuffix->Text();
    Case1->Close();
    ClearCaseRange();
    OpenCaseListAfresh();
    const bool withClient = !client.empty();
    std::vector<std::string> lines;
    std::string index, lookupField;
    // With a client, index 1 or 4 lists only that client's cases, with no client column.
    if (withClient) {
        Timer1->SetEnabled(false);
        SetLookupComboSearch(CaseSuffix, !NumericOrder);
        index = NumericOrder ? "1" : "4";
        lookupField = NumericOrder ? "RJCaseClient" : "LeftJustCaseSuffix";
        lines = {NumericOrder ? "RJCaseClient\t7\t" : "LeftJustCaseSuffix\t9\t", "Description Line 1\t30\t",
                 "Case Status 1\t3\t", "Resp Atty 1\t6\t"};
    } else if (NumericOrder) {
        Timer1->SetEnabled(false);
        SetLookupComboSearch(CaseSuffix, false);
        index = "6";
        lookupField = "RJCaseClient";
        lines = {"RJCaseClient\t7\t", "ClientName\t35\tClientName", "Description Line 1\t30\t", "Case Status 1\t3\t",
                 "Resp Atty 1\t6\t"};
    } else {
        Timer1->SetEnabled(true);
        index = "5";
        lookupField = "CaseClient";
        lines = {"CaseClient\t7\tCaseClient", "ClientName\t35\tClientName",
                 "Description Line 1\t30\tDescription Line 1", "Case Status 1\t3\t", "Resp Atty 1\t6\t"};
    }
    Case1->SetIndexName(index);
    // Without a client and with an empty field, the list starts at its first row.
    if (withClient)
        SetCaseRange();
    else if (Trim(kept).empty())
        Case1->First();
    for (const std::string& line : lines) CaseSuffix->Selected()->Add(line);
    CaseSuffix->SetLookupField(lookupField);
    // The type-ahead state survives only in the alphabetic layout with a client.
    if (!withClient || NumericOrder) {
        TypeAheadBuffer.clear();
        TypeAheadActive = false;
    }
    CaseSuffix->DropDownGrid()->Font()->SetName("Courier New");
    CaseSuffix->SetText(kept);
    // At most seven characters, the suffix's width, stay selected.
    if (CaseSuffix->SelLength() > 7) CaseSuffix->SetSelLength(7);
}

void TClientCaseLookF::CaseSuffixChange(TObject*)
{
    // In alphabetic order, once the caret passes the seventh character and that character is not a
    // space, the field tabs on by itself.
    if (CaretAfterSeventh(CaseSuffix) && CaseSuffix->Text()[6] != ' ' && !NumericOrder) QueueKeyPress(VK_TAB);
}

// ---- case-suffix keys and type-ahead

void TClientCaseLookF::CaseSuffixKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // Alt and a letter is a button's accelerator, no character of the suffix.
    if (Shift.Contains(ssAlt)) return;
    // Read before LookupComboKeyFilter, which may close the list.
    const bool wasOpen = CaseSuffix->IsDroppedDown();
    const bool wholeSelected = WholeTextSelected(CaseSuffix);
    // The Delete key itself deletes; only the period keys, taken as its code below, type a period.
    const bool deleteKey = Key == VK_DELETE;
    // With the whole field selected, the next key replaces the text, so the buffer starts again.
    if (wholeSelected) TypeAheadBuffer.clear();
    if (Key == VK_RIGHT && (CaseSuffix->SelStart() == 7 || wholeSelected)) Key = 0;
    // Numeric-keypad codes from 96 are shifted down by 48; for example, keypad 5 (101) becomes '5'
    // (53).
    if (Key >= 96 && Key <= 109) Key -= 48;
    if (Key == 189) Key = 45;
    // VK_DELETE's code 46 is the period character, so IsSuffixCharacterKey accepts the converted
    // key. deleteKey, read earlier, keeps the real Delete key apart.
    if (Key == 190 || Key == 110) Key = VK_DELETE;
    if (NumericOrder && Key == VK_SPACE && !Trim(CaseSuffix->Text()).empty()) {
        Key = 0;
        RightJustifyCaseSuffix();
        return;
    }
    // In numeric order, Tab or Enter cuts the field to seven characters. A field that had a
    // selection gets its whole text selected again.
    if (NumericOrder && (Key == VK_TAB || Key == VK_RETURN)) {
        TypeAheadBuffer.clear();
        if (CaseSuffix->Text().size() > 7) {
            const bool selection = CaseSuffix->SelLength() > 0;
            CaseSuffix->SetText(CaseSuffix->Text().substr(0, 7));
            if (selection) CaseSuffix->SelectAll();
        }
    }
    LookupComboKeyFilter(CaseSuffix, Key);
    // The list counts as closed after being open when it is not dropped down now, and either it
    // was open before or the order is alphabetic, and the selection is not the whole text.
    const bool closedAfterOpen = !CaseSuffix->IsDroppedDown() && (wasOpen || !NumericOrder) &&
                                 CaseSuffix->SelText() != CaseSuffix->Text();
    const bool listKey = Key == VK_BACK || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                         Key == VK_DELETE;
    if (closedAfterOpen || listKey) ResetTypeAhead();
    // Left, Right and the real Delete key keep their default action and leave the buffer alone.
    if (Key == VK_LEFT || Key == VK_RIGHT || deleteKey) return;
    if (IsSuffixCharacterKey(Key))
        ExtendTypeAhead(Key, wholeSelected);
    else if (Key != VK_BACK && !IsListKey(Key))
        Key = 0;
}

void TClientCaseLookF::ResetTypeAhead()
{
    TypeAheadBuffer.clear();
    TypeAheadActive = false;
    // In numeric order the field is emptied as well.
    if (NumericOrder) CaseSuffix->SetText("");
}

void TClientCaseLookF::ExtendTypeAhead(Word key, bool wholeSelected)
{
    ExtendTypedSuffix(TypeAheadBuffer, key, wholeSelected);
    // In alphabetic order the list is searched, and its suffix is shown as a completion only if it
    // begins with the typed characters.
    if (!NumericOrder) {
        SearchCaseListOnce(true);
        const std::string listSuffix = FieldText(Case1, "LeftJustCaseSuffix");
        if (StartsWith(listSuffix, TypeAheadBuffer)) ShowCompletion(listSuffix, Integer(TypeAheadBuffer.size()));
    }
    // With the caret at the start, it moves to just after the typed characters.
    if (CaseSuffix->SelStart() == 0) CaseSuffix->SetSelStart(Integer(TypeAheadBuffer.size()));
}

void TClientCaseLookF::Timer1Timer(TObject*)
{
    CompleteTypeAhead();
}

void TClientCaseLookF::CompleteTypeAhead()
{
    const std::string completed = CompletionOf(TypeAheadBuffer);
    const Integer typed = Integer(TypeAheadBuffer.size());
    // Nothing is redrawn when there is no completion, or when the same completion is already shown
    // with the caret after the typed part.
    if (completed.empty() || (CaseSuffix->Text() == completed && CaseSuffix->SelStart() == typed)) return;
    ShowCompletion(completed, typed);
}

void TClientCaseLookF::RangeCaseList(const std::string& index, const std::string& fromClient,
                                     const std::string& fromSuffix, const std::string& toClient,
                                     const std::string& toSuffix)
{
    Case1->SetIndexName(index);
    // Index 6's key puts the suffix before the client, so the range bounds are given in that
    // order.
    if (index == "6")
        Case1->SetRange({fromSuffix, fromClient}, {toSuffix, toClient});
    else
        Case1->SetRange({fromClient, fromSuffix}, {toClient, toSuffix});
    Case1RangeValues = {fromClient, fromSuffix, toClient, toSuffix, index};
}

// Space in a numeric-order case field: the suffix right-justified, the list ranged from it and dropped down.
void TClientCaseLookF::RightJustifyCaseSuffix()
{
    // The suffix is padded to seven on the left; for example, "12" becomes "     12".
    const std::string suffix = Format("%7s", {SuffixOf(CaseSuffix->Text())});
    CaseSuffix->SetText(suffix);
    const TCase1RangeValues& range = Case1RangeValues;
    const std::string client = TypedClient();
    // With a client, index 1 is ranged from this suffix to the end of that client's cases. Without
    // one, index 6 is ranged from this suffix across all clients. Either range is set only when
    // the recorded range differs.
    if (!client.empty()) {
        const std::string key = ClientKey(client);
        if (range.FromClient != key || range.FromSuffix != suffix || range.ToClient != key ||
            range.ToSuffix != CaseFileMissingRange)
            RangeCaseList("1", key, suffix, key, CaseFileMissingRange);
    } else if (range.FromSuffix != suffix || range.IndexName != "6") {
        RangeCaseList("6", "", suffix, CaseFileMissingRange, CaseFileMissingRange);
    }
    // Marked as set so that a later ClearCaseRange cancels the range.
    CaseRangeSet = true;
    CaseSuffix->DropDown();
    if (CaseKeyState == 0) {
        QueueKeyPress(VK_DOWN);
        QueueKeyPress(VK_UP);
    } else {
        CaseKeyState = CaseKeyState == 1 ? 2 : 0;
    }
}

// ---- validating the case suffix

void TClientCaseLookF::CaseSuffixExit(TObject*)
{
    bool addRequested = false;
    // The result is not needed: a refused suffix already takes the focus back in RefuseField.
    ValidateCaseSuffix(addRequested);
}

bool TClientCaseLookF::ValidateCaseSuffix(bool& addRequested)
{
    addRequested = false;
    // A case row being inserted is accepted untouched.
    if (Case1 && Case1->State() == dsInsert) return true;
    // A row taken from the list leaves the list's whole value (suffix and client) however the field is left: the
    // field keeps the suffix, which the browse and the note key use.
    if (CaseSuffix->Text().size() > 7) CaseSuffix->SetText(CaseSuffix->Text().substr(0, 7));
    const std::string text = CaseSuffix->Text();
    // An empty suffix clears the alternate identifier and is accepted.
    if (Trim(text).empty()) {
        AlternateID->SetText("");
        return true;
    }
    return TypedClient().empty() ? ValidateSuffixWithoutClient(text) : ValidateSuffixOfClient(text);
}

bool TClientCaseLookF::ValidateSuffixOfClient(const std::string& suffixText)
{
    const std::string client = ClientKey(TypedClient());
    const std::string index = Case1->IndexName();
    const bool leftJustified = index == "4" || index == "5";
    const std::string suffix = SuffixOf(suffixText);
    // The key is padded the way the index stores it. The left-justified indexes 4 and 5 give "12
    // "; the others give "     12".
    const std::string key = Format(leftJustified ? "%-7s" : "%7s", {suffix});
    // A range of another client, or one from a suffix typed before and ranged by its Space, may not hold the case.
    if (CaseRangeSet && (Case1RangeValues.FromClient != client || Case1RangeValues.FromSuffix > key)) ClearCaseRange();
    // Indexes below "5" in string order are keyed client first; the others are keyed suffix first.
    if (index < "5")
        Case1->FindNearest({client, key});
    else
        Case1->FindNearest({key, client});
    // FindNearest may stop on a neighbouring case, so both the suffix and the client must match
    // exactly.
    if (Trim(FieldText(Case1, "LeftJustCaseSuffix")) != suffix ||
        Trim(FieldText(Case1, "Client Code")) != TypedClient()) {
        RefuseField(CaseSuffix, "No such case.", 20);
        return false;
    }
    // A suffix-first index is switched to its client-ordered counterpart (5 to 4, 6 to 1) for the
    // chosen case.
    if (index == "5") Case1->SetIndexName("4");
    if (index == "6") Case1->SetIndexName("1");
    TakeCaseOf(Case1);
    caseChosen_ = true;
    return true;
}

bool TClientCaseLookF::ValidateSuffixWithoutClient(const std::string& suffixText)
{
    if (CaseRangeSet) ClearCaseRange();
    const std::string suffix = SuffixOf(suffixText);
    // The field shows the suffix padded to match the current order.
    const std::string shown = Format(NumericOrder ? "%7s" : "%-7s", {suffix});
    CaseSuffix->SetText(shown);
    auto listSuffix = [](TDataSet* table) { return Trim(FieldText(table, "LeftJustCaseSuffix")); };
    // When Case1 misses the suffix but Case2 is on it, Case1 is moved to Case2's row. If that move
    // fails, the suffix is refused.
    if (suffix != listSuffix(Case1) && suffix == listSuffix(Case2) &&
        !MoveCaseTable(Case1, Case2, true,
                       "\r\rPlease try your selection again.  If this error persists, please contact KDV, Inc. for "
                       "assistance."))
        return false;
    if (suffix != listSuffix(Case1)) {
        RefuseField(CaseSuffix, "No such case or client for this case is inactive.  Please select from the list.",
                    -20);
        return false;
    }
    TakeCaseOf(Case1);
    SelectClientOfCase(CaseSuffix);
    // The padded suffix is written again after the case's client has been chosen.
    CaseSuffix->SetText(shown);
    // The focus goes on to the alternate identifier only when a case was chosen.
    if (caseChosen_) AlternateID->SetFocus();
    return true;
}

bool TClientCaseLookF::SelectClientOfCase(TvxDBCustomLookupCombo* caller)
{
    PrepareClientListForCase();
    // With no client in the list, nothing can be matched, so the caller's field keeps the focus.
    if (Client1->IsEmpty()) {
        MessageDlg("There are no active clients in your database!  Nothing to do until one or more clients are "
                   "made active.",
                   mtInformation, {mbOK}, 0);
        caller->SetFocus();
        return false;
    }
    const std::string caseClient = ClientKey(FieldText(Case2, "Client Code"));
    // The last row shows whether the case's client key lies beyond the list. If it does, the
    // client is taken as not found without a search; otherwise FindNearest is checked for an exact
    // key.
    Client1->Last();
    bool found = caseClient <= ClientKey(FieldText(Client1, "Client Code"));
    if (found) {
        Client1->FindNearest({caseClient});
        found = ClientKey(FieldText(Client1, "Client Code")) == caseClient;
    }
    if (!found) {
        InformAtCombo(caller,
                      "The client assigned to this matter could not be located.  Another user may be altering the "
                      "record or the client may be inactive. Try your request again later or call KDV, Inc. for "
                      "assistance.",
                      -40, 30);
        caller->SetFocus();
        return false;
    }
    ShowClientOfList();
    // When called from the suffix field, the list is switched to client order and ranged to the
    // client, and Case1 is moved onto Case2's case.
    if (caller == CaseSuffix) {
        const std::string index = Case1->IndexName();
        if (index == "6") Case1->SetIndexName("1");
        if (index == "5") Case1->SetIndexName("4");
        SetCaseRange();
        MoveCaseTable(Case1, Case2, true);
    }
    caseChosen_ = true;
    return true;
}

// ---- alternate identifier

void TClientCaseLookF::PrepareAlternateIDList()
{
    EnsureCaseTables();
    // In case entry mode, a chosen case keeps the list as it is.
    if (caseChosen_ && caseEntryMode_) return;
    RangeAlternateIDList();
}

bool TClientCaseLookF::ValidateAlternateID()
{
    // An unchanged field, or one with no Case2, is accepted.
    if (!AlternateID->Modified() || !Case2) return true;
    const std::string text = Trim(AlternateID->Text());
    auto altID = [](TDataSet* table) { return Trim(FieldText(table, "Alternate ID")); };
    // With closed cases hidden, Case1 may hold the typed identifier where Case2 does not, so Case2
    // is moved to Case1's row.
    if (text != altID(Case2) && HideClosedCases && Case1 && Case1->Active() && text == altID(Case1))
        Case2->GotoCurrent(Case1);
    if (text != altID(Case2)) {
        // An empty identifier clears the other three fields. Any other mismatch is refused by
        // taking the focus back, with no message shown.
        if (text.empty()) {
            for (TvxDBLookupCombo* field : {ClientCode, ClientName, CaseSuffix}) field->SetText("");
            return true;
        }
        AlternateID->SetFocus();
        AlternateID->SelectAll();
        return false;
    }
    if (text.empty()) return true;
    // The case range is dropped and the identifier's range and filter are lifted, so that Case2
    // and Case1 can settle on the same unranged row. Only then are the client and suffix taken
    // from Case2.
    ClearCaseRange();
    MoveCaseTable(Case1, Case2, false);
    CancelRangeWhenFlagged(AltIDRangeSet, Case2);
    Case2->SetFiltered(false);
    MoveCaseTable(Case2, Case1, false);
    SelectClientOfCase(AlternateID);
    CaseSuffix->SetText(Trim(FieldText(Case2, "LeftJustCaseSuffix")));
    return true;
}

// ---- the account form's reset

void TClientCaseLookF::UnlockFields()
{
    // A pending edit or insert on Case1 is cancelled before the fields are unlocked.
    if (Case1 && (Case1->State() == dsEdit || Case1->State() == dsInsert)) Case1->Cancel();
    // The cover edits are hidden, and every lookup field is enabled with its search and button
    // back on.
    for (TEdit* cover : {Edit1, Edit2, Edit3}) cover->SetVisible(false);
    ClientCode->SetEnabled(true);
    ClientCode->SetVisible(true);
    ClientName->SetEnabled(true);
    CaseSuffix->SetEnabled(true);
    SetLookupComboSearch(ClientCode, true);
    SetLookupComboSearch(CaseSuffix, true);
    CaseSuffix->SetShowButton(true);
    CaseSuffix->SetShowMatchText(false);
    AlternateID->SetEnabled(true);
    SetLookupComboSearch(AlternateID, true);
    AlternateID->SetDropDownCount(8);
    AlternateID->SetShowButton(true);
}

