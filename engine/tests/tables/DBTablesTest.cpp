// The platform's table component: registered for form files and known by the platform's dataset class names.
#include "engine/tables/DBTables.h"

#include <gtest/gtest.h>

#include <memory>

#include "classes/DataModule.h"
#include "classes/FormResource.h"

namespace {

// The table class must answer InheritsFrom for each platform dataset name. The lower-case
// "tbdedataset" passing shows the name match ignores case.
TEST(DBTables, TheTableAnswersToThePlatformsEngineDatasetNamesAndTheEnginesDatasetsDoNot)
{
    for (const char* name : {"TDBDataSet", "TBDEDataSet", "tbdedataset", "TTable", "TDataSet"})
        EXPECT_TRUE(TTable::StaticClass()->InheritsFrom(std::string(name))) << name;
    // The engine's own dataset classes must not answer either platform name, so only the
    // platform's table component is taken for those names.
    for (TClass engineClass : {TbkTable::StaticClass(), TbqTable::StaticClass(), TbqDBDataset::StaticClass(),
                               TbqBDEDataset::StaticClass()}) {
        EXPECT_FALSE(engineClass->InheritsFrom(std::string("TDBDataSet"))) << engineClass->Name;
        EXPECT_FALSE(engineClass->InheritsFrom(std::string("TBDEDataSet"))) << engineClass->Name;
    }
}

// Form text is read into a data module and the table is found by its component name. Writing the
// module back must give the same object header again.
TEST(DBTables, AFormFileHoldsATable)
{
    std::unique_ptr<TDataModule> module(CreateObject<TDataModule>(nullptr));
    ReadComponentText(module.get(), "object Tables: TDataModule\n"
                                     "  object Table1: TTable\n"
                                     "    DatabaseName = 'vavuz'\n"
                                     "    TableName = 'c:\\data\\yclient.qf;RES:YCLIENT'\n"
                                     "  end\n"
                                     "end\n");
    auto* table = dynamic_cast<TTable*>(module->FindComponent("Table1"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->DatabaseName(), "vavuz");
    // The table name comes back exactly as written, ";RES:YCLIENT" suffix included, so the
    // component stores the text without splitting it.
    EXPECT_EQ(table->TableName(), "c:\\data\\yclient.qf;RES:YCLIENT");
    EXPECT_NE(WriteComponentText(module.get()).find("object Table1: TTable"), std::string::npos);
}

}  // namespace
