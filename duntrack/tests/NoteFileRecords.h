// For tests: what the note file holds, read through the program's record-file layer.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "duntrack/AccountNotes.h"
#include "rtl/StringRoutines.h"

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

// The comments of one account in the data directory's note file, trimmed, in key order; the file is closed after.
inline std::vector<std::string> NoteCommentsInFile(const std::string& dataDirectory, const std::string& client,
                                                   const std::string& suffix)
{
    std::vector<std::string> comments;
    for (const std::string& record : AccountRecordsOf(NoteFileRecords(dataDirectory), client, suffix))
        comments.push_back(Trim(record.substr(AccountKeyLength + 1)));
    CloseHostFile(NoteFileNumber);
    return comments;
}
