// dunlist_step_bench: the note viewer's Next and Prior, each timed from the click to the painted account, on the demo
// data (made afresh in a scratch folder, with a scratch machine registry pointing at it), beside another build of
// this benchmark (see StepBench.h). The program starts on ACME/1; a round is Next, Next, Prior, Prior, each showing
// another account and the round ending where it began.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "dunlist/ClientCaseLookU.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/delinqu.h"
#include "dunlist/prnoteu.h"
#include "engine/bk/BkSession.h"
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

struct TBenchSetting {
    std::string Folder;
    TMachineRegistryOverride Registry;
    TScriptedDialogs Dialogs;
};

std::string ShownAccount()
{
    return Trim(ClientCaseLookF1->ClientCode->Text()) + "/" + Trim(ClientCaseLookF1->CaseSuffix->Text());
}

TSteppedProgram StartNoteViewer()
{
    static TBenchSetting setting;
    setting.Folder = (fs::temp_directory_path() / ("dunliststepbench_" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(setting.Folder);
    {
        THostDataDir data(setting.Folder);
        MakeDemoData(data, Date());
        THostDataDir programDir(ExtractFileDir(ParamStr(0)));
        MakeProgramDirectoryFiles(programDir);
    }
    WriteDemoRegistry(setting.Folder);
    ReadProgramLocations();
    ProgramParameter = [](Integer index) {
        const char* const parameters[] = {"ACME", "Acme Tooling Co.", "1"};
        return index >= 1 && index <= 3 ? std::string(parameters[index - 1]) : std::string();
    };
    Application->CreateForm(DataModule1);
    DataModule1->DataDirectory = DataDirectory;
    Application->CreateForm(Delinqf);
    Application->CreateForm(ClientCaseLookF1);
    Application->CreateForm(PrNotef);
    Delinqf->Show();
    ActivateForm(Delinqf);
    PumpMessages();
    if (ShownAccount() != "ACME/1") throw std::runtime_error("the start showed " + ShownAccount());
    // The accounts shown before the round's steps, last first: Prior goes back to them.
    auto shown = std::make_shared<std::vector<std::string>>();
    return {{"Next", "Next", "Prior", "Prior"},
            [shown](const std::string& step) {
                const bool next = step == "Next";
                const std::string before = ShownAccount();
                const TStepTime time = TimedClick(next ? Delinqf->NextBitBtn : Delinqf->PriorBitBtn);
                const std::string after = ShownAccount();
                const bool backAsExpected = next || (!shown->empty() && shown->back() == after);
                if (after == before || !backAsExpected || !setting.Dialogs.Shown.empty())
                    throw std::runtime_error(step + " from " + before + " showed " + after);
                if (next)
                    shown->push_back(before);
                else
                    shown->pop_back();
                return time;
            },
            [] {
                while (Application->ComponentCount() > 0)
                    delete Application->Components(Application->ComponentCount() - 1);
                BkDefaultSession()->SetActive(false);
                std::error_code ignored;
                fs::remove_all(setting.Folder, ignored);
            }};
}

}  // namespace

int main() { return RunStepBench("dunlist_step_bench", StartNoteViewer); }
