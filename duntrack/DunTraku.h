// TDunTrakF: the tracking program's main window, the MDI frame around the account form. It reads the program-wide
// settings and the system options at start-up, lays itself out around the account form, applies the command line,
// offers the print, exit, case-selection, numeric-order and help menus, and takes the host product's messages. Its
// key filter (DunTrakKeys.cpp) steers the lookup fields for the whole application.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

class TvxBkTable;
class TvxDataSource;
class TvxDBLookupCombo;

// Program-wide settings read at start-up (the entry mode, start-up in progress and passed values pending are the
// account form's, ClientCaseLookU.h).
extern std::string DataDirectory;
extern std::string ProgramDirectory;
extern std::string DateFormatLetter;
extern std::string UniqueCaseSuffix;
extern std::string ExitReminder;
// The command line's parameters 1-5 (the marker, client code, client name, case suffix, alternate identifier).
extern std::vector<std::string> PassedParameters;
// Whether the passed client and case values were put into the fields on entering them.
extern bool ClientValuesApplied;
extern bool CaseValuesApplied;

// Parameter 1-5 of the command line; empty when not given.
std::string PassedParameter(Integer index);

// The unit's start-up, before any form exists: the data and program directories, the hide options and the
// command line.
void DunTrakuInitialization();

// The program's forms, in order: the main window, the data module (given the data directory), the account form
// and the dialogs.
void CreateTrackingForms();

// The help file the help viewer opens, and the command line that starts it.
std::string HelpFileName(const std::string& programDirectory);
std::string HelpCommandLine(const std::string& windowsDirectory, const std::string& helpFile);

class TDunTrakF : public TForm {
    DUN_CLASS(TDunTrakF, TForm)
public:
    explicit TDunTrakF(TComponent* owner) : TForm(owner) {}
    static void Publish(TPublisher<TDunTrakF>& p);

    TPanel *PanelTopLine = nullptr, *Panel1 = nullptr, *PanelSpeedBar = nullptr;
    TShape* Shape1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TvxBkTable* Sysop1TB = nullptr;
    TvxDataSource* SysopDS = nullptr;
    TImageList* ImageList1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *File1 = nullptr, *Print1 = nullptr, *Exit1 = nullptr, *Options1 = nullptr, *SelectCaseBy1 = nullptr;
    TMenuItem *ClientCodeCaseSuffix1 = nullptr, *ClientNameCaseSuffix1 = nullptr, *CaseSuffixOnly1 = nullptr,
              *AlternateIdentifier1 = nullptr, *ListCaseinNumericOrder1 = nullptr, *Help1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void Print1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void AlternateIdentifier1Click(TObject* Sender);
    void ListCaseinNumericOrder1Click(TObject* Sender);
    void Help1Click(TObject* Sender);
    void AppIdle(TObject* Sender, bool& Done);
    // The application's message filter (DunTrakKeys.cpp).
    void AppMessage(TMsg& Msg, bool& Handled);

    void DefaultHandler(TMessage& message) override;

private:
    void ReadSystemOptions();
    void FixLocaleSettings();
    void LayOutAroundAccountForm();
    void ApplyEntryMode();
    void FocusByEntryMode();
    void ApplyCommandLine();
    void FocusNotesAfterStartUp();
    // The account form's lookup fields put the passed values back when they are entered.
    void HookPassedValues();
    void ApplyPassedClientValues();
    void ApplyPassedCaseValues();
    // The case-selection item of the entry mode's letter; none for another letter.
    TMenuItem* EntryModeItem(char letter) const;
    void SetEntryModeTabStops(char letter);
    void PrintAccountSummary();
    bool NoteGridHasNotes() const;

    // Host messages (DunTrakKeys.cpp).
    void HostMessage(Word number, const std::string& text);
    // The host message that waited while a dialog or box was up, once the main window takes input again.
    void HandleWaitingHostMessage();
    void ClientMessage(const std::string& text);
    void CaseMessage(const std::string& text);
    // Key filter rules; true when the key is eaten.
    bool FilterKeyDown(const TMsg& msg);
    bool MoveBetweenPairedFields(HWND window);
    bool LeaveCaseSuffixInNumericOrder();
    void NarrowLookupLists(HWND window, Word key);
    void NarrowCaseList(Word key);
    void LeftButtonUp(const TMsg& msg);

    Word OV_BringAcctStatToFront = 0;
    Word OV_Msg_JustCalledFromClient = 0;
    Word OV_Msg_JustCalledFromCase = 0;
    Word OV_Msg_JustCalledFromAccountStatus = 0;
    Word OV_Msg_AccountStatusRefresh = 0;

    // The last host message that came while a dialog was up: its number and atom text (the atom is the host's and
    // gone by then).
    struct THostMessage {
        Word Number = 0;
        std::string Text;
    };
    std::optional<THostMessage> waitingHostMessage_;
};

extern TDunTrakF* DunTrakF;
