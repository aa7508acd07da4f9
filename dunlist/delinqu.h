// TDelinqf: the note viewer's MDI main window. Its button column and menus run the account form's note
// operations, its show handler reads the system options and lays the account form out, and its message hook
// steers keys and clicks between the lookup fields. The program's start (one copy at a time) and its unit values
// live here too.
#pragma once

#include <functional>
#include <string>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

class TDataSource;
class TvxBkTable;

// Read at start-up from the VAVUZ alias and the program's path.
extern std::string DataDirectory;
extern std::string AliasDescription;
extern std::string ProgramDirectory;
// One character each, from the first record of sysop.qc.
extern std::string UniqueCaseSuffix, DateFmt, CaseID, AltIDCap, ExitRemind;
// True while the main window's show handler runs: the account form's exit handlers then do nothing.
extern bool StartingUp;
// Set between a delete and the step to the next account.
extern bool AfterDelete;
// The program's command-line parameter of that index (ParamStr); tests give their own.
extern std::function<std::string(Integer)> ProgramParameter;

// The unit's start-up: the data directory and description of the alias, the program directory.
void ReadProgramLocations();

// The start-up guard: false when this copy must end (a running copy was brought forward, or the wait for the
// start-up mutex ran out). When true, mutex is held until ReleaseStartupMutex, after the forms are created.
bool EnsureSingleInstance(HANDLE& mutex);
void ReleaseStartupMutex(HANDLE mutex);

class TDelinqf : public TForm {
    DUN_CLASS(TDelinqf, TForm)
public:
    explicit TDelinqf(TComponent* owner);
    ~TDelinqf() override;
    static void Publish(TPublisher<TDelinqf>& p);

    TPanel *PanelTopLine = nullptr, *ButtonPanel = nullptr;
    TBitBtn *SaveBitBtn = nullptr, *NextBitBtn = nullptr, *PriorBitBtn = nullptr, *DeleteBitBtn = nullptr,
            *HelpBitBtn = nullptr, *ExitBitBtn = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *File1 = nullptr, *Exit1 = nullptr, *Print1 = nullptr, *Edit1 = nullptr, *ViewNotes1 = nullptr,
              *Options1 = nullptr, *SelectCaseBy1 = nullptr, *ClientCodeCaseSuffix1 = nullptr,
              *ClientNameCaseSuffix1 = nullptr, *CaseSuffixOnly1 = nullptr, *AlternateIdentifier1 = nullptr,
              *ListCasesInNumericOrder1 = nullptr, *Help1 = nullptr;
    TvxBkTable* Sysop1TB = nullptr;
    TDataSource* SysopDS = nullptr;
    TImageList* ImageList1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // However the main window closes (Exit, the system's close), changed note lines are offered for saving first.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void ExitBitBtnClick(TObject* Sender);
    void SaveBitBtnClick(TObject* Sender);
    void NextBitBtnClick(TObject* Sender);
    void PriorBitBtnClick(TObject* Sender);
    void DeleteBitBtnClick(TObject* Sender);
    void Print1Click(TObject* Sender);
    void ViewNotes1Click(TObject* Sender);
    void ClientCodeCaseSuffix1Click(TObject* Sender);
    void FilterAppMessage(TMsg& Msg, bool& Handled);

    // The tab stops and the marked "Select Case By" item of CaseID's mode; the client code and case suffix are
    // cleared.
    void ApplyCaseEntryMode();
    // The focus to the first field of CaseID's mode, when that field is enabled.
    void FocusFirstCaseField();

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void LoadGlyphs();
    void ReadSystemOptions();
    void LayOut();
    void TakeCommandLine();
    TMenuItem* ModeItem(char mode) const;
    bool FilterKeyDown(const TMsg& msg);
    bool FilterSysKeyDown(const TMsg& msg);
    void ReturnFocusFromButtons();
    void RangeOnTypedCharacter(HWND window, const TMsg& msg);
};

extern TDelinqf* Delinqf;
