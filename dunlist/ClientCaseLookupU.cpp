#include "dunlist/ClientCaseLookupU.h"

#include <algorithm>

#include "db/Field.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/bin.h"
#include "dunlist/delinqu.h"
#include "engine/bk/BtrInfoU.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/ProcessStart.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "vcl/Dialogs.h"
#include "vxcontrols/lookup/vxdblook.h"

bool CaseRangeSet = false;
bool ClientCodeRangeSet = false;
bool ClientNameRangeSet = false;
bool AltIDRangeSet = false;
bool CaseTyped = false;
std::string TypedCaseSuffix;
bool TypeAheadActive = false;
bool AutoTabWhenFull = true;

namespace {

const std::string CaseRangeEnd = "ZZZZZZZ";
const std::string CasePositionFailure =
    "An error was encountered while attempting to obtain a record position in the case file.";
const std::string AltIDRangeFrom = "                   0";
const std::string AltIDRangeTo = "zzzzzzzzzzzzzzzzzzzz";

// The first 7 characters, trimmed.
std::string SuffixOf(const std::string& text)
{
    return Trim(text.substr(0, 7));
}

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

TClientCaseLookF::TClientCaseLookF(TComponent* owner) : TForm(owner) {}

void TClientCaseLookF::Publish(TPublisher<TClientCaseLookF>& p)
{
    using F = TClientCaseLookF;
    p.Field("ClientCode", &F::ClientCode);
    p.Field("ClientName", &F::ClientName);
    p.Field("CaseSuffix", &F::CaseSuffix);
    p.Field("AlternateID", &F::AlternateID);
    p.Field("Edit1", &F::Edit1);
    p.Field("Edit2", &F::Edit2);
    p.Field("Edit3", &F::Edit3);
    p.Field("Timer1", &F::Timer1);
    p.Field("Label1", &F::Label1);
    p.Field("Label2", &F::Label2);
    p.Field("Label3", &F::Label3);
    p.Field("Label4", &F::Label4);
    p.Method("FormCreate", &F::FormCreate);
    p.Method("FormDestroy", &F::FormDestroy);
    p.Method("ClientCodeEnter", &F::ClientCodeEnter);
    p.Method("ClientCodeChange", &F::ClientCodeChange);
    p.Method("ClientCodeExit", &F::ClientCodeExit);
    p.Method("ClientCodeCloseUp", &F::ClientCodeCloseUp);
    p.Method("ClientNameEnter", &F::ClientNameEnter);
    p.Method("ClientNameExit", &F::ClientNameExit);
    p.Method("ClientNameCloseUp", &F::ClientNameCloseUp);
    p.Method("ClientNameKeyPress", &F::ClientNameKeyPress);
    p.Method("CaseSuffixEnter", &F::CaseSuffixEnter);
    p.Method("CaseSuffixChange", &F::CaseSuffixChange);
    p.Method("CaseSuffixKeyDown", &F::CaseSuffixKeyDown);
    p.Method("CaseSuffixKeyUp", &F::CaseSuffixKeyUp);
    p.Method("CaseSuffixExit", &F::CaseSuffixExit);
    p.Method("CaseSuffixCloseUp", &F::CaseSuffixCloseUp);
    p.Method("AlternateIDEnter", &F::AlternateIDEnter);
    p.Method("AlternateIDExit", &F::AlternateIDExit);
    p.Method("Timer1Timer", &F::Timer1Timer);
    p.Method("Edit1Click", &F::Edit1Click);
    p.Method("SetAltIDCharCase", &F::SetAltIDCharCase);
}

void TClientCaseLookF::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    StripFormFrameStyle(params);
}

// ---- creation and destruction

void TClientCaseLookF::FormCreate(TObject*)
{
    dunlist::ColorLookupCombos(this);
    caseChosen_ = false;
    SetWidth(765);
    SetColor(TColor(0xFFFF00));
    CaseSuffix->SetMultiLine(true);
    CaseSuffix->Font()->SetName("Courier New");
    CaseSuffix->Font()->SetSize(9);
    CaseSuffix->Font()->SetPitch(fpFixed);
    SizeCaseFields();
}

// The case suffix is as wide as seven narrow letters of its font and its button; the client code is its twin.
// Where their text areas leave less room than that, both grow by what they lack.
void TClientCaseLookF::SizeCaseFields()
{
    TvxPopupGrid* grid = CaseSuffix->DropDownGrid();
    grid->Font()->Assign(CaseSuffix->Font());
    grid->HandleNeeded();
    const Integer button = std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 18);
    ClientCode->Font()->Assign(CaseSuffix->Font());
    const auto setWidth = [this](Integer width) {
        CaseSuffix->SetWidth(width);
        ClientCode->SetWidth(width);
    };
    const Integer width = grid->Canvas()->TextWidth("iiiiiii") + button + 4;
    setWidth(width);
    setWidth(width + CaseFieldsRoomLacking(ClientCode, CaseSuffix));
}

void TClientCaseLookF::FormDestroy(TObject*)
{
    try {
        for (TvxBkTable* table : {Client1, Client2, Case1, Case2})
            if (table && table->Active()) table->Close();
    } catch (...) {
    }
}

// ---- opening the lookup tables

bool TClientCaseLookF::ClientTablesOpen() const
{
    return Client1 && Client1->Active() && Client2 && Client2->Active();
}

bool TClientCaseLookF::CaseTablesPrepared() const
{
    return Case2 && Case2->Active();
}

void TClientCaseLookF::OpenClientTables()
{
    THourGlass hourglass;
    const std::string tableName = DataDirectory + "\\yclient.qf;RES:YCLIENT";
    Client1 = DataModule1->Client1_;
    Client2 = DataModule1->Client2_;
    Client1->SetTableName(tableName);
    Client1->Open();
    Client1->SetIndexName("1");
    Client2->SetTableName(tableName);
    Client2->Open();
    Client2->SetIndexName("3");
}

void TClientCaseLookF::OpenCaseTables()
{
    if (!ClientTablesOpen()) OpenClientTables();
    const std::string tableName = DataDirectory + "\\ycase.qf;RES:YCASE";
    Case1 = DataModule1->Case1_;
    Case1->SetTableName(tableName);
    Case1->AfterOpen = [this](TDataSet* table) { SetAltIDCharCase(table); };
    ShowSuffixPartOfCaseClient();
    Case2 = DataModule1->Case2_;
    Case2->SetTableName(tableName);
    Case2->Open();
    Case2->SetIndexName("3");
    Case2->SetRange({AltIDRangeFrom}, {AltIDRangeTo});
    AltIDRangeSet = true;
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

void TClientCaseLookF::ClientCodeEnter(TObject*)
{
    PrepareClientCode();
}

void TClientCaseLookF::PrepareClientCode()
{
    if (!DataModule1) return;
    if (!ClientTablesOpen()) OpenClientTables();
    ClientCode->SelectAll();
}

void TClientCaseLookF::ClientNameEnter(TObject*)
{
    EnsureClientTables();
}

void TClientCaseLookF::EnsureClientTables()
{
    if (!ClientTablesOpen()) OpenClientTables();
}

void TClientCaseLookF::ClientCodeChange(TObject*)
{
    if (AutoTabWhenFull) TabWhenClientCodeFull(ClientCode);
}

void TClientCaseLookF::ClientNameKeyPress(TObject*, char& Key)
{
    if (Key == '\r') QueueKeyPress(VK_TAB);
}

void TClientCaseLookF::CancelRangeWhenSet(bool& flag, TvxBkTable* table)
{
    if (!flag) return;
    flag = false;
    table->CancelRange();
    table->Refresh();
}

void TClientCaseLookF::ClientCodeCloseUp(TObject*, TDataSet*, TDataSet*, bool)
{
    CancelRangeWhenSet(ClientCodeRangeSet, Client1);
}

void TClientCaseLookF::ClientNameCloseUp(TObject*, TDataSet*, TDataSet*, bool)
{
    CancelRangeWhenSet(ClientNameRangeSet, Client2);
}

void TClientCaseLookF::ClientCodeExit(TObject*)
{
    ValidateClientCode();
}

void TClientCaseLookF::ClientNameExit(TObject*)
{
    ValidateClientName();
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
    if (ClientCode->Modified())
        for (TvxDBLookupCombo* field : {ClientName, CaseSuffix, AlternateID}) field->SetText("");
    CancelRangeWhenSet(ClientCodeRangeSet, Client1);
    const std::string code = ClientCode->Text();
    if (code.empty()) {
        ClientName->SetText("");
        return true;
    }
    Client1->FindNearest({code});
    if (TrimRight(code) != TrimRight(FieldText(Client1, "Client Code"))) {
        RefuseField(ClientCode, "No such client.");
        return false;
    }
    ClientName->SetText(FieldText(Client1, "LastCommaFirst"));
    Client2->GotoCurrent(Client1);
    return true;
}

bool TClientCaseLookF::ValidateClientName()
{
    if (ClientName->Modified())
        for (TvxDBLookupCombo* field : {ClientCode, CaseSuffix, AlternateID}) field->SetText("");
    CancelRangeWhenSet(ClientNameRangeSet, Client2);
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

void TClientCaseLookF::CaseSuffixEnter(TObject*)
{
    PrepareCaseList();
}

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
        if (!CaseRangeSet) {
            Case1->SetRange({client, ""}, {client, CaseRangeEnd});
            CaseRangeSet = true;
        }
        if (listField == "LeftJustCaseSuffix" && CaseSuffix->ShowButton()) CaseSuffix->DropDown();
        return;
    }
    THourGlass hourglass;
    Case1->Close();
    Case1->SetTableName("");
    Case1->SetIndexName("");
    CaseSuffix->Selected()->Clear();
    Case1->SetTableName(DataDirectory + "\\ycase.qf;RES:YCASE");
    Case1->Open();
    std::vector<std::string> lines;
    if (!ClientCode->Text().empty()) {
        Timer1->SetEnabled(false);
        SetLookupComboSearch(CaseSuffix, true);
        Case1->SetIndexName("4");
        Case1->SetRange({client, ""}, {client, CaseRangeEnd});
        CaseRangeSet = true;
        lines = {"LeftJustCaseSuffix\t9\t", "Description Line 1\t35\t", "Resp Atty 1\t6\t"};
        CaseSuffix->SetLookupField("LeftJustCaseSuffix");
    } else {
        ClearTypeAhead();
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
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)
        ClearTypeAhead();
    else if (typed)
        ExtendTypeAhead(Key);
    else
        Key = 0;
}

void TClientCaseLookF::ExtendTypeAhead(Word key)
{
    TypeAheadActive = true;
    if (WholeTextSelected(CaseSuffix)) TypedCaseSuffix.clear();
    TypedCaseSuffix += char(key);
    CaseSuffix->SetLookupValue(TypedCaseSuffix);
    CaseSuffix->SetSeqSearchOptions({ssoEnabled});
    CaseSuffix->PerformSearch();
    CaseSuffix->SetSeqSearchOptions({});
}

void TClientCaseLookF::Timer1Timer(TObject*)
{
    if (!TypeAheadActive || !Case1 || !Case1->Active()) return;
    const std::string listSuffix = FieldText(Case1, "LeftJustCaseSuffix");
    if (!StartsWith(listSuffix, TypedCaseSuffix)) return;
    const Integer typed = Integer(TypedCaseSuffix.size());
    CaseSuffix->SetText(listSuffix.substr(0, 7));
    CaseSuffix->SetSelStart(typed);
    CaseSuffix->SetSelLength(7 - typed);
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
    CancelRangeWhenSet(CaseRangeSet, Case1);
    // A case picked from the list of every case is looked up among its client's cases.
    if (Case1->IndexName() == "5" || Case1->IndexName() == "6") Case1->SetIndexName("4");
    const std::string client = ClientKey(ClientCode->Text());
    const std::string suffix = Format(Case1->IndexName() == "4" ? "%-7s" : "%7s", {suffixText.substr(0, 7)});
    try {
        Case1->FindNearest({client, suffix});
    } catch (const Exception&) {
    }
    if (Trim(FieldText(Case1, "LeftJustCaseSuffix")) != Trim(suffix) ||
        Trim(FieldText(Case1, "Client Code")) != Trim(client)) {
        RefuseField(CaseSuffix, "No such case.");
        return false;
    }
    TakeCaseOf(Case1);
    caseChosen_ = true;
    return true;
}

// The case on caseTable is chosen: the alternate-identifier list moves to it and shows its identifier. When it
// cannot, the box says so and the field stays empty rather than naming another case.
void TClientCaseLookF::TakeCaseOf(TvxBkTable* caseTable)
{
    CancelRangeWhenSet(AltIDRangeSet, Case2);
    AlternateID->SetText(MoveCaseTable(Case2, caseTable) ? FieldText(Case2, "Alternate ID") : "");
}

bool TClientCaseLookF::MoveCaseTable(TvxBkTable* table, TvxBkTable* to)
{
    try {
        table->GotoCurrent(to);
    } catch (const Exception& e) {
        MessageDlg(CasePositionFailure + "\r\r" + e.Message(), mtError, {mbOK}, 0);
        return false;
    }
    return true;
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
    CancelRangeWhenSet(CaseRangeSet, Case1);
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
    if (!ClientTablesOpen()) OpenClientTables();
    CancelRangeWhenSet(ClientCodeRangeSet, Client1);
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
    ClientCode->SetText(Trim(FieldText(Client1, "Client Code")));
    ClientName->SetText(FieldText(Client1, "LastCommaFirst"));
    caseChosen_ = true;
    return true;
}

// ---- alternate identifier

void TClientCaseLookF::AlternateIDEnter(TObject*)
{
    PrepareAlternateIDList();
}

void TClientCaseLookF::RangeAlternateIDs()
{
    Case2->SetRange({AltIDRangeFrom}, {AltIDRangeTo});
    AltIDRangeSet = true;
}

void TClientCaseLookF::PrepareAlternateIDList()
{
    if (!CaseTablesPrepared()) {
        OpenCaseTables();
        Case1->Open();
    }
    if (Case2->IndexName() != "3") {
        if (AltIDRangeSet) Case2->CancelRange();
        AltIDRangeSet = false;
        Case2->SetIndexName("3");
    }
    if (!AltIDRangeSet) RangeAlternateIDs();
}

void TClientCaseLookF::AlternateIDExit(TObject*)
{
    ValidateAlternateID();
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
    CancelRangeWhenSet(CaseRangeSet, Case1);
    if (!MoveCaseTable(Case1, Case2)) {
        KeepFocusIn(AlternateID);
        return false;
    }
    CaseSuffix->SetText(Trim(FieldText(Case2, "LeftJustCaseSuffix")));
    SelectClientOfCase(AlternateID);
    return true;
}

// ---- flags and the cover edits

void TClientCaseLookF::SetCaseEntryMode(bool value)
{
    caseEntryMode_ = value;
}

void TClientCaseLookF::SetCaseChosen(bool value)
{
    caseChosen_ = value;
}

void TClientCaseLookF::Edit1Click(TObject* Sender)
{
    ExplainCoverEdit(Sender, AlternateID);
}
