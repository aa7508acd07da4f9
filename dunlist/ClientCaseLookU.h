// TClientCaseLookF1: the note viewer's account form, the one MDI child of the main window. It shows a client, or
// a client and one of its cases, with the client's CCA and phone, the account figures and up to 36 one-line
// notes of note.qf that the user edits in place; the main window's buttons save them, step to the next or
// previous account with notes and delete the account's notes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "classes/Action.h"
#include "db/DBErrors.h"
#include "db/DBTypes.h"
#include "dunlist/AccountFigures.h"
#include "dunlist/ClientCaseLookupU.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

class TDataSource;

constexpr Integer NoteLineCount = 36;
// The note numbers of an account's notes, in order.
extern const std::string NoteNumbers;
// The note file's account keys: the first 7 characters blank-padded to 7, and the same trimmed first.
std::string PaddedKey(const std::string& text);
std::string TrimmedKey(const std::string& text);

class TClientCaseLookF1 : public TClientCaseLookF, public TAccountFigureTarget {
    DUN_CLASS(TClientCaseLookF1, TClientCaseLookF)
public:
    explicit TClientCaseLookF1(TComponent* owner);
    static void Publish(TPublisher<TClientCaseLookF1>& p);

    TLabel *Ccacap = nullptr, *Ccadat = nullptr, *PhoneDat = nullptr, *canumdat = nullptr;
    TShape *Shape1 = nullptr, *NotesRect = nullptr;
    TBevel* BottomBevel = nullptr;
    TPanel *CTDPanel = nullptr, *LastPayPanel = nullptr, *WIPPanel = nullptr, *ARPanel = nullptr;
    TLabel *CTDfdat = nullptr, *Wfeedat = nullptr, *CTDcdat = nullptr, *WCdat = nullptr, *FBildat = nullptr,
           *Cbildat = nullptr, *Fpaydat = nullptr, *Cpaydat = nullptr, *LPaydat = nullptr, *Lpayamt = nullptr,
           *ARDat1 = nullptr, *ARDat2 = nullptr, *ARDat3 = nullptr, *ARDat4 = nullptr, *ARDat5 = nullptr,
           *TotARDat = nullptr, *LastPayCap = nullptr;
    TBitBtn* SelectCaseBitBtn = nullptr;
    TScrollBox* NoteScrollBox = nullptr;
    TvxBkTable* NoteTable = nullptr;
    TDataSource* NoteSource = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction *HideEdits = nullptr, *ShowEdits = nullptr;
    // Set by ShowEdits; nothing in this program runs it.
    bool EditsShown = false;

    // The 36 note lines (made when the form is first shown) and their texts as last read or written.
    std::array<TEdit*, NoteLineCount> NoteEdits{};
    std::array<std::string, NoteLineCount> NoteCopies;

    // The record-lock retry: the question's text, the silent-retry window and its end.
    std::string LockMessage;
    Cardinal LockRetryDelay = 0;
    Cardinal LockRetryDeadline = 0;

    void FormShow(TObject* Sender);
    void ClientCodeExit(TObject* Sender);
    void ClientNameExit(TObject* Sender);
    void CaseSuffixExit(TObject* Sender);
    void AlternateIDExit(TObject* Sender);
    void CaseSuffixCloseUp(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified);
    void AlternateIDChange(TObject* Sender);
    void SelectCaseBitBtnClick(TObject* Sender);
    void NoteTableBeforeDelete(TDataSet* DataSet);
    void NoteTableEditError(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action);
    void ActionList1Execute(TBasicAction* Action, bool& Handled);
    void HideEditsExecute(TObject* Sender);
    void ShowEditsExecute(TObject* Sender);

    // Shows the account named by the client code and case suffix fields (no client code: the note file's first).
    void ViewButtonClick(TObject* Sender);
    void ViewData();
    void HideData();
    void DisableTopEdits();
    void EnableTopEdits();
    // The figures of a case or a client on the form, or (print mode) on the note report's account band.
    void CaseLevel(const std::string& clientKey, const std::string& caseKey, bool printMode);
    void ClientLevel(const std::string& clientKey, bool printMode);
    void SetRetryValues(Cardinal delay, const std::string& message);

    // Some line differs from its copy (exactly).
    bool NotesChanged() const;
    // The save question when some line differs; OK saves.
    void AskToSaveChanges();
    // The main window's note operations, on the account whose notes the lines show (whatever the fields hold now),
    // never on a blank client. A save keeps the notes another workstation saved since the account was shown.
    void SaveNotes();
    void StepToAccount(bool forward);
    void DeleteNotes();
    void SetNoteEditsEnabled(bool enabled);
    void ClearNotes();
    // The focus to the line where typing goes on: the first empty line after the notes (the first line of none).
    void FocusTypingLine();

    // The account figures' screen.
    void ShowFigure(TAccountFigure figure, const std::string& text) override;
    void ShowAlternateID(const std::string& text) override;

private:
    void CreateNoteEdits();
    TEdit* TypingLine() const;
    void FocusNoteLine(TEdit* line);
    bool IsNoteLine(HWND window) const;
    std::string NoteClientKey() const;
    std::string NoteCaseKey() const;
    void OpenNoteTable();
    // The next account with notes in the direction from the account the fields name, left open on the note table;
    // false (the table closed) when there is none.
    bool FindSteppedAccount(bool forward, std::string& nextClient, std::string& nextCase);
    // The note table on the shown account's notes, on its first; false (program ending) when it cannot be opened.
    bool OpenAccountNotes();
    bool ReadNotes(const std::string& clientKey, const std::string& caseKey);
    void ReadCopiesAgain();
    void ShowCopies();
    void ShowNotesOfFile();
    // The copies that hold a note.
    std::vector<std::string> ShownNotes() const;
    // Some account's notes are in the lines; without one the lines rest and nothing is saved or deleted.
    bool AccountShown() const;
    // The lines take typing only while an account is shown; resting, they show the button face.
    void SetNoteLinesWritable(bool writable);
    // "CLIENT" or "CLIENT-CASE" of the shown account.
    std::string ShownAccountName() const;
    void RangeOnShownAccount();
    void LockEveryNote();
    // The notes deleted, in key order.
    std::vector<std::string> DeleteEveryNote();
    // Appends the notes numbered from "0"; the copies take them.
    void WriteNotes(const std::vector<std::string>& notes);
    // clientOnFile: the client file holds the client.
    bool ShowClientAndFigures(const std::string& clientKey, const std::string& caseKey, bool& clientOnFile);
    bool ShowClient(const std::string& clientKey);
    void RefuseUnknownClient(const std::string& clientKey);
    // No account shown, the lookup fields open to choose one.
    void StartAccountChoice();
    bool ShowCase(const std::string& clientKey, const std::string& caseKey);
    void ShowCaseSuffix(const std::string& caseKey);
    void SetStepButtonsEnabled(bool enabled);
    void SetFigureLabelsVisible(bool visible);
    TLabel* FigureLabel(TAccountFigure figure) const;
    void EndProgramWith(const std::string& text);
    void EndViewWith(const std::string& text);
    // The account named by the fields shown: its figures, its notes in the lines.
    void ShowAccount();
    // The copies and the shown account forgotten; the lines keep their texts.
    void ForgetShownNotes();

    TAccountFigures& Figures();

    // Hands the print mode's figures to the report form.
    class TReportFigures : public TAccountFigureTarget {
    public:
        void ShowFigure(TAccountFigure figure, const std::string& text) override;
    };

    // The account whose notes the lines show (blank keys: none) and its fields' texts for the questions.
    std::string shownClientKey_, shownCaseKey_, shownAccountText_;
    TReportFigures reportFigures_;
    std::unique_ptr<TAccountFigures> figures_;
};

extern TClientCaseLookF1* ClientCaseLookF1;
