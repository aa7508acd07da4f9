// TClientCaseLookF: the note viewer's form for naming an account, a client by code or name and optionally one of
// its cases by case suffix or alternate identifier, on the lookup form both programs share. Its own: the client
// lists unfiltered, the saved-cases file made by the maintenance utility, the case lists' lines, the typed case
// suffix completed on key up and by the timer, and its checks' messages. The account form inherits it.
#pragma once

#include <string>

#include "hostdata/ClientCaseLookBase.h"

class TDataSet;
class TvxBkTable;
class TvxDBCustomLookupCombo;

// Key ranges the main window's key filter puts on the client and name lists; the form cancels them.
extern bool ClientCodeRangeSet;
extern bool ClientNameRangeSet;
// A character was typed into the case suffix since its list was last prepared.
extern bool CaseTyped;
// The case-suffix characters typed so far.
extern std::string TypedCaseSuffix;
// A full client code or case suffix moves on to the next field.
extern bool AutoTabWhenFull;

class TClientCaseLookF : public TClientCaseLookBase {
    DUN_CLASS(TClientCaseLookF, TClientCaseLookBase)
public:
    explicit TClientCaseLookF(TComponent* owner);
    static void Publish(TPublisher<TClientCaseLookF>& p);

    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;

    // Client1_ (index "1") and Client2_ (index "3") on the client file.
    void OpenClientTables() override;
    // Case2_, the alternate-identifier list (index "3", ranged); Case1_ is named here and opened by the list
    // preparation. A missing CaseSave.qf is made by the maintenance utility; without the utility or its
    // description file the program ends.
    void OpenCaseTables() override;
    void PrepareCaseList() override;
    void PrepareAlternateIDList() override;
    // The exits of the fields: true when the value is accepted. A refusal shows its box and keeps the focus.
    bool ValidateClientCode();
    bool ValidateClientName() override;
    bool ValidateCaseSuffix();
    bool ValidateAlternateID() override;
    // The client of Case1_'s case into the client fields; false (with a box, the focus to field) when missing.
    bool SelectClientOfCase(TWinControl* field);
    // Case1_ on one case of the client (index "4", ranged), on its record; the lists cancel the range later.
    void RangeCaseTable(const std::string& clientKey, const std::string& caseKey);

    void FormCreate(TObject* Sender);
    void ClientCodeChange(TObject* Sender);
    void ClientCodeExit(TObject* Sender);
    void ClientNameKeyPress(TObject* Sender, char& Key);
    void CaseSuffixChange(TObject* Sender);
    void CaseSuffixKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CaseSuffixKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void CaseSuffixExit(TObject* Sender);
    void CaseSuffixCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void Timer1Timer(TObject* Sender);
    void SetAltIDCharCase(TDataSet* DataSet);

protected:
    THostDataModule* HostModule() const override;
    // Whether the suffix names a case of the client code's client; Case1 stands on the case found nearest.
    bool FindCaseOfClient(const std::string& suffix);

private:
    void SizeCaseFields();
    void ShowSuffixPartOfCaseClient();
    void CreateCaseSaveFile();
    void RefuseField(TvxDBCustomLookupCombo* combo, const std::string& text);
    void KeepFocusIn(TvxDBCustomLookupCombo* combo);
    bool ValidateSuffixOfClient(const std::string& suffix);
    bool ValidateSuffixWithoutClient(const std::string& suffix);
    void ClearTypeAhead();
    // Case1 on the client's cases (index "4").
    void RangeOnClientCases(const std::string& client);
};

// The message that ends the program when a file it needs is missing from the program directory.
std::string MissingFileText(const std::string& fileName);
