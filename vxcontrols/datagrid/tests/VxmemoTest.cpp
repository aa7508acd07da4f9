// The memo dialog's window over an in-memory table: keys, the changes warning, write-back, layout and user buttons.
#include <gtest/gtest.h>

#include "db/BinaryFields.h"
#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxdata/Vxintl.h"

namespace {

class MemoDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table holds a single record: Ann with a two-line memo. First leaves that record
        // current, so every test starts with the dialog on Ann's notes and the table in dsBrowse.
        table = new TMemDataSet(nullptr);
        table->FieldDefs()->Add("Name", ftString, 20);
        table->FieldDefs()->Add("Notes", ftMemo);
        table->Open();
        table->AppendRecord({Variant("Ann"), Variant("First line\r\nSecond line")});
        table->First();
        source = new TDataSource(nullptr);
        source->SetDataSet(table);
        // The dialog is owned by a shown and activated form. TearDown deletes this form and never
        // deletes the dialog itself.
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(40, 40, 300, 200);
        form->Show();
        ActivateForm(form);
        dialog = new TvxMemoDialog(form);
        dialog->SetDataSource(source);
        dialog->SetDataField("Notes");
        PumpMessages();
    }

    void TearDown() override
    {
        // The form goes first, then the data source, then the table. The final PumpMessages drains
        // what the destroyed windows left in the queue.
        delete form;
        source->Free();
        table->Free();
        PumpMessages();
    }

    // Runs the dialog with the script inside its window; the window seen is kept for the checks.
    bool Run(const std::function<void(TvxMemoDlg*)>& script)
    {
        // The callback runs inside the dialog's modal loop once the window appears. It captures by
        // reference, so window and seen remain readable after Execute returns.
        dialogs.AnswerNextModalForm([&](TCustomForm* shown) {
            window = dynamic_cast<TvxMemoDlg*>(shown);
            ActivateForm(window);
            window->Memo->SetFocus();
            PumpMessages();
            // The snapshot is taken before the script runs, so the checks see the window as it
            // opened: its first text, its layout and its buttons.
            seen = Seen{window->Memo->Text(),   window->BoundsRect(),          window->Memo->BoundsRect(),
                        window->OKBtn->Visible(), window->CancelBtn->Visible(), window->OKBtn->Left(),
                        window->Memo->ReadOnly()};
            script(window);
            // The modal loop closes the window after the script; a script that did not end it fails.
            if (window->ModalResult() != mrNone) return;
            ADD_FAILURE() << "the window was not closed";
            window->Memo->SetModified(false);
            window->SetModalResult(mrCancel);
        });
        // Execute returns true when the window closes by OK, Ctrl+Enter or F2. It returns false on
        // Escape.
        return dialog->Execute();
    }

    struct Seen {
        std::string Text;
        TRect Bounds;
        TRect MemoBounds;
        bool OKVisible;
        bool CancelVisible;
        Integer OKLeft;
        bool ReadOnly;
    };

    // This reads the field's current value. After a write-back the table stays in dsEdit, so the
    // value read here is not yet posted.
    std::string Notes() { return table->FieldByName("Notes")->AsString(); }

    // Records every message box in Shown and answers boxes with the results queued by
    // AnswerNextBox.
    TScriptedDialogs dialogs;
    TMemDataSet* table = nullptr;
    TDataSource* source = nullptr;
    TForm* form = nullptr;
    TvxMemoDialog* dialog = nullptr;
    TvxMemoDlg* window = nullptr;
    Seen seen{};
};

// An untouched memo closes on Escape without a box, and the table is not put into edit.
TEST_F(MemoDialog, EscapeWithoutChangesClosesWithoutAsking)
{
    EXPECT_FALSE(Run([](TvxMemoDlg*) { TypeKey(VK_ESCAPE); }));
    EXPECT_EQ(seen.Text, "First line\r\nSecond line");
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(table->State(), dsBrowse);
}

// The first box is answered mrNo, so CloseQuery returns false and the typed X stays in the memo.
// The second box is answered mrYes, so the Escape then closes the window. Both boxes are recorded,
// and the field keeps its old text.
TEST_F(MemoDialog, ChangesAreConfirmedBeforeCancelling)
{
    bool stayedOpen = false;
    std::string keptText;
    const bool confirmed = Run([&](TvxMemoDlg* shown) {
        TypeText("X");
        dialogs.AnswerNextBox(mrNo);
        stayedOpen = !shown->CloseQuery();
        keptText = shown->Memo->Text();
        dialogs.AnswerNextBox(mrYes);
        TypeKey(VK_ESCAPE);
    });
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(keptText.find('X'), std::string::npos);
    ASSERT_EQ(dialogs.Shown.size(), 2u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Changes have been made!  Are you sure you wish to cancel?");
    EXPECT_EQ(dialogs.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(Notes(), "First line\r\nSecond line");
    EXPECT_EQ(table->State(), dsBrowse);
}

// Ctrl+End puts the caret after the last line, so Z is appended. OnCloseDialog still sees
// dsBrowse, which shows it runs before the text is written; the write-back is what leaves the
// table in dsEdit.
TEST_F(MemoDialog, CtrlEnterWritesTheMemoExactly)
{
    std::vector<std::string> events;
    dialog->OnInitDialog = [&](TvxMemoDlg* shown) { events.push_back(shown ? "init" : "init without window"); };
    dialog->OnCloseDialog = [&](TvxMemoDlg* shown) {
        events.push_back(std::string("close ") + (table->State() == dsBrowse ? "before writing" : "after"));
        EXPECT_EQ(shown, window);
    };
    EXPECT_TRUE(Run([](TvxMemoDlg*) {
        TypeKey(VK_END, {ssCtrl});
        TypeText("Z");
        TypeKey(VK_RETURN, {ssCtrl});
    }));
    EXPECT_EQ(Notes(), "First line\r\nSecond lineZ");  // no line break added after the last line
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(events, (std::vector<std::string>{"init", "close before writing"}));
    EXPECT_TRUE(dialogs.Shown.empty());
}

// The caret starts at the front of the text, so B gives "BAnn". Cancel returns the table to
// dsBrowse, which lets the second run show that an unchanged text puts nothing into edit.
TEST_F(MemoDialog, F2WritesAStringFieldAndAnUnchangedTextIsNotWritten)
{
    dialog->SetDataField("Name");
    EXPECT_TRUE(Run([](TvxMemoDlg*) {
        TypeText("B");
        TypeKey(VK_F2);
    }));
    EXPECT_EQ(seen.Text, "Ann");
    EXPECT_EQ(table->FieldByName("Name")->AsString(), "BAnn");
    table->Cancel();

    EXPECT_TRUE(Run([](TvxMemoDlg*) { TypeKey(VK_F2); }));
    EXPECT_EQ(table->State(), dsBrowse);
}

// In view-only mode the memo is read-only, so the typed Q is lost. Only OK shows. Its left edge is
// half the memo's width, less half a button width, plus the memo's left. For example, a memo at 6
// that is 280 wide with 75-wide buttons gives 140 - 37 + 6 = 109.
TEST_F(MemoDialog, ViewOnlyOffersOkAloneCentredUnderTheMemo)
{
    dialog->SetMemoAttributes({mSizeable, mWordWrap, mViewOnly});
    EXPECT_TRUE(Run([](TvxMemoDlg* shown) {
        SaveWindowToPng(shown->Handle(), "memo-dialog-view-only.png");
        TypeText("Q");
        ClickControl(shown->OKBtn);
    }));
    EXPECT_TRUE(seen.ReadOnly);
    EXPECT_TRUE(seen.OKVisible);
    EXPECT_FALSE(seen.CancelVisible);
    const Integer memoWidth = seen.MemoBounds.right - seen.MemoBounds.left;
    EXPECT_EQ(seen.OKLeft, memoWidth / 2 - window->CancelBtn->Width() / 2 + seen.MemoBounds.left);
    EXPECT_EQ(Notes(), "First line\r\nSecond line");
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(MemoDialog, BoundsFollowTheDialogSettingsAndTheLayoutTheMetrics)
{
    struct Case {
        Integer Left, Top, Width, Height;
        TRect Expected;  // left -1: centred (not checked), only the size
    };
    // The memo's height is the window's height less this sum: two dialog frames, the caption, and
    // 53.
    const Integer frameAndCaption = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 53;
    // In the first case the bounds are exactly left, top, left+width and top+height. A left of 0
    // gives a centred window of the requested size. A left of -1 with height 396 is expected to
    // come out 395 high.
    for (const Case& c : {Case{50, 60, 420, 300, {50, 60, 470, 360}}, Case{0, 0, 500, 330, {-1, 0, 500, 330}},
                          Case{-1, 0, 561, 396, {-1, 0, 561, 395}}}) {
        dialog->SetDlgLeft(c.Left);
        dialog->SetDlgTop(c.Top);
        dialog->SetDlgWidth(c.Width);
        dialog->SetDlgHeight(c.Height);
        EXPECT_FALSE(Run([](TvxMemoDlg*) { TypeKey(VK_ESCAPE); }));
        const TRect& b = seen.Bounds;
        if (c.Expected.left >= 0) {
            EXPECT_EQ(b.left, c.Expected.left);
            EXPECT_EQ(b.top, c.Expected.top);
            EXPECT_EQ(b.right, c.Expected.right);
            EXPECT_EQ(b.bottom, c.Expected.bottom);
        } else {
            EXPECT_EQ(b.right - b.left, c.Expected.right) << c.Width;
            EXPECT_EQ(b.bottom - b.top, c.Expected.bottom) << c.Height;
        }
        // In every case the memo sits at 6,6 and is 20 narrower than the window.
        EXPECT_EQ(seen.MemoBounds.left, 6);
        EXPECT_EQ(seen.MemoBounds.top, 6);
        EXPECT_EQ(seen.MemoBounds.right - seen.MemoBounds.left, (b.right - b.left) - 20);
        EXPECT_EQ(seen.MemoBounds.bottom - seen.MemoBounds.top, (b.bottom - b.top) - frameAndCaption);
        const Integer memoWidth = seen.MemoBounds.right - seen.MemoBounds.left;
        // For example, with width 420 the memo is 400 wide, and with a 75-wide OK button this
        // gives 400 - (75 + 20) * 2 = 210.
        EXPECT_EQ(seen.OKLeft, memoWidth - (window->OKBtn->Width() + 20) * 2);
    }
}

// Button 1's handler replaces the memo's text, and OK then writes that text to the field. The
// panel's layout is checked relative to the memo: 2 below its bottom and 1 left of its left edge.
// The first button is 10 in, the second 15 after the first, and the panel ends 10 past the second.
TEST_F(MemoDialog, UserButtonsShowOnTheirPanelAndReachTheMemo)
{
    dialog->SetUserButton1Caption("Stamp");
    dialog->SetUserButton2Caption("Clear");
    dialog->SetCaption("Notes of Ann");
    std::vector<std::string> clicks;
    dialog->OnUserButton1Click = [&](TvxMemoDlg*, TMemo* memo) {
        clicks.push_back("1");
        memo->SetText("Stamped");
    };
    dialog->OnUserButton2Click = [&](TvxMemoDlg*, TMemo*) { clicks.push_back("2"); };
    TRect panel{}, first{}, second{};
    std::string caption;
    EXPECT_TRUE(Run([&](TvxMemoDlg* shown) {
        panel = shown->UserButtonPanel->BoundsRect();
        first = shown->UserButton1->BoundsRect();
        second = shown->UserButton2->BoundsRect();
        caption = shown->Caption();
        SaveWindowToPng(shown->Handle(), "memo-dialog-user-buttons.png");
        MouseClick(shown->UserButton1, {10, 10});
        MouseClick(shown->UserButton2, {10, 10});
        ClickControl(shown->OKBtn);
    }));
    EXPECT_EQ(caption, "Notes of Ann");
    EXPECT_EQ(clicks, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(panel.top, seen.MemoBounds.bottom + 2);
    EXPECT_EQ(panel.left, seen.MemoBounds.left - 1);
    EXPECT_EQ(first.left, 10);
    EXPECT_EQ(second.left, first.right + 15);
    EXPECT_EQ(panel.right - panel.left, second.right + 10);
    EXPECT_EQ(Notes(), "Stamped");
}

// The unknown field name throws from Execute before any window is created. FormCount of 1 shows
// that only the fixture's form exists.
TEST_F(MemoDialog, AFieldThatDoesNotExistFailsBeforeTheWindowShows)
{
    EXPECT_THROW(
        {
            dialog->SetDataField("Nothing");
            dialog->Execute();
        },
        std::exception);
    EXPECT_EQ(Screen->FormCount(), 1);
}

}  // namespace
