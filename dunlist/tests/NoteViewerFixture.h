// The note viewer's three forms on a fixture data directory. The forms are made once per test program, as the
// program makes them (the main window is the application's main form); each test gets a fresh data directory
// with clients, cases, notes and system options, and runs the main window's start-up on it again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dunlist/ClientCaseLookU.h"
#include "dunlist/delinqu.h"
#include "hostdata/tests/HostRows.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxcontrols/lookup/vxdblook.h"

struct TNoteRow {
    std::string Client, Case, Number, Note;
};

struct TFixtureClient {
    std::string Code, First, Last, CCA, Phone;
};

struct TFixtureCase {
    std::string Client, Suffix, AlternateID;
    double CtdFees = 0, CtdCosts = 0, CtdFeeBillings = 0;  // case-to-date
};

// The default fixture rows: three clients, three cases, notes of three accounts.
std::vector<TFixtureClient> DefaultClients();
std::vector<TFixtureCase> DefaultCases();
std::vector<TNoteRow> DefaultNotes();
// The data directory of a process's n-th test.
std::string NoteViewerFolder(unsigned long processId, int test);
// note.qf of the data directory read back byte for byte: "client|case|number|note" per record in key order.
std::vector<std::string> NoteFileTexts(const std::string& folder);
// A data directory with those rows, empty fee, bill and saved-cases files, and system options of the mode.
void MakeNoteViewerFiles(THostDataDir& dir, const std::vector<TFixtureClient>& clients,
                         const std::vector<TFixtureCase>& cases, const std::vector<TNoteRow>& notes,
                         const std::string& caseEntryMode);

class NoteViewerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data directory's files; the defaults are two clients with cases and notes of three accounts.
    virtual std::vector<TFixtureClient> Clients() const { return DefaultClients(); }
    virtual std::vector<TFixtureCase> Cases() const { return DefaultCases(); }
    virtual std::vector<TNoteRow> Notes() const { return DefaultNotes(); }
    // The system options' case-entry mode.
    virtual std::string CaseEntryMode() const { return "C"; }
    // Makes further files (or removes some) before the start-up.
    virtual void MakeFiles(THostDataDir& dir) {}
    // The command line's parameters (none by default).
    virtual std::vector<std::string> Parameters() const { return {}; }
    // The main window's start-up on the data directory.
    virtual void StartUp();

    std::string Path(const std::string& file) const { return folder_ + "\\" + file; }
    // note.qf read back.
    std::vector<std::string> NoteFile() const { return NoteFileTexts(folder_); }
    std::vector<std::string> ShownTexts() const;
    // The 36 lines' texts, without the empty ones at the end.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& texts);
    std::string ShownClient() const;
    std::string ShownCase() const;

    TDelinqf* frame_ = nullptr;
    TClientCaseLookF1* account_ = nullptr;
    std::string folder_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
    std::unique_ptr<TScriptedDialogs> dialogs_;
};
