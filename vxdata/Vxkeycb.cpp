/*
 * Provides two data-aware controls. TvxKeyCombo lists a dataset's indexes, or a client dataset's
 * orderable fields, and applies the ordering the user picks. TvxIncrementalSearch moves a dataset
 * to the record matching typed text after a short pause. The combo's data link builds the list
 * when the link becomes active and resyncs it on each dataset change; during a resync updateOnly_
 * is raised, so items are kept unless stale. In the search edit, each key restarts a timer, and
 * when the timer fires the search goes through vxIncrementalFind for table components or through
 * Locate or vxLocateFieldValue otherwise. IndexDefs, IndexName and IndexFieldNames are reached as
 * published properties, so any dataset that publishes them works.
 */
#include "vxdata/Vxkeycb.h"

#include <algorithm>

#include "classes/ClassRegistry.h"
#include "classes/TypInfo.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/IndexDefs.h"
#include "engine/components/BseDBDataSet.h"
#include "engine/components/BseDatabase.h"
#include "rtl/FlagRaised.h"
#include "rtl/StringRoutines.h"
#include "rtl/Variants.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxincfind.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxmaskkey.h"
#include "vxdata/Vxstr.h"
#include "vxdata/Vxtable.h"
#include "vxdata/vxSystem.h"

namespace {

// Registers both classes during static initialisation; the constant exists only so the call runs.
const bool registered = (RegisterClasses<TvxKeyCombo, TvxIncrementalSearch>(), true);

// Added to a descending index's label; ItemsOutdated strips it off again before looking up the
// field.
const char* const DescendingSuffix = " - Desc";
const char* const QueryTableWarning = "TvxKeyCombo: DataSet cannot be a TvxTable using a Query.";

void Warn(const std::string& text) { MessageDlg(text, mtWarning, {mbOK}, 0); }

bool IsTableComponent(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TTable"); }
bool IsClientDataSet(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TClientDataSet"); }
bool IsBDEDataSet(TDataSet* dataSet) { return vxIsClassNamed(dataSet->ClassType(), "TBDEDataSet"); }

bool IsSQLDataSet(TDataSet* dataSet)
{
    auto* dbDataSet = dynamic_cast<TbqDBDataset*>(dataSet);
    return dbDataSet && dbDataSet->Database() && dbDataSet->Database()->IsSQLBased();
}

// Returns nullptr when IndexDefs is not published or is not a TIndexDefs.
TIndexDefs* PublishedIndexDefs(TDataSet* dataSet)
{
    if (!IsPublishedProp(dataSet, "IndexDefs")) return nullptr;
    return dynamic_cast<TIndexDefs*>(GetObjectProp(dataSet, "IndexDefs"));
}

// On classes without the property, the read gives the empty string and the write is skipped.
std::string TextProp(TObject* instance, const char* name)
{
    return IsPublishedProp(instance, name) ? GetStrProp(instance, name) : std::string();
}

void SetTextProp(TObject* instance, const char* name, const std::string& value)
{
    if (IsPublishedProp(instance, name)) SetStrProp(instance, name, value);
}

// Takes the text before the first ';', or all of it when there is none. Example: "Name;City" gives
// "Name".
std::string FirstOf(const std::string& fieldNames) { return fieldNames.substr(0, fieldNames.find(';')); }

// Every '~' becomes a space; the combo uses this label form for its items.
std::string FieldLabel(TField* field) { return vxReplaceChar(field->DisplayLabel(), '~', ' '); }

std::string FirstFieldName(TDataSet* dataSet)
{
    // A dataset without fields gives the empty string.
    return dataSet->FieldCount() > 0 ? dataSet->Fields()->Fields(0)->FieldName() : std::string();
}

// The index of that name, case ignored (the empty name finds an unnamed index); nullptr when none.
TIndexDef* IndexNamed(TIndexDefs* defs, const std::string& name)
{
    for (Integer i = 0; i < defs->Count(); ++i)
        if (SameText(defs->Items(i)->Name, name)) return defs->Items(i);
    return nullptr;
}

// The dataset's current index among its published definitions; nullptr when it publishes none or it is not there.
TIndexDef* CurrentIndexDef(TDataSet* dataSet)
{
    TIndexDefs* defs = PublishedIndexDefs(dataSet);
    return defs ? IndexNamed(defs, TextProp(dataSet, "IndexName")) : nullptr;
}

// The index fields of a table component (none for other datasets).
Integer IndexFieldCount(TDataSet* dataSet)
{
    // Any class other than TbqBDEDataset has 0 index fields.
    auto* table = dynamic_cast<TbqBDEDataset*>(dataSet);
    return table ? table->IndexFieldCount() : 0;
}

// Each caller first gets a count above 0 from IndexFieldCount for the same dataset, which proves
// the cast.
TField* IndexField(TDataSet* dataSet, Integer index) { return dynamic_cast<TbqBDEDataset*>(dataSet)->IndexField(index); }

bool LocateText(TDataSet* dataSet, const std::string& text, const std::string& fieldName, bool caseInsensitive)
{
    TLocateOptions options{loPartialKey};
    if (caseInsensitive) options.Include(loCaseInsensitive);
    // The hourglass is held only during the Locate call.
    THourGlassCursor hourGlass;
    return dataSet->Locate(fieldName, Variant(text), options);
}

bool LocateFieldValue(TDataSet* dataSet, const std::string& text, const std::string& fieldName)
{
    return vxLocateFieldValue(dataSet, text, fieldName, mtPartialMatchStart, false);
}

}  // namespace

// ---- TvxKeyDataLink

void TvxKeyDataLink::ActiveChanged()
{
    // Building happens only on activation; deactivation leaves the items.
    if (Active()) combo_->BuildList();
}

// Each dataset change resyncs the list with the current index.
void TvxKeyDataLink::DataSetChanged() { combo_->SyncWithIndex(); }

// ---- TvxKeyCombo

TvxKeyCombo::TvxKeyCombo(TComponent* owner)
        : TCustomComboBox(owner), dataLink_(std::make_unique<TvxKeyDataLink>(this)), primaryKeyName_("PrimaryKey")
{
    // With the drop-down list style the user can only pick listed items.
    SetStyle(csDropDownList);
}

TvxKeyCombo::~TvxKeyCombo() { dataLink_->SetDataSource(nullptr); }

void TvxKeyCombo::Publish(TPublisher<TvxKeyCombo>& p)
{
    p.Property("DataSource", &TvxKeyCombo::DataSource, &TvxKeyCombo::SetDataSource);
    p.Property("ShowAllIndexes", &TvxKeyCombo::ShowAllIndexes, &TvxKeyCombo::SetShowAllIndexes).Default(false);
    p.Property("PrimaryKeyName", &TvxKeyCombo::PrimaryKeyName, &TvxKeyCombo::SetPrimaryKeyName);
}

TDataSource* TvxKeyCombo::DataSource() const { return dataLink_->DataSource(); }

TDataSet* TvxKeyCombo::DataSet() const { return dataLink_->DataSet(); }

void TvxKeyCombo::SetDataSource(TDataSource* value)
{
    TDataSet* dataSet = value ? value->DataSet() : nullptr;
    // A rejected dataset leaves the previous data source in place.
    if (dataSet && !IsTableComponent(dataSet) && !IsClientDataSet(dataSet) && !PublishedIndexDefs(dataSet)) {
        Warn("DataSource must point to a dataset containing index information.");
        return;
    }
    // A link that becomes active builds the list itself.
    const bool wasActive = dataLink_->Active();
    dataLink_->SetDataSource(value);
    // FreeNotification lets Notification hear when the source is removed, so the link is cleared.
    if (value) value->FreeNotification(this);
    // The list is rebuilt here only when the link was active both before and after the change.
    if (wasActive && dataLink_->Active()) BuildList();
}

void TvxKeyCombo::SetShowAllIndexes(bool value)
{
    showAllIndexes_ = value;
    if (DataSource()) BuildList();
}

std::string TvxKeyCombo::GetPrimaryKeyName() const
{
    // An empty name falls back to "PrimaryKey", the item label for the unnamed index.
    return primaryKeyName_.empty() ? std::string("PrimaryKey") : primaryKeyName_;
}

void TvxKeyCombo::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    if (operation == opRemove && dataLink_ && component == DataSource()) SetDataSource(nullptr);
}

void TvxKeyCombo::SyncWithIndex()
{
    TDataSet* dataSet = DataSet();
    // Only runs when the window exists and the dataset is browsing; during edits and inserts the
    // list stays as it is.
    if (!HandleAllocated() || !dataSet || dataSet->State() != dsBrowse) return;
    // updateOnly_ is held for this BuildList call, so items are only rebuilt when stale.
    const TFlagRaised updating(updateOnly_);
    BuildList();
}

std::string TvxKeyCombo::IndexLabel(TDataSet* dataSet, const TIndexDef* index) const
{
    // The label comes from the index's first field and is empty when that field is missing.
    // Example: a descending index on "Name;City" gives "Name - Desc".
    TField* field = dataSet->FindField(FirstOf(index->Fields));
    if (!field) return "";
    return FieldLabel(field) + (index->Options.Contains(ixDescending) ? DescendingSuffix : "");
}

bool TvxKeyCombo::IsListedField(TField* field, TObject* grid) const
{
    // Without a grid, the field's Visible decides. With a grid, the field must be in the grid's
    // published Selected list.
    if (!grid) return field->Visible();
    Integer line = 0;
    auto* selected = IsPublishedProp(grid, "Selected") ? dynamic_cast<TStrings*>(GetObjectProp(grid, "Selected")) : nullptr;
    return vxFindSelectedLine(selected, field->FieldName(), line);
}

bool TvxKeyCombo::ItemsOutdated(TDataSet* dataSet) const
{
    for (Integer i = 0; i < Items()->Count(); ++i) {
        std::string item = Items()->Strings(i);
        // The suffix is removed so the field's own label is compared. Any item that no longer maps
        // to a field marks the list stale.
        if (item.ends_with(DescendingSuffix)) item.resize(item.size() - std::string(DescendingSuffix).size());
        if (vxFieldNameFromLabel(dataSet, item).empty()) return true;
    }
    return false;
}

void TvxKeyCombo::SelectItem(const std::string& text)
{
    // Empty text clears the selection with -1.
    SetItemIndex(text.empty() ? -1 : vxIndexOfText(Items(), text));
}

void TvxKeyCombo::BuildList(TObject* grid)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    TIndexDefs* defs = nullptr;
    // A table with a query gets a warning and no list. A client dataset lists fields instead. Any
    // other dataset needs published IndexDefs.
    if (IsTableComponent(dataSet)) {
        if (vxIsQueryTable(dataSet)) {
            Warn(QueryTableWarning);
            return;
        }
        defs = PublishedIndexDefs(dataSet);
    } else if (IsClientDataSet(dataSet)) {
        ListFields(dataSet);
        return;
    } else {
        defs = PublishedIndexDefs(dataSet);
    }
    if (!defs) return;
    // A detail dataset with a master source is refused with a warning.
    if (vxGetMasterSource(dataSet)) {
        Warn("TvxKeyCombo: Data Source can not be a child table.\rComponent " + Name() +
             " has a MasterSource defined.");
        return;
    }
    // Index names do not go stale with the labels.
    const bool rebuild = !updateOnly_ || (!showAllIndexes_ && ItemsOutdated(dataSet));
    // A rebuild also refreshes the definitions with Update before they are read.
    if (rebuild) {
        Items()->Clear();
        defs->Update();
    }
    if (!showAllIndexes_) {
        ListIndexes(dataSet, defs, grid, rebuild);
        return;
    }
    // When all indexes are shown, items are index names, and the unnamed index takes the primary
    // key name.
    if (rebuild) {
        Items()->BeginUpdate();
        for (Integer i = 0; i < defs->Count(); ++i) {
            const std::string& name = defs->Items(i)->Name;
            Items()->Add(name.empty() ? GetPrimaryKeyName() : name);
        }
        Items()->EndUpdate();
    }
    const std::string indexName = TextProp(dataSet, "IndexName");
    // An empty IndexName means the unnamed index, so the primary key item is selected.
    SelectItem(indexName.empty() ? GetPrimaryKeyName() : indexName);
}

// A client dataset is ordered by a field: the items are the labels of the fields it can be ordered by.
void TvxKeyCombo::ListFields(TDataSet* dataSet)
{
    // During a resync the items stay; only the selection follows the first field of
    // IndexFieldNames.
    if (!updateOnly_) {
        Items()->BeginUpdate();
        Items()->Clear();
        for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields()->Fields(i);
            if (vxIsSearchableFieldType(field->DataType())) Items()->Add(FieldLabel(field));
        }
        Items()->EndUpdate();
    }
    TField* orderField = dataSet->FindField(FirstOf(TextProp(dataSet, "IndexFieldNames")));
    SelectItem(orderField ? FieldLabel(orderField) : "");
}

// Only indexes whose first field is listed appear, and each label is added once, so indexes
// sharing a first field share an item. The current index is matched by IndexFieldNames when that
// is set, otherwise by IndexName; when several match, the last one wins.
void TvxKeyCombo::ListIndexes(TDataSet* dataSet, TIndexDefs* defs, TObject* grid, bool rebuild)
{
    const std::string indexFieldNames = TextProp(dataSet, "IndexFieldNames");
    const std::string indexName = TextProp(dataSet, "IndexName");
    std::string currentLabel;
    Items()->BeginUpdate();
    for (Integer i = 0; i < defs->Count(); ++i) {
        TIndexDef* index = defs->Items(i);
        TField* field = dataSet->FindField(FirstOf(index->Fields));
        if (!field || !IsListedField(field, grid)) continue;
        const std::string label = IndexLabel(dataSet, index);
        // Items are only added on a rebuild; a plain resync only moves the selection.
        if (rebuild && vxIndexOfText(Items(), label) < 0) Items()->Add(label);
        const bool current = indexFieldNames.empty() ? SameText(index->Name, indexName)
                                                     : SameText(index->Fields, indexFieldNames);
        if (current) currentLabel = label;
    }
    Items()->EndUpdate();
    // With no current index, the selection is cleared.
    SelectItem(currentLabel);
}

void TvxKeyCombo::Change()
{
    TDataSet* dataSet = DataSet();
    // When the index cannot be applied, the inherited Change is skipped, so OnChange does not
    // fire.
    if (dataSet && !ApplyIndex(dataSet, Text())) return;
    TCustomComboBox::Change();
}

bool TvxKeyCombo::ApplyIndex(TDataSet* dataSet, const std::string& text)
{
    if (IsClientDataSet(dataSet)) {
        ApplyFieldOrder(dataSet, text);
        return true;
    }
    TIndexDefs* defs = PublishedIndexDefs(dataSet);
    if (!IsTableComponent(dataSet) && !defs) {
        Warn("TvxKeyCombo: Virtual DataSet does not have index information available.");
        return false;
    }
    if (vxIsQueryTable(dataSet)) {
        Warn(QueryTableWarning);
        return false;
    }
    // In all-indexes mode the item text is the index name, and the primary key name maps back to
    // the empty name. Otherwise the label is matched to an index. A table without published
    // IndexDefs only has its item selected.
    if (showAllIndexes_)
        SetTextProp(dataSet, "IndexName", text == GetPrimaryKeyName() ? std::string() : text);
    else if (defs)
        ApplyIndexByLabel(dataSet, defs, text);
    SelectItem(text);
    return true;
}

// The first index (a case-insensitive one when there is one) whose item is the text becomes current.
void TvxKeyCombo::ApplyIndexByLabel(TDataSet* dataSet, TIndexDefs* defs, const std::string& text)
{
    // Definitions are refreshed so labels come from the current set.
    defs->Update();
    TIndexDef* chosen = nullptr;
    // Two passes: the first considers only case-insensitive indexes, the second all of them, so a
    // case-insensitive index wins over one with the same label.
    for (bool caseInsensitiveOnly : {true, false}) {
        for (Integer i = 0; i < defs->Count() && !chosen; ++i) {
            TIndexDef* index = defs->Items(i);
            if (caseInsensitiveOnly && !index->Options.Contains(ixCaseInsensitive)) continue;
            const std::string label = IndexLabel(dataSet, index);
            if (!label.empty() && label == text) chosen = index;
        }
        if (chosen) break;
    }
    if (!chosen) return;
    // A BDE dataset switches through vxSwitchIndex, which keeps the position on SQL tables through
    // a range; others only get IndexName set.
    if (IsBDEDataSet(dataSet))
        vxSwitchIndex(dataSet, chosen);
    else
        SetTextProp(dataSet, "IndexName", chosen->Name);
}

void TvxKeyCombo::ApplyFieldOrder(TDataSet* dataSet, const std::string& text)
{
    // Empty text, or a label that matches no field, leaves the order unchanged.
    if (text.empty()) return;
    const std::string fieldName = vxFieldNameFromLabel(dataSet, text);
    if (!fieldName.empty()) SetTextProp(dataSet, "IndexFieldNames", fieldName);
}

// ---- TvxIncrementalSearch

TvxIncrementalSearch::TvxIncrementalSearch(TComponent* owner)
        : TCustomEdit(owner), dataLink_(std::make_unique<TDataLink>()), timer_(new TTimer(this))
{
    // The timer starts disabled; each search key restarts it, and a fire while it is enabled runs
    // the search.
    timer_->SetEnabled(false);
    timer_->SetInterval(Cardinal(searchDelay_));
    timer_->OnTimer = [this](TObject* sender) { TimerFired(sender); };
}

TvxIncrementalSearch::~TvxIncrementalSearch()
{
    timer_->Free();
    dataLink_->SetDataSource(nullptr);
}

void TvxIncrementalSearch::Publish(TPublisher<TvxIncrementalSearch>& p)
{
    p.Property("DataSource", &TvxIncrementalSearch::DataSource, &TvxIncrementalSearch::SetDataSource);
    p.Property("SearchField", &TvxIncrementalSearch::SearchField, &TvxIncrementalSearch::SetSearchField);
    p.Property("OnAfterSearch", &TvxIncrementalSearch::OnAfterSearch);
    p.Property("ShowMatchText", &TvxIncrementalSearch::ShowMatchText, &TvxIncrementalSearch::SetShowMatchText)
        .Default(false);
    p.Property("PictureMask", &TvxIncrementalSearch::PictureMask, &TvxIncrementalSearch::SetPictureMask);
    p.Property("PictureMaskAutoFill", &TvxIncrementalSearch::PictureMaskAutoFill,
               &TvxIncrementalSearch::SetPictureMaskAutoFill)
        .Default(true);
    p.Property("PictureMaskFromField", &TvxIncrementalSearch::PictureMaskFromField,
               &TvxIncrementalSearch::SetPictureMaskFromField)
        .Default(false);
}

void TvxIncrementalSearch::Clear()
{
    SetText("");
    // lastText_ is reset too, so the next text counts as new even if it equals an earlier search.
    lastText_.clear();
}

void TvxIncrementalSearch::KeyUp(Word& key, TShiftState shift)
{
    TCustomEdit::KeyUp(key, shift);
    // Keys that leave the text unchanged, or that are not search keys, start nothing.
    if (Text() == lastText_ || !vxIsSearchKey(key)) return;
    if (showMatchText_ && (key == VK_BACK || key == VK_DELETE)) {
        // Taking back the completed text searches nothing; an emptied narrowed table shows all its records again.
        auto* table = dynamic_cast<TvxTable*>(DataSet());
        if (table && table->NarrowSearch && Text().empty()) table->ResetNarrowSearch();
        return;
    }
    StartTimer();
}

void TvxIncrementalSearch::StartTimer()
{
    // The timer is disabled first so a running wait starts over. A missing source or dataset warns
    // and leaves the timer off.
    timer_->SetEnabled(false);
    if (!DataSource()) {
        Warn("DataSource not defined - object " + Name());
        return;
    }
    TDataSet* dataSet = DataSet();
    if (!dataSet) {
        Warn("Dataset not defined for DataSource");
        return;
    }
    // A local table of the engine answers fast enough for a shorter wait.
    const bool localTable =
        dataSet->Active() && IsBDEDataSet(dataSet) && !IsClientDataSet(dataSet) && !IsSQLDataSet(dataSet);
    // Example: a searchDelay_ of 400 gives 200 for a local table.
    timer_->SetInterval(Cardinal(localTable ? searchDelay_ / 2 : searchDelay_));
    timer_->SetEnabled(true);
}

void TvxIncrementalSearch::TimerFired(TObject*) { RunPendingSearch(false); }

void TvxIncrementalSearch::RunPendingSearch(bool evenWhenIdle)
{
    // An enabled timer marks a pending search; evenWhenIdle runs the search anyway.
    if (!timer_->Enabled() && !evenWhenIdle) return;
    timer_->SetEnabled(false);
    // Text equal to the last search runs nothing.
    if (Text() == lastText_) return;
    Search();
    // Text is read after Search, so when ShowMatch completed the text, lastText_ holds the
    // completed value and KeyUp ignores keys until the text differs from it.
    lastText_ = Text();
}

void TvxIncrementalSearch::Search()
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active()) return;
    const std::string text = Text();
    std::string fieldName = searchField_;
    bool caseInsensitive = false;
    // For a non-BDE dataset, the current published index gives the case rule and, when SearchField
    // is empty, the field to search.
    if (!IsBDEDataSet(dataSet)) {
        if (TIndexDef* index = CurrentIndexDef(dataSet)) {
            caseInsensitive = index->Options.Contains(ixCaseInsensitive);
            if (fieldName.empty()) fieldName = FirstOf(index->Fields);
        }
    }
    const bool found = IsTableComponent(dataSet) ? SearchTable(dataSet, text, fieldName)
                                                 : SearchOther(dataSet, text, fieldName, caseInsensitive);
    // OnAfterSearch runs before the match is shown.
    if (OnAfterSearch) OnAfterSearch(this, found);
    if (found && showMatchText_) ShowMatch(dataSet, text, fieldName);
}

bool TvxIncrementalSearch::SearchTable(TDataSet* dataSet, const std::string& text, std::string& fieldName)
{
    TIndexDefs* defs = PublishedIndexDefs(dataSet);
    // Empty definitions of a non-query table are loaded first.
    if (defs && defs->Count() == 0 && !vxIsQueryTable(dataSet)) defs->Update();
    const Integer indexFields = IndexFieldCount(dataSet);
    if (indexFields == 0) {
        if (fieldName.empty()) fieldName = FirstFieldName(dataSet);
        return LocateFieldValue(dataSet, text, fieldName);
    }
    // position is SearchField's place among the index fields, case ignored, or 0 when it is
    // absent. fieldName is set only for ShowMatch; the find itself uses position.
    Integer position = 0;
    for (Integer i = 0; i < indexFields; ++i)
        if (SameText(IndexField(dataSet, i)->FieldName(), searchField_)) position = i;
    if (fieldName.empty()) fieldName = IndexField(dataSet, 0)->FieldName();
    return vxIncrementalFind(dataSet, text, position);
}

bool TvxIncrementalSearch::SearchOther(TDataSet* dataSet, const std::string& text, const std::string& indexField,
                                       bool caseInsensitive)
{
    const std::string fieldName = indexField.empty() ? FirstFieldName(dataSet) : indexField;
    // Text that does not fit the field's type ends the search without moving.
    if (!vxIsValidFieldInput(dataSet->FindField(fieldName), text)) return false;
    if (!vxIntl()->UseLocateMethodForSearch()) return LocateFieldValue(dataSet, text, fieldName);
    if (vxIsClassNamed(dataSet->ClassType(), "TvxQuery")) return LocateQuery(dataSet, text, fieldName);
    // A BDE dataset always searches case-insensitively.
    return LocateText(dataSet, text, fieldName, IsBDEDataSet(dataSet) || caseInsensitive);
}

// A query is located with the case rule of an index on the field; a live query under a master, and a field without
// an index, by the library's locate.
bool TvxIncrementalSearch::LocateQuery(TDataSet* dataSet, const std::string& text, const std::string& fieldName)
{
    const bool live = IsPublishedProp(dataSet, "RequestLive") && GetOrdProp(dataSet, "RequestLive") != 0;
    // A live, modifiable query with a data source goes straight to vxLocateFieldValue.
    if (live && dataSet->CanModify() && vxGetDataSource(dataSet)) return LocateFieldValue(dataSet, text, fieldName);
    try {
        if (TIndexDefs* defs = PublishedIndexDefs(dataSet)) {
            // A case-insensitive index on the field is tried first, then a case-sensitive one. An
            // exception from GetIndexForFields falls through to vxLocateFieldValue.
            if (defs->GetIndexForFields(fieldName, true)) return LocateText(dataSet, text, fieldName, true);
            if (defs->GetIndexForFields(fieldName, false)) return LocateText(dataSet, text, fieldName, false);
        }
    } catch (const Exception&) {
    }
    return LocateFieldValue(dataSet, text, fieldName);
}

void TvxIncrementalSearch::ShowMatch(TDataSet* dataSet, const std::string& typed, const std::string& fieldName)
{
    TField* field = dataSet->FindField(fieldName);
    if (!field) return;
    const std::string value = field->AsString();
    // The text becomes the whole field value with the untyped rest selected, so the next key
    // replaces it. Example: typed "Sm" and value "Smith" select 3 chars from position 2. The max
    // keeps the length at least 0 for shorter values.
    SetText(value);
    SetSelStart(Integer(typed.size()));
    SetSelLength(std::max(0, Integer(value.size()) - Integer(typed.size())));
}

std::string TvxIncrementalSearch::MaskFieldName(TDataSet* dataSet) const
{
    // A table uses its first index field when it has one, ignoring SearchField. Other datasets try
    // SearchField, then the current index's first field, then the first field.
    if (IsTableComponent(dataSet)) {
        if (IndexFieldCount(dataSet) > 0) return IndexField(dataSet, 0)->FieldName();
        return searchField_.empty() ? FirstFieldName(dataSet) : searchField_;
    }
    if (!searchField_.empty()) return searchField_;
    if (!IsBDEDataSet(dataSet))
        if (TIndexDef* index = CurrentIndexDef(dataSet)) return FirstOf(index->Fields);
    return FirstFieldName(dataSet);
}

void TvxIncrementalSearch::KeyPress(char& key)
{
    TCustomEdit::KeyPress(key);
    // An explicit PictureMask wins over one taken from the field.
    if (!pictureMask_.empty()) {
        vxProcessMaskedKey(this, pictureMask_, pictureMaskAutoFill_, key);
        return;
    }
    if (!pictureMaskFromField_ || !DataSet()) return;
    std::string mask;
    bool autoFill = true, gridFlag = true;
    vxGetPictureMask(DataSet(), MaskFieldName(DataSet()), false, mask, autoFill, gridFlag);
    // The field's mask is applied with this control's PictureMaskAutoFill.
    if (!mask.empty()) vxProcessMaskedKey(this, mask, pictureMaskAutoFill_, key);
}
