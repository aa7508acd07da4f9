// A fixture data directory with a note file, read and written through the program's record-file layer.
#pragma once

#include <string>
#include <vector>

#include "TrackingFixture.h"
#include "NoteFileRecords.h"
#include "duntrack/AccountNotes.h"

struct TNoteRow {
    std::string Client, Case;
    char Sequence;
    std::string Text;
};

inline void AddNoteRows(THostDataDir& dir, const std::vector<TNoteRow>& rows)
{
    AddRows(dir, "note.qf", rows, [](THostRecord& record, const TNoteRow& row) {
        record.Set("ClientCode", row.Client).Set("CaseSuffix", row.Case);
        record.Set("NoteNumber", std::string(1, row.Sequence)).Set("Note", row.Text);
    });
}

class NotesTest : public TrackingTest {
protected:
    void TearDown() override
    {
        ShutdownHostFiles();
        TrackingTest::TearDown();
    }

    // Every record of the note file after its autoincrement field, in key order.
    std::vector<std::string> FileRecords() { return NoteFileRecords(folder_); }

    // The records of one account.
    std::vector<std::string> AccountRecords(const std::string& client, const std::string& suffix)
    {
        return AccountRecordsOf(FileRecords(), client, suffix);
    }
};
