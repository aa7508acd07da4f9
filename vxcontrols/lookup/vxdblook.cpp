// The lookup combo's core: its construction, properties and state questions, focus and window messages, and the
// lookup combo as forms place it. The unit's other files hold the lookup list and its drop-down grid
// (vxdblookList), typing, search and selection (vxdblookSearch), the value and its binding (vxdblookBinding) and the
// drop-down window (vxdblookDropDown).
#include "vxcontrols/lookup/vxdblook.h"

#include "classes/ClassRegistry.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "rtl/FlagRaised.h"
#include "vcl/Clipbrd.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vxcontrols/lookup/Vxdotdot.h"
#include "vxcontrols/lookup/vxdblookInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxtable.h"

using vxlookup::DuplicateSources;

namespace {

// Registers both combo classes with the class registry during static initialisation; the bool only
// exists to run the call.
const bool registered = (RegisterClasses<TvxDBLookupList, TvxDBLookupCombo>(), true);

}  // namespace

// ---- TvxDBCustomLookupCombo

TvxDBCustomLookupCombo::TvxDBCustomLookupCombo(TComponent* owner)
    : TCustomEdit(owner), fieldLink_(std::make_unique<TFieldDataLink>())
{
    // The field link sends the bound data set's events to the combo's own handlers.
    fieldLink_->SetControl(this);
    fieldLink_->OnDataChange = [this](TObject*) { DataChange(); };
    fieldLink_->OnEditingChange = [this](TObject*) { EditingChange(); };
    fieldLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
    fieldLink_->OnActiveChange = [this](TObject*) { ActiveChange(); };
    buttonContainer_ = vxCreateComboButtonContainer(this);
    button_ = new TvxComboButton(this);
    button_->SetParent(buttonContainer_);
    // The button first fills its container, then takes the standard combo-button width.
    button_->SetBounds(0, 0, buttonContainer_->Width(), buttonContainer_->Height());
    button_->SetWidth(vxComboButtonWidth());
    TBitmap glyph;
    glyph.SetHandle(ButtonGlyph());
    button_->SetGlyph(&glyph);
    // The drop-down grid is a hidden child of the combo; IsDroppedDown reads its visibility. A
    // click in the grid takes its row as the selection.
    grid_ = new TvxPopupGrid(this);
    grid_->SetVisible(false);
    grid_->SetParent(this);
    grid_->SetCtl3D(Ctl3D());
    grid_->OnClick = [this](TObject* sender) { TakeListSelection(sender); };
    SetHeight(25);
    // DoIncrementalSearch runs when this 333 ms timer fires. The timer is disabled until it is
    // needed.
    searchTimer_ = new TTimer(this);
    searchTimer_->SetEnabled(false);
    searchTimer_->SetInterval(333);
    searchTimer_->OnTimer = [this](TObject*) { DoIncrementalSearch(); };
}

TvxDBCustomLookupCombo::~TvxDBCustomLookupCombo()
{
    // The timer is freed first so that no search can fire while the combo is being taken apart.
    delete searchTimer_;
    // The handlers are cleared before the source is detached, so detaching cannot call back into a
    // combo being destroyed.
    fieldLink_->OnDataChange = nullptr;
    fieldLink_->OnEditingChange = nullptr;
    fieldLink_->OnUpdateData = nullptr;
    fieldLink_->OnActiveChange = nullptr;
    fieldLink_->SetDataSource(nullptr);
    const bool ownListOpen = IsDroppedDown();
    const auto* active = dynamic_cast<TvxDBCustomLookupCombo*>(Screen->ActiveControl());
    const bool otherListOpen = active && active != this && active->IsDroppedDown();
    // The mouse hook is kept only when another combo has focus and its list is open.
    if (ownListOpen || !otherListOpen) RemoveMouseHook();
    // The grid's owner combo is cleared before the grid is deleted.
    grid_->SetOwnerCombo(nullptr);
    delete grid_;
}

// ---- properties

TDataSource* TvxDBCustomLookupCombo::DataSource() const
{
    return fieldLink_->DataSource();
}

void TvxDBCustomLookupCombo::SetDataSource(TDataSource* value)
{
    // A source over the lookup table itself is refused with DuplicateSources. FreeNotification
    // lets Notification clear the source when it is destroyed.
    if (value && value->DataSet() && value->DataSet() == LookupTable()) throw EInvalidOperation(DuplicateSources);
    fieldLink_->SetDataSource(value);
    if (value) value->FreeNotification(this);
}

std::string TvxDBCustomLookupCombo::DataField() const
{
    return fieldLink_->FieldName();
}

void TvxDBCustomLookupCombo::SetDataField(const std::string& value)
{
    fieldLink_->SetFieldName(value);
    // The lookup field is derived again for the new field; a calculated field bound through lookup
    // links yields Code.
    DeriveLookupField();
}

void TvxDBCustomLookupCombo::SetLookupField(const std::string& value)
{
    grid_->SetLookupField(value);
    // After the grid resolves the new field, DataChange shows the text for the current value.
    grid_->ResolveFields(true);
    DataChange();
}

bool TvxDBCustomLookupCombo::ReadOnly() const
{
    return fieldLink_->ReadOnly();
}

void TvxDBCustomLookupCombo::SetReadOnly(bool value)
{
    fieldLink_->SetReadOnly(value);
    // Refreshes the editing state to the new read-only setting.
    EditingChange();
}

void TvxDBCustomLookupCombo::Notification(TComponent* component, TOperation operation)
{
    TCustomEdit::Notification(component, operation);
    if (operation != opRemove) return;
    // Clears a source or image list that is being destroyed; both setters registered for
    // FreeNotification.
    if (fieldLink_ && component == DataSource()) SetDataSource(nullptr);
    if (component == imageList_) imageList_ = nullptr;
}

void TvxDBCustomLookupCombo::SetImageList(TImageList* value)
{
    imageList_ = value;
    if (value) value->FreeNotification(this);
}

// ---- state questions

bool TvxDBCustomLookupCombo::IsLookupFieldBound() const
{
    TDataSource* source = DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    // True only for an existing data field that is calculated or a lookup, such as ItemName bound
    // through lookup lines.
    if (!dataSet || !vxDataSetHasField(dataSet, DataField())) return false;
    TField* field = dataSet->FindField(DataField());
    return field && (field->Calculated() || field->Lookup());
}

bool TvxDBCustomLookupCombo::IsDroppedDown() const
{
    return grid_ && grid_->Visible();
}

bool TvxDBCustomLookupCombo::CanEditText() const
{
    // Text can be typed when the list is open, the style is csDropDown, or the list opens on
    // typing.
    return IsDroppedDown() || style_ == TvxDBLookupComboStyle::csDropDown || autoDropDown_;
}

bool TvxDBCustomLookupCombo::ClickEditsText() const
{
    return IsDroppedDown() || style_ == TvxDBLookupComboStyle::csDropDown;
}

bool TvxDBCustomLookupCombo::CanModifyData() const
{
    bool result = false;
    TDataSource* source = DataSource();
    // With no source, or no data field, or an edit under way where text is editable, the value may
    // change. A calculated or lookup field needs the source in edit or insert, or auto-edit. A
    // closed csDropDownList needs autoDropDown, and read-only always refuses.
    if (!source)
        result = true;
    else if (DataField().empty() || (fieldLink_->Editing() && CanEditText()))
        result = true;
    else if (IsLookupFieldBound())
        result = source->State() == dsEdit || source->State() == dsInsert || source->AutoEdit();
    if (!IsDroppedDown() && style_ == TvxDBLookupComboStyle::csDropDownList) result = result && autoDropDown_;
    return result && !ReadOnly();
}

std::string TvxDBCustomLookupCombo::SearchValue()
{
    // Non-editable combos search by the current value instead of the text.
    return CanEditText() ? Text() : LookupValue();
}

TvxTable* TvxDBCustomLookupCombo::LookupTvxTable() const
{
    return dynamic_cast<TvxTable*>(LookupTable());
}

// Library tables are searched by their current index when it has fields; everything else record by record.
bool TvxDBCustomLookupCombo::UseSequentialSearch() const
{
    TvxTable* table = LookupTvxTable();
    // For example, items_ on " 2 - Name" has index definitions and one index field, so it is
    // searched by key.
    return !table || table->IndexDefs()->Count() == 0 || table->IndexFieldCount() == 0;
}

// ---- focus and window

void TvxDBCustomLookupCombo::DoEnter()
{
    // The grid's display text follows the text before the default entry handling.
    grid_->SetDisplayValueText(Text());
    TCustomEdit::DoEnter();
    if (ParentDBGrid()) SelectAll();
    // While refocusing after a failed exit, the modified flag and the saved text and value are
    // left untouched.
    if (!inNotInList_) SetModified(false);
    if (!IsDroppedDown() && !inNotInList_) {
        savedText_ = Text();
        savedLookupValue_ = LookupValue();
    }
}

void TvxDBCustomLookupCombo::CMExit(TMessage& message)
{
    if (inNotInList_) return;
    try {
        // Writes the value into the record. If that throws, the text is selected and focus returns
        // with inNotInList_ raised, so DoEnter and this handler skip their usual work. The error
        // is then passed on.
        fieldLink_->UpdateRecord();
        SetSelStart(0);
    } catch (...) {
        SelectAllIfEditable();
        TFlagRaised notInList(inNotInList_);
        SetFocus();
        throw;
    }
    TCustomEdit::Dispatch(message);
    // A face painted by the combo itself is redrawn after exit.
    if (!CanEditText()) Invalidate();
}

void TvxDBCustomLookupCombo::CancelMode(TMessage& message)
{
    // Unmatched typed text puts the record into edit and marks the link modified.
    if (Modified() && !lastSearchFound_) {
        BeginEdit();
        if (fieldLink_->Editing()) fieldLink_->Modified();
    }
    auto* sender = reinterpret_cast<TControl*>(message.LParam);
    // Cancel messages from the combo's own parts leave the list open.
    if (sender == this || sender == buttonContainer_ || sender == button_ || sender == grid_) return;
    if (IsDroppedDown()) {
        // Otherwise a pending search is run first and a found row is taken before the list closes.
        CommitPendingSearch();
        if (lastSearchFound_) TakeListSelection();
    }
    CloseUp(true);
}

void TvxDBCustomLookupCombo::Loaded()
{
    button_->SetWidth(vxComboButtonWidth());
    // The button is laid out only once the combo has a parent or owner. DataChange after loading
    // shows the text for the value.
    if (Parent() || Owner()) UpdateButtonLayout();
    TCustomEdit::Loaded();
    DataChange();
}

void TvxDBCustomLookupCombo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // WS_CLIPCHILDREN keeps the edit from painting over its button child. A multi-line combo, or
    // one without a border, is created as a multi-line edit.
    params.Style |= WS_CLIPCHILDREN;
    if (multiLine_ || BorderStyle() == bsNone) params.Style |= ES_MULTILINE;
}

void TvxDBCustomLookupCombo::CreateWnd()
{
    TCustomEdit::CreateWnd();
    // The edit's size message at its creation comes before our window procedure, and a new border changes the size.
    UpdateButtonLayout();
    grid_->HandleNeeded();
    DataChange();
}

void TvxDBCustomLookupCombo::SetMultiLine(bool value)
{
    if (value == multiLine_) return;
    // The multi-line style takes effect only when the window is created, so the window is
    // recreated.
    multiLine_ = value;
    RecreateWnd();
}

// A multi-line combo never takes a line break into its value.
void TvxDBCustomLookupCombo::PasteText()
{
    std::string text = ClipboardText(Handle());
    // For example, "A\r\nB" is pasted as "AB".
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    SetSelText(text);
}

void TvxDBCustomLookupCombo::ToggleByMouse(TMessage& message)
{
    SetFocus();
    // If focus did not arrive, for instance because another control kept it, the click does
    // nothing.
    if (!Focused()) return;
    HideCaret(Handle());
    if (IsDroppedDown())
        CloseUp(true);
    else
        DropDown();
    const TShiftState shift = KeysToShiftState(Word(message.WParam));
    // The click is passed on with its keys and its coordinates taken from the low and high words
    // of LParam.
    MouseDown(mbLeft, shift, SmallInt(LOWORD(message.LParam)), SmallInt(HIWORD(message.LParam)));
}

void TvxDBCustomLookupCombo::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CN_KEYDOWN:
        // A key CNKeyDown handled ends here with result 0 and no default handling.
        if (CNKeyDown(message)) {
            message.Result = 0;
            return;
        }
        break;
    case WM_CHAR:
        // A search key typed into a closed combo sitting in a library grid marks a drop-down as
        // pending when autoDropDown is on.
        if (vxIsSearchKey(Word(message.WParam)) && autoDropDown_ && !IsDroppedDown() &&
            dynamic_cast<TvxCustomDBGrid*>(Parent()))
            dropDownPending_ = true;
        break;
    case CM_ENTER:
        // Select-all on entry is skipped while the left button is down, so a click can place the
        // caret.
        if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAllIfEditable();
        TCustomEdit::Dispatch(message);
        if (!CanEditText()) Invalidate();
        return;
    case WM_SETFOCUS:
        TCustomEdit::Dispatch(message);
        if (!CanEditText()) HideCaret(Handle());
        return;
    case CM_EXIT:
        CMExit(message);
        return;
    case WM_KILLFOCUS:
        TCustomEdit::Dispatch(message);
        CloseUp(true);
        return;
    case CM_CANCELMODE:
        CancelMode(message);
        return;
    case CM_GETDATALINK:
        message.Result = reinterpret_cast<LRESULT>(fieldLink_.get());
        return;
    case WM_CUT:
    case WM_PASTE:
        if (CanEditText()) BeginEdit();
        // Cut and paste are swallowed when the data may not change. A cut goes to the default
        // handling; a paste into a multi-line edit drops its line breaks, and then the link is
        // marked modified.
        if (!CanModifyData()) return;
        if (message.Msg == WM_CUT) break;
        if (multiLine_ || BorderStyle() == bsNone)
            PasteText();
        else
            TCustomEdit::Dispatch(message);
        fieldLink_->Modified();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // When a click does not edit the text, it opens or closes the list instead.
        if (ClickEditsText()) break;
        ToggleByMouse(message);
        return;
    case WM_LBUTTONUP:
        if (!ClickEditsText()) ReleaseCapture();
        break;
    case WM_SIZE:
        TCustomEdit::Dispatch(message);
        UpdateButtonLayout();
        return;
    case WM_SETFONT:  // the edit lays its text out anew over its whole width, the button's too
        TCustomEdit::Dispatch(message);
        SetEditRect();
        return;
    case WM_PAINT:
        PaintFace(message);
        return;
    case CM_TEXTCHANGED:
        // The edit window redraws the text it was given; only a face painted here is painted anew.
        if (PaintsItself()) Invalidate();
        return;
    case CM_ENABLEDCHANGED:
        TCustomEdit::Dispatch(message);
        // The button follows the combo's enabled state.
        button_->SetEnabled(Enabled());
        return;
    default:
        break;
    }
    TCustomEdit::Dispatch(message);
}

// ---- TvxDBLookupCombo

void TvxDBLookupCombo::Publish(TPublisher<TvxDBLookupCombo>& p)
{
    using C = TvxDBLookupCombo;
    // The text comes from the value, never from the form file.
    p.Property("Text", &C::Text, &C::SetText).Stored(false);
    p.Property("Caption", &C::Caption, &C::SetCaption).Stored(false);
    p.Property("DropDownAlignment", &C::DropDownAlignment, &C::SetDropDownAlignment).Stored(true);
    p.Property("Selected", &C::Selected, &C::SetSelected);
    p.Property("DataField", &C::DataField, &C::SetDataField);
    p.Property("DataSource", &C::DataSource, &C::SetDataSource);
    // LookupTable is published as a plain component through two lambdas over LookupTable and
    // SetLookupTable.
    p.Property("LookupTable", std::function<TComponent*(C*)>([](C* combo) -> TComponent* { return combo->LookupTable(); }),
               std::function<void(C*, TComponent*)>([](C* combo, TComponent* table) { combo->SetLookupTable(table); }));
    p.Property("LookupField", &C::LookupField, &C::SetLookupField);
    p.Property("Options", &C::Options, &C::SetOptions).Default(TvxDBLookupListOptions{});
    p.Property("Style", &C::Style, &C::SetStyle).Default(TvxDBLookupComboStyle::csDropDown);
    p.Property("AutoSelect", &C::AutoSelect, &C::SetAutoSelect).Default(true);
    // DropDownCount is the row count a narrowed list keeps, as the drop-down height test checks.
    p.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount).Default(8);
    p.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
    p.Property("ImageList", &C::ImageList, &C::SetImageList);
    p.Property("MaxLength", &C::MaxLength, &C::SetMaxLength).Default(0);
    p.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    p.Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).Stored(true);
    p.Property("ShowButton", &C::ShowButton, &C::SetShowButton).Stored(true);
    // The default search options contain only ssoEnabled.
    p.Property("SeqSearchOptions", &C::SeqSearchOptions, &C::SetSeqSearchOptions)
        .Default(TvxSeqSearchOptions{ssoEnabled});
    p.Property("OrderByDisplay", &C::OrderByDisplay, &C::SetOrderByDisplay).Default(true);
    p.Property("UseTFields", &C::UseTFields, &C::SetUseTFields).Default(true);
    p.Property("AllowClearKey", &C::AllowClearKey, &C::SetAllowClearKey).Stored(true);
    p.Property("ShowMatchText", &C::ShowMatchText, &C::SetShowMatchText).Default(false);
    p.Property("OnDropDown", &C::OnDropDown);
    p.Property("OnCloseUp", &C::OnCloseUp);
    p.Property("OnNotInList", &C::OnNotInList);
}
