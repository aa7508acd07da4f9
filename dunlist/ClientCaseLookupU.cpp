// The note viewer's lookup form: what its lists, keys and checks do as this program's own.
#include "dunlist/ClientCaseLookupU.h"

#include <vector>

#include "db/Field.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/bin.h"
#include "dunlist/delinqu.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/ProcessStart.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

bool ClientCodeRangeSet = false;
bool ClientNameRangeSet = false;
bool CaseTyped = false;
std::string TypedCaseSuffix;
bool AutoTabWhenFull = true;

namespace {

const std::string CaseRangeEnd = "ZZZZZZZ";

// A path as one word of a command line.
std::string CommandWord(const std::string& path)
{
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

void EndProgramWith(const std::string& text)
{
    MessageDlg(text, mtError, {mbOK}, 0);
    Application->Terminate();
}

}  // namespace

std::string MissingFileText(const std::string& fileName)
{
    return "Your " + fileName + " file is missing." + "\r" + "Ordavane Windows needs this" + "\r" +
           "program to operate correctly." + "\r" + "\r" + "The application will terminate." + "\r" +
           "Please contact KDV, Inc. for assistance.";
}

TClientCaseLookF::TClientCaseLookF(TComponent* owner)
    : TClientCaseLookBase(owner, ClientCodeRangeSet, ClientNameRangeSet)
{
}

void TClientCaseLookF::Publish(TPublisher<TClientCaseLookF>& p)
{
    using F = TClientCaseLookF;
    p.Field("Label1", &F::Label1);
    p.Field("Label2", &F::Label2);
    p.Field("Label3", &F::Label3);
    p.Field("Label4", &F::Label4);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("ClientCodeChange", &F::ClientCodeChange);
    p.Method("ClientCodeExit", &F::ClientCodeExit);
    p.Method("ClientNameKeyPress", &F::ClientNameKeyPress);
    p.Method("CaseSuffixChange", &F::CaseSuffixChange);
    p.Method("CaseSuffixKeyDown", &F::CaseSuffixKeyDown);
    p.Method("CaseSuffixKeyUp", &F::CaseSuffixKeyUp);
    p.Method("CaseSuffixExit", &F::CaseSuffixExit);
    p.Method("CaseSuffixCloseUp", &F::CaseSuffixCloseUp);
    p.Method("Timer1Timer", &F::Timer1Timer);
    p.Method("SetAltIDCharCase", &F::SetAltIDCharCase);
}

THostDataModule* TClientCaseLookF::HostModule() const
{
    return DataModule1;
}

// ---- creation

void TClientCaseLookF::FormCreate(TObject*)
{
    dunlist::ColorLookupCombos(this);
    SetColor(TColor(0xFFFF00));
    SetUpCaseFields();
    SizeCaseFields();
}

// The case suffix is as wide as seven narrow letters of its font and its button; the client code is its twin.
// Where their text areas leave less room than that, both grow by what they lack.
void TClientCaseLookF::SizeCaseFields()
{
    const auto setWidth = [this](Integer width) {
        CaseSuffix->SetWidth(width);
        ClientCode->SetWidth(width);
    };
    const Integer width = CaseFieldsWidth();
    setWidth(width);
    setWidth(width + CaseFieldsRoomLacking(ClientCode, CaseSuffix));
}

// ---- opening the lookup tables

void TClientCaseLookF::OpenClientTables()
{
    THourGlass hourglass;
    OpenClientLists("");
}

void TClientCaseLookF::OpenCaseTables()
{
    OpenCaseLists();
    Case1->AfterOpen = [this](TDataSet* table) { SetAltIDCharCase(table); };
    ShowSuffixPartOfCaseClient();
    if (!FileExists(DataDirectory + "\\CaseSave.qf")) CreateCaseSaveFile();
}

// The list of every case shows the case-and-client key in a column of seven characters: its suffix part, the
// client's name standing in the next column. A grid clips a longer text at the cell's edge, which left a sliver of
// the client code's first letter as a stray mark before the name. The field's value stays whole.
void TClientCaseLookF::ShowSuffixPartOfCaseClient()
{
    Case1->FieldByName("CaseClient")->OnGetText = [](TField* field, std::string& text, bool displayText) {
        text = field->AsString();
        if (displayText) text = text.substr(0, 7);
    };
}

// The maintenance utility makes the file in the data directory from the case layout's description; the program
// does not wait for it.
void TClientCaseLookF::CreateCaseSaveFile()
{
    const std::string utility = ProgramDirectory + "\\Butil.exe";
    const std::string description = ProgramDirectory + "\\ycase.des";
    if (!FileExists(description)) {
        EndProgramWith(MissingFileText("ycase.des"));
        return;
    }
    if (!FileExists(utility)) {
        EndProgramWith("Your BUTIL.EXE program is missing.\rOrdavane Windows needs this\rprogram to operate "
                       "correctly.\r\rThe application will terminate.\rPlease contact KDV, Inc. for assistance.");
        return;
    }
    TProcessStart start;
    start.ApplicationName = utility;
    start.CommandLine = CommandWord(utility) + " -create casesave.qf " + CommandWord(description);
    start.CurrentDirectory = DataDirectory;
    start.ShowWindow = SW_HIDE;
    if (!ProcessService()->CreateProcess(start))
        MessageDlg("Unable to create file CASESAVE.QF.\r\rPlease call KDV, Inc. for assistance.", mtWarning, {mbOK},
                   0);
}

void TClientCaseLookF::SetAltIDCharCase(TDataSet*)
{
    ::SetAltIDCharCase(AlternateID, AltIDCap);
}

// ---- client fields

void TClientCaseLookF::ClientCodeChange(TObject*)
{
    if (AutoTabWhenFull) TabWhenClientCodeFull(ClientCode);
}

void TClientCaseLookF::ClientNameKeyPress(TObject*, char& Key)
{
    if (Key == '\r') QueueKeyPress(VK_TAB);
}

void TClientCaseLookF::ClientCodeExit(TObject*)
{
    ValidateClientCode();
}

void TClientCaseLookF::RefuseField(TvxDBCustomLookupCombo* combo, const std::string& text)
{
    InformAtCombo(combo, text, 20, 30);
    KeepFocusIn(combo);
}

void TClientCaseLookF::KeepFocusIn(TvxDBCustomLookupCombo* combo)
{
    if (GetFocus() != combo->Handle()) combo->SetFocus();
    combo->SelectAll();
}

bool TClientCaseLookF::ValidateClientCode()
{
    StartClientCheck(ClientCode);
    const std::string code = ClientCode->Text();
    if (code.empty()) {
        ClientName->SetText("");
        return true;
    }
    Client1->FindNearest({code});
    if (TrimRight(code) != TrimRight(FieldText(Client1, "Client Code"))) {
        CheckClientFileAnswers(code);
        RefuseField(ClientCode, "No such client.");
        return false;
    }
    ClientName->SetText(FieldText(Client1, "LastCommaFirst"));
    Client2->GotoCurrent(Client1);
    return true;
}

bool TClientCaseLookF::ValidateClientName()
{
    StartClientCheck(ClientName);
    ClientName->PerformSearch();
    const std::string name = ClientName->Text();
    if (TrimRight(name) != TrimRight(FieldText(Client2, "LastCommaFirst"))) {
        if (Trim(name).empty()) {
            ClientCode->SetText("");
            return true;
        }
        RefuseField(ClientName, "No such Client.  Please select from the list.");
        return false;
    }
    ClientCode->SetText(Trim(FieldText(Client2, "Client Code")));
    Client1->GotoCurrent(Client2);
    CaseSuffix->SetFocus();
    return true;
}

// ---- the case-suffix list

void TClientCaseLookF::ClearTypeAhead()
{
    TypedCaseSuffix.clear();
    TypeAheadActive = false;
}

void TClientCaseLookF::PrepareCaseList()
{
    if (!CaseTablesPrepared()) OpenCaseTables();
    const std::string listField = CaseSuffix->LookupField();
    const std::string client = ClientKey(FieldText(Client1, "Client Code"));
    if (caseChosen_ && (listField == "LeftJustCaseSuffix" || listField == "RJCaseClient")) {
        // Ranged again, also when flagged: an account's view and the report leave the table on one case, or (a
        // client's figures) on another index.
        RangeOnClientCases(client);
        if (listField == "LeftJustCaseSuffix" && CaseSuffix->ShowButton()) CaseSuffix->DropDown();
        return;
    }
    THourGlass hourglass;
    Case1->Close();
    OpenCaseListAfresh();
    std::vector<std::string> lines;
    if (!ClientCode->Text().empty()) {
        Timer1->SetEnabled(false);
        SetLookupComboSearch(CaseSuffix, true);
        RangeOnClientCases(client);
        lines = {"LeftJustCaseSuffix\t9\t", "Description Line 1\t35\t", "Resp Atty 1\t6\t"};
        CaseSuffix->SetLookupField("LeftJustCaseSuffix");
    } else {
        ClearTypeAhead();
        // The typed suffix alone searches the list of every case (on key up): the search and match text a client's
        // list turned on would fill in the first case-and-client key instead and keep the list closed.
        SetLookupComboSearch(CaseSuffix, false);
        CaseSuffix->SetAutoDropDown(true);
        Timer1->SetEnabled(true);
        Case1->SetIndexName("5");
        lines = {"CaseClient\t7\tCaseClient", "ClientName\t35\tClientName",
                 "Description Line 1\t35\tDescription Line 1", "Resp Atty 1\t6\t"};
        CaseSuffix->SetLookupField("CaseClient");
    }
    for (const std::string& line : lines) CaseSuffix->Selected()->Add(line);
    CaseSuffix->DropDownGrid()->Font()->SetName("Courier New");
    if (!CaseTyped && Case1->RecordCount() == 1) QueueKeyPress(VK_DOWN);
    CaseTyped = false;
    if (CaseSuffix->SelLength() > 7) CaseSuffix->SetSelLength(7);
}

void TClientCaseLookF::RangeOnClientCases(const std::string& client)
{
    Case1->SetIndexName("4");
    Case1->SetRange({client, ""}, {client, CaseRangeEnd});
    CaseRangeSet = true;
}

void TClientCaseLookF::CaseSuffixCloseUp(TObject*, TDataSet*, TDataSet*, bool) {}

void TClientCaseLookF::CaseSuffixChange(TObject*)
{
    const std::string text = CaseSuffix->Text();
    if (Integer(text.size()) == CaseSuffix->MaxLength() && CaseSuffix->SelStart() == Integer(text.size()) &&
        text.size() >= 7 && text[6] != ' ' && AutoTabWhenFull)
        QueueKeyPress(VK_TAB);
}

// ---- case-suffix keys and type-ahead

void TClientCaseLookF::CaseSuffixKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_RIGHT && (CaseSuffix->SelStart() == 7 || WholeTextSelected(CaseSuffix))) Key = 0;
}

void TClientCaseLookF::CaseSuffixKeyUp(TObject*, Word& Key, TShiftState)
{
    if (!ClientCode->Text().empty()) return;
    dunlist::LookupComboKeyFilter(CaseSuffix, Key);
    const bool typed = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
    // The list a typed character opens drops down only after this handler: that character counts as typed into it.
    if (!CaseSuffix->IsDroppedDown() && !(typed && CaseSuffix->AutoDropDown())) {
        ClearTypeAhead();
        return;
    }
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
        ClearTypeAhead();
    } else if (typed) {
        ExtendTypedSuffix(TypedCaseSuffix, Key, WholeTextSelected(CaseSuffix));
        SearchCaseListOnce(false);
    } else {
        Key = 0;
    }
}

void TClientCaseLookF::Timer1Timer(TObject*)
{
    const std::string completed = CompletionOf(TypedCaseSuffix);
    if (!completed.empty()) ShowCompletion(completed, Integer(TypedCaseSuffix.size()));
}

// ---- validating the case suffix

void TClientCaseLookF::CaseSuffixExit(TObject*)
{
    ValidateCaseSuffix();
}

bool TClientCaseLookF::ValidateCaseSuffix()
{
    const std::string text = CaseSuffix->Text();
    if (text.empty()) {
        AlternateID->SetText("");
        return true;
    }
    return ClientCode->Text().empty() ? ValidateSuffixWithoutClient(text) : ValidateSuffixOfClient(text);
}

bool TClientCaseLookF::ValidateSuffixOfClient(const std::string& suffixText)
{
    if (!FindCaseOfClient(suffixText)) {
        RefuseField(CaseSuffix, "No such case.");
        return false;
    }
    TakeCaseOf(Case1);
    caseChosen_ = true;
    return true;
}

bool TClientCaseLookF::FindCaseOfClient(const std::string& suffixText)
{
    CancelRangeWhenFlagged(CaseRangeSet, Case1);
    // A case picked from the list of every case is looked up among its client's cases.
    if (Case1->IndexName() == "5" || Case1->IndexName() == "6") Case1->SetIndexName("4");
    const std::string client = ClientKey(ClientCode->Text());
    const std::string suffix = Format(Case1->IndexName() == "4" ? "%-7s" : "%7s", {suffixText.substr(0, 7)});
    try {
        Case1->FindNearest({client, suffix});
    } catch (const Exception&) {
    }
    return Trim(FieldText(Case1, "LeftJustCaseSuffix")) == Trim(suffix) &&
           Trim(FieldText(Case1, "Client Code")) == Trim(client);
}

void TClientCaseLookF::RangeCaseTable(const std::string& clientKey, const std::string& caseKey)
{
    Case1->Open();
    Case1->SetIndexName("4");
    Case1->SetRange({clientKey, caseKey}, {clientKey, caseKey});
    CaseRangeSet = true;
    Case1->First();
}

bool TClientCaseLookF::ValidateSuffixWithoutClient(const std::string& suffixText)
{
    CancelRangeWhenFlagged(CaseRangeSet, Case1);
    if (SuffixOf(suffixText) != Trim(FieldText(Case1, "LeftJustCaseSuffix"))) {
        RefuseField(CaseSuffix, "No such Case.  Please select from the list.");
        return false;
    }
    TakeCaseOf(Case1);
    SelectClientOfCase(AlternateID);
    if (caseChosen_) AlternateID->SetFocus();
    return true;
}

bool TClientCaseLookF::SelectClientOfCase(TWinControl* field)
{
    PrepareClientListForCase();
    const std::string caseClient = FieldText(Case1, "Client Code");
    Client1->FindNearest({caseClient});
    if (TrimRight(FieldText(Client1, "Client Code")) != TrimRight(caseClient)) {
        InformAtCombo(AlternateID,
                      "The client assigned to this matter could not be located.  Another user may be altering the "
                      "record.Try your request again later or call KDV, Inc. for assistance.",
                      20, 30);
        field->SetFocus();
        return false;
    }
    ShowClientOfList();
    caseChosen_ = true;
    return true;
}

// ---- alternate identifier

void TClientCaseLookF::PrepareAlternateIDList()
{
    EnsureCaseTables();
    RangeAlternateIDList();
}

bool TClientCaseLookF::ValidateAlternateID()
{
    if (!AlternateID->Modified() || !CaseTablesPrepared()) return true;
    const std::string text = Trim(AlternateID->Text());
    if (text.empty()) {
        for (TvxDBLookupCombo* field : {ClientCode, ClientName, CaseSuffix}) field->SetText("");
        return true;
    }
    if (text != Trim(FieldText(Case2, "Alternate ID"))) {
        RefuseField(AlternateID, "No such Alternate Identifier.  Please select from the list.");
        return false;
    }
    CancelRangeWhenFlagged(CaseRangeSet, Case1);
    if (!MoveCaseTable(Case1, Case2, true)) {
        KeepFocusIn(AlternateID);
        return false;
    }
    CaseSuffix->SetText(Trim(FieldText(Case2, "LeftJustCaseSuffix")));
    SelectClientOfCase(AlternateID);
    return true;
}
