// The grid's cell editor over the programs' table on a record-manager file: the PictureMasks line's grid flag decides
// whether typing in a cell follows the mask and whether an incomplete cell can be left.
#include <filesystem>
#include <memory>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bk/BkSession.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "engine/tests/support/RecordLockedElsewhere.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxcontrols/grid/Vxdbigrd.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"
#include "vxdata/vxDataSource.h"

namespace {

namespace fs = std::filesystem;

// Shows every message box and question for real, as a modal form that the user answers with Enter (OK, Yes): the
// focus leaves the grid and comes back as it does for a person.
class TAnsweredBoxes : public TScriptedDialogs {
public:
    Integer MessageBox(const std::string& text, const std::string& caption, UINT flags) override
    {
        Shown.push_back(TShownBox{"MessageBox", text, caption, flags, mtCustom, {}});
        return ShowAndAnswer(text, mtError, TMsgDlgButtons{mbOK}) == mrOk ? IDOK : IDCANCEL;
    }
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer,
                            Integer) override
    {
        Shown.push_back(TShownBox{"MessageDlg", text, MessageDlgCaption(type), 0, type, buttons});
        return ShowAndAnswer(text, type, buttons);
    }

private:
    TModalResult ShowAndAnswer(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
    {
        std::unique_ptr<TForm> box(CreateMessageDialog(text, type, buttons));
        AnswerNextModalForm([](TCustomForm*) { TypeKey(VK_RETURN); });
        return box->ShowModal();
    }
};

// The client file on a grid showing the code, the Unassigned field and the last name; the Unassigned field has the
// picture "##-###" with auto-fill.
class GridOnBkTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = (fs::temp_directory_path() / ("gridbk_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            THostDataDir dir(folder_);
            MakeClientFile(dir);
        }
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        form_.reset(CreateObject<TForm>(nullptr));
        form_->SetBounds(60, 60, 420, 220);
        table_ = new TvxBkTable(form_.get());
        table_->SetDatabaseName("vavuz");
        table_->SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
        table_->SetIndexName("1");
        auto* source = new TvxDataSource(form_.get());
        source->SetDataSet(table_);
        grid_ = new TvxDBGrid(form_.get());
        grid_->SetParent(form_.get());
        grid_->SetBounds(8, 8, 390, 160);
        TStringList selected;
        selected.SetText("Client Code\t8\tCode\nUnassigned\t8\tUnassigned\nClient Last Name\t12\tName\n");
        grid_->SetSelected(&selected);
        grid_->SetUseTFields(false);
        grid_->SetDataSource(source);
    }
    void TearDown() override
    {
        form_.reset();
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Opens the table with the picture line and puts the cell editor on the first client's Unassigned field.
    void OpenWithGridFlag(bool gridFlag)
    {
        table_->PictureMasks()->SetText(std::string("Unassigned\t##-###\tT\t") + (gridFlag ? "T" : "F") + "\n");
        table_->Open();
        form_->Show();
        ActivateForm(form_.get());
        grid_->SetFocus();
        TypeKey(VK_RIGHT);
        TypeKey(VK_F2);
        grid_->InplaceEditor()->SelectAll();
    }
    void Open()
    {
        table_->Open();
        form_->Show();
        ActivateForm(form_.get());
        grid_->SetFocus();
    }
    std::string CellText() { return grid_->InplaceEditor()->Text(); }
    std::string Unassigned() { return Trim(table_->FieldByName("Unassigned")->AsString()); }
    // The client's Unassigned field as the file holds it, read anew.
    std::string StoredUnassigned(const std::string& client)
    {
        table_->Close();
        table_->Open();
        return table_->Locate("Client Code", Variant(client), {}) ? Unassigned() : "(no client " + client + ")";
    }
    // A field of the client as the file holds it, read through a table of its own.
    std::string StoredClientField(const std::string& client, const std::string& field)
    {
        TvxBkTable reader(nullptr);
        reader.SetDatabaseName("vavuz");
        reader.SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
        reader.SetIndexName("1");
        reader.Open();
        const std::string value = reader.Locate("Client Code", Variant(client), {})
                                      ? Trim(reader.FieldByName(field)->AsString())
                                      : "(no client " + client + ")";
        reader.Close();
        return value;
    }
    // The texts the grid paints as it is repainted, each followed by "|".
    std::string PaintedTexts()
    {
        TCanvasRecorder recorder;
        grid_->Canvas()->SetListener(&recorder);
        vxGridBitmaps().DrawBitmap->Canvas()->SetListener(&recorder);
        grid_->Repaint();
        grid_->Canvas()->SetListener(nullptr);
        vxGridBitmaps().DrawBitmap->Canvas()->SetListener(nullptr);
        std::string painted;
        for (const TCanvasDrawing& drawing : recorder.Drawings)
            if (drawing.Kind == "DrawText") painted += Trim(drawing.Text) + "|";
        return painted;
    }
    // A control beside the grid that can take the focus.
    TButton* OtherControl()
    {
        auto* other = new TButton(form_.get());
        other->SetParent(form_.get());
        other->SetBounds(300, 172, 90, 24);
        return other;
    }

    TAnsweredBoxes dialogs_;
    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    std::unique_ptr<TForm> form_;
    TvxBkTable* table_ = nullptr;
    TvxDBGrid* grid_ = nullptr;
};

TEST_F(GridOnBkTable, WithTheGridFlagTypingFollowsTheMaskAndAnIncompleteCellStays)
{
    OpenWithGridFlag(true);
    const std::string client = Trim(table_->FieldByName("Client Code")->AsString());
    TypeText("12");
    EXPECT_EQ(CellText(), "12-");  // the literal is filled in
    TypeText("3x");
    EXPECT_EQ(CellText(), "12-3");  // a letter does not fit
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 2);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(grid_->InplaceEditor()->Focused());
    EXPECT_TRUE(SaveWindowToPng(form_->Handle(), "vxdbigrd-bktable-refused.png"));

    TypeKey(VK_END);
    TypeText("45");
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 3);
    table_->Post();
    table_->Close();
    table_->Open();
    ASSERT_TRUE(table_->Locate("Client Code", Variant(client), {}));
    EXPECT_EQ(Unassigned(), "12-345");
}

TEST_F(GridOnBkTable, WithoutTheGridFlagTheCellTakesAnyText)
{
    OpenWithGridFlag(false);
    TypeText("12x");
    EXPECT_EQ(CellText(), "12x");
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 3);
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_EQ(Unassigned(), "12x");
    table_->Cancel();
}

// A zip-like mask on the Unassigned field: an incomplete cell never reaches the file, and Esc gets the user out
// with the old value however the boxes come and go.
TEST_F(GridOnBkTable, AnIncompleteMaskedCellKeepsTheFileAndEscapeGetsTheUserOut)
{
    Open();
    table_->FieldByName("Unassigned")->SetEditMask("000000;1;_");
    const std::string client = Trim(table_->FieldByName("Client Code")->AsString());
    const std::string before = Unassigned();
    TypeKey(VK_RIGHT);
    TypeText("12");
    TypeKey(VK_TAB);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(grid_->Col(), 2);
    EXPECT_EQ(Unassigned(), before);
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(dialogs_.Shown.size(), 1u) << "no question: only the typed text goes";
    EXPECT_EQ(CellText(), before);
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 3);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(StoredUnassigned(client), before);
}

// The editor shown all along moves from cell to cell without losing the focus: it takes each field's picture.
TEST_F(GridOnBkTable, AnAlwaysShownEditorFollowsThePictureOfEachCell)
{
    table_->PictureMasks()->SetText("Unassigned\t##-###\tT\tT\n");
    grid_->SetOptions(grid_->Options() + TvxDBGridOptions{dgAlwaysShowEditor});
    Open();
    const std::string before = Unassigned();
    TypeKey(VK_TAB);
    ASSERT_EQ(grid_->Col(), 2);
    TypeText("12");
    EXPECT_EQ(CellText(), "12-");
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 2);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Unassigned(), before);
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(CellText(), before);
    TypeKey(VK_TAB);
    EXPECT_EQ(grid_->Col(), 3);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST_F(GridOnBkTable, TheScrollThumbGoesBackToTheTopWhenTheTableCloses)
{
    Open();
    TypeKey(VK_END, {ssCtrl});
    EXPECT_GT(GetScrollPos(grid_->Handle(), SB_VERT), 0);
    table_->Close();
    PumpMessages();
    EXPECT_EQ(GetScrollPos(grid_->Handle(), SB_VERT), 0);
}

TEST_F(GridOnBkTable, TheWheelMovesThroughTheFile)
{
    Open();
    const std::string first = Trim(table_->FieldByName("Client Code")->AsString());
    const TRect cell = grid_->CellRect(1, 2);
    MouseWheel(grid_, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), -2);
    const std::string third = Trim(table_->FieldByName("Client Code")->AsString());
    EXPECT_NE(third, first);
    MouseWheel(grid_, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), 2);
    EXPECT_EQ(Trim(table_->FieldByName("Client Code")->AsString()), first);
}


// Text that fails the picture is refused also when the user leaves the record or the grid, before it reaches the
// field: the record stays where it is and the first Esc paints the field's value in the cell again.
TEST_F(GridOnBkTable, LeavingTheRecordOrTheGridWithAnInvalidCellKeepsTheFileAndTheFirstEscapeRestores)
{
    table_->PictureMasks()->SetText("Unassigned\t##-###\tT\tT\n");
    TButton* other = OtherControl();
    Open();
    const std::string client = Trim(table_->FieldByName("Client Code")->AsString());
    const std::string before = Unassigned();
    TypeKey(VK_RIGHT);
    const TRect cell = grid_->CellRect(2, grid_->Row());
    const TPoint from = grid_->ClientToScreen(Point(cell.left, cell.top));
    const TPoint to = grid_->ClientToScreen(Point(cell.right, cell.bottom));
    const RECT cellOnScreen{from.x, from.y, to.x, to.y};
    const std::vector<TColor> shown = TWindowImage(form_->Handle()).Region(cellOnScreen);
    const struct {
        const char* Name;
        std::function<void()> Leave;
    } cases[] = {{"Down", [] { TypeKey(VK_DOWN); }},
                 {"Page Down", [] { TypeKey(VK_NEXT); }},
                 {"a click on another control", [&] { MouseClick(other, Point(10, 10)); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dialogs_.Shown.clear();
        TypeText("12");
        c.Leave();
        ASSERT_EQ(dialogs_.Shown.size(), 1u);
        EXPECT_EQ(dialogs_.Shown[0].Text, "Invalid input value.  Use escape key to abandon changes.");
        EXPECT_EQ(Trim(table_->FieldByName("Client Code")->AsString()), client);
        EXPECT_EQ(Unassigned(), before);
        EXPECT_EQ(CellText(), "12-");
        TypeKey(VK_ESCAPE);
        EXPECT_EQ(dialogs_.Shown.size(), 1u) << "no question: only the typed text goes";
        grid_->Repaint();
        EXPECT_EQ(TWindowImage(form_->Handle()).Region(cellOnScreen), shown);
        TypeKey(VK_ESCAPE);
        EXPECT_EQ(table_->State(), dsBrowse);
    }
    EXPECT_EQ(StoredUnassigned(client), before);
}

// With the editor shown all along, a click into a picture cell, from outside the grid or from another cell, shows
// the cell's value in the editor at once, selected.
TEST_F(GridOnBkTable, AClickIntoAPictureCellShowsItsValueInTheAlwaysShownEditor)
{
    table_->PictureMasks()->SetText("Unassigned\t##-###\tT\tT\n");
    grid_->SetOptions(grid_->Options() + TvxDBGridOptions{dgAlwaysShowEditor});
    TButton* other = OtherControl();
    table_->Open();
    for (const char* value : {"12-345", "34-567", "56-789"}) {
        table_->Edit();
        table_->FieldByName("Unassigned")->SetAsString(value);
        table_->Post();
        table_->Next();
    }
    table_->First();
    form_->Show();
    ActivateForm(form_.get());
    other->SetFocus();
    const struct {
        Integer Col, Row;
        const char* Value;
    } clicks[] = {{2, 2, "34-567"}, {2, 3, "56-789"}, {1, 1, "ACME"}, {2, 1, "12-345"}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.Value);
        const TRect cell = grid_->CellRect(click.Col, click.Row);
        MouseClick(grid_, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        TInplaceEdit* editor = grid_->InplaceEditor();
        ASSERT_TRUE(editor && editor->Focused());
        EXPECT_EQ(editor->Text(), click.Value);
        const RECT shown = ScreenClientRect(editor->Handle());
        const std::vector<TColor> pixels = TWindowImage(form_->Handle()).Region(shown);
        const auto selected = std::count(pixels.begin(), pixels.end(), ColorToRGB(clHighlight));
        EXPECT_GT(selected, 40) << "the value shows, selected";
    }
}

// With the editor shown all along, a click from a number cell into a picture cell shows the cell's value at once,
// selected, as a click from a text cell does.
TEST_F(GridOnBkTable, AClickFromANumberCellIntoAPictureCellShowsItsValueAtOnce)
{
    TStringList selected;
    selected.SetText("AutoIncrement\t5\tNo\nThreshhold\t5\tLimit\nPhone 1\t14\tPhone\nClient Code\t8\tCode\n");
    grid_->SetSelected(&selected);
    table_->PictureMasks()->SetText("Phone 1\t(###)###-####\tT\tT\n");
    grid_->SetOptions(grid_->Options() + TvxDBGridOptions{dgAlwaysShowEditor});
    table_->Open();
    for (Integer i = 0; i < 3; ++i) {
        table_->Edit();
        table_->FieldByName("Phone 1")->SetAsString("(555)123-456" + std::to_string(i));
        table_->FieldByName("Threshhold")->SetAsInteger(100 + i);
        table_->Post();
        table_->Next();
    }
    table_->First();
    form_->Show();
    ActivateForm(form_.get());
    grid_->SetFocus();
    PumpMessages();
    const auto click = [&](Integer col, Integer row) {
        const TRect cell = grid_->CellRect(col, row);
        MouseClick(grid_, Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    };
    const struct {
        const char* From;
        Integer Col;
    } starts[] = {{"the record number", 1}, {"the limit", 2}, {"the code", 4}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.From);
        click(start.Col, 1);
        click(3, 2);
        TInplaceEdit* editor = grid_->InplaceEditor();
        ASSERT_TRUE(editor && editor->Focused());
        EXPECT_EQ(editor->Text(), "(555)123-4561");
        const RECT shown = ScreenClientRect(editor->Handle());
        const std::vector<TColor> pixels = TWindowImage(form_->Handle()).Region(shown);
        const auto selected = std::count(pixels.begin(), pixels.end(), ColorToRGB(clHighlight));
        EXPECT_GT(selected, 40) << "the value shows, selected";
        SaveWindowToPng(form_->Handle(), "vxdbigrd-bktable-phone.png");
    }
}

// A check-box column over the file: the boxes are drawn from the stored letters without regard to case, a double
// click toggles a box, and moving to another record writes the letter into the file.
TEST_F(GridOnBkTable, ACheckBoxColumnTogglesByDoubleClickAndWritesTheFile)
{
    TStringList selected;
    selected.SetText("Client Code\t8\tCode\nSales Tax\t5\tTax\nClient Last Name\t12\tName\n");
    grid_->SetSelected(&selected);
    table_->ControlType()->Add("Sales Tax;CheckBox;Y;N");
    table_->Open();
    for (const char* letter : {"y", "N"}) {
        table_->Edit();
        table_->FieldByName("Sales Tax")->SetAsString(letter);
        table_->Post();
        table_->Next();
    }
    table_->First();
    form_->Show();
    ActivateForm(form_.get());
    grid_->SetFocus();
    PumpMessages();
    auto middle = [&](Integer row) {
        const TRect cell = grid_->CellRect(2, row);
        return Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    };
    auto markPixels = [&](Integer row) {
        grid_->Repaint();
        const TPoint centre = middle(row);
        const TPoint from = grid_->ClientToScreen(Point(centre.x - 3, centre.y - 3));
        const TPoint to = grid_->ClientToScreen(Point(centre.x + 4, centre.y + 4));
        const std::vector<TColor> inside = TWindowImage(form_->Handle()).Region(RECT{from.x, from.y, to.x, to.y});
        return std::count(inside.begin(), inside.end(), TColor(clBlack));
    };
    EXPECT_GT(markPixels(1), 4) << "y is drawn checked";
    EXPECT_EQ(markPixels(2), 0);
    MouseDoubleClick(grid_, middle(1));
    MouseDoubleClick(grid_, middle(2));
    TypeKey(VK_UP);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(markPixels(1), 0);
    EXPECT_GT(markPixels(2), 4);
    table_->Close();
    table_->Open();
    EXPECT_EQ(table_->FieldByName("Sales Tax")->AsString(), "N");
    table_->Next();
    EXPECT_EQ(table_->FieldByName("Sales Tax")->AsString(), "Y");
}

// The refusal's box tells the user to press Esc to abandon the changes: the Esc that closes it does so at once, for a
// picture cell and an edit-mask cell alike, however the cell was left, and the file keeps its value; Enter keeps the
// text to be mended.
TEST_F(GridOnBkTable, TheEscapeThatClosesTheRefusalBoxAbandonsTheTypedText)
{
    TSystemMessageBoxes boxes;
    TButton* other = OtherControl();
    Open();
    const std::string client = Trim(table_->FieldByName("Client Code")->AsString());
    const std::string before = Unassigned();
    TypeKey(VK_RIGHT);
    const struct {
        const char* Name;
        const char* Picture;
        const char* EditMask;
        std::string Typed;
    } cells[] = {{"picture", "Unassigned\t##-###\tT\tT\n", "", "12-"}, {"edit mask", "", "000000;1;_", "12____"}};
    const struct {
        const char* Name;
        Word Key;
        std::function<void()> Leave;
    } answers[] = {{"Tab, Enter", VK_RETURN, [] { TypeKey(VK_TAB); }},
                   {"Tab, Esc", VK_ESCAPE, [] { TypeKey(VK_TAB); }},
                   {"Down, Esc", VK_ESCAPE, [] { TypeKey(VK_DOWN); }},
                   {"a click on another control, Esc", VK_ESCAPE, [&] { MouseClick(other, Point(10, 10)); }}};
    for (const auto& cell : cells) {
        table_->PictureMasks()->SetText(cell.Picture);
        table_->FieldByName("Unassigned")->SetEditMask(cell.EditMask);
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(cell.Name) + ", " + answer.Name);
            const size_t shown = boxes.Shown.size();
            if (!grid_->EditorMode()) TypeText("12");
            ASSERT_EQ(grid_->InplaceEditor()->EditText(), cell.Typed);
            PressKeyAtNextBox(answer.Key);
            answer.Leave();
            ASSERT_TRUE(PumpUntil([] { return !ThreadDialogBox(); }));
            PumpMessages();
            ASSERT_EQ(boxes.Shown.size(), shown + 1);
            EXPECT_EQ(boxes.Shown.back().Text, "Invalid input value.  Use escape key to abandon changes.");
            EXPECT_EQ(grid_->Col(), 2);
            EXPECT_EQ(Trim(table_->FieldByName("Client Code")->AsString()), client);
            EXPECT_EQ(grid_->InplaceEditor()->EditText(), answer.Key == VK_ESCAPE ? before : cell.Typed);
            EXPECT_EQ(Unassigned(), before);
            if (answer.Key == VK_RETURN) continue;
            TypeKey(VK_ESCAPE);
            EXPECT_EQ(table_->State(), dsBrowse);
            EXPECT_EQ(boxes.Shown.size(), shown + 1);
        }
    }
    EXPECT_EQ(StoredUnassigned(client), before);
}

// The client's coordinating attorney (CCA) column takes an employee code from a lookup combo over the employee file:
// one row picked by a click on the button and a click in the list, another by Alt+Down, Down and Enter. Each cell
// paints its code once the record is left, and the client file holds it.
TEST_F(GridOnBkTable, ALookupColumnOverTheEmployeeFileWritesThePickedCodes)
{
    {
        THostDataDir dir(folder_);
        dir.MakeFile("yempl.qf");
        for (const auto& [code, name] : {std::pair{"E1", "Avery"}, std::pair{"E2", "Burns"}, std::pair{"E3", "Cole"},
                                         std::pair{"E4", "Drake"}}) {
            THostRecord employee = dir.NewRecord("yempl.qf");
            dir.Insert("yempl.qf", employee.Set("Employee Code", code).Set("Employee Last Name", name));
        }
    }
    auto* employees = new TvxBkTable(form_.get());
    employees->SetDatabaseName("vavuz");
    employees->SetTableName(folder_ + "\\yempl.qf;RES:EMP");
    employees->SetIndexName("1");
    employees->Open();
    auto* combo = new TvxDBLookupCombo(form_.get());
    combo->SetName("CcaLookup");
    combo->SetParent(form_.get());
    combo->SetBounds(8, 172, 100, 21);
    combo->SetLookupTable(employees);
    combo->SetLookupField("Employee Code");
    combo->Selected()->Add("Employee Code\t4\tCode");
    combo->Selected()->Add("Employee Last Name\t12\tName");
    TStringList selected;
    selected.SetText("Client Code\t8\tCode\nCCA\t6\tCCA\nClient Last Name\t12\tName\n");
    grid_->SetSelected(&selected);
    table_->ControlType()->Add("CCA;LookupCombo;CcaLookup");
    Open();
    const std::string first = Trim(table_->FieldByName("Client Code")->AsString());
    TypeKey(VK_RIGHT);
    ASSERT_EQ(grid_->EmbeddedControl(), combo);
    ASSERT_TRUE(combo->Visible());

    // A click on the button opens the list; a click on its third row takes that employee and closes it.
    MouseClick(combo->Button(), Point(combo->Button()->Width() / 2, combo->Button()->Height() / 2));
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDroppedDown(); }));
    TvxPopupGrid* list = combo->DropDownGrid();
    EXPECT_TRUE(SaveWindowToPng(list->Handle(), "vxdbigrd-bktable-lookup-open.png"));
    const TRect third = list->CellRect(0, 2 + list->TitleOffset());
    MouseClick(list, Point((third.left + third.right) / 2, (third.top + third.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsDroppedDown(); }));
    EXPECT_EQ(Trim(combo->Text()), "E3");

    // To the next record's cell: Alt+Down opens the list with no row highlighted, Down highlights the first
    // employee and Down again the second, Enter takes it.
    TypeKey(VK_DOWN);
    const std::string second = Trim(table_->FieldByName("Client Code")->AsString());
    ASSERT_NE(second, first);
    EXPECT_EQ(grid_->Col(), 2);
    TypeKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDroppedDown(); }));
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    TypeKey(VK_RETURN);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(Trim(combo->Text()), "E2");
    TypeKey(VK_UP);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_TRUE(SaveWindowToPng(form_->Handle(), "vxdbigrd-bktable-lookup-picked.png"));

    // The texts the grid paints, row by row, with the focus on another column.
    TypeKey(VK_RIGHT);
    const std::string painted = PaintedTexts();
    EXPECT_NE(painted.find("|ACME|E3|Zeta|"), std::string::npos) << painted;
    EXPECT_NE(painted.find("|BAKER|E2|Young|"), std::string::npos) << painted;

    // The file read anew through a table of its own.
    TvxBkTable reader(nullptr);
    reader.SetDatabaseName("vavuz");
    reader.SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
    reader.SetIndexName("1");
    reader.Open();
    ASSERT_TRUE(reader.Locate("Client Code", Variant(first), {}));
    EXPECT_EQ(Trim(reader.FieldByName("CCA")->AsString()), "E3");
    ASSERT_TRUE(reader.Locate("Client Code", Variant(second), {}));
    EXPECT_EQ(Trim(reader.FieldByName("CCA")->AsString()), "E2");
    reader.Close();
}

// Text typed into plain cells reaches the file when the row is left, cut to the field's size; Esc twice gives the
// row back as the file has it. The cells paint what was stored.
TEST_F(GridOnBkTable, PlainCellsAreWrittenWhenTheRowIsLeftAndEscapeKeepsTheFile)
{
    Open();
    TypeKey(VK_RIGHT);
    TypeText("1234567");
    EXPECT_EQ(CellText(), "123456");
    TypeKey(VK_TAB);
    TypeText("Zeta-Jones");
    TypeKey(VK_DOWN);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(StoredClientField("ACME", "Unassigned"), "123456");
    EXPECT_EQ(StoredClientField("ACME", "Client Last Name"), "Zeta-Jones");

    TypeText("Nobody");
    EXPECT_EQ(table_->State(), dsEdit);
    TypeKey(VK_ESCAPE);
    TypeKey(VK_ESCAPE);
    EXPECT_EQ(table_->State(), dsBrowse);
    TypeKey(VK_DOWN);
    EXPECT_EQ(StoredClientField("BAKER", "Client Last Name"), "Young");

    const std::string painted = PaintedTexts();
    EXPECT_NE(painted.find("|ACME|123456|Zeta-Jones|"), std::string::npos) << painted;
    EXPECT_NE(painted.find("|BAKER|800000|Young|"), std::string::npos) << painted;
    EXPECT_TRUE(SaveWindowToPng(form_->Handle(), "vxdbigrd-bktable-plain-cells.png"));
    EXPECT_TRUE(dialogs_.Shown.empty());
}

// ACME, the last client inserted, held locked at another workstation: typing into its cell shows the lock and
// leaves the row as the file has it; once the lock is gone the typing goes through.
TEST_F(GridOnBkTable, ARowLockedElsewhereKeepsTheFileUntilTheLockGoes)
{
    TRecordLockedElsewhere lock(folder_ + "\\yclient.qf", 5);
    ASSERT_TRUE(lock.Held());
    Open();
    TypeKey(VK_RIGHT);
    TypeKey(VK_RIGHT);
    TypeText("Held");
    ASSERT_FALSE(dialogs_.Shown.empty());
    EXPECT_NE(dialogs_.Shown[0].Text.find("84"), std::string::npos) << dialogs_.Shown[0].Text;
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(Trim(table_->FieldByName("Client Code")->AsString()), "ACME");
    EXPECT_EQ(StoredClientField("ACME", "Client Last Name"), "Zeta");
    EXPECT_EQ(CellText(), "Zeta");
    EXPECT_TRUE(SaveWindowToPng(form_->Handle(), "vxdbigrd-bktable-locked.png"));

    lock.Release();
    dialogs_.Shown.clear();
    TypeKey(VK_ESCAPE);
    TypeText("Free");
    TypeKey(VK_DOWN);
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_EQ(StoredClientField("ACME", "Client Last Name"), "Free");
}

}  // namespace
