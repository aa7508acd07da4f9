// What controls that paint themselves put on their canvas, recorded: any control's paint, a lookup combo's face and
// the copy a grid draws one of its rows with.
#pragma once

#include <vector>

#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/vxdblook.h"

// What the control paints on the canvas when it handles WM_PAINT on its window's DC.
inline std::vector<TCanvasDrawing> RecordPaint(TWinControl* control, TCanvas* canvas)
{
    TCanvasRecorder recorder;
    canvas->SetListener(&recorder);
    HDC dc = GetDC(control->Handle());
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    ReleaseDC(control->Handle(), dc);
    canvas->SetListener(nullptr);
    return recorder.Drawings;
}

inline std::vector<TCanvasDrawing> PaintFace(TvxDBCustomLookupCombo* combo)
{
    return RecordPaint(combo, combo->PaintCanvas());
}

inline std::vector<TCanvasDrawing> PaintCopy(TvxDBCustomLookupCombo* combo)
{
    combo->SetControlState(combo->ControlState() + TControlState{csPaintCopy});
    std::vector<TCanvasDrawing> drawn = PaintFace(combo);
    combo->SetControlState(combo->ControlState() - TControlState{csPaintCopy});
    return drawn;
}
