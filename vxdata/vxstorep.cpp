/*
 * Publishes the stored procedure's query settings, mask validation and filter events, and keeps
 * and forwards its filter handler.
 */
#include "vxdata/vxstorep.h"

void TvxStoredProc::Publish(TPublisher<TvxStoredProc>& p)
{
    vxPublishQuerySettings(p);
    p.Property("ValidateWithMask", &TvxStoredProc::ValidateWithMask);
    vxPublishFilterEvents(p);
}

void TvxStoredProc::SetOnFilter(const TvxStoredProcFilterEvent& value)
{
    onFilter_ = value;
    SetFilterEvent<TvxStoredProc>(value);
}
