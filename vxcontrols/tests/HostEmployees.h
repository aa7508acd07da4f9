// Two employees, one hired on 1 January 1960 and one without a hire date, in an in-memory dataset or in a host
// employee file opened through the programs' table: the records the data-aware controls' tests run over both ways.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DateTimeFields.h"
#include "db/MemDataSet.h"
#include "db/NumericFields.h"
#include "db/StringField.h"
#include "engine/bk/BkSession.h"
#include "rtl/DateFormat.h"
#include "rtl/StringRoutines.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vxdata/BtrInfoU.h"

enum class TEmployeeStore { Memory, RecordFile };

struct TFreeTable {
    void operator()(TvxBkTable* table) const { table->Free(); }
};
using TTablePtr = std::unique_ptr<TvxBkTable, TFreeTable>;

inline std::string StoreName(const ::testing::TestParamInfo<TEmployeeStore>& info)
{
    return info.param == TEmployeeStore::Memory ? "Memory" : "RecordFile";
}

class THostEmployees {
public:
    static constexpr const char* Code = "Employee Code";
    static constexpr const char* HireDate = "Btrieve Hire Date";
    static constexpr const char* Budget = "Budget $";

    THostEmployees(TEmployeeStore store, TComponent* owner) : store_(store)
    {
        if (store == TEmployeeStore::Memory)
            dataSet_ = MakeMemory(owner);
        else
            dataSet_ = OpenFile(owner);
        dataSet_->First();
    }
    ~THostEmployees()
    {
        if (store_ == TEmployeeStore::Memory) return;
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    TDataSet* DataSet() const { return dataSet_; }
    // The employee file's path (record file only).
    std::string FilePath() const { return folder_ + "\\yempl.qf"; }

    // A field of the employee as stored (read from the file through a table of its own), trimmed.
    std::string StoredField(const std::string& code, const std::string& field) const
    {
        TTablePtr reader;
        TDataSet* from = StoredEmployees(reader);
        if (!from->Locate(Code, Variant(code), {})) return "no such employee";
        return Trim(from->FieldByName(field)->AsString());
    }

    // The employee's hire date as stored (read from the file through a table of its own), "" when it has none.
    std::string StoredHireDate(const std::string& code) const
    {
        if (store_ == TEmployeeStore::Memory) return HireDateText(dataSet_, code);
        TTablePtr reader(NewTable(nullptr));
        reader->Open();
        return HireDateText(reader.get(), code);
    }
    // The employees' codes as stored, in key order (the in-memory dataset is walked, so it ends on its last record).
    std::vector<std::string> StoredCodes() const
    {
        TTablePtr reader;
        TDataSet* from = StoredEmployees(reader);
        std::vector<std::string> codes;
        for (from->First(); !from->Eof(); from->Next()) codes.push_back(Trim(from->FieldByName(Code)->AsString()));
        return codes;
    }

private:
    // What the store holds: the in-memory dataset, or the file read through a table of its own opened into reader.
    TDataSet* StoredEmployees(TTablePtr& reader) const
    {
        if (store_ != TEmployeeStore::RecordFile) return dataSet_;
        reader.reset(NewTable(nullptr));
        reader->Open();
        return reader.get();
    }
    static std::string HireDateText(TDataSet* from, const std::string& code)
    {
        if (!from->Locate(Code, Variant(code), {})) return "no such employee";
        TField* date = from->FieldByName(HireDate);
        return date->IsNull() ? std::string() : DateToStr(date->AsDateTime());
    }

    TDataSet* MakeMemory(TComponent* owner)
    {
        auto* data = new TMemDataSet(owner);
        AddField<TStringField>(data, Code, 4);
        AddField<TDateField>(data, HireDate);
        AddField<TFloatField>(data, Budget);
        data->Open();
        data->AppendRecord({Variant("AB"), Variant(EncodeDate(1960, 1, 1)), Variant(1200.0)});
        data->AppendRecord({Variant("CD"), Variant(), Variant(800.0)});
        return data;
    }
    template <class T>
    static void AddField(TMemDataSet* data, const std::string& name, Integer size = 0)
    {
        auto* field = CreateObject<T>(data);
        field->SetFieldName(name);
        if (size) field->SetSize(size);
        data->FieldDefs()->Add(name, field->DataType(), size);
        field->SetDataSet(data);
    }

    TDataSet* OpenFile(TComponent* owner)
    {
        namespace fs = std::filesystem;
        folder_ = (fs::temp_directory_path() / ("employees_" + std::to_string(GetCurrentProcessId()))).string();
        fs::remove_all(folder_);
        {
            THostDataDir dir(folder_);
            dir.MakeFile("yempl.qf");
            THostRecord employee = dir.NewRecord("yempl.qf");
            employee.Set(Code, "AB").SetDate(HireDate, 1960, 1, 1).SetDecimal(Budget, 1200);
            dir.Insert("yempl.qf", employee);
            employee = dir.NewRecord("yempl.qf");
            dir.Insert("yempl.qf", employee.Set(Code, "CD").SetDecimal(Budget, 800));
        }
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(folder_);
        TvxBkTable* table = NewTable(owner);
        table->Open();
        return table;
    }
    TvxBkTable* NewTable(TComponent* owner) const
    {
        auto* table = CreateObject<TvxBkTable>(owner);
        table->SetDatabaseName("vavuz");
        table->SetTableName(folder_ + "\\yempl.qf;RES:EMP");
        table->SetIndexName("1");
        return table;
    }

    TEmployeeStore store_;
    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    TDataSet* dataSet_ = nullptr;
};
