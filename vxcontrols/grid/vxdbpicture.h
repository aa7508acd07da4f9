// TvxDBPicture, the picture-mask property of the masked edits and of the grid's cell editor: its mask and auto-fill,
// kept in the dataset's PictureMasks line while its control is bound to a field.
#pragma once

#include <functional>
#include <string>

#include "rtl/Objects.h"

class TDataSet;

inline constexpr const char* SvxPictureInTable = "Picture mask already defined in Paradox table. ";

class TvxDBPicture : public TPersistent {
    DUN_CLASS(TvxDBPicture, TPersistent)
public:
    // The dataset and field name of the control the picture belongs to; false while it is unbound.
    using TBinding = std::function<bool(TDataSet*& dataSet, std::string& fieldName)>;

    explicit TvxDBPicture(TBinding binding = {}) : binding_(std::move(binding)) {}

    std::string PictureMask() const;
    void SetPictureMask(const std::string& mask);
    bool AutoFill() const;
    void SetAutoFill(bool value);
    bool GetAllowInvalidExit() const;
    void SetAllowInvalidExit(bool value) { allowInvalidExit_ = value; }
    void Assign(TPersistent* source) override;
    // Takes the bound field's mask and auto-fill as its own; an invalid exit is no longer allowed.
    void HoldBoundValues();

    static void Publish(TPublisher<TvxDBPicture>& p);

private:
    bool Binding(TDataSet*& dataSet, std::string& fieldName) const;
    // The mask and auto-fill of the bound field's PictureMasks line; false while unbound.
    bool BoundValues(std::string& mask, bool& autoFill) const;

    TBinding binding_;
    std::string mask_;
    bool autoFill_ = true;
    bool allowInvalidExit_ = false;
};
