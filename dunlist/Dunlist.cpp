// The note viewer: one copy at a time, an MDI main window with the account form in it.
#include "dunlist/ClientCaseLookU.h"
#include "dunlist/OVWDatModU.h"
#include "dunlist/delinqu.h"
#include "dunlist/prnoteu.h"
#include "rtl/WinApi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    ReadProgramLocations();
    HANDLE mutex = nullptr;
    if (!EnsureSingleInstance(mutex)) return 0;
    Application->Initialize();
    Application->SetTitle("Delinquent accounts");
    try {
        Application->CreateForm(DataModule1);
        DataModule1->DataDirectory = DataDirectory;
        Application->CreateForm(Delinqf);
        Application->CreateForm(ClientCaseLookF1);
        Application->CreateForm(PrNotef);
    } catch (...) {
        Application->HandleException(nullptr);
    }
    if (Delinqf) Delinqf->HandleNeeded();
    ReleaseStartupMutex(mutex);
    Application->Run();
    return 0;
}
