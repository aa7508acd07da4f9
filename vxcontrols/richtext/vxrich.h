// The editor window of the rich-text control, and its page-setup dialog: the margins in the control's unit, and the
// paper, orientation and printer, which go to the program's printer.
#pragma once

#include <string>

#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vxcontrols/richtext/vxriched.h"

#include <commdlg.h>

class TvxCustomRichEdit;

class TvxPageSetupDialog : public TCommonDialog {
    DUN_CLASS(TvxPageSetupDialog, TCommonDialog)
public:
    explicit TvxPageSetupDialog(TComponent* owner) : TCommonDialog(owner) {}

    TvxCustomRichEdit* RichEdit() const { return richEdit_; }
    void SetRichEdit(TvxCustomRichEdit* richEdit);

    bool Run() override;
    // The record the dialog opens with: the control's margins and the printer's device names and a copy of its
    // device mode (blocks the record owns until Accept or Release).
    PAGESETUPDLGA PrepareRecord();
    // Takes what the user chose into the control and the printer, and frees the record's blocks.
    void Accept(PAGESETUPDLGA& record);
    // Frees the record's blocks.
    static void Release(PAGESETUPDLGA& record);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The platform's dialog: true when the user accepted.
    virtual bool ShowDialog(PAGESETUPDLGA& record);

private:
    TvxCustomRichEdit* richEdit_ = nullptr;
};

// ---- the editor window

class TvxDBComboBox;

// Which bars, buttons and menus the editor window shows for a surface's options, OLE options and read-only state.
struct TvxRichEditorVisibility {
    bool Load, SaveAs, SaveExit, Print, PageSetup, FileSep1, FileSep2, InsertObject;
    bool ToolBar, FormatBar, StatusBar, Ruler;
    // Read-only callers get no Format and View menus and no New button.
    bool FormatMenu, ViewMenu, NewButton;
};
// The options a read-only surface keeps.
TvxRichEditOptions vxReadOnlyEditorOptions(TvxRichEditOptions options);
TvxRichEditorVisibility vxRichEditorVisibility(TvxRichEditOptions options, TvxRichEditOleOptions oleOptions,
                                               bool readOnly);
// A typed font size in points, or 0 when it is no whole number from 1 to 1638.
Integer vxFontSizePoints(const std::string& text);

// Form file TVXRICHEDITFORM: the modal editor of a rich-text control, over a surface of the caller's own class.
class TvxRichEditForm : public TForm {
    DUN_CLASS(TvxRichEditForm, TForm)
public:
    explicit TvxRichEditForm(TComponent* owner) : TForm(owner) {}

    TBevel* ToolBarBevel = nullptr;
    TBevel* FormatBarBevel = nullptr;
    TBevel* RulerBevel = nullptr;
    TPanel* Toolbar = nullptr;
    TSpeedButton* NewButton = nullptr;
    TSpeedButton* LoadButton1 = nullptr;
    TSpeedButton* SaveAsButton = nullptr;
    TSpeedButton* PrintButton = nullptr;
    TSpeedButton* FindButton = nullptr;
    TSpeedButton* CutButton = nullptr;
    TSpeedButton* CopyButton = nullptr;
    TSpeedButton* PasteButton = nullptr;
    TSpeedButton* UndoButton = nullptr;
    TSpeedButton* RedoButton = nullptr;
    TBevel* ToolbarBevel1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TBevel* UserButtonBevel = nullptr;
    TPanel* FormatBar = nullptr;
    TvxDBComboBox* FontNameCombo = nullptr;
    TvxDBComboBox* FontSizeCombo = nullptr;
    TSpeedButton* BoldButton = nullptr;
    TSpeedButton* ItalicButton = nullptr;
    TSpeedButton* UnderlineButton = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* LeftButton = nullptr;
    TSpeedButton* CenterButton = nullptr;
    TSpeedButton* RightButton = nullptr;
    TSpeedButton* BulletButton = nullptr;
    TStatusBar* StatusBar = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *File1 = nullptr, *Load1 = nullptr, *SaveAs1 = nullptr, *SaveExit1 = nullptr, *FileSep1 = nullptr,
              *Print1 = nullptr, *PageSetup1 = nullptr, *FileSep2 = nullptr, *Exit1 = nullptr;
    TMenuItem *Edit1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr, *EditSep1 = nullptr, *Cut1 = nullptr,
              *Copy1 = nullptr, *Paste1 = nullptr, *Clear1 = nullptr, *SelectAll1 = nullptr, *EditSep2 = nullptr,
              *Find1 = nullptr, *FindNext1 = nullptr, *Replace1 = nullptr;
    TMenuItem *View1 = nullptr, *Toolbar1 = nullptr, *FormatBar1 = nullptr, *StatusBar1 = nullptr, *Ruler1 = nullptr,
              *OptionsSep = nullptr, *Options1 = nullptr;
    TMenuItem *Insert1 = nullptr, *DateandTime1 = nullptr, *InsertObject1 = nullptr;
    TMenuItem *Format1 = nullptr, *Font1 = nullptr, *BulletStyle1 = nullptr, *Paragraph1 = nullptr, *Tabs1 = nullptr;
    TMenuItem* Help1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Automatic1 = nullptr;
    TPrintDialog* PrintDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    // The calling control, the editing surface (of the caller's class) and the ruler.
    TvxCustomRichEdit* Caller = nullptr;
    TvxCustomRichEdit* RichEdit1 = nullptr;
    TvxRulerPanel* Ruler = nullptr;

    // Puts the ruler (owned by the caller) on the form.
    void CreateRuler();
    // The surface: a new instance of the caller's class with the caller's settings.
    void CreateSurface();
    // Size and place from the caller's EditorPosition, centred in the work area otherwise.
    void PlaceWindow();
    // Save and Exit: the surface's text goes into the caller (or its field) when it changed as the window closes;
    // afterwards the caller is marked modified and takes margins and paper.
    void StoreEdits();
    void WriteBack();

    // State refresh after every command: style buttons, font boxes, bullets, alignment, enabled commands, ruler.
    void UpdateState();
    // The lock-key panels of the status bar.
    void UpdateLockKeys();
    void SetSelectionColor(TColor color);

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormResize(TObject* sender);
    void FormKeyPress(TObject* sender, char& key);
    void FormKeyUp(TObject* sender, Word& key, TShiftState shift);
    void Load1Click(TObject* sender);
    void SaveAs1Click(TObject* sender);
    void SaveExit1Click(TObject* sender);
    void Print1Click(TObject* sender);
    void PageSetup1Click(TObject* sender);
    void Exit1Click(TObject* sender);
    void NewButtonClick(TObject* sender);
    void Edit1Click(TObject* sender);
    void Undo1Click(TObject* sender);
    void Redo1Click(TObject* sender);
    void Cut1Click(TObject* sender);
    void Copy1Click(TObject* sender);
    void Paste1Click(TObject* sender);
    void Clear1Click(TObject* sender);
    void SelectAll1Click(TObject* sender);
    void Find1Click(TObject* sender);
    void FindNext1Click(TObject* sender);
    void Replace1Click(TObject* sender);
    void Font1Click(TObject* sender);
    void BulletStyle1Click(TObject* sender);
    void Paragraph1Click(TObject* sender);
    void Tabs1Click(TObject* sender);
    void InsertObject1Click(TObject* sender);
    void Toolbar1Click(TObject* sender);
    void FormatBar1Click(TObject* sender);
    void StatusBar1Click(TObject* sender);
    void Ruler1Click(TObject* sender);
    void BoldButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
    void BoldButtonClick(TObject* sender);
    void ItalicButtonClick(TObject* sender);
    void UnderlineButtonClick(TObject* sender);
    void LeftButtonClick(TObject* sender);
    void CenterButtonClick(TObject* sender);
    void RightButtonClick(TObject* sender);
    void BulletButtonClick(TObject* sender);
    void SpeedButton1Click(TObject* sender);
    void FontNameComboDropDown(TObject* sender);
    void FontNameComboCloseUp(TvxDBComboBox* sender, bool select);
    void FontSizeComboCloseUp(TvxDBComboBox* sender, bool select);
    void RichEdit1SelectionChange(TObject* sender);

    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TvxRichEditForm>& p);

private:
    void PrepareColorMenu();
    void FollowSurfaceMenu();
    void MeasureColorItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height);
    void DrawColorItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, bool selected);
    void ShowApplicationHint(TObject* sender);
    void FillFontNames();
    void ApplyVisibility();
    void MoveUserButtonsIn();
    void PutUserButtonsBack();
    void UnflattenButtons();
    void ScaleToPixelsPerInch();
    void SetTexts();
    void SetHints();
    void DrawGlyphs();
    void UpdateCommands();
    // An edit message to the surface, then the state refresh.
    void SendCommand(UINT message);
    void ToggleStyle(TSpeedButton* button, TFontStyle style);
    void SetAlignment(TAlignment alignment);
    void ToggleBar(TMenuItem* item, TControl* bar, TControl* bevel);
    void Layout();
    bool CallerTakesEdits();
    Integer Scaled(Integer value) const { return value * PixelsPerInch() / 96; }

    TNotifyEvent savedHint_;
    bool hintSaved_ = false;
    TWinControl* userButtonParent1_ = nullptr;
    TWinControl* userButtonParent2_ = nullptr;
    bool styleButtonWasDown_ = false;
};
