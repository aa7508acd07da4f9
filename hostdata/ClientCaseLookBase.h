// TClientCaseLookBase: the client/case lookup form as both programs have it. Four lookup fields name a client by
// code or name and one of its cases by case suffix or alternate identifier, over the client and case lookup tables of
// the host data module, with three cover edits and the case suffix's completion timer. It holds what both forms do
// alike: the lists' opening and ranges, the client checks' shared steps, the case suffix's completion and the
// handlers that run one operation. Each program's TClientCaseLookF derives from it and gives those operations as its
// own form does them.
#pragma once

#include <string>

#include "hostdata/LookupFormHandlers.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class THostDataModule;
class TvxBkTable;
class TvxDBLookupCombo;

// Program-wide state of the lookup fields: a key range is on the case-suffix list (the programs' key filters set it
// too), a key range is on the alternate-identifier list, typed case-suffix characters are being completed.
extern bool CaseRangeSet;
extern bool AltIDRangeSet;
extern bool TypeAheadActive;

class TClientCaseLookBase : public TForm {
    DUN_CLASS(TClientCaseLookBase, TForm)
public:
    // The program sets clientListFlag (nameListFlag) when the client list (the name list) is to have its range
    // cancelled and be refreshed at its next close-up or check.
    TClientCaseLookBase(TComponent* owner, bool& clientListFlag, bool& nameListFlag);
    // The calls the form (an account form) left waiting for queued keys are forgotten with it.
    ~TClientCaseLookBase() override;
    static void Publish(TPublisher<TClientCaseLookBase>& p);

    TvxDBLookupCombo *ClientCode = nullptr, *ClientName = nullptr, *CaseSuffix = nullptr, *AlternateID = nullptr;
    TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    TTimer* Timer1 = nullptr;

    // The program's own operations, which the handlers below run.
    virtual void OpenClientTables() = 0;
    virtual void OpenCaseTables() = 0;
    virtual void PrepareCaseList() = 0;
    virtual void PrepareAlternateIDList() = 0;
    // The exits: true when the field's value is accepted.
    virtual bool ValidateClientName() = 0;
    virtual bool ValidateAlternateID() = 0;

    bool ClientTablesOpen() const;
    bool CaseTablesPrepared() const;
    void EnsureClientTables();
    // The enter of the client code: once the data module exists, the client tables are open and the text selected.
    void PrepareClientCode();

    void SetCaseChosen(bool value) { caseChosen_ = value; }
    void SetCaseEntryMode(bool value) { caseEntryMode_ = value; }
    bool CaseChosen() const { return caseChosen_; }

    // The account forms' activation leaves case-entry mode; their deactivation stops the completion timer.
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void ClientCodeEnter(TObject* Sender);
    void ClientCodeCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void ClientNameEnter(TObject* Sender);
    void ClientNameExit(TObject* Sender);
    void ClientNameCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void CaseSuffixEnter(TObject* Sender);
    void AlternateIDEnter(TObject* Sender);
    void AlternateIDExit(TObject* Sender);
    void Edit1Click(TObject* Sender);

protected:
    void CreateParams(TCreateParams& params) override;
    // The data module whose tables the lists are; none before the program has made it.
    virtual THostDataModule* HostModule() const = 0;

    // No case is chosen; the form is 765 wide; the case suffix is a multi-line field in Courier New 9, fixed pitch.
    void SetUpCaseFields();
    // The case suffix's width for seven narrow letters of its font on its drop-down grid, its button and a margin;
    // the grid and the client code take the case suffix's font.
    Integer CaseFieldsWidth();
    // Client1 (index "1") and Client2 (index "3") open on the client file, each filtered first when filter is not
    // empty.
    void OpenClientLists(const std::string& filter);
    // A client sought and not found: raises, naming the client file, when the file itself cannot answer (it is
    // damaged), so that the miss is not told as a client that does not exist.
    void CheckClientFileAnswers(const std::string& code);
    // Opens the client tables when needed; Case1 named on the case file (the list preparation opens it); Case2 open
    // on index "3", ranged over the identifiers that are set.
    void OpenCaseLists();
    // The closed case-suffix list forgets its names and lines, and opens again on the case file.
    void OpenCaseListAfresh();
    // When the case tables are not open yet, they are opened, Case1 too.
    void EnsureCaseTables();
    // Case2 on index "3" (its range cancelled when it was on another) and, when none is set, the identifiers' range.
    void RangeAlternateIDList();

    // The start of a client field's check: a changed field empties the other client field and the case fields, and
    // the field's list has its range cancelled when flagged.
    void StartClientCheck(TvxDBLookupCombo* clientField);
    // The client tables open and the client list's range cancelled when flagged, before a case's client is sought.
    void PrepareClientListForCase();
    // The client fields show Client1's client.
    void ShowClientOfList();
    // The case on caseTable is chosen: the alternate-identifier list moves to it and shows its identifier. When it
    // cannot, the box says so and the field stays empty rather than naming another case.
    void TakeCaseOf(TvxBkTable* caseTable);
    // Moves the table to the other's record; false when it cannot, with the error box (the failure's text, then
    // advice) when report.
    bool MoveCaseTable(TvxBkTable* table, TvxBkTable* to, bool report, const std::string& advice = "");

    // The typed character extends typed (begun afresh when restart), which becomes the case list's lookup value.
    void ExtendTypedSuffix(std::string& typed, Word key, bool restart);
    // One sequential search of the case list for the lookup value, with its match text shown when asked.
    void SearchCaseListOnce(bool showMatchText);
    // The case list's current suffix, cut to 7, when type-ahead is active on the open list and it begins with typed;
    // else "".
    std::string CompletionOf(const std::string& typed) const;
    // The case suffix shows the list's suffix cut to 7, the part after the typed characters selected.
    void ShowCompletion(const std::string& listSuffix, Integer typed);

    // When the flag is set: it is cleared, and the table's range cancelled and the table refreshed.
    static void CancelRangeWhenFlagged(bool& flag, TvxBkTable* table);

    bool caseEntryMode_ = false;
    bool caseChosen_ = false;
    TvxBkTable *Client1 = nullptr, *Client2 = nullptr, *Case1 = nullptr, *Case2 = nullptr;

private:
    void RangeAlternateIDs();

    bool& clientListFlag_;
    bool& nameListFlag_;
};
