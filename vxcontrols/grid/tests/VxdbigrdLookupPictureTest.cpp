// A grid cell that shows the picture of a calculated lookup field: the orders' LookupFields line finds the record
// of the order's code in a picture table, whose picture blob the cell draws.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "rtl/Streams.h"
#include "rtl/StringRoutines.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/datagrid/Vxdbgrid.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFolderTest.h"
#include "vxdata/vxDataSource.h"

namespace {

// Record-manager blobs hold text only: this picture table gives the blob of its Picture field as a one-colour
// bitmap of the colour the field names.
class TPictureTable : public TvxTable {
public:
    explicit TPictureTable(TComponent* owner) : TvxTable(owner) {}

    TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override
    {
        if (field->FieldName() != "Picture") return TvxTable::CreateBlobStream(field, mode);
        const std::string name = Trim(field->AsString());
        if (name.empty()) return nullptr;
        TBitmap picture;
        picture.SetSize(6, 4);
        picture.Canvas()->Brush()->SetColor(name == "red" ? clRed : clLime);
        picture.Canvas()->FillRect(Rect(0, 0, 6, 4));
        auto* stream = new TMemoryStream;
        picture.SaveToStream(stream);
        stream->SetPosition(0);
        return stream;
    }
};

class GridLookupPictures : public DictionaryFolderTest {
protected:
    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        MakeFiles();
    }

    void TearDown() override
    {
        delete form_;
        delete source_;
        FreeTable(orders_);
        DictionaryFolderTest::TearDown();
    }

    // pictures: Code (key 0) and the Picture's colour; orders: No (key 0) and Code.
    void MakeFiles()
    {
        MakeDictionary({FileEntry(1, "pictures", "pictures.dat"), FileEntry(2, "orders", "orders.dat")},
                       {FieldEntry(1, 1, "Code", BtrType::String, 0, 8), FieldEntry(2, 1, "Picture", BtrType::String, 8, 8),
                        FieldEntry(3, 2, "No", BtrType::Integer, 0, 2), FieldEntry(4, 2, "Code", BtrType::String, 2, 8)});
        MakeFile("pictures.dat", {16, {{1, 8, 0, BtrType::String}}});
        MakeFile("orders.dat", {10, {{1, 2, 0, BtrType::Integer}}});
        TvxTable pictures(nullptr);
        Describe(&pictures, "pictures", " 0 - Code");
        pictures.Open();
        pictures.AppendRecord({Variant("A1"), Variant("red")});
        pictures.AppendRecord({Variant("B2"), Variant("lime")});
        pictures.Close();
        TvxTable orders(nullptr);
        Describe(&orders, "orders", " 0 - No");
        orders.Open();
        for (const auto& [number, code] : {std::pair{1, "A1"}, std::pair{2, "B2"}, std::pair{3, "Z9"}})
            orders.AppendRecord({Variant(SmallInt(number)), Variant(code)});
        orders.Close();
    }

    // The orders with the calculated Logo from the pictures; the orders keep the picture table as their lookup
    // table of that line.
    void OpenOrders()
    {
        orders_ = new TvxTable(nullptr);
        Describe(orders_, "orders", " 0 - No");
        auto* number = CreateObject<TSmallintField>(orders_);
        number->SetFieldName("No");
        number->SetDataSet(orders_);
        auto* code = CreateObject<TStringField>(orders_);
        code->SetFieldName("Code");
        code->SetSize(8);
        code->SetDataSet(orders_);
        auto* logo = CreateObject<TStringField>(orders_);
        logo->SetFieldName("Logo");
        logo->SetSize(8);
        logo->SetFieldKind(fkCalculated);
        logo->SetDataSet(orders_);
        orders_->LookupFields()->Add("Logo;vavuz;pictures;Picture; 0 - Code");
        orders_->LookupLinks()->Add("Code;Code");
        orders_->ControlType()->Add("Logo;Bitmap;Stretch To Fit;Source Copy");
        auto* pictures = new TPictureTable(nullptr);
        Describe(pictures, "pictures", " 0 - Code");
        orders_->LookupTables()->Add(pictures, "Code;Code");
        orders_->Open();
    }

    void ShowGrid()
    {
        form_ = CreateObject<TForm>(nullptr);
        form_->SetBounds(100, 100, 300, 200);
        source_ = new TvxDataSource(nullptr);
        source_->SetDataSet(orders_);
        grid_ = new TvxDBGrid(form_);
        grid_->SetParent(form_);
        grid_->SetBounds(4, 4, 280, 150);
        grid_->SetDataSource(source_);
        form_->Show();
        PumpMessages();
        grid_->Repaint();
    }

    // The colour in the middle of the Logo cell of a data row.
    TColor LogoColour(Integer dataRow)
    {
        const TRect cell = grid_->CellRect(3, dataRow + 1);
        return grid_->Canvas()->Pixels((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    TvxTable* orders_ = nullptr;
    TvxDataSource* source_ = nullptr;
    TForm* form_ = nullptr;
    TvxDBGrid* grid_ = nullptr;
};

TEST_F(GridLookupPictures, ACalculatedLookupFieldShowsThePictureOfItsRecord)
{
    OpenOrders();
    ShowGrid();
    ASSERT_EQ(grid_->GetFields(2)->FieldName(), "Logo");
    EXPECT_EQ(LogoColour(0), clRed);
    EXPECT_EQ(LogoColour(1), clLime);
    const TColor missing = LogoColour(2);
    EXPECT_NE(missing, clRed) << "a code the picture table lacks draws the background only";
    EXPECT_NE(missing, clLime);
    EXPECT_TRUE(SaveWindowToPng(form_->Handle(), "vxdbigrd-lookup-pictures.png"));
}

}  // namespace
