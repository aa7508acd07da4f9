// The lookup form both programs' lookup forms derive from: its lists' opening and ranges, the client fields' shared
// checks, the case suffix's completion, and the handlers that run one operation.
#include "hostdata/ClientCaseLookBase.h"

#include <algorithm>

#include "hostdata/BFilesU2.h"
#include "hostdata/HostDataModule.h"
#include "hostdata/OVWCon.h"
#include "rtl/Exceptions.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

// These flags are program-wide rather than per form, so a range set or cancelled through one
// lookup form is seen as set or cancelled by every other.
bool CaseRangeSet = false;
bool AltIDRangeSet = false;
bool TypeAheadActive = false;

namespace {

// Case2's alternate-identifier range runs from this bound to AltIDRangeTo; both bounds are twenty
// characters.
const std::string AltIDRangeFrom = "                   0";
const std::string AltIDRangeTo = "zzzzzzzzzzzzzzzzzzzz";
// MoveCaseTable shows this text first, then the failure's own message and any advice.
const std::string CasePositionFailure =
    "An error was encountered while attempting to obtain a record position in the case file.";

// Runs a check of the host-file layer, whose refusal is silent, so that its message is shown.
template <class Check>
void ShowingRefusal(Check check)
{
    // Only EAbort is turned into a plain Exception carrying the same message; any other exception
    // passes through unchanged.
    try {
        check();
    } catch (const EAbort& refusal) {
        throw Exception(refusal.Message());
    }
}

// The client file's path in the module's data directory, joined with a backslash; CheckTagLayout,
// CheckKeyedRead and the client tables' names all use it.
std::string ClientFilePath(THostDataModule* module)
{
    return module->DataDirectory + "\\yclient.qf";
}

}  // namespace

// The two flags are kept as references to the program's own variables, so those variables must
// outlive the form; the close-up handlers clear them through these references.
TClientCaseLookBase::TClientCaseLookBase(TComponent* owner, bool& clientListFlag, bool& nameListFlag)
    : TForm(owner), clientListFlag_(clientListFlag), nameListFlag_(nameListFlag)
{
}

// Calls still queued for this form are dropped here, so that none runs against a destroyed form.
TClientCaseLookBase::~TClientCaseLookBase() { ForgetQueuedCalls(this); }

// Each member is published under its name string, which is what binding by name looks up; a string
// that no longer matches the stored name leaves that field or handler unbound.
void TClientCaseLookBase::Publish(TPublisher<TClientCaseLookBase>& p)
{
    using F = TClientCaseLookBase;
    p.Field("ClientCode", &F::ClientCode);
    p.Field("ClientName", &F::ClientName);
    p.Field("CaseSuffix", &F::CaseSuffix);
    p.Field("AlternateID", &F::AlternateID);
    p.Field("Edit1", &F::Edit1);
    p.Field("Edit2", &F::Edit2);
    p.Field("Edit3", &F::Edit3);
    p.Field("Timer1", &F::Timer1);
    p.Method("FormActivate", &F::FormActivate);
    p.Method("FormDeactivate", &F::FormDeactivate);
    p.Method("FormDestroy", &F::FormDestroy);
    p.Method("ClientCodeEnter", &F::ClientCodeEnter);
    p.Method("ClientCodeCloseUp", &F::ClientCodeCloseUp);
    p.Method("ClientNameEnter", &F::ClientNameEnter);
    p.Method("ClientNameExit", &F::ClientNameExit);
    p.Method("ClientNameCloseUp", &F::ClientNameCloseUp);
    p.Method("CaseSuffixEnter", &F::CaseSuffixEnter);
    p.Method("AlternateIDEnter", &F::AlternateIDEnter);
    p.Method("AlternateIDExit", &F::AlternateIDExit);
    p.Method("Edit1Click", &F::Edit1Click);
}

void TClientCaseLookBase::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    StripFormFrameStyle(params);
}

// ---- creation and destruction

void TClientCaseLookBase::SetUpCaseFields()
{
    caseChosen_ = false;
    SetWidth(765);
    CaseSuffix->SetMultiLine(true);
    CaseSuffix->Font()->SetName("Courier New");
    CaseSuffix->Font()->SetSize(9);
    CaseSuffix->Font()->SetPitch(fpFixed);
}

Integer TClientCaseLookBase::CaseFieldsWidth()
{
    // The grid takes the case suffix's font before its handle is made, so that its canvas measures
    // text in that font.
    TvxPopupGrid* grid = CaseSuffix->DropDownGrid();
    grid->Font()->Assign(CaseSuffix->Font());
    grid->HandleNeeded();
    // The button allows the scroll-bar width plus 4, but never less than 18: a width of 17 gives
    // 21 and a width of 12 gives 18.
    const Integer button = std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 18);
    ClientCode->Font()->Assign(CaseSuffix->Font());
    return grid->Canvas()->TextWidth("iiiiiii") + button + 4;
}

void TClientCaseLookBase::FormActivate(TObject*)
{
    SetCaseEntryMode(false);
}

void TClientCaseLookBase::FormDeactivate(TObject*)
{
    Timer1->SetEnabled(false);
}

void TClientCaseLookBase::FormDestroy(TObject*)
{
    // Tables never assigned are null and are skipped; any error while closing is swallowed so that
    // the form's destruction goes on.
    try {
        for (TvxBkTable* table : {Client1, Client2, Case1, Case2})
            if (table && table->Active()) table->Close();
    } catch (...) {
    }
}

// ---- opening the lookup tables

bool TClientCaseLookBase::ClientTablesOpen() const
{
    // Both client tables must be assigned and active; one open table alone still counts as not
    // open.
    return Client1 && Client1->Active() && Client2 && Client2->Active();
}

bool TClientCaseLookBase::CaseTablesPrepared() const
{
    // Only Case2 is checked, because OpenCaseLists opens Case2 but only names Case1.
    return Case2 && Case2->Active();
}

void TClientCaseLookBase::EnsureClientTables()
{
    if (!ClientTablesOpen()) OpenClientTables();
}

void TClientCaseLookBase::EnsureCaseTables()
{
    // OpenCaseTables is the program's own step; Case1 is opened here in every case once that step
    // returns.
    if (CaseTablesPrepared()) return;
    OpenCaseTables();
    Case1->Open();
}

void TClientCaseLookBase::OpenClientLists(const std::string& filter)
{
    THostDataModule* module = HostModule();
    Client1 = module->Client1_;
    Client2 = module->Client2_;
    const std::string path = ClientFilePath(module);
    // A file of another layout would be read as clients: it is refused by name, as one that cannot be opened is.
    ShowingRefusal([&] { CheckTagLayout(path, HostFileTag::CL); });
    // The index is set after Open; each table is filtered before it opens, and only when a filter
    // is given.
    for (auto [table, index] : {std::pair{Client1, "1"}, {Client2, "3"}}) {
        table->SetTableName(path + ";RES:YCLIENT");
        if (!filter.empty()) {
            table->SetFilter(filter);
            table->SetFiltered(true);
        }
        table->Open();
        table->SetIndexName(index);
    }
}

void TClientCaseLookBase::CheckClientFileAnswers(const std::string& code)
{
    // The client is sought by key number 1 in the client file, with the refusal's message shown to
    // the user.
    ShowingRefusal([&] { CheckKeyedRead(ClientFilePath(HostModule()), ClientKey(code), 1); });
}

void TClientCaseLookBase::OpenCaseLists()
{
    EnsureClientTables();
    THostDataModule* module = HostModule();
    const std::string tableName = module->DataDirectory + "\\ycase.qf;RES:YCASE";
    Case1 = module->Case1_;
    Case1->SetTableName(tableName);
    Case2 = module->Case2_;
    Case2->SetTableName(tableName);
    // Case2 is opened and given index "3" before its range is set, because RangeAlternateIDs
    // ranges the open table on that index.
    Case2->Open();
    Case2->SetIndexName("3");
    RangeAlternateIDs();
}

void TClientCaseLookBase::OpenCaseListAfresh()
{
    // Clearing the table name and index and then naming the file again makes the next Open start
    // afresh; the list's selected lines are cleared in between.
    Case1->SetTableName("");
    Case1->SetIndexName("");
    CaseSuffix->Selected()->Clear();
    Case1->SetTableName(HostModule()->DataDirectory + "\\ycase.qf;RES:YCASE");
    Case1->Open();
}

void TClientCaseLookBase::RangeAlternateIDs()
{
    Case2->SetRange({AltIDRangeFrom}, {AltIDRangeTo});
    AltIDRangeSet = true;
}

void TClientCaseLookBase::RangeAlternateIDList()
{
    // For example, with Case2 on index "1" and a range set, the range is cancelled, the flag
    // cleared and index "3" chosen, so the range is then set again on index "3".
    if (Case2->IndexName() != "3") {
        if (AltIDRangeSet) Case2->CancelRange();
        AltIDRangeSet = false;
        Case2->SetIndexName("3");
    }
    if (!AltIDRangeSet) RangeAlternateIDs();
}

void TClientCaseLookBase::CancelRangeWhenFlagged(bool& flag, TvxBkTable* table)
{
    if (!flag) return;
    // The flag is cleared before CancelRange, so it is already false even if the cancel or the
    // refresh raises.
    flag = false;
    table->CancelRange();
    table->Refresh();
}

// ---- the handlers that run one operation

void TClientCaseLookBase::ClientCodeEnter(TObject*)
{
    PrepareClientCode();
}

void TClientCaseLookBase::PrepareClientCode()
{
    if (!HostModule()) return;
    EnsureClientTables();
    ClientCode->SelectAll();
}

void TClientCaseLookBase::ClientNameEnter(TObject*)
{
    EnsureClientTables();
}

void TClientCaseLookBase::ClientCodeCloseUp(TObject*, TDataSet*, TDataSet*, bool)
{
    CancelRangeWhenFlagged(clientListFlag_, Client1);
}

void TClientCaseLookBase::ClientNameCloseUp(TObject*, TDataSet*, TDataSet*, bool)
{
    CancelRangeWhenFlagged(nameListFlag_, Client2);
}

void TClientCaseLookBase::ClientNameExit(TObject*)
{
    ValidateClientName();
}

void TClientCaseLookBase::CaseSuffixEnter(TObject*)
{
    PrepareCaseList();
}

void TClientCaseLookBase::AlternateIDEnter(TObject*)
{
    PrepareAlternateIDList();
}

void TClientCaseLookBase::AlternateIDExit(TObject*)
{
    ValidateAlternateID();
}

void TClientCaseLookBase::Edit1Click(TObject* Sender)
{
    ExplainCoverEdit(Sender, AlternateID);
}

// ---- the checks' shared steps

void TClientCaseLookBase::StartClientCheck(TvxDBLookupCombo* clientField)
{
    // If the client name was edited, then the client code, case suffix and alternate identifier
    // are emptied, and Client2's range is cancelled when nameListFlag_ is set.
    const bool code = clientField == ClientCode;
    if (clientField->Modified())
        for (TvxDBLookupCombo* field : {code ? ClientName : ClientCode, CaseSuffix, AlternateID}) field->SetText("");
    CancelRangeWhenFlagged(code ? clientListFlag_ : nameListFlag_, code ? Client1 : Client2);
}

void TClientCaseLookBase::PrepareClientListForCase()
{
    EnsureClientTables();
    CancelRangeWhenFlagged(clientListFlag_, Client1);
}

void TClientCaseLookBase::ShowClientOfList()
{
    ClientCode->SetText(Trim(FieldText(Client1, "Client Code")));
    ClientName->SetText(FieldText(Client1, "LastCommaFirst"));
}

void TClientCaseLookBase::TakeCaseOf(TvxBkTable* caseTable)
{
    // The alternate-identifier range is dropped first, so that Case2 can move to a case outside
    // it.
    CancelRangeWhenFlagged(AltIDRangeSet, Case2);
    AlternateID->SetText(MoveCaseTable(Case2, caseTable, true) ? FieldText(Case2, "Alternate ID") : "");
}

bool TClientCaseLookBase::MoveCaseTable(TvxBkTable* table, TvxBkTable* to, bool report, const std::string& advice)
{
    try {
        // Only Exception is caught; on failure the caller learns it from the result alone when
        // report is false.
        table->GotoCurrent(to);
    } catch (const Exception& e) {
        if (report) MessageDlg(CasePositionFailure + "\r\r" + e.Message() + advice, mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

// ---- the case suffix's completion

void TClientCaseLookBase::ExtendTypedSuffix(std::string& typed, Word key, bool restart)
{
    TypeAheadActive = true;
    // For example, typed "12" and key '3' give "123"; with restart the same key gives "3".
    if (restart) typed.clear();
    typed += char(key);
    CaseSuffix->SetLookupValue(typed);
}

void TClientCaseLookBase::SearchCaseListOnce(bool showMatchText)
{
    // Sequential search is switched on only for this one search and then switched off again, so
    // the list's other lookups are not sequential.
    CaseSuffix->SetSeqSearchOptions({ssoEnabled});
    if (showMatchText) CaseSuffix->SetShowMatchText(true);
    CaseSuffix->PerformSearch();
    CaseSuffix->SetSeqSearchOptions({});
    if (showMatchText) CaseSuffix->SetShowMatchText(false);
}

std::string TClientCaseLookBase::CompletionOf(const std::string& typed) const
{
    // For example, typed "AB" and list suffix "ABCDEFGHI" give "ABCDEFG"; a list suffix of "XY"
    // gives "".
    if (!TypeAheadActive || !Case1 || !Case1->Active()) return "";
    const std::string listSuffix = FieldText(Case1, "LeftJustCaseSuffix");
    return StartsWith(listSuffix, typed) ? listSuffix.substr(0, 7) : "";
}

void TClientCaseLookBase::ShowCompletion(const std::string& listSuffix, Integer typed)
{
    // With typed = 2, the selection starts at 2 and is 5 long, so the next key press replaces the
    // completed part.
    CaseSuffix->SetText(listSuffix.substr(0, 7));
    CaseSuffix->SetSelStart(typed);
    CaseSuffix->SetSelLength(7 - typed);
}
