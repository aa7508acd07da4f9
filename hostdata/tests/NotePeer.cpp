// Another workstation on a note file, for the programs' tests that need a second process:
//   add <data directory> <client> <case> <number> <text>    saves one note as a program does, then ends;
//   lock <data directory> <client> <case> <number> <event>  locks that note, sets the named event and waits to be
//                                                           killed.
// Exit code 0 after an add; 1 for wrong arguments, 2 when the file or the record fails.
#include <string>

#include "hostdata/BFilesU2.h"
#include "rtl/Format.h"
#include "rtl/WinApi.h"

namespace {

constexpr Byte NoteFile = 99;
constexpr size_t NoteRecordLength = 97;

std::string NoteKey(const std::string& client, const std::string& suffix, const std::string& number)
{
    return Format("%-7s%-7s%1s", {client, suffix, number});
}

int Run(const std::string& verb, char** argv)
{
    OpenHostFile(NoteFile, std::string(argv[2]) + "\\note.qf", 0);
    SetFileIndex(NoteFile, 1);
    const std::string key = NoteKey(argv[3], argv[4], argv[5]);
    if (verb == "add") {
        InsertRecord(NoteFile, Format("%s%-78s", {key, std::string(argv[6])}));
        ShutdownHostFiles();
        return 0;
    }
    TDynCharArr record(NoteRecordLength);
    if (!GetEqualRecord(NoteFile, key, record, true)) return 2;
    HANDLE locked = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[6]);
    if (!locked || !SetEvent(locked)) return 2;
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) return 1;
    const std::string verb = argv[1];
    if (verb != "add" && verb != "lock") return 1;
    try {
        return Run(verb, argv);
    } catch (const std::exception&) {
        return 2;
    }
}
