// TvxStoredProc: the library's stored-procedure dataset (see TvxQueryFamily).
#pragma once

#include "vxdata/Vxquery.h"

class TvxStoredProc;
using TvxStoredProcFilterEvent = std::function<void(TvxStoredProc* storedProc, bool& accept)>;

class TvxStoredProc : public TvxQueryFamily<TStoredProc> {
    DUN_CLASS(TvxStoredProc, TStoredProc)
public:
    explicit TvxStoredProc(TComponent* owner) : TvxQueryFamily<TStoredProc>(owner) {}
    static void Publish(TPublisher<TvxStoredProc>& p);

    TvxStoredProcFilterEvent OnFilter() const { return onFilter_; }
    void SetOnFilter(const TvxStoredProcFilterEvent& value);

private:
    TvxStoredProcFilterEvent onFilter_;
};

// Form files may place the library's stored procedure.
inline const bool TvxStoredProcRegistered = (RegisterClasses<TvxStoredProc>(), true);
