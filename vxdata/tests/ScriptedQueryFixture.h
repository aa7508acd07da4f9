// The library's query on the scripted SQL requester. The "@DEMO" database of the requester's list and the "@SITE"
// alias of the test folder both list items (CODE, GRP); the folder's dictionary describes the items and the groups
// (Grp, Title) of the record-file alias "vavuz", which a calculated lookup field of the query reads.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "db/NumericFields.h"
#include "db/StringField.h"
#include "engine/tests/support/ScriptedSqlRequester.h"
#include "vxdata/Vxquery.h"
#include "vxdata/tests/DictionaryFolderTest.h"

template <class T>
struct TFreeDataSet {
    void operator()(T* dataSet) const { dataSet->Free(); }
};
template <class T>
using TDataSetPtr = std::unique_ptr<T, TFreeDataSet<T>>;

class ScriptedQueryFixture : public DictionaryFolderTest {
protected:
    using Texts = std::vector<std::string>;

    // The statement the query below runs, its parameter's value 0 in place.
    static constexpr const char* Selected = "SELECT CODE, GRP FROM ITEMS WHERE GRP > 0\r\n";

    void SetUp() override
    {
        DictionaryFolderTest::SetUp();
        requester_ = std::make_unique<TScriptedSqlRequester>();
        MakeFiles();
        registry_->SetString("\\Software\\Borea\\Btrieve\\Aliases\\@SITE", "PhysicalName", Directory());
        FillGroups();
        AddItems(Selected, {{"ANN", 1}, {"BOB", 2}, {"CID", 1}, {"DAN", 3}});
        query_.reset(NewQuery("@DEMO"));
    }

    void TearDown() override
    {
        query_.reset();
        requester_.reset();
        DictionaryFolderTest::TearDown();
    }

    static TSqlScript& Script() { return TScriptedSqlRequester::Script(); }

    // The requester answers the statement with these items.
    static void AddItems(const std::string& text, const std::vector<std::pair<std::string, SmallInt>>& items)
    {
        TSqlResult& result = Script().Results[text];
        result.Columns = {{"CODE", 0, 8, 0}, {"GRP", 1, 2, 0}};
        for (const auto& [code, group] : items) result.AddRow(Row(code, group));
    }

    // The items with GRP above :Least (0), the fields CODE and GRP and the calculated Title of their group.
    static TvxQuery* NewQuery(const std::string& database)
    {
        auto* query = new TvxQuery(nullptr);
        query->SetDatabaseName(database);
        query->SQL()->Add("SELECT CODE, GRP FROM ITEMS WHERE GRP > :Least");
        query->ParamByName("Least")->SetAsInteger(0);
        auto* code = CreateObject<TStringField>(query);
        code->SetFieldName("CODE");
        code->SetSize(8);
        code->SetDataSet(query);
        auto* group = CreateObject<TSmallintField>(query);
        group->SetFieldName("GRP");
        group->SetDataSet(query);
        auto* title = CreateObject<TStringField>(query);
        title->SetFieldName("Title");
        title->SetSize(12);
        title->SetFieldKind(fkCalculated);
        title->SetDataSet(query);
        query->LookupFields()->Add("Title;vavuz;groups;Title; 0 - Grp");
        query->LookupLinks()->Add("GRP;Grp");
        return query;
    }

    Texts Column(const std::string& field)
    {
        Texts texts;
        for (query_->First(); !query_->Eof(); query_->Next()) texts.push_back(query_->FieldByName(field)->AsString());
        return texts;
    }

    TDataSetPtr<TvxQuery> query_;

private:
    void MakeFiles()
    {
        MakeDictionary({FileEntry(1, "groups", "groups.dat"), FileEntry(2, "items", "items.dat")},
                       {FieldEntry(1, 1, "Grp", BtrType::Integer, 0, 2), FieldEntry(2, 1, "Title", BtrType::String, 2, 12),
                        FieldEntry(3, 2, "CODE", BtrType::String, 0, 8), FieldEntry(4, 2, "GRP", BtrType::Integer, 8, 2)});
        MakeFile("groups.dat", {14, {{1, 2, 0, BtrType::Integer}}});
        MakeFile("items.dat", {10, {{1, 8, 0, BtrType::String}}});
    }

    static void FillGroups()
    {
        TDataSetPtr<TvxTable> groups(NewTable("groups", ""));
        groups->Open();
        for (const auto& [number, title] : {std::pair{1, "Fruit"}, std::pair{2, "Vegetables"}})
            groups->AppendRecord({Variant(SmallInt(number)), Variant(title)});
    }

    static std::vector<Byte> Row(const std::string& code, SmallInt group)
    {
        std::vector<Byte> data(10, ' ');
        std::memcpy(data.data(), code.data(), code.size());
        std::memcpy(data.data() + 8, &group, 2);
        return data;
    }

    std::unique_ptr<TScriptedSqlRequester> requester_;
};
