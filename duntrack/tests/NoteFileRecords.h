// For tests: what the note file holds, read through the program's record-file layer.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "duntrack/AccountNotes.h"

// Every record of the data directory's note file after its autoincrement field, in key order.
inline std::vector<std::string> NoteFileRecords(const std::string& dataDirectory)
{
    EXPECT_TRUE(OpenNoteFile(dataDirectory));
    std::vector<std::string> records;
    TDynCharArr record(NoteRecordLength);
    bool endOfFile = false;
    for (GetFirstRecord(NoteFileNumber, record, endOfFile, false); !endOfFile;
         GetNextRecord(NoteFileNumber, record, endOfFile, false))
        records.emplace_back(record.begin() + 4, record.end());
    return records;
}

// The records of one account among them.
inline std::vector<std::string> AccountRecordsOf(const std::vector<std::string>& records, const std::string& client,
                                                 const std::string& suffix)
{
    std::vector<std::string> account;
    for (const std::string& record : records)
        if (record.substr(0, AccountKeyLength) == AccountKey(client, suffix)) account.push_back(record);
    return account;
}
