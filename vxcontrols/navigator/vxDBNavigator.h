// The record navigator: a borderless panel of separate buttons, one TvxNavButton per action (dataset moves and
// edits, page moves, a saved bookmark, the library's dialogs), kept in order by the TvxNavButtons list, laid out in
// rows or columns, enabled by the state of the dataset behind its DataSource.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DBTypes.h"
#include "db/DataLinks.h"
#include "vcl/ExtCtrls.h"
#include "vxdata/vxDialog.h"
#include "vxdata/vxSpeedButton.h"

class TDataSet;
class TDataSource;
class TImageList;
class TTimer;
class TvxDBNavigator;
class TvxNavButtons;

enum TvxNavButtonStyle {
    nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel, nbsRefresh,
    nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark, nbsFilterDialog, nbsRecordViewDialog,
    nbsLocateDialog, nbsSearchDialog, nbsCustom
};
DUN_ENUM(TvxNavButtonStyle, "nbsFirst", "nbsPrior", "nbsNext", "nbsLast", "nbsInsert", "nbsDelete", "nbsEdit",
         "nbsPost", "nbsCancel", "nbsRefresh", "nbsPriorPage", "nbsNextPage", "nbsSaveBookmark",
         "nbsRestoreBookmark", "nbsFilterDialog", "nbsRecordViewDialog", "nbsLocateDialog", "nbsSearchDialog",
         "nbsCustom");
using TvxNavButtonStyles = Set<TvxNavButtonStyle>;
// The dialog styles nbsFilterDialog..nbsSearchDialog.
using TvxNavButtonDlgStyle = TvxNavButtonStyle;

enum TvxUpdateCause { ucDataSetChanged, ucEditingChanged, ucActiveChanged, ucRefresh };
enum TvxNavLayout { nlHorizontal, nlVertical };
DUN_ENUM(TvxNavLayout, "nlHorizontal", "nlVertical");
enum TvxNavAutoSizeStyle { asSizeNavigator, asSizeNavButtons, asNone };
DUN_ENUM(TvxNavAutoSizeStyle, "asSizeNavigator", "asSizeNavButtons", "asNone");
enum TvxNavOption { noConfirmDelete };
DUN_ENUM(TvxNavOption, "noConfirmDelete");
using TvxNavOptions = Set<TvxNavOption>;

using TvxCustomDialogEvent = std::function<void(TObject* sender, TvxCustomDialog* dialog)>;
using TvxUpdateStateEvent =
    std::function<void(TObject* sender, TvxDBNavigator* navigator, class TvxNavButton* button, TvxUpdateCause cause)>;

// The style name without "nbs" ("First", "RecordViewDialog").
std::string vxNavStyleName(TvxNavButtonStyle style);
// The dialog style of a dialog class name ("TvxFilterDialog" gives nbsFilterDialog); -1 for none.
Integer vxDialogStyleOf(const std::string& className);
// The registered class "Tvx" + style name; raises EClassNotFound when none is registered.
TClass vxDialogClassOf(TvxNavButtonDlgStyle style);
// A search dialog gets the source's dataset as SearchTable, any other dialog the source as DataSource, each only
// when the dialog publishes such an object property.
void vxSetDialogDataSource(TvxCustomDialog* dialog, TDataSource* dataSource);
// The library-wide image list of the default glyphs: style s at 2s (enabled) and 2s + 1 (disabled), loaded from
// the bitmap resources "VX_DBN_<STYLE>_ENABLED" and "_DISABLED" when first asked for.
TImageList* vxNavDefaultImages();

class TvxNavButton : public TvxSpeedButton {
    DUN_CLASS(TvxNavButton, TvxSpeedButton)
public:
    explicit TvxNavButton(TComponent* owner);
    ~TvxNavButton() override;
    static void Publish(TPublisher<TvxNavButton>& p);

    TvxCustomDialog* Dialog() const { return dialog_; }
    virtual void SetDialog(TvxCustomDialog* value);
    Integer Index() { return RetrieveIndex(); }
    virtual void SetIndex(Integer value);
    bool LineBreak() const { return lineBreak_; }
    virtual void SetLineBreak(bool value);
    TvxNavButtonStyle Style() const { return style_; }
    virtual void SetStyle(TvxNavButtonStyle value);
    // -1 while the button shows its default glyph (so the index is not stored).
    Integer ImageIndex() const { return defaultGlyph_ ? -1 : GetImageIndex(); }
    void SetImageIndex(Integer value) override;

    virtual Integer RetrieveIndex();
    virtual TvxNavButtons* GetButtons();
    virtual TvxDBNavigator* GetNavigator();
    // The current hint, else the navigator hint named after the style; page hints carry MoveBy for the first %d.
    virtual std::string GetDefaultHint();
    // The text the hint is made from: the current hint when it is not the one made from the template, the
    // navigator hint when the hint is empty.
    void KeepHintTemplate();
    // The template, with the navigator's MoveBy in place of its first "%d" for the page buttons.
    std::string FormattedHint();
    virtual void StopRepeat();
    virtual void StartRepeat();
    virtual void SetDefaultGlyph();
    virtual void UpdateState(TvxUpdateCause cause);
    virtual bool FitsInNavigator();
    // The dialog of a dialog-style button: Dialog, else one found among the container's components, else created.
    TvxCustomDialog* GetDialog();

    void Click() override;
    void Dispatch(TMessage& message) override;
    void SetParent(TWinControl* parent) override;

    TvxCustomDialogEvent OnAfterCreateDialog;
    TNotifyEvent OnRowChanged;
    TvxUpdateStateEvent OnUpdateState;

protected:
    friend class TvxNavButtons;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
    void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
    virtual void RepeatTimer();

private:
    void RunAction(TDataSet* dataSet, TvxDBNavigator* navigator);
    bool IsEnabledFor(TvxDBNavigator* navigator, TDataSet* dataSet);
    bool IsLoading() const { return ComponentState().Contains(csLoading); }

    TvxCustomDialog* dialog_ = nullptr;
    bool lineBreak_ = false;
    TvxNavButtonStyle style_ = nbsFirst;
    bool defaultGlyph_ = false;
    std::string hintTemplate_;
    TvxNavButtons* buttons_ = nullptr;
    TTimer* timer_ = nullptr;
};

class TvxNavButtons : public TPersistent {
    DUN_CLASS(TvxNavButtons, TPersistent)
public:
    explicit TvxNavButtons(TvxDBNavigator* navigator) : navigator_(navigator) {}

    virtual void ButtonInserted(TvxNavButton*) {}
    virtual void ButtonRemoved(TvxNavButton*) {}
    virtual void BeginUpdate() { ++lock_; }
    virtual void EndUpdate() { --lock_; }
    bool Locked() const { return lock_ > 0; }
    virtual TvxNavButton* BottomButton();
    // The other visible button under the point; nullptr beyond the last button; else the button itself.
    virtual TvxNavButton* ButtonAt(TvxNavButton* button, Integer x, Integer y);
    virtual bool IsHidden(TvxNavButton* button);
    virtual TvxNavButton* RightButton();
    virtual void ShowStyleButton(TvxNavButtonStyle style);
    virtual void HideStyleButton(TvxNavButtonStyle style);
    virtual Integer Count();
    virtual TvxNavButton* Buttons(Integer index);
    virtual TvxDBNavigator* GetNavigator() { return navigator_; }
    virtual TvxNavButton* VisibleButtons(Integer index);
    virtual Integer VisibleCount();
    virtual TvxNavButton* AddButton(TvxNavButtonStyle style, TvxCustomDialog* dialog);
    virtual void AddDialogButtons();
    virtual void Clear();
    virtual void AddDefaultButtons();
    virtual void Relayout();
    virtual void Arrange();
    virtual void UpdateButtons(TvxUpdateCause cause);
    void GrowToLastButton();

private:
    std::vector<TvxNavButton*> Visible();

    TvxDBNavigator* navigator_;
    Integer lock_ = 0;
};

class TvxNavRepeatInterval : public TPersistent {
    DUN_CLASS(TvxNavRepeatInterval, TPersistent)
public:
    Integer InitialDelay() const { return initialDelay_; }
    void SetInitialDelay(Integer value) { initialDelay_ = value; }
    Integer Interval() const { return interval_; }
    void SetInterval(Integer value) { interval_ = value; }
    void Assign(TPersistent* source) override;
    static void Publish(TPublisher<TvxNavRepeatInterval>& p);

private:
    Integer initialDelay_ = 500;
    Integer interval_ = 100;
};

class TvxNavDataLink : public TDataLink {
    DUN_CLASS(TvxNavDataLink, TDataLink)
public:
    explicit TvxNavDataLink(TvxDBNavigator* navigator) : navigator_(navigator) {}

protected:
    void DataSetChanged() override;
    void EditingChanged() override;
    void ActiveChanged() override;

private:
    TvxDBNavigator* navigator_;
};

class TvxDBNavigator : public TCustomPanel {
    DUN_CLASS(TvxDBNavigator, TCustomPanel)
public:
    explicit TvxDBNavigator(TComponent* owner);
    ~TvxDBNavigator() override;
    static void Publish(TPublisher<TvxDBNavigator>& p);

    TDataSource* DataSource() const { return link_->DataSource(); }
    virtual void SetDataSource(TDataSource* value);
    TvxNavLayout Layout() const { return layout_; }
    virtual void SetLayout(TvxNavLayout value);
    TvxNavAutoSizeStyle AutosizeStyle() const { return autosizeStyle_; }
    virtual void SetAutosizeStyle(TvxNavAutoSizeStyle value);
    bool Flat() const { return flat_; }
    virtual void SetFlat(bool value);
    TImageList* ImageList() const { return imageList_; }
    virtual void SetImageList(TImageList* value);
    Integer MoveBy() const { return moveBy_; }
    virtual void SetMoveBy(Integer value);
    TvxNavOptions Options() const { return options_; }
    virtual void SetOptions(TvxNavOptions value) { options_ = value; }
    TvxNavRepeatInterval* RepeatInterval() const { return repeatInterval_.get(); }
    void SetRepeatInterval(TvxNavRepeatInterval* value) { repeatInterval_->Assign(value); }
    bool GetShowHint() const { return ShowHint(); }
    virtual void SetShowHint(bool value);
    TvxNavButtons* Buttons() const { return buttons_.get(); }

    virtual void CheckControl(TControl* control, bool inserting);
    virtual void DataSetChanged();
    virtual void EditingChanged();
    virtual void ActiveChanged();
    virtual TvxNavButtonStyles GetDataButtonStyles();
    virtual void SetDataButtonStyles(TvxNavButtonStyles styles);
    virtual Integer BevelWidth();
    virtual Integer TotalButtonWidth();
    // The data source's dataset; raises EInvalidOperation when missing and asked to.
    virtual TDataSet* GetDataSet(bool raiseIfMissing);
    virtual void AutoSize();
    virtual void SetDataSourceOf(TComponent* component, bool force);
    // The stored bookmark of the dataset (empty: none valid); with renew a fresh one of its current record
    // replaces it.
    TBookmark GetBookmark(TDataSet* dataSet, bool renew);
    void RemoveBookmarks(TDataSet* dataSet);
    // Every button gets the control's width (vertical layout) or height (horizontal).
    void MatchButtonSizes(TControl* control);
    bool LinkActive() const { return link_->Active(); }
    bool LinkEditing() const { return link_->Editing(); }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    void Dispatch(TMessage& message) override;

protected:
    void AlignControls() override;
    void ChildBoundsChanged(TControl* child) override;
    void CreateWnd() override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct TvxNavBookmark {
        TDataSet* DataSet;
        TBookmark Bookmark;
    };
    void AlignButton(TControl* control);
    void FirstPaint();
    void EnabledChanged();
    void SizeButtonsToPanel();
    std::vector<TvxNavButton*> AllButtons();

    std::unique_ptr<TvxNavDataLink> link_;
    std::unique_ptr<TvxNavButtons> buttons_;
    std::unique_ptr<TvxNavRepeatInterval> repeatInterval_;
    std::vector<TvxNavBookmark> bookmarks_;
    TvxNavLayout layout_ = nlHorizontal;
    TvxNavAutoSizeStyle autosizeStyle_ = asSizeNavigator;
    bool flat_ = true;
    TImageList* imageList_ = nullptr;
    Integer moveBy_ = 10;
    TvxNavOptions options_{noConfirmDelete};
    bool creatingButtons_ = false;
    bool aligning_ = false;
};
