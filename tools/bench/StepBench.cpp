// The programs' step benchmarks' timing of a click, their batches and the run of two builds side by side.
#include "tools/bench/StepBench.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "rtl/CommandLine.h"
#include "rtl/SysUtils.h"
#include "rtl/ThrownExceptions.h"
#include "rtl/WinApi.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestMouseInput.h"

namespace {

// Each batch runs as its own process with the step's default rounds and the side-by-side default
// batches; the parent waits at most ten minutes (600000 ms) for one batch before giving up on it.
constexpr int DefaultRounds = 10;
constexpr int DefaultBatches = 3;
constexpr DWORD BatchTimeoutMs = 600000;
// These atom names are only looked up, never added, so the lookups change nothing; they serve as
// markers in the server trace.
constexpr const char* StepBeginMark = "step bench: click";
constexpr const char* StepEndMark = "step bench: painted";

// Converts two performance-counter readings to milliseconds; for example, 30000 ticks at a
// frequency of 10000000 gives 3 ms.
double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Returns the kernel plus user time of the whole process so far, so callers subtract two readings.
// FILETIME counts 100 ns units, so dividing by 1e4 gives ms: 25000000 units give 2500 ms.
double CpuMs()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ticks = [](const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 1e4;
}

// The system's load averages, where the system beneath Wine shows them.
std::string LoadText()
{
    // The Linux file is reached through Wine's Z: drive. If it cannot be read, the line stays
    // empty and "not known" is returned.
    std::string load;
    std::getline(std::ifstream("Z:\\proc\\loadavg"), load);
    // Keeps the first three space-separated fields, the 1, 5 and 15 minute averages: "0.52 0.48
    // 0.40 1/123 456" becomes "0.52 0.48 0.40".
    return load.empty() ? "not known" : load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
}

// The paints of each window while the counter lives: WM_PAINT taken from the queue or sent by an update, and
// WM_NCPAINT, by the window's control name (or window class where no control owns it).
class TPaintCounter {
public:
    TPaintCounter()
    {
        // The counts are static and shared by every counter, so each new counter starts from zero.
        counts_.clear();
        // Both hooks are thread hooks on the calling thread. WH_GETMESSAGE sees posted messages as
        // they are fetched, and WH_CALLWNDPROC sees sent messages before the window procedure
        // runs.
        taken_ = SetWindowsHookExA(WH_GETMESSAGE, Taken, nullptr, GetCurrentThreadId());
        sent_ = SetWindowsHookExA(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId());
    }
    ~TPaintCounter()
    {
        UnhookWindowsHookEx(taken_);
        UnhookWindowsHookEx(sent_);
    }
    // "name:count" a window, "+frame" added for its frame's paints; the total of WM_PAINT first.
    std::string Text() const
    {
        // Only WM_PAINT goes into the total, and windows come in handle order. For example, {3,1}
        // and {2,0} give "5 Grid:3+frame1 TButton:2".
        int total = 0;
        std::string text;
        for (const auto& [window, count] : counts_) {
            total += count.first;
            text += " " + WindowName(window) + ":" + std::to_string(count.first);
            if (count.second) text += "+frame" + std::to_string(count.second);
        }
        return std::to_string(total) + text;
    }

private:
    static std::string WindowName(HWND window)
    {
        // A control without a name falls back to the window class, so unnamed controls are still
        // told apart by their class.
        if (TWinControl* control = FindControl(window))
            if (!control->Name().empty()) return control->Name();
        char name[64] = "";
        GetClassNameA(window, name, sizeof name);
        return name;
    }
    static void Count(HWND window, UINT message)
    {
        if (message == WM_PAINT) ++counts_[window].first;
        if (message == WM_NCPAINT) ++counts_[window].second;
    }
    static LRESULT CALLBACK Taken(int code, WPARAM removed, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Only removed messages are counted, so a message that is peeked first and fetched later
        // is counted once.
        if (code == HC_ACTION && removed == PM_REMOVE) Count(msg->hwnd, msg->message);
        return CallNextHookEx(nullptr, code, removed, lParam);
    }
    static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION) Count(call->hwnd, call->message);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // It is static because the hook procedures receive no instance to reach member state through.
    static inline std::map<HWND, std::pair<int, int>> counts_;
    HHOOK taken_, sent_;
};

int RunBatch(const std::function<TSteppedProgram()>& start, int rounds, bool paints)
{
    const TSteppedProgram program = start();
    for (int round = 0; round < rounds; ++round)
        for (const std::string& step : program.Steps) {
            // The counter and the exception watcher are only made with --paints, and they are
            // destroyed at the end of each step. This unhooks before the next step, so counts are
            // per step.
            std::unique_ptr<TPaintCounter> counter = paints ? std::make_unique<TPaintCounter>() : nullptr;
            std::unique_ptr<TThrownExceptions> thrown = paints ? std::make_unique<TThrownExceptions>() : nullptr;
            const TStepTime time = program.Step(step);
            // RunChildBatch parses lines of exactly this "step name wall cpu" shape; the paints
            // and throws lines do not start with "step" and are ignored there.
            std::printf("step %s %.2f %.2f\n", step.c_str(), time.WallMs, time.CpuMs);
            if (counter) std::printf("paints %s %s\n", step.c_str(), counter->Text().c_str());
            if (thrown && TThrownExceptions::Seen) std::printf("throws %s %d\n", step.c_str(), int(thrown->Count()));
        }
    // Flushing before Stop makes the step lines reach the output file the parent reads.
    std::fflush(stdout);
    program.Stop();
    return 0;
}

// The times of each step, by step name.
using TBatchTimes = std::map<std::string, std::vector<TStepTime>>;

// Runs the program with "--batch rounds" to its end and reads the step times it printed.
TBatchTimes RunChildBatch(const std::string& program, int rounds)
{
    const std::string outputPath = program + ".batch.txt";
    // The handle must be inheritable, and STARTF_USESTDHANDLES set, for the child's stdout to go
    // into the file. The parent then closes its own copy right after CreateProcessA.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + outputPath);
    std::string commandLine = "\"" + program + "\" --batch " + std::to_string(rounds);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    if (!started) throw std::runtime_error("cannot start " + program);
    const bool ended = WaitForSingleObject(process.hProcess, BatchTimeoutMs) == WAIT_OBJECT_0;
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // On a timeout or a non-zero exit, the output file is left in place so the message can point
    // to it.
    if (!ended || exitCode != 0) throw std::runtime_error(program + " --batch failed; see " + outputPath);
    TBatchTimes times;
    std::ifstream text(outputPath);
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        std::string kind, step;
        TStepTime time;
        if (words >> kind >> step >> time.WallMs >> time.CpuMs && kind == "step") times[step].push_back(time);
    }
    DeleteFileA(outputPath.c_str());
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    // An even count averages the two middle values: {4,1,3,2} sorts to 1,2,3,4, and with half 2
    // this gives (2+3)/2 = 2.5.
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

struct TSummary {
    double Median = 0, Fastest = 0, Slowest = 0, CpuMedian = 0;
};

TSummary Summarize(const std::vector<TStepTime>& times)
{
    std::vector<double> wall, cpu;
    for (const TStepTime& time : times) {
        wall.push_back(time.WallMs);
        cpu.push_back(time.CpuMs);
    }
    return {Median(wall), *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()),
            Median(cpu)};
}

int RunSideBySide(const char* name, const std::string& beside, int rounds, int batches)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::printf("%s: %d batches of %d rounds a build, alternately; %lu cores, load %s\n", name, batches, rounds,
                (unsigned long)system.dwNumberOfProcessors, LoadText().c_str());
    // Build 0 is always this running program; the --beside program, if given, is build 1.
    std::vector<std::string> builds = {ParamStr(0)};
    if (!beside.empty()) builds.push_back(beside);
    std::vector<TBatchTimes> all(builds.size());
    // The builds take turns at going first, as the first of a batch tends to come out slower.
    for (int batch = 0; batch < batches; ++batch)
        for (size_t turn = 0; turn < builds.size(); ++turn) {
            // With two builds, batch 0 runs build 0 then 1, and batch 1 runs 1 then 0. Every build
            // ends up with batches × rounds times per step.
            const size_t b = (static_cast<size_t>(batch) + turn) % builds.size();
            for (auto& [step, times] : RunChildBatch(builds[b], rounds))
                all[b][step].insert(all[b][step].end(), times.begin(), times.end());
        }
    std::printf("%-8s %-40s %8s %8s %8s %8s\n", "step", "build", "median", "fastest", "slowest", "cpu");
    for (const auto& [step, ignored] : all[0]) {
        for (size_t b = 0; b < builds.size(); ++b) {
            const TSummary summary = Summarize(all[b][step]);
            std::printf("%-8s %-40s %8.1f %8.1f %8.1f %8.1f\n", step.c_str(), ExtractFileName(builds[b]).c_str(),
                        summary.Median, summary.Fastest, summary.Slowest, summary.CpuMedian);
        }
        if (builds.size() == 2)
            std::printf("%-8s %-40s %8.2f\n", step.c_str(), "median, the other / this",
                        Summarize(all[1][step]).Median / Summarize(all[0][step]).Median);
    }
    std::printf("milliseconds from the click to the painted result; cpu: this process's; load after: %s\n",
                LoadText().c_str());
    return 0;
}

}  // namespace

TStepTime TimedClick(TControl* control)
{
    const TPoint centre = control->ClientToScreen(Point(control->Width() / 2, control->Height() / 2));
    // Made ready before the timed step: the screen's size is a request of the Wine server.
    INPUT move = AbsoluteMouseInput(0, centre);
    INPUT click[] = {AbsoluteMouseInput(MOUSEEVENTF_LEFTDOWN, centre),
                     AbsoluteMouseInput(MOUSEEVENTF_LEFTUP, centre)};
    // The pointer is moved and the queue drained before timing starts, so the timed step covers
    // only the button press and release and their results.
    SendInput(1, &move, sizeof move);
    // A click soon after the last one at the same place would be a double click.
    PumpFor(GetDoubleClickTime() + 50);
    Application->ProcessMessages();
    // Marks in a trace of the Wine server's requests (WINEDEBUG=+server) where the timed step begins and ends.
    GlobalFindAtomA(StepBeginMark);
    LARGE_INTEGER start, end;
    const double cpuStart = CpuMs();
    QueryPerformanceCounter(&start);
    SendInput(2, click, sizeof click[0]);
    // Processing the messages and then GdiFlush pushes out batched GDI calls, so the painting the
    // click causes falls inside the timed span.
    Application->ProcessMessages();
    GdiFlush();
    QueryPerformanceCounter(&end);
    GlobalFindAtomA(StepEndMark);
    return {Milliseconds(start, end), CpuMs() - cpuStart};
}

int RunStepBench(const char* name, const std::function<TSteppedProgram()>& start)
{
    try {
        std::string beside;
        int rounds = DefaultRounds, batches = DefaultBatches;
        for (Integer i = 1; i <= ParamCount(); ++i) {
            const std::string argument = ParamStr(i);
            // --batch switches the program into child mode and returns at once; the optional
            // --paints must come right after the round count.
            if (argument == "--batch" && i < ParamCount())
                return RunBatch(start, std::stoi(ParamStr(i + 1)), ParamStr(i + 2) == "--paints");
            // Each value option needs a following argument, which i < ParamCount() ensures.
            // Anything else, including a trailing option with no value, raises the usage error.
            if (argument == "--beside" && i < ParamCount())
                beside = ParamStr(++i);
            else if (argument == "--rounds" && i < ParamCount())
                rounds = std::stoi(ParamStr(++i));
            else if (argument == "--batches" && i < ParamCount())
                batches = std::stoi(ParamStr(++i));
            else
                throw std::runtime_error("usage: " + std::string(name) +
                                         " [--beside OTHER.exe] [--rounds N] [--batches B] | --batch N [--paints]");
        }
        return RunSideBySide(name, beside, rounds, batches);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}
