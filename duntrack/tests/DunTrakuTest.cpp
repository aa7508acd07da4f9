// The tracking program's start-up, main window and menus, in-process on the demo data: the command line validated
// and browsed as if typed, the entry modes, the registry writes of the Options menu, help and the printed summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "duntrack/HostMessages.h"
#include "duntrack/tests/TrackingProgramFixture.h"
#include "hostdata/tests/FieldTextRoom.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringRoutines.h"
#include "tools/hostmsg/HostMsgSend.h"
#include "vcl/Grids.h"
#include "vcl/Printers.h"
#include "vxcontrols/edits/DBText.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace {

// The exact text of the information box shown when the EntryMode value cannot be written; the
// failed-write test compares the last shown text with it character for character, so any change to
// the wording on either side breaks that test.
const std::string StoreEntryModeFailure =
        "Unable to store EntryMode value at this time.Please contact KDV, Inc. for assistance.";

// Each case passes a parameter list to Start as the host would. It then checks that no box was
// shown, which client code and suffix reached the fields, whether a case counts as chosen, the
// first note in the grid, and that a total A/R figure shows exactly when a client was given.
TEST_F(TrackingProgram, TheCommandLineIsValidatedAndBrowsedAsIfTyped)
{
    // The client and suffix are compared trimmed, and firstNote is the trimmed first grid cell,
    // which is empty when the account shows no notes.
    struct Case {
        const char* name;
        std::vector<std::string> parameters;
        std::string client, suffix;
        bool caseChosen;
        std::string firstNote;
    };
    // The parameter lists start with a marker ("" or "x"), then code, name, suffix and an optional
    // fifth item. A suffix of "12" is compared trimmed, because in numeric order the field holds
    // it right-justified.
    const Case cases[] = {
        {"client alone", {"", "BARR", "Barrington, Helen"}, "BARR", "", false,
         "Client traveling; executor to settle after probate closes."},
        {"client name mode", {"", "DELGADO", "Delgado, Ramon", "1"}, "DELGADO", "1", true,
         "Settlement expected next quarter; client asks to defer payment."},
        {"client and case as the host passes them", {"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"}, "ACME",
         "1", true, "Called accounts payable; invoice was sent to the wrong office."},
        {"client and case without the marker", {"", "DELGADO", "Delgado, Ramon", "1"}, "DELGADO", "1", true,
         "Settlement expected next quarter; client asks to defer payment."},
        {"a later case in numeric order", {"x", "HALE", "Hale, Victor", "12"}, "HALE", "12", true, ""},
        {"nothing passed", {}, "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address comparison picks out the first case, which runs on the fixture's own fresh
        // state. Every later case restarts first.
        if (&c != cases) Restart();
        // The setting is written before Start so that start-up reads it. The client-name case
        // should then end just like the same parameters in the default mode.
        if (std::string(c.name) == "client name mode") SetHostSetting("EntryMode", "N");
        Start(c.parameters);
        // An empty list means no box of any kind appeared during start-up, whereas an unknown
        // client does show one.
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
        EXPECT_EQ(Trim(Account()->ClientCode->Text()), c.client);
        EXPECT_EQ(Trim(Account()->CaseSuffix->Text()), c.suffix);
        EXPECT_EQ(Account()->CaseChosen(), c.caseChosen);
        EXPECT_EQ(Trim(Account()->StringGrid1->Cells(0, 0)), c.firstNote);
        EXPECT_EQ(Trim(Account()->TotalAR->Caption()).empty(), c.client.empty());
        // The start-up flag must be clear once Start returns, even when nothing was passed.
        EXPECT_FALSE(StartUpInProgress);
        if (std::string(c.name) == "client alone") {
            EXPECT_EQ(Main()->Caption(), "Ordavane Delinquent Account Tracking");
            Screenshot(Main()->Handle(), "duntrack-main-account.png");
        }
    }
}

// The account form is a frameless MDI child where the layout put it: no caption or frame, and no scroll bars in
// the MDI area to shift it.
TEST_F(TrackingProgram, TheAccountFormHasNoCaptionOrFrameAndTheAreaNoScrollBars)
{
    // The parameters are the ones the host passes for a case, so the account form is filled and
    // placed.
    Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
    // The style bits are read from the window itself, not from form properties: neither a caption
    // nor a sizing frame may be set.
    EXPECT_EQ(GetWindowLongA(Account()->Handle(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(GetWindowLongA(Main()->ClientHandle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    RECT placed;
    GetWindowRect(Account()->Handle(), &placed);
    // With two points, MapWindowPoints converts both corners of the rectangle from screen to
    // MDI-client coordinates, so left and top compare directly with the form's Left and Top.
    MapWindowPoints(nullptr, Main()->ClientHandle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, Account()->Left());
    EXPECT_EQ(placed.top, Account()->Top());
    Screenshot(Main()->Handle(), "duntrack-main-frame.png");
}

// The client code and the case suffix show all seven characters of a code, left- or right-justified: the text's
// width in the edit's font fits its formatting rectangle left of the drop-down button.
TEST_F(TrackingProgram, TheCaseFieldsShowSevenCharacters)
{
    Start();
    // The same helper checks both lookup combos, taking each field itself.
    for (TvxDBLookupCombo* field : {Account()->ClientCode, Account()->CaseSuffix}) ExpectSevenCharactersShown(field);
    Screenshot(Account()->Handle(), "duntrack-case-fields.png");
}

// The first opening of a multi-column list in the program shows the current row's first column, as later openings
// do: the cell is not of one colour.
TEST_F(TrackingProgram, TheFirstDropDownShowsTheCurrentRowsFirstColumn)
{
    // The test is about the first opening in the process, so the by-name pass restarts and its
    // list is again the first one opened.
    for (const bool byName : {false, true}) {
        if (byName) Restart();
        Start({"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"});
        TvxDBLookupCombo* field = byName ? Account()->ClientName : Account()->ClientCode;
        SCOPED_TRACE(field->Name());
        TvxPopupGrid* grid = field->DropDownGrid();
        // The field gets focus first and messages are pumped, so the focus change is handled
        // before Alt+Down, the keyboard way to open the list, arrives.
        field->SetFocus();
        PumpMessages();
        TypeKey(VK_DOWN, {ssAlt});
        PumpMessages();
        ASSERT_TRUE(field->IsDroppedDown());
        // CellRect is in grid client coordinates. It is shifted by the client area's origin as
        // ScreenClientRect reports it, then shrunk by one pixel per side so the grid lines and
        // border do not count. More than one colour inside means text was painted in the current
        // row's first cell.
        const RECT client = ScreenClientRect(grid->Handle());
        TRect cell = grid->CellRect(0, grid->Row());
        OffsetRect(&cell, client.left, client.top);
        InflateRect(&cell, -1, -1);
        EXPECT_GT(TWindowImage(grid->Handle()).ColourCount(cell), 1) << "row " << grid->Row();
        Screenshot(grid->Handle(), "duntrack-first-drop-down-" + field->Name() + ".png");
        // Escape closes the list before the next pass or the end of the test.
        TypeKey(VK_ESCAPE);
        PumpMessages();
    }
}

TEST_F(TrackingProgram, AnUnknownClientOnTheCommandLineIsRefusedAsIfTyped)
{
    // The code is not in the demo data and no name is given, so start-up must show at least one
    // box.
    Start({"", "NOSUCH"});
    EXPECT_FALSE(ShownTexts().empty());
}

// After start-up, exactly one of the four case-selection items is checked; the tab stops follow
// that item, and focus sits on its field.
TEST_F(TrackingProgram, TheEntryModeGivesTabStopsCheckMarkAndFocus)
{
    struct Case {
        std::string saved;  // the EntryMode setting; the system options say "C"
        Integer item;       // tag of the checked case-selection item
    };
    // N, S and A check items 2 to 4. Every other value tried (empty, a two-letter value and an
    // unknown letter) ends with item 1 checked.
    const Case cases[] = {{"", 1}, {"N", 2}, {"S", 3}, {"A", 4}, {"CN", 1}, {"Q", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("EntryMode '" + c.saved + "'");
        if (&c != cases) Restart();
        SetHostSetting("EntryMode", c.saved);
        Start();
        TClientCaseLookF1* a = Account();
        TMenuItem* items[] = {Main()->ClientCodeCaseSuffix1, Main()->ClientNameCaseSuffix1, Main()->CaseSuffixOnly1,
                              Main()->AlternateIdentifier1};
        TvxDBLookupCombo* focused[] = {a->ClientCode, a->ClientName, a->CaseSuffix, a->AlternateID};
        // Tags 1 to 4 index items, so exactly the expected item is checked and the other three are
        // not.
        for (Integer tag = 1; tag <= 4; ++tag) EXPECT_EQ(items[tag - 1]->Checked(), tag == c.item) << tag;
        EXPECT_EQ(a->ClientCode->TabStop(), c.item == 1);
        EXPECT_EQ(a->ClientName->TabStop(), c.item == 2);
        // The case suffix is a tab stop in every mode except the alternate-identifier mode, tag 4.
        EXPECT_EQ(a->CaseSuffix->TabStop(), c.item != 4);
        EXPECT_EQ(a->AlternateID->TabStop(), c.item == 4);
        // The focused control is looked up only to name it in a failure message.
        TWinControl* withFocus = FindControl(GetFocus());
        EXPECT_TRUE(HasFocus(focused[c.item - 1])) << (withFocus ? withFocus->Name() : "no control");
    }
}

// Clicking an Options item writes the registry value and updates the matching global at once,
// without any box.
TEST_F(TrackingProgram, TheOptionsMenuStoresEntryModeAndNumericOrder)
{
    Start();
    EXPECT_TRUE(Main()->ListCaseinNumericOrder1->Checked()) << "the demo's NumericOrder is Y";
    EXPECT_TRUE(NumericOrder);
    // The click toggles numeric order off: "N" is stored, the check mark goes and the global
    // follows.
    Main()->ListCaseinNumericOrder1->Click();
    EXPECT_EQ(HostSetting("NumericOrder"), "N");
    EXPECT_FALSE(Main()->ListCaseinNumericOrder1->Checked());
    EXPECT_FALSE(NumericOrder);

    // Choosing client-name entry stores "N" in both the registry and EntryMode, moves the check
    // mark and swaps the code's tab stop for the name's.
    Main()->ClientNameCaseSuffix1->Click();
    EXPECT_EQ(HostSetting("EntryMode"), "N");
    EXPECT_EQ(EntryMode, "N");
    EXPECT_TRUE(Main()->ClientNameCaseSuffix1->Checked());
    EXPECT_FALSE(Main()->ClientCodeCaseSuffix1->Checked());
    EXPECT_TRUE(Account()->ClientName->TabStop());
    EXPECT_FALSE(Account()->ClientCode->TabStop());
    EXPECT_TRUE(Account()->CaseSuffix->TabStop());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

TEST_F(TrackingProgram, AFailedWriteLeavesNumericOrderAndKeepsTheNewEntryModeWithTheMessage)
{
    Start();
    // Deleting the host settings key under HKLM makes the following writes fail. The numeric-order
    // item then stays checked, its global is unchanged, and the configuration layer shows its own
    // message.
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\KDV\\Ordavane\\Host"), ERROR_SUCCESS);
    Main()->ListCaseinNumericOrder1->Click();
    EXPECT_TRUE(Main()->ListCaseinNumericOrder1->Checked());
    EXPECT_TRUE(NumericOrder);
    // The count is taken here so that the entry-mode box can be told apart from the layer's
    // messages.
    const size_t layerMessages = ShownTexts().size();
    EXPECT_GE(layerMessages, 1u) << "the configuration layer's own message";

    // A failed EntryMode write behaves differently: the new mode takes effect in the global, the
    // check mark and the tab stops, and one more information box follows the layer's messages.
    Main()->AlternateIdentifier1->Click();
    ASSERT_GT(ShownTexts().size(), layerMessages);
    EXPECT_EQ(ShownTexts().back(), StoreEntryModeFailure);
    EXPECT_EQ(dialogs_->Shown.back().Type, mtInformation);
    EXPECT_EQ(EntryMode, "A") << "in force until the program ends";
    EXPECT_TRUE(Main()->AlternateIdentifier1->Checked());
    EXPECT_TRUE(Account()->AlternateID->TabStop());
}

TEST_F(TrackingProgram, NumericOrderWaitsWhileACaseIsChosen)
{
    Start();
    // A case message from the host makes a case chosen; the pump lets it be handled before the
    // click.
    ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("ACME", "Acme Tooling Co.", "10")));
    PumpMessages();
    ASSERT_TRUE(Account()->CaseChosen());
    // While a case is chosen the click changes nothing: the item stays unchecked, the global stays
    // true, and one box explains the delay. Its text carries a carriage return between its two
    // lines.
    Main()->ListCaseinNumericOrder1->Click();
    EXPECT_FALSE(Main()->ListCaseinNumericOrder1->Checked());
    EXPECT_TRUE(NumericOrder);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"This change will take effect after the current\r"
                                                     "transaction is edited or cleared."});
}

TEST_F(TrackingProgram, HelpStartsTheViewerWithTheHelpFileQuotedWhenItHasABlank)
{
    Start();
    // The expected command line starts with the Windows directory followed by \HH, so the
    // directory is read at test time.
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    // Each pair gives a program directory and the text expected after the viewer's path. A
    // directory containing a blank gets the help file's path in quotes, and one without gets it
    // bare.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\Ordavane", " \"C:\\Program Files\\Ordavane\\ovwhelp.chm\""},
        {"C:\\ovw", " C:\\ovw\\ovwhelp.chm"},
    };
    for (const auto& [directory, tail] : cases) {
        ProgramDirectory = directory;
        // The fake process starter fails the next start with file-not-found, so no viewer runs,
        // yet the request is still recorded.
        processes_->FailNextStart(ERROR_FILE_NOT_FOUND);
        Main()->Help1Click(Main()->Help1);
        ASSERT_FALSE(processes_->Requests.empty());
        const auto& request = processes_->Requests.back();
        EXPECT_EQ(request.CommandLine, std::string(windows) + "\\HH" + tail);
        EXPECT_EQ(request.ApplicationName, "");
        EXPECT_EQ(request.ShowWindow, SW_SHOW);
    }
    // A viewer that fails to start is not reported to the user.
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{}) << "a viewer that cannot start gives no message";
}

TEST_F(TrackingProgram, PrintWritesTheAccountSummaryWithTheGridsNotes)
{
    Start({"", "BARR", "Barrington, Helen"});
    TClientCaseLookF1* a = Account();
    TPrinterCapture capture;
    // Capture is set around this one click and cleared right after it, so the second print at the
    // end goes to the machine's printer.
    Printer()->SetCapture(&capture);
    Main()->Print1Click(Main()->Print1);
    Printer()->SetCapture(nullptr);
    ASSERT_EQ(capture.Pages.size(), 1u);
    ASSERT_TRUE(capture.Ended);
    // The texts and their heights, the empty line left out.
    std::vector<std::string> texts;
    std::vector<Integer> ys;
    for (const TPrintedText& text : capture.Pages[0].Texts) {
        // Skipping empty texts drops the blank line. Every other line must be bold and start at x
        // = 250.
        if (text.Text.empty()) continue;
        texts.push_back(text.Text);
        ys.push_back(text.Y);
        EXPECT_TRUE(text.Bold);
        EXPECT_EQ(text.X, 250);
    }
    // The expected lines are built from the form's captions, so the test follows the demo's
    // figures. Captions are kept untrimmed wherever the print keeps their padding. The payment
    // line takes one of two forms depending on whether the payment-date label is blank.
    const std::vector<std::string> expected = {
        "                       ORDAVANE DELINQUENT ACCOUNT TRACKING",
        "Client Code: BARR   Phone: " + Trim(a->Phone->Caption()) + "   CCA: " + a->CCA->Caption(),
        "Name:        " + Trim(a->ClientName->Text()),
        "        CTD:         Fee $ " + a->CTDFeeDollars->Caption() + "            Cost $ " +
                a->CTDCostDollars->Caption(),
        "              Fee Billings " + a->CTDFeeBillings->Caption() + "     Cost Billings " +
                a->CTDCostBillings->Caption(),
        "              Fee Payments " + a->CTDFeePayments->Caption() + "     Cost Payments " +
                a->CTDCostPayments->Caption(),
        "        WIP:         Fee $ " + a->WIPFees->Caption() + "            Cost $ " + a->WIPCosts->Caption(),
        "A/R:        <30          31-60          61-90         91-120           >120          Total",
        a->LessThirty->Caption() + a->ThirtyOneSixty->Caption() + a->SixtyOneNinety->Caption() +
                a->NinetyOneOneTwenty->Caption() + a->MoreThanOneTwenty->Caption() + a->TotalAR->Caption(),
        Trim(a->LabelPmtDate->Caption()).empty()
                ? "No payments have been made."
                : "Last Payment   " + a->LabelPmtDate->Caption() + "  " + Trim(a->LabelPmtAmt->Caption()),
        a->StringGrid1->Cells(0, 0),
        a->StringGrid1->Cells(0, 1),
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(texts[1], "Client Code: BARR   Phone: 555-0100   CCA: " + a->CCA->Caption());
    // There are twelve texts: ten summary lines plus the grid's two notes.
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(Trim(texts[10]), "Client traveling; executor to settle after probate closes.");
    EXPECT_EQ(Trim(texts[11]), "Sent second reminder letter.");
    // Line steps of 10 bold points / 0.8: two empty lines after the title, one before the figures, one after
    // the payments and the work in progress.
    const Integer step = Integer(std::abs(Printer()->Canvas()->Font()->Height()) / 0.8);
    // Line numbers for the first eleven texts: gaps mark the blank lines, and the last note's
    // height is not checked.
    const std::vector<Integer> steps = {5, 8, 9, 11, 12, 13, 15, 17, 18, 20, 22};
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(ys[i], steps[i] * step) << texts[i];

    // And on the machine's file printer.
    EXPECT_NO_THROW(Main()->Print1Click(Main()->Print1));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

TEST_F(TrackingProgram, PrintWithoutNotesSaysNothingToDo)
{
    Start({"", "HALE", "Hale, Victor"});
    // A cell holding only blanks does not count as a note. No page is started, and an information
    // box says there is nothing to do.
    Account()->StringGrid1->SetCells(0, 3, "   ");
    TPrinterCapture capture;
    Printer()->SetCapture(&capture);
    Main()->Print1Click(Main()->Print1);
    Printer()->SetCapture(nullptr);
    EXPECT_TRUE(capture.Pages.empty());
    ASSERT_FALSE(ShownTexts().empty());
    EXPECT_EQ(ShownTexts().back(), "Nothing to do!");
    EXPECT_EQ(dialogs_->Shown.back().Type, mtInformation);
}

}  // namespace

namespace {

// At start-up the system options' date-order letter rewrites ShortDateFormat. A day-first
// "dd/MM/yyyy" becomes "MM/dd/yy", while "M/d/yyyy" is kept.
TEST_F(TrackingProgram, TheDateOrderFollowsTheSystemOptionsLetter)
{
    // The demo's system options say "M": day-first formats turn month-first, month-first ones stay.
    const std::pair<std::string, std::string> cases[] = {{"dd/MM/yyyy", "MM/dd/yy"}, {"M/d/yyyy", "M/d/yyyy"}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        // The address comparison picks out the first case; later cases restart first.
        if (&before != &cases[0].first) Restart();
        // The locale's settings are reloaded and then the format under test is forced. Start-up
        // must also fix the separators and AM string, and turn off UpdateFormatSettings so later
        // system setting changes do not reload them.
        GetFormatSettings();
        ShortDateFormat = before;
        DateSeparator = '/';
        Start();
        EXPECT_EQ(ShortDateFormat, after);
        EXPECT_EQ(DecimalSeparator, '.');
        EXPECT_EQ(ThousandSeparator, ',');
        EXPECT_EQ(TimeAMString, "AM");
        EXPECT_FALSE(UpdateFormatSettings);
    }
}

TEST_F(TrackingProgram, WithoutTheSystemOptionsStartUpGoesOnWithEmptyOptions)
{
    // Sysop.qc is moved aside only for the start-up and moved back right after, so later tests
    // find it.
    const std::string options = folder_ + "\\Sysop.qc";
    ASSERT_TRUE(MoveFileA(options.c_str(), (options + ".away").c_str()));
    // With EntryMode empty and no options file, no case-selection item is checked and EntryMode
    // stays empty.
    SetHostSetting("EntryMode", "");
    Start();
    MoveFileA((options + ".away").c_str(), options.c_str());
    const auto& shown = dialogs_->Shown;
    // The error is searched for among all shown boxes, not just the last, because other boxes may
    // follow it.
    const auto box = std::find_if(shown.begin(), shown.end(), [](const auto& b) { return b.Text == "Unable to open Sysop.qc"; });
    ASSERT_NE(box, shown.end());
    EXPECT_EQ(box->Type, mtError);
    EXPECT_EQ(EntryMode, "");
    for (TMenuItem* item : {Main()->ClientCodeCaseSuffix1, Main()->ClientNameCaseSuffix1, Main()->CaseSuffixOnly1,
                            Main()->AlternateIdentifier1})
        EXPECT_FALSE(item->Checked());
}

TEST_F(TrackingProgram, SystemOptionsOfAnotherLayoutAreRefusedAndStartUpGoesOn)
{
    const std::string options = folder_ + "\\Sysop.qc";
    // The original is kept aside, then overwritten with the client file, which has a different
    // record layout.
    ASSERT_TRUE(CopyFileA(options.c_str(), (options + ".kept").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((folder_ + "\\yclient.qf").c_str(), options.c_str(), FALSE));
    SetHostSetting("EntryMode", "");
    // The letter is cleared because an earlier start in this process may have set it; it must stay
    // empty when the options cannot be read.
    DateFormatLetter.clear();  // as in a fresh process
    Start();
    const auto& shown = dialogs_->Shown;
    const auto box = std::find_if(shown.begin(), shown.end(), [](const auto& b) { return b.Text == "Unable to read Sysop.qc"; });
    EXPECT_NE(box, shown.end());
    if (box != shown.end()) {
        EXPECT_EQ(box->Type, mtError);
    }
    EXPECT_EQ(EntryMode, "");
    EXPECT_EQ(DateFormatLetter, "");
    // The program is restarted before the kept original replaces the copied file.
    Restart();
    EXPECT_TRUE(MoveFileExA((options + ".kept").c_str(), options.c_str(), MOVEFILE_REPLACE_EXISTING));
}

}  // namespace
