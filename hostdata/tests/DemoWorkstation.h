// For tests that start the programs: a workstation beside the host, that is demo data in a folder of its own and
// the machine registry's alias and host settings pointing at it; the registry is put back and the folder removed
// when freed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "hostdata/tests/SavedMachineValues.h"
#include "rtl/Clock.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"

inline const char* const DemoAliasKey = "\\Software\\Borea\\Btrieve\\Aliases\\VAVUZ";
inline const char* const DemoHostKey = "\\Software\\KDV\\Ordavane\\Host";

// The notes the demo data gives ACME's case 1, in order.
inline const std::vector<std::string> DemoAcmeCaseOneNotes = {
        "Called accounts payable; invoice was sent to the wrong office.",
        "Resent invoice to Springfield office, attention M. Ortiz.", "Promised payment by the end of the month."};

class TDemoWorkstation {
public:
    // The folder is named after the test and its process, below the temporary folder.
    explicit TDemoWorkstation(const std::string& name)
        : saved_({{DemoAliasKey, "PhysicalName"},
                  {DemoAliasKey, "Description"},
                  {DemoHostKey, "EntryMode"},
                  {DemoHostKey, "NumericOrder"},
                  {DemoHostKey, "HideClosedCasesInAcctStat"},
                  {DemoHostKey, "HideInactiveClientsInAcctStat"}}),
          folder_((std::filesystem::temp_directory_path() / (name + "_" + std::to_string(GetCurrentProcessId())))
                          .string())
    {
        std::filesystem::remove_all(folder_);
        {
            THostDataDir dir(folder_);
            MakeDemoData(dir, Date());
        }
        WriteDemoRegistry(folder_);
    }
    ~TDemoWorkstation()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TDemoWorkstation(const TDemoWorkstation&) = delete;
    TDemoWorkstation& operator=(const TDemoWorkstation&) = delete;

    // The data directory.
    const std::string& Folder() const { return folder_; }

private:
    TSavedMachineValues saved_;
    std::string folder_;
};
