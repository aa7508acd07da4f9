// duntrack_step_bench: the tracking program's Next and Prior, each timed from the click to the painted account, on
// the demo data (made afresh in a scratch folder, with a scratch machine registry pointing at it), beside another
// build of this benchmark (see StepBench.h). A round goes ACME/1 -> BARR -> DELGADO/1 -> BARR -> ACME/1.
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "duntrack/ClientCaseLookU.h"
#include "duntrack/DunTraku.h"
#include "engine/bk/BkSession.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/LookupFormHandlers.h"
#include "rtl/Clock.h"
#include "rtl/CommandLine.h"
#include "rtl/FileUtils.h"
#include "rtl/StringRoutines.h"
#include "tools/bench/StepBench.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/lookup/vxdblook.h"

namespace fs = std::filesystem;

namespace {

// The accounts a round shows, in order, by client code; the account shown at the start is the last.
const char* const RoundClients[] = {"BARR", "DELGADO", "BARR", "ACME"};

struct TBenchSetting {
    std::string Folder;
    TMachineRegistryOverride Registry;
    TScriptedDialogs Dialogs;
};

TSteppedProgram StartTracking()
{
    static TBenchSetting setting;
    setting.Folder = (fs::temp_directory_path() / ("dunstepbench_" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(setting.Folder);
    {
        THostDataDir data(setting.Folder);
        MakeDemoData(data, Date());
    }
    WriteDemoRegistry(setting.Folder);
    DunTrakuInitialization();
    PassedParameters = {"x", "ACME", "Acme Tooling Co.", "1", "ACME-GEN"};
    CreateTrackingForms();
    DunTrakF->Show();
    ActivateForm(DunTrakF);
    PumpMessages();
    bool startedUp = false;
    CallWhenQueuedKeysHandled(&setting, [&startedUp] { startedUp = true; });
    if (!PumpUntil([&startedUp] { return startedUp; }, 10000)) throw std::runtime_error("the start-up did not end");
    auto round = std::make_shared<size_t>(0);
    return {{"Next", "Next", "Prior", "Prior"}, [round](const std::string& step) {
                TClientCaseLookF1* account = ClientCaseLookF1;
                const TStepTime time = TimedClick(step == "Next" ? account->NextBitBtn : account->PriorBitBtn);
                const std::string expected = RoundClients[*round];
                *round = (*round + 1) % std::size(RoundClients);
                if (Trim(account->ClientCode->Text()) != expected || !setting.Dialogs.Shown.empty())
                    throw std::runtime_error(step + " showed " + account->ClientCode->Text() + ", not " + expected);
                return time;
            },
            [] {
                while (Application->ComponentCount() > 0)
                    delete Application->Components(Application->ComponentCount() - 1);
                BkDefaultSession()->SetActive(false);
                ShutdownHostFiles();
                std::error_code ignored;
                fs::remove_all(setting.Folder, ignored);
            }};
}

}  // namespace

int main() { return RunStepBench("duntrack_step_bench", StartTracking); }
