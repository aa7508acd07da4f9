// The move of a child window that invalidates only what it uncovers.
#include "vcl/SiblingMove.h"

#include "vcl/Controls.h"

namespace {

// Invalidates the part of the sibling that lies in uncovered (its parent's client coordinates), with its frame only
// where the frame lies in it.
void ExposeSibling(TWinControl* sibling, HRGN uncovered)
{
    // bounds is in the parent's client coordinates, and the two points of the client rectangle are
    // mapped into the same coordinates so that both can be combined with uncovered.
    const TRect bounds = sibling->BoundsRect();
    RECT client;
    GetClientRect(sibling->Handle(), &client);
    MapWindowPoints(sibling->Handle(), sibling->Parent()->Handle(), reinterpret_cast<POINT*>(&client), 2);
    HRGN part = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
    HRGN outsideClient = CreateRectRgnIndirect(&client);
    // part becomes the piece of the sibling's window rectangle that the move uncovered. When they
    // do not meet, nothing is redrawn.
    if (CombineRgn(part, part, uncovered, RGN_AND) != NULLREGION) {
        // The difference is written into outsideClient, so part stays whole. What is left is the
        // uncovered part of the frame, and RDW_FRAME is added only when that is not empty.
        const bool frameUncovered = CombineRgn(outsideClient, part, outsideClient, RGN_DIFF) != NULLREGION;
        // RedrawWindow takes the region in the sibling's client coordinates. For example, with the
        // client origin at (10,20) in the parent, an uncovered piece (12,25)-(30,40) becomes
        // (2,5)-(20,20).
        OffsetRgn(part, -client.left, -client.top);
        RedrawWindow(sibling->Handle(), nullptr, part,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | (frameUncovered ? RDW_FRAME : 0));
    }
    // Both regions are deleted on every path, including when nothing was redrawn.
    DeleteObject(outsideClient);
    DeleteObject(part);
}

bool Overlap(const TRect& a, const TRect& b)
{
    // Edges are half-open: rectangles that only touch (a.right == b.left) do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void MoveOverSiblings(TWinControl* control, Integer left, Integer top)
{
    if (left == control->Left() && top == control->Top()) return;
    TWinControl* parent = control->Parent();
    // Without a parent, a window or a visible window, there is nothing on screen to expose, so the
    // plain move is enough.
    if (!parent || !control->HandleAllocated() || !IsWindowVisible(control->Handle())) {
        control->SetBounds(left, top, control->Width(), control->Height());
        return;
    }
    const TRect before = control->BoundsRect();
    // SWP_NOREDRAW keeps the system from invalidating anything; what needs repainting is
    // invalidated by hand below.
    SetWindowPos(control->Handle(), nullptr, left, top, control->Width(), control->Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // The window is in place already: the control's own move finds nothing to change.
    control->SetBounds(left, top, control->Width(), control->Height());
    const TRect after = control->BoundsRect();
    // uncovered is the old rectangle minus the new one. For example, a 100x50 control moved from
    // (0,0) to (10,0) uncovers only (0,0)-(10,50).
    HRGN uncovered = CreateRectRgn(before.left, before.top, before.right, before.bottom);
    HRGN covered = CreateRectRgn(after.left, after.top, after.right, after.bottom);
    if (CombineRgn(uncovered, uncovered, covered, RGN_DIFF) != NULLREGION) {
        // RDW_NOCHILDREN has the parent repaint only its own pixels; its windowed children are
        // handled one by one in the loop.
        RedrawWindow(parent->Handle(), nullptr, uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
        for (Integer i = 0; i < parent->ControlCount(); ++i) {
            // Only controls with a window of their own can be invalidated here.
            auto* sibling = dynamic_cast<TWinControl*>(parent->Controls(i));
            if (sibling && sibling != control && sibling->HandleAllocated() && sibling->Visible() &&
                Overlap(sibling->BoundsRect(), before))
                ExposeSibling(sibling, uncovered);
        }
    }
    DeleteObject(covered);
    DeleteObject(uncovered);
    // With SWP_NOREDRAW the moved control was not painted at its new place, so it is redrawn
    // whole, frame and children included.
    RedrawWindow(control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
