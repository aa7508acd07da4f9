// The record view's layout, kept to the dialogs family: the class that builds the form's labels and controls
// from the fields and lays them out in a column or in rows.
#pragma once

#include <string>
#include <vector>

#include "vxcontrols/dialogs/vxrcdvw.h"

// Builds the labels and controls of the record view's form and sizes the form around them.
class TvxRecordViewLayout {
public:
    explicit TvxRecordViewLayout(TvxRecordViewDialog* dialog);
    void Run();

private:
    // A field to show, from a Selected line or the dataset.
    struct TViewField {
        TField* Field = nullptr;  // nullptr: a Selected line naming no field of the dataset
        std::string Label;
        Integer DisplayWidth = 0;
        bool ReadOnly = false;
    };
    enum class TKind { CheckBox, Borrowed, DateTime, RichEdit, Memo, Edit };
    struct TChoice {
        TKind Kind = TKind::Edit;
        TCustomEdit* Borrowed = nullptr;
        std::string Checked, Unchecked;
    };

    void ReadFields();
    bool IsShown(const TViewField& field) const;
    bool Accepts(const TViewField& field);
    Integer TextWidthIn(TFont* font, const std::string& text);
    Integer NaturalWidth(const TViewField& field) const { return zeroWidth_ * (field.DisplayWidth + 1) + 3; }
    TStrings* ControlTypeLines() const;
    TChoice ChooseControl(const TViewField& field) const;
    TCustomEdit* FindNamedControl(TField* field) const;
    bool IsWide(const TChoice& choice) const;
    // Made by the form for the field: neither a check box nor a borrowed control.
    static bool IsStandard(const TChoice& choice);

    TLabel* CreateLabel(const TViewField& field, const TChoice& choice);
    TControl* CreateControl(const TViewField& field, const TChoice& choice, TLabel* label, TPoint at);
    TControl* CreateCheckBox(const TViewField& field, const TChoice& choice);
    TControl* BorrowControl(const TViewField& field, TCustomEdit* control);
    TControl* CreateStandardControl(const TViewField& field, const TChoice& choice, TLabel* label);
    TCustomEdit* NewStandardControl(TKind kind);
    Integer StandardWidth(const TViewField& field, TCustomEdit* control);
    Integer ApplyWidthRules(Integer width) const;

    void VerticalLayout();
    void HorizontalLayout();
    void NewRow(Integer& x, Integer& y, Integer& rowHeight, Integer labelHeight) const;
    // The form's width for content reaching contentRight from the scroll box's left edge.
    void SizeFormWidth(Integer contentRight, Integer minimum);
    void ApplyMenu();
    void SizeFormHeight(Integer y);
    Integer ContentWidth(Integer widest) const;
    void SetHorzRange(Integer range);
    Integer WorkWidth() const { return Integer(work_.right - work_.left); }

    TvxRecordViewDialog* dialog_;
    TvxRecordViewForm* form_;
    TScrollBox* box_;
    TDataSet* dataSet_;
    TvxMargin* margin_;
    std::vector<TViewField> fields_;
    TRect work_{};
    Integer zeroWidth_ = 0;
    Integer zeroHeight_ = 0;
    Integer editColumn_ = 0;
    Integer available_ = 0;
    Integer widestNatural_ = 0;
    Integer widestPlaced_ = 0;
    bool tooTall_ = false;
    bool menuApplied_ = false;
};
