// The tracking program started in-process as its entry starts it, on the demo data of a fixture directory with the
// registry in a scratch key: the unit's start-up with a given command line, the six forms, the main window's first
// showing. Message boxes and started processes are scripted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "duntrack/ClientCaseLookU.h"
#include "duntrack/DunTraku.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"

class TrackingProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A fresh fixture for the next case of a table.
    void Restart()
    {
        TearDown();
        SetUp();
    }
    // Starts the program with parameters 1-5 (missing ones empty). Host settings are written first.
    void Start(std::vector<std::string> parameters = {});
    void SetHostSetting(const std::string& name, const std::string& value);
    std::string HostSetting(const std::string& name) const;
    std::vector<std::string> ShownTexts() const;
    // Saves the window's picture in the temporary folder under the name; the path.
    static std::string Screenshot(HWND window, const std::string& name);
    TClientCaseLookF1* Account() const { return ClientCaseLookF1; }
    TDunTrakF* Main() const { return DunTrakF; }
    // The account's figures as the form's labels show them: work in progress, the buckets and total, the case-to-date
    // block, the last payment and the number of cases.
    std::vector<std::string> ShownFigures() const;
    // Every record of the note file after its autoincrement field, in key order, as the program's layer reads it.
    std::vector<std::string> NoteFileRecords() const;
    // The next note dialog is shown for real and answered by the script (the dialogs' other answers are dropped).
    void ScriptNextDialog(std::function<void(TCustomForm* form)> script);
    // Whether the window of the control has the input focus.
    static bool HasFocus(TWinControl* control) { return GetFocus() == control->Handle(); }

    void WaitForQueuedStartUp();

    static std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    std::unique_ptr<TScriptedDialogs> dialogs_;
    std::unique_ptr<TScriptedProcesses> processes_;
    Integer componentsBefore_ = 0;
};
