// The library's published data grid TvxDBGrid and the memo dialog TvxMemoDialog it opens for memo cells.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vxcontrols/grid/Vxdbigrd.h"

class TFieldDataLink;
class TMemo;
class TCustomEdit;
class TvxDataSource;
class TvxMemoDlg;

enum TvxMemoAttribute { mSizeable, mWordWrap, mGridShow, mViewOnly, mDisableDialog };
using TvxMemoAttributes = Set<TvxMemoAttribute>;
DUN_ENUM(TvxMemoAttribute, "mSizeable", "mWordWrap", "mGridShow", "mViewOnly", "mDisableDialog");

using TvxOnInitMemoDlgEvent = std::function<void(TvxMemoDlg* dialog)>;
using TvxMemoUserButtonEvent = std::function<void(TvxMemoDlg* dialog, TMemo* memo)>;

// Edits the text of one dataset field (a blob field through its lines, any other through its string value) in a
// modal, resizable window; the text goes back into the field only when the window closed with OK.
class TvxMemoDialog : public TComponent {
    DUN_CLASS(TvxMemoDialog, TComponent)
public:
    explicit TvxMemoDialog(TComponent* owner);
    ~TvxMemoDialog() override;
    static void Publish(TPublisher<TvxMemoDialog>& p);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    std::string DataField() const;
    void SetDataField(const std::string& value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value);
    TvxMemoAttributes MemoAttributes() const { return memoAttributes_; }
    void SetMemoAttributes(TvxMemoAttributes value) { memoAttributes_ = value; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value) { caption_ = value; }
    Integer DlgLeft() const { return dlgLeft_; }
    void SetDlgLeft(Integer value) { dlgLeft_ = value; }
    Integer DlgTop() const { return dlgTop_; }
    void SetDlgTop(Integer value) { dlgTop_ = value; }
    Integer DlgWidth() const { return dlgWidth_; }
    void SetDlgWidth(Integer value) { dlgWidth_ = value; }
    Integer DlgHeight() const { return dlgHeight_; }
    void SetDlgHeight(Integer value) { dlgHeight_ = value; }
    const std::string& UserButton1Caption() const { return userButton1Caption_; }
    void SetUserButton1Caption(const std::string& value) { userButton1Caption_ = value; }
    const std::string& UserButton2Caption() const { return userButton2Caption_; }
    void SetUserButton2Caption(const std::string& value) { userButton2Caption_ = value; }
    // The window while it is shown.
    TvxMemoDlg* Window() const { return window_; }
    void SetWindow(TvxMemoDlg* value) { window_ = value; }

    // Runs the window over the active form; true when the user confirmed with OK.
    virtual bool Execute();
    virtual void DoInitDialog();
    virtual void DoCloseDialog();

    TvxOnInitMemoDlgEvent OnInitDialog;
    TvxOnInitMemoDlgEvent OnCloseDialog;
    TvxMemoUserButtonEvent OnUserButton1Click;
    TvxMemoUserButtonEvent OnUserButton2Click;

private:
    // The field the window edits; nullptr without a dataset or a field name.
    TField* LoadField(TvxMemoDlg* window);
    void PrepareWindow(TvxMemoDlg* window, bool editable);
    void WriteBack(TvxMemoDlg* window, TField* field, const std::string& loaded);

    std::unique_ptr<TFieldDataLink> dataLink_;
    std::unique_ptr<TFont> font_;
    TvxMemoAttributes memoAttributes_{mSizeable, mWordWrap};
    std::string caption_;
    Integer dlgLeft_ = 0;
    Integer dlgTop_ = 0;
    Integer dlgWidth_ = 561;
    Integer dlgHeight_ = 396;
    std::string userButton1Caption_;
    std::string userButton2Caption_;
    TvxMemoDlg* window_ = nullptr;
};

enum TvxEditControlOption {
    ecoCheckboxSingleClick, ecoSearchOwnerForm, ecoDisableCustomControls, ecoDisableDateTimePicker
};
using TvxEditControlOptions = Set<TvxEditControlOption>;
DUN_ENUM(TvxEditControlOption, "ecoCheckboxSingleClick", "ecoSearchOwnerForm", "ecoDisableCustomControls",
         "ecoDisableDateTimePicker");

class TvxDBGrid;
class TvxDBCustomDateTimePicker;
class TvxDBDateTimePicker;
class TvxDBRichEdit;
using TvxMemoOpenEvent = std::function<void(TvxDBGrid* grid, TvxMemoDialog* memoDialog)>;
using TvxMemoCloseEvent = std::function<void(TvxDBGrid* grid, bool cancel)>;
using TvxSelectRecordEvent = std::function<void(TvxDBGrid* grid, bool selecting, bool& accept)>;
using TvxCreateDTPEvent = std::function<void(TObject* sender, TvxDBCustomDateTimePicker* dateTimePicker)>;

// TvxDBGrid: the library's published data grid. Over the grid core it adds controls embedded in cells (named by
// ControlType lines, and a date/time picker for date and time fields), check-box cells, multi-selection of records
// with per-row marks, memo and rich-text cells, fixed data columns and a colour for the fixed cells.
class TvxDBGrid : public TvxCustomDBGrid {
    DUN_CLASS(TvxDBGrid, TvxCustomDBGrid)
public:
    explicit TvxDBGrid(TComponent* owner);
    ~TvxDBGrid() override;
    static void Publish(TPublisher<TvxDBGrid>& p);

    // The data source when it is the library's; nullptr for any other.
    TvxDataSource* DataSource() const;
    void SetDataSource(TvxDataSource* value);
    // Fixed data columns after the indicator column.
    Integer FixedCols() const { return fixedCols_; }
    // A negative value, or one that leaves no scrollable column, is refused with a warning.
    void SetFixedCols(Integer value);
    TColor TitleColor() const { return titleColor_; }
    void SetTitleColor(TColor value);
    TvxMemoAttributes MemoAttributes() const { return memoAttributes_; }
    void SetMemoAttributes(TvxMemoAttributes value);
    TvxEditControlOptions EditControlOptions() const { return editControlOptions_; }
    void SetEditControlOptions(TvxEditControlOptions value) { editControlOptions_ = value; }

    // Checks the dataset, attaches the embedded controls and applies the Selected lines; runs when the link becomes
    // active.
    void ApplySettings();
    // Lays the grid out from the Selected lines, or (with UseTFields) applies them to the dataset's fields.
    void ApplySelected();
    bool IsEditable() const { return Options().Contains(dgEditing) && !ReadOnly(); }
    Integer GetColCount() const { return ColCount(); }
    void SetFieldText(Integer dataCol, const std::string& text);
    // Switches a CheckBox cell of the current record between its checked and unchecked value; the "selected"
    // calculated field switches the record's selection instead.
    void ToggleCheckBox(Integer col, Integer row);
    // Opens the memo dialog on the current cell's field.
    void EditMemo();
    // Selects the records from one bookmark to the other, both included; the current record keeps its screen row.
    void SelectRange(const TBookmark& current, const TBookmark& anchor);
    // The bookmarks of the selected records, in the order they were selected.
    const std::vector<TBookmark>& SelectedBookmarks() const { return selectedBookmarks_; }
    void SelectRecord() override;
    void UnselectRecord() override;
    void UnselectAll() override;
    void UpdateData() override;
    // With ecoDisableCustomControls a named-control kind reads as empty.
    void GetControlInfo(const std::string& fieldName, std::string& controlType, std::string& parameters) override;
    // The date/time picker the grid made for date and time fields; nullptr before the first need.
    TvxDBDateTimePicker* DateTimePicker() const { return dateTimePicker_; }
    // The control last placed in a cell.
    TCustomEdit* EmbeddedControl() const { return embeddedControl_; }
    // Other forms pass navigation keys on to the grid.
    void KeyDown(Word& key, TShiftState shift) override;

    TvxMemoOpenEvent OnMemoOpen;
    TvxMemoCloseEvent OnMemoClose;
    TvxSelectRecordEvent OnMultiSelectRecord;
    TvxCreateDTPEvent OnCreateDateTimePicker;

protected:
    void Loaded() override;
    void Paint() override;
    bool CanEditShow() override;
    void DrawCell(Integer col, Integer row, TRect rect, TGridDrawState state) override;
    void Scroll(Integer distance) override;
    void SetColumnAttributes() override;
    void LinkActive(bool value) override;
    bool IsControlCell(Integer col, Integer row) override;
    // The fixed-cell colour of a grid column: the title colour up to the fixed data columns, else the grid's colour.
    TColor GetFixedCellColor(Integer col) override;
    void RefreshSelectedRows() override;
    void HideControls() override;
    void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
    void ColEnter() override;
    void ColExit() override;
    void TopLeftChanged() override;
    void ColumnMoved(Integer fromIndex, Integer toIndex) override;
    void GetCellText(Integer dataCol, std::string& text) override;
    bool IsRowSelected(Integer dataRow) override;
    bool IsCurrentRecordSelected() override;
    void DoExit() override;
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    virtual void DoCreateDateTimePicker();

private:
    void ApplyFixedCols();
    void SetCalculatedTabStops();
    bool AnyFieldCalculated() const;
    // ---- embedded controls
    TComponent* SearchForm();
    TCustomEdit* FindEditControl(const std::string& name);
    bool GetCellControl(Integer col, Integer row, TCustomEdit*& control);
    // The control of the field's first line of the kind; false without such a line.
    bool FindNamedControl(TField* field, bool richEdit, TCustomEdit*& control);
    bool GetRichEditControl(Integer col, Integer row, TCustomEdit*& control);
    void AttachControls();
    void ReattachControls();
    void PrepareControl(TCustomEdit* control);
    TvxDBDateTimePicker* EnsureDateTimePicker();
    bool PlaceEmbeddedControl(Integer col, Integer row, const TRect& rect, TGridDrawState state);
    void ShowEmbeddedControl(TCustomEdit* control, const TRect& rect);
    std::string ControlCellText(TCustomEdit* control);
    void FitIntoCell(TCustomEdit* control);
    bool EmbeddedControlShown() const;
    void HideStaleEmbeddedControl();
    // Sets the vertical scroll range to (0, 0) when it is not.
    void HideVertScrollBar();
    void ShowAlwaysShownEditor();
    void SendKeyToControl(TCustomEdit* control, Word key);
    void SendF2(TCustomEdit* control);
    // ---- keys and mouse
    void CellKeyDown(Word key);
    void CharToControl(TMessage& message);
    void DoubleClicked();
    void ClickCheckBox(TGridCoord cell, bool doubleClick);
    // ---- multi-selection
    bool IsSelected(const TBookmark& bookmark);
    Integer IndexOfBookmark(const TBookmark& bookmark);
    bool AcceptSelection(bool selecting);
    void RemoveBookmarksBetween(const TBookmark& from, const TBookmark& to);
    void AddRecordsUpTo(const TBookmark& last);
    void KeepScreenRow(Integer noted);
    // ---- memo and rich-text cells
    std::string MemoCellText(TField* field);
    std::string RichEditCellText(TField* field);
    void CloseMemo(TvxMemoDialog* dialog);

    Integer fixedCols_ = 0;
    TvxMemoAttributes memoAttributes_{mSizeable, mWordWrap};
    TvxEditControlOptions editControlOptions_{ecoSearchOwnerForm};
    std::vector<TBookmark> selectedBookmarks_;
    std::vector<bool> rowMarks_;
    TCustomEdit* embeddedControl_ = nullptr;
    TvxDBDateTimePicker* dateTimePicker_ = nullptr;
    TvxDBRichEdit* richEdit_ = nullptr;
    bool applyingSettings_ = false;
    bool settingsApplied_ = false;
    bool controlsAttached_ = false;
    bool drawingCell_ = false;
    // The press being handled is the second of a double click (the framework's mouse handler passes no ssDouble).
    bool doubleClicking_ = false;
    bool activating_ = false;
    bool inTopLeftChanged_ = false;
    bool loaded_ = false;
};
