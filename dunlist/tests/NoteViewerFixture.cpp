/*
 * Builds each test's fixture data directory and runs the note viewer's forms on it. SetUp writes
 * the clients, cases, notes and options into a per-test folder, then puts the registry and dialog
 * seams in place, then creates the forms once per program and points the data module at the new
 * folder, then runs the main window's start-up again. TearDown undoes this in reverse:
 * command-line seam, tables and their selection flags, database session, seams, folder.
 * NoteFileTexts reads note.qf directly through its own table, apart from the forms' tables, so
 * tests can compare the stored notes with what the forms did.
 */
#include "dunlist/tests/NoteViewerFixture.h"

#include <filesystem>

#include "db/StringField.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/prnoteu.h"
#include "engine/bk/BkSession.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostRecord.h"
#include "vxdata/BtrInfoU.h"

namespace fs = std::filesystem;

namespace {

// The forms live as long as the test program, as they live as long as the program.
void CreateFormsOnce()
{
    // Later tests reuse the forms already made; their data directory is set again by SetUp.
    if (Delinqf) return;
    THostDataDir programDir(ExtractFileDir(ParamStr(0)));
    MakeProgramDirectoryFiles(programDir);
    // The data module comes first and gets its directory before the forms that use it are created.
    Application->CreateForm(DataModule1);
    DataModule1->DataDirectory = DataDirectory;
    Application->CreateForm(Delinqf);
    Application->CreateForm(ClientCaseLookF1);
    Application->CreateForm(PrNotef);
}

// Every table the forms opened is closed, so that the next test starts as the program does.
void CloseTables()
{
    // A list a test left open closes first, unpicked: the next test's first focus change would pick from it.
    for (TvxDBLookupCombo* combo : {ClientCaseLookF1->ClientCode, ClientCaseLookF1->ClientName,
                                    ClientCaseLookF1->CaseSuffix, ClientCaseLookF1->AlternateID})
        if (combo->IsDroppedDown()) combo->CloseUp(false);
    // Only tables owned by these four components are closed; a table owned elsewhere stays as it
    // is.
    for (TComponent* owner : {static_cast<TComponent*>(DataModule1), static_cast<TComponent*>(Delinqf),
                              static_cast<TComponent*>(ClientCaseLookF1), static_cast<TComponent*>(PrNotef)})
        for (Integer i = 0; i < owner->ComponentCount(); ++i)
            if (auto* table = dynamic_cast<TvxBkTable*>(owner->Components(i))) {
                // A table still in an edit or insert state is cancelled first, so a test's
                // unposted change is dropped, not written, by the close.
                if (table->State() != dsInactive && table->State() != dsBrowse) table->Cancel();
                table->Close();
            }
    // These global selection flags would otherwise carry one test's lookup state into the next
    // test's start-up.
    CaseRangeSet = ClientCodeRangeSet = ClientNameRangeSet = AltIDRangeSet = CaseTyped = false;
    TypedCaseSuffix.clear();
    TypeAheadActive = false;
    AfterDelete = false;
    ClientCaseLookF1->SetCaseChosen(false);
}

}  // namespace

std::vector<TFixtureClient> DefaultClients()
{
    return {{"ACME", "Ann", "Acme", "AB", "555-0101"},
            {"BOLT", "Bob", "Bolt", "BC", "555-0202"},
            {"CRANE", "Cid", "Crane", "CD", "555-0303"}};
}

std::vector<TFixtureCase> DefaultCases()
{
    return {{"ACME", "1", "ALT-ACME-1"}, {"ACME", "2", "ALT-ACME-2"}, {"BOLT", "7", "ALT-BOLT-7"}};
}

std::vector<TNoteRow> DefaultNotes()
{
    return {{"ACME", "", "0", "acme client note"},
            {"ACME", "1", "0", "case one first"},
            {"ACME", "1", "1", "case one second"},
            {"BOLT", "7", "0", "bolt seven"}};
}

void MakeNoteViewerFiles(THostDataDir& dir, const std::vector<TFixtureClient>& clients,
                         const std::vector<TFixtureCase>& cases, const std::vector<TNoteRow>& notes,
                         const std::string& caseEntryMode)
{
    AddRows(dir, "yclient.qf", clients, [](THostRecord& record, const TFixtureClient& row) {
        record.Set("Client Code", row.Code).Set("Client First Name", row.First);
        record.Set("Client Last Name", row.Last).Set("CCA", row.CCA).Set("Phone 1", row.Phone);
    });
    AddRows(dir, "ycase.qf", cases, [](THostRecord& record, const TFixtureCase& row) {
        // Left-justified to seven characters: suffix "1" becomes "1" followed by six spaces, and
        // CaseClient joins it with the padded client code.
        const std::string left = Format("%-7s", {row.Suffix}), client = Format("%-7s", {row.Client});
        record.Set("Client Code", row.Client).Set("Case Suffix", Suffix(row.Suffix));
        record.Set("LeftJustCaseSuffix", left).Set("CaseClient", left + client);
        record.Set("RJCaseClient", Suffix(row.Suffix) + client).Set("Alternate ID", row.AlternateID);
        record.SetDecimal("CTD act fees", row.CtdFees).SetDecimal("CTD dir cost", row.CtdCosts);
        record.SetDecimal("CTD fee billings", row.CtdFeeBillings);
    });
    AddRows(dir, "note.qf", notes, [](THostRecord& record, const TNoteRow& row) {
        record.Set("ClientCode", row.Client).Set("CaseSuffix", row.Case);
        record.Set("NoteNumber", row.Number).Set("Note", row.Note);
    });
    // These files are made with no records, so fees, bills and saved cases start empty unless a
    // test's MakeFiles adds some.
    for (const char* file : {"fee.qf", "bill.qf", "hbill.qf", "casesave.qf"}) dir.MakeFile(file);
    dir.MakeFile("Sysop.qc");
    THostRecord options = dir.NewRecord("Sysop.qc");
    options.Set("DateFmt", "M").Set("CaseID", caseEntryMode).Set("UniqueCaseSuffix", "N");
    options.Set("AltIDCap", "Y").Set("ExitRemind", "N");
    dir.Insert("Sysop.qc", options);
}

std::string NoteViewerFolder(unsigned long processId, int test)
{
    return (fs::temp_directory_path() / ("dunlist_forms_" + std::to_string(processId) + "_" + std::to_string(test)))
        .string();
}

void NoteViewerTest::SetUp()
{
    static int counter = 0;
    // The counter gives each test its own folder within a process, so a folder left behind by a
    // failed removal does not clash with the next test's.
    folder_ = NoteViewerFolder(GetCurrentProcessId(), ++counter);
    fs::remove_all(folder_);
    {
        THostDataDir dir(folder_);
        MakeNoteViewerFiles(dir, Clients(), Cases(), Notes(), CaseEntryMode());
        MakeFiles(dir);
    }
    registry_ = std::make_unique<TMachineRegistryOverride>();
    WriteDemoRegistry(folder_);
    dialogs_ = std::make_unique<TScriptedDialogs>();
    ReadProgramLocations();
    CreateFormsOnce();
    frame_ = Delinqf;
    account_ = ClientCaseLookF1;
    // Set on every test, because CreateFormsOnce sets the directory only when it first creates the
    // forms.
    DataModule1->DataDirectory = DataDirectory;
    ProgramParameter = [parameters = Parameters()](Integer index) {
        // Parameters are numbered from 1: with {"ACME", "x"}, index 1 gives "ACME", index 2 gives
        // "x", and index 0 or 3 gives an empty string.
        return index >= 1 && index <= Integer(parameters.size()) ? parameters[index - 1] : std::string();
    };
    StartUp();
}

void NoteViewerTest::StartUp()
{
    // On the first test the frame is shown and activated; after that it stays visible, so its
    // FormShow handler is called directly to run start-up on the new directory.
    if (!frame_->Visible()) {
        frame_->Show();
        ActivateForm(frame_);
    } else {
        frame_->FormShow(frame_);
    }
    PumpMessages();
}

void NoteViewerTest::TearDown()
{
    ProgramParameter = ParamStr;
    // Tables are closed while the session is still active; only then is the session turned off.
    CloseTables();
    BkDefaultSession()->SetActive(false);
    dialogs_.reset();
    registry_.reset();
    // The error code keeps a failed removal from throwing during teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string> NoteFileTexts(const std::string& folder)
{
    TvxBkTable table(nullptr);
    table.SetDatabaseName("VAVUZ");
    table.SetTableName(folder + "\\note.qf;RES:NOTES");
    table.Open();
    // Records come back in index 1's order, which is the key order the tests' expected lists
    // follow.
    table.SetIndexName("1");
    // The bytes as stored, not as the engine would translate them.
    for (const char* name : {"ClientCode", "CaseSuffix", "NoteNumber", "Note"})
        static_cast<TStringField*>(table.FieldByName(name))->SetTransliterate(false);
    std::vector<std::string> records;
    for (table.First(); !table.Eof(); table.Next()) {
        auto field = [&](const char* name) { return Trim(table.FieldByName(name)->AsString()); };
        records.push_back(field("ClientCode") + "|" + field("CaseSuffix") + "|" + field("NoteNumber") + "|" +
                          field("Note"));
    }
    table.Close();
    return records;
}

std::vector<std::string> NoteViewerTest::ShownTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : dialogs_->Shown) texts.push_back(box.Text);
    return texts;
}

std::vector<std::string> NoteViewerTest::Lines() const
{
    std::vector<std::string> lines;
    for (TEdit* edit : account_->NoteEdits) lines.push_back(edit->Text());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void NoteViewerTest::SetLines(const std::vector<std::string>& texts)
{
    // Texts[i] goes to NoteEdits[i]; edits past the given texts keep what they held.
    for (size_t i = 0; i < texts.size(); ++i) account_->NoteEdits[i]->SetText(texts[i]);
}

std::string NoteViewerTest::ShownClient() const
{
    return Trim(account_->ClientCode->Text());
}

std::string NoteViewerTest::ShownCase() const
{
    return Trim(account_->CaseSuffix->Text());
}
