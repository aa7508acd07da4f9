// The rich-edit window's OLE callback: its reference count, new storage for embedded objects, drop effects, the
// limits of rich text dropped or pasted and the answers it gives the window for the container's part it does not play.
#include "vxcontrols/richtext/vxricholecallback.h"

#include <cstring>

#include "rtl/Format.h"
#include "vcl/Dialogs.h"
#include "vcl/RichTextMarkup.h"

namespace {

const IID IIDRichEditOleCallback = {0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The rich text the data offers; empty when it offers none.
std::string OfferedRichText(IDataObject* data)
{
    static const CLIPFORMAT richTextFormat = CLIPFORMAT(RegisterClipboardFormatA("Rich Text Format"));
    FORMATETC format{richTextFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string rtf;
    if (!data || FAILED(data->GetData(&format, &medium))) return rtf;
    if (medium.tymed == TYMED_HGLOBAL) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal))) {
            rtf.assign(bytes, strnlen(bytes, GlobalSize(medium.hGlobal)));
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return rtf;
}

}  // namespace

void OleCheck(HRESULT result)
{
    if (FAILED(result)) throw EOleSysError(Format("OLE error %.8X", {Cardinal(result)}), result);
}

DWORD vxDragDropEffect(bool drag, DWORD keyState, DWORD effect)
{
    if (drag) return effect;
    const bool ctrl = keyState & MK_CONTROL, shift = keyState & MK_SHIFT;
    const DWORD wanted = ctrl && shift ? DROPEFFECT_LINK : ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return effect & wanted ? wanted : effect;
}

HRESULT TRichEditOleCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IIDRichEditOleCallback)) {
        *object = static_cast<IRichEditOleCallback*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TRichEditOleCallback::AddRef() { return ULONG(InterlockedIncrement(&refCount_)); }

ULONG TRichEditOleCallback::Release()
{
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    return ULONG(count);
}

// A compound file in a memory block that goes with it.
HRESULT TRichEditOleCallback::GetNewStorage(LPSTORAGE* storage)
{
    if (!storage) return E_OUTOFMEMORY;
    *storage = nullptr;
    ILockBytes* bytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return E_OUTOFMEMORY;
    const HRESULT created =
        StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, storage);
    bytes->Release();
    return SUCCEEDED(created) ? S_OK : E_OUTOFMEMORY;
}

HRESULT TRichEditOleCallback::GetInPlaceContext(LPOLEINPLACEFRAME* frame, LPOLEINPLACEUIWINDOW* document,
                                                LPOLEINPLACEFRAMEINFO)
{
    if (frame) *frame = nullptr;
    if (document) *document = nullptr;
    return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::ShowContainerUI(WINBOOL) { return E_NOTIMPL; }

HRESULT TRichEditOleCallback::QueryInsertObject(LPCLSID, LPSTORAGE, LONG) { return S_OK; }

HRESULT TRichEditOleCallback::DeleteObject(LPOLEOBJECT) { return S_OK; }

// Rich text dropped or pasted meets the limits of rich text loaded: beyond them the window does not take it, and
// the user is told when it was really dropped or pasted.
HRESULT TRichEditOleCallback::QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT*, DWORD, WINBOOL really, HGLOBAL)
{
    try {
        CheckRichTextLimits(OfferedRichText(data));
    } catch (const ERichTextRefused& refused) {
        if (really) MessageDlg(refused.Message(), mtError, {mbOK}, 0);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT TRichEditOleCallback::ContextSensitiveHelp(WINBOOL) { return E_NOTIMPL; }

HRESULT TRichEditOleCallback::GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT* data)
{
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::GetDragDropEffect(WINBOOL drag, DWORD keyState, LPDWORD effect)
{
    if (effect) *effect = vxDragDropEffect(drag, keyState, *effect);
    return S_OK;
}

HRESULT TRichEditOleCallback::GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU* menu)
{
    if (menu) *menu = nullptr;
    return S_OK;
}
