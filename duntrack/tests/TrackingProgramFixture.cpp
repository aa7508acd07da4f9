#include "duntrack/tests/TrackingProgramFixture.h"

#include <filesystem>

#include "duntrack/tests/NoteFileRecords.h"
#include "duntrack/OVWDatModU.h"
#include "engine/bk/BkSession.h"
#include "hostdata/BFilesU2.h"
#include "hostdata/LookupFormHandlers.h"
#include "rtl/Clock.h"
#include "rtl/FormatSettings.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"

namespace fs = std::filesystem;

std::string TrackingProgram::folder_;

namespace {

const char* const HostKeyPath = "\\Software\\KDV\\Ordavane\\Host";

}  // namespace

void TrackingProgram::SetUpTestSuite()
{
    folder_ = (fs::temp_directory_path() / ("duntrack_main_" + std::to_string(GetCurrentProcessId()))).string();
    fs::remove_all(folder_);
    THostDataDir dir(folder_);
    MakeDemoData(dir, Date());
    // The Tab presses start-up queues go to the foreground thread: this one, from the first start on.
    HWND anchor = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(anchor);
    PumpMessages();
    DestroyWindow(anchor);
}

void TrackingProgram::TearDownTestSuite()
{
    // The note file stays open in the record-file layer after the forms are gone.
    ShutdownHostFiles();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void TrackingProgram::SetUp()
{
    registry_ = std::make_unique<TMachineRegistryOverride>();
    WriteDemoRegistry(folder_);
    dialogs_ = std::make_unique<TScriptedDialogs>();
    // A note dialog that a test does not expect is cancelled rather than left waiting.
    for (int i = 0; i < 3; ++i) dialogs_->AnswerNextModalForm([](TCustomForm* form) { form->SetModalResult(mrCancel); });
    processes_ = std::make_unique<TScriptedProcesses>();
    componentsBefore_ = Application->ComponentCount();
}

void TrackingProgram::TearDown()
{
    Application->OnMessage = nullptr;
    Application->OnIdle = nullptr;
    while (Application->ComponentCount() > componentsBefore_)
        delete Application->Components(Application->ComponentCount() - 1);
    DunTrakF = nullptr;
    ClientCaseLookF1 = nullptr;
    DM = nullptr;
    BkDefaultSession()->SetActive(false);
    PumpMessages();
    GetFormatSettings();
    UpdateFormatSettings = true;
    processes_.reset();
    dialogs_.reset();
    registry_.reset();
}

void TrackingProgram::Start(std::vector<std::string> parameters)
{
    DunTrakuInitialization();
    parameters.resize(5);
    PassedParameters = parameters;
    PassedValuesPending = true;
    ClientValuesApplied = CaseValuesApplied = false;
    StartUpInProgress = false;
    EntryMode.clear();
    NumericOrder = false;
    CaseKeyState = 0;
    CreateTrackingForms();
    DunTrakF->Show();
    ActivateForm(DunTrakF);
    PumpMessages();
    WaitForQueuedStartUp();
}

// The start-up's queued Tabs and its last focus step run before a test's first input, as a user's would come after
// them: on a loaded machine one pump may leave them waiting, and a click into a field then lost its focus to them.
void TrackingProgram::WaitForQueuedStartUp()
{
    bool handled = false;
    CallWhenQueuedKeysHandled(this, [&handled] { handled = true; });
    const bool inTime = PumpUntil([&handled] { return handled; }, 10000);
    ForgetQueuedCalls(this);
    ASSERT_TRUE(inTime) << "the start-up's queued keys were not handled within 10 s";
}

void TrackingProgram::SetHostSetting(const std::string& name, const std::string& value)
{
    registry_->SetString(HostKeyPath, name, value);
}

std::string TrackingProgram::HostSetting(const std::string& name) const
{
    return registry_->ReadString(HostKeyPath, name);
}

std::vector<std::string> TrackingProgram::ShownTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : dialogs_->Shown) texts.push_back(box.Text);
    return texts;
}

std::string TrackingProgram::Screenshot(HWND window, const std::string& name)
{
    const std::string path = (fs::temp_directory_path() / name).string();
    EXPECT_TRUE(SaveWindowToPng(window, path));
    return path;
}

std::vector<std::string> TrackingProgram::ShownFigures() const
{
    const TClientCaseLookF1* a = Account();
    std::vector<std::string> figures;
    for (TLabel* label : {a->WIPFees, a->WIPCosts, a->LessThirty, a->ThirtyOneSixty, a->SixtyOneNinety,
                          a->NinetyOneOneTwenty, a->MoreThanOneTwenty, a->TotalAR, a->CTDFeeDollars,
                          a->CTDFeeBillings, a->CTDFeePayments, a->CTDCostDollars, a->CTDCostBillings,
                          a->CTDCostPayments, a->LabelPmtDate, a->LabelPmtAmt, a->LabelNumCases})
        figures.push_back(label->Caption());
    return figures;
}

std::vector<std::string> TrackingProgram::NoteFileRecords() const { return ::NoteFileRecords(folder_); }

void TrackingProgram::ScriptNextDialog(std::function<void(TCustomForm* form)> script)
{
    dialogs_.reset();
    dialogs_ = std::make_unique<TScriptedDialogs>();
    dialogs_->AnswerNextModalForm(std::move(script));
}
