// duntrack_lookup_bench: how long each lookup list of the client/case lookup form takes to open, the first time and
// the second, on the demo data (made afresh in a scratch folder, with a scratch machine registry pointing at it).
// The form's timers stand still, as in its tests: a running one would keep the message pump from ever going quiet.
#include <cstdio>
#include <filesystem>
#include <string>

#include "duntrack/ClientCaseLookupU.h"
#include "duntrack/OVWDatModU.h"
#include "engine/bk/BkSession.h"
#include "rtl/Clock.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace fs = std::filesystem;

namespace {

// Opens the list and lets it paint; returns the milliseconds it took.
double OpenList(TvxDBLookupCombo* combo)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    combo->SetFocus();
    combo->DropDown();
    UpdateWindow(combo->DropDownGrid()->Handle());
    QueryPerformanceCounter(&end);
    const double ms = double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    combo->CloseUp(false);
    PumpMessages();
    return ms;
}

int Run()
{
    const std::string folder =
        (fs::temp_directory_path() / ("dunlookupbench_" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(folder);
    {
        THostDataDir data(folder);
        MakeDemoData(data, Date());
        THostDataDir programDir(ExtractFileDir(ParamStr(0)));
        MakeProgramDirectoryFiles(programDir);
    }
    TMachineRegistryOverride registry;
    WriteDemoRegistry(folder);
    TScriptedDialogs dialogs;
    TManualTimers timers;
    DM = CreateObject<TDM>(nullptr);
    DM->DataDirectory = folder;
    TClientCaseLookF* form = CreateObject<TClientCaseLookF>(nullptr);
    form->UnlockFields();
    form->Show();
    ActivateForm(form);
    PumpMessages();
    std::printf("%-12s %10s %10s\n", "list", "first ms", "second ms");
    for (TvxDBLookupCombo* combo : {form->ClientCode, form->ClientName, form->CaseSuffix, form->AlternateID}) {
        const double first = OpenList(combo);
        const double second = OpenList(combo);
        std::printf("%-12s %10.1f %10.1f\n", combo->Name().c_str(), first, second);
    }
    delete form;
    DM->Free();
    BkDefaultSession()->SetActive(false);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

}  // namespace

int main()
{
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "duntrack_lookup_bench: %s\n", e.what());
        return 1;
    }
}
