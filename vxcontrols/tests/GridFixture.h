// A grid on a real form over an in-memory table of 20 people, with the grid's notifications recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/vxDataSource.h"

// An in-memory table that publishes its ControlType and PictureMasks lines and a master data source, as the library's
// tables do.
class TGridTable : public TMemDataSet {
    DUN_CLASS(TGridTable, TMemDataSet)
public:
    // ControlType and PictureMasks are lists the table owns. The setters copy the given lines in
    // with Assign, so the caller keeps its own list.
    explicit TGridTable(TComponent* owner) : TMemDataSet(owner), controlType_(std::make_unique<TStringList>()) {}

    TStrings* ControlType() const { return controlType_.get(); }
    void SetControlType(TStrings* value) { controlType_->Assign(value); }
    TStrings* PictureMasks() const { return pictureMasks_.get(); }
    void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* value) { masterSource_ = value; }
    // Reports the public Sequenced flag (true unless a test changes it), so a test can make the
    // table claim not to be sequenced.
    bool IsSequenced() override { return Sequenced; }

    bool Sequenced = true;
    TvxInvalidValueEvent OnInvalidValue;

    // Publishes ControlType, PictureMasks and OnInvalidValue under the same names TvxBkTable uses,
    // plus MasterSource.
    static void Publish(TPublisher<TGridTable>& p)
    {
        p.Property("ControlType", &TGridTable::ControlType, &TGridTable::SetControlType);
        p.Property("PictureMasks", &TGridTable::PictureMasks, &TGridTable::SetPictureMasks);
        p.Property("MasterSource", &TGridTable::MasterSource, &TGridTable::SetMasterSource);
        p.Property("OnInvalidValue", &TGridTable::OnInvalidValue);
    }

private:
    std::unique_ptr<TStringList> controlType_;
    std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
    TDataSource* masterSource_ = nullptr;
};

// The grid with its protected operations in reach and a log of its notifications.
class TTestGrid : public TvxDBGrid {
public:
    explicit TTestGrid(TComponent* owner) : TvxDBGrid(owner)
    {
        // Each handler appends one entry to Log, so a test can compare the exact order of
        // notifications. A row change also records the current Name, or "-".
        OnRowChanged = [this](TObject*) { Log.push_back("Row " + CurrentName()); };
        OnCellChanged = [this](TObject*) { Log.push_back("Cell"); };
        OnTopRowChanged = [this](TObject*) { Log.push_back("TopRow"); };
        OnColEnter = [this](TObject*) { Log.push_back("ColEnter"); };
        OnUpdateFooter = [this](TObject*) { Log.push_back("Footer"); };
        OnFieldChanged = [this](TObject*, TField* field) { Log.push_back("Field " + field->FieldName()); };
    }

    using TvxCustomDBGrid::CheckUpdateFooter;
    using TvxCustomDBGrid::DrawCell;
    using TvxCustomDBGrid::DrawCellLines;
    using TvxCustomDBGrid::GetCellText;
    using TvxCustomDBGrid::TimedScroll;
    using TvxDBGrid::GetFixedCellColor;

    void LayoutChanged() override
    {
        // Counts every layout before passing it on, so tests can check how many layouts a change
        // caused.
        ++Layouts;
        TvxDBGrid::LayoutChanged();
    }
    // What typing into the current cell leaves behind: the editor's text, marked as not yet written.
    void TypeIntoCell(const std::string& text)
    {
        // Sets the grid's editor text directly and marks the data link modified, without a real
        // editor typing.
        editText_ = text;
        DataLink()->Modified();
    }
    // The text data row dataRow shows in data column dataCol.
    std::string CellText(Integer dataCol, Integer dataRow)
    {
        // Saves the link's active record, switches to dataRow so GetCellText reads that row, then
        // switches back. The grid's current record is therefore unchanged after the call.
        const Integer active = DataLink()->ActiveRecord();
        DataLink()->SetActiveRecord(dataRow);
        std::string text;
        GetCellText(dataCol, text);
        DataLink()->SetActiveRecord(active);
        return text;
    }
    // Exposes the protected GetControlInfo under a public name.
    void GetControlInfoOf(const std::string& fieldName, std::string& kind, std::string& parameters)
    {
        GetControlInfo(fieldName, kind, parameters);
    }
    // The grid's own mark of a data row (its selected records).
    bool RowMarked(Integer dataRow) { return TvxDBGrid::IsRowSelected(dataRow); }
    std::vector<std::string> TakeLog()
    {
        // Clearing after the move makes the log certainly empty, since a moved-from vector is only
        // left valid, not empty. Tests take the log to read only what happened since the last
        // take.
        std::vector<std::string> log = std::move(Log);
        Log.clear();
        return log;
    }

    std::vector<std::string> Log;
    Integer Layouts = 0;
    // Data rows a multi-select grid reports as selected.
    std::vector<Integer> SelectedRows;
    // Makes the cell editor when set.
    std::function<TInplaceEdit*(TTestGrid*)> MakeEditor;

protected:
    bool IsRowSelected(Integer dataRow) override
    {
        // An empty SelectedRows falls back to the grid's own marks. Otherwise only listed rows
        // count: with {2, 5}, row 5 is selected and row 3 is not, whatever the grid marked.
        // RowMarked always asks the base grid directly.
        if (SelectedRows.empty()) return TvxDBGrid::IsRowSelected(dataRow);
        return std::find(SelectedRows.begin(), SelectedRows.end(), dataRow) != SelectedRows.end();
    }
    // When MakeEditor is set, its editor replaces the grid's own.
    TInplaceEdit* CreateEditor() override { return MakeEditor ? MakeEditor(this) : TvxDBGrid::CreateEditor(); }

private:
    std::string CurrentName()
    {
        TDataSet* dataSet = DataLink()->DataSet();
        TField* name = dataSet->FindField("Name");
        // Gives "-" for an empty dataset or one without a Name field, as after UseTable with other
        // fields.
        return dataSet->IsEmpty() || !name ? std::string("-") : name->AsString();
    }
};

using Log = std::vector<std::string>;

inline std::string RectText(const TRect& r)
{
    // Rectangles are compared as "left,top,right,bottom" text so a failed check prints both
    // values.
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
#define EXPECT_RECT(actual, expected) EXPECT_EQ(RectText(actual), RectText(expected))

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table holds 20 records with Id 1 to 20, Name "Person n" and Amount n * 2.5 (record 4
        // has 10.0), and is positioned on the first.
        table = new TGridTable(nullptr);
        table->FieldDefs()->Add("Id", ftInteger);
        table->FieldDefs()->Add("Name", ftString, 12);
        table->FieldDefs()->Add("Amount", ftFloat);
        table->Open();
        for (int i = 1; i <= 20; ++i)
            table->AppendRecord({Variant(i), Variant("Person " + std::to_string(i)), Variant(i * 2.5)});
        table->First();
        source = new TvxDataSource(nullptr);
        source->SetDataSet(table);

        form = CreateObject<TForm>(nullptr);
        form->SetBounds(40, 40, 460, 300);
        // The form owns the grid, so deleting the form frees it. The grid is not linked to the
        // source until Attach.
        grid = new TTestGrid(form);
        grid->SetParent(form);
        grid->SetBounds(8, 8, 420, 200);
        form->Show();
        // The form is shown, activated and its messages pumped so the grid has a window before any
        // test runs.
        ActivateForm(form);
        PumpMessages();
    }

    void TearDown() override
    {
        // The form, and with it the grid, goes before the source and table the grid may be linked
        // to.
        delete form;
        source->Free();
        table->Free();
        PumpMessages();
    }

    // Puts a table of other fields (defined by the function) in the place of the people.
    void UseTable(const std::function<void(TGridTable*)>& define)
    {
        // The source is detached before the old table is freed so it never points at a freed
        // dataset.
        source->SetDataSet(nullptr);
        table->Free();
        table = new TGridTable(nullptr);
        // define runs before Open so its field definitions and fields exist when the table opens.
        define(table);
        table->Open();
        source->SetDataSet(table);
    }

    // A table of record numbers ("Id") with a calculated string field of the given name.
    void UseIdsWithCalculatedField(const std::string& calculatedName)
    {
        // Both fields are persistent. Id matches its field definition, while the calculated field
        // has no definition of its own.
        UseTable([&](TGridTable* t) {
            t->FieldDefs()->Add("Id", ftInteger);
            auto* id = CreateObject<TIntegerField>(t);
            id->SetFieldName("Id");
            id->SetDataSet(t);
            auto* calculated = CreateObject<TStringField>(t);
            calculated->SetFieldName(calculatedName);
            calculated->SetFieldKind(fkCalculated);
            calculated->SetDataSet(t);
        });
    }

    void Attach()
    {
        grid->SetDataSource(source);
        // Pumps the messages caused by attaching, then drops their log entries so each test starts
        // with an empty log.
        PumpMessages();
        grid->TakeLog();
    }

    // Reads the vertical scroll bar of the grid's window.
    Integer ScrollPos() { return GetScrollPos(grid->Handle(), SB_VERT); }
    Integer ScrollMax()
    {
        int low = 0, high = 0;
        GetScrollRange(grid->Handle(), SB_VERT, &low, &high);
        return high;
    }
    void PostScroll(Word code, Integer position = 0)
    {
        // The scroll code goes in the low word and the position in the high word.
        // PostScroll(SB_THUMBPOSITION, 7) asks for position 7, and pumping makes the grid handle
        // it before the call returns.
        PostMessageA(grid->Handle(), WM_VSCROLL, MAKEWPARAM(code, position), 0);
        PumpMessages();
    }
    // Name of the table's current record.
    std::string Current() { return table->FieldByName("Name")->AsString(); }

    TScriptedDialogs dialogs;
    TGridTable* table = nullptr;
    TvxDataSource* source = nullptr;
    TForm* form = nullptr;
    TTestGrid* grid = nullptr;
};
