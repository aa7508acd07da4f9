// Lookup combos over the programs' table on host client files: a client-name combo whose calculated name is searched
// by the library's scan, and Client Code lists over three thousand clients opened, scrolled and closed by real input.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "db/StringField.h"
#include "engine/bk/BkSession.h"
#include "engine/tests/support/HostClientsSupport.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/vxdblook.h"
#include "vxdata/BtrInfoU.h"

namespace {

namespace fs = std::filesystem;

// A client file made in a folder of its own, the demo registry pointing there, and a table (not yet open) on it.
class ClientFileTest : public ::testing::Test {
protected:
    void MakeClients(const std::string& folderName, const std::function<void(THostDataDir&)>& fill)
    {
        folder_ = (fs::temp_directory_path() / (folderName + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            THostDataDir dir(folder_);
            fill(dir);
        }
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        clients_ = new TvxBkTable(nullptr);
        clients_->SetDatabaseName("VAVUZ");
        clients_->SetTableName(folder_ + "\\yclient.qf;RES:YCLIENT");
        clients_->SetIndexName("1");
    }

    void TearDown() override
    {
        delete form_;
        clients_->Free();
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    TvxBkTable* clients_ = nullptr;
    TForm* form_ = nullptr;
    TvxDBLookupCombo* combo_ = nullptr;
};

class LookupComboHost : public ClientFileTest {
protected:
    void SetUp() override
    {
        MakeClients("lookuphost_", [](THostDataDir& dir) { MakeClientFile(dir); });
        for (const char* name : {"Client Code", "Client Last Name", "Client First Name"}) {
            auto* field = CreateObject<TStringField>(clients_);
            field->SetFieldName(name);
            field->SetSize(30);
            field->SetDataSet(clients_);
        }
        auto* full = CreateObject<TStringField>(clients_);
        full->SetFieldName("LastCommaFirst");
        full->SetSize(62);
        full->SetFieldKind(fkCalculated);
        full->SetDataSet(clients_);
        clients_->OnCalcFields = [](TDataSet* ds) {
            ds->FieldByName("LastCommaFirst")
                ->SetAsString(Trim(ds->FieldByName("Client Last Name")->AsString()) + ", " +
                              Trim(ds->FieldByName("Client First Name")->AsString()));
        };
        clients_->Open();
        form_ = CreateObject<TForm>(nullptr);
        form_->SetBounds(100, 100, 300, 200);
        combo_ = new TvxDBLookupCombo(form_);
        combo_->SetParent(form_);
        combo_->SetBounds(8, 8, 200, 24);
        combo_->SetLookupTable(clients_);
        combo_->SetLookupField("LastCommaFirst");
        form_->Show();
        combo_->SetFocus();
        PumpMessages();
    }

    std::string Code() const { return Trim(clients_->FieldByName("Client Code")->AsString()); }
};

TEST_F(LookupComboHost, FindsAClientByTheBeginningOfItsNameWithoutRegardToCase)
{
    combo_->DropDown();
    PumpMessages();
    combo_->SetText("CLARK, ");
    combo_->PerformSearch();
    EXPECT_TRUE(combo_->LastSearchFound());
    EXPECT_EQ(Code(), "EVANS");
    EXPECT_EQ(combo_->DropDownGrid()->DisplayValue().substr(0, 5), "Clark");

    combo_->SetText("nobody");
    combo_->PerformSearch();
    EXPECT_FALSE(combo_->LastSearchFound());
    EXPECT_EQ(Code(), "EVANS") << "the table stays on its record";
    combo_->CloseUp(false);
}

// Client Code lists with and without column lines over three thousand clients of a host client file.
class LookupComboManyClients : public ClientFileTest {
protected:
    void SetUp() override
    {
        MakeClients("lookupmany_", [](THostDataDir& dir) {
            dir.MakeFile("yclient.qf");
            for (int i = 1; i <= 3000; ++i) {
                THostRecord record = dir.NewRecord("yclient.qf");
                char code[16];
                snprintf(code, sizeof code, "C%05d", i);
                record.Set("Client Code", code).Set("Client Last Name", "Name " + std::to_string(i));
                dir.Insert("yclient.qf", record);
            }
        });
        clients_->Open();
        form_ = CreateObject<TForm>(nullptr);
        form_->SetBounds(100, 100, 360, 300);
        combo_ = new TvxDBLookupCombo(form_);
        combo_->SetParent(form_);
        combo_->SetBounds(8, 8, 200, 24);
        combo_->SetLookupTable(clients_);
        combo_->SetLookupField("Client Code");
        combo_->Selected()->Add("Client Code\t8\tCode");
        combo_->Selected()->Add("Client Last Name\t14\tName");
        next_ = new TEdit(form_);
        next_->SetParent(form_);
        next_->SetBounds(8, 240, 100, 24);
        form_->Show();
        ActivateForm(form_);
        combo_->SetFocus();
        PumpMessages();
    }

    void TearDown() override
    {
        if (combo_->IsDroppedDown()) combo_->CloseUp(false);
        ClientFileTest::TearDown();
    }

    std::string ShownClient(Integer dataRow)
    {
        TvxGridDataLink* link = combo_->DropDownGrid()->DataLink();
        const Integer active = link->ActiveRecord();
        link->SetActiveRecord(dataRow);
        const std::string code = Trim(clients_->FieldByName("Client Code")->AsString());
        link->SetActiveRecord(active);
        return code;
    }

    TEdit* next_ = nullptr;
};

TEST_F(LookupComboManyClients, EveryListOpensWithItsRowsAndScrollsByBarAndWheel)
{
    for (const TvxDBLookupListOptions options :
         {TvxDBLookupListOptions{}, TvxDBLookupListOptions{loColLines}, TvxDBLookupListOptions{loColLines, loRowLines}}) {
        SCOPED_TRACE(options.ToMask());
        combo_->SetOptions(options);
        TypeKey(VK_DOWN, {ssAlt});
        ASSERT_TRUE(PumpUntil([this] { return combo_->IsDroppedDown(); }));
        TvxPopupGrid* grid = combo_->DropDownGrid();
        const HWND window = grid->Handle();
        EXPECT_EQ(grid->VisibleRowCount(), 8);
        EXPECT_EQ(grid->DataLink()->RecordCount(), 8);
        EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL, 0);
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_HSCROLL, 0);
        EXPECT_TRUE(SaveWindowToPng(window, "vxdblook-clients-" + std::to_string(options.ToMask()) + ".png"));

        const std::string top = ShownClient(0);
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof bar;
        ASSERT_TRUE(GetScrollBarInfo(window, OBJID_VSCROLL, &bar));
        const TPoint origin = grid->ClientToScreen(Point(0, 0));
        MouseClick(grid, Point((bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - origin.x,
                               bar.rcScrollBar.top + bar.xyThumbBottom + 4 - origin.y));
        EXPECT_TRUE(combo_->IsDroppedDown());
        EXPECT_GT(ShownClient(0), top);
        const std::string paged = ShownClient(0);
        MouseWheel(grid, Point(grid->ClientWidth() / 2, grid->ClientHeight() / 2), -1);
        EXPECT_GT(ShownClient(0), paged);
        EXPECT_EQ(GetFocus(), combo_->Handle());

        TypeKey(VK_ESCAPE);
        EXPECT_FALSE(combo_->IsDroppedDown());
        EXPECT_EQ(form_->ActiveControl(), combo_);
        EXPECT_EQ(GetFocus(), combo_->Handle());
    }
}

// A list-style combo paints its own face while it has not the focus: all of it inside its border from its first
// painting on, with no ring of whatever was on the screen before.
TEST_F(LookupComboManyClients, AnUnfocusedListComboPaintsItsWholeFace)
{
    auto* list = new TvxDBLookupCombo(form_);
    list->SetStyle(TvxDBLookupComboStyle::csDropDownList);
    list->SetParent(form_);
    list->SetBounds(8, 200, 200, 24);
    list->SetLookupTable(clients_);
    list->SetLookupField("Client Code");
    list->SetLookupValue("C00042");
    PumpMessages();
    ASSERT_FALSE(list->Focused());
    const TWindowImage image(form_->Handle());
    const RECT client = ScreenClientRect(list->Handle());
    const TColor face = ColorToRGB(list->Color());
    const Integer textRight = client.left + (client.right - client.left) / 2;
    Integer ringPixels = 0;
    for (Integer x = client.left; x < textRight; ++x)
        for (Integer y : {client.top, client.bottom - 1}) ringPixels += image.ScreenPixel(x, y) != face;
    for (Integer y = client.top; y < client.bottom; ++y) ringPixels += image.ScreenPixel(client.left, y) != face;
    EXPECT_EQ(ringPixels, 0);
    EXPECT_GT(image.ColourCount(RECT{client.left, client.top, textRight, client.bottom}), 1) << "the code shows";
    SaveWindowToPng(form_->Handle(), "vxdblook-list-face.png");
}

}  // namespace
