/*
 * Implements TvxRecordFilter and TvxTable. TvxRecordFilter is the per-record callback the engine
 * calls while a filter event is installed. Accepts runs the event with the record pointer stored,
 * so FilterField can read any field of that record into a reused TParam. The filter also handles
 * the hourglass, an escape check every 100 records, and a resync that is deferred when filtering
 * is switched off inside a read. TvxTable adds a text filter built from its vxFilter lines, a
 * query text (SQL or QBE) opened in place of a table, and a choice of index by field list. It also
 * adds ranges and key-search helpers that raise SearchDepth while they work.
 */
#include "vxdata/Vxtable.h"

#include <algorithm>

#include "db/BinaryFields.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/StringField.h"
#include "engine/components/BseDatabase.h"
#include "engine/core/BseEng.h"
#include "engine/core/BseError.h"
#include "engine/core/BseSqlStmt.h"
#include "rtl/FileUtils.h"
#include "rtl/FloatConv.h"
#include "rtl/StringRoutines.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vxdata/Vxincfind.h"
#include "vxdata/Vxintl.h"
#include "vxdata/Vxlocate.h"
#include "vxdata/Vxstr.h"
#include "vxdata/vxFilterTime.h"
#include "vxdata/vxfilter.h"

namespace {

void SetScreenCursor(TCursor cursor)
{
    // The cursor is set only when it differs from the current one.
    if (Screen && Screen->Cursor() != cursor) Screen->SetCursor(cursor);
}

// Restores the default screen cursor when it goes.
class THourGlass {
public:
    THourGlass() { SetScreenCursor(crHourGlass); }
    ~THourGlass() { SetScreenCursor(crDefault); }
};

// Raises the table's SearchDepth while it lives.
class TSearchDepth {
public:
    // The depth goes back down in the destructor, so it also drops when an exception leaves the
    // scope.
    explicit TSearchDepth(TvxTable* table) : table_(table) { ++table_->SearchDepth; }
    ~TSearchDepth() { --table_->SearchDepth; }

private:
    TvxTable* table_;
};

bool IsMemoField(TField* field)
{
    // A memo is a TMemoField, or any field typed as memo or blob.
    return dynamic_cast<TMemoField*>(field) || field->DataType() == ftMemo || field->DataType() == ftBlob;
}

// The text before the first separator (all of it when there is none).
std::string TextBefore(const std::string& text, char separator) { return text.substr(0, text.find(separator)); }

// The database flag the statement of a query text holds.
constexpr Integer dbfQueryStatement = 1;

}  // namespace

// ---- record-filter event ----

TvxRecordFilter::TvxRecordFilter(TbqBDEDataset* dataSet) : dataSet_(dataSet), param_(std::make_unique<TParam>(nullptr)) {}

TvxRecordFilter::~TvxRecordFilter() = default;

// clientData carries the dataset pointer. A dataset that does not implement IvxRecordFiltered gets
// every record accepted.
Word __stdcall TvxRecordFilter::Callback(uintptr_t clientData, void* record, Integer)
{
    auto* owner = dynamic_cast<IvxRecordFiltered*>(reinterpret_cast<TbqBDEDataset*>(clientData));
    return !owner || owner->RecordFilter().Accepts(static_cast<Byte*>(record));
}

bool TvxRecordFilter::Accepts(Byte* record)
{
    // Every record passes while the filter is being destroyed, when there is no event, when
    // filtering is disabled, or when the event itself causes a read (running_).
    if (destroying_ || !event_ || running_ || !options_.Contains(ofoEnabled)) return true;
    // The previous value is saved and restored, so a nested read does not clear the flag for the
    // outer one; SetOptions looks at it to defer a resync.
    const bool wasInsideRead = insideRead_;
    insideRead_ = true;
    bool accept = true;
    try {
        EventAccepts(record, accept);
        // The hourglass is shown once, at the first rejected record, and stays until
        // RestoreCursor.
        if (options_.Contains(ofoShowHourGlass) && !hourGlassShown_ && !accept) ShowHourGlass();
        if (options_.Contains(ofoCancelOnEscape)) CountForEscape();
    } catch (...) {
        insideRead_ = wasInsideRead;
        throw;
    }
    insideRead_ = wasInsideRead;
    return accept;
}

void TvxRecordFilter::EventAccepts(Byte* record, bool& accept)
{
    running_ = true;
    // The record pointer remains after the event returns; FilterField reads from whatever record
    // was filtered last.
    record_ = record;
    try {
        event_(accept);
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void TvxRecordFilter::ShowHourGlass()
{
    SetScreenCursor(crHourGlass);
    hourGlassShown_ = true;
}

void TvxRecordFilter::CountForEscape()
{
    // The counter wraps to 0 at 32000, and the escape key is checked when the count is a multiple
    // of 100. Example: 99 becomes 100 and checks; 31999 becomes 0 and checks too.
    escapeCount_ = escapeCount_ + 1 >= 32000 ? 0 : escapeCount_ + 1;
    if (escapeCount_ % 100 != 0 || !vxCheckFilterEscape(dataSet_)) return;
    // Escape turns filtering off through SetOptions, so the resync path runs, and only then calls
    // OnFilterEscape.
    SetOptions(options_ - TvxFilterOptions{ofoEnabled});
    if (OnFilterEscape) OnFilterEscape(dataSet_);
}

void TvxRecordFilter::SetOptions(TvxFilterOptions value)
{
    // Only a switch from enabled to disabled on an open dataset with an event triggers a resync.
    const bool switchingOff = options_.Contains(ofoEnabled) && !value.Contains(ofoEnabled);
    options_ = value;
    if (!switchingOff || !dataSet_->Active() || !event_) return;
    // During a record read the resync is postponed; AfterDataEvent carries it out once no read is
    // under way.
    if (insideRead_)
        resyncPending_ = true;
    else
        ResyncRecords();
}

void TvxRecordFilter::ResyncRecords()
{
    resyncPending_ = false;
    // The cursor position is brought up to date before Resync rereads the records around it.
    dataSet_->UpdateCursorPos();
    dataSet_->Resync({});
}

void TvxRecordFilter::AfterDataEvent(TDataEvent event)
{
    // Every data event first gives back the cursor the filter changed to the hourglass.
    RestoreCursor();
    if (!resyncPending_ || insideRead_) return;
    // A closed dataset drops the pending resync; an open one in a state other than browsing keeps
    // it until it is browsing again.
    if (!dataSet_->Active() || dataSet_->State() != dsBrowse) {
        resyncPending_ = dataSet_->Active();
        return;
    }
    // Only a dataset change or scroll event carries out the pending resync.
    if (event == deDataSetChange || event == deDataSetScroll) ResyncRecords();
}

void TvxRecordFilter::RestoreCursor()
{
    if (!options_.Contains(ofoShowHourGlass) || !hourGlassShown_) return;
    // The flag is cleared only when the cursor was actually changed; if the screen already shows
    // the arrow, the flag stays set.
    if (Screen && Screen->Cursor() != crArrow) {
        Screen->SetCursor(crArrow);
        hourGlassShown_ = false;
    }
}

bool TvxRecordFilter::Install()
{
    // With no event the engine is given a null callback.
    return vxInstallCallbackFilter(event_ ? &TvxRecordFilter::Callback : nullptr, dataSet_, handle_);
}

void TvxRecordFilter::Remove()
{
    // With a cursor the callback is removed through the engine; without one, only the stored
    // handle is forgotten.
    if (dataSet_->Handle())
        vxInstallCallbackFilter(nullptr, dataSet_, handle_);
    else
        handle_ = nullptr;
}

TParam* TvxRecordFilter::FilterField(const std::string& fieldName)
{
    TField* field = dataSet_->FindField(fieldName);
    if (!field) DatabaseErrorFmt(dbconsts::SFieldNotFound, {fieldName}, dataSet_);
    param_->Clear();
    // The buffer holds the largest of the memo size, the field's data size and 4, plus one byte
    // for a terminator. It grows but never shrinks. Example: a data size of 20 with a memo size of
    // 255 needs 256 bytes.
    const size_t size = size_t(std::max<Integer>({vxGetFilterMemoSize(), field->DataSize(), 4})) + 1;
    if (buffer_.size() < size) buffer_.resize(size);
    // The first 4 bytes are zeroed, so a read that writes nothing leaves an empty string or a
    // zero.
    std::fill_n(buffer_.begin(), 4, '\0');
    if (IsMemoField(field)) {
        vxReadBlobAtFilter(dataSet_, record_, buffer_, field, vxGetFilterMemoSize());
        param_->SetAsString(buffer_.data());
    } else if (field->FieldKind() == fkData) {
        ReadRecordField(field);
    } else {
        ReadLookupResult(field);
    }
    return param_.get();
}

void TvxRecordFilter::ReadLookupResult(TField* field)
{
    // Key fields of the lookup are read back through FilterField, which reuses param_, so the
    // parameter is cleared again before the result is copied.
    TField* result = vxLookupFieldAtFilter(dataSet_, field, [this](const std::string& name) { return FilterField(name); });
    param_->Clear();
    if (!result) return;
    param_->SetDataType(result->DataType());
    param_->SetValue(result->Value());
}

void TvxRecordFilter::ReadRecordField(TField* field)
{
    bool blank = false;
    // An engine error goes through CheckEngineResult before the buffer is used.
    CheckEngineResult(dataSet_->Engine(), dataSet_->Engine()->GetField(dataSet_->Handle(), Word(field->FieldNo()),
                                                                       record_, buffer_.data(), blank));
    // AutoInc values are handed out as Integer.
    param_->SetDataType(field->DataType() == ftAutoInc ? ftInteger : field->DataType());
    if (blank) {
        param_->Clear();
        return;
    }
    auto* stringField = dynamic_cast<TStringField*>(field);
    if (stringField && stringField->Transliterate()) {
        // Transliterated strings are cut at 255 characters, or at the buffer's end, and translated
        // in place.
        buffer_[std::min<size_t>(255, buffer_.size() - 1)] = '\0';
        dataSet_->Translate(buffer_.data(), buffer_.data(), false);
    }
    param_->SetData(buffer_.data());
}

// ---- TvxTable ----

TvxTable::TvxTable(TComponent* owner)
    : TTable(owner),
      lookupFields_(std::make_unique<TStringList>()),
      lookupLinks_(std::make_unique<TStringList>()),
      controlType_(std::make_unique<TStringList>()),
      pictureMasks_(std::make_unique<TStringList>()),
      vxFilter_(std::make_unique<TStringList>()),
      query_(std::make_unique<TStringList>()),
      recordFilter_(this),
      tablePictures_(std::make_unique<TStringList>())
{
}

TvxTable::~TvxTable()
{
    lookupTables_.Clear();
    recordFilter_.SetDestroying();
    // Each registered flag is set, so a holder of one can tell the table is gone; after that, the
    // destroy notification runs.
    for (bool* flag : destroyFlags_) *flag = true;
    if (destroyNotification_) destroyNotification_(this);
}

void TvxTable::Publish(TPublisher<TvxTable>& p)
{
    p.Property("LookupFields", &TvxTable::LookupFields, &TvxTable::SetLookupFields);
    p.Property("LookupLinks", &TvxTable::LookupLinks, &TvxTable::SetLookupLinks);
    p.Property("ControlType", &TvxTable::ControlType, &TvxTable::SetControlType);
    p.Property("PictureMasks", &TvxTable::PictureMasks, &TvxTable::SetPictureMasks);
    p.Property("vxFilter", &TvxTable::vxFilter, &TvxTable::SetvxFilter);
    p.Property("SyncSQLByRange", &TvxTable::SyncSQLByRange).Default(false);
    p.Property("NarrowSearch", &TvxTable::NarrowSearch).Default(false);
    p.Property("NarrowSearchUpperChar", &TvxTable::NarrowSearchUpperChar).Default(Word(255));
    p.Property("Query", &TvxTable::Query, &TvxTable::SetQuery);
    p.Property("TableName", &TvxTable::TableName, &TvxTable::SetTableName);
    p.Property("ValidateWithMask", &TvxTable::ValidateWithMask);
    p.Property("OnInvalidValue", &TvxTable::OnInvalidValue);
    p.Property("OnFilter", &TvxTable::OnFilter, &TvxTable::SetOnFilter);
    p.Property("OnFilterEscape", &TvxTable::OnFilterEscape, &TvxTable::SetOnFilterEscape);
    p.Property("OnFilterOptions", &TvxTable::OnFilterOptions, &TvxTable::SetOnFilterOptions)
        .Default(TvxFilterOptions{ofoEnabled, ofoShowHourGlass});
}

void TvxTable::RegisterDestroyFlag(bool* flag) { destroyFlags_.push_back(flag); }

// Removes every registration of that pointer.
void TvxTable::UnregisterDestroyFlag(bool* flag) { std::erase(destroyFlags_, flag); }

// ---- filters ----

std::string TvxTable::FilterText() const
{
    // Lines are trimmed of trailing blanks and tabs, and empty ones are skipped. The first line is
    // left bare and later lines are wrapped. Example: "A>1", "", "B<2 " gives "A>1 AND (B<2)".
    std::string text;
    for (Integer i = 0; i < vxFilter_->Count(); ++i) {
        std::string line = vxFilter_->Strings(i);
        vxTrimRightChars(line, vxCharSet(" \t"));
        if (line.empty()) continue;
        text += text.empty() ? line : " AND (" + line + ")";
    }
    return text;
}

void TvxTable::SetvxFilter(TStrings* value)
{
    vxFilter_->Assign(value);
    // Only an open table applies the new filter right away, and it warns when that fails; a closed
    // table applies it in PrepareCursor.
    if (Active() && !vxApplyTableFilter(FilterText(), this, filterHandle_, false))
        MessageDlg("Fail to set filter", mtWarning, {mbOK}, 0);
}

void TvxTable::SetOnFilter(const TvxTableFilterEvent& value)
{
    onFilter_ = value;
    // The lambda reads onFilter_ at call time, so it always calls the current handler.
    if (value)
        recordFilter_.SetEvent([this](bool& accept) { onFilter_(this, accept); });
    else
        recordFilter_.SetEvent(nullptr);
    // With a cursor the filter is installed now; without one, the handle is dropped and
    // PrepareCursor installs the filter at the next open.
    if (Handle())
        recordFilter_.Install();
    else
        recordFilter_.Remove();
}

void TvxTable::PrepareCursor()
{
    TTable::PrepareCursor();
    preparing_ = true;
    try {
        const std::string text = FilterText();
        // The engine filter is set up only when there is filter text or an event; the callback is
        // installed only for an event.
        if (!text.empty() || onFilter_) {
            vxApplyTableFilter(text, this, filterHandle_, true);
            if (onFilter_) recordFilter_.Install();
        }
    } catch (...) {
        preparing_ = false;
        throw;
    }
    preparing_ = false;
}

// A text filter or a filter event makes the table report that it is not sequenced.
bool TvxTable::IsSequenced() { return TTable::IsSequenced() && !onFilter_ && FilterText().empty(); }

Integer TvxTable::GetNextRecords()
{
    const Integer count = TTable::GetNextRecords();
    recordFilter_.AfterGetNextRecords();
    return count;
}

void TvxTable::DataEvent(TDataEvent event, intptr_t info)
{
    TTable::DataEvent(event, info);
    recordFilter_.AfterDataEvent(event);
}

// ---- query text ----

void TvxTable::SetQuery(TStrings* value)
{
    // The table is closed first. A non-empty query text clears the table name, the index and the
    // master settings, while an empty one leaves them.
    if (Active()) Close();
    if (value->Count() > 0) ClearTableSettings();
    query_->Assign(value);
}

void TvxTable::SetTableName(const std::string& value)
{
    // A non-empty table name drops the query text, so the query text and the table name exclude
    // each other.
    if (!value.empty()) query_->Clear();
    TTable::SetTableName(value);
}

void TvxTable::ClearTableSettings()
{
    // Calls TTable::SetTableName directly, because the override would clear the query text.
    TTable::SetTableName("");
    SetIndexFieldNames("");
    SetMasterSource(nullptr);
    SetMasterFields("");
}

void TvxTable::OpenCursor(bool infoQuery)
{
    if (query_->Count() > 0) {
        // The first word of the first line picks the kind: "query" in any case means QBE, anything
        // else SQL. Example: "SELECT * FROM t" gives SQL. With no query text the kind is left as
        // it was.
        const std::string firstWord = AnsiLowerCase(TextBefore(query_->Strings(0), ' '));
        queryKind_ = firstWord == "query" ? "QBE" : "SQL";
    }
    TTable::OpenCursor(infoQuery);
    paradoxCursor_ = Handle() && IsParadoxTable();
}

TBaseTable* TvxTable::CreateHandle()
{
    // Without a query text, an ordinary table cursor is opened. Otherwise the table settings are
    // cleared and the engine result is passed to Check.
    if (query_->Count() == 0) return TTable::CreateHandle();
    ClearTableSettings();
    TBaseTable* cursor = nullptr;
    Check(ExecuteQuery(cursor));
    return cursor;
}

// The statement holds the database while it lives, as the cursor does.
Word TvxTable::ExecuteQuery(TBaseTable*& cursor)
{
    // The database flag is set before the allocation. On any failure FreeQueryStatement frees the
    // statement and clears the flag; on success the statement lives until CloseCursor. QBE texts
    // run without auxiliary tables and with blanks as zero.
    const bool qbe = queryKind_ == "QBE";
    SetDBFlag(dbfQueryStatement, true);
    Word result = Engine()->QAlloc(DBHandle(), qbe ? qrylangQBE : qrylangSQL, queryStatement_);
    if (result == 0) {
        if (qbe) {
            Engine()->SetProp(queryStatement_, stmtAUXTBLS, 0);
            Engine()->SetProp(queryStatement_, stmtBLANKS, 1);
        }
        result = Engine()->QPrepare(queryStatement_, QueryText());
    }
    if (result == 0) {
        THourGlass hourGlass;
        result = Engine()->QExec(queryStatement_, &cursor);
    }
    if (result != 0) FreeQueryStatement();
    return result;
}

// SQL lines are joined with blanks, query-by-example lines with CR LF.
std::string TvxTable::QueryText() const
{
    // Example: "SELECT *" and "FROM t" as SQL give "SELECT * FROM t".
    const std::string separator = queryKind_ == "QBE" ? "\r\n" : " ";
    std::string text;
    for (Integer i = 0; i < query_->Count(); ++i) text += (i == 0 ? "" : separator) + query_->Strings(i);
    return text;
}

void TvxTable::FreeQueryStatement()
{
    // Works with no statement allocated; the database flag is cleared either way.
    if (queryStatement_) Engine()->QFree(queryStatement_);
    queryStatement_ = nullptr;
    SetDBFlag(dbfQueryStatement, false);
}

void TvxTable::CloseCursor()
{
    lookupTables_.Clear();
    TTable::CloseCursor();
    FreeQueryStatement();
    filterHandle_ = nullptr;
    recordFilter_.CursorClosed();
    // A query-based table is left with no table name after closing.
    if (query_->Count() > 0) TTable::SetTableName("");
}

// A query text has no table definitions to read: its cursor is opened for them.
void TvxTable::InitFieldDefs()
{
    if (query_->Count() == 0 || Handle())
        TTable::InitFieldDefs();
    else
        TDataSet::InitFieldDefs();
}

// ---- posting ----

void TvxTable::DoBeforePost()
{
    TTable::DoBeforePost();
    if (ValidateWithMask) vxValidateRecordMasks(this, OnInvalidValue);
}

void TvxTable::DoOnCalcFields()
{
    vxPruneFieldSettings(this, lookupFields_.get(), lookupLinks_.get(), controlType_.get());
    vxCalcLookupFields(this, lookupFields_.get(), lookupLinks_.get(), &lookupTables_);
    TTable::DoOnCalcFields();
}

// ---- table kind and the table's own pictures ----

bool TvxTable::IsDBaseTable() const { return SameText(ExtractFileExt(TextBefore(TableName(), ';')), ".DBF"); }

bool TvxTable::IsParadoxTable() const
{
    const std::string name = AnsiLowerCase(TableName());
    // Example: "orders.db" counts as Paradox, "orders.dbf" does not, because it ends in 'f'.
    return name.find(".db") != std::string::npos && name.ends_with('b');
}

std::string TvxTable::TableFieldPicture(const std::string& fieldName)
{
    // Pictures exist only for Paradox tables and are read from the table's validity checks.
    if (!IsParadoxTable()) return "";
    LoadTablePictures();
    for (Integer i = 0; i < tablePictures_->Count(); ++i) {
        const std::string line = tablePictures_->Strings(i);
        // Entries are stored as "field<TAB>picture"; the first entry whose name matches exactly,
        // case included, wins.
        if (TextBefore(line, '\t') == fieldName) return line.substr(line.find('\t') + 1);
    }
    return "";
}

void TvxTable::LoadTablePictures()
{
    // The flag is cleared before loading, so the pictures are read at most once per table object,
    // even when the read finds nothing.
    if (!picturesNotLoaded_) return;
    picturesNotLoaded_ = false;
    const bool wasClosed = !Handle();
    // A closed table opens its cursor just for the read and closes it again afterwards.
    if (wasClosed) OpenCursor(true);
    TBaseTable* checks = nullptr;
    if (Engine()->OpenVchkList(DBHandle(), TableName(), checks) == 0) {
        VCHKDesc check{};
        // Each validity-check record is matched to a field by its number.
        while (Engine()->GetNextRecord(checks, 0, reinterpret_cast<Byte*>(&check), nullptr) == 0)
            for (Integer i = 0; i < Fields()->Count(); ++i)
                if (Fields()->Fields(i)->FieldNo() == check.iFldNum)
                    tablePictures_->Add(Fields()->Fields(i)->FieldName() + "\t" + check.szPict);
        Engine()->CloseCursor(checks);
    }
    if (wasClosed) CloseCursor();
}

// ---- indexes ----

void TvxTable::RefreshIndexDefs()
{
    // The index definitions are updated only when the list is empty or its first entry is named
    // after the component plus "Index0"; otherwise the loaded list is reused.
    if (IndexDefs()->Count() == 0 || IndexDefs()->Items(0)->Name == Name() + "Index0") IndexDefs()->Update();
}

void TvxTable::GetIndexFields(const std::string& indexName, std::string& fields)
{
    fields.clear();
    // An empty index name means the index named "PrimaryKey"; names are compared exactly.
    const std::string wanted = indexName.empty() ? "PrimaryKey" : indexName;
    for (Integer i = 0; i < IndexDefs()->Count(); ++i)
        if (IndexDefs()->Items(i)->Name == wanted) {
            fields = IndexDefs()->Items(i)->Fields;
            return;
        }
}

void TvxTable::GetFirstIndexField(std::string& name)
{
    // IndexFieldNames wins; otherwise the fields of the named index are used, and only the part
    // before the first ';' is returned.
    std::string fields = IndexFieldNames();
    if (fields.empty()) {
        RefreshIndexDefs();
        GetIndexFields(IndexName(), fields);
    }
    name = TextBefore(fields, ';');
}

std::string TvxTable::CurrentIndexFields()
{
    std::string fields = IndexFieldNames();
    // When neither the field names nor the named index give fields, the current index fields are
    // joined with ';'.
    if (fields.empty() && !IndexName().empty()) GetIndexFields(IndexName(), fields);
    if (fields.empty())
        for (Integer i = 0; i < IndexFieldCount(); ++i)
            fields += (i == 0 ? "" : ";") + IndexField(i)->FieldName();
    return fields;
}

bool TvxTable::FindIndexForFields(const std::string& fields, bool caseSensitive, std::string& name, bool exact)
{
    const std::string wanted = UpperCase(fields);
    for (Integer i = 0; i < IndexDefs()->Count(); ++i) {
        TIndexDef* def = IndexDefs()->Items(i);
        const std::string own = UpperCase(def->Fields);
        // Matching is by upper-cased prefix, and caseSensitive asks for an index without
        // ixCaseInsensitive. A non-exact match must end at a field boundary. Example: "NAME"
        // matches "NAME;CITY" but not "NAMES".
        if (!own.starts_with(wanted)) continue;
        if (def->Options.Contains(ixCaseInsensitive) == caseSensitive) continue;
        if (exact && own.size() != wanted.size()) continue;
        if (wanted.size() >= own.size() || own[wanted.size()] == ';') {
            name = def->Name;
            return true;
        }
    }
    return false;
}

void TvxTable::IndexNameForFields(const std::string& fields, std::string& name)
{
    name = "?";
    RefreshIndexDefs();
    // The order of attempts is case-insensitive exact, case-sensitive exact, then both again as
    // prefixes. The name stays "?" when none match.
    const std::pair<bool, bool> tries[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const auto& [caseSensitive, exact] : tries)
        if (FindIndexForFields(fields, caseSensitive, name, exact)) return;
}

void TvxTable::IndexNameForFieldsCase(const std::string& fields, bool caseSensitive, std::string& name)
{
    name = "?";
    // An exact match is tried first, then a prefix match.
    if (!FindIndexForFields(fields, caseSensitive, name, true)) FindIndexForFields(fields, caseSensitive, name, false);
}

bool TvxTable::IsCaseInsensitiveIndex()
{
    std::string first;
    GetFirstIndexField(first);
    return !first.empty() && vxFieldsMapToIndex(this, first, false);
}

bool TvxTable::IsDescendingIndex()
{
    // Only a named index can report descending; a field-list index gives false.
    TIndexDef* def = IndexName().empty() ? nullptr : IndexDefs()->Find(IndexName());
    return def && def->Options.Contains(ixDescending);
}

void TvxTable::SelectIndexByName(const std::string& indexName)
{
    RefreshIndexDefs();
    // Names are compared without case; an unknown name leaves the index as it is.
    for (Integer i = 0; i < IndexDefs()->Count(); ++i)
        if (SameText(IndexDefs()->Items(i)->Name, indexName)) {
            vxSwitchIndex(this, IndexDefs()->Items(i));
            return;
        }
}

bool TvxTable::SelectIndexForFields(const std::string& fields)
{
    // Empty fields, or a query-based table, give false without any search.
    if (fields.empty() || query_->Count() > 0) return false;
    RefreshIndexDefs();
    if (!MasterSource()) {
        std::string first;
        GetFirstIndexField(first);
        // Without a master, nothing is switched when the current index already starts with that
        // single field.
        if (!first.empty() && SameText(first, fields)) return true;
    }
    TSearchDepth depth(this);
    std::string name;
    if (!MasterSource() || IgnoreMasterFields)
        IndexNameForFields(fields, name);
    else
        name = IndexNameForMasterLink(fields);
    // "?" means no index fits, and the current index stays.
    if (name == "?") return false;
    if (!IsCurrentIndex(name)) {
        // Under a master, the range keys are cleared before the index changes.
        if (MasterSource()) ClearRangeKeys();
        SelectIndexByName(name);
    }
    return true;
}

// The master-link fields stay in front: as many leading fields of the current index as there are master fields,
// then the first of the fields asked for.
std::string TvxTable::IndexNameForMasterLink(const std::string& fields)
{
    // Example: current "Cust;Date;No", master "Cust" and fields "Amount;Date" search for
    // "Cust;Amount".
    TStringList current;
    vxSplitString(CurrentIndexFields(), ';', &current);
    TStringList master;
    vxSplitString(MasterFields(), ';', &master);
    std::string wanted;
    for (Integer i = 0; i < std::min(master.Count(), current.Count()); ++i) wanted += current.Strings(i) + ";";
    std::string name;
    IndexNameForFields(wanted + TextBefore(fields, ';'), name);
    return name;
}

bool TvxTable::IsCurrentIndex(const std::string& name)
{
    // Field-name indexes are resolved to an index name before the comparison.
    if (IndexFieldNames().empty()) return SameText(name, IndexName());
    std::string current;
    IndexNameForFields(IndexFieldNames(), current);
    return SameText(name, current);
}

bool TvxTable::SelectIndexForSelected(TStrings* selected)
{
    if (selected->Count() == 0) return false;
    // Only the field name before the tab in the first selected line is used.
    return SelectIndexForFields(TextBefore(selected->Strings(0), '\t'));
}

// ---- ranges ----

void TvxTable::SetRangeFromValues(const std::vector<TVarRec>& values, Integer count)
{
    CheckBrowseMode();
    // The count is clamped to the range 0 to values.size(). Example: -1 gives an empty start and 5
    // with 3 values uses 3; the range end is left empty.
    SetRange({values.begin(), values.begin() + std::min<size_t>(size_t(std::max(count, 0)), values.size())}, {});
}

void TvxTable::SetRangeFromTable(TvxTable* other)
{
    // Values are taken from the other table's fields of the same names as this table's index
    // fields, as their edit text.
    if (other == this) return;
    THourGlass hourGlass;
    DisableControls();
    try {
        std::vector<TVarRec> values;
        for (Integer i = 0; i < IndexFieldCount(); ++i)
            values.emplace_back(other->FieldByName(IndexField(i)->FieldName())->EditText());
        SetRange(values, {});
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TvxTable::ClearRangeKeys()
{
    InitKeyBuffer(kiCurRangeStart);
    InitKeyBuffer(kiCurRangeEnd);
}

// A range end counts as set when its key buffer holds any fields.
bool TvxTable::RangeEndSet() const { return KeyBuffer(kiCurRangeEnd)->FieldCount > 0; }

void TvxTable::ResetNarrowSearch()
{
    // The table is reopened only when the international setting asks for it and the database is
    // SQL-based; the selection is saved before the reopen and applied again after it.
    if (!vxIntl()->ReopenSQLOnCancelRange() || !Database() || !Database()->IsSQLBased()) {
        CancelRange();
        return;
    }
    TStringList selected;
    vxGetSelected(this, &selected);
    Close();
    Open();
    vxApplySelected(this, &selected);
}

bool TvxTable::IncrementalFind(const std::string& text, Integer fieldIndex)
{
    TSearchDepth depth(this);
    return vxIncrementalFind(this, text, fieldIndex);
}

// ---- key search ----

std::string vxVarRecText(const TVarRec& value)
{
    // Kinds without a case here become the empty string.
    if (value.IsInteger()) return std::to_string(value.AsInteger());
    if (value.IsBoolean()) return value.AsBoolean() ? "True" : "False";
    if (value.IsFloat()) return FloatToStr(value.AsFloat());
    if (value.IsText()) return value.AsText();
    return "";
}

bool vxFieldsMapToIndex(TbqBDEDataset* dataSet, const std::string& fieldNames, bool caseSensitive)
{
    const std::vector<TField*> fields = dataSet->GetFieldList(fieldNames);
    // A case-insensitive request needs a case-insensitive index, and there may be no more fields
    // than index fields. Each field must be the very index field at its position. Example: "A;B"
    // over the index A, B, C gives true.
    if ((!caseSensitive && !dataSet->CaseInsIndex()) || Integer(fields.size()) > dataSet->IndexFieldCount())
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] != dataSet->IndexField(Integer(i))) return false;
    return true;
}

namespace {

// The current record's leading index fields hold the values (case ignored).
bool IsAlreadyThere(TvxTable* table, const std::vector<TVarRec>& values)
{
    // As many values are compared as given, as lowered text; vxFindKeyValues keeps that count
    // within the index fields.
    for (size_t i = 0; i < values.size(); ++i)
        if (AnsiLowerCase(vxVarRecText(values[i])) != AnsiLowerCase(table->IndexField(Integer(i))->AsString()))
            return false;
    return true;
}

bool FindKeyByRange(TvxTable* table, const std::vector<TVarRec>& values)
{
    // The table stays on the current record when it already matches and there is no range end, or
    // the range is exact.
    if (!table->IsEmpty() && IsAlreadyThere(table, values) && (!table->RangeEndSet() || table->UseExactRange))
        return true;
    // An empty first value cancels a range that is not exact and reports no match.
    if (values.empty() || vxVarRecText(values[0]).empty()) {
        if (!table->UseExactRange) table->CancelRange();
        return false;
    }
    // An exact range uses the values as both start and end; otherwise only the start is set.
    if (table->UseExactRange)
        table->SetRange(values, values);
    else
        table->SetRangeFromValues(values, Integer(values.size()));
    table->First();
    // Success means the first record inside the new range holds the values.
    return IsAlreadyThere(table, values);
}

}  // namespace

bool vxFindKeyValues(TvxTable* table, const std::vector<TVarRec>& values, Integer lastIndex)
{
    if (table->IndexFieldCount() == 0) return false;
    // lastIndex is the zero-based position of the last key used. Example: 1 with a three-field
    // index uses 2 keys, while 3 raises the warning.
    if (lastIndex + 1 > table->IndexFieldCount()) {
        MessageDlg("Table " + table->Name() + ": FindKey has too many lookup values for index " + table->IndexName(),
                   mtWarning, {mbOK}, 0);
        return false;
    }
    TSearchDepth depth(table);
    const std::vector<TVarRec> keys(values.begin(), values.begin() + std::min<size_t>(values.size(), lastIndex + 1));
    // SQL databases with SyncSQLByRange search by setting a range instead of calling FindKey.
    if (table->Database() && table->Database()->IsSQLBased() && table->SyncSQLByRange)
        return FindKeyByRange(table, keys);
    if (table->NarrowSearch) table->CancelRange();
    // FindKey is skipped when the current record already matches.
    return IsAlreadyThere(table, keys) || table->FindKey(keys);
}

bool vxTableLocateValue(TvxTable* table, const std::string& fieldName, const std::string& value, bool caseSensitive,
                        Integer matchType)
{
    TSearchDepth depth(table);
    return vxLocateFieldValue(table, value, fieldName, matchType, caseSensitive);
}
