// The account form on fixture host files with "today" fixed at 30 June 2026, in an MDI frame as the program shows
// it: read from its form file, driven with real keys and mouse, its note dialogs and boxes answered by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "NotesFixture.h"
#include "duntrack/AccountStatus.h"
#include "duntrack/AddNoteU.h"
#include "duntrack/ClientCaseLookU.h"
#include "duntrack/EdtNoteU.h"
#include "engine/btrieve/BtrWObj.h"
#include "hostdata/AccountNoteMerge.h"
#include "hostdata/tests/FileOpenCounter.h"
#include "hostdata/tests/ImportReplaced.h"
#include "hostdata/tests/Invalidations.h"
#include "hostdata/tests/SecondProcess.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/StringRoutines.h"
#include "rtl/ThrownExceptions.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoData.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestSeams.h"
#include "vcl/tests/MessageCounter.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

namespace {

namespace fs = std::filesystem;

const std::string S1 = Suffix("1"), S2 = Suffix("2");
const std::string NoMoreAccounts = "No more delinquent account records in this direction.";

// The text "%15n" gives: right-justified in 15.
std::string Shown(const std::string& amount) { return std::string(15 - amount.size(), ' ') + amount; }

// The MDI frame the account form lives in, made once: the application's main form.
class TFrameForm : public TForm {
    DUN_CLASS(TFrameForm, TForm)
public:
    explicit TFrameForm(TComponent* owner) : TForm(owner)
    {
        SetFormStyle(fsMDIForm);
        SetBounds(0, 0, 1100, 600);
    }
};

TCustomForm* Frame()
{
    static TCustomForm* frame = [] {
        auto* form = Application->CreateForm<TFrameForm>();
        form->Show();
        return form;
    }();
    return frame;
}

std::vector<TNoteRow> Notes(const std::string& client, const std::string& suffix, Integer count)
{
    std::vector<TNoteRow> rows;
    for (Integer i = 0; i < count; ++i)
        rows.push_back({client, suffix, NoteSequence[size_t(i)], client + " note " + IntToStr(i + 1)});
    return rows;
}

// How often this program's own code reads the keyboard's state and makes a font while the counter lives: each read is
// a request of the window system, each font is realized anew as it is selected.
class TSystemCalls {
public:
    TSystemCalls()
        : keyState_("user32.dll", "GetKeyState", reinterpret_cast<const void*>(&KeyState)),
          keyboardState_("user32.dll", "GetKeyboardState", reinterpret_cast<const void*>(&KeyboardState)),
          font_("gdi32.dll", "CreateFontA", reinterpret_cast<const void*>(&Font))
    {
        counts_.clear();
        originalKeyState_ = keyState_.Original<decltype(originalKeyState_)>();
        originalKeyboardState_ = keyboardState_.Original<decltype(originalKeyboardState_)>();
        originalFont_ = font_.Original<decltype(originalFont_)>();
    }
    // By kind: "keyboard reads", "fonts made".
    std::map<std::string, Integer> Counts() const { return counts_; }

private:
    static SHORT WINAPI KeyState(int key)
    {
        ++counts_["keyboard reads"];
        return originalKeyState_(key);
    }
    static BOOL WINAPI KeyboardState(PBYTE keys)
    {
        ++counts_["keyboard reads"];
        return originalKeyboardState_(keys);
    }
    static HFONT WINAPI Font(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charset, DWORD precision, DWORD clip,
                             DWORD quality, DWORD pitch, LPCSTR face)
    {
        ++counts_["fonts made"];
        return originalFont_(height, width, escapement, orientation, weight, italic, underline, strikeOut, charset,
                             precision, clip, quality, pitch, face);
    }

    static inline std::map<std::string, Integer> counts_;
    static inline SHORT(WINAPI* originalKeyState_)(int) = nullptr;
    static inline BOOL(WINAPI* originalKeyboardState_)(PBYTE) = nullptr;
    static inline HFONT(WINAPI* originalFont_)(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                              DWORD, DWORD, LPCSTR) = nullptr;
    TImportReplaced keyState_, keyboardState_, font_;
};

class AccountForm : public NotesTest {
protected:
    void MakeFiles(THostDataDir& dir) override
    {
        AddRows(dir, "yclient.qf", std::vector<std::vector<std::string>>{{"ACME", "Ann", "Acme", "JD", "555-0101"},
                                                                         {"BIG", "Bea", "Big", "MK", "555-0202"},
                                                                         {"CARL", "Cy", "Carl", "", ""},
                                                                         {"MRK", "Mo", "Marker", "", ""},
                                                                         {"NEW", "Nat", "New", "", ""},
                                                                         {"SMALL", "Sy", "Small", "", ""}},
                [](THostRecord& record, const std::vector<std::string>& row) {
                    record.Set("Client Code", row[0]).Set("Client First Name", row[1]);
                    record.Set("Client Last Name", row[2]).Set("CCA", row[3]).Set("Phone 1", row[4]);
                    record.Set("Unassigned", "000000");
                });
        AddCaseRows(dir, {{"ACME", "1", {{"CTD act fees", 1000}, {"CTD fee payments", -300}}, "ACME-GEN"},
                          {"ACME", "2", {{"CTD act fees", 10}}, "ACME-LEASE"}});
        AddFees(dir, "fee.qf", {{"ACME", S1, "F", "", DaysAgo(3), 0, 0, 0, 100},
                                {"ACME", S1, "C", "D", DaysAgo(3), 0, 0, 0, 30}});
        AddBills(dir, "bill.qf", {{"ACME", S1, "B", DaysAgo(40), "", "00000001", {200}},
                                  {"ACME", S1, "P", DaysAgo(20), "", "00000001", {-50}},
                                  {"BIG", S1, "B", DaysAgo(10), "", "00000002", {1000}},
                                  {"SMALL", S1, "B", DaysAgo(10), "", "00000003", {100}}});
        AddBills(dir, "hbill.qf", {});
        std::vector<TNoteRow> notes = Notes("ACME", "1", 5);
        for (const auto& more : {Notes("BIG", "", 1), Notes("CARL", "", 10), Notes("SMALL", "", 1)})
            notes.insert(notes.end(), more.begin(), more.end());
        notes.push_back({"MRK", "", ' ', ""});
        AddNoteRows(dir, notes);
    }

    void SetUp() override
    {
        Case1RangeValues = {};
        CaseRangeSet = AltIDRangeSet = ClientListNeedsRefresh = NameListNeedsRefresh = false;
        TypeAheadBuffer.clear();
        TypeAheadActive = false;
        CaseKeyState = 0;
        NumericOrder = HideInactiveClients = HideClosedCases = false;
        StartUpInProgress = false;
        PassedValuesPending = true;
        EntryMode = "C";
        NotesTest::SetUp();
        DM = dm_;
        {
            THostDataDir programDir(ExtractFileDir(ParamStr(0)));
            MakeProgramDirectoryFiles(programDir);
        }
        timers_ = std::make_unique<TManualTimers>();
        Frame();
        AddNoteF = CreateObject<TAddNoteF>(nullptr);
        EdtNoteF = CreateObject<TEdtNoteF>(nullptr);
        form_ = CreateObject<TClientCaseLookF1>(nullptr);
        // The main window's start-up in entry mode "C".
        form_->ResetAccount(true);
        form_->ClientCode->SetTabStop(true);
        form_->CaseSuffix->SetTabStop(true);
        ActivateForm(Frame());
        PumpMessages();
    }

    void TearDown() override
    {
        form_->Free();
        delete AddNoteF;
        delete EdtNoteF;
        AddNoteF = nullptr;
        EdtNoteF = nullptr;
        timers_.reset();
        DM = nullptr;
        NotesTest::TearDown();
    }

    // Names the account in the fields as a person does: types the client code and leaves it with Tab, then the
    // case suffix when one is given.
    void Browse(const std::string& client, const std::string& suffix = "")
    {
        form_->ClientCode->SetFocus();
        PumpMessages();
        form_->ClientCode->SelectAll();
        TypeText(client);
        TypeKey(VK_TAB);
        PumpMessages();
        if (!suffix.empty()) TypeCase(suffix);
    }

    // Clicks Next, then Prior, each with its messages handled.
    void StepNextAndBack()
    {
        ClickControl(form_->NextBitBtn);
        PumpMessages();
        ClickControl(form_->PriorBitBtn);
        PumpMessages();
    }

    // Types a case of the client into the case suffix and leaves it with Tab.
    void TypeCase(const std::string& suffix)
    {
        form_->CaseSuffix->SetFocus();
        PumpMessages();
        form_->CaseSuffix->SelectAll();
        TypeText(suffix);
        TypeKey(VK_TAB);
        PumpMessages();
    }

    std::vector<std::string> GridRows() const
    {
        std::vector<std::string> rows;
        for (Integer row = 0; row < MaxNotes; ++row) {
            const std::string text = Trim(form_->StringGrid1->Cells(0, row));
            if (!text.empty()) rows.push_back(text);
        }
        return rows;
    }

    std::string Shown(TLabel* label) const { return label->Caption(); }

    std::unique_ptr<TManualTimers> timers_;
    TClientCaseLookF1* form_ = nullptr;
};

TEST_F(AccountForm, IsReadFromItsFileAndScaledOnItsFirstShowing)
{
    EXPECT_EQ(form_->Tag(), 100);
    EXPECT_EQ(form_->FormStyle(), fsMDIChild);
    EXPECT_EQ(form_->Label18->Caption(), "Total A/R");
    EXPECT_EQ(form_->ExitBitBtn->Caption(), "E&xit");
    EXPECT_EQ(form_->EditMinAR->Text(), "0");
    EXPECT_EQ(form_->StringGrid1->RowCount(), MaxNotes);
    EXPECT_EQ(form_->StringGrid1->ColCount(), 1);
    EXPECT_EQ(form_->CaseSuffix->DropDownWidth(), 0);
    EXPECT_EQ(form_->ClientName->Font()->Color(), clNavy);
    // The grid's top in the file is 203; the form is 765 wide, scaled, less 55.
    EXPECT_EQ(form_->StringGrid1->Top(), MulDiv(203, 133, 100));
    EXPECT_NEAR(form_->Width(), MulDiv(765, 133, 100) - 55, 4);
    EXPECT_EQ(form_->StringGrid1->Left(), 5);
    EXPECT_EQ(form_->StringGrid1->Width(), MulDiv(720, 133, 100) - MulDiv(5, 133, 100) - 40);
    EXPECT_EQ(form_->StringGrid1->DefaultColWidth(), form_->StringGrid1->Width() - 10);
    // The Edit button keeps its own size, one point and 3 pixels larger, at the grid's top right.
    EXPECT_EQ(form_->ButtonEdit->Height(), 18 + 3);
    EXPECT_EQ(form_->ButtonEdit->Left(), form_->StringGrid1->Width() - form_->ButtonEdit->Width() - 16);
    // The account list: every account with a note "0", sorted; the marker-only account is not in it.
    EXPECT_EQ(form_->Notes()->AccountList(),
              (std::vector<std::string>{AccountKey("ACME", "1"), AccountKey("BIG", ""), AccountKey("CARL", ""),
                                        AccountKey("SMALL", "")}));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

TEST_F(AccountForm, ACaseShowsTheComputedFiguresAndItsNotes)
{
    EXPECT_FALSE(form_->CCA->Visible());
    Browse("ACME", "1");
    EXPECT_TRUE(dialogs_->Shown.empty());
    // Fees not yet invoiced; invoice 1 is 40 days old, 200 billed less 50 paid.
    EXPECT_EQ(Shown(form_->WIPFees), ::Shown("100.00"));
    EXPECT_EQ(Shown(form_->WIPCosts), ::Shown("30.00"));
    EXPECT_EQ(Shown(form_->LessThirty), ::Shown("0.00"));
    EXPECT_EQ(Shown(form_->ThirtyOneSixty), ::Shown("150.00"));
    EXPECT_EQ(Shown(form_->MoreThanOneTwenty), ::Shown("0.00"));
    EXPECT_EQ(Shown(form_->TotalAR), ::Shown("150.00"));
    EXPECT_EQ(Shown(form_->CTDFeeDollars), ::Shown("1,000.00"));
    EXPECT_EQ(Shown(form_->CTDFeePayments), ::Shown("300.00"));
    EXPECT_EQ(Shown(form_->LabelPmtAmt), "50.00");
    EXPECT_EQ(Shown(form_->LabelPmtDate), "06/10/2026");
    EXPECT_EQ(Shown(form_->LabelNumCases), "");
    // The figures are the window-free computation's.
    const TAccountStatusTexts texts = AccountStatusTexts(TAccountStatusReader(dm_, folder_).Read("ACME", "1"), true);
    EXPECT_EQ(Shown(form_->SixtyOneNinety), texts.Buckets[2]);
    EXPECT_EQ(Shown(form_->CTDCostBillings), texts.CTDCostBillings);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"ACME note 1", "ACME note 2", "ACME note 3", "ACME note 4",
                                                    "ACME note 5"}));
    // More notes than the rows in view: the first note is in sight and current.
    EXPECT_EQ(form_->StringGrid1->TopRow(), 0);
    EXPECT_EQ(form_->StringGrid1->Row(), 0);
    // The client's texts follow the client list.
    EXPECT_TRUE(form_->CCA->Visible());
    EXPECT_EQ(form_->CCA->Caption(), "JD");
    EXPECT_EQ(form_->Phone->Caption(), "555-0101");
    EXPECT_TRUE(form_->EditsShown());
    EXPECT_TRUE(form_->CaseChosen());
    EXPECT_TRUE(SaveWindowToPng(Frame()->Handle(), "duntrack-account.png"));

    // The whole client: both cases, with their count.
    form_->ResetAccount(true);
    Browse("BIG");
    EXPECT_EQ(form_->CCA->Caption(), "MK");
    EXPECT_EQ(Shown(form_->LessThirty), ::Shown("1,000.00"));
    EXPECT_EQ(Shown(form_->LabelNumCases), "Number of Cases:  0");
    Browse("ACME");
    EXPECT_EQ(Shown(form_->LabelNumCases), "Number of Cases:  2");
    EXPECT_EQ(Shown(form_->CTDFeeDollars), ::Shown("1,010.00"));
    EXPECT_TRUE(GridRows().empty());
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// Fault mended: after a browse another case of the client kept the first case's alternate identifier.
TEST_F(AccountForm, AnotherCaseOfTheClientShowsItsOwnAlternateIdentifier)
{
    Browse("ACME", "1");
    EXPECT_EQ(Trim(form_->AlternateID->Text()), "ACME-GEN");
    TypeCase("2");
    EXPECT_EQ(Shown(form_->CTDFeeDollars), ::Shown("10.00"));
    EXPECT_EQ(Trim(form_->AlternateID->Text()), "ACME-LEASE");
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// Message dialogs shown for real, each answered by a click on its OK button from inside its modal loop; their texts
// are kept. A box that the click does not close is cancelled, so no test waits on it.
class TClickedBoxes : public TScriptedDialogs {
public:
    std::vector<std::string> Texts;

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer x,
                            Integer y) override
    {
        AnswerNextModalForm([this](TCustomForm* box) {
            Texts.push_back(static_cast<TLabel*>(box->FindComponent("Message"))->Caption());
            auto* ok = static_cast<TControl*>(box->FindComponent("OK"));
            MouseClick(ok, Point(ok->Width() / 2, ok->Height() / 2));
            if (box->ModalResult() == mrNone) box->SetModalResult(mrCancel);
        });
        return TDialogService::MessageDlg(text, type, buttons, x, y);
    }
};

// Fault mended: when the alternate-identifier list could not move to the case (its cursor kept the range of the
// case shown before, which does not hold the case chosen now), it was moved outside its range without a word.
TEST_F(AccountForm, ACaseTheAlternateIdentifierListCannotReachIsReportedAndLeftEmpty)
{
    Browse("ACME", "1");
    form_->CaseSuffix->SetFocus();
    PumpMessages();
    AltIDRangeSet = false;  // the list keeps case 1's range: case 2 is not in it
    TClickedBoxes boxes;
    TypeCase("2");
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0].find("An error was encountered while attempting to obtain a record position in the case "
                                  "file."),
              0u)
        << boxes.Texts[0];
    EXPECT_EQ(Trim(form_->AlternateID->Text()), "");
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// Fault mended: the browse of a block that cannot be read leaves its labels empty, never the last account's.
TEST_F(AccountForm, ABlockThatCannotBeReadIsClearedNotLeftFromTheLastAccount)
{
    Browse("ACME", "1");
    ASSERT_EQ(Shown(form_->TotalAR), ::Shown("150.00"));
    ASSERT_TRUE(fs::remove(Path("bill.qf")));
    Browse("BIG");
    EXPECT_FALSE(dialogs_->Shown.empty());
    EXPECT_EQ(Shown(form_->TotalAR), "");
    EXPECT_EQ(Shown(form_->ThirtyOneSixty), "");
    EXPECT_EQ(Shown(form_->LabelPmtAmt), "");
    EXPECT_EQ(Shown(form_->WIPFees), ::Shown("0.00")) << "the fee file was read";
}

// The account's files stay open from one browse to the next: a fee file deleted or put in the place of the one read
// before is met as a file opened afresh would be, never read through the one kept open.
TEST_F(AccountForm, AFeeFileDeletedOrReplacedSinceTheLastBrowseIsNotReadThroughTheOneKeptOpen)
{
    const struct {
        const char* Change;
        std::string BigFees;
        size_t Boxes;
    } cases[] = {{"replaced", ::Shown("70.00"), 0}, {"deleted", "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        Browse("ACME", "1");
        ASSERT_EQ(Shown(form_->WIPFees), ::Shown("100.00"));
        const size_t boxes = dialogs_->Shown.size();
        if (c.Boxes == 0) {
            {
                THostDataDir other(Path("other"));
                AddFees(other, "fee.qf", {{"ACME", S1, "F", "", DaysAgo(3), 0, 0, 0, 100},
                                          {"BIG", S1, "F", "", DaysAgo(3), 0, 0, 0, 70}});
            }
            // Moved aside, as a file open elsewhere can be, and the new one put in its place.
            ASSERT_TRUE(MoveFileExA(Path("fee.qf").c_str(), Path("fee.old").c_str(), 0)) << GetLastError();
            ASSERT_TRUE(MoveFileExA(Path("other\\fee.qf").c_str(), Path("fee.qf").c_str(), 0)) << GetLastError();
        } else {
            ASSERT_TRUE(fs::remove(Path("fee.qf")));
        }
        Browse("BIG");
        EXPECT_EQ(Shown(form_->WIPFees), c.BigFees);
        EXPECT_EQ(dialogs_->Shown.size() - boxes, c.Boxes);
        EXPECT_EQ(Shown(form_->TotalAR), ::Shown("1,000.00")) << "the bill file was read";
    }
}

// Next clicked in the case field of the account shown: the field's exit does not read that account again on the
// way to the next (each read of the deleted bill file says so in a box).
TEST_F(AccountForm, NextFromTheCaseFieldReadsOnlyTheAccountItGoesTo)
{
    Browse("ACME", "1");
    form_->CaseSuffix->SetFocus();
    PumpMessages();
    ASSERT_TRUE(fs::remove(Path("bill.qf")));
    MouseClick(form_->NextBitBtn, Point(10, 10));
    PumpMessages();
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    ASSERT_EQ(dialogs_->Shown.size(), 1u) << "BIG's receivables, which cannot be read";
    EXPECT_EQ(Shown(form_->TotalAR), "");
}

// A step reads each of the account's files through one open, whichever spelling of its name a read asks for, and
// the field it leaves (the alternate identifier after a case is browsed) does not read the shown account again.
TEST_F(AccountForm, AStepOpensEachOfTheAccountsFilesOnce)
{
    using TOpens = std::map<std::string, Integer>;
    const struct {
        std::string Client, Suffix;
        TBitBtn* Button;
        std::string Reached, TotalAR;
        TOpens Opens;
    } cases[] = {
        {"ACME", "1", form_->NextBitBtn, "BIG", ::Shown("1,000.00"), {{"bill.qf;res:bills", 1}, {"fee.qf;res:fees", 1}}},
        {"BIG", "", form_->PriorBitBtn, "ACME", ::Shown("150.00"),
         {{"bill.qf;res:bills", 1}, {"fee.qf;res:fees", 1}, {"hbill.qf;res:bills", 1}}},
    };
    std::vector<TvxBkTable*> tables;
    for (Integer i = 0; i < dm_->ComponentCount(); ++i)
        if (auto* table = dynamic_cast<TvxBkTable*>(dm_->Components(i))) tables.push_back(table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Client);
        Browse(c.Client, c.Suffix);
        TOpens opens;
        for (TvxBkTable* table : tables)
            table->AfterOpen = [&opens](TDataSet* dataSet) {
                const std::string name = static_cast<TvxBkTable*>(dataSet)->TableName();
                ++opens[LowerCase(name.substr(name.find_last_of('\\') + 1))];
            };
        ClickControl(c.Button);
        PumpMessages();
        for (TvxBkTable* table : tables) table->AfterOpen = nullptr;
        ASSERT_EQ(Trim(form_->ClientCode->Text()), c.Reached);
        EXPECT_EQ(Shown(form_->TotalAR), c.TotalAR);
        // The case file is the case list's as well as the figures'.
        opens.erase("ycase.qf;res:ycase");
        EXPECT_EQ(opens, c.Opens);
    }
    EXPECT_EQ(Shown(form_->LabelPmtAmt), "50.00");
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step looks none of the account's files up by its name: the reads close them at their end, so no later read asks
// whether a file kept open is still the one the name leads to (each was looked up once at its first read).
TEST_F(AccountForm, AStepLooksNoneOfTheAccountsFilesUpByName)
{
    Browse("ACME", "1");
    Browse("BIG");
    TFileOpenCounter lookUps;
    ClickControl(form_->PriorBitBtn);
    PumpMessages();
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "ACME");
    const std::vector<int> counted = {lookUps.Count("\\fee.qf"), lookUps.Count("\\bill.qf"),
                                      lookUps.Count("\\hbill.qf")};
    EXPECT_EQ(counted, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Shown(form_->TotalAR), ::Shown("150.00"));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step gives the client code the account's client at once, not a clear on the way: one text change of its window.
TEST_F(AccountForm, AStepSetsTheClientCodeOnce)
{
    const struct {
        std::string Client, Suffix;
        TBitBtn* Button;
        std::string Reached, ReachedSuffix;
    } cases[] = {
        {"ACME", "1", form_->NextBitBtn, "BIG", ""},
        {"BIG", "", form_->PriorBitBtn, "ACME", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Client);
        Browse(c.Client, c.Suffix);
        TMessageCounter texts(form_->ClientCode->Handle(), WM_SETTEXT);
        ClickControl(c.Button);
        PumpMessages();
        EXPECT_EQ(texts.Count(), 1);
        EXPECT_EQ(Trim(form_->ClientCode->Text()), c.Reached);
        EXPECT_EQ(Trim(form_->CaseSuffix->Text()), c.ReachedSuffix);
    }
    EXPECT_EQ(Shown(form_->TotalAR), ::Shown("150.00"));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step gives the client's name and the alternate identifier the account's texts at once: neither is cleared on the
// way, nor emptied while the figures are read from the case file that the identifier's list shows.
TEST_F(AccountForm, AStepSetsTheClientNameAndTheAlternateIdentifierOnce)
{
    const struct {
        std::string Client, Suffix;
        TBitBtn* Button;
        std::string Name, AlternateID;
    } cases[] = {
        {"ACME", "1", form_->NextBitBtn, "Big, Bea", ""},
        {"BIG", "", form_->PriorBitBtn, "Acme, Ann", "ACME-GEN"},
    };
    for (TvxDBLookupCombo* field : {form_->ClientName, form_->AlternateID})
        for (const auto& c : cases) {
            SCOPED_TRACE(field->Name() + " from " + c.Client);
            Browse(c.Client, c.Suffix);
            TMessageCounter texts(field->Handle(), WM_SETTEXT);
            ClickControl(c.Button);
            PumpMessages();
            EXPECT_EQ(texts.Count(), 1);
            EXPECT_EQ(Trim(form_->ClientName->Text()), c.Name);
            EXPECT_EQ(Trim(form_->AlternateID->Text()), c.AlternateID);
        }
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// The case file stays open from one step to the next: a case the host changed between the steps shows its new
// figures and alternate identifier.
TEST_F(AccountForm, ACaseTheHostChangedBetweenStepsShowsItsNewValues)
{
    Browse("ACME", "1");
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    {
        THostDataDir host(folder_);
        THostRecord changed = host.NewRecord("ycase.qf");
        changed.Set("Client Code", "ACME").Set("Case Suffix", Suffix("1")).Set("LeftJustCaseSuffix", "1");
        changed.Set("Alternate ID", "ACME-NEW").SetDecimal("CTD act fees", 2000);
        std::string bytes = changed.Bytes();
        bytes.replace(0, 4, std::string("\1\0\0\0", 4));  // its AutoIncrement: the first case put in the file
        const char hostClient[TWinBtr::ClientIdSize] = "host";  // a client of its own, as the host is
        TWinBtr cases(hostClient);
        cases.Open(Path("ycase.qf"), nullptr, 0);
        cases.SetBufferSize(Word(bytes.size()));
        const std::string key = "ACME   " + Suffix("1");  // key 1: the client code and the case suffix
        cases.GetEqual(key.data(), Byte(key.size()), 1);
        cases.ExecuteOnBuffer(3, bytes.data(), Word(bytes.size()));  // the record manager's update
        cases.Close();
    }
    ClickControl(form_->PriorBitBtn);
    PumpMessages();
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "ACME");
    EXPECT_EQ(Shown(form_->CTDFeeDollars), ::Shown("2,000.00"));
    EXPECT_EQ(Trim(form_->AlternateID->Text()), "ACME-NEW");
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// The lookup fields' windows redraw the texts a step gives them themselves: the form asks no redraw of them on top,
// and each shows what a paint of it whole shows.
TEST_F(AccountForm, AStepLeavesTheLookupFieldsRedrawToTheirWindows)
{
    Browse("ACME", "1");
    PumpMessages();
    TvxDBLookupCombo* const fields[] = {form_->ClientCode, form_->ClientName, form_->CaseSuffix, form_->AlternateID};
    std::map<std::string, Integer> invalidated;
    {
        TInvalidations invalidations;
        ClickControl(form_->NextBitBtn);
        PumpMessages();
        for (TvxDBLookupCombo* field : fields)
            if (invalidations.Count(field->Handle()) > 0)
                invalidated[field->Name()] = invalidations.Count(field->Handle());
    }
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    EXPECT_EQ(invalidated, (std::map<std::string, Integer>{}));
    for (TvxDBLookupCombo* field : fields) {
        // A caret blinks in the focused field.
        if (GetFocus() == field->Handle()) continue;
        const RECT client = ScreenClientRect(field->Handle());
        const std::vector<TColor> stepped = TWindowImage(Frame()->Handle()).Region(client);
        RedrawWindow(field->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(TWindowImage(Frame()->Handle()).Region(client), stepped) << field->Name();
    }
}

// A step sets its figures and shows or hides the client's texts with one request to redraw the form for each set
// that changes a label (none for a set that changes none), not one a label, and the figures show what a paint of the
// form whole shows.
TEST_F(AccountForm, AStepAsksTheFormToRedrawItsFiguresAtOnce)
{
    const struct {
        std::string Client, Suffix;
        TBitBtn* Button;
        std::string Reached;
        Integer Asked;
    } cases[] = {
        {"ACME", "1", form_->NextBitBtn, "BIG", 3},
        {"BIG", "", form_->PriorBitBtn, "ACME", 3},
    };
    // The figures in sight: each form's first showing places the form further in, past the frame's right end.
    Frame()->SetBounds(0, 0, 1100, 600);
    form_->SetBounds(0, 0, form_->Width(), form_->Height());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Client);
        Browse(c.Client, c.Suffix);
        PumpMessages();
        Integer asked = 0;
        {
            TInvalidations invalidations;
            ClickControl(c.Button);
            PumpMessages();
            asked = invalidations.Count(form_->Handle());
        }
        ASSERT_EQ(Trim(form_->ClientCode->Text()), c.Reached);
        EXPECT_EQ(asked, c.Asked);
        RECT figures{};
        for (TLabel* label : {form_->WIPFees, form_->TotalAR, form_->LessThirty, form_->MoreThanOneTwenty,
                              form_->CTDFeeDollars, form_->CTDCostPayments, form_->LabelNumCases, form_->LabelPmtAmt,
                              form_->LabelPmtDate}) {
            const RECT bounds = label->BoundsRect();
            UnionRect(&figures, &figures, &bounds);
        }
        MapWindowPoints(form_->Handle(), nullptr, reinterpret_cast<POINT*>(&figures), 2);
        const std::vector<TColor> stepped = TWindowImage(Frame()->Handle()).Region(figures);
        RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_EQ(TWindowImage(Frame()->Handle()).Region(figures), stepped);
    }
    EXPECT_EQ(Shown(form_->TotalAR), ::Shown("150.00"));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step reads the keyboard's state once where one read serves and makes no font to paint its buttons and labels (a
// font alike is shared): each is work of the window system on every step.
TEST_F(AccountForm, AStepMakesNoSystemCallsItCanDoWithout)
{
    Browse("ACME", "1");
    // The first steps make the fonts that are kept.
    StepNextAndBack();
    ASSERT_EQ(Trim(form_->CaseSuffix->Text()), "1");
    std::map<std::string, Integer> counted;
    {
        TSystemCalls calls;
        StepNextAndBack();
        counted = calls.Counts();
    }
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "ACME");
    EXPECT_EQ(counted, (std::map<std::string, Integer>{{"keyboard reads", 29}})) << "no font made";
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step reads each file of the account it reaches to the end of the account's range: the engine answers a range's
// end and the file's own ends without throwing an exception, as each throw is costly to unwind. The throws left are
// a table's open asking its cursor for a property it does not have, and of the fixture's empty files: the current
// record and the position of a cursor on one.
TEST_F(AccountForm, AStepThrowsNoExceptionAtTheEndsOfItsRanges)
{
    if (!TThrownExceptions::Seen) GTEST_SKIP() << "this build's throws do not go through the system";
    Browse("ACME", "1");
    // The first steps open the tables that are kept.
    StepNextAndBack();
    ASSERT_EQ(Trim(form_->CaseSuffix->Text()), "1");
    std::map<std::string, Integer> thrown;
    for (const auto& [button, reached] : {std::pair{form_->NextBitBtn, "BIG"}, {form_->PriorBitBtn, "ACME"}}) {
        TThrownExceptions exceptions;
        ClickControl(button);
        PumpMessages();
        ASSERT_EQ(Trim(form_->ClientCode->Text()), reached);
        thrown[button->Name()] = exceptions.Count();
    }
    EXPECT_EQ(thrown, (std::map<std::string, Integer>{{"NextBitBtn", 2}, {"PriorBitBtn", 8}}));
    EXPECT_TRUE(dialogs_->Shown.empty());
}

// A step clears the figures on its way to the next account: those that read the same for both accounts are left as
// they were, not drawn again, and those that change are drawn.
TEST_F(AccountForm, AStepDrawsOnlyTheFiguresWhoseTextsChange)
{
    // The figures in sight: each form's first showing places the form further in, past the frame's right end.
    Frame()->SetBounds(0, 0, 1100, 600);
    form_->SetBounds(0, 0, form_->Width(), form_->Height());
    Browse("ACME", "1");
    PumpMessages();
    std::map<TLabel*, std::pair<std::string, std::unique_ptr<TCanvasRecorder>>> labels;
    for (Integer i = 0; i < form_->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TLabel*>(form_->Components(i))) {
            labels[label] = {label->Caption(), std::make_unique<TCanvasRecorder>()};
            label->Canvas()->SetListener(labels[label].second.get());
        }
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    std::vector<std::string> drawnAlike;
    for (auto& [label, before] : labels) {
        label->Canvas()->SetListener(nullptr);
        if (!before.second->Drawings.empty() && label->Caption() == before.first) drawnAlike.push_back(label->Name());
    }
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    // Case-to-date costs are nothing for either account.
    ASSERT_EQ(Shown(form_->CTDCostBillings), ::Shown("0.00"));
    EXPECT_EQ(drawnAlike, std::vector<std::string>{});
    EXPECT_EQ(Shown(form_->WIPFees), ::Shown("0.00"));
    EXPECT_FALSE(labels[form_->WIPFees].second->Drawings.empty()) << "a changed figure is drawn";
    EXPECT_EQ(Shown(form_->LessThirty), ::Shown("1,000.00"));
    EXPECT_TRUE(form_->CCA->Visible());
}

// The Edit button follows the row a step selects: what it uncovers of the grid is repainted, not the grid's frame and
// scroll bar, and the button shows at its new row.
TEST_F(AccountForm, AStepMovesTheEditButtonWithoutRepaintingTheGridsFrame)
{
    // The grid's right end in sight: each form's first showing narrows the frame, and places the form further in.
    Frame()->SetBounds(0, 0, 1100, 600);
    form_->SetBounds(0, 0, form_->Width(), form_->Height());
    Browse("ACME", "1");
    TStringGrid* grid = form_->StringGrid1;
    MouseClick(grid, Point(20, grid->CellRect(0, 2).top + 5));
    PumpMessages();
    ASSERT_EQ(grid->Row(), 2);
    RECT before, after;
    GetWindowRect(form_->ButtonEdit->Handle(), &before);
    TMessageCounter gridFrames(grid->Handle(), WM_NCPAINT);
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    ASSERT_EQ(grid->Row(), 0);
    EXPECT_EQ(gridFrames.Count(), 0);
    GetWindowRect(form_->ButtonEdit->Handle(), &after);
    EXPECT_EQ(after.top - before.top, grid->CellRect(0, 0).top - grid->CellRect(0, 2).top);
    HDC screen = GetDC(nullptr);
    const COLORREF uncovered = GetPixel(screen, (before.left + before.right) / 2, (before.top + before.bottom) / 2);
    const COLORREF button = GetPixel(screen, after.left + 3, (after.top + after.bottom) / 2);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(uncovered, ColorToRGB(grid->Color())) << "the empty row where the button was";
    EXPECT_NE(button, ColorToRGB(grid->Color()));
    EXPECT_NE(button, ColorToRGB(clYellow)) << "the selected row under the button";
}

// A step to an account with more notes than the grid shows selects the first note, with the grid at its top, and
// does not scroll the grid down to the last note and back on the way.
TEST_F(AccountForm, AStepToMoreNotesThanTheGridShowsLeavesTheGridAtItsTop)
{
    Browse("BIG");
    TStringGrid* grid = form_->StringGrid1;
    ASSERT_LT(grid->VisibleRowCount(), 5) << "ACME/1's notes";
    Integer scrolls = 0;
    const TNotifyEvent handler = grid->OnTopLeftChanged;
    grid->OnTopLeftChanged = [&](TObject* sender) {
        ++scrolls;
        handler(sender);
    };
    ClickControl(form_->PriorBitBtn);
    PumpMessages();
    grid->OnTopLeftChanged = handler;
    ASSERT_EQ(Trim(form_->ClientCode->Text()), "ACME");
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(grid->TopRow(), 0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(GridRows().size(), 5u);
    RECT button, firstRow = grid->CellRect(0, 0);
    GetWindowRect(form_->ButtonEdit->Handle(), &button);
    MapWindowPoints(grid->Handle(), nullptr, reinterpret_cast<POINT*>(&firstRow), 2);
    EXPECT_TRUE(form_->ButtonEdit->Visible());
    EXPECT_NEAR(button.top, firstRow.top, 2) << "the Edit button beside the first note";
}

TEST_F(AccountForm, ActionsRunTheirHandlers)
{
    ASSERT_FALSE(form_->EditsShown());
    ASSERT_EQ(form_->ActionList1->ActionCount(), 2);
    for (Integer i = 0; i < 2; ++i) {
        auto* action = static_cast<TAction*>(form_->ActionList1->Actions(i));
        EXPECT_EQ(action->Category(), "Visibility");
        EXPECT_TRUE(action->Execute()) << action->Name() << " has a handler";
    }
    EXPECT_TRUE(form_->EditsShown()) << "ShowEdits sets edits shown";
    EXPECT_TRUE(form_->ActionList1->OnExecute != nullptr);
}

TEST_F(AccountForm, MinimumARTextsAreRefusedOrCleaned)
{
    const struct {
        std::string Typed, After, Box;
        double Minimum;
    } cases[] = {{"$1,250.75", "1250", "", 1250},
                 {"2,000", "2000", "", 2000},
                 {"-5", "-5", "A value less than zero is not allowed.", 2000},
                 {"12a", "12a", "Invalid!", 2000},
                 {"$$5", "$5", "Invalid!", 2000},
                 {"7", "7", "", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        dialogs_->Shown.clear();
        form_->EditMinAR->SetFocus();
        PumpMessages();
        form_->EditMinAR->SetText(c.Typed);
        MouseClick(form_->StringGrid1, Point(20, 10));
        EXPECT_EQ(form_->EditMinAR->Text(), c.After);
        EXPECT_DOUBLE_EQ(form_->Notes()->MinimumAR, c.Minimum);
        if (c.Box.empty()) {
            EXPECT_TRUE(dialogs_->Shown.empty());
        } else {
            ASSERT_EQ(dialogs_->Shown.size(), 1u);
            EXPECT_EQ(dialogs_->Shown[0].Text, c.Box);
            EXPECT_EQ(GetFocus(), form_->EditMinAR->Handle()) << "the focus returns";
        }
    }
    // Leaving for the Exit button checks nothing.
    dialogs_->Shown.clear();
    form_->EditMinAR->SetFocus();
    form_->EditMinAR->SetText("-1");
    form_->ExitBitBtn->SetFocus();
    PumpMessages();
    EXPECT_TRUE(dialogs_->Shown.empty());
}

TEST_F(AccountForm, NotesAddedThroughTheDialogAreNumberedFromZeroToA)
{
    Browse("NEW");
    ASSERT_TRUE(GridRows().empty());
    dialogs_->AnswerNextModalForm([&](TCustomForm* dialog) {
        ActivateForm(dialog);
        TypeText("called");
        TypeKey('D', {ssAlt});
        TypeKey('A', {ssAlt});
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    ClickControl(form_->AddBitBtn);
    EXPECT_EQ(AccountRecords("NEW", ""),
              std::vector<std::string>{NoteRecordText(AccountKey("NEW", ""), '0', "06/30/2026 called")});
    EXPECT_EQ(GridRows(), std::vector<std::string>{"06/30/2026 called"});
    EXPECT_EQ(form_->Notes()->AccountList()[3], AccountKey("NEW", "")) << "the account joins the list";

    Browse("CARL");
    ASSERT_EQ(GridRows().size(), 10u);
    form_->StringGrid1->SetRow(0);
    PumpMessages();
    dialogs_->AnswerNextModalForm([&](TCustomForm* dialog) {
        ActivateForm(dialog);
        TypeText("eleventh");
        TypeKey(VK_RETURN);
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    ClickControl(form_->AddBitBtn);
    const std::vector<std::string> records = AccountRecords("CARL", "");
    ASSERT_EQ(records.size(), 11u);
    EXPECT_EQ(records.back(), NoteRecordText(AccountKey("CARL", ""), 'A', "eleventh"));
    EXPECT_EQ(GridRows().back(), "eleventh");
    // Added below the rows in view, the note is scrolled into view.
    TStringGrid* grid = form_->StringGrid1;
    EXPECT_LE(grid->TopRow(), 10);
    EXPECT_GT(grid->TopRow() + grid->VisibleRowCount(), 10);
    EXPECT_TRUE(dialogs_->Shown.empty());

    // No client: nothing to add to.
    form_->ResetAccount(true);
    ClickControl(form_->AddBitBtn);
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, "Please specify a client or a client-matter combination.");
}

TEST_F(AccountForm, AMarkerOnlyAccountOpensTheAddDialogAtOnce)
{
    bool opened = false;
    dialogs_->AnswerNextModalForm([&](TCustomForm* dialog) {
        ActivateForm(dialog);
        opened = dialog == AddNoteF;
        EXPECT_EQ(dialog->Caption(), "Adding a Delinquent Account Note for MRK");
        TypeKey('C', {ssAlt});
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    Browse("MRK");
    EXPECT_TRUE(opened);
    EXPECT_TRUE(AccountRecords("MRK", "").empty()) << "cancelling still removes the marker";
    EXPECT_FALSE(form_->Notes()->MarkerFound);
}

TEST_F(AccountForm, EmptyingANoteRenumbersTheRest)
{
    Browse("ACME", "1");
    // The third note's row, wherever the grid stands scrolled.
    const TRect third = form_->StringGrid1->CellRect(0, 2);
    ASSERT_GT(third.bottom, third.top);
    MouseClick(form_->StringGrid1, Point(40, (third.top + third.bottom) / 2));
    ASSERT_EQ(form_->StringGrid1->Row(), 2);
    EXPECT_TRUE(form_->ButtonEdit->Visible());
    EXPECT_EQ(form_->ButtonEdit->Top(),
              form_->StringGrid1->Top() + form_->StringGrid1->CellRect(0, 2).top + 2) << "the Edit button follows";
    dialogs_->AnswerNextModalForm([&](TCustomForm* dialog) {
        ActivateForm(dialog);
        EXPECT_EQ(EdtNoteF->Edit1->Text(), "ACME note 3");
        ClickControl(EdtNoteF->BitBtnDelete);
        TypeKey('S', {ssAlt});
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrAbort);
    });
    ClickControl(form_->ButtonEdit);
    const std::string key = AccountKey("ACME", "1");
    EXPECT_EQ(AccountRecords("ACME", "1"),
              (std::vector<std::string>{NoteRecordText(key, '0', "ACME note 1"), NoteRecordText(key, '1', "ACME note 2"),
                                        NoteRecordText(key, '2', "ACME note 4"),
                                        NoteRecordText(key, '3', "ACME note 5")}));
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"ACME note 1", "ACME note 2", "ACME note 4", "ACME note 5"}));

    // An empty row has nothing to edit.
    form_->StringGrid1->SetRow(10);
    ClickControl(form_->ButtonEdit);
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, "Nothing to do!");
}

TEST_F(AccountForm, DeletingAllNotesTakesTheAccountOutOfTheList)
{
    Browse("ACME", "1");
    dialogs_->AnswerNextBox(mrNo);
    ClickControl(form_->DeleteBitBtn);
    EXPECT_EQ(AccountRecords("ACME", "1").size(), 5u);
    dialogs_->AnswerNextBox(mrYes);
    ClickControl(form_->DeleteBitBtn);
    ASSERT_EQ(dialogs_->Shown.size(), 2u);
    EXPECT_EQ(dialogs_->Shown[1].Text, "Are you sure you want to delete all the notes for ACME-1?");
    EXPECT_TRUE(AccountRecords("ACME", "1").empty());
    EXPECT_EQ(form_->Notes()->AccountList().front(), AccountKey("BIG", ""));
    EXPECT_EQ(form_->ClientCode->Text(), "");
    EXPECT_EQ(Shown(form_->TotalAR), "");
    EXPECT_TRUE(GridRows().empty());
    // Next goes on from the deleted account to the list's first entry after it.
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    EXPECT_EQ(GridRows(), std::vector<std::string>{"BIG note 1"});
}

// A note saved at another workstation after the account was shown: Delete deletes none, the grid shows them all.
TEST_F(AccountForm, DeleteShowsTheNotesAnotherWorkstationSavedAndDeletesNone)
{
    Browse("ACME", "1");
    // The focus in the grid: leaving a field would browse the account again.
    const TRect first = form_->StringGrid1->CellRect(0, 0);
    MouseClick(form_->StringGrid1, Point(40, (first.top + first.bottom) / 2));
    ASSERT_TRUE(AddNoteElsewhere(folder_, "ACME", "1", "5", "theirs"));
    dialogs_->AnswerNextBox(mrYes);
    ClickControl(form_->DeleteBitBtn);
    EXPECT_EQ(AccountRecords("ACME", "1").size(), 6u);
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"ACME note 1", "ACME note 2", "ACME note 3", "ACME note 4",
                                                    "ACME note 5", "theirs"}));
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "ACME");
    ASSERT_EQ(dialogs_->Shown.size(), 2u);
    EXPECT_EQ(dialogs_->Shown[1].Text, NotesChangedNotDeletedText("ACME-1"));
}

TEST_F(AccountForm, NextAndPriorStepOverTheListAndStopAtItsEnds)
{
    Browse("ACME", "1");
    const std::vector<std::string> forward = {"BIG", "CARL", "SMALL"};
    for (const std::string& client : forward) {
        ClickControl(form_->NextBitBtn);
        PumpMessages();
        EXPECT_EQ(Trim(form_->ClientCode->Text()), client);
        EXPECT_EQ(GridRows().front(), client + " note 1");
    }
    EXPECT_TRUE(dialogs_->Shown.empty());
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NoMoreAccounts);
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "SMALL") << "nothing else changes";

    for (const char* client : {"CARL", "BIG", "ACME"}) {
        ClickControl(form_->PriorBitBtn);
        PumpMessages();
        EXPECT_EQ(Trim(form_->ClientCode->Text()), client);
    }
    EXPECT_EQ(Trim(form_->CaseSuffix->Text()), "1");
    EXPECT_EQ(GridRows().size(), 5u);
    ClickControl(form_->PriorBitBtn);
    PumpMessages();
    ASSERT_EQ(dialogs_->Shown.size(), 2u);
    EXPECT_EQ(dialogs_->Shown[1].Text, NoMoreAccounts);
}

// Every browse compares the account's total A/R with the minimum: the account list's ends stop the stepping.
TEST_F(AccountForm, SteppingSkipsAccountsBelowTheMinimum)
{
    form_->EditMinAR->SetFocus();
    form_->EditMinAR->SetText("500");
    Browse("BIG");
    ASSERT_EQ(form_->Notes()->MinimumAR, 500);
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "BIG") << "BIG owes 1,000";
    // CARL owes nothing and SMALL 100: Next passes CARL and stops at SMALL, the list's end.
    ClickControl(form_->NextBitBtn);
    PumpMessages();
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "SMALL");
    ASSERT_EQ(dialogs_->Shown.size(), 1u);
    EXPECT_EQ(dialogs_->Shown[0].Text, NoMoreAccounts);
    EXPECT_EQ(GetFocus(), form_->NextBitBtn->Handle());
    // Back over CARL to BIG.
    ClickControl(form_->PriorBitBtn);
    PumpMessages();
    EXPECT_EQ(Trim(form_->ClientCode->Text()), "BIG");
    EXPECT_EQ(dialogs_->Shown.size(), 1u);
}

}  // namespace
