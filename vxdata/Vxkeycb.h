// The index chooser and the incremental search edit that the lookup and search dialogs place above their grid.
// TvxKeyCombo lists the dataset's indexes by the labels of their first fields and makes the picked one current;
// TvxIncrementalSearch moves the dataset to the first record matching what was typed, a moment after the user stops
// typing, optionally completing the text with the rest of the found value.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "db/DataLinks.h"
#include "vcl/StdCtrls.h"

class TDataSet;
class TDataSource;
class TField;
class TIndexDef;
class TIndexDefs;
class TTimer;
class TvxKeyCombo;
class TvxIncrementalSearch;

using TvxAfterSearchEvent = std::function<void(TvxIncrementalSearch* sender, bool matchFound)>;

class TvxKeyDataLink : public TDataLink {
    DUN_CLASS(TvxKeyDataLink, TDataLink)
public:
    explicit TvxKeyDataLink(TvxKeyCombo* combo) : combo_(combo) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;

private:
    TvxKeyCombo* combo_;
};

class TvxKeyCombo : public TCustomComboBox {
    DUN_CLASS(TvxKeyCombo, TCustomComboBox)
public:
    explicit TvxKeyCombo(TComponent* owner);
    ~TvxKeyCombo() override;
    static void Publish(TPublisher<TvxKeyCombo>& p);

    TDataSource* DataSource() const;
    // Refused with a warning when the dataset has no index information.
    void SetDataSource(TDataSource* value);
    bool ShowAllIndexes() const { return showAllIndexes_; }
    void SetShowAllIndexes(bool value);
    const std::string& PrimaryKeyName() const { return primaryKeyName_; }
    void SetPrimaryKeyName(const std::string& value) { primaryKeyName_ = value; }
    // The item text of an index without a name.
    std::string GetPrimaryKeyName() const;

    // Rebuilds the list. With a grid, an index is listed when its first field has a line in the grid's Selected
    // list, instead of when the field is visible.
    void BuildList(TObject* grid = nullptr);
    // Selects the item of the dataset's current index without rebuilding the list.
    virtual void SyncWithIndex();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Change() override;

private:
    TDataSet* DataSet() const;
    // The item of an index: its first field's label, " - Desc" for a descending index; empty when the first field
    // is not a field of the dataset.
    std::string IndexLabel(TDataSet* dataSet, const TIndexDef* index) const;
    bool IsListedField(TField* field, TObject* grid) const;
    // Some item is no longer the label of a field of the dataset.
    bool ItemsOutdated(TDataSet* dataSet) const;
    void ListFields(TDataSet* dataSet);
    void ListIndexes(TDataSet* dataSet, TIndexDefs* defs, TObject* grid, bool rebuild);
    void SelectItem(const std::string& text);
    // False when the pick was refused.
    bool ApplyIndex(TDataSet* dataSet, const std::string& text);
    void ApplyIndexByLabel(TDataSet* dataSet, TIndexDefs* defs, const std::string& text);
    void ApplyFieldOrder(TDataSet* dataSet, const std::string& text);

    std::unique_ptr<TvxKeyDataLink> dataLink_;
    bool showAllIndexes_ = false;
    std::string primaryKeyName_;
    bool updateOnly_ = false;
};

class TvxIncrementalSearch : public TCustomEdit {
    DUN_CLASS(TvxIncrementalSearch, TCustomEdit)
public:
    explicit TvxIncrementalSearch(TComponent* owner);
    ~TvxIncrementalSearch() override;
    static void Publish(TPublisher<TvxIncrementalSearch>& p);

    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* value) { dataLink_->SetDataSource(value); }
    const std::string& SearchField() const { return searchField_; }
    void SetSearchField(const std::string& value) { searchField_ = value; }
    bool ShowMatchText() const { return showMatchText_; }
    void SetShowMatchText(bool value) { showMatchText_ = value; }
    const std::string& PictureMask() const { return pictureMask_; }
    void SetPictureMask(const std::string& value) { pictureMask_ = value; }
    bool PictureMaskAutoFill() const { return pictureMaskAutoFill_; }
    void SetPictureMaskAutoFill(bool value) { pictureMaskAutoFill_ = value; }
    bool PictureMaskFromField() const { return pictureMaskFromField_; }
    void SetPictureMaskFromField(bool value) { pictureMaskFromField_ = value; }

    // Empties the text and forgets the last search.
    void Clear();
    // Runs the search that waits for the timer at once; evenWhenIdle also when none waits (for a changed text).
    void RunPendingSearch(bool evenWhenIdle);

    TvxAfterSearchEvent OnAfterSearch;

protected:
    void KeyUp(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;

private:
    TDataSet* DataSet() const { return dataLink_->DataSet(); }
    // Starts (or restarts) the wait before the search; warns instead without a data source or dataset.
    void StartTimer();
    void TimerFired(TObject* sender);
    void Search();
    // Searches a table component; the field whose value completes the text is left in fieldName.
    bool SearchTable(TDataSet* dataSet, const std::string& text, std::string& fieldName);
    bool SearchOther(TDataSet* dataSet, const std::string& text, const std::string& indexField, bool caseInsensitive);
    bool LocateQuery(TDataSet* dataSet, const std::string& text, const std::string& fieldName);
    void ShowMatch(TDataSet* dataSet, const std::string& typed, const std::string& fieldName);
    // The field whose picture mask filters the keys.
    std::string MaskFieldName(TDataSet* dataSet) const;

    std::unique_ptr<TDataLink> dataLink_;
    TTimer* timer_;
    Integer searchDelay_ = 333;
    std::string lastText_;
    std::string searchField_;
    bool showMatchText_ = false;
    std::string pictureMask_;
    bool pictureMaskAutoFill_ = true;
    bool pictureMaskFromField_ = false;
};
