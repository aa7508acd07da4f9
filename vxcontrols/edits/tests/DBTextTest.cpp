// The data-aware label: it shows its field's text as the dataset moves and changes.
#include <gtest/gtest.h>

#include <memory>

#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/edits/DBText.h"

namespace {

TEST(DBText, FollowsItsFieldThroughTheDataSource)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TForm> form(CreateObject<TForm>(nullptr));
    form->SetBounds(100, 100, 240, 80);
    auto* data = new TMemDataSet(form.get());
    data->FieldDefs()->Add("CCA", ftString, 3);
    data->FieldDefs()->Add("Phone 1", ftString, 14);
    data->Open();
    data->AppendRecord({Variant("ABC"), Variant("(555) 123-4567")});
    data->AppendRecord({Variant("XYZ"), Variant("(555) 987-6543")});
    auto* source = new TDataSource(form.get());
    auto* phone = new TDBText(form.get());
    phone->SetParent(form.get());
    phone->SetBounds(8, 8, 200, 17);
    EXPECT_FALSE(phone->AutoSize());
    // A field name without a source finds no field, so the caption stays empty.
    phone->SetDataField("Phone 1");
    EXPECT_EQ(phone->Caption(), "");
    phone->SetDataSource(source);
    // The source gets its dataset after the label has joined it, and the link still resolves the
    // field.
    source->SetDataSet(data);
    data->First();
    EXPECT_EQ(phone->Field(), data->FieldByName("Phone 1"));
    EXPECT_EQ(phone->Caption(), "(555) 123-4567");
    form->Show();
    PumpMessages();
    // Captures the shown form to a PNG; the test only checks that saving succeeded.
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "dbtext.png"));

    data->Next();
    EXPECT_EQ(phone->Caption(), "(555) 987-6543");
    data->Edit();
    data->FieldByName("Phone 1")->SetAsString("none");
    data->Post();
    // An edit posted through the dataset reaches the label.
    EXPECT_EQ(phone->Caption(), "none");
    phone->SetDataField("CCA");
    // Switching fields shows the new field on the same record, "XYZ".
    EXPECT_EQ(phone->Caption(), "XYZ");
    data->Close();
    // Closing the dataset empties the caption.
    EXPECT_EQ(phone->Caption(), "");
    // The source freed: the label lets go of it.
    delete source;
    // FreeNotification made the source's deletion call Notification, which cleared the link.
    EXPECT_EQ(phone->DataSource(), nullptr);
    // No dialog was shown during the test.
    EXPECT_TRUE(dialogs.Shown.empty());
}

}  // namespace
