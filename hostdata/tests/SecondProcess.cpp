/*
 * Starts helper programs from the test executable's own directory and coordinates with them
 * through exit codes and named events. TSecondProcess owns a started process's handle and kills
 * the process when freed. TProcessSignal creates a manual-reset event whose name is unique per
 * test process. THeldRecord passes two such event names to host_peer.exe and counts its record as
 * held only once the peer sets one of them. StartChildTest reruns one test of this executable as a
 * child, passing it values through environment variables that ParentDataDirectory and
 * SignalParentAndWait read back.
 */
#include "hostdata/tests/SecondProcess.h"

#include <gtest/gtest.h>

#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/Format.h"

namespace {

const char* const SignalVariable = "DUN_PARENT_SIGNAL";
const char* const DirectoryVariable = "DUN_PARENT_DATA";

std::string Variable(const char* name)
{
    char value[MAX_PATH] = {};
    GetEnvironmentVariableA(name, value, sizeof value);
    return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Makes up to three attempts, 200 ms apart; on failure error holds the last attempt's
// GetLastError. commandLine is a copy because CreateProcessA needs a writable buffer.
bool StartProcess(const std::string& path, std::string commandLine, PROCESS_INFORMATION& started, DWORD& error)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) Sleep(200);
        if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &started))
            return true;
        error = GetLastError();
    }
    return false;
}

TSecondProcess::TSecondProcess(const std::string& program, const std::string& arguments)
{
    const std::string path = ExtractFilePath(ParamStr(0)) + program;
    PROCESS_INFORMATION started{};
    // On failure this returns before storing a handle, and startError_ keeps the error for later
    // messages.
    if (!StartProcess(path, Quoted(path) + " " + arguments, started, startError_)) return;
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
}

TSecondProcess::~TSecondProcess()
{
    Kill();
}

long TSecondProcess::Wait(DWORD timeoutMs)
{
    DWORD code = 0;
    // -1 stands for no process, a timeout or an unreadable exit code, so Wait(0) tells whether the
    // process has ended.
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code))
        return -1;
    return long(code);
}

bool TSecondProcess::WaitForEvent(HANDLE event, DWORD timeoutMs)
{
    if (!process_) return false;
    const HANDLE waits[] = {event, process_};
    // Returns true only when the event is signalled. A process that ends first gives WAIT_OBJECT_0
    // + 1; when both are signalled, the event wins because it is listed first.
    return WaitForMultipleObjects(2, waits, FALSE, timeoutMs) == WAIT_OBJECT_0;
}

void TSecondProcess::Kill()
{
    if (!process_) return;
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 30000);
    CloseHandle(process_);
    process_ = nullptr;
}

TProcessSignal::TProcessSignal()
{
    static int count = 0;
    // The process id plus a counter keeps names distinct both across test processes and within
    // one.
    name_ = "dun-signal-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    // The event is manual-reset and starts unsignalled, so once set it stays set for every waiter
    // until reset.
    event_ = CreateEventA(nullptr, TRUE, FALSE, name_.c_str());
}

TProcessSignal::~TProcessSignal()
{
    if (event_) CloseHandle(event_);
}

bool AddNoteElsewhere(const std::string& dataDirectory, const std::string& client, const std::string& suffix,
                      const std::string& number, const std::string& text)
{
    TSecondProcess peer("host_peer.exe", "add " + Quoted(dataDirectory) + " " + Quoted(client) + " " +
                                             Quoted(suffix) + " " + Quoted(number) + " " + Quoted(text));
    return peer.Wait() == 0;
}

bool DeleteNoteElsewhere(const std::string& dataDirectory, const std::string& client, const std::string& suffix,
                         const std::string& number)
{
    TSecondProcess peer("host_peer.exe", "delete " + Quoted(dataDirectory) + " " + Quoted(client) + " " +
                                                Quoted(suffix) + " " + Quoted(number));
    return peer.Wait() == 0;
}

THeldRecord::THeldRecord(const std::string& dataDirectory, const std::string& file, const std::string& key)
    : peer_("host_peer.exe", "lock " + Quoted(dataDirectory) + " " + Quoted(file) + " " + Quoted(key) + " " +
                                 locked_.Name() + " " + release_.Name())
{
    held_ = peer_.WaitForEvent(locked_.Handle());
    if (!held_)
        ADD_FAILURE() << "the host peer did not lock \"" << key << "\" in " << file << "; its exit code: "
                      << peer_.Wait(0) << "; the error of its start: " << peer_.StartError();
}

bool THeldRecord::Release()
{
    // After asking the peer to let go, this polls every 50 ms for up to a minute until the locked
    // event is no longer set. A peer that exits first means failure.
    if (!held_ || !SetEvent(release_.Handle())) return false;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(50)) {
        if (WaitForSingleObject(locked_.Handle(), 0) == WAIT_TIMEOUT) {
            held_ = false;
            return true;
        }
        if (peer_.Wait(0) != -1) return false;
    }
    return false;
}

std::unique_ptr<THeldRecord> LockRecordElsewhere(const std::string& dataDirectory, const std::string& file,
                                                 const std::string& key)
{
    auto held = std::make_unique<THeldRecord>(dataDirectory, file, key);
    // Callers get nullptr instead of an object whose record is not held.
    return held->Held() ? std::move(held) : nullptr;
}

std::unique_ptr<THeldRecord> LockNoteElsewhere(const std::string& dataDirectory, const std::string& client,
                                               const std::string& suffix, const std::string& number)
{
    // The key pads client and suffix to seven characters each: "AB", "1", "3" gives "AB     1
    // 3", 15 characters.
    return LockRecordElsewhere(dataDirectory, "note.qf", Format("%-7s%-7s%1s", {client, suffix, number}));
}

std::unique_ptr<TSecondProcess> StartChildTest(const std::string& testName, const TProcessSignal& signal,
                                               const std::string& dataDirectory)
{
    SetEnvironmentVariableA(SignalVariable, signal.Name().c_str());
    SetEnvironmentVariableA(DirectoryVariable, dataDirectory.c_str());
    // The child inherits this environment when it is created, so the variables are cleared right
    // after and reach no later child. --gtest_also_run_disabled_tests lets the filter pick a test
    // that is disabled in ordinary runs.
    auto child = std::make_unique<TSecondProcess>(ExtractFileName(ParamStr(0)),
                                                  "--gtest_filter=" + testName + " --gtest_also_run_disabled_tests");
    SetEnvironmentVariableA(SignalVariable, nullptr);
    SetEnvironmentVariableA(DirectoryVariable, nullptr);
    return child;
}

std::string ParentDataDirectory()
{
    return Variable(DirectoryVariable);
}

void SignalParentAndWait()
{
    if (HANDLE signal = OpenEventA(EVENT_MODIFY_STATE, FALSE, Variable(SignalVariable).c_str())) SetEvent(signal);
    // Never returns; the parent ends this process, for example with Kill.
    for (;;) Sleep(INFINITE);
}
