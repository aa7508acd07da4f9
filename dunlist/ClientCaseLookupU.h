// TClientCaseLookF: the note viewer's form for naming an account, a client by code or name and optionally one of
// its cases by case suffix or alternate identifier. It opens the data module's client and case lookup tables,
// keeps their key ranges, completes typed case suffixes from the list and validates each field when the focus
// leaves it. The account form inherits it.
#pragma once

#include <string>

#include "hostdata/LookupFormHandlers.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TDataSet;
class TvxBkTable;
class TvxDBCustomLookupCombo;
class TvxDBLookupCombo;

// Key ranges put on the lookup tables (by the main window's key filter too); the form cancels them.
extern bool CaseRangeSet;
extern bool ClientCodeRangeSet;
extern bool ClientNameRangeSet;
extern bool AltIDRangeSet;
// A character was typed into the case suffix since its list was last prepared.
extern bool CaseTyped;
// The case-suffix characters typed so far, and whether they are being completed from the list.
extern std::string TypedCaseSuffix;
extern bool TypeAheadActive;
// A full client code or case suffix moves on to the next field.
extern bool AutoTabWhenFull;

class TClientCaseLookF : public TForm {
    DUN_CLASS(TClientCaseLookF, TForm)
public:
    explicit TClientCaseLookF(TComponent* owner);
    static void Publish(TPublisher<TClientCaseLookF>& p);

    TvxDBLookupCombo *ClientCode = nullptr, *ClientName = nullptr, *CaseSuffix = nullptr, *AlternateID = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    TTimer* Timer1 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;

    // Client1_ (index "1") and Client2_ (index "3") on the client file.
    void OpenClientTables();
    // Case2_, the alternate-identifier list (index "3", ranged); Case1_ is named here and opened by the list
    // preparation. A missing CaseSave.qf is made by the maintenance utility; without the utility or its
    // description file the program ends.
    void OpenCaseTables();
    bool ClientTablesOpen() const;
    bool CaseTablesPrepared() const;

    // The enters of the fields.
    void PrepareClientCode();
    void EnsureClientTables();
    void PrepareCaseList();
    void PrepareAlternateIDList();
    // The exits of the fields: true when the value is accepted. A refusal shows its box and keeps the focus.
    bool ValidateClientCode();
    bool ValidateClientName();
    bool ValidateCaseSuffix();
    bool ValidateAlternateID();
    // The client of Case1_'s case into the client fields; false (with a box, the focus to field) when missing.
    bool SelectClientOfCase(TWinControl* field);
    // Case1_ on one case of the client (index "4", ranged), on its record; the lists cancel the range later.
    void RangeCaseTable(const std::string& clientKey, const std::string& caseKey);

    void SetCaseEntryMode(bool value);
    void SetCaseChosen(bool value);
    bool CaseChosen() const { return caseChosen_; }

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void ClientCodeEnter(TObject* Sender);
    void ClientCodeChange(TObject* Sender);
    void ClientCodeExit(TObject* Sender);
    void ClientCodeCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void ClientNameEnter(TObject* Sender);
    void ClientNameExit(TObject* Sender);
    void ClientNameCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void ClientNameKeyPress(TObject* Sender, char& Key);
    void CaseSuffixEnter(TObject* Sender);
    void CaseSuffixChange(TObject* Sender);
    void CaseSuffixKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CaseSuffixKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void CaseSuffixExit(TObject* Sender);
    void CaseSuffixCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void AlternateIDEnter(TObject* Sender);
    void AlternateIDExit(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Edit1Click(TObject* Sender);
    void SetAltIDCharCase(TDataSet* DataSet);

protected:
    void CreateParams(TCreateParams& params) override;

    bool caseEntryMode_ = false;
    bool caseChosen_ = false;
    TvxBkTable *Client1 = nullptr, *Client2 = nullptr, *Case1 = nullptr, *Case2 = nullptr;

private:
    void SizeCaseFields();
    void ShowSuffixPartOfCaseClient();
    void CreateCaseSaveFile();
    void CancelRangeWhenSet(bool& flag, TvxBkTable* table);
    void RefuseField(TvxDBCustomLookupCombo* combo, const std::string& text);
    void KeepFocusIn(TvxDBCustomLookupCombo* combo);
    void TakeCaseOf(TvxBkTable* caseTable);
    // Moves the table to the other's record; false, with the error box, when it cannot.
    bool MoveCaseTable(TvxBkTable* table, TvxBkTable* to);
    bool ValidateSuffixOfClient(const std::string& suffix);
    bool ValidateSuffixWithoutClient(const std::string& suffix);
    void RangeAlternateIDs();
    void ClearTypeAhead();
    void ExtendTypeAhead(Word key);
};

// The message that ends the program when a file it needs is missing from the program directory.
std::string MissingFileText(const std::string& fileName);
