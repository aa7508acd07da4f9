// A small client file of the host layout, shared by the tests that read host files through the engine, and a
// data directory holding it under the demo registry's alias.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/bk/BkSession.h"
#include "rtl/WinApi.h"
#include "tools/mkdemo/DemoRegistry.h"
#include "tools/mkdemo/HostDataDir.h"
#include "tools/mkdemo/MachineRegistryOverride.h"

struct TClientRow {
    const char* Code;
    const char* LastName;
    const char* Unassigned;
};

// In the order of insertion (key 0), which is not the order of the client codes (key 1).
inline const TClientRow ClientRows[] = {
    {"CARTER", "Adams", "000000"}, {"DELTA", "Brown", "800000"}, {"EVANS", "Clark", "000000"},
    {"BAKER", "Young", "800000"}, {"ACME", "Zeta", "000000"},
};

// Makes yclient.qf in dir with ClientRows.
inline void MakeClientFile(THostDataDir& dir)
{
    dir.MakeFile("yclient.qf");
    for (const TClientRow& row : ClientRows) {
        THostRecord record = dir.NewRecord("yclient.qf");
        record.Set("Client Code", row.Code).Set("Client Last Name", row.LastName);
        record.Set("Unassigned", row.Unassigned);
        dir.Insert("yclient.qf", record);
    }
}

// A folder of the temporary folder with the client file, the data directory of the demo registry's alias while the
// object lives; at its end the engine's default session is let go, the registry restored and the folder removed.
class THostClientsFolder {
public:
    explicit THostClientsFolder(const std::string& prefix)
    {
        static int counter = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 (prefix + "_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter)))
                    .string();
        std::filesystem::remove_all(path_);
        {
            THostDataDir dir(path_);
            MakeClientFile(dir);
        }
        registry_ = std::make_unique<TMachineRegistryOverride>();
        WriteDemoRegistry(path_);
    }
    ~THostClientsFolder()
    {
        BkDefaultSession()->SetActive(false);
        registry_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    THostClientsFolder(const THostClientsFolder&) = delete;
    THostClientsFolder& operator=(const THostClientsFolder&) = delete;

    const std::string& Path() const { return path_; }
    TMachineRegistryOverride& Registry() const { return *registry_; }

private:
    std::string path_;
    std::unique_ptr<TMachineRegistryOverride> registry_;
};
