// The main window on fixture files, driven with real keys and clicks: the message hook's rules, the case-entry
// modes, and the maintenance utility started for a missing saved-cases file.
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "dunlist/OVWDatModU.h"
#include "dunlist/tests/NoteViewerFixture.h"
#include "hostdata/tests/FieldTextRoom.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/StringRoutines.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class MainWindow : public NoteViewerTest {
protected:
    void SetUp() override
    {
        timers_ = std::make_unique<TManualTimers>();
        NoteViewerTest::SetUp();
    }
    void TearDown() override
    {
        NoteViewerTest::TearDown();
        timers_.reset();
    }

    // The lookup fields enabled and empty, the focus in the field.
    void ChooseAccountFrom(TWinControl* field)
    {
        account_->EnableTopEdits();
        for (TvxDBLookupCombo* combo : {account_->ClientCode, account_->ClientName, account_->CaseSuffix,
                                        account_->AlternateID})
            combo->SetText("");
        field->SetFocus();
        PumpMessages();
    }

    bool Focused(TWinControl* control) const { return GetFocus() == control->Handle(); }
    std::string Account() const { return ShownClient() + "/" + ShownCase(); }

    std::unique_ptr<TManualTimers> timers_;
};

}  // namespace

// --- The message hook

TEST_F(MainWindow, SpaceInAnEmptyLookupFieldMovesToItsPartner)
{
    ChooseAccountFrom(account_->ClientCode);
    TypeKey(VK_SPACE);
    EXPECT_TRUE(Focused(account_->ClientName));
    TypeKey(VK_SPACE);
    EXPECT_TRUE(Focused(account_->ClientCode));
    account_->AlternateID->SetFocus();
    PumpMessages();
    TypeKey(VK_SPACE);
    EXPECT_TRUE(Focused(account_->CaseSuffix));
    EXPECT_EQ(account_->CaseSuffix->Text(), "");
}

TEST_F(MainWindow, SpaceIsEatenInAnEmptyNoteLineAndTypedInAFilledOne)
{
    TEdit* line = account_->NoteEdits[3];
    line->SetFocus();
    PumpMessages();
    TypeKey(VK_SPACE);
    EXPECT_EQ(line->Text(), "");
    TypeText("a b");
    EXPECT_EQ(line->Text(), "a b");
}

TEST_F(MainWindow, EnterOnExitGoesToTheClientCodeInsteadOfEnding)
{
    account_->ClientCode->SetEnabled(true);
    frame_->ExitBitBtn->SetFocus();
    PumpMessages();
    TypeKey(VK_RETURN);
    EXPECT_TRUE(Focused(account_->ClientCode));
    EXPECT_FALSE(Application->Terminated());
}

// Fault mended: while an account is shown the client code rests, and Enter on Exit ended the program. Help, clicked,
// keeps the focus and Tab takes it on to Exit: Enter there is eaten and the typing goes on in the note line.
TEST_F(MainWindow, EnterOnExitWhileAnAccountIsShownGoesOnInTheNoteLine)
{
    ASSERT_FALSE(account_->ClientCode->Enabled());
    MouseClick(frame_->HelpBitBtn, Point(10, 10));
    TypeKey(VK_TAB);
    ASSERT_TRUE(Focused(frame_->ExitBitBtn));
    TypeKey(VK_RETURN);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(Focused(account_->NoteEdits[1]));
    TypeText("still here");
    EXPECT_EQ(Lines(), (Texts{"acme client note", "still here"}));
}

// Alt with a letter runs the button's action while the button panel is disabled.
TEST_F(MainWindow, AltLettersPressTheButtonsOfADisabledPanel)
{
    frame_->ButtonPanel->SetEnabled(false);
    account_->NoteEdits[0]->SetFocus();
    PumpMessages();
    SetLines({"saved by alt"});
    TypeKey('S', {ssAlt});
    EXPECT_EQ(NoteFile()[0], "ACME||0|saved by alt");
    TypeKey('N', {ssAlt});
    EXPECT_EQ(Account(), "ACME/1");
    TypeKey('P', {ssAlt});
    EXPECT_EQ(Account(), "ACME/");
    TypeKey('H', {ssAlt});
    EXPECT_TRUE(ShownTexts().empty()) << "help does nothing";
    dialogs_->AnswerNextBox(mrCancel);
    TypeKey('L', {ssAlt});
    EXPECT_EQ(ShownTexts(), Texts{"Delete ACME           notes?"}) << "a step gives the case field 7 blanks";
}

// The first character typed into an empty lookup field ranges its list from that character; a numeric-pad digit
// is a digit, and a key that types nothing sets no range.
TEST_F(MainWindow, TheFirstTypedCharacterRangesTheClientList)
{
    ChooseAccountFrom(account_->ClientCode);
    TypeKey('B');
    EXPECT_TRUE(ClientCodeRangeSet);
    EXPECT_EQ(Trim(DataModule1->Client1_->FieldByName("Client Code")->AsString()), "BOLT");
}

TEST_F(MainWindow, TheFirstTypedCharacterRangesTheCaseList)
{
    ChooseAccountFrom(account_->CaseSuffix);
    ASSERT_EQ(DataModule1->Case1_->IndexName(), "5") << "no client: the list of every case";
    TypeKey(VK_F5);
    EXPECT_FALSE(CaseRangeSet) << "F5 types nothing";
    TypeKey(VK_NUMPAD7);
    EXPECT_TRUE(CaseTyped);
    EXPECT_TRUE(CaseRangeSet);
    DataModule1->Case1_->First();
    EXPECT_EQ(Trim(DataModule1->Case1_->FieldByName("LeftJustCaseSuffix")->AsString()), "7");
}

// A click on a row of a drop-down list leaves the field as a Tab does.
TEST_F(MainWindow, AClickInADropDownListTabsOn)
{
    ChooseAccountFrom(account_->ClientCode);
    account_->ClientCode->DropDown();
    PumpMessages();
    TvxPopupGrid* grid = account_->ClientCode->DropDownGrid();
    ASSERT_TRUE(grid->Visible());
    const TRect row = grid->CellRect(0, grid->TitleOffset() + 1);
    MouseClick(grid, TPoint{row.left + 5, (row.top + row.bottom) / 2});
    PumpMessages();
    EXPECT_EQ(ShownClient(), "BOLT");
    EXPECT_EQ(account_->ClientName->Text(), "Bolt, Bob");
    EXPECT_TRUE(Focused(account_->CaseSuffix)) << "the next tab stop of the client-code mode";
}

// --- Case-entry modes

struct TModeCase {
    std::string CaseID;
    std::vector<bool> TabStops;  // ClientCode, ClientName, CaseSuffix, AlternateID
    std::string Marked;          // the marked item's caption, "" for none
    Integer Focused;             // index of the focused field, -1 for none
};

TEST_F(MainWindow, CaseEntryModesGiveTheirTabStopsMarkAndFocus)
{
    const TModeCase cases[] = {{"C", {true, false, true, false}, "Client Code/Case Suffix", 0},
                               {"N", {false, true, true, false}, "Client Name/CaseSuffix", 1},
                               {"S", {false, false, true, true}, "Case Suffix only", 2},
                               {"A", {false, false, false, true}, "Alternate Identifier", 3},
                               {"X", {false, false, false, false}, "", -1}};
    TvxDBLookupCombo* fields[] = {account_->ClientCode, account_->ClientName, account_->CaseSuffix,
                                  account_->AlternateID};
    TMenuItem* items[] = {frame_->ClientCodeCaseSuffix1, frame_->ClientNameCaseSuffix1, frame_->CaseSuffixOnly1,
                          frame_->AlternateIdentifier1};
    for (const TModeCase& mode : cases) {
        SCOPED_TRACE(mode.CaseID);
        for (TvxDBLookupCombo* field : fields) field->SetTabStop(false);
        for (TMenuItem* item : items) item->SetChecked(false);
        account_->NoteEdits[0]->SetFocus();
        PumpMessages();
        account_->EnableTopEdits();
        CaseID = mode.CaseID;
        frame_->ApplyCaseEntryMode();
        frame_->FocusFirstCaseField();
        PumpMessages();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fields[i]->TabStop(), mode.TabStops[i]) << i;
            EXPECT_EQ(Focused(fields[i]), mode.Focused == i) << i;
        }
        std::string marked;
        for (TMenuItem* item : items)
            if (item->Checked()) marked += item->Caption();
        EXPECT_EQ(marked, mode.Marked);
    }
}

TEST_F(MainWindow, ChoosingCaseSuffixOnlyClearsTheFieldsAndMovesTheTabStops)
{
    account_->EnableTopEdits();
    account_->CaseSuffix->SetText("1");
    frame_->CaseSuffixOnly1->Click();
    EXPECT_EQ(CaseID, "S");
    EXPECT_EQ(account_->ClientCode->Text(), "");
    EXPECT_EQ(account_->CaseSuffix->Text(), "");
    EXPECT_TRUE(account_->CaseSuffix->TabStop());
    EXPECT_TRUE(account_->AlternateID->TabStop());
    EXPECT_FALSE(account_->ClientCode->TabStop());
    EXPECT_TRUE(frame_->CaseSuffixOnly1->Checked());
    EXPECT_FALSE(frame_->ClientCodeCaseSuffix1->Checked());
}

TEST_F(MainWindow, ExitWithChangedLinesAsksAndCancelStillCloses)
{
    SetLines({"unsaved"});
    dialogs_->AnswerNextBox(mrCancel);
    bool closed = false;
    const TCloseQueryEvent formsQuery = frame_->OnCloseQuery;
    frame_->OnCloseQuery = [&](TObject* sender, bool& canClose) {
        formsQuery(sender, canClose);
        closed = canClose;
        canClose = false;  // the test program goes on
    };
    frame_->ExitBitBtnClick(frame_);
    frame_->OnCloseQuery = formsQuery;
    EXPECT_EQ(ShownTexts(), Texts{"Save changes to ACME    notes?"});
    EXPECT_TRUE(closed);
    EXPECT_EQ(NoteFile()[0], "ACME||0|acme client note");
}

// --- The button column and the account form's actions

// Save, Next, Prior and Delete carry a normal and a disabled image, 16 pixels each.
TEST_F(MainWindow, TheNoteButtonsHaveTwoStateGlyphs)
{
    for (TBitBtn* button : {frame_->SaveBitBtn, frame_->NextBitBtn, frame_->PriorBitBtn, frame_->DeleteBitBtn}) {
        EXPECT_EQ(button->NumGlyphs(), 2) << button->Name();
        EXPECT_EQ(button->Glyph()->Width(), 32) << button->Name();
        EXPECT_EQ(button->Glyph()->Height(), 16) << button->Name();
        // The disabled image is grey where the normal one is coloured.
        TCanvas* canvas = button->Glyph()->Canvas();
        EXPECT_EQ(canvas->Pixels(16 + 7, 8), TColor(0x808080)) << button->Name();
        EXPECT_NE(canvas->Pixels(7, 8), TColor(0x808080)) << button->Name();
    }
    EXPECT_TRUE(frame_->ExitBitBtn->Glyph()->Empty());
    ASSERT_NE(frame_->ImageList1, nullptr);
    EXPECT_TRUE(frame_->ButtonPanel->Enabled());
    EXPECT_TRUE(SaveWindowToPng(frame_->Handle(), "dunlist_main_window.png"));
    account_->EnableTopEdits();
    PumpMessages();
    EXPECT_FALSE(frame_->ButtonPanel->Enabled());
    EXPECT_TRUE(SaveWindowToPng(frame_->Handle(), "dunlist_main_window_disabled.png"));
}

// The account form is a frameless MDI child, and the MDI area shows no scroll bars.
TEST_F(MainWindow, TheAccountFormHasNoCaptionOrFrameAndTheAreaNoScrollBars)
{
    const LONG style = GetWindowLongA(account_->Handle(), GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongA(frame_->ClientHandle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

// Fault mended: the case suffix's text area held six of the seven characters of a code.
TEST_F(MainWindow, TheCaseFieldsShowSevenCharacters)
{
    account_->EnableTopEdits();
    for (TvxDBLookupCombo* field : {account_->ClientCode, account_->CaseSuffix}) ExpectSevenCharactersShown(field);
    EXPECT_TRUE(SaveWindowToPng(frame_->Handle(), "dunlist_case_fields.png"));
}

// Faults mended: the main window stood 58 pixels right of the desktop's centre (placed before its show handler gave
// it its width), and "CCA:" showed as "CCA" (labels kept the width of their form file, measured in another font).
TEST_F(MainWindow, TheMainWindowIsCentredAndTheLabelsShowTheirWholeCaption)
{
    EXPECT_NEAR(frame_->Left() + frame_->Width() / 2, Screen->Width() / 2, 1);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(account_->Ccacap->Font());
    EXPECT_GE(account_->Ccacap->Width(), measure.Canvas()->TextWidth("CCA:"));
    EXPECT_TRUE(SaveWindowToPng(frame_->Handle(), "dunlist_centred_main_window.png"));
}

TEST_F(MainWindow, TheActionsLeaveEveryActionToItsOwnHandler)
{
    ASSERT_EQ(account_->ActionList1->ActionCount(), 4);
    EXPECT_EQ(account_->HideEdits->Category(), "Visibility");
    EXPECT_EQ(account_->ShowEdits->Category(), "Visibility");
    account_->HideEdits->Execute();
    EXPECT_FALSE(account_->EditsShown);
    account_->ShowEdits->Execute();
    EXPECT_TRUE(account_->EditsShown);
    account_->EditsShown = false;
}

// --- The lookup fields

class LookupFields : public MainWindow {
protected:
    std::vector<TFixtureCase> Cases() const override
    {
        return {{"ACME", "1", "ALT-ACME-1"}, {"BOLT", "123", "ALT-BOLT-123"}};
    }
};

TEST_F(LookupFields, AClientCodeOnFileIsAccepted)
{
    ChooseAccountFrom(account_->ClientCode);
    TypeText("BOLT");
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_EQ(account_->ClientName->Text(), "Bolt, Bob");
}

TEST_F(LookupFields, AnUnknownClientCodeIsRefused)
{
    ChooseAccountFrom(account_->ClientCode);
    account_->ClientCode->SetText("BOX");
    account_->ClientCode->SetModified(true);
    EXPECT_FALSE(account_->ValidateClientCode());
    EXPECT_EQ(ShownTexts(), Texts{"No such client."});
    EXPECT_TRUE(Focused(account_->ClientCode));
}

// With a client the case suffix is searched left-justified on the client's list; leaving it shows the case.
TEST_F(LookupFields, ACaseOfTheClientIsChosenAndShown)
{
    ChooseAccountFrom(account_->ClientCode);
    TypeText("ACME");
    TypeKey(VK_TAB);
    PumpMessages();
    ASSERT_TRUE(Focused(account_->CaseSuffix));
    EXPECT_EQ(DataModule1->Case1_->IndexName(), "4");
    TypeText("1");
    account_->CaseSuffix->CloseUp(false);
    EXPECT_TRUE(account_->ValidateCaseSuffix());
    EXPECT_EQ(account_->AlternateID->Text(), "ALT-ACME-1");
    EXPECT_TRUE(account_->CaseChosen());
    account_->CaseSuffixCloseUp(account_->CaseSuffix, nullptr, nullptr, false);
    EXPECT_EQ(Account(), "ACME/1");
    EXPECT_EQ(Lines(), (Texts{"case one first", "case one second"}));
}

// A case taken from the opened list with Down and Enter is shown, its suffix's first character in sight.
TEST_F(LookupFields, ACaseTakenFromTheListShowsItsSuffix)
{
    ChooseAccountFrom(account_->ClientCode);
    TypeText("ACME");
    TypeKey(VK_TAB);
    PumpMessages();
    ASSERT_TRUE(Focused(account_->CaseSuffix));
    account_->CaseSuffix->DropDown();
    PumpMessages();
    TypeKey(VK_DOWN);
    TypeKey(VK_RETURN);
    PumpMessages();
    ASSERT_EQ(Account(), "ACME/1");

    const HWND edit = account_->CaseSuffix->Handle();
    RECT room{};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    const int x = short(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 0, 0)));
    EXPECT_GE(x, room.left);
    EXPECT_LT(x, room.right - 4);
}

// Without a client, typed suffix characters are completed from the list of every case at the timer's tick.
TEST_F(LookupFields, TypedSuffixCharactersAreCompletedAtTheTimersTick)
{
    ChooseAccountFrom(account_->CaseSuffix);
    ASSERT_TRUE(account_->Timer1->Enabled());
    account_->CaseSuffix->DropDown();
    PumpMessages();
    TypeText("12");
    EXPECT_EQ(TypedCaseSuffix, "12");
    timers_->Advance(1000);
    PumpMessages();
    EXPECT_EQ(Trim(account_->CaseSuffix->Text()), "123");
    EXPECT_EQ(account_->CaseSuffix->SelStart(), 2);
    EXPECT_GE(account_->CaseSuffix->SelLength(), 1) << "the completed rest is selected";
}

TEST_F(LookupFields, AnUnknownAlternateIdentifierIsRefused)
{
    ChooseAccountFrom(account_->AlternateID);
    account_->AlternateID->SetText("NOPE");
    account_->AlternateID->SetModified(true);
    EXPECT_FALSE(account_->ValidateAlternateID());
    EXPECT_EQ(ShownTexts(), Texts{"No such Alternate Identifier.  Please select from the list."});
}

// --- The system options

class SystemOptionsOfAnotherLayout : public MainWindow {
protected:
    void StartUp() override
    {
        ASSERT_TRUE(CopyFileA(Path("yclient.qf").c_str(), Path("Sysop.qc").c_str(), FALSE));
        for (std::string* option : {&CaseID, &DateFmt, &AltIDCap}) option->clear();  // as in a fresh process
        MainWindow::StartUp();
    }
};

// A file of other records under the options' name is refused, not read as options.
TEST_F(SystemOptionsOfAnotherLayout, IsRefusedAndTheProgramGoesOnWithoutOptions)
{
    EXPECT_EQ(ShownTexts(), Texts{"Unable to read Sysop.qc"});
    EXPECT_EQ(CaseID, "");
    EXPECT_EQ(DateFmt, "");
    EXPECT_EQ(AltIDCap, "");
}

// --- The saved-cases file

class WithoutCaseSave : public MainWindow {
protected:
    void MakeFiles(THostDataDir&) override { fs::remove(Path("casesave.qf")); }
    void StartUp() override
    {
        processes_ = std::make_unique<TScriptedProcesses>();
        if (failStart_) processes_->FailNextStart(2);
        MainWindow::StartUp();
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        processes_.reset();
    }

    std::unique_ptr<TScriptedProcesses> processes_;
    bool failStart_ = false;
};

// The utility runs in the data directory, with the description named by its full path.
TEST_F(WithoutCaseSave, TheMaintenanceUtilityMakesItInTheDataDirectory)
{
    ASSERT_EQ(processes_->Requests.size(), 1u);
    const auto& start = processes_->Requests[0];
    EXPECT_EQ(start.Kind, "CreateProcess");
    const std::string program = ExtractFileDir(ParamStr(0));
    auto word = [](const std::string& path) {
        return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
    };
    EXPECT_EQ(start.CommandLine,
              word(program + "\\Butil.exe") + " -create casesave.qf " + word(program + "\\ycase.des"));
    EXPECT_EQ(start.CurrentDirectory, folder_);
    EXPECT_EQ(start.ShowWindow, SW_HIDE);
    EXPECT_TRUE(ShownTexts().empty());
}

class WithoutCaseSaveFailingStart : public WithoutCaseSave {
protected:
    void SetUp() override
    {
        failStart_ = true;
        WithoutCaseSave::SetUp();
    }
};

TEST_F(WithoutCaseSaveFailingStart, AFailedStartWarns)
{
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, "Unable to create file CASESAVE.QF.\r\rPlease call KDV, Inc. for assistance.");
    EXPECT_EQ(dialogs_->Shown[0].Type, mtWarning);
    EXPECT_EQ(Account(), "ACME/") << "the program goes on";
}

// The real utility beside the test program makes an empty file of the case layout.
TEST_F(WithoutCaseSave, TheRealUtilityCreatesAnEmptyCaseFile)
{
    processes_.reset();
    account_->OpenCaseTables();
    ASSERT_TRUE(PumpUntil([&] { return FileExists(Path("casesave.qf")); }, 20000));
    Sleep(500);
    TvxBkTable saved(nullptr);
    saved.SetDatabaseName("VAVUZ");
    saved.SetTableName(Path("casesave.qf;RES:YCASE"));
    saved.Open();
    saved.SetIndexName("4");
    EXPECT_TRUE(saved.IsEmpty());
    saved.Close();
}

// Last in the program: the program is ended (which stays so for the rest of the test program). The program
// directory is a folder of the test's with only some of the files.
class ProgramEnd : public WithoutCaseSave {
protected:
    void TearDown() override
    {
        ProgramDirectory = ExtractFileDir(ParamStr(0));
        std::error_code ignored;
        fs::remove_all(programFolder_, ignored);
        WithoutCaseSave::TearDown();
    }

    // The case tables opened again with a program directory holding only the file named.
    void OpenCaseTablesWithOnly(const std::string& file)
    {
        programFolder_ = folder_ + "_program";
        fs::create_directories(programFolder_);
        fs::copy_file(ExtractFileDir(ParamStr(0)) + "\\" + file, programFolder_ + "\\" + file);
        ProgramDirectory = programFolder_;
        processes_->Requests.clear();
        dialogs_->Shown.clear();
        account_->OpenCaseTables();
    }

    std::string programFolder_;
};

TEST_F(ProgramEnd, AMissingDescriptionEndsTheProgram)
{
    OpenCaseTablesWithOnly("Butil.exe");
    EXPECT_TRUE(processes_->Requests.empty());
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, MissingFileText("ycase.des"));
    EXPECT_EQ(dialogs_->Shown[0].Type, mtError);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ProgramEnd, AMissingUtilityEndsTheProgram)
{
    OpenCaseTablesWithOnly("ycase.des");
    EXPECT_TRUE(processes_->Requests.empty());
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, "Your BUTIL.EXE program is missing.\rOrdavane Windows needs this\rprogram to "
                                       "operate correctly.\r\rThe application will terminate.\rPlease contact KDV, "
                                       "Inc. for assistance.");
    EXPECT_TRUE(Application->Terminated());
}
