// Standard controls: label, edits, memo, buttons, check and radio boxes, group box, combo box and list box.
#pragma once

#include <memory>
#include <string>

#include "rtl/Classes.h"
#include "vcl/Controls.h"

// Layout picks where the label's text sits vertically; a new label starts at tlTop, from layout_.
enum TTextLayout { tlTop, tlCenter, tlBottom };
// The name strings follow the enumerators in the same order, so a new TTextLayout value needs its
// name added at the matching position.
DUN_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom");

// A windowless label drawn by Paint. Its setters differ in cost: Alignment, Transparent,
// ShowAccelChar and Layout only call Invalidate to repaint, while AutoSize and WordWrap call
// AdjustBounds instead. A new property must pick the matching call, or a change will not show
// until something else repaints or resizes the label.
class TLabel : public TGraphicControl {
    DUN_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; Invalidate(); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; AdjustBounds(); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; AdjustBounds(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; Invalidate(); }
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value) { showAccelChar_ = value; Invalidate(); }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value) { layout_ = value; Invalidate(); }
    TWinControl* FocusControl() const { return focusControl_; }
    // Unlike the other label setters, this one is declared out of line; FocusControl returns
    // whatever pointer it stored.
    void SetFocusControl(TWinControl* control);
    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TLabel>& p);

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    // A label read from a form file is measured in its font as read.
    void Loaded() override;

private:
    void AdjustBounds();
    UINT TextFlags() const;

    // A new label is left-aligned, auto-sized, unwrapped, opaque, shows accelerator characters,
    // sits at the top and has no focus control.
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TTextLayout layout_ = tlTop;
    TWinControl* focusControl_ = nullptr;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// As with TTextLayout, these name strings must stay in enumerator order.
DUN_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase");

// Shared base of TEdit and TMemo. The selection accessors (SelStart, SelLength, SelText) are
// non-const methods, unlike the stored properties, so they cannot be called through a const edit.
// The fields are protected so that derived edits such as TMemo can read them.
class TCustomEdit : public TWinControl {
    DUN_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);

    Integer SelStart();
    void SetSelStart(Integer start);
    Integer SelLength();
    void SetSelLength(Integer length);
    std::string SelText();
    void SetSelText(const std::string& text);
    void SelectAll();
    // ClearSelection is SetSelText with an empty string, so whatever SetSelText does with the
    // selected run applies here too.
    void ClearSelection() { SetSelText(""); }
    // Clear takes the ordinary SetText path with an empty string rather than a separate one.
    void Clear() { SetText(""); }
    Integer MaxLength() const { return maxLength_; }
    void SetMaxLength(Integer length);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // The window's own modified state while it exists (formatting changes it too, without a text change).
    bool Modified() const;
    void SetModified(bool value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    bool AutoSelect() const { return autoSelect_; }
    // SetAutoSelect and SetAutoSize only store the flag: there is no repaint and no window
    // rebuild, so the new value takes effect the next time the flag is read.
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    // A border style change calls RecreateWnd, which rebuilds the window handle rather than only
    // repainting it.
    void SetBorderStyle(TFormBorderStyle value) { borderStyle_ = value; RecreateWnd(); }

    void Dispatch(TMessage& message) override;
    // OnChange is a public event field. Change is the protected virtual hook that subclasses such
    // as TMemo override.
    TNotifyEvent OnChange;

    static void Publish(TPublisher<TCustomEdit>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    // Overridden so that text assigned to an edit passes through the edit's own handling before it
    // reaches the window.
    void SetTextBuf(const std::string& text) override;
    virtual void Change();
    void DoEnter() override;

    // The defaults are: maxLength_ 0, editable, unmodified, no case folding, passwordChar_ 0,
    // auto-select on, auto-size on, single border.
    Integer maxLength_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool settingText_ = false;
    Integer savedSelStart_ = 0, savedSelLength_ = 0;
};

// The concrete single-line edit; it adds nothing to TCustomEdit but a public constructor.
class TEdit : public TCustomEdit {
    DUN_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
DUN_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth");

// A multi-line edit whose contents can also be reached as a list of lines through Lines.
class TMemo : public TCustomEdit {
    DUN_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* owner);
    TStrings* Lines();
    // LinesConst casts away const to call Lines, so whatever Lines does to prepare the list also
    // runs from const code.
    TStrings* LinesConst() const { return const_cast<TMemo*>(this)->Lines(); }
    // The lines are copied through Assign into the memo's own list; the memo keeps no reference to
    // the argument.
    void SetLines(TStrings* lines) { Lines()->Assign(lines); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    // ScrollBars and WordWrap rebuild the window through RecreateWnd, while WantReturns and
    // WantTabs below only store their flag.
    void SetScrollBars(TScrollStyle value) { scrollBars_ = value; RecreateWnd(); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; RecreateWnd(); }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TMemo>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void Change() override;

private:
    void LinesChanged();
    // The memo owns its line list and frees it with itself; a pointer from Lines is valid only
    // while the memo lives.
    std::unique_ptr<TStringList> lines_;
    bool syncing_ = false;
    TScrollStyle scrollBars_ = ssNone;
    // Word wrap is on by default, unlike TLabel, where it starts off.
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};

// Common base of TButton, TCheckBox and TRadioButton; it adds only a constructor.
class TButtonControl : public TWinControl {
    DUN_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner);
};

class TButton : public TButtonControl {
    DUN_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);

    bool Default() const { return default_; }
    // SetDefault is out of line, whereas SetCancel and SetModalResult only store their value.
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    void Click() override;
    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    // Virtual, so that a derived button can change how the default state is shown; it receives
    // only whether the button should look like the default one.
    virtual void SetButtonStyle(bool isDefault);
    bool active_ = false;  // the button Enter presses: the default one, or the focused button

private:
    bool default_ = false;
    bool cancel_ = false;
    // A button starts with mrNone as its modal result.
    TModalResult modalResult_ = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// These name strings must match the order of TCheckBoxState.
DUN_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed");

class TCheckBox : public TButtonControl {
    DUN_CLASS(TCheckBox, TButtonControl)
public:
    explicit TCheckBox(TComponent* owner);

    // Checked is true only for cbChecked, so a grayed box reads as unchecked. Example: with State
    // cbGrayed, Checked() returns false, and SetChecked(false) then stores cbUnchecked through
    // SetState.
    bool Checked() const { return checkState_ == cbChecked; }
    // Every check change made through this property goes through SetState, which therefore is the
    // one place to follow state changes.
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return checkState_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return allowGrayed_; }
    // Only stores the flag; a box that is already grayed keeps its state.
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    TAlignment Alignment() const { return alignment_; }
    // Changing the alignment rebuilds the window. The default, from alignment_, is taRightJustify.
    void SetAlignment(TAlignment value) { alignment_ = value; RecreateWnd(); }
    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TCheckBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    // Virtual, so that subclasses can change how a click steps through the states.
    virtual void Toggle();

private:
    TCheckBoxState checkState_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TButtonControl {
    DUN_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);

    // A radio button has only two states, held in one bool, unlike the three states of TCheckBox.
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    void Dispatch(TMessage& message) override;

    static void Publish(TPublisher<TRadioButton>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;

private:
    bool checked_ = false;
};

// A frame that paints itself through Paint. AdjustClientRect takes the rect by reference, so it
// can make the area given to children smaller than the whole control.
class TGroupBox : public TCustomControl {
    DUN_CLASS(TGroupBox, TCustomControl)
public:
    explicit TGroupBox(TComponent* owner);
    void Dispatch(TMessage& message) override;

protected:
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
};

// The codes an OnScroll handler receives for each scroll action.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* sender, TScrollCode code, Integer& position)>;

// Min, Max and Position all go through SetParams, passing the current values for the other two, so
// range and position handling lives in one method. Example: SetMax(50) on a bar at position 0 with
// min 0 calls SetParams(0, 0, 50).
class TScrollBar : public TWinControl {
    DUN_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* owner);

    bool Vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; RecreateWnd(); }
    Integer Min() const { return min_; }
    void SetMin(Integer value) { SetParams(position_, value, max_); }
    Integer Max() const { return max_; }
    void SetMax(Integer value) { SetParams(position_, min_, value); }
    Integer Position() const { return position_; }
    void SetPosition(Integer value) { SetParams(value, min_, max_); }
    Integer SmallChange() const { return smallChange_; }
    // SmallChange and LargeChange only store their value; both start at 1.
    void SetSmallChange(Integer value) { smallChange_ = value; }
    Integer LargeChange() const { return largeChange_; }
    void SetLargeChange(Integer value) { largeChange_ = value; }
    void SetParams(Integer position, Integer min, Integer max);
    void Dispatch(TMessage& message) override;
    TNotifyEvent OnChange;
    // The position is passed by reference, so a handler can replace the value.
    TScrollEvent OnScroll;

    static void Publish(TPublisher<TScrollBar>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;

private:
    bool vertical_ = false;
    // A new bar spans 0 to 100 and sits at 0.
    Integer min_ = 0, max_ = 100, position_ = 0;
    Integer smallChange_ = 1, largeChange_ = 1;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
DUN_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable");

// A combo box that owns its item list. Items returns a pointer into that list, and Sorted reads
// and writes the list's own flag, so the combo has no sorted field of its own.
class TCustomComboBox : public TWinControl {
    DUN_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* owner);

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    Integer ItemIndex();
    // ItemIndexValue casts away const to call ItemIndex, so it does the same work as ItemIndex.
    Integer ItemIndexValue() const { return const_cast<TCustomComboBox*>(this)->ItemIndex(); }
    void SetItemIndex(Integer index);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style) { style_ = style; RecreateWnd(); }
    Integer DropDownCount() const { return dropDownCount_; }
    // Only stores the count; the default is 8.
    void SetDropDownCount(Integer count) { dropDownCount_ = count; }
    bool DroppedDown();
    void SetDroppedDown(bool value);
    Integer MaxLength() const { return maxLength_; }
    void SetMaxLength(Integer length);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool value) { items_->SetSorted(value); }
    Integer SelStart();
    void SetSelStart(Integer start);
    Integer SelLength();
    void SetSelLength(Integer length);
    void SelectAll();
    void Dispatch(TMessage& message) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnSelect;

    static void Publish(TPublisher<TCustomComboBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    virtual void Change();
    virtual void DropDown();
    virtual void CloseUp();
    virtual void Select();

private:
    void ItemsChanged();

    std::unique_ptr<TStringList> items_;
    // The index starts at -1, before any item is chosen.
    Integer itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    Integer dropDownCount_ = 8;
    Integer maxLength_ = 0;
};

class TComboBox : public TCustomComboBox {
    DUN_CLASS(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
DUN_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable");
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
                           odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit };
using TOwnerDrawState = Set<TOwnerDrawStateItem>;
using TDrawItemEvent = std::function<void(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, Integer index, Integer& height)>;

// A list box; in the owner-draw styles its rows are painted by DrawItem (OnDrawItem) on Canvas, and in
// lbOwnerDrawVariable each row's height is asked of MeasureItem (OnMeasureItem) when the row is added, starting
// from ItemHeight.
class TCustomListBox : public TWinControl {
    // The list box owns both its item list and its Canvas; pointers from Items and Canvas are
    // valid only while the box lives.
    DUN_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner);
    // The destructor is declared out of line.
    ~TCustomListBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    Integer ItemIndex();
    void SetItemIndex(Integer index);
    bool MultiSelect() const { return multiSelect_; }
    // MultiSelect and IntegralHeight rebuild the window through RecreateWnd, unlike Sorted, which
    // only changes the item list.
    void SetMultiSelect(bool value) { multiSelect_ = value; RecreateWnd(); }
    // Selection by index uses non-const methods, as does SelCount.
    bool Selected(Integer index);
    void SetSelected(Integer index, bool value);
    Integer SelCount();
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool value) { items_->SetSorted(value); }
    Integer TopIndex();
    void SetTopIndex(Integer index);
    // Clear empties the item list only; it touches no other field.
    void Clear() { items_->Clear(); }
    TListBoxStyle Style() const { return style_; }
    // Out of line, unlike SetMultiSelect.
    void SetStyle(TListBoxStyle value);
    // The owner-draw row height; a standard list box's window tells its own (from the font).
    Integer ItemHeight();
    // This const wrapper casts away const to call ItemHeight.
    Integer ItemHeightValue() const { return const_cast<TCustomListBox*>(this)->ItemHeight(); }
    // Values that are not positive are ignored.
    void SetItemHeight(Integer value);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool value) { integralHeight_ = value; RecreateWnd(); }
    // The row at the point (client coordinates); off the rows -1 when existing, else the count of rows.
    Integer ItemAtPos(TPoint pos, bool existing);
    TRect ItemRect(Integer index);
    TCanvas* Canvas() const { return canvas_.get(); }
    void Dispatch(TMessage& message) override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    static void Publish(TPublisher<TCustomListBox>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWindowHandle(const TCreateParams& params) override;
    // Virtual, so that a subclass can draw rows itself; OnDrawItem is the event form of the same
    // hook.
    virtual void DrawItem(Integer index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(Integer index, Integer& height);

private:
    void ItemsChanged();
    void CNDrawItem(TMessage& message);

    std::unique_ptr<TStringList> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    Integer itemIndex_ = -1;
    bool multiSelect_ = false;
    TListBoxStyle style_ = lbStandard;
    // The row height stays 16 until SetItemHeight is given a positive value.
    Integer itemHeight_ = 16;
    bool integralHeight_ = false;
};

// The concrete list box; it only exposes the TCustomListBox constructor.
class TListBox : public TCustomListBox {
    DUN_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};
