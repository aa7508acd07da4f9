// The data-aware rich edit over the library's table on a record-manager file whose notes are a 500-byte memo: the
// memo shows, takes edits and formatting and comes back from the file as written; a text longer than the memo is
// refused and kept in the window; rich text the window cannot take is refused and the stored value kept; a note
// another program changed is shown again when typing begins. Its editor window, opened with F2, as its user sees it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <richedit.h>

#include "db/DataSource.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/richtext/vxrchdlg.h"
#include "vxcontrols/richtext/vxrich.h"
#include "vxcontrols/dialogs/tests/PolledStep.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxdata/tests/DictionaryFolderTest.h"

namespace {

constexpr Word MemoSize = 500;  // the memo holds 499 characters and its terminator

const char* const NoteRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 first line\\par {\\b bold} second\\par\\pard third}";

// Another program writing a note: this test program's disabled test run in a child process, told the folder and the
// note in its environment.
const char* const FolderVariable = "RICHTABLE_NOTES_FOLDER";
const char* const NoteVariable = "RICHTABLE_NOTE";

std::string Variable(const char* name)
{
    std::string value(8192, '\0');
    value.resize(GetEnvironmentVariableA(name, value.data(), DWORD(value.size())));
    return value;
}

// Runs the child and waits for it; its exit code (0 when it wrote the note).
DWORD WriteNoteElsewhere(const std::string& folder, const std::string& rtf)
{
    SetEnvironmentVariableA(FolderVariable, folder.c_str());
    SetEnvironmentVariableA(NoteVariable, rtf.c_str());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = "\"" + std::string(self) +
                       "\" --gtest_filter=AnotherProgram.DISABLED_WritesTheFirstNote --gtest_also_run_disabled_tests";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    DWORD code = DWORD(-1);
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        WaitForSingleObject(started.hProcess, 120000);
        GetExitCodeProcess(started.hProcess, &code);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    SetEnvironmentVariableA(FolderVariable, nullptr);
    SetEnvironmentVariableA(NoteVariable, nullptr);
    return code;
}

// notes.dat: No (key 0) and Notes, a memo; the first record holds NoteRtf.
class RichEditOnRecordFile : public DictionaryFolderTest {
protected:
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        MakeDictionary({FileEntry(1, "notes", "notes.dat")},
                       {FieldEntry(1, 1, "No", BtrType::Integer, 0, 2),
                        FieldEntry(2, 1, "Notes", BtrType::String, 2, MemoSize)});
        MakeFile("notes.dat", {2, {{1, 2, 0, BtrType::Integer}}, true});  // the memo in the variable part
        WriteNote(NoteRtf);
        OpenForm();
    }
    void TearDown() override
    {
        CloseForm();
        DictionaryFolderTest::TearDown();
    }

    // The form with the bound control and an edit to leave it for, over a table of its own.
    void OpenForm()
    {
        table_ = NewTable("notes", " 0 - No");
        table_->Open();
        source_ = new TDataSource(nullptr);
        source_->SetDataSet(table_);
        form_ = CreateObject<TForm>(nullptr);
        form_->SetBounds(40, 40, 440, 300);
        form_->SetCaption("Notes on a record file");
        notes_ = new TvxDBRichEdit(form_);
        notes_->SetParent(form_);
        notes_->SetBounds(8, 8, 410, 200);
        notes_->SetPopupOptions(TvxRichEditPopupOptions::FromMask(0x3FFF));
        notes_->SetDataSource(source_);
        notes_->SetDataField("Notes");
        other_ = new TEdit(form_);
        other_->SetParent(form_);
        other_->SetBounds(8, 220, 200, 22);
        form_->Show();
        ActivateForm(form_);
        PumpMessages();
    }
    void CloseForm()
    {
        delete form_;
        form_ = nullptr;
        PumpMessages();
        delete source_;
        source_ = nullptr;
        FreeTable(table_);
    }
    void Reopen()
    {
        CloseForm();
        OpenForm();
    }

    // The memo of the first record as the file holds it, read by a table of its own.
    std::string StoredNote()
    {
        TvxTable* reader = NewTable("notes", " 0 - No");
        reader->Open();
        const std::string note = reader->FieldByName("Notes")->AsString();
        FreeTable(reader);
        return note;
    }
    void AppendNote(Integer no, const std::string& rtf)
    {
        TvxTable* writer = NewTable("notes", " 0 - No");
        writer->Open();
        writer->Append();
        writer->FieldByName("No")->SetAsInteger(no);
        writer->FieldByName("Notes")->SetAsString(rtf);
        writer->Post();
        FreeTable(writer);
    }
    void WriteNote(const std::string& rtf)
    {
        TvxTable* writer = NewTable("notes", " 0 - No");
        writer->Open();
        if (writer->IsEmpty())
            writer->Append();
        else
            writer->Edit();
        writer->FieldByName("No")->SetAsInteger(1);
        writer->FieldByName("Notes")->SetAsString(rtf);
        writer->Post();
        FreeTable(writer);
    }

    // A note of words that nearly fills the memo, stored; the note as stored.
    std::string WriteNearlyFullNote()
    {
        std::string words;
        while (words.size() < 280) words += "note ";
        const std::string note = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 " + words + "}";
        WriteNote(note);
        return note;
    }

    // Leaves the control by Tab, which writes the field, and posts the record.
    void LeaveAndPost()
    {
        TypeKey(VK_TAB);
        PumpMessages();
        if (table_->State() == dsEdit) table_->Post();
    }
    void Focus(Integer caret)
    {
        notes_->SetFocus();
        PumpMessages();
        notes_->SetSelStart(caret);
    }
    PARAFORMAT2 ParagraphAt(Integer position)
    {
        notes_->SetSelStart(position);
        return notes_->ParagraphFormat();
    }
    bool BoldAt(Integer position)
    {
        notes_->SetSelStart(position);
        notes_->SetSelLength(1);
        return notes_->SelAttributes()->Style().Contains(fsBold);
    }
    // The window's characters, paragraph ends as CR.
    std::wstring WideText()
    {
        std::wstring text(2048, L'\0');
        GETTEXTEX get{DWORD(text.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
        text.resize(size_t(SendMessageA(notes_->Handle(), EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()))));
        return text;
    }
    std::vector<std::string> ShownLines()
    {
        std::vector<std::string> lines;
        for (Integer i = 0; i < notes_->Lines()->Count(); ++i) lines.push_back(notes_->Lines()->Strings(i));
        return lines;
    }

    // Opens the editor with F2 in the control; the script runs in the editor's modal loop and must close it.
    void EditWithF2(const std::function<void(TvxRichEditForm*)>& script)
    {
        Focus(0);
        dialogs_.AnswerNextModalForm([&](TCustomForm* shown) {
            auto* editor = static_cast<TvxRichEditForm*>(shown);
            ActivateForm(editor);
            editor->RichEdit1->SetFocus();
            PumpMessages();
            script(editor);
        });
        TypeKey(VK_F2);
        PumpMessages();
    }

    TScriptedDialogs dialogs_;
    TvxTable* table_ = nullptr;
    TDataSource* source_ = nullptr;
    TForm* form_ = nullptr;
    TvxDBRichEdit* notes_ = nullptr;
    TEdit* other_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(RichEditOnRecordFile, TheMemoShowsTakesTypingAndComesBackFromTheFile)
{
    EXPECT_EQ(ShownLines(), (Lines{"first line", "bold second", "third"}));
    EXPECT_TRUE(BoldAt(12));
    EXPECT_FALSE(notes_->LoadFailed());
    Focus(5);
    TypeText("X");
    EXPECT_EQ(table_->State(), dsEdit);
    LeaveAndPost();

    const std::string stored = StoredNote();
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
    EXPECT_NE(stored.find("firstX line"), std::string::npos) << stored;
    EXPECT_EQ(stored.find('\0'), std::string::npos);
    Reopen();
    EXPECT_EQ(ShownLines(), (Lines{"firstX line", "bold second", "third"}));
    EXPECT_TRUE(BoldAt(13));
    PumpMessages();
    ASSERT_TRUE(SaveWindowToPng(form_->Handle(), "vxrichedtable.png"));
}

// Formatting makes rich text grow: a bullet on a note that nearly fills the memo is refused with the engine's
// error when the record is written; nothing reaches the file and the window keeps the edit.
TEST_F(RichEditOnRecordFile, AMemoLongerThanTheFieldIsRefusedAndTheEditKept)
{
    const std::string nearlyFull = WriteNearlyFullNote();
    Reopen();
    ASSERT_EQ(notes_->Text().rfind("note note", 0), 0u);
    Focus(0);
    notes_->PopupItem(piBullet)->Click();
    PumpMessages();
    ASSERT_EQ(table_->State(), dsEdit);
    TypeKey(VK_TAB);
    PumpMessages();
    EXPECT_TRUE(notes_->Focused());
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_NE(dialogs_.Shown[0].Text.find("longer than the 499 characters"), std::string::npos)
        << dialogs_.Shown[0].Text;
    EXPECT_EQ(notes_->Paragraph()->Numbering(), nsBullet);
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_THROW(table_->Post(), Exception);
    EXPECT_EQ(StoredNote(), nearlyFull);
    EXPECT_EQ(notes_->GetField()->AsString(), nearlyFull) << "the refused write left the field as it was";
    TypeKey(VK_ESCAPE);  // gives up the edit: the stored note shows again
    EXPECT_EQ(notes_->Text().rfind("note note", 0), 0u) << notes_->Text();
    EXPECT_EQ(notes_->Paragraph()->Numbering(), nsNone);
    table_->Post();
    EXPECT_EQ(StoredNote(), nearlyFull);
}

// Save and Exit with more than the memo holds: the box says why, the editor stays open with the typing; leaving it
// and the edit with Esc shows and keeps the stored note.
TEST_F(RichEditOnRecordFile, ASaveTheMemoCannotHoldKeepsTheEditorAndTheStoredNote)
{
    const std::string note = WriteNearlyFullNote();
    Reopen();
    const std::string typed(200, 'w');
    bool refusedAndOpen = false;
    std::string kept;
    EditWithF2([&](TvxRichEditForm* form) {
        TypeText(typed);
        TypeKey('S', {ssCtrl});
        const HWND window = form->Handle();
        Poll(
            [&, form, window] {
                if (!IsWindow(window)) return true;  // the editor went away
                if (dialogs_.Shown.empty()) return false;
                refusedAndOpen = IsWindowVisible(window);
                kept = form->RichEdit1->Text();
                dialogs_.AnswerNextBox(mrNo);  // leave without saving
                TypeKey(VK_ESCAPE);
                return true;
            },
            [form] { form->Exit1->Click(); });
    });
    ASSERT_GE(dialogs_.Shown.size(), 1u);
    EXPECT_NE(dialogs_.Shown[0].Text.find("longer than the 499 characters"), std::string::npos)
        << dialogs_.Shown[0].Text;
    EXPECT_TRUE(refusedAndOpen);
    EXPECT_EQ(kept.rfind(typed, 0), 0u) << kept;
    EXPECT_EQ(notes_->GetField()->AsString(), note);
    EXPECT_EQ(notes_->Text().rfind("note note", 0), 0u) << notes_->Text();
    TypeKey(VK_ESCAPE);
    if (table_->State() == dsEdit) table_->Post();
    EXPECT_EQ(StoredNote(), note);
}

// A bullet's hanging indent and another writer's indents come back from the file as they were, save after save.
TEST_F(RichEditOnRecordFile, IndentsComeBackFromTheFileUnchanged)
{
    Focus(0);
    notes_->PopupItem(piBullet)->Click();
    LeaveAndPost();
    for (int save = 0; save < 2; ++save) {
        Reopen();
        const PARAFORMAT2 bullet = ParagraphAt(2);
        EXPECT_EQ(bullet.wNumbering, PFN_BULLET) << save;
        EXPECT_EQ(bullet.dxStartIndent, 0) << save;
        EXPECT_EQ(bullet.dxOffset, 720) << save;
        EXPECT_EQ(ParagraphAt(14).dxOffset, 0) << save;
        Focus(3);
        TypeText("y");
        LeaveAndPost();
    }
    WriteNote("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\pard\\li720\\fi-360\\ri360 another writer's indents\\par}");
    for (int save = 0; save < 2; ++save) {
        Reopen();
        const PARAFORMAT2 indented = ParagraphAt(2);
        EXPECT_EQ(indented.dxStartIndent, 360) << save;
        EXPECT_EQ(indented.dxOffset, 360) << save;
        EXPECT_EQ(indented.dxRightIndent, 360) << save;
        Focus(0);
        TypeText("z");
        LeaveAndPost();
    }
}

// Another writer's note: names as Unicode values and in a font's code page, and a link whose shown text is the
// field's result. Typed into and posted three times, the file holds every character and the link's text.
TEST_F(RichEditOnRecordFile, AnotherWritersNamesAndLinkComeBackFromTheFileUnchanged)
{
    WriteNote("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Arial Greek;}}\\f0\\fs20 "
              "Dvo\\u345?\\'e1k \\u321?\\'f3d\\u378? \\u304?stanbul \\uc2\\u1048 xx\\u1074 xx \\uc1"
              "{\\f1 \\'d0\\'e1} \\u26085?\\u26412? \\'80 {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}"
              "{\\fldrslt{\\ul the link}}}.}");
    const std::wstring shown = L"Dvo\x0159\x00e1k \x0141\x00f3" L"d\x017a \x0130stanbul \x0418\x0432 \x03a0\x03b1 "
                               L"\x65e5\x672c \x20ac the link.";
    for (int save = 0; save < 3; ++save) {
        Reopen();
        EXPECT_EQ(WideText(), shown) << save;
        Focus(0);
        TypeText("x");
        TypeKey(VK_BACK);
        TypeKey(VK_DELETE);
        TypeText("D");
        LeaveAndPost();
    }
    const std::string stored = StoredNote();
    EXPECT_NE(stored.find("Dvo\\u345?\\'e1k"), std::string::npos) << stored;
    Reopen();
    EXPECT_EQ(WideText(), shown);
}

// Double spacing chosen in the paragraph dialog is in the file and comes back.
TEST_F(RichEditOnRecordFile, LineSpacingFromTheParagraphDialogComesBack)
{
    Focus(1);
    dialogs_.AnswerNextModalForm([](TCustomForm* shown) {
        auto* dialog = static_cast<TvxRichParagraphDialog*>(shown);
        dialog->LineSpacingComboBox->SetFocus();
        TypeKey(VK_DOWN);
        TypeKey(VK_DOWN);  // single to double
        TypeKey(VK_RETURN);
    });
    notes_->PopupItem(piParagraph)->Click();
    LeaveAndPost();
    Reopen();
    EXPECT_EQ(ParagraphAt(1).bLineSpacingRule, 2);
    EXPECT_EQ(ParagraphAt(14).bLineSpacingRule, 0);
}

// Rich text the window cannot take is refused with its reason in the window, which stays read-only: the stored
// value is kept.
TEST_F(RichEditOnRecordFile, MarkupTheWindowCannotTakeShowsWhyAndKeepsTheStoredValue)
{
    const std::string damaged = "{\\rtf1\\ansi \\" + std::string(400, 'w') + " text}";
    WriteNote(damaged);
    Reopen();
    EXPECT_TRUE(notes_->LoadFailed());
    EXPECT_NE(notes_->Text().find("control word longer than"), std::string::npos) << notes_->Text();
    Focus(1);
    TypeText("v");
    TypeKey(VK_TAB);
    if (table_->State() == dsEdit) table_->Post();
    EXPECT_EQ(StoredNote(), damaged);
}

// Another program changed the note since it was shown: the first key typed tells the user and shows the stored
// note with the caret where it was, without the key; typing goes on there, and the file gets it.
TEST_F(RichEditOnRecordFile, ANoteChangedByAnotherProgramIsShownAgainWithTheCaretKept)
{
    Focus(5);
    ASSERT_EQ(WriteNoteElsewhere(Directory(), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 changed "
                                              "elsewhere\\par second line\\par}"),
              0u);
    TypeText("X");
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_NE(dialogs_.Shown[0].Text.find("changed at another workstation"), std::string::npos)
        << dialogs_.Shown[0].Text;
    EXPECT_EQ(ShownLines(), (Lines{"changed elsewhere", "second line"}));
    EXPECT_EQ(notes_->SelStart(), 5);
    TypeText("Y");
    EXPECT_EQ(ShownLines(), (Lines{"changYed elsewhere", "second line"}));
    LeaveAndPost();
    const std::string stored = StoredNote();
    EXPECT_NE(stored.find("changYed elsewhere"), std::string::npos) << stored;
    EXPECT_NE(stored.find("second line"), std::string::npos) << stored;
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

// Stepping from a note in a font of its own to an empty note: what is typed takes the control's font.
TEST_F(RichEditOnRecordFile, AnEmptyNoteTakesTheControlsFontNotThePreviousNotes)
{
    WriteNote("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard\\f0\\fs28\\b large bold\\par}");
    AppendNote(2, "");
    Reopen();
    ASSERT_EQ(ShownLines(), (Lines{"large bold"}));
    table_->Next();
    PumpMessages();
    ASSERT_EQ(notes_->Text(), "");
    Focus(0);
    TypeText("typed");
    ASSERT_EQ(ShownLines(), (Lines{"typed"}));
    notes_->SetSelStart(1);
    notes_->SetSelLength(1);
    EXPECT_EQ(notes_->SelAttributes()->Name(), notes_->Font()->Name());
    EXPECT_EQ(notes_->SelAttributes()->Size(), notes_->Font()->Size());
    EXPECT_FALSE(notes_->SelAttributes()->Style().Contains(fsBold));
}

// ---- the editor window over the record file

// What a control shows on the screen, pixel by pixel.
std::vector<TColor> Shown(TControl* control)
{
    const TPoint topLeft = control->ClientToScreen(Point(0, 0));
    const RECT rect{topLeft.x, topLeft.y, topLeft.x + control->Width(), topLeft.y + control->Height()};
    return TWindowImage(GetAncestor(static_cast<TWinControl*>(control->Parent())->Handle(), GA_ROOT)).Region(rect);
}

Integer CountOf(const std::vector<TColor>& pixels, TColor colour)
{
    return Integer(std::count(pixels.begin(), pixels.end(), colour));
}

void EmptyClipboard(HWND owner)
{
    if (!OpenClipboard(owner)) return;
    ::EmptyClipboard();
    CloseClipboard();
}

// Loading a note leaves nothing to undo: a double-spaced note opens with Undo off, and Ctrl+Z neither changes it nor
// makes the editor ask about changes.
TEST_F(RichEditOnRecordFile, TheEditorOpensWithNothingToUndo)
{
    const std::string doubled =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\sl480\\slmult1\\f0\\fs20 one\\par two\\par three\\par}";
    WriteNote(doubled);
    Reopen();
    EXPECT_EQ(notes_->Perform(EM_CANUNDO), 0);
    bool undoOffered = true;
    Integer navyInUndo = -1;
    Byte rule = 0;
    dialogs_.AnswerNextBox(mrNo);  // a question would be a fault: it closes without saving
    EditWithF2([&](TvxRichEditForm* form) {
        undoOffered = form->Undo1->Enabled() || form->UndoButton->Enabled();
        navyInUndo = CountOf(Shown(form->UndoButton), clNavy);
        TypeKey('Z', {ssCtrl});
        form->RichEdit1->SetSelStart(form->RichEdit1->GetTextLen());
        rule = form->RichEdit1->ParagraphFormat().bLineSpacingRule;
        form->Exit1->Click();
    });
    EXPECT_FALSE(undoOffered);
    EXPECT_EQ(navyInUndo, 0);  // the arrow is drawn grey
    EXPECT_EQ(rule, 2);
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(StoredNote(), doubled);
}

// A disabled command keeps its picture's outline: what is white in the enabled picture is not grey when disabled.
TEST_F(RichEditOnRecordFile, DisabledCommandButtonsKeepTheirPictures)
{
    std::vector<TColor> disabled, enabled;
    EditWithF2([&](TvxRichEditForm* form) {
        EmptyClipboard(form->Handle());
        form->RichEdit1->SetSelLength(0);
        PumpMessages();
        EXPECT_FALSE(form->CopyButton->Enabled());
        disabled = Shown(form->CopyButton);
        TypeKey(VK_RIGHT, {ssShift});
        EXPECT_TRUE(form->CopyButton->Enabled());
        enabled = Shown(form->CopyButton);
        form->Exit1->Click();
    });
    ASSERT_EQ(disabled.size(), enabled.size());
    Integer white = 0, greyed = 0;
    for (size_t i = 0; i < enabled.size(); ++i) {
        if (enabled[i] != clWhite) continue;
        ++white;
        if (disabled[i] == clGray) ++greyed;
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(greyed, 0);
}

// The format bar follows what the surface's context menu and the paragraph dialog change; an alignment box left
// empty by a search that found nothing keeps the paragraph's alignment. The file gets what the editor showed.
TEST_F(RichEditOnRecordFile, TheFormatBarFollowsTheContextMenuAndTheParagraphDialog)
{
    auto paragraphDialog = [this](TvxRichEditForm* form, const std::function<void(TvxRichParagraphDialog*)>& choose) {
        dialogs_.AnswerNextModalForm([choose](TCustomForm* shown) {
            auto* dialog = static_cast<TvxRichParagraphDialog*>(shown);
            choose(dialog);
            MouseClick(dialog->OKBtn, {10, 10});
        });
        form->Paragraph1->Click();
        PumpMessages();
    };
    bool bulletDown = false, rightDown = false, leftUpAfterRight = false, leftDownAfterSearch = false;
    bool centreDownAfterSearch = true;
    Integer bodyMarkerMoved = 0;
    EditWithF2([&](TvxRichEditForm* form) {
        TvxCustomRichEdit* surface = form->RichEdit1;
        surface->SetSelStart(0);
        PumpMessages();
        const Integer bodyLeft = form->Ruler->BodyMarker()->Left();
        surface->PopupItem(piBullet)->Click();
        bulletDown = form->BulletButton->Down();
        bodyMarkerMoved = form->Ruler->BodyMarker()->Left() - bodyLeft;
        paragraphDialog(form, [](TvxRichParagraphDialog* dialog) {
            dialog->AlignmentCombo->SetFocus();
            TypeKey(VK_DOWN);
            TypeKey(VK_DOWN);  // left to right
        });
        rightDown = form->RightButton->Down();
        leftUpAfterRight = !form->LeftButton->Down();
        surface->SetSelStart(14);
        PumpMessages();
        paragraphDialog(form, [](TvxRichParagraphDialog* dialog) {
            MouseClick(dialog->AlignmentCombo, {10, 10});  // opens the list
            TypeText("xyz");
            TypeKey(VK_RETURN);
            EXPECT_EQ(dialog->AlignmentCombo->Text(), "");
        });
        leftDownAfterSearch = form->LeftButton->Down();
        centreDownAfterSearch = form->CenterButton->Down();
        form->SaveExit1->Click();
    });
    EXPECT_TRUE(bulletDown);
    EXPECT_EQ(bodyMarkerMoved, 48);  // half an inch
    EXPECT_TRUE(rightDown);
    EXPECT_TRUE(leftUpAfterRight);
    EXPECT_TRUE(leftDownAfterSearch);
    EXPECT_FALSE(centreDownAfterSearch);
    LeaveAndPost();
    Reopen();
    const PARAFORMAT2 first = ParagraphAt(2);
    EXPECT_EQ(first.wNumbering, PFN_BULLET);
    EXPECT_EQ(first.wAlignment, PFA_RIGHT);
    EXPECT_EQ(ParagraphAt(14).wAlignment, PFA_LEFT);
}

// The other program of the tests above: writes the note of the first record of the parent's file.
class AnotherProgram : public DictionaryFolderTest {};

TEST_F(AnotherProgram, DISABLED_WritesTheFirstNote)
{
    WriteDemoRegistry(Variable(FolderVariable));
    TvxTable* writer = NewTable("notes", " 0 - No");
    writer->Open();
    writer->Edit();
    writer->FieldByName("Notes")->SetAsString(Variable(NoteVariable));
    writer->Post();
    FreeTable(writer);
}

}  // namespace
