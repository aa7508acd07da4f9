// The platform's engine datasets. Our system has no database engine of the platform: they are datasets of the
// dataset engine on its default session "Btrieve", reaching their database by DatabaseName.
//
// TTable is the engine's Btrieve table. TDBDataSet is a cursor dataset on that session; TQuery and TStoredProc run
// a statement of their database through the engine's statement calls and read its result cursor. What a database
// without a query language, or a missing SQL requester, answers is raised as the engine's error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classes/ClassRegistry.h"
#include "db/Params.h"
#include "engine/bk/BkTable.h"
#include "engine/components/BseDBDataSet.h"
#include "rtl/Strings.h"

class TSqlStmt;

class TTable : public TbkTable {
    DUN_CLASS(TTable, TbkTable)
public:
    explicit TTable(TComponent* owner) : TbkTable(owner) {}
};

class TDBDataSet : public TbqDBDataset {
    DUN_CLASS(TDBDataSet, TbqDBDataset)
public:
    explicit TDBDataSet(TComponent* owner);

    TVirtEng* Engine() const override;
    void SetSessionList() override;
    TbqSession* DefaultSession() override;
    // A blob stream for a blob field; other fields raise the invalid type-cast error.
    TStream* CreateBlobStream(TField* field, TBlobStreamMode mode) override;
};

// A dataset over one statement of its database: the parameters bound in order, prepared on demand and freed
// again when the dataset that prepared it closes.
class TStatementDataSet : public TDBDataSet {
    DUN_CLASS(TStatementDataSet, TDBDataSet)
public:
    explicit TStatementDataSet(TComponent* owner);
    ~TStatementDataSet() override;

    TParams* Params() const { return params_.get(); }
    void SetParams(TParams* value) { params_->Assign(value); }
    // Raises "Parameter '%s' not found".
    TParam* ParamByName(const std::string& name) const { return params_->ParamByName(name); }
    Integer ParamCount() const { return params_->Count(); }

    bool Prepared() const { return statement_ != nullptr; }
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    void Unprepare() { SetPrepared(false); }
    TSqlStmt* StmtHandle() const { return statement_; }

    void Disconnect() override;

protected:
    // The statement on the database, prepared (raised on failure).
    virtual TSqlStmt* AllocStatement() = 0;
    // The parameters whose values the statement takes, in its order.
    virtual std::vector<const TParam*> BoundParams() const = 0;
    // Binds the parameters and runs the statement; the result cursor when one is wanted.
    TBaseTable* Execute(bool wantCursor);
    // Runs the statement on a closed dataset without a result.
    void Run();
    TBaseTable* CreateHandle() override;
    void CloseCursor() override;

private:
    void BindParams();
    void FreeStatement();
    void EndRun();

    std::unique_ptr<TParams> params_;
    TSqlStmt* statement_ = nullptr;
    // Prepared by running: unprepared once the run or the cursor ends.
    bool preparedForRun_ = false;
};

class TQuery : public TStatementDataSet {
    DUN_CLASS(TQuery, TStatementDataSet)
public:
    explicit TQuery(TComponent* owner);
    ~TQuery() override;
    static void Publish(TPublisher<TQuery>& p);

    // Setting the text closes and unprepares the query; with ParamCheck its :Name parameters become Params, keeping
    // the values of those that were there.
    TStrings* SQL() const { return sql_.get(); }
    void SetSQL(TStrings* value) { sql_->Assign(value); }
    // The text as the engine gets it: each :Name parameter a "?".
    std::string Text() const;
    // An editable result when the engine's cursor allows it; otherwise read-only.
    bool RequestLive = false;
    bool ParamCheck = true;

    // Runs a statement without a result set.
    void ExecSQL() { Run(); }

protected:
    TSqlStmt* AllocStatement() override;
    std::vector<const TParam*> BoundParams() const override;
    bool GetCanModify() override;

private:
    void QueryChanged();

    std::unique_ptr<TStringList> sql_;
    // The parameter names in the order of their "?" marks.
    std::vector<std::string> paramOrder_;
};

class TStoredProc : public TStatementDataSet {
    DUN_CLASS(TStoredProc, TStatementDataSet)
public:
    explicit TStoredProc(TComponent* owner) : TStatementDataSet(owner) {}
    static void Publish(TPublisher<TStoredProc>& p);

    const std::string& StoredProcName() const { return storedProcName_; }
    // Closes and unprepares the procedure.
    void SetStoredProcName(const std::string& value);

    // Runs the procedure without reading its rows.
    void ExecProc() { Run(); }

protected:
    TSqlStmt* AllocStatement() override;
    // The input parameters, in their order.
    std::vector<const TParam*> BoundParams() const override;

private:
    std::string storedProcName_;
};

// The :Name parameters of an SQL text, in order, outside quoted literals; text gets the text with each one a "?".
std::vector<std::string> ParseSQLParams(const std::string& sql, std::string& text);

// Every program that uses them registers the platform's engine datasets for form files; they answer to the names of
// the platform's engine dataset classes, whose code paths the library chooses by class name. The engine's own
// datasets answer to neither.
inline const bool DBTablesRegistered = [] {
    RegisterClasses<TTable, TQuery, TStoredProc>();
    TTable::StaticClass()->AddAnswerName("TDBDataSet");
    TTable::StaticClass()->AddAnswerName("TBDEDataSet");
    TDBDataSet::StaticClass()->AddAnswerName("TBDEDataSet");
    return true;
}();
