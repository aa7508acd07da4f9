// A requester folder of record-manager files that a data dictionary describes to the library's table, under the
// demo registry's record-file alias "vavuz".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bk/BkSession.h"
#include "engine/tests/support/RequesterFiles.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vxdata/Vxtable.h"
#include "vxdata/tests/DictionaryFiles.h"

class DictionaryFolderTest : public RequesterFolderTest {
protected:
    void SetUp() override
    {
        RequesterFolderTest::SetUp();
        StartBtrieveRequester(nullptr, nullptr);
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(Directory());
    }

    void TearDown() override
    {
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        RequesterFolderTest::TearDown();
    }

    // FILE.DDF and FIELD.DDF holding these entries (FileEntry, FieldEntry).
    void MakeDictionary(const std::vector<std::vector<Byte>>& files, const std::vector<std::vector<Byte>>& fields)
    {
        using namespace KeyFlag;
        MakeFile("FILE.DDF", {sizeof(TFileDDFRecord), {{1, 2, 0, BtrType::Integer}, {3, 20, Modifiable, BtrType::String}}});
        MakeFile("FIELD.DDF", {sizeof(TFieldDDFRecord), {{1, 2, 0, BtrType::Integer}, {3, 2, Duplicates, BtrType::Integer}}});
        InsertRaw("FILE.DDF", files);
        InsertRaw("FIELD.DDF", fields);
    }

    // A closed table of the folder on the index named.
    static TvxTable* NewTable(const std::string& name, const std::string& indexName)
    {
        auto* table = new TvxTable(nullptr);
        Describe(table, name, indexName);
        return table;
    }

    static void Describe(TvxTable* table, const std::string& name, const std::string& indexName)
    {
        table->SetDatabaseName("vavuz");
        table->SetTableName(name);
        table->SetIndexName(indexName);
    }

    static void FreeTable(TvxTable*& table)
    {
        if (table) table->Free();
        table = nullptr;
    }

    std::unique_ptr<TMachineRegistryOverride> registry_;
};
