// A dataset that the engine refuses to open: the dataset raises the engine's error, with the engine's code first and
// the engine's text in its message.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/bk/BkSession.h"
#include "engine/components/BseMainErr.h"
#include "engine/core/BseEng.h"
#include "engine/tables/DBTables.h"

// The engine's text for an error code (the engine's session must be active).
inline std::string EngineErrorText(Word code)
{
    std::string text;
    BkEngine()->GetErrorString(code, text);
    return text;
}

// Without text, the message holds the engine's text for code.
inline void ExpectOpenRefused(TDataSet* dataSet, Word code, const std::string& context, std::string text = "")
{
    try {
        dataSet->Open();
        ADD_FAILURE() << context << ": opened";
    } catch (const ETDBEngineError& e) {
        EXPECT_EQ(e.Errors(0).ErrorCode, code) << context;
        if (text.empty()) text = EngineErrorText(code);
        EXPECT_NE(std::string(e.Message()).find(text), std::string::npos) << context << ": " << e.Message();
    }
}

// The query, and the stored procedure "TOTALS" of its database, refuse to open with the engine's error and stay
// unprepared.
template <class StoredProc>
void ExpectStatementsRefused(TStatementDataSet* query, Word code, const std::string& text = "")
{
    const std::string database = query->DatabaseName();
    const auto free = [](TDataSet* dataSet) { dataSet->Free(); };
    std::unique_ptr<StoredProc, decltype(free)> storedProc(new StoredProc(nullptr), free);
    storedProc->SetDatabaseName(database);
    storedProc->SetStoredProcName("TOTALS");
    for (TStatementDataSet* dataSet : {query, static_cast<TStatementDataSet*>(storedProc.get())}) {
        ExpectOpenRefused(dataSet, code, database, text);
        EXPECT_FALSE(dataSet->Prepared()) << database;
    }
}
