// The picture-mask property: unbound it keeps its own mask and auto-fill, bound it reads and writes the dataset's
// PictureMasks line for its field.
#include "vxcontrols/grid/vxdbpicture.h"

#include "classes/TypInfo.h"
#include "vcl/Dialogs.h"
#include "vxdata/Vxcommon.h"

bool TvxDBPicture::Binding(TDataSet*& dataSet, std::string& fieldName) const
{
    // An empty binding_ means the picture is unbound. Otherwise the callback fills in the dataset
    // and field name and decides whether it is bound.
    return binding_ && binding_(dataSet, fieldName);
}

bool TvxDBPicture::BoundValues(std::string& mask, bool& autoFill) const
{
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    if (!Binding(dataSet, fieldName)) return false;
    bool gridFlag = true;
    // gridFlag is filled in but never read. Once bound, this returns true even when the field's
    // line yields an empty mask, and callers then see that empty mask.
    vxGetPictureMask(dataSet, fieldName, true, mask, autoFill, gridFlag);
    return true;
}

std::string TvxDBPicture::PictureMask() const
{
    std::string mask;
    bool autoFill = true;
    // When bound, the field's mask wins, even if it is empty. mask_ is only shown while unbound.
    return BoundValues(mask, autoFill) ? mask : mask_;
}

void TvxDBPicture::SetPictureMask(const std::string& mask)
{
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    const bool bound = Binding(dataSet, fieldName);
    if (bound) {
        std::string tablePicture;
        vxGetTablePicture(dataSet, fieldName, tablePicture);
        // A picture already defined in the table blocks the change: neither mask_ nor the
        // PictureMasks line is touched.
        if (!tablePicture.empty()) {
            MessageDlg(SvxPictureInTable, mtWarning, {mbOK}, 0);
            return;
        }
    }
    // mask_ is updated while bound as well, so the mask survives a later unbinding.
    mask_ = mask;
    if (bound) vxSetPictureMask(dataSet, fieldName, mask, false, false, true, false, false);
}

bool TvxDBPicture::AutoFill() const
{
    std::string mask;
    bool autoFill = true;
    if (!BoundValues(mask, autoFill)) return autoFill_;
    // A bound field with no mask falls back to the property's own flag instead of the auto-fill
    // read from its line.
    return mask.empty() ? autoFill_ : autoFill;
}

void TvxDBPicture::SetAutoFill(bool value)
{
    // The flag is kept locally even when bound, for the same reason mask_ is.
    autoFill_ = value;
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    if (Binding(dataSet, fieldName)) vxSetPictureMask(dataSet, fieldName, "", value, false, false, true, false);
}

bool TvxDBPicture::GetAllowInvalidExit() const
{
    TDataSet* dataSet = nullptr;
    std::string fieldName;
    // While bound this is always false, whatever was stored through SetAllowInvalidExit.
    return !Binding(dataSet, fieldName) && allowInvalidExit_;
}

void TvxDBPicture::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TvxDBPicture*>(source)) {
        // The values are read through the getters, so a bound source passes on its field's mask
        // and auto-fill rather than its private members. allowInvalidExit_ is not copied.
        mask_ = other->PictureMask();
        autoFill_ = other->AutoFill();
        return;
    }
    TPersistent::Assign(source);
}

void TvxDBPicture::HoldBoundValues()
{
    // This reads the values through the bound getters, so it must run while the binding still
    // answers, before the control is unbound.
    mask_ = PictureMask();
    autoFill_ = AutoFill();
    allowInvalidExit_ = false;
}

void TvxDBPicture::Publish(TPublisher<TvxDBPicture>& p)
{
    p.Property("PictureMask", &TvxDBPicture::PictureMask, &TvxDBPicture::SetPictureMask);
    p.Property("AutoFill", &TvxDBPicture::AutoFill, &TvxDBPicture::SetAutoFill).Default(true);
    p.Property("AllowInvalidExit", &TvxDBPicture::GetAllowInvalidExit, &TvxDBPicture::SetAllowInvalidExit)
        .Default(false);
}
