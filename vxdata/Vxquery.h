// The library's query-family datasets (query, stored procedure, query by example) over the framework's engine
// datasets: the per-field setting lists, calculated lookup fields with the lookup tables they open, picture-mask
// checks before posting and the record-filter event of the library's table.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/tables/DBTables.h"
#include "rtl/Strings.h"
#include "vxdata/Vxcommon.h"
#include "vxdata/Vxlookup.h"
#include "vxdata/Vxtable.h"

// What the family adds to its framework dataset Base (TQuery, TStoredProc or TDBDataSet).
template <class Base>
class TvxQueryFamily : public Base, public IvxRecordFiltered, public IvxLookupTables {
public:
    explicit TvxQueryFamily(TComponent* owner);
    ~TvxQueryFamily() override;

    TStrings* ControlType() const { return controlType_.get(); }
    void SetControlType(TStrings* value) { controlType_->Assign(value); }
    TStrings* LookupFields() const { return lookupFields_.get(); }
    void SetLookupFields(TStrings* value) { lookupFields_->Assign(value); }
    TStrings* LookupLinks() const { return lookupLinks_.get(); }
    void SetLookupLinks(TStrings* value) { lookupLinks_->Assign(value); }
    TStrings* PictureMasks() const { return pictureMasks_.get(); }
    void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }
    bool ValidateWithMask = true;
    TvxInvalidValueEvent OnInvalidValue;
    TNotifyEvent OnFilterEscape() const { return recordFilter_.OnFilterEscape; }
    void SetOnFilterEscape(const TNotifyEvent& value) { recordFilter_.OnFilterEscape = value; }
    TvxFilterOptions OnFilterOptions() const { return recordFilter_.Options(); }
    void SetOnFilterOptions(TvxFilterOptions value) { recordFilter_.SetOptions(value); }
    TParam* FilterField(const std::string& fieldName) { return recordFilter_.FilterField(fieldName); }

    TvxRecordFilter& RecordFilter() override { return recordFilter_; }
    TvxLookupTables* LookupTables() override { return &lookupTables_; }
    void DataEvent(TDataEvent event, intptr_t info) override;
    bool IsSequenced() override;

protected:
    // Stores the bound event; on an open dataset installs it, with the warning when the engine refuses it.
    void SetFilterEvent(std::function<void(bool& accept)> event);
    // SetFilterEvent with an event of the dataset's own class.
    template <class Self>
    void SetFilterEvent(const std::function<void(Self* dataSet, bool& accept)>& event)
    {
        if (!event) return SetFilterEvent(std::function<void(bool&)>());
        SetFilterEvent([this, event](bool& accept) { event(static_cast<Self*>(this), accept); });
    }
    virtual std::string FilterRefusedWarning() const;
    void CloseCursor() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoOnCalcFields() override;
    Integer GetNextRecords() override;
    // Whether posts are checked against the picture masks (with ValidateWithMask).
    bool checksMasks_ = true;

private:
    std::unique_ptr<TStringList> controlType_;
    std::unique_ptr<TStringList> lookupFields_;
    std::unique_ptr<TStringList> lookupLinks_;
    std::unique_ptr<TStringList> pictureMasks_;
    TvxRecordFilter recordFilter_;
    TvxLookupTables lookupTables_;
};

extern template class TvxQueryFamily<TQuery>;
extern template class TvxQueryFamily<TStoredProc>;
extern template class TvxQueryFamily<TDBDataSet>;

// Publishes the members the family shares, in their order before OnFilter.
template <class T>
void vxPublishQuerySettings(TPublisher<T>& p)
{
    p.Property("ControlType", &T::ControlType, &T::SetControlType);
    p.Property("LookupFields", &T::LookupFields, &T::SetLookupFields);
    p.Property("LookupLinks", &T::LookupLinks, &T::SetLookupLinks);
    p.Property("PictureMasks", &T::PictureMasks, &T::SetPictureMasks);
}

template <class T>
void vxPublishFilterEvents(TPublisher<T>& p)
{
    p.Property("OnFilter", &T::OnFilter, &T::SetOnFilter);
    p.Property("OnFilterEscape", &T::OnFilterEscape, &T::SetOnFilterEscape);
    p.Property("OnFilterOptions", &T::OnFilterOptions, &T::SetOnFilterOptions)
        .Default(TvxFilterOptions{ofoEnabled, ofoShowHourGlass});
    p.Property("OnInvalidValue", &T::OnInvalidValue);
}

class TvxQuery;
using TvxQueryFilterEvent = std::function<void(TvxQuery* query, bool& accept)>;

class TvxQuery : public TvxQueryFamily<TQuery> {
    DUN_CLASS(TvxQuery, TQuery)
public:
    explicit TvxQuery(TComponent* owner) : TvxQueryFamily<TQuery>(owner) {}
    static void Publish(TPublisher<TvxQuery>& p);

    TvxQueryFilterEvent OnFilter() const { return onFilter_; }
    void SetOnFilter(const TvxQueryFilterEvent& value);

private:
    TvxQueryFilterEvent onFilter_;
};

// Form files may place the library's query.
inline const bool TvxQueryRegistered = (RegisterClasses<TvxQuery>(), true);
