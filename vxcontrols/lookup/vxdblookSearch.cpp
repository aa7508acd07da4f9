// The lookup combo's typing, search and selection: the search of the lookup table as the text is typed (record by
// record or by a library table's index), taking the grid's row into the value, and the keys of the edit and its grid.
#include "vxcontrols/lookup/vxdblook.h"

#include <algorithm>
#include <vector>

#include "classes/TypInfo.h"
#include "db/DataLinks.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "engine/components/BseBDEDataset.h"
#include "rtl/FlagRaised.h"
#include "rtl/StringRoutines.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vxcontrols/lookup/vxdblookInternal.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxincfind.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxtable.h"
#include "vxdata/vxSystem.h"

using vxlookup::FindKeyTexts;
using vxlookup::IsReadOnlyTable;
using vxlookup::SplitNames;
using vxlookup::SplitTabs;

namespace {

// A marker that KeyDown stores in lastSearchText_ after Backspace or Delete in an open list while
// match text is shown. DoIncrementalSearch still runs, because the text differs from it, but it
// does not fill the rest of the match back in, so the deletion stays.
constexpr const char* ShortenedText = "~~~~";

}  // namespace

// ---- searching the lookup table

bool TvxDBCustomLookupCombo::SequentialSearch(const std::string& value, const std::string& fieldName, bool partial,
                                              bool caseSensitive)
{
    // Without a lookup table, or with no field of that name, the search fails at once.
    TDataSet* table = LookupTable();
    TField* field = table ? table->FindField(fieldName) : nullptr;
    if (!field) return false;
    // A library table is searched by vxTableLocateValue alone, and the record checks below are
    // skipped.
    if (TvxTable* library = LookupTvxTable())
        return vxTableLocateValue(library, fieldName, value, caseSensitive, partial ? mtPartialMatchStart : mtExactMatch);
    // This is an exact comparison even for a partial search. A record that already holds the value
    // counts as found without moving, and only the grid is repainted.
    if (field->AsString() == value) {
        grid_->Invalidate();
        return true;
    }
    std::string searched = value;
    // When the edit's text is longer than a string field's size, the value is cut to that size.
    // For example, size 5 and value "Smithson" give "Smith".
    if (field->DataType() == ftString && field->Size() > 0 && field->Size() < Integer(Text().size()))
        searched = searched.substr(0, size_t(field->Size()));
    // An empty value, or one the field would not accept, fails without moving the table.
    if (searched.empty() || !vxIsValidFieldInput(field, searched)) {
        grid_->Invalidate();
        return false;
    }
    const Integer matchType = partial ? mtPartialMatchStart : mtExactMatch;
    if (!vxIntl()->UseLocateMethodForSearch())
        return vxLocateFieldValue(table, searched, fieldName, matchType, caseSensitive);
    // Calculated and lookup fields are scanned case-insensitively, whatever caseSensitive says.
    if (vxIsCalculatedOrLookup(field)) return vxLocateFieldValue(table, searched, fieldName, matchType, false);
    // The hourglass is shown for the Locate calls below. The saved cursor is put back both on
    // return and before an exception is rethrown.
    const TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    try {
        bool found;
        // A query is recognised by its class name and goes through LocateInQuery.
        if (vxIsClassNamed(table->ClassType(), "TvxQuery")) {
            found = LocateInQuery(table, field, searched, partial, caseSensitive);
        } else {
            TLocateOptions options;
            if (!caseSensitive) options.Include(loCaseInsensitive);
            if (partial) options.Include(loPartialKey);
            found = table->Locate(fieldName, Variant(searched), options);
        }
        Screen->SetCursor(cursor);
        return found;
    } catch (...) {
        Screen->SetCursor(cursor);
        throw;
    }
}

// A live query that can be changed is searched through an index its field leads (the library's scan otherwise, and
// whenever that search fails); any other query by its own Locate.
bool TvxDBCustomLookupCombo::LocateInQuery(TDataSet* table, TField* field, const std::string& value, bool partial,
                                           bool caseSensitive)
{
    const std::string& fieldName = field->FieldName();
    const Integer matchType = partial ? mtPartialMatchStart : mtExactMatch;
    // RequestLive is read through RTTI. A dataset without that property counts as not live.
    PPropInfo requestLive = GetPropInfo(table, "RequestLive");
    const bool live = requestLive && GetOrdProp(table, requestLive) != 0;
    if (!live || !table->CanModify()) {
        TLocateOptions options;
        // In this branch the case option follows partial only: a partial search is
        // case-insensitive with a partial key, and an exact one passes empty options.
        if (partial) options = TLocateOptions{loCaseInsensitive, loPartialKey};
        return table->Locate(fieldName, Variant(value), options);
    }
    // When vxGetDataSource returns a source for the query, the library's scan is used instead of
    // Locate.
    if (vxGetDataSource(table)) return vxLocateFieldValue(table, value, fieldName, matchType, caseSensitive);
    try {
        auto* indexed = dynamic_cast<TbqBDEDataset*>(table);
        TLocateOptions options;
        // vxFieldsMapToIndex is tried first with false, which makes Locate case-insensitive, then
        // with true, which leaves the options empty. When neither succeeds, or the dataset is not
        // a TbqBDEDataset, the scan runs.
        if (indexed && vxFieldsMapToIndex(indexed, fieldName, false))
            options.Include(loCaseInsensitive);
        else if (!indexed || !vxFieldsMapToIndex(indexed, fieldName, true))
            return vxLocateFieldValue(table, value, fieldName, matchType, caseSensitive);
        if (partial) options.Include(loPartialKey);
        return table->Locate(fieldName, Variant(value), options);
    } catch (...) {
        // Any exception from the index check or from Locate falls back to the scan, so the caller
        // never sees it.
        return vxLocateFieldValue(table, value, fieldName, matchType, caseSensitive);
    }
}

// Clearing the last searched text defeats the early return in DoIncrementalSearch, so the search
// runs even when the text has not changed.
void TvxDBCustomLookupCombo::PerformSearch()
{
    lastSearchText_.clear();
    DoIncrementalSearch();
}

void TvxDBCustomLookupCombo::DoIncrementalSearch()
{
    // Stopping the timer first means a timed search does not repeat this one.
    searchTimer_->SetEnabled(false);
    TDataSet* table = LookupTable();
    // Text already searched, or a missing or closed table, ends the call and leaves the grid's
    // values as they are.
    if (Text() == lastSearchText_ || !table || !table->Active()) return;
    TField* displayField = grid_->DisplayField();
    if (!displayField) return;
    // An open list, or one about to open, searches by the start of the value. A closed combo
    // searches for the whole value.
    const bool partial = IsDroppedDown() || dropDownPending_;
    if (UseSequentialSearch()) {
        // With sequential search switched off nothing happens, and lastSearchText_ is not updated
        // either.
        if (!seqSearchOptions_.Contains(ssoEnabled)) return;
        lastSearchFound_ = SequentialSearch(SearchValue(), displayField->FieldName(), partial,
                                            seqSearchOptions_.Contains(ssoCaseSensitive));
        // A failed partial search on a display field that is the lookup field clears the first
        // lookup value. It returns before lastSearchText_ is recorded, so the next call searches
        // again.
        if (!lastSearchFound_ && partial && grid_->DisplayIsLookupField()) {
            grid_->SetLookupValueText(1, "");
            return;
        }
        searchedText_ = Text();
        grid_->SetDisplayValueText(displayField->AsString());
    } else {
        IndexedSearch(LookupTvxTable(), partial);
    }
    // The three lookup values are taken from the table's current record, found or not. A missing
    // lookup field is skipped.
    for (Integer i = 1; i <= 3; ++i)
        if (TField* field = grid_->LookupFields(i)) grid_->SetLookupValueText(i, field->AsString());
    if (!IsDroppedDown()) grid_->SetSelectedRow(-1);
    // The rest of the match is filled in and selected after the typed part. For example, typing
    // "Sm" with the caret at 2 and a found "Smith" gives the text "Smith" with "ith" selected, so
    // the next key replaces it. A caret at 0 counts the whole text as typed.
    if (showMatchText_ && lastSearchFound_ && lastSearchText_ != ShortenedText) {
        const Integer start = SelStart();
        const std::string typed = start == 0 ? Text() : Text().substr(0, size_t(start));
        SetText(displayField->AsString());
        SetModified(true);
        SetSelStart(Integer(typed.size()));
        SetSelLength(Integer(Text().size() - typed.size()));
        if (!IsDroppedDown()) grid_->SetSelectedRow(0);
    }
    // Recording the text makes a repeated call with the same text return early.
    lastSearchText_ = Text();
}

// A library table searched by its current index: typing narrows or finds the nearest key; a whole value is a
// key search with the index fields before SearchField's position taken from the current record.
void TvxDBCustomLookupCombo::IndexedSearch(TvxTable* table, bool partial)
{
    const std::string text = Text();
    const Integer position = SearchIndexFieldPosition(table);
    // A search field outside the index, or a table without an index, goes through SearchTvxTable.
    if (position == -1) {
        lastSearchFound_ = SearchTvxTable(text, searchField_, partial);
    } else if (partial) {
        lastSearchFound_ = table->IncrementalFind(text, position);
    } else {
        std::vector<std::string> keys;
        // Only positions 1 and 2 take the earlier index fields from the current record. For
        // example, an index (Country, City, Name), SearchField Name and a record in "FR", "Paris"
        // search the keys {"FR", "Paris", text}. Position 0, or 3 and higher, search the text
        // alone.
        if (position == 1 || position == 2)
            for (Integer i = 0; i < position; ++i) keys.push_back(table->IndexField(i)->AsString());
        keys.push_back(text);
        lastSearchFound_ = FindKeyTexts(table, keys);
    }
    searchedText_ = text;
    // The display text is read from the field that was searched, or is empty when no such field
    // exists.
    TField* searched = position >= 0 ? table->IndexField(position) : table->FindField(searchField_);
    grid_->SetDisplayValueText(searched ? searched->EditText() : std::string());
}

// SearchField's place among the current index's fields: 0 when it is empty, -1 when it is not one of them.
Integer TvxDBCustomLookupCombo::SearchIndexFieldPosition(TvxTable* table) const
{
    // A table without index fields gives -1 even when SearchField is empty.
    if (table->IndexFieldCount() == 0) return -1;
    if (searchField_.empty()) return 0;
    for (Integer i = 0; i < table->IndexFieldCount(); ++i)
        if (SameText(table->IndexField(i)->FieldName(), searchField_)) return i;
    return -1;
}

bool TvxDBCustomLookupCombo::SearchTvxTable(const std::string& text, const std::string& fieldName, bool partial)
{
    TvxTable* table = LookupTvxTable();
    TField* field = table ? table->FindField(fieldName) : nullptr;
    if (!field) return false;
    // An exact search already on a record with that value succeeds without moving. This comparison
    // ignores case.
    if (!partial && SameText(field->AsString(), text)) return true;
    if (!table->MasterSource()) {
        const Integer position = SearchIndexFieldPosition(table);
        // Without a master source, an index that holds the field is searched incrementally.
        // Otherwise SequentialSearch runs, which for a library table comes back to
        // vxTableLocateValue.
        if (position != -1) return table->IncrementalFind(text, position);
        return SequentialSearch(text, fieldName, partial, seqSearchOptions_.Contains(ssoCaseSensitive));
    }
    const std::string masterFields = table->MasterFields();
    // The master fields are counted by their semicolons. For example, "CustNo;Year" gives 2, and
    // with an index (CustNo, Year, Name) and field Name the incremental search runs at position 2,
    // right after the master fields.
    const Integer masterCount = Integer(std::count(masterFields.begin(), masterFields.end(), ';')) + 1;
    if (masterCount < table->IndexFieldCount() && SameText(table->IndexField(masterCount)->FieldName(), fieldName))
        return table->IncrementalFind(text, masterCount);
    // A field that does not directly follow the master fields in the index is located by value
    // instead.
    return vxTableLocateValue(table, fieldName, text, seqSearchOptions_.Contains(ssoCaseSensitive),
                              partial ? mtPartialMatchStart : mtExactMatch);
}

// A detail table keeps its master fields at the front of the index and goes back to the record it stood on, found
// by the value of SearchField: the last lookup field, or the first column's field.
void TvxDBCustomLookupCombo::SelectSearchIndex(bool forDisplay)
{
    TvxTable* table = LookupTvxTable();
    // Query tables are left alone, and so is the display ordering when orderByDisplay_ is off.
    if (!table || vxIsQueryTable(table) || (forDisplay && !orderByDisplay_)) return;
    // An empty Selected list gets a line before an index is chosen from it.
    if (forDisplay && Selected()->Count() == 0) AddSelectedLine();
    auto selectIndex = [&] {
        if (forDisplay)
            table->SelectIndexForSelected(Selected());
        else
            table->SelectIndexForFields(LookupField());
    };
    if (!table->MasterSource()) {
        selectIndex();
        return;
    }
    // For display, SearchField becomes the first tab-separated part of the first Selected line.
    // Otherwise it becomes the last name in LookupField.
    if (forDisplay)
        searchField_ = Selected()->Count() > 0 ? SplitTabs(Selected()->Strings(0))[0] : std::string();
    else if (const std::vector<std::string> names = SplitNames(LookupField()); !names.empty())
        searchField_ = names.back();
    // The value is read before the index changes, so an exact search can find the record again
    // afterwards.
    TField* field = table->FindField(searchField_);
    const std::string value = field ? field->AsString() : std::string();
    selectIndex();
    if (field) SearchTvxTable(value, searchField_, false);
}

// ---- taking a row

void TvxDBCustomLookupCombo::BeginEdit()
{
    auto* parentGrid = dynamic_cast<TvxCustomDBGrid*>(Parent());
    // The combo counts as embedded only when its parent is a data grid and its list is open.
    const bool embedded = parentGrid && IsDroppedDown() && parentGrid->InheritsFrom(TvxCustomDBGrid::StaticClass());
    // internalUpdate_ stays raised across the Edit below, for the rest of the call.
    TFlagRaised internal(internalUpdate_);
    // The parent grid keeps its controls while Edit changes the data, and the setting is turned
    // off again on both the normal and the exception path.
    if (embedded) parentGrid->SetKeepControlsOnDataChange(true);
    try {
        fieldLink_->Edit();
    } catch (...) {
        if (embedded) parentGrid->SetKeepControlsOnDataChange(false);
        throw;
    }
    if (embedded) parentGrid->SetKeepControlsOnDataChange(false);
}

void TvxDBCustomLookupCombo::SelectAllIfEditable()
{
    if (CanEditText()) SelectAll();
}

void TvxDBCustomLookupCombo::TakeListSelection(TObject*)
{
    // A taken row counts as a match for the callers that test lastSearchFound_ afterwards.
    lastSearchFound_ = true;
    TDataSource* source = DataSource();
    // A bound combo whose dataset is not editing and whose text is unchanged takes nothing.
    if (source && !fieldLink_->Editing() && !Modified()) return;
    fieldLink_->Edit();
    // If the dataset did not enter edit mode, only a lookup-field-bound combo goes on.
    if (source && !fieldLink_->Editing() && !IsLookupFieldBound()) return;
    // A read-only combo, or a read-only dataset, keeps the lookup field's value.
    if (IsLookupFieldBound() && (ReadOnly() || (source && IsReadOnlyTable(source->DataSet())))) return;
    fieldLink_->Modified();
    SetText(grid_->DisplayValue());
    SelectAllIfEditable();
    ShowCaret(Handle());
    // The taken text counts as searched, so DoIncrementalSearch does not repeat it.
    lastSearchText_ = Text();
}

// A list opened on no value highlights nothing: Enter then takes the row the list stands on, as Down would choose.
void TvxDBCustomLookupCombo::HighlightShownRow()
{
    TvxGridDataLink* link = grid_->DataLink();
    // Nothing is highlighted while a search is pending, after a failed search, or when a row is
    // already selected.
    if (searchTimer_->Enabled() || !lastSearchFound_ || grid_->SelectedRow() >= 0) return;
    if (!link->Active() || link->RecordCount() == 0) return;
    // The link's active record is the row the list stands on.
    grid_->SetSelectedRow(link->ActiveRecord());
}

// Runs a pending search at once, or takes the values of the highlighted row.
void TvxDBCustomLookupCombo::CommitPendingSearch()
{
    // An enabled timer means the typed text has not been searched yet, so it is searched now and
    // no row is taken.
    if (searchTimer_->Enabled()) {
        searchTimer_->SetEnabled(false);
        DoIncrementalSearch();
        return;
    }
    const Integer row = grid_->SelectedRow();
    // An open list with nothing highlighted keeps the current values.
    if (IsDroppedDown() && row < 0) return;
    TvxGridDataLink* link = grid_->DataLink();
    // Except in the dialog combo, the highlighted row becomes the active record, but only when it
    // lies within the loaded records.
    if (!vxIsClassNamed(ClassType(), "TvxDBLookupComboDlg") && row >= 0 && row < link->RecordCount())
        link->SetActiveRecord(row);
    TField* displayField = grid_->DisplayField();
    if (!displayField) return;
    grid_->SetDisplayValueText(displayField->AsString());
    // The first lookup value is the display value when the display field is the lookup field, and
    // otherwise lookup field 1 of the record.
    grid_->SetLookupValueText(1, grid_->DisplayIsLookupField() ? grid_->DisplayValue()
                                                                : grid_->LookupFields(1)->AsString());
    for (Integer i = 2; i <= 3; ++i)
        if (TField* field = grid_->LookupFields(i)) grid_->SetLookupValueText(i, field->AsString());
}

// ---- keys

std::string TvxDBCustomLookupCombo::PredictedText(char key)
{
    const std::string text = Text();
    // The caret position is kept within the text.
    const size_t start = size_t(std::min(SelStart(), Integer(text.size())));
    // Backspace removes the character before the caret and ignores any selection. For example,
    // "Smith" with the caret at 2 gives "Sith".
    if (key == 8) {
        if (text.empty() || start == 0) return text;
        return text.substr(0, start - 1) + text.substr(start);
    }
    const size_t end = std::min(text.size(), start + size_t(SelLength()));
    // Any other key replaces the selection. For example, "Smith" with start 2, length 2 and key
    // 'a' gives "Smah".
    return text.substr(0, start) + key + text.substr(end);
}

// The key notification before the form's dialog keys; true when the key is held back from them.
bool TvxDBCustomLookupCombo::CNKeyDown(TMessage& message)
{
    // At design time every key goes on to the form.
    if (ComponentState().Contains(csDesigning)) return false;
    const Word key = MessageAs<TWMKey>(message).CharCode;
    auto* parentGrid = dynamic_cast<TvxCustomDBGrid*>(Parent());
    // Outside a grid, Esc is held back while the list is open or while the text is changed. In the
    // second case the saved text and value are restored and the field link is reset under
    // internalUpdate_.
    if (key == VK_ESCAPE && !parentGrid) {
        if (IsDroppedDown()) return true;
        if (Modified()) {
            grid_->SetDisplayValueText(savedText_);
            grid_->SetLookupValueText(1, savedLookupValue_);
            SetText(savedText_);
            SetModified(true);
            TFlagRaised internal(internalUpdate_);
            fieldLink_->Reset();
            return true;
        }
    }
    // While a drop-down is pending, every key is held back.
    if (dropDownPending_) return true;
    // Enter behaves as Tab when the parent grid has dgEnterToTab.
    const bool enterToTab = key == VK_RETURN && parentGrid && parentGrid->KeyOptions().Contains(dgEnterToTab);
    // Tab, or Enter acting as Tab, in an open list runs any pending search, takes the row if it
    // matched, and closes the list.
    if ((key == VK_TAB || enterToTab) && IsDroppedDown()) {
        CommitPendingSearch();
        if (lastSearchFound_) TakeListSelection();
        CloseUp(true);
        // The close-up handler may have moved on: a field left behind keeps its text in sight from its start.
        if (Focused()) SelectAllIfEditable();
    }
    if (key != VK_TAB && key != VK_RETURN) return false;
    // Tab and Enter are held back while the list is open. Outside a grid, a closed list leaves
    // them to the form.
    if (IsDroppedDown()) return true;
    if (!parentGrid) return false;
    // In a grid, focus returns to the grid, and Tab or Enter acting as Tab is sent on to it so it
    // moves on. A plain Enter only refocuses the grid.
    parentGrid->SetFocus();
    if (parentGrid->Focused() && (key == VK_TAB || enterToTab)) {
        Word forwarded = key;
        parentGrid->Perform(WM_KEYDOWN, forwarded, MessageAs<TWMKey>(message).KeyData);
    }
    return true;
}

TvxCustomDBGrid* TvxDBCustomLookupCombo::ParentDBGrid() const
{
    TWinControl* parent = Parent();
    // Only a parent that vxIsClassNamed matches to TvxDBGrid counts here, while the other handlers
    // cast Parent() to any TvxCustomDBGrid.
    return parent && vxIsClassNamed(parent->ClassType(), "TvxDBGrid") ? dynamic_cast<TvxCustomDBGrid*>(parent)
                                                                      : nullptr;
}

// Whether a key of a combo in a data grid's cell moves the grid rather than the caret.
bool TvxDBCustomLookupCombo::GridTakesKey(TvxCustomDBGrid* grid, Word key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    const bool alwaysShowEditor = grid->Options().Contains(dgAlwaysShowEditor);
    const Integer size = Integer(Text().size()), start = SelStart(), length = SelLength();
    // True when nothing is selected or the whole text is selected.
    const bool emptyOrAll = length == 0 || length == size;
    switch (key) {
    // Esc goes to the grid only when the text is unchanged.
    case VK_ESCAPE: return !Modified();
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    // Alt with these keys stays with the combo, which then opens its list.
    case VK_DOWN: return !shift.Contains(ssAlt);
    case VK_INSERT: return true;
    case VK_END:
    // For example, with text "abc", a caret at 3 and no selection the key goes to the grid, while
    // start 1 with length 2 keeps it, because only part of the text is selected.
    case VK_RIGHT: return alwaysShowEditor && (ctrl || (start + length == size && emptyOrAll));
    case VK_HOME:
    case VK_LEFT: return alwaysShowEditor && (ctrl || (start == 0 && emptyOrAll));
    case VK_DELETE: return ctrl;
    default: return false;
    }
}

void TvxDBCustomLookupCombo::HandKeyToGrid(TvxCustomDBGrid* grid, Word& key)
{
    // The key is sent with zero key data, and only if the grid actually took the focus.
    auto pass = [&] {
        grid->SetFocus();
        if (grid->Focused()) grid->Perform(WM_KEYDOWN, key, 0);
    };
    if (key == VK_ESCAPE) {
        // inNotInList_ is raised while Esc reaches the grid.
        TFlagRaised notInList(inNotInList_);
        pass();
    } else {
        pass();
    }
    // Zeroing the key keeps the combo from handling it too.
    key = 0;
}

// The keys of a combo in a data grid's cell with its list closed; false ends the key's handling (F2).
bool TvxDBCustomLookupCombo::RouteKeyToGrid(TvxCustomDBGrid* grid, Word& key, TShiftState shift)
{
    if (key == VK_F2) {
        // F2 is offered first to the grid's OnKeyDown. If the handler changes the key, handling
        // goes on with the new key.
        if (grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
        if (key != VK_F2) return true;
        // Otherwise the selection is removed (EM_SETSEL with -1) and the rest of KeyDown is
        // skipped.
        SendMessageA(Handle(), EM_SETSEL, WPARAM(-1), 0);
        return false;
    }
    if (GridTakesKey(grid, key, shift)) HandKeyToGrid(grid, key);
    // When the text cannot be edited, the caret keys always go to the grid.
    if (!CanEditText() && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT))
        HandKeyToGrid(grid, key);
    // Keys the grid did not take still reach its OnKeyDown handler.
    if (key != 0 && grid->OnKeyDown) grid->OnKeyDown(grid, key, shift);
    return true;
}

void TvxDBCustomLookupCombo::KeyDown(Word& key, TShiftState shift)
{
    // Alt is read from the keyboard state and added to shift.
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    // A closed combo inside a grid routes its keys through the grid first.
    if (TvxCustomDBGrid* grid = ParentDBGrid(); grid && !IsDroppedDown() && !RouteKeyToGrid(grid, key, shift)) return;
    const bool deleting = key == VK_BACK || key == VK_DELETE;
    // In drop-down-list style with match text shown, Backspace and Delete on a closed list do
    // nothing unless clearing by key is allowed.
    if (showMatchText_ && deleting && !IsDroppedDown() && style_ == TvxDBLookupComboStyle::csDropDownList && !allowClearKey_) key = 0;
    if (key != 0) {
        // On a closed list, a search key with auto drop-down marks the drop-down as pending.
        // CNKeyDown then holds keys back, and DoIncrementalSearch searches by prefix.
        if (vxIsSearchKey(key) && autoDropDown_ && !IsDroppedDown()) dropDownPending_ = true;
        TCustomEdit::KeyDown(key, shift);
        if (key == VK_BACK || key == VK_INSERT || key == VK_DELETE) {
            if (CanEditText()) BeginEdit();
            // Editing keys start the edit, and they are dropped when the data cannot change.
            if (!CanModifyData()) key = 0;
        } else if ((key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) && !CanEditText() &&
                   !IsLookupFieldBound()) {
            key = 0;
        }
        // In an open list, the page and arrow keys start the edit and move the grid's selection
        // when the data can be edited, and never the caret. On a closed combo, Alt with these keys
        // opens the list.
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) {
            if (IsDroppedDown()) {
                BeginEdit();
                if ((!DataSource() || fieldLink_->Editing() || IsLookupFieldBound()) && !ReadOnly())
                    grid_->KeyDown(key, shift);
                key = 0;
            } else if (shift.Contains(ssAlt)) {
                DropDown();
                key = 0;
            }
        }
        if (key == VK_ESCAPE && IsDroppedDown()) key = 0;
    }
    // In an open list with match text, a deletion sets the marker so the next search does not fill
    // the match back in. Any key other than such a deletion clears lastSearchText_, so the next
    // search runs.
    if (showMatchText_ && deleting) {
        if (IsDroppedDown()) lastSearchText_ = ShortenedText;
    } else {
        lastSearchText_.clear();
    }
}

void TvxDBCustomLookupCombo::KeyPress(char& key)
{
    TCustomEdit::KeyPress(key);
    const unsigned char code = static_cast<unsigned char>(key);
    const std::string predicted = PredictedText(key);
    // In an open list, a printable key whose predicted text differs from the last search starts
    // the timer. CommitPendingSearch treats an enabled timer as a search not yet run.
    if ((lastSearchText_ != predicted || lastSearchText_.size() == 1) && code >= 32 && IsDroppedDown() &&
        !searchTimer_->Enabled())
        searchTimer_->SetEnabled(true);
    // Enter in an open list highlights the shown row if none is highlighted, takes it if the
    // search matched, and closes the list.
    if (key == '\r' && IsDroppedDown()) {
        HighlightShownRow();
        CommitPendingSearch();
        if (lastSearchFound_) TakeListSelection();
        CloseUp(true);
        if (Focused()) SelectAllIfEditable();
        ShowCaret(Handle());
    }
    if (key == 27) {
        EscapePressed();
        key = 0;
        return;
    }
    TField* field = fieldLink_->Field();
    // A character the field rejects beeps and is dropped, but only on a closed, editable combo
    // without auto drop-down and without match text.
    if (code >= 32 && !IsDroppedDown() && field && !field->IsValidChar(key) && !autoDropDown_ && CanEditText() &&
        !showMatchText_) {
        MessageBeep(0);
        key = 0;
        return;
    }
    // Backspace, Ctrl+V (22), Ctrl+X (24) and printable characters start the edit, and they are
    // dropped when the data cannot change.
    if (key == 8 || key == 22 || key == 24 || code >= 32) {
        if (CanEditText()) BeginEdit();
        if (!CanModifyData()) key = 0;
    }
    // Tab, Enter and the line break of Ctrl+Enter never go into the text.
    if (key == '\t' || key == '\r' || key == '\n') key = 0;
}

// Esc closes an open grid without taking a row and brings back the text and value of the entry.
void TvxDBCustomLookupCombo::EscapePressed()
{
    const bool wasOpen = IsDroppedDown();
    // The list is closed without taking a row.
    if (wasOpen) CloseUp(false);
    // Without a data field, the saved values are restored through the combo's own setters.
    if (DataField().empty()) {
        SetDisplayValue(savedText_);
        SetLookupValue(savedLookupValue_);
        SelectAllIfEditable();
        return;
    }
    grid_->SetDisplayValueText(savedText_);
    grid_->SetLookupValueText(1, savedLookupValue_);
    SetText(savedText_);
    // The restored text counts as unchanged, and the field link is reset under internalUpdate_.
    SetModified(false);
    {
        TFlagRaised internal(internalUpdate_);
        fieldLink_->Reset();
    }
    SelectAllIfEditable();
    auto* parentGrid = dynamic_cast<TWinControl*>(Parent());
    const bool inGrid = dynamic_cast<TvxCustomDBGrid*>(Parent()) != nullptr;
    // Focus goes back to the parent when the text cannot be edited, or when Esc came with the list
    // closed inside a data grid.
    if (parentGrid && (!CanEditText() || (!wasOpen && inGrid))) parentGrid->SetFocus();
}

void TvxDBCustomLookupCombo::KeyUp(Word& key, TShiftState shift)
{
    const bool deleting = key == VK_DELETE || key == VK_BACK;
    // Clearing runs before the inherited KeyUp and can zero the key.
    if (allowClearKey_ && deleting) ClearByKey(key);
    TCustomEdit::KeyUp(key, shift);
    // A search key that changed the text since the last search starts a search. A false result
    // ends the handling here.
    if ((lastSearchText_ != Text() || lastSearchText_.size() == 1) && vxIsSearchKey(key))
        if (!SearchAfterKey(key)) return;
    // The pending drop-down is cleared once the key is released.
    dropDownPending_ = false;
    // A search key on a closed combo marks the field link modified.
    if (vxIsSearchKey(key) && !IsDroppedDown()) fieldLink_->Modified();
}

// Delete or Backspace that emptied the text, or removed the whole of it, clears the value.
void TvxDBCustomLookupCombo::ClearByKey(Word& key)
{
    if (IsDroppedDown()) {
        // In an open list, only a text that is already empty clears the value, and never for a
        // lookup-field-bound combo.
        if (IsLookupFieldBound() || !Text().empty()) return;
        if (!DataField().empty()) {
            BeginEdit();
            fieldLink_->Modified();
        }
        grid_->SetLookupValueText(1, "");
        grid_->SetDisplayValueText("");
        grid_->SetSelectedRow(-1);
        grid_->Invalidate();
        key = 0;
        return;
    }
    // On a closed combo, the value is cleared only when the whole text is selected, which also
    // holds for an empty text.
    if (SelText() != Text()) return;
    SetText("");
    if (IsLookupFieldBound()) {
        // A lookup-field-bound combo clears all three lookup values and writes them to the lookup
        // fields.
        for (Integer i = 1; i <= 3; ++i) grid_->SetLookupValueText(i, "");
        bool modified = false;
        WriteLookupFields(modified);
    } else if (!DataField().empty()) {
        BeginEdit();
        fieldLink_->Modified();
        grid_->SetLookupValueText(1, "");
    } else {
        SetLookupValue("");
    }
    // The key is consumed so the edit does not delete again.
    key = 0;
}

// The search a released key starts while the grid is closed; false when the key ends the handling.
bool TvxDBCustomLookupCombo::SearchAfterKey(Word& key)
{
    const bool deletion = showMatchText_ && (key == VK_BACK || key == VK_DELETE);
    if (deletion) {
        TvxTable* table = LookupTvxTable();
        // Emptying the text of a narrowing library table resets its narrow search.
        if (table && !vxIsQueryTable(table) && table->NarrowSearch && Text().empty()) table->ResetNarrowSearch();
    }
    // Mirrors KeyDown: in drop-down-list style a deletion on a closed list is dropped unless
    // clearing by key is allowed.
    if (deletion && !IsDroppedDown() && style_ == TvxDBLookupComboStyle::csDropDownList && !allowClearKey_) {
        key = 0;
        return false;
    }
    // An open list is searched by the timer that KeyPress starts, and an empty text is not
    // searched.
    if (IsDroppedDown() || Text().empty()) return true;
    // In drop-down style with match text, a closed combo searches by prefix under the display
    // index without opening the list.
    if (!autoDropDown_ && showMatchText_ && style_ == TvxDBLookupComboStyle::csDropDown && !deletion) {
        SelectSearchIndex(true);
        TFlagRaised pending(dropDownPending_);
        DoIncrementalSearch();
    } else if (autoDropDown_) {
        SelectSearchIndex(true);
        TFlagRaised pending(dropDownPending_);
        DoIncrementalSearch();
        DropDown();
    }
    return true;
}

void TvxDBCustomLookupCombo::Change()
{
    // While the field is being edited, every text change marks the link modified before the
    // inherited change handling runs.
    if (fieldLink_->Editing()) fieldLink_->Modified();
    TCustomEdit::Change();
}
