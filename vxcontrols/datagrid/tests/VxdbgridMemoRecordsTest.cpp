// The data grid's memo dialog over the library's table on a record-manager file whose notes are a memo: a note
// edited in the dialog and saved reaches the file when the row is left; a cancelled one leaves the file as it was.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/datagrid/Vxmemo.h"
#include "vxdata/tests/DictionaryFolderTest.h"
#include "vxdata/vxDataSource.h"

namespace {

// memos.dat: No (key 0) and Notes, a 300-byte memo in the variable part; two records.
class MemoDialogOnRecordFile : public DictionaryFolderTest {
protected:
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        MakeDictionary({FileEntry(1, "memos", "memos.dat")},
                       {FieldEntry(1, 1, "No", BtrType::Integer, 0, 2),
                        FieldEntry(2, 1, "Notes", BtrType::String, 2, 300)});
        MakeFile("memos.dat", {2, {{1, 2, 0, BtrType::Integer}}, true});
        {
            TvxTable* writer = NewTable("memos", " 0 - No");
            writer->Open();
            writer->AppendRecord({Variant(1), Variant("Called twice\r\nNo answer")});
            writer->AppendRecord({Variant(2), Variant("Paid in full")});
            FreeTable(writer);
        }
        form_.reset(CreateObject<TForm>(nullptr));
        form_->SetBounds(60, 60, 360, 200);
        table_ = NewTable("memos", " 0 - No");
        table_->Open();
        source_ = new TvxDataSource(form_.get());
        source_->SetDataSet(table_);
        grid_ = new TvxDBGrid(form_.get());
        grid_->SetParent(form_.get());
        grid_->SetBounds(8, 8, 330, 140);
        grid_->SetDataSource(source_);
        form_->Show();
        ActivateForm(form_.get());
        grid_->SetFocus();
        TypeKey(VK_RIGHT);
        PumpMessages();
    }
    void TearDown() override
    {
        form_.reset();
        PumpMessages();
        FreeTable(table_);
        DictionaryFolderTest::TearDown();
    }

    // The note of the record as the file holds it, read through a table of its own.
    std::string StoredNote(Integer no)
    {
        TvxTable* reader = NewTable("memos", " 0 - No");
        reader->Open();
        const std::string note =
            reader->Locate("No", Variant(no), {}) ? reader->FieldByName("Notes")->AsString() : "(no record)";
        FreeTable(reader);
        return note;
    }

    TScriptedDialogs dialogs_;
    std::unique_ptr<TForm> form_;
    TvxTable* table_ = nullptr;
    TvxDataSource* source_ = nullptr;
    TvxDBGrid* grid_ = nullptr;
};

// F2 opens the note of the first record; a line typed at its end and Ctrl+Enter keep it, Down leaves the row and
// the file holds the note. A double click opens the second; its typing cancelled with Esc and the question answered
// Yes leaves the file alone.
TEST_F(MemoDialogOnRecordFile, ASavedNoteReachesTheFileAndACancelledOneDoesNot)
{
    ASSERT_EQ(grid_->Col(), 2);
    std::string shown;
    dialogs_.AnswerNextModalForm([&](TCustomForm* window) {
        auto* memo = dynamic_cast<TvxMemoDlg*>(window);
        ASSERT_NE(memo, nullptr);
        shown = memo->Memo->Text();
        EXPECT_TRUE(SaveWindowToPng(window->Handle(), "vxdbgrid-memo-records-dialog.png"));
        TypeKey(VK_END, {ssCtrl});
        TypeText("\rCall again");
        TypeKey(VK_RETURN, {ssCtrl});
    });
    TypeKey(VK_F2);
    EXPECT_EQ(shown, "Called twice\r\nNo answer");
    EXPECT_EQ(table_->State(), dsEdit);
    TypeKey(VK_DOWN);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(StoredNote(1), "Called twice\r\nNo answer\r\nCall again");

    dialogs_.AnswerNextModalForm([&](TCustomForm*) {
        TypeText("Never paid");
        dialogs_.AnswerNextBox(mrYes);
        TypeKey(VK_ESCAPE);
    });
    const TRect cell = grid_->CellRect(2, grid_->Row());
    MouseDoubleClick(grid_, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Text, "Changes have been made!  Are you sure you wish to cancel?");
    EXPECT_EQ(table_->State(), dsBrowse);
    TypeKey(VK_UP);
    EXPECT_EQ(StoredNote(2), "Paid in full");
}

}  // namespace
