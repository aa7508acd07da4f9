// The delinquent-account notes of note.qf (file number 99 of the record-file layer), without a window: the note
// record, the sorted list of accounts with notes, reading an account's notes into the 36 rows of the account
// form's grid, adding, editing with the renumbering rewrite, deleting all notes of an account, Next and Prior over
// the list, and the minimum total A/R. The account form shows the rows and asks through its dialogs; messages go
// through the dialogs service.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "hostdata/BFilesU2.h"

constexpr Byte NoteFileNumber = 99;
constexpr Integer MaxNotes = 36;
// The note's place; a blank marks an account without notes.
extern const std::string NoteSequence;

#pragma pack(push, 1)
struct NoteRecord {
    char AutoIncrement[4];
    char ClientCode[7];
    char CaseSuffix[7];
    char Sequence;
    char Comment[78];
};
#pragma pack(pop)
static_assert(sizeof(NoteRecord) == 97);

constexpr size_t NoteRecordLength = sizeof(NoteRecord);
constexpr size_t AccountKeyLength = sizeof(NoteRecord::ClientCode) + sizeof(NoteRecord::CaseSuffix);

// "%-7s%-7s" of the trimmed client code and case suffix, each cut to 7.
std::string AccountKey(const std::string& clientCode, const std::string& caseSuffix);
// The text InsertRecord writes after the autoincrement field: account key, sequence, comment cut to 78.
std::string NoteRecordText(const std::string& accountKey, char sequence, const std::string& comment);
// "CLIENT" or "CLIENT-SUFFIX" of the trimmed codes.
std::string AccountName(const std::string& clientCode, const std::string& caseSuffix);

// Opens note.qf of the data directory as file 99 on key 1 unless it is open; true when it is open afterwards. A
// layer that refuses the open raises its EAbort.
bool OpenNoteFile(const std::string& dataDirectory);
// The error box of a note file that is not open.
void ShowNoteFileFailure();

enum class TStepDirection { Next, Prior };

// What a Next or Prior click does: clear the display, then go to the target account key (none: stay).
struct TStep {
    bool ClearDisplay = false;
    std::string Target;
};

// The client code and the case suffix the form's fields get for a list entry.
struct TAccountFields {
    std::string ClientCode;
    std::string CaseSuffix;  // empty: the field is left alone
};
TAccountFields AccountFieldsOf(const std::string& accountKey, bool numericOrder);

// What the browse does after the figures when the total A/R is below the minimum.
enum class TMinimumARAction { None, StepAgain, Stop };

// The minimum total A/R as typed: the first "$" and every "," removed, cut before the first ".".
struct TMinimumARText {
    enum TResult { Accepted, Negative, Invalid } Result;
    std::string Cleaned;
};
TMinimumARText CleanMinimumAR(const std::string& text);

class TAccountNotes {
public:
    using TRows = std::array<std::string, MaxNotes>;

    explicit TAccountNotes(std::string dataDirectory);

    // Opens the note file and lists every account with a note "0". False (after the message) when the file is
    // not open; a layer that refuses the open raises its EAbort.
    bool BuildAccountList();
    const std::vector<std::string>& AccountList() const { return accountList_; }
    void RemoveFromAccountList(const std::string& accountKey);

    const TRows& Rows() const { return rows_; }
    void SetRow(Integer row, const std::string& text) { rows_.at(size_t(row)) = text; }
    void ClearRows() { rows_.fill(""); }

    // The account's notes into the rows (the first 36 of them); the row to select, or -1 without notes. An account
    // with only the no-notes marker sets MarkerFound. The buffer holds the account's last note afterwards.
    Integer ReadAccountNotes(const std::string& clientCode, const std::string& caseSuffix);

    // Shows the refusal and answers true when the account holds more notes than the rows, which then may not be
    // changed here.
    bool RefuseChange() const;
    // After the add dialog: added with its text, or cancelled. Removes a marker either way. Adding inserts the note
    // after the account's last note in the file and fills the first empty row; when another workstation filed notes
    // meanwhile, the rows show the file's notes and the user is told. The note's row, or -1.
    Integer AddNote(const std::string& clientCode, const std::string& caseSuffix, bool added, const std::string& text);
    // After the edit dialog saved: the row takes the text (an empty text closes the gap), and the account's notes
    // are rewritten numbered from "0", in one transaction, with the notes saved meanwhile at another workstation
    // kept. False when the rewrite failed; the rows then show the notes the file holds.
    bool EditNote(const std::string& clientCode, const std::string& caseSuffix, Integer row, const std::string& text);
    // Asks, then deletes every note of the account in one transaction and takes it out of the list; false when the
    // answer was No, or when nothing was deleted (a lock, or notes changed at another workstation since they were
    // shown: the rows then show the notes the file holds).
    bool DeleteAccountNotes(const std::string& clientCode, const std::string& caseSuffix);

    TStep StepNext(const std::string& accountKey);
    TStep StepPrior(const std::string& accountKey);
    TMinimumARAction ApplyMinimumAR(double totalAR, const std::string& accountKey) const;
    // Takes a cleaned text as the minimum; an empty text raises the conversion error and keeps the minimum.
    void SetMinimumAR(const std::string& cleaned);

    TDynCharArr Buffer = TDynCharArr(NoteRecordLength);
    std::string LastSequence;
    bool MarkerFound = false;
    TStepDirection Direction = TStepDirection::Next;
    double MinimumAR = 0;
    // A change found the file's notes other than the rows showed and the rows show the file's now: called before the
    // box that says so, so that the form paints them first.
    std::function<void()> OnRowsChanged;
    // Writes one record text (InsertRecord on the note file); replaceable in tests.
    std::function<void(const std::string& text)> Insert;

private:
    void AddToAccountList(const std::string& accountKey);
    std::string BufferKey() const;
    bool BufferBlank() const;
    void ReadNoteFromBuffer();
    // The rows as the file holds the account's notes now.
    void ReadAgain(const std::string& clientCode, const std::string& caseSuffix);
    void DeleteMarker(const std::string& accountKey);
    // The account's notes from "0" on, in key order, trimmed; the last one's sequence when asked.
    std::vector<std::string> ReadFileNotes(const std::string& accountKey, char* lastSequence = nullptr);
    // Takes and releases the lock of each of the account's notes, so that a lock held at another workstation is
    // met (with the layer's retries and question) before anything is changed; a No raises the layer's abort.
    void LockAccountNotes(const std::string& accountKey);
    // Deletes the account's notes; the texts deleted, trimmed, in key order.
    std::vector<std::string> DeleteFileNotes(const std::string& accountKey);
    bool DeleteFileNotesAsShown(const std::string& accountKey);
    std::vector<std::string> ReplaceFileNotes(const std::string& accountKey, const std::vector<std::string>& edited,
                                              std::vector<std::string>& notes);
    // The rows and the shown notes after a rewrite.
    void ShowWrittenNotes(const std::vector<std::string>& notes);
    // The rewrite of the edited rows (row i: shown note i as edited) with its messages; false when it failed.
    bool RewriteNotes(const std::string& clientCode, const std::string& caseSuffix,
                      const std::vector<std::string>& edited);
    char NextSequence(const std::string& clientCode, const std::string& caseSuffix, char last);
    bool SequenceUnique(const std::string& accountKey, char sequence);
    char InsertAfterFileNotes(const std::string& clientCode, const std::string& caseSuffix, const std::string& text,
                              std::vector<std::string>& filedBefore);
    Integer FileNote(const std::string& clientCode, const std::string& caseSuffix, const std::string& text);
    Integer FilledRows() const;

    std::string dataDirectory_;
    std::vector<std::string> accountList_;
    TRows rows_;
    // The account's notes as last read from or written to the file, trimmed: what the rows show.
    std::vector<std::string> shownNotes_;
};
