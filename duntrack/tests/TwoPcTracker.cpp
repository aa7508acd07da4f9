// duntrack.exe on one PC of the native test of two PCs on one share: started as the host starts it on ACME's case 1 of
// a data folder on the PC's drive and driven with real clicks and keys, as the commands on standard input ask. Each
// command is answered with one line on standard output:
//   start <data folder>  makes the demo data there, points the machine's alias at it, starts duntrack and waits until
//                        its notes show: "shown", or what went wrong;
//   add <text>           adds a note as its user does (Add clicked, the text typed, Enter): "saved" when duntrack
//                        showed no box then, "box <caption>" for the box it showed (OK clicked), or what went wrong.
// duntrack is closed at the end of the commands.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "hostdata/tests/SecondProcess.h"
#include "hostdata/tests/TrackerWindows.h"
#include "rtl/Clock.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"

namespace {

struct TTracker {
    std::unique_ptr<TSecondProcess> Process;
    HWND Main = nullptr;
};

std::string Start(TTracker& tracker, const std::string& folder)
{
    {
        THostDataDir dir(folder);
        MakeDemoData(dir, Date());
    }
    WriteDemoRegistry(folder);
    tracker.Process = std::make_unique<TSecondProcess>("duntrack.exe", "x ACME \"Acme Tooling Co.\" 1 ACME-GEN");
    if (!tracker.Process->Started()) return "duntrack did not start";
    HWND grid = nullptr;
    const bool shown = WaitUntil([&] {
        tracker.Main = TrackerMainOf(tracker.Process->Id());
        grid = tracker.Main ? ChildWhere(tracker.Main, [](HWND window) { return OfClass(window, TrackerGridClass); })
                            : nullptr;
        return grid && IsWindowVisible(tracker.Main) && NoteRowShown(grid, 0);
    }, 120000);
    return shown ? "shown" : "duntrack did not show ACME's case 1";
}

std::string Add(const TTracker& tracker, const std::string& text)
{
    if (!tracker.Main) return "duntrack was not started";
    BringUp(tracker.Main);
    const HWND button = ChildWhere(tracker.Main, ClassAndText("Button", "&Add a New Note"));
    if (!button) return "no Add button";
    MouseClickWindow(button);
    const HWND adding = WindowShownBy(tracker.Main, CaptionStartsWith("Adding a Delinquent Account Note for ACME-1"));
    if (!adding) return "no add dialog";
    BringUp(adding);
    TypeKeys(text);
    if (!WaitUntil([&] { return ChildWhere(adding, ClassAndText("Edit", text)) != nullptr; }, 30000))
        return "the text typed did not reach the add dialog";
    PressKey(VK_RETURN);
    if (!WaitUntil([&] { return !IsWindow(adding) || !IsWindowVisible(adding); }, 30000)) return "Enter did not add";
    const HWND box = WindowShownBy(tracker.Main, [&](HWND window) { return window != adding; }, 5000);
    if (!box) return "saved";
    const std::string caption = WindowTextOf(box);
    if (const HWND ok = ChildWhere(box, ClassAndText("Button", "OK"))) MouseClickWindow(ok);
    return "box " + caption;
}

}  // namespace

int main()
{
    TTracker tracker;
    for (std::string line; std::getline(std::cin, line);) {
        const size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank), argument = blank == std::string::npos ? "" : line.substr(blank + 1);
        const std::string answer = command == "start" ? Start(tracker, argument)
                                   : command == "add" ? Add(tracker, argument)
                                                      : "unknown command " + command;
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }
    if (tracker.Main && IsWindow(tracker.Main)) PostMessageA(tracker.Main, WM_CLOSE, 0, 0);
    if (tracker.Process && tracker.Process->Wait(15000) == -1) tracker.Process->Kill();
    return 0;
}
