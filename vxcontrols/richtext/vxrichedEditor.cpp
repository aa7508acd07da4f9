// The rich-text control's part of its editor window: the ruler's arithmetic, opening the window over the
// control, and the ruler panel with its indent markers.
#include "vxcontrols/richtext/vxriched.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vxcontrols/richtext/vxrich.h"
#include "vxcontrols/richtext/vxrichedInternal.h"

using vxriched_detail::THourGlass;

// ---- the ruler's arithmetic

double vxRulerUnitPixels(Integer screenPixelsPerInch, TvxMeasurementUnits units)
{
    // Pixels per ruler unit. For inches this is the screen's pixels per inch as it stands; for
    // centimetres that figure is divided by vxCentimetresPerInch.
    return units == muCentimeters ? screenPixelsPerInch / vxCentimetresPerInch : double(screenPixelsPerInch);
}

// Ticks divide an inch into eighths and a centimetre into quarters.
Integer vxRulerSteps(TvxMeasurementUnits units) { return units == muCentimeters ? 4 : 8; }

Integer vxRulerSnap(Integer centre, double unitPixels, Integer steps, Integer maxValue)
{
    // Works in thousandths of a unit, snaps down to a whole step, then converts back to pixels
    // plus one, capped at maxValue unless that is 0. For example, centre 100, 96 pixels per unit,
    // 8 steps: 1041 thousandths, step 125, snapped to 1000, giving 96 + 1 = 97 pixels.
    const Integer thousandths = Integer(std::trunc(centre / unitPixels * 1000));
    const Integer step = 1000 / steps;
    const Integer snapped = thousandths - thousandths % step;
    const Integer pixels = Integer(std::trunc(unitPixels * snapped / 1000 + 1.0));
    return maxValue != 0 ? std::min(pixels, maxValue) : pixels;
}

TvxRulerPlaces vxRulerDrop(TvxRulerMarker dragged, const TvxRulerPlaces& current, const TvxRulerPlaces& snapped)
{
    // Only the dragged marker moves, and the snapped places set its limit. A left marker stays at
    // least vxRulerMinimumGap left of the snapped right marker. A right marker dropped too close
    // is pushed that gap past the furthest-right left marker.
    TvxRulerPlaces places = current;
    const Integer leftLimit = snapped.Right - vxRulerMinimumGap;
    switch (dragged) {
    case rmBody:
        places.Body = std::min(snapped.Body, leftLimit);
        break;
    case rmFirst:
        places.First = std::min(snapped.First, leftLimit);
        break;
    case rmRight: {
        const Integer furthestLeft = std::max(snapped.Body, snapped.First);
        places.Right = furthestLeft > leftLimit ? furthestLeft + vxRulerMinimumGap : snapped.Right;
        break;
    }
    }
    return places;
}

void vxRulerLeftIndents(Integer bodyPixels, Integer firstPixels, Integer screenPixelsPerInch, Integer& startIndent,
                        Integer& offset)
{
    const Integer left = vxRulerPixelsToTwips(bodyPixels, screenPixelsPerInch);
    const Integer first = vxRulerPixelsToTwips(firstPixels, screenPixelsPerInch);
    startIndent = first;
    // With body at 720 twips and first line at 360, the start indent is 360 and the offset is 720
    // + min(720, -360) = 360. vxRulerFollow places the body marker at start plus offset, which is
    // 720 again.
    offset = left + std::min(left, -first);
}

Integer vxRulerRightIndent(Integer textEdge, Integer leftTextMargin, Integer rightLeft, Integer rightHalfWidth,
                           Integer screenPixelsPerInch)
{
    // Converts to twips the distance from the right marker's centre to the text edge, less the
    // control's left text margin and 4 more pixels.
    return vxRulerPixelsToTwips(textEdge - 4 - leftTextMargin - rightLeft + rightHalfWidth, screenPixelsPerInch);
}

TvxRulerPlaces vxRulerFollow(Integer startIndent, Integer rightIndent, Integer offset, Integer screenPixelsPerInch,
                             const TvxRulerLayout& layout)
{
    auto px = [screenPixelsPerInch](Integer twips) { return vxRulerTwipsToPixels(twips, screenPixelsPerInch); };
    TvxRulerPlaces places;
    // The inverse of the drop arithmetic: left markers are centred on their indents from the
    // scale's left edge, and the right marker is placed back from the panel's width.
    places.Body = px(offset) + px(startIndent) + layout.RectLeft - layout.BodyWidth / 2;
    places.Right = layout.Width - px(rightIndent) - layout.RightWidth;
    places.First = px(startIndent) + layout.RectLeft - layout.FirstWidth / 2;
    return places;
}

TvxRulerScale vxRulerScale(double length, double unitPixels, Integer steps, const TRect& rect)
{
    TvxRulerScale scale;
    // Labels go at each whole unit from 1 below the length, with ticks at each fraction below it.
    // With 8 steps and a length of 2.5, labels 1 and 2 are made and the last tick falls at 2.375.
    // The half-unit tick starts one pixel higher and ends two pixels lower than the others.
    for (Integer i = 0; i <= Integer(std::trunc(length)) + 1 && i < length; ++i) {
        if (i > 0) scale.Labels.push_back({i, rect.left + Integer(std::trunc(i * unitPixels))});
        for (Integer j = 1; j < steps; ++j) {
            const double at = i + double(j) / steps;
            if (at >= length) break;
            const bool half = j == steps / 2;
            scale.Ticks.push_back({rect.left + Integer(std::trunc(at * unitPixels)),
                                   rect.top + (half ? 7 : 8), rect.bottom - (half ? 5 : 7)});
        }
    }
    return scale;
}

double vxPrintableInches(const TvxPrinterPage& page, double leftMargin, double rightMargin,
                         TvxMeasurementUnits units)
{
    // Page width in whole twips, 1440 per inch, with the division truncating. Margins in
    // centimetres are converted to inches before they are subtracted.
    const Integer twips = page.Size.x * 1440 / page.PixelsPerInchX;
    const double margins = leftMargin + rightMargin;
    return twips / 1440.0 - (units == muCentimeters ? margins / vxCentimetresPerInch : margins);
}

// ---- the editor window

bool TvxCustomRichEdit::Execute()
{
    // The form is owned by Application but is deleted through ForgetEditor on every exit,
    // including when an exception is thrown. currentEditor_ points at its RichEdit1 only while the
    // window is open.
    THourGlass hourGlass;
    TvxRichEditForm* form = CreateObject<TvxRichEditForm>(Application);
    bool accepted = false;
    try {
        form->Caller = this;
        form->CreateRuler();
        form->CreateSurface();
        currentEditor_ = form->RichEdit1;
        form->PlaceWindow();
        DoCreateDialog(form);
        accepted = form->ShowModal() == mrOk;
        // OK writes the text back; only a cancel raises OnCloseDialog.
        if (accepted)
            form->WriteBack();
        else
            DoCloseDialog(form);
    } catch (...) {
        ForgetEditor(form);
        throw;
    }
    ForgetEditor(form);
    return accepted;
}

// The surface's text goes with its window: emptying the window first would take long on a long text.
void TvxCustomRichEdit::ForgetEditor(TvxRichEditForm* form)
{
    // Cleared before the delete, so currentEditor_ never points into a destroyed form.
    currentEditor_ = nullptr;
    delete form;
}

void TvxCustomRichEdit::DoInitDialog(TForm* form)
{
    if (OnInitDialog) OnInitDialog(form);
}

void TvxCustomRichEdit::DoCloseDialog(TForm* form)
{
    if (OnCloseDialog) OnCloseDialog(form);
}

void TvxCustomRichEdit::DoCreateDialog(TForm* form)
{
    if (OnCreateDialog) OnCreateDialog(form);
}

// ---- the ruler

TvxRulerPanel::TvxRulerPanel(TComponent* owner) : TPanel(owner) {}

void TvxRulerPanel::SetRulerRect(const TRect& rect)
{
    rulerRect_ = rect;
    Invalidate();
}

double TvxRulerPanel::UnitPixels() const
{
    return vxRulerUnitPixels(richEdit_->ScreenPixelsPerInch(), richEdit_->MeasurementUnits());
}

// The left markers' lower limit is the scale's left edge, kept as a limit even where it is 0.
void TvxRulerPanel::CreateMarkers(TComponent* owner)
{
    // Each marker's limits let its centre travel from the scale's left edge to its right edge,
    // which is why half the marker's width is subtracted.
    auto make = [this, owner](const char* bitmapName) {
        auto* marker = new TvxTrackIcon(owner);
        marker->SetParent(this);
        marker->SetBitmapName(bitmapName);
        marker->OnEndDrag = [this](TObject* sender) { MarkerEndDrag(sender); };
        const Integer h = marker->Width() / 2;
        marker->SetMinLimit(rulerRect_.left - h);
        marker->SetMaxValue(rulerRect_.right - h);
        return marker;
    };
    body_ = make("vxRulerUp");
    right_ = make("vxRulerUp");
    first_ = make("vxRulerDown");
    const Integer h = body_->Width() / 2;
    // The body and right markers sit at the scale's bottom, reaching 4 pixels below it. The
    // first-line marker sits at the top, 10 pixels in from the left edge.
    body_->SetBounds(rulerRect_.left - h, rulerRect_.bottom - body_->Height() + 4, body_->Width(), body_->Height());
    right_->SetBounds(rulerRect_.right - right_->Width() / 2, rulerRect_.bottom - right_->Height() + 4,
                      right_->Width(), right_->Height());
    first_->SetBounds(rulerRect_.left - first_->Width() / 2 + 10, rulerRect_.top - 2, first_->Width(),
                      first_->Height());
}

void TvxRulerPanel::SetPrinterWidth()
{
    const TvxPrintMargins* margins = richEdit_->PrintMargins();
    const double inches = vxPrintableInches(richEdit_->PrinterPage(), margins->Left(), margins->Right(),
                                            richEdit_->MeasurementUnits());
    // The panel is 12 pixels wider than the printable width, leaving the 6-pixel border that the
    // scale rectangle keeps on each side. The markers' right limits then follow the new rectangle.
    SetWidth(Integer(std::trunc(richEdit_->ScreenPixelsPerInch() * inches)) + 12);
    SetRulerRect(TRect{6, 4, Width() - 6, Height() - 4});
    for (TvxTrackIcon* marker : {body_, right_, first_})
        if (marker) marker->SetMaxValue(rulerRect_.right - marker->Width() / 2);
}

void TvxRulerPanel::FollowParagraph()
{
    if (!richEdit_ || !body_) return;
    PARAFORMAT2 format{};
    // Without a window handle, the zeroed format places every marker at indent 0.
    if (richEdit_->HandleAllocated()) format = richEdit_->ParagraphFormat();
    const TvxRulerPlaces places =
        vxRulerFollow(format.dxStartIndent, format.dxRightIndent, format.dxOffset, richEdit_->ScreenPixelsPerInch(),
                      {rulerRect_.left, Width(), body_->Width(), right_->Width(), first_->Width()});
    body_->SetLeft(places.Body);
    right_->SetLeft(places.Right);
    first_->SetLeft(places.First);
}

TvxRulerPlaces TvxRulerPanel::MarkerPlaces() const
{
    return {body_->Left(), right_->Left(), first_->Left()};
}

void TvxRulerPanel::MarkerEndDrag(TObject* sender)
{
    const double unitPixels = UnitPixels();
    const Integer steps = vxRulerSteps(richEdit_->MeasurementUnits());
    auto snap = [&](TvxTrackIcon* marker) {
        return vxRulerSnap(marker->Left() + marker->Width() / 2, unitPixels, steps, marker->MaxValue());
    };
    // Any sender other than body_ or right_ is treated as the first-line marker.
    const TvxRulerMarker dragged = sender == body_ ? rmBody : sender == right_ ? rmRight : rmFirst;
    const TvxRulerPlaces places = vxRulerDrop(dragged, MarkerPlaces(), {snap(body_), snap(right_), snap(first_)});
    body_->SetLeft(places.Body);
    right_->SetLeft(places.Right);
    first_->SetLeft(places.First);
    const Integer ppi = richEdit_->ScreenPixelsPerInch();
    if (dragged == rmRight) {
        const Integer w = right_->Width() / 2;
        // With printer-sized editing, the text edge is the right marker's furthest centre;
        // otherwise it is the control's width.
        const Integer edge = richEdit_->EditWidth() == rewPrinterSize ? right_->MaxValue() + w : richEdit_->Width();
        const Integer indent = vxRulerRightIndent(edge, richEdit_->LeftTextMargin(), right_->Left(), w, ppi);
        richEdit_->ApplyParagraphFormat(1 << 3, "", false, 0, indent, 0, 0, nullptr, 0, 0, 0, 0);
    } else {
        Integer startIndent = 0, offset = 0;
        // Positions are measured from each marker's lower limit, so a marker at the scale's left
        // edge means indent 0.
        vxRulerLeftIndents(body_->Left() - body_->MinValue(), first_->Left() - first_->MinValue(), ppi, startIndent,
                           offset);
        richEdit_->ApplyParagraphFormat((1 << 2) | (1 << 4), "", false, offset, 0, startIndent, 0, nullptr, 0, 0, 0,
                                        0);
    }
}

double TvxRulerPanel::ScaleLength()
{
    if (richEdit_->EditWidth() == rewPrinterSize) {
        const TvxPrintMargins* margins = richEdit_->PrintMargins();
        const double inches = vxPrintableInches(richEdit_->PrinterPage(), margins->Left(), margins->Right(),
                                                richEdit_->MeasurementUnits());
        return richEdit_->MeasurementUnits() == muCentimeters ? inches * vxCentimetresPerInch : inches;
    }
    // The control's width less 12 pixels, expressed in ruler units.
    return (richEdit_->Width() - 12) / UnitPixels();
}

void TvxRulerPanel::PaintFrame(TCanvas* canvas)
{
    const TRect& r = rulerRect_;
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(r);
    auto line = [canvas](TColor color, std::initializer_list<TPoint> points) {
        canvas->Pen()->SetColor(color);
        canvas->Polyline(points.begin(), Integer(points.size()));
    };
    // The four polylines draw a sunken two-pixel border: dark on the top and left, light on the
    // bottom and right.
    line(clBtnShadow, {{r.left - 1, r.bottom}, {r.left - 1, r.top}, {r.right + 1, r.top}});
    line(clBlack, {{r.left, r.bottom}, {r.left, r.top + 1}, {r.right + 1, r.top + 1}});
    line(clBtnFace, {{r.left - 1, r.bottom}, {r.right + 1, r.bottom}, {r.right + 1, r.top}});
    line(clBtnHighlight, {{r.left - 1, r.bottom + 1}, {r.right + 2, r.bottom + 1}, {r.right + 2, r.top}});
}

void TvxRulerPanel::Paint()
{
    TPanel::Paint();
    if (!richEdit_) return;
    TCanvas* canvas = Canvas();
    PaintFrame(canvas);
    const TvxRulerScale scale =
        vxRulerScale(ScaleLength(), UnitPixels(), vxRulerSteps(richEdit_->MeasurementUnits()), rulerRect_);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    for (const TvxRulerLabel& label : scale.Labels) {
        const std::string text = std::to_string(label.Number);
        // Each number is centred on its unit's position, 3 pixels below the scale's top.
        canvas->TextOut(label.X - canvas->TextWidth(text) / 2, rulerRect_.top + 3, text);
    }
    canvas->Pen()->SetColor(clBlack);
    for (const TvxRulerTick& tick : scale.Ticks) {
        canvas->MoveTo(tick.X, tick.Top);
        canvas->LineTo(tick.X, tick.Bottom);
    }
}
