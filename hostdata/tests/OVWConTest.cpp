// Configuration values against a scratch machine registry.
#include <gtest/gtest.h>

#include "hostdata/OVWCon.h"
#include "hostdata/tests/LookupComboRoutinesFixture.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"

namespace {

// Every expected message ends with this sentence, appended directly after the message's own full
// stop.
const std::string Contact = "Please contact KDV, Inc. for assistance.";

// SetUp sets the three alias keys' PhysicalName values and the remote key's printer values, and
// writes nothing under the host key. Shown messages are recorded in dialogs_ and checked from
// there.
class ConfigValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry_.SetString(AliasKeyVavuz, "PhysicalName", "C:\\DATA");
        registry_.SetString(AliasKeyOvwmas, "PhysicalName", "R:\\REMOTE");
        registry_.SetString(AliasKeyOvmngr, "PhysicalName", "M:\\CASEMGR");
        registry_.SetString(RemoteKey, "AuditPrinter", "Audit");
        registry_.SetString(RemoteKey, "BatchPrinter", "Batch");
        registry_.SetString(RemoteKey, "BatchPrintOptions", "Opts");
    }

    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : dialogs_.Shown) texts.push_back(box.Text);
        return texts;
    }

    TMachineRegistryOverride registry_;
    TScriptedDialogs dialogs_;
};

struct ReadCase {
    std::string Name;
    bool AliasMode;
    std::string Expected;
};

// The name picks the key and the value. In alias mode "REMOTE…" reads the Ovwmas alias's
// PhysicalName, "CMDATA" reads the Ovmngr one, and other names read their own value in the Vavuz
// key. In host mode "REMOTEXYZ" and "APRINTER" read AuditPrinter from the remote key, and
// "BPRINTER" reads BatchPrinter.
TEST_F(ConfigValues, NamesChooseKeyAndValueByPrefix)
{
    // PRINTEROPTS is also written under the host key. Getting "Opts" back therefore shows that the
    // read went to the remote key's BatchPrintOptions.
    registry_.SetString(HostKey, "EntryMode", "1");
    registry_.SetString(HostKey, "PRINTEROPTS", "host value");
    const ReadCase cases[] = {
        {"PhysicalName", true, "C:\\DATA"},
        {"REMOTEXYZ", true, "R:\\REMOTE"},
        {"CMDATA", true, "M:\\CASEMGR"},
        {"Description", true, ""},  // present key, missing value: empty and quiet
        {"EntryMode", false, "1"},
        {"REMOTEXYZ", false, "Audit"},
        {"BPRINTER", false, "Batch"},
        {"APRINTER", false, "Audit"},
        {"PRINTEROPTS", false, "Opts"},
        {"remote", false, ""},  // prefixes are case-sensitive: the Host value "remote", missing
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadConfigValue(c.Name, c.AliasMode), c.Expected) << c.Name << (c.AliasMode ? " alias" : " host");
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(ConfigValues, MissingKeyOrUnreadableValueGivesEmptyAndMessage)
{
    // SetUp leaves the host key out, so this read fails and shows the first message.
    EXPECT_EQ(ReadConfigValue("EntryMode", false), "");
    // The second failure comes from a DWORD value, which is not read as a string.
    registry_.SetDword(HostKey, "NumericOrder", 1);
    EXPECT_EQ(ReadConfigValue("NumericOrder", false), "");
    EXPECT_EQ(ShownTexts(),
              (std::vector<std::string>{
                      "Not able to read the 'EntryMode' value from the registry at this time." + Contact,
                      "Not able to read the 'NumericOrder' value from the registry at this time." + Contact}));
    EXPECT_EQ(dialogs_.Shown[0].Type, mtInformation);
}

TEST_F(ConfigValues, MissingAliasKeyNamesTheValueRead)
{
    // This read is done once while the keys exist, to show that only the second override makes the
    // next read fail.
    EXPECT_EQ(ReadConfigValue("CMDATA", true), "M:\\CASEMGR");
    TMachineRegistryOverride empty;  // a second, empty machine root
    EXPECT_EQ(ReadConfigValue("REMOTE", true), "");
    ASSERT_EQ(ShownTexts().size(), 1u);
    // The message names the value read, 'PhysicalName', and not the name 'REMOTE' that was asked
    // for.
    EXPECT_EQ(ShownTexts()[0], "Not able to read the 'PhysicalName' value from the registry at this time." + Contact);
}

struct WriteCase {
    std::string Name;
    std::string Key;
    std::string ValueName;
};

TEST_F(ConfigValues, WritesGoToTheValueTheNameSelectsAndReportSuccess)
{
    // Writes never create a key (see the next test), so the host key is made first.
    registry_.CreateKey(HostKey);
    // Printer names write to the remote key ("PPRINTER" goes to BatchPrintOptions).
    // "REMOTEPhysicalName" writes PhysicalName in the Vavuz alias key.
    const WriteCase cases[] = {
        {"EntryMode", HostKey, "EntryMode"},
        {"APRINTER", RemoteKey, "AuditPrinter"},
        {"BPRINTER", RemoteKey, "BatchPrinter"},
        {"PPRINTER", RemoteKey, "BatchPrintOptions"},
        {"PRINTEROPTS", HostKey, "PRINTEROPTS"},  // "PRINTER" at the first character: a Host value
        {"REMOTEPhysicalName", AliasKeyVavuz, "PhysicalName"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_TRUE(WriteConfigValue(c.Name, "v-" + c.Name)) << c.Name;
        EXPECT_EQ(registry_.ReadString(c.Key, c.ValueName), "v-" + c.Name) << c.Name;
    }
    // Besides the selected values, the writes leave "REMOTE Mode" in the Vavuz key's "Descripton"
    // value.
    EXPECT_EQ(registry_.ReadString(AliasKeyVavuz, "Descripton"), "REMOTE Mode");
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(ConfigValues, WriteIntoMissingKeyFailsWithoutCreatingIt)
{
    EXPECT_FALSE(WriteConfigValue("NumericOrder", "1"));
    // The override reads an absent value as "<missing>", so this shows the failed write created
    // nothing.
    EXPECT_EQ(registry_.ReadString(HostKey, "NumericOrder"), "<missing>");
    TMachineRegistryOverride empty;
    EXPECT_FALSE(WriteConfigValue("APRINTER", "x"));
    EXPECT_FALSE(WriteConfigValue("REMOTEPhysicalName", "x"));
    EXPECT_EQ(empty.ReadString(RemoteKey, "AuditPrinter"), "<missing>");
    // The printer message speaks of the remote default printer instead of naming the value. The
    // other two messages name the whole name that was written.
    EXPECT_EQ(ShownTexts(),
              (std::vector<std::string>{"Unable to reset the 'NumericOrder' value at this time." + Contact,
                                        "Unable to reset the remote default printer value at this time." + Contact,
                                        "Unable to reset the 'REMOTEPhysicalName' value at this time." + Contact}));
}

TEST(FormFrameStyle, ClearsTheFrameBitsAndKeepsTheOthers)
{
    TCreateParams params;
    params.Style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_SYSMENU;
    StripFormFrameStyle(params);
    EXPECT_EQ(params.Style, DWORD(WS_CHILD | WS_VISIBLE | WS_MAXIMIZEBOX | WS_SYSMENU));
}

}  // namespace

namespace {

// The application's main form (freed by the application) with a named, a watched and an unnamed edit; the cursor
// is put on one of them.
class HoverOverControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp asserts that this form became the application's main form. The application frees
        // it, so TearDown only hides it.
        form_ = Application->CreateForm<TForm>();
        form_->SetBounds(60, 60, 400, 200);
        named_ = AddEdit("CaseSuffix", 10);
        watched_ = AddEdit("ClientCode", 50);
        unnamed_ = AddEdit("", 90);
        form_->Show();
        PumpMessages();
        ASSERT_EQ(Application->MainForm(), form_);
    }
    void TearDown() override
    {
        // HoverWatchedControl is shared state. Clearing it lets later tests start with no watched
        // control.
        HoverWatchedControl = nullptr;
        form_->Hide();
        PumpMessages();
    }

    TEdit* AddEdit(const std::string& name, int top)
    {
        auto* edit = new TEdit(form_);
        edit->SetName(name);
        edit->SetParent(form_);
        edit->SetBounds(10, top, 150, 22);
        return edit;
    }

    // Puts the cursor on the control, calls the routine and tells whether the hover message arrived.
    bool HoverPostedOver(TWinControl* control)
    {
        RECT rect{};
        GetWindowRect(control->Handle(), &rect);
        // The cursor goes to the control's centre in screen coordinates: a window from x 70 to 220
        // puts it at 145.
        SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        PostHoverToMainForm();
        MSG message{};
        // Only HoverMessage for the form is looked at. PM_REMOVE takes it out, so the next call
        // starts with none waiting.
        return PeekMessageA(&message, form_->Handle(), HoverMessage, HoverMessage, PM_REMOVE) != 0;
    }

    TForm* form_ = nullptr;
    TEdit* named_ = nullptr;
    TEdit* watched_ = nullptr;
    TEdit* unnamed_ = nullptr;
};

TEST_F(HoverOverControls, PostedOnlyOverAnotherNamedControlWhileOneIsWatched)
{
    EXPECT_FALSE(HoverPostedOver(named_)) << "no watched control";
    // Once a control is watched, only a different control with a name gets the message. The
    // watched edit itself and the unnamed edit do not.
    HoverWatchedControl = watched_;
    EXPECT_TRUE(HoverPostedOver(named_));
    EXPECT_FALSE(HoverPostedOver(watched_));
    EXPECT_FALSE(HoverPostedOver(unnamed_));
}

}  // namespace

namespace {

TEST_F(LookupComboRoutines, SearchSwitchStoresTheThreeProperties)
{
    SetLookupComboSearch(first_, true);
    EXPECT_TRUE(first_->AutoDropDown());
    EXPECT_TRUE(first_->ShowMatchText());
    // Switching the search on sets exactly ssoEnabled in the options; switching it off empties
    // them.
    EXPECT_EQ(first_->SeqSearchOptions(), TvxSeqSearchOptions{ssoEnabled});
    SetLookupComboSearch(first_, false);
    EXPECT_FALSE(first_->AutoDropDown());
    EXPECT_FALSE(first_->ShowMatchText());
    EXPECT_TRUE(first_->SeqSearchOptions().Empty());
}

TEST_F(LookupComboRoutines, EditingKeysAndKeyZeroOnABlankTextSwitchTheSearchOff)
{
    const TKeyFilter filter = [](TvxDBCustomLookupCombo* combo, Word& key) { LookupComboKeyFilter(combo, key); };
    struct Case {
        Word Key;
        std::string Text;
        bool Off;
    };
    // Editing and caret keys switch the search off whatever the text is. Key 0 does so only when
    // the text is empty or all blanks, so " A " keeps the search on. Other keys, such as 'A',
    // VK_UP and VK_TAB, never switch it off.
    for (const Case& c : std::vector<Case>{{VK_BACK, "AB", true}, {VK_DELETE, "AB", true}, {VK_LEFT, "AB", true},
                                           {VK_RIGHT, "AB", true}, {VK_HOME, "AB", true}, {VK_END, "AB", true},
                                           {0, "   ", true}, {0, "", true}, {0, " A ", false}, {'A', "", false},
                                           {VK_UP, "", false}, {VK_TAB, "AB", false}})
        EXPECT_EQ(SwitchesSearchOff(filter, c.Key, c.Text), c.Off) << "key " << c.Key << " text '" << c.Text << "'";
}

TEST_F(LookupComboRoutines, ColoursEveryLookupComboOfTheOwnerAndRepaintsIt)
{
    // ColoursAndRepaints checks a yellow grid with a maroon font on both combos, a pending repaint
    // of each, and an uncoloured edit.
    EXPECT_TRUE(ColoursAndRepaints([](TComponent* owner) { ColorLookupCombos(owner); }));
}

}  // namespace
