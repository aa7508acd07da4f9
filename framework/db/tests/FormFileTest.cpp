/*
 * Tests reading a data module from form text and writing it back. Each test registers the DB
 * classes and the memory dataset, reads a text into a new TDataModule, checks the components and
 * fields it produced, and then writes the module out again. The first test covers persistent
 * fields and a data source linked by name, and expects a second read of the written text to
 * rewrite identically. The second covers fields nested under an object field through ParentField.
 * It fills a record by a dotted field name, expects the written text to equal the input, and
 * expects a read error for a ParentField that names no object field.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/ClassRegistry.h"
#include "classes/DataModule.h"
#include "classes/FormResource.h"
#include "db/DBRegister.h"
#include "db/DataSource.h"
#include "db/MemDataSet.h"
#include "db/NumericFields.h"
#include "db/ObjectFields.h"
#include "db/StringField.h"

namespace {

// The fields sit inside the People block, yet the test expects the module, not the dataset, to own
// them.
const char* const kPeopleModuleText =
    "object Module: TDataModule\n"
    "  OldCreateOrder = False\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Height = 150\n"
    "  Width = 215\n"
    "  object People: TMemDataSet\n"
    "    AutoCalcFields = False\n"
    "    object PeopleName: TStringField\n"
    "      DisplayLabel = 'Client Name'\n"
    "      FieldName = 'Name'\n"
    "      Size = 30\n"
    "    end\n"
    "    object PeopleAmount: TFloatField\n"
    "      FieldName = 'Amount'\n"
    "      Currency = True\n"
    "    end\n"
    "  end\n"
    "  object PeopleSource: TDataSource\n"
    "    AutoEdit = False\n"
    "    DataSet = People\n"
    "  end\n"
    "end\n";

TEST(DataSetFormFile, PersistentFieldsAndDataSourceReadAndWriteBack)
{
    // Both registrations come before any read, since the text names the dataset, field and
    // data-source classes.
    RegisterDBClasses();
    RegisterClass(TMemDataSet::StaticClass());
    TDataModule* module = CreateObject<TDataModule>(nullptr);
    ReadComponentText(module, kPeopleModuleText);

    auto* people = dynamic_cast<TMemDataSet*>(module->FindComponent("People"));
    auto* source = dynamic_cast<TDataSource*>(module->FindComponent("PeopleSource"));
    ASSERT_TRUE(people && source);
    EXPECT_FALSE(people->AutoCalcFields());
    // DataSet = People in the text is a component name; after the read it must resolve to the
    // dataset object itself.
    EXPECT_EQ(source->DataSet(), people);
    EXPECT_FALSE(source->AutoEdit());
    ASSERT_EQ(people->FieldCount(), 2);
    auto* name = dynamic_cast<TStringField*>(people->FieldByName("Name"));
    ASSERT_TRUE(name);
    // Nesting in the text does not make the dataset the owner; the module created the field.
    EXPECT_EQ(name->Owner(), module);
    EXPECT_EQ(name->Size(), 30);
    EXPECT_EQ(name->DisplayLabel(), "Client Name");
    auto* amount = dynamic_cast<TFloatField*>(people->FieldByName("Amount"));
    ASSERT_TRUE(amount);
    EXPECT_TRUE(amount->Currency());

    const std::string written = WriteComponentText(module);
    // The source text never sets Alignment, so the written text must not carry it either.
    EXPECT_EQ(written.find("Alignment"), std::string::npos);
    // Only the written string survives the free, so the second module is rebuilt from text alone.
    module->Free();
    TDataModule* copy = CreateObject<TDataModule>(nullptr);
    ReadComponentText(copy, written);
    // A stable round trip: writing what was read from a write gives the same text.
    EXPECT_EQ(WriteComponentText(copy), written);
    auto* copiedPeople = dynamic_cast<TMemDataSet*>(copy->FindComponent("People"));
    ASSERT_TRUE(copiedPeople);
    EXPECT_EQ(copiedPeople->FieldCount(), 2);

    copy->Free();
}

// The children of an object field are the form's components beside the other fields, each naming its parent.
const char* const kObjectModuleText =
    "object Module: TDataModule\n"
    "  OldCreateOrder = False\n"
    "  object People: TMemDataSet\n"
    "    object PeopleAddress: TADTField\n"
    "      FieldName = 'Address'\n"
    "    end\n"
    "    object PeopleAddressStreet: TStringField\n"
    "      FieldName = 'Street'\n"
    "      Size = 30\n"
    "      ParentField = PeopleAddress\n"
    "    end\n"
    "    object PeopleAddressZip: TIntegerField\n"
    "      FieldName = 'Zip'\n"
    "      ParentField = PeopleAddress\n"
    "    end\n"
    "    object PeopleName: TStringField\n"
    "      FieldName = 'Name'\n"
    "      Size = 10\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST(DataSetFormFile, ChildrenOfObjectFieldsReadAndWriteBack)
{
    RegisterDBClasses();
    RegisterClass(TMemDataSet::StaticClass());
    TDataModule* module = CreateObject<TDataModule>(nullptr);
    ReadComponentText(module, kObjectModuleText);
    auto* people = dynamic_cast<TMemDataSet*>(module->FindComponent("People"));
    auto* address = dynamic_cast<TADTField*>(module->FindComponent("PeopleAddress"));
    ASSERT_TRUE(people && address);
    // Street and Zip name PeopleAddress as parent, so they become its two children in text order,
    // with Zip at index 1.
    ASSERT_EQ(address->FieldCount(), 2);
    EXPECT_EQ(address->Fields()->Fields(1), module->FindComponent("PeopleAddressZip"));
    std::vector<std::string> names;
    // The dataset's flat list still holds the children, and FullName prefixes the parent's name
    // with a dot.
    for (Integer i = 0; i < people->FieldCount(); ++i) names.push_back(people->Fields()->Fields(i)->FullName());
    EXPECT_EQ(names, (std::vector<std::string>{"Address", "Address.Street", "Address.Zip", "Name"}));

    // Field definitions matching the persistent fields are added before Open: Address with
    // Street(30) and Zip, then Name(10).
    TFieldDef* addressDef = people->FieldDefs()->Add("Address", ftADT);
    addressDef->ChildDefs()->Add("Street", ftString, 30);
    addressDef->ChildDefs()->Add("Zip", ftInteger);
    people->FieldDefs()->Add("Name", ftString, 10);
    people->Open();
    people->Append();
    // The dotted name reaches the nested field, and the value then shows through the parent at
    // child index 1.
    people->FieldByName("Address.Zip")->SetAsInteger(1234);
    people->Post();
    EXPECT_EQ(address->FieldValues(1).ToInteger(), 1234);
    people->Close();

    std::string written = WriteComponentText(module);
    // Carriage returns are dropped so the comparison holds whether lines end in CR LF or LF.
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written, kObjectModuleText);
    module->Free();

    TDataModule* broken = CreateObject<TDataModule>(nullptr);
    std::string text = kObjectModuleText;
    // 27 is the length of "ParentField = PeopleAddress"; find hits the Street block first, which
    // now names the dataset instead.
    text.replace(text.find("ParentField = PeopleAddress"), 27, "ParentField = People");
    EXPECT_THROW(ReadComponentText(broken, text), EReadError) << "a parent that is no object field";
    broken->Free();
}

}  // namespace
