// A light push button drawn by the library: a glyph from an image list by index and state, an optional caption
// under it, a flat look that shows its frame only under the mouse, or the system's 3-D push-button face.
#pragma once

#include "rtl/WinApi.h"
#include "vcl/Controls.h"

#include <unknwn.h>

class TImageList;

class TvxSpeedButton : public TGraphicControl, public IUnknown {
    DUN_CLASS(TvxSpeedButton, TGraphicControl)
public:
    explicit TvxSpeedButton(TComponent* owner);
    static void Publish(TPublisher<TvxSpeedButton>& p);

    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    // The navigator's buttons override the pair.
    virtual Integer GetImageIndex() const { return imageIndex_; }
    virtual void SetImageIndex(Integer value);
    TImageList* ImageList() const { return imageList_; }
    void SetImageList(TImageList* value);
    Integer Margin() const { return margin_; }
    void SetMargin(Integer value);
    // The image list holds, from ImageIndex on: normal, disabled, pressed and hot glyphs, as many as NumGlyphs.
    Integer NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(Integer value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool value);
    Integer Spacing() const { return spacing_; }
    void SetSpacing(Integer value);
    // The mouse is over the button.
    bool Hot() const { return hot_; }
    // The left button went down on the button and the mouse is still over it.
    bool Pressed() const { return controlState_.Contains(csLButtonDown) && hot_; }
    // The image drawn for the present state; -1 for none.
    Integer GlyphIndex() const;

    void Dispatch(TMessage& message) override;

    // No reference counting: the owner frees the button.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
    void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;

private:
    // Stores the value and repaints, when it changes.
    template <class T>
    void Change(T& field, T value);
    // Draws the frame and answers the rectangle inside it and the offset of a pressed face.
    TRect DrawFrame(Integer& pressOffset);
    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

    bool flat_ = false;
    Integer imageIndex_ = -1;
    TImageList* imageList_ = nullptr;
    Integer margin_ = -1;
    Integer numGlyphs_ = 1;
    bool showText_ = false;
    Integer spacing_ = 4;
    bool hot_ = false;
};
