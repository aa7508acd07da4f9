// TvxQBE: the library's query-by-example dataset (see TvxQueryFamily). Its lines may hold ~Name variables, which
// are replaced by the values given with SetVariable before the text is run through the engine's statement calls.
#pragma once

#include <vector>

#include "vxdata/Vxquery.h"

class TvxQBE;
using TvxQBEFilterEvent = std::function<void(TvxQBE* qbe, bool& accept)>;

// Statement properties of a query-by-example text.

class TvxQBE : public TvxQueryFamily<TDBDataSet> {
    DUN_CLASS(TvxQBE, TDBDataSet)
public:
    explicit TvxQBE(TComponent* owner);
    static void Publish(TPublisher<TvxQBE>& p);

    TStrings* QBE() const { return qbe_.get(); }
    // An open dataset is closed and opened again.
    void SetQBE(TStrings* value);
    std::string AnswerTable;
    bool AuxiliaryTables = true;
    bool BlankAsZero = true;
    TvxQBEFilterEvent OnFilter() const { return onFilter_; }
    void SetOnFilter(const TvxQBEFilterEvent& value);

    // A variable for ~Name in the lines (name compared without case); a later one of the same name wins.
    void SetVariable(const std::string& name, const std::string& value);
    // The lines with the variables replaced, joined by CR LF.
    std::string SubstitutedText();
    // Runs the text on the database; the last engine result code, and the result cursor when there is one.
    virtual Word ExecuteQBE(TBaseTable*& cursor);

protected:
    std::string FilterRefusedWarning() const override;
    // The text's result cursor; none when the engine refuses the text or the text has no result set.
    TBaseTable* CreateHandle() override;
    // A text without a result set leaves the dataset closed (silently).
    void OpenCursor(bool infoQuery) override;

private:
    std::string SubstituteLine(const std::string& line);
    // Runs the text, asking for a password while rights are missing; false when the engine refused it.
    bool RunWithRights(TBaseTable*& cursor);

    std::unique_ptr<TStringList> qbe_;
    TvxQBEFilterEvent onFilter_;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
    bool noResultSet_ = false;
    bool opening_ = false;
    TBaseTable* openingHandle_ = nullptr;
};

// Form files may place the library's query-by-example dataset.
inline const bool TvxQBERegistered = (RegisterClasses<TvxQBE>(), true);
