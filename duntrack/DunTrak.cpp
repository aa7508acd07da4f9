// duntrack: the delinquent-account tracking program. The host product starts it with an account on its command
// line and steers it with its messages.
#include "duntrack/DunTraku.h"
#include "rtl/WinApi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    DunTrakuInitialization();
    Application->Initialize();
    Application->SetHelpFile("");
    Application->SetTitle("Delinquent Accounts");
    CreateTrackingForms();
    Application->Run();
    return 0;
}
