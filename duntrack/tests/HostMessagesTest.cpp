// The host product's messages and the application's key filter, in-process: atom texts read safely, the client
// and case messages sent as the host sends them (through the host-message driver), and keys typed for real.
#include <gtest/gtest.h>

#include "duntrack/HostMessages.h"
#include "duntrack/OVWDatModU.h"
#include "duntrack/tests/TrackingProgramFixture.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/StringRoutines.h"
#include "tools/hostmsg/HostMsgSend.h"
#include "vcl/Grids.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace {

// A client atom holds a seven-character code followed by the name. A case atom holds code 7, name
// 72 and suffix 7. Parts missing from a short text come back empty, so "DEL" yields only a code
// and "CASTLE Castlemoor" yields code "CASTLE " and name "Castlemoor".
TEST(HostAtoms, TextsAreReadByPositionAndShortTextsLeaveTheMissingPartsEmpty)
{
    struct Case {
        std::string text;
        bool caseMessage;
        THostAccount expected;
    };
    // The name fills all 72 name characters, so CaseAtomText pads the suffix "12" to seven
    // characters.
    const std::string name72 = std::string(70, 'n') + "NN";
    const Case cases[] = {
        {ClientAtomText("ACME", "Acme Tooling Co."), false, {"ACME   ", "Acme Tooling Co.", ""}},
        {"BARR", false, {"BARR", "", ""}},
        {"", false, {"", "", ""}},
        {CaseAtomText("CASTLE", "Castlemoor Holdings", "      3"), true,
         {"CASTLE ", "Castlemoor Holdings" + std::string(53, ' '), "      3"}},
        {CaseAtomText("HALE", name72, "12"), true, {"HALE   ", name72, "12     "}},
        {"CASTLE Castlemoor", true, {"CASTLE ", "Castlemoor", ""}},
        {"DEL", true, {"DEL", "", ""}},
        {"ACME   " + std::string(72, ' ') + "1", true, {"ACME   ", std::string(72, ' '), "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        const THostAccount read = c.caseMessage ? CaseAtomAccount(c.text) : ClientAtomAccount(c.text);
        EXPECT_EQ(read.ClientCode, c.expected.ClientCode);
        EXPECT_EQ(read.ClientName, c.expected.ClientName);
        EXPECT_EQ(read.CaseSuffix, c.expected.CaseSuffix);
    }
    // 7 + 72 + 7 = 86 characters for any case atom.
    EXPECT_EQ(CaseAtomText("A", "B", "1").size(), 86u);
    const std::string longName(300, 'x');
    // A client text of 7 + 300 characters yields a name capped at 255.
    EXPECT_EQ(ClientAtomAccount("ACME   " + longName).ClientName.size(), 255u);
}

// The atom is added once, so one delete removes it; reading it afterwards, or reading atom 0,
// gives no text.
TEST(HostAtoms, AGlobalAtomIsReadUpToItsTextAndAMissingAtomReadsAsNone)
{
    const std::string text = ClientAtomText("ELM", "Elm Street Bakery");
    const ATOM atom = GlobalAddAtomA(text.c_str());
    ASSERT_NE(atom, 0);
    EXPECT_EQ(ReadGlobalAtom(atom), text);
    GlobalDeleteAtom(atom);
    EXPECT_EQ(ReadGlobalAtom(atom), std::nullopt);
    EXPECT_EQ(ReadGlobalAtom(0), std::nullopt);
}

// Fault mended: without a tracking program the driver broadcast the message and reported it delivered.
TEST(HostMessageDriver, WithoutATrackingProgramNothingIsDeliveredAndTheDriverSaysSo)
{
    // This needs no tracking program in the session. The in-process send must then report failure
    // within its 2000 ms timeout.
    ASSERT_FALSE(TrackingProgramRuns());
    EXPECT_FALSE(SendHostMessage(JustCalledFromClientName, ClientAtomText("ACME", "Acme Tooling Co."), 2000));
    // The driver executable is taken from the test binary's own folder and run as a separate
    // process; it must exit with code 1.
    const std::string exe = ExtractFilePath(ParamStr(0)) + "hostmsg.exe";
    // The path is quoted in case it contains blanks. The string is not const because
    // CreateProcessA may write into its command-line buffer.
    std::string commandLine = "\"" + exe + "\" client ACME";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_EQ(exitCode, 1u);
}

TEST_F(TrackingProgram, TheClientMessageLoadsTheClientOnceAndTheCaseMessageReloadsTheAccount)
{
    Start({"", "BARR", "Barrington, Helen"});
    TClientCaseLookF1* a = Account();
    ASSERT_EQ(Trim(a->ClientCode->Text()), "BARR");

    // A client message with no case switches to that client with an empty suffix. This client's
    // notes hang only on its case, so the grid stays empty.
    ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Delgado, Ramon")));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "");
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), "") << "DELGADO has notes only on its case";
    const std::string totalAR = a->TotalAR->Caption();
    EXPECT_FALSE(Trim(totalAR).empty());

    // The same code again, with another name: nothing happens.
    ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Someone Else")));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
    // A repeated client code is ignored entirely, so the name from the second atom does not
    // replace the shown one.
    EXPECT_NE(Trim(a->ClientName->Text()), "Someone Else");

    // Another case: the account is reset and the client-matter browsed.
    ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("DELGADO", "Delgado, Ramon", "1")));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "1");
    EXPECT_TRUE(a->CaseChosen());
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), "Settlement expected next quarter; client asks to defer payment.");

    // Moving to another client's case clears the previous case's notes from the grid.
    ASSERT_TRUE(SendHostMessage(JustCalledFromCaseName, CaseAtomText("ACME", "Acme Tooling Co.", "10")));
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ACME");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "10");
    EXPECT_EQ(Trim(a->StringGrid1->Cells(0, 0)), "") << "the notes of the case before are gone";
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});

    // A client atom with the code alone.
    ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, "ELM"));
    // A client atom holding only the code is enough to switch clients.
    PumpMessages();
    EXPECT_EQ(Trim(a->ClientCode->Text()), "ELM");
    EXPECT_EQ(Trim(a->CaseSuffix->Text()), "");
    Screenshot(Main()->Handle(), "duntrack-main-host-message.png");
}

// The bring-to-front and refresh messages carry empty texts. The client message is sent straight
// to the main window with both parameters zero, so it comes with no atom; none of these may change
// the account or show a box.
TEST_F(TrackingProgram, MessagesWithoutAnAccountAndUnreadableAtomsChangeNothing)
{
    Start({"", "BARR", "Barrington, Helen"});
    ASSERT_TRUE(SendHostMessage(BringAcctStatToFrontName, ""));
    ASSERT_TRUE(SendHostMessage(AccountStatusRefreshName, ""));
    // RegisterWindowMessageA returns the same message number for the same name, so this matches
    // what the driver sends.
    SendMessageA(Main()->Handle(), RegisterWindowMessageA(JustCalledFromClientName), 0, 0);
    PumpMessages();
    EXPECT_EQ(Trim(Account()->ClientCode->Text()), "BARR");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Escape keeps focus where it is. Space in an empty client field moves to its partner without
// typing anything, and a second Space moves back.
TEST_F(TrackingProgram, EscapeIsEatenAndSpaceInAnEmptyFieldMovesToItsPartner)
{
    Start();
    TClientCaseLookF1* a = Account();
    ASSERT_TRUE(HasFocus(a->ClientCode));
    TypeKey(VK_ESCAPE);
    EXPECT_TRUE(HasFocus(a->ClientCode));
    TypeKey(VK_SPACE);
    EXPECT_TRUE(HasFocus(a->ClientName));
    EXPECT_EQ(a->ClientCode->Text(), "");
    EXPECT_EQ(a->ClientName->Text(), "");
    TypeKey(VK_SPACE);
    EXPECT_TRUE(HasFocus(a->ClientCode));

    // The filter eats Escape wherever it is sent.
    TMsg escape{Main()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    bool handled = false;
    Main()->AppMessage(escape, handled);
    EXPECT_TRUE(handled);
    TMsg keyUp{a->ClientCode->Handle(), WM_KEYUP, 'A', 0, 0, {}};
    handled = false;
    Main()->AppMessage(keyUp, handled);
    EXPECT_FALSE(handled);
}

// With numeric order on, typing "12" and pressing Tab leaves "     12", right-justified to seven
// characters, and chooses the case without a box.
TEST_F(TrackingProgram, InNumericOrderATypedSuffixIsRightJustifiedBeforeTabLeavesIt)
{
    Start({"", "HALE", "Hale, Victor"});
    TClientCaseLookF1* a = Account();
    ASSERT_TRUE(NumericOrder);
    a->CaseSuffix->SetFocus();
    PumpMessages();
    TypeText("12");
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_EQ(a->CaseSuffix->Text(), "     12");
    EXPECT_FALSE(HasFocus(a->CaseSuffix));
    EXPECT_TRUE(a->CaseChosen());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

TEST_F(TrackingProgram, AClickOnADropDownRowTakesItAndLeavesTheField)
{
    Start();
    TClientCaseLookF1* a = Account();
    ASSERT_TRUE(HasFocus(a->ClientCode));
    a->ClientCode->DropDown();
    PumpMessages();
    ASSERT_TRUE(a->ClientCode->IsDroppedDown());
    TvxPopupGrid* grid = a->ClientCode->DropDownGrid();
    const TRect row = grid->CellRect(0, 2);
    // The click lands in the middle of row 2's first cell, which picks the third client in the
    // list, closes the list, moves focus on and loads the totals.
    MouseClick(grid, TPoint{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    PumpMessages();
    EXPECT_FALSE(a->ClientCode->IsDroppedDown());
    EXPECT_EQ(Trim(a->ClientCode->Text()), "CASTLE");
    EXPECT_FALSE(HasFocus(a->ClientCode));
    EXPECT_FALSE(Trim(a->TotalAR->Caption()).empty());
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
}

// Fault mended: in the entry modes that leave the client code out, a client message browsed the new client beside the
// CCA and phone of the client shown before.
TEST_F(TrackingProgram, AClientMessageShowsTheNewClientsPhoneAndCCAInEveryEntryMode)
{
    Start({"", "DELGADO", "Delgado, Ramon"});
    // The phone and CCA of the target client are recorded from its own start-up first.
    const std::string phone = Account()->Phone->Caption(), cca = Account()->CCA->Caption();
    for (const std::string mode : {"C", "N", "S", "A"}) {
        SCOPED_TRACE(mode);
        Restart();
        SetHostSetting("EntryMode", mode);
        Start({"", "BARR", "Barrington, Helen"});
        TClientCaseLookF1* a = Account();
        // The starting client's phone must differ from the target's, or the later comparison would
        // prove nothing.
        ASSERT_NE(a->Phone->Caption(), phone);
        ASSERT_TRUE(SendHostMessage(JustCalledFromClientName, ClientAtomText("DELGADO", "Delgado, Ramon")));
        PumpMessages();
        ASSERT_EQ(Trim(a->ClientCode->Text()), "DELGADO");
        EXPECT_TRUE(a->Phone->Visible());
        EXPECT_EQ(a->Phone->Caption(), phone);
        EXPECT_EQ(a->CCA->Caption(), cca);
    }
}

}  // namespace
