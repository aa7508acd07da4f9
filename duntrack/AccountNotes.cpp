/*
 * Keeps one account's notes in the shared note file in step with a grid of MaxNotes rows, and
 * keeps a sorted list of the accounts that have notes, used to step Next and Prior. Every file
 * read goes through the public Buffer, so each read and search leaves Buffer, and the file
 * position, on the last record it touched. shownNotes_ holds the notes as last read or written,
 * and each change compares it with the file to find notes changed at another workstation. Each
 * change first takes and releases the lock of every note of the account, then deletes or inserts
 * inside a file transaction that is taken back when the file no longer matches what was read.
 */
#include "duntrack/AccountNotes.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>

#include "hostdata/AccountNoteMerge.h"
#include "hostdata/OVWCon.h"
#include "rtl/StringRoutines.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

// One character per note place, so the note in row i is filed under NoteSequence[i]; its 36
// characters match the MaxNotes rows, and a sequence found in it gives the note's row.
const std::string NoteSequence = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

constexpr size_t CodeWidth = 7;
// The offsets index the whole record in Buffer, autoincrement field included: with the packed
// layout the key starts at 4, the sequence at 18 and the comment at 19.
constexpr size_t CommentWidth = sizeof(NoteRecord::Comment);
constexpr size_t KeyOffset = offsetof(NoteRecord, ClientCode);
constexpr size_t SequenceOffset = offsetof(NoteRecord, Sequence);
constexpr size_t CommentOffset = offsetof(NoteRecord, Comment);
// A record under the account key plus a blank sequence marks an account that has no notes.
constexpr char MarkerSequence = ' ';
// Both "no note read yet" (an account without notes starts at "0") and the failure answer of the
// sequence search.
constexpr char NoSequence = '\0';
// The key kind for GetRecordByKeyKind that finds the first record at or after the key, so the
// account's notes are found even when note "0" is missing.
constexpr int GreaterOrEqual = 3;
constexpr int MaxInsertAttempts = 8;

const std::string NoMoreAccountsText = "No more delinquent account records in this direction.";

// Cuts, then pads with blanks, to exactly width: "AB" at 4 gives "AB  ", and "ABCDEF" at 4 gives
// "ABCD".
std::string Padded(const std::string& text, size_t width)
{
    std::string cut = text.substr(0, width);
    cut.resize(width, ' ');
    return cut;
}

void ShowError(const std::string& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); }
void ShowInformation(const std::string& text) { MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK}, 0); }

// Runs change in a transaction of the files, which is ended when change answers true and taken back when it answers
// false or raises; change's answer.
bool InFileTransaction(const std::function<bool()>& change)
{
    BeginFileTransaction();
    try {
        const bool done = change();
        if (done)
            EndFileTransaction();
        else
            AbortFileTransaction();
        return done;
    } catch (...) {
        // Taking the transaction back before rethrowing means a change that raises leaves the
        // files as they were before it began.
        AbortFileTransaction();
        throw;
    }
}

}  // namespace

void ShowNoteFileFailure() { ShowError("Unable to open or access NOTES.QF." + ContactForAssistanceText); }

// Fixed 14-character key of the note file: " ACME " and "12" give "ACME   " followed by "12     ".
std::string AccountKey(const std::string& clientCode, const std::string& caseSuffix)
{
    return Padded(Trim(clientCode), CodeWidth) + Padded(Trim(caseSuffix), CodeWidth);
}

// 14 key characters, 1 sequence and 78 comment characters make 93, the record's 97 less its 4-byte
// autoincrement field.
std::string NoteRecordText(const std::string& accountKey, char sequence, const std::string& comment)
{
    return Padded(accountKey, AccountKeyLength) + sequence + Padded(comment, CommentWidth);
}

std::string AccountName(const std::string& clientCode, const std::string& caseSuffix)
{
    const std::string suffix = Trim(caseSuffix);
    return Trim(clientCode) + (suffix.empty() ? "" : "-" + suffix);
}

bool OpenNoteFile(const std::string& dataDirectory)
{
    // An open file is reused as it is; key 1 is chosen only after an open that succeeded.
    if (!IsFileOpen(NoteFileNumber)) {
        OpenHostFile(NoteFileNumber, dataDirectory + "\\note.qf", 0);
        if (IsFileOpen(NoteFileNumber)) SetFileIndex(NoteFileNumber, 1);
    }
    return IsFileOpen(NoteFileNumber);
}

// The client code is taken untrimmed from the first 7 key characters. A suffix of "12" becomes "
// 12" in numeric order and "12     " otherwise; a blank suffix leaves CaseSuffix empty.
TAccountFields AccountFieldsOf(const std::string& accountKey, bool numericOrder)
{
    const std::string key = Padded(accountKey, AccountKeyLength);
    const std::string suffix = Trim(key.substr(CodeWidth));
    TAccountFields fields{key.substr(0, CodeWidth), ""};
    if (!suffix.empty()) fields.CaseSuffix = Format(numericOrder ? "%7s" : "%-7s", {suffix});
    return fields;
}

TMinimumARText CleanMinimumAR(const std::string& text)
{
    // Any "-" anywhere rejects the text, and the text is returned as typed.
    if (text.find('-') != std::string::npos) return {TMinimumARText::Negative, text};
    std::string cleaned = text;
    if (const size_t dollar = cleaned.find('$'); dollar != std::string::npos) cleaned.erase(dollar, 1);
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), ','), cleaned.end());
    if (const size_t point = cleaned.find('.'); point != std::string::npos) cleaned.erase(point);
    // Checked after the cleaning, so "$1,250.75" becomes "1250" and is Accepted; a text that
    // cleans to nothing, such as "$", is also Accepted, with an empty text.
    const bool digitsOnly = cleaned.find_first_not_of("1234567890") == std::string::npos;
    return {digitsOnly ? TMinimumARText::Accepted : TMinimumARText::Invalid, cleaned};
}

// ---- TAccountNotes

TAccountNotes::TAccountNotes(std::string dataDirectory) : dataDirectory_(std::move(dataDirectory))
{
    // By default each record text goes straight into the note file; ReplaceFileNotes and
    // InsertAfterFileNotes write only through this member.
    Insert = [](const std::string& text) { InsertRecord(NoteFileNumber, text); };
}

// Scans the whole file and lists an account only when a record of it has sequence "0". An account
// holding only the blank marker, or only later notes, is not listed.
bool TAccountNotes::BuildAccountList()
{
    if (!OpenNoteFile(dataDirectory_)) {
        ShowNoteFileFailure();
        return false;
    }
    accountList_.clear();
    TDynCharArr record(NoteRecordLength);
    bool endOfFile = false;
    for (GetFirstRecord(NoteFileNumber, record, endOfFile, false); !endOfFile;
         GetNextRecord(NoteFileNumber, record, endOfFile, false)) {
        if (record[SequenceOffset] == '0') accountList_.emplace_back(&record[KeyOffset], AccountKeyLength);
    }
    // Sort and unique make the list strictly ordered, which AddToAccountList's and StepNext's
    // binary searches need; unique also drops repeats of a note "0" filed twice.
    std::sort(accountList_.begin(), accountList_.end());
    accountList_.erase(std::unique(accountList_.begin(), accountList_.end()), accountList_.end());
    return true;
}

// The list must already be sorted; a key already in it is not added again.
void TAccountNotes::AddToAccountList(const std::string& accountKey)
{
    const auto at = std::lower_bound(accountList_.begin(), accountList_.end(), accountKey);
    if (at == accountList_.end() || *at != accountKey) accountList_.insert(at, accountKey);
}

void TAccountNotes::RemoveFromAccountList(const std::string& accountKey)
{
    // Linear search on the key cut to the 14 key characters.
    const auto at = std::find(accountList_.begin(), accountList_.end(), accountKey.substr(0, AccountKeyLength));
    if (at != accountList_.end()) accountList_.erase(at);
}

std::string TAccountNotes::BufferKey() const { return std::string(&Buffer[KeyOffset], AccountKeyLength); }

// True when the key, sequence and comment of Buffer are all blanks or NULs, so no record is in it.
bool TAccountNotes::BufferBlank() const
{
    return std::all_of(Buffer.begin() + KeyOffset, Buffer.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// --- Reading ---------------------------------------------------------------------------------------------------------

void TAccountNotes::ReadNoteFromBuffer()
{
    const std::string comment(&Buffer[CommentOffset], CommentWidth);
    if (shownNotes_.size() < size_t(MaxNotes)) rows_[shownNotes_.size()] = comment;
    shownNotes_.push_back(Trim(comment));
    LastSequence = std::string(1, Buffer[SequenceOffset]);
}

Integer TAccountNotes::ReadAccountNotes(const std::string& clientCode, const std::string& caseSuffix)
{
    const std::string key = AccountKey(clientCode, caseSuffix);
    shownNotes_.clear();
    // From the first note on, even when another workstation deleted note "0"; another account's record found
    // leaves the buffer as it was.
    const TDynCharArr kept = Buffer;
    bool endOfFile = false;
    if (!GetRecordByKeyKind(NoteFileNumber, key + "0", Buffer, endOfFile, GreaterOrEqual) || endOfFile ||
        BufferKey() != key) {
        Buffer = kept;
        // MarkerFound is only ever set here; AddNote clears it.
        if (GetEqualRecord(NoteFileNumber, key + MarkerSequence, Buffer, false)) MarkerFound = true;
        return -1;
    }
    ReadNoteFromBuffer();
    for (;;) {
        GetNextRecord(NoteFileNumber, Buffer, endOfFile, false);
        // A failed read leaves the position, and the buffer, on the account's last note.
        if (endOfFile) break;
        if (BufferKey() != key) {
            // Stepping back leaves the position and Buffer on this account's last note.
            GetPrevRecord(NoteFileNumber, Buffer, endOfFile, false);
            break;
        }
        ReadNoteFromBuffer();
    }
    // The last row shown: 3 notes give 2, 40 notes give 35, and none gives -1 from the branch
    // above.
    return std::min(Integer(shownNotes_.size()), MaxNotes) - 1;
}

void TAccountNotes::ReadAgain(const std::string& clientCode, const std::string& caseSuffix)
{
    ClearRows();
    try {
        ReadAccountNotes(clientCode, caseSuffix);
    } catch (const Exception&) {
        shownNotes_.clear();
    }
}

// --- Changing --------------------------------------------------------------------------------------------------------

bool TAccountNotes::RefuseChange() const
{
    // Refused only when the file holds more notes than the rows, which could not all be rewritten
    // from them.
    if (shownNotes_.size() <= size_t(MaxNotes)) return false;
    ShowError("This account has more than " + IntToStr(MaxNotes) +
              " notes in the data file; they cannot be changed here.\r\r" + ContactForAssistanceText);
    return true;
}

// Counts the rows before the first blank one: rows "a", "b", "", "c" give 2; with no blank row the
// answer is MaxNotes.
Integer TAccountNotes::FilledRows() const
{
    const auto empty = std::find_if(rows_.begin(), rows_.end(), [](const std::string& row) { return Trim(row).empty(); });
    return Integer(empty - rows_.begin());
}

void TAccountNotes::DeleteMarker(const std::string& accountKey)
{
    // The marker is deleted when it exists; the account is also taken out of the list.
    if (GetEqualRecord(NoteFileNumber, accountKey + MarkerSequence, Buffer, false)) DeleteCurrentRecord(NoteFileNumber);
    RemoveFromAccountList(accountKey);
}

// The sequence after the file's last one, in the last one's case (the note viewer numbers with lower-case letters,
// which sort after the upper-case ones); a last sequence outside the sequence string (or at its end) has the
// account's notes (the filled rows) renumbered first, so that the new note's key is never taken. NoSequence when
// that failed.
char TAccountNotes::NextSequence(const std::string& clientCode, const std::string& caseSuffix, char last)
{
    // An account without notes starts at "0".
    if (last == NoSequence) return NoteSequence[0];
    const auto byte = static_cast<unsigned char>(last);
    // The case is dropped for the search and put back on the answer: "a" is found as "A" at 10 and
    // gives "b", and "9" gives "A".
    const size_t at = NoteSequence.find(char(toupper(byte)));
    if (at != std::string::npos && at + 1 < NoteSequence.size())
        return islower(byte) ? char(tolower(NoteSequence[at + 1])) : NoteSequence[at + 1];
    // Reached for a last sequence that is not in NoteSequence, or is its last character "Z"; the
    // rewrite numbers the filled rows from "0".
    const std::vector<std::string> filled(rows_.begin(), rows_.begin() + FilledRows());
    if (!RewriteNotes(clientCode, caseSuffix, filled) || shownNotes_.size() >= NoteSequence.size()) return NoSequence;
    // After the rewrite the notes hold places 0 to n-1, so the new note takes place n; 36 notes
    // leave no place.
    return NoteSequence[shownNotes_.size()];
}

// Whether the account's note of that sequence is the only one the file holds under it.
bool TAccountNotes::SequenceUnique(const std::string& accountKey, char sequence)
{
    const std::string key = accountKey + sequence;
    size_t count = 0;
    bool endOfFile = false;
    // GetEqualRecord puts Buffer on the first record of that key and sequence; the loop counts
    // those that follow until the key differs or the file ends.
    for (bool found = GetEqualRecord(NoteFileNumber, key, Buffer, false);
         found && std::string(&Buffer[KeyOffset], key.size()) == key; found = !endOfFile) {
        ++count;
        GetNextRecord(NoteFileNumber, Buffer, endOfFile, false);
    }
    return count == 1;
}

// Inserts the note after the account's last note in the file. Another workstation may file a note under the same
// sequence between the read and the insert: the insert's transaction is then taken back and tried again after that
// note (a few times at most). The sequence used, or NoSequence when the file has no room for it; filedBefore: the
// file's notes before it.
char TAccountNotes::InsertAfterFileNotes(const std::string& clientCode, const std::string& caseSuffix,
                                         const std::string& text, std::vector<std::string>& filedBefore)
{
    const std::string key = AccountKey(clientCode, caseSuffix);
    for (int attempt = 0; attempt < MaxInsertAttempts; ++attempt) {
        char last = NoSequence;
        // Read again on each attempt, so that a retry finds the note another workstation filed and
        // takes the sequence after it.
        filedBefore = ReadFileNotes(key, &last);
        // The file already holds as many notes as the rows.
        if (filedBefore.size() >= size_t(MaxNotes)) return NoSequence;
        const char sequence = NextSequence(clientCode, caseSuffix, last);
        if (sequence == NoSequence) return NoSequence;
        // A sequence that is not unique answers false, so the transaction is taken back and the
        // inserted record removed before the next attempt.
        const bool filed = InFileTransaction([&] {
            Insert(NoteRecordText(key, sequence, text));
            return SequenceUnique(key, sequence);
        });
        if (filed) return sequence;
    }
    return NoSequence;
}

// Files the note and shows it in the first empty row; when the file held notes the rows did not show, the rows show
// the file's notes and the user is told. The note's row, or -1.
Integer TAccountNotes::FileNote(const std::string& clientCode, const std::string& caseSuffix, const std::string& text)
{
    std::vector<std::string> filedBefore;
    // With every row filled there is no row to show the note in, so nothing is inserted.
    const char sequence =
        FilledRows() < MaxNotes ? InsertAfterFileNotes(clientCode, caseSuffix, text, filedBefore) : NoSequence;
    if (sequence == NoSequence) {
        ShowError("Unable to add a new note at this time." + ContactForAssistanceText);
        return -1;
    }
    AddToAccountList(AccountKey(clientCode, caseSuffix));
    // The file's notes before the insert differ from those shown, so the rows are read again from
    // the file rather than the new note being placed in them.
    if (!SameNotes(filedBefore, shownNotes_)) {
        ReadAgain(clientCode, caseSuffix);
        if (OnRowsChanged) OnRowsChanged();
        ShowInformation(NotesMergedText(AccountName(clientCode, caseSuffix)));
        // After the re-read the new note, filed last, is in the last filled row.
        return FilledRows() - 1;
    }
    const Integer row = FilledRows();
    rows_[size_t(row)] = text;
    LastSequence = std::string(1, sequence);
    // Kept as the file holds it, cut to the 78 comment characters and trimmed, so that the next
    // comparison with the file matches.
    shownNotes_.push_back(Trim(text.substr(0, CommentWidth)));
    return row;
}

Integer TAccountNotes::AddNote(const std::string& clientCode, const std::string& caseSuffix, bool added,
                               const std::string& text)
{
    Integer filled = -1;
    try {
        // The marker goes whether the dialog added a note or was cancelled, since both paths pass
        // here.
        if (MarkerFound) DeleteMarker(AccountKey(clientCode, caseSuffix));
        if (added && !RefuseChange()) filled = FileNote(clientCode, caseSuffix, text);
    } catch (const EAbort& e) {
        if (!e.Message().empty()) ShowError(e.Message() + ContactForAssistanceText);
    }
    MarkerFound = false;
    return filled;
}

bool TAccountNotes::EditNote(const std::string& clientCode, const std::string& caseSuffix, Integer row,
                             const std::string& text)
{
    if (RefuseChange()) return false;
    std::vector<std::string> edited(rows_.begin(), rows_.end());
    // All MaxNotes rows are passed with the one row replaced; a row outside the rows raises
    // std::out_of_range from at.
    edited.at(size_t(row)) = Trim(text);
    return RewriteNotes(clientCode, caseSuffix, edited);
}

void TAccountNotes::LockAccountNotes(const std::string& accountKey)
{
    const size_t count = ReadFileNotes(accountKey).size();
    if (count == 0) return;
    try {
        // Reads each note with the lock flag set, starting from note "0" and going for as many
        // records as ReadFileNotes counted; the lock is released once, also when a read raises.
        bool endOfFile = !GetEqualRecord(NoteFileNumber, accountKey + "0", Buffer, true);
        for (size_t i = 1; i < count && !endOfFile; ++i) GetNextRecord(NoteFileNumber, Buffer, endOfFile, true);
    } catch (...) {
        UnlockRecord(NoteFileNumber);
        throw;
    }
    UnlockRecord(NoteFileNumber);
}

std::vector<std::string> TAccountNotes::ReadFileNotes(const std::string& accountKey, char* lastSequence)
{
    std::vector<std::string> notes;
    bool endOfFile = false;
    // From the first note on, even when another workstation deleted note "0".
    bool found = GetRecordByKeyKind(NoteFileNumber, accountKey + "0", Buffer, endOfFile, GreaterOrEqual);
    while (found && !endOfFile && BufferKey() == accountKey) {
        notes.push_back(Trim(std::string(&Buffer[CommentOffset], CommentWidth)));
        // Written only when a note is found, so a caller's NoSequence stays when the account has
        // none.
        if (lastSequence) *lastSequence = Buffer[SequenceOffset];
        GetNextRecord(NoteFileNumber, Buffer, endOfFile, false);
    }
    return notes;
}

std::vector<std::string> TAccountNotes::DeleteFileNotes(const std::string& accountKey)
{
    std::vector<std::string> deleted;
    bool endOfFile = false;
    // The search is made again after each delete, since deleting moves the position; it stops at
    // the first record of another account.
    while (GetRecordByKeyKind(NoteFileNumber, accountKey + "0", Buffer, endOfFile, GreaterOrEqual) &&
           BufferKey() == accountKey) {
        deleted.push_back(Trim(std::string(&Buffer[CommentOffset], CommentWidth)));
        DeleteCurrentRecord(NoteFileNumber);
    }
    return deleted;
}

// One transaction: the account's notes are deleted and the edited rows, merged into them, are inserted numbered from
// "0"; nothing changes when the file held none or the merge holds more notes than the rows. The notes the file held.
std::vector<std::string> TAccountNotes::ReplaceFileNotes(const std::string& accountKey,
                                                         const std::vector<std::string>& edited,
                                                         std::vector<std::string>& notes)
{
    std::vector<std::string> saved;
    InFileTransaction([&] {
        saved = DeleteFileNotes(accountKey);
        // The edits to the rows are merged into the notes the file held, and the merged list is
        // written back in its order: "a" and "b" become records "0" and "1".
        notes = MergeNoteChanges(shownNotes_, edited, saved);
        // Answering false takes the transaction back, so the deleted notes return to the file.
        if (saved.empty() || notes.size() > size_t(MaxNotes)) return false;
        for (size_t i = 0; i < notes.size(); ++i) Insert(NoteRecordText(accountKey, NoteSequence[i], notes[i]));
        return true;
    });
    return saved;
}

void TAccountNotes::ShowWrittenNotes(const std::vector<std::string>& notes)
{
    // The notes must not exceed the rows; RewriteNotes checks this before calling. LastSequence is
    // that of the last note: 3 notes give "2".
    ClearRows();
    std::copy(notes.begin(), notes.end(), rows_.begin());
    LastSequence = notes.empty() ? "" : std::string(1, NoteSequence[notes.size() - 1]);
    shownNotes_ = notes;
}

bool TAccountNotes::RewriteNotes(const std::string& clientCode, const std::string& caseSuffix,
                                 const std::vector<std::string>& edited)
{
    const std::string key = AccountKey(clientCode, caseSuffix), name = AccountName(clientCode, caseSuffix);
    try {
        if (!OpenNoteFile(dataDirectory_)) {
            ShowNoteFileFailure();
            return false;
        }
        LockAccountNotes(key);
        std::vector<std::string> notes;
        const std::vector<std::string> saved = ReplaceFileNotes(key, edited, notes);
        // The same test that made ReplaceFileNotes take its transaction back, so the file is
        // unchanged on this path.
        if (saved.empty() || notes.size() > size_t(MaxNotes)) {
            ReadAgain(clientCode, caseSuffix);
            ShowError(saved.empty() ? "Unable to locate the notes for " + name + " in the data file." +
                                          ContactForAssistanceText
                                    : NotesChangedTooManyText(name, MaxNotes));
            return false;
        }
        // Compared before ShowWrittenNotes replaces shownNotes_, so the comparison still sees the
        // notes the rows showed.
        const bool changedElsewhere = !SameNotes(saved, shownNotes_);
        ShowWrittenNotes(notes);
        if (changedElsewhere) {
            if (OnRowsChanged) OnRowsChanged();
            ShowInformation(NotesMergedText(name));
        }
        return true;
    } catch (const EAbort& e) {
        ReadAgain(clientCode, caseSuffix);
        ShowError(e.Message() + ContactForAssistanceText);
    } catch (const Exception&) {
        ReadAgain(clientCode, caseSuffix);
        ShowError("Unable to modify the notes for " + key + " in the data file." + ContactForAssistanceText);
    }
    return false;
}

bool TAccountNotes::DeleteAccountNotes(const std::string& clientCode, const std::string& caseSuffix)
{
    // A blank first row means no notes are shown, so there is nothing to delete.
    if (Trim(rows_[0]).empty()) return false;
    const std::string question = "Are you sure you want to delete all the notes for " + Trim(clientCode) + "-" +
                                 Trim(caseSuffix) + "?";
    if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrNo) return false;
    const std::string key = AccountKey(clientCode, caseSuffix);
    try {
        // DeleteFileNotesAsShown answers false when the file's notes differ from those shown; its
        // transaction has then put them back.
        if (OpenNoteFile(dataDirectory_) && !DeleteFileNotesAsShown(key)) {
            ReadAgain(clientCode, caseSuffix);
            ShowInformation(NotesChangedNotDeletedText(AccountName(clientCode, caseSuffix)));
            return false;
        }
    } catch (const EAbort& e) {
        ReadAgain(clientCode, caseSuffix);
        ShowError(e.Message() + ContactForAssistanceText);
        return false;
    }
    ClearRows();
    shownNotes_.clear();
    RemoveFromAccountList(key);
    return true;
}

// Deletes the account's notes in one transaction when they are those shown; false (nothing deleted) otherwise.
bool TAccountNotes::DeleteFileNotesAsShown(const std::string& accountKey)
{
    LockAccountNotes(accountKey);
    // The texts deleted are compared with those shown; a difference takes the transaction back and
    // restores them.
    return InFileTransaction([&] { return SameNotes(DeleteFileNotes(accountKey), shownNotes_); });
}

// --- Stepping ----------------------------------------------------------------------------------------------------------

TStep TAccountNotes::StepNext(const std::string& accountKey)
{
    // Direction is kept for ApplyMinimumAR, which steps again the same way.
    Direction = TStepDirection::Next;
    if (accountList_.empty() || accountKey == accountList_.back()) {
        ShowInformation(NoMoreAccountsText);
        return {};
    }
    TStep step{true, ""};
    // From the account shown, which may be outside the list (no notes, or only a marker): the entry after it. With
    // none shown (its notes were deleted) the first entry from the record last read, or the list's first entry.
    auto target = accountList_.begin();
    // With the list [A, C], a shown B gives C. With no account shown, a B in Buffer gives C but an
    // A gives A itself, since lower_bound can land on an equal entry.
    if (!Trim(accountKey).empty())
        target = std::upper_bound(accountList_.begin(), accountList_.end(), accountKey);
    else if (!BufferBlank())
        target = std::lower_bound(accountList_.begin(), accountList_.end(), BufferKey());
    // ClearDisplay stays true even when no entry follows, so the display is cleared while the
    // target stays empty.
    if (target == accountList_.end())
        ShowInformation(NoMoreAccountsText);
    else
        step.Target = *target;
    return step;
}

TStep TAccountNotes::StepPrior(const std::string& accountKey)
{
    Direction = TStepDirection::Prior;
    const std::string key = Trim(accountKey).empty() ? BufferKey() : accountKey;
    // An exact search, so an account shown but not in the list has no entry before it and gets the
    // error below.
    const auto at = std::find(accountList_.begin(), accountList_.end(), key);
    // An empty list also lands here, since begin and end are then the same.
    if (accountList_.empty() || at == accountList_.begin()) {
        ShowInformation(NoMoreAccountsText);
        return {};
    }
    if (at == accountList_.end()) {
        ShowError("Unable to find the previous delinquent account record.\r\rPlease use the dropdown lists to select "
                  "it.");
        return {};
    }
    return {true, *(at - 1)};
}

TMinimumARAction TAccountNotes::ApplyMinimumAR(double totalAR, const std::string& accountKey) const
{
    // A negative total counts as 0, so with a minimum of 0 no total is ever below it.
    if (std::max(totalAR, 0.0) >= MinimumAR) return TMinimumARAction::None;
    if (!accountList_.empty()) {
        const std::string& boundary =
            Direction == TStepDirection::Prior ? accountList_.front() : accountList_.back();
        // Below the minimum the browse steps on in the same direction until it reaches the list's
        // end in that direction; with an empty list it stops.
        if (accountKey != boundary) return TMinimumARAction::StepAgain;
    }
    ShowInformation(NoMoreAccountsText);
    return TMinimumARAction::Stop;
}

// StrToFloat raises on a text it cannot convert, and MinimumAR then keeps its value.
void TAccountNotes::SetMinimumAR(const std::string& cleaned) { MinimumAR = StrToFloat(cleaned); }
