/*
 * Adds the family's behaviour around each Base hook by calling the Base version and then the
 * library's helpers. The record filter is kept in step with opens, closes, record fetches and data
 * events, and the lookup tables are cleared on close. Calculated lookup fields are filled before
 * the Base calculations, and picture masks are checked before a post. The template is instantiated
 * for the three framework datasets.
 */
#include "vxdata/Vxquery.h"

#include "vcl/Dialogs.h"
#include "vxdata/vxfilter.h"

template <class Base>
TvxQueryFamily<Base>::TvxQueryFamily(TComponent* owner)
    : Base(owner),
      controlType_(std::make_unique<TStringList>()),
      lookupFields_(std::make_unique<TStringList>()),
      lookupLinks_(std::make_unique<TStringList>()),
      pictureMasks_(std::make_unique<TStringList>()),
      recordFilter_(this)
{
}

template <class Base>
TvxQueryFamily<Base>::~TvxQueryFamily()
{
    // Lookup tables are cleared, and the filter is marked as being destroyed, so Accepts passes
    // every record during teardown.
    lookupTables_.Clear();
    recordFilter_.SetDestroying();
}

template <class Base>
std::string TvxQueryFamily<Base>::FilterRefusedWarning() const
{
    return "Local filtering is not supported on a Live-Query which contains a Where clause in the SQL string. To "
           "perform a local filter on this query, you will need to set its RequestLive property to False.";
}

template <class Base>
void TvxQueryFamily<Base>::SetFilterEvent(std::function<void(bool& accept)> event)
{
    // The event is stored before anything else; a null event uninstalls the filter and stops
    // there.
    recordFilter_.SetEvent(std::move(event));
    if (!recordFilter_.Assigned()) {
        recordFilter_.Remove();
        return;
    }
    // Only an open dataset installs the filter now; the warning appears when the install fails or
    // leaves no filter handle. A closed dataset gets the filter in DoAfterOpen.
    if (this->Active() && (!recordFilter_.Install() || !recordFilter_.Handle()))
        MessageDlg(FilterRefusedWarning(), mtWarning, {mbOK}, 0);
}

template <class Base>
void TvxQueryFamily<Base>::DoAfterOpen()
{
    Base::DoAfterOpen();
    // Reinstalled on every open, because CloseCursor tells the filter its cursor is gone.
    if (recordFilter_.Assigned()) recordFilter_.Install();
}

template <class Base>
void TvxQueryFamily<Base>::CloseCursor()
{
    // Lookup tables are cleared before the Base close, and the filter is told only after the
    // cursor is closed.
    lookupTables_.Clear();
    Base::CloseCursor();
    recordFilter_.CursorClosed();
}

template <class Base>
void TvxQueryFamily<Base>::DoBeforePost()
{
    Base::DoBeforePost();
    // Masks are checked only when both the family flag and ValidateWithMask are true; TvxQBE turns
    // the flag off.
    if (checksMasks_ && ValidateWithMask) vxValidateRecordMasks(this, OnInvalidValue);
}

template <class Base>
void TvxQueryFamily<Base>::DoOnCalcFields()
{
    // Stale entries are pruned before the lookup values are calculated, and the user's
    // OnCalcFields runs last, so it sees the lookup results.
    vxPruneFieldSettings(this, lookupFields_.get(), lookupLinks_.get(), controlType_.get());
    vxCalcLookupFields(this, lookupFields_.get(), lookupLinks_.get(), &lookupTables_);
    Base::DoOnCalcFields();
}

template <class Base>
Integer TvxQueryFamily<Base>::GetNextRecords()
{
    const Integer count = Base::GetNextRecords();
    recordFilter_.AfterGetNextRecords();
    return count;
}

template <class Base>
void TvxQueryFamily<Base>::DataEvent(TDataEvent event, intptr_t info)
{
    Base::DataEvent(event, info);
    recordFilter_.AfterDataEvent(event);
}

template <class Base>
bool TvxQueryFamily<Base>::IsSequenced()
{
    // Any assigned filter event makes the dataset report that it is not sequenced.
    return Base::IsSequenced() && !recordFilter_.Assigned();
}

template class TvxQueryFamily<TQuery>;
template class TvxQueryFamily<TStoredProc>;
template class TvxQueryFamily<TDBDataSet>;

// ---- TvxQuery ----

void TvxQuery::Publish(TPublisher<TvxQuery>& p)
{
    vxPublishQuerySettings(p);
    p.Property("ValidateWithMask", &TvxQuery::ValidateWithMask);
    vxPublishFilterEvents(p);
}

void TvxQuery::SetOnFilter(const TvxQueryFilterEvent& value)
{
    onFilter_ = value;
    SetFilterEvent<TvxQuery>(value);
}
