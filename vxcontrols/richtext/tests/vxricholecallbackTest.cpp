// Embedded objects of the rich-text control: the callback's answers and drop effects, and under Wine the
// window's OLE interface, an inserted static picture, its items in the context menu and its verbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "rtl/tests/UsSettings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/OleStartup.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/richtext/vxriched.h"
#include "vxcontrols/richtext/vxricholecallback.h"

namespace {

// Cases for GetDragDropEffect. When everything is allowed, Control with Shift gives link, Control
// alone gives copy, and no key or Shift gives move. When the keys ask for an effect that is not
// allowed, the effect is left as it was. While Drag is true, the allowed set is returned whole.
TEST(RichOleCallback, DropEffectsFollowTheKeysWhenTheSourceAllowsThem)
{
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    struct Case {
        bool Drag;
        DWORD Keys, Allowed, Expected;
    } cases[] = {
        {false, MK_CONTROL | MK_SHIFT, all, DROPEFFECT_LINK},
        {false, MK_CONTROL, all, DROPEFFECT_COPY},
        {false, 0, all, DROPEFFECT_MOVE},
        {false, MK_SHIFT, all, DROPEFFECT_MOVE},
        {false, MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE},  // copy not allowed: left as it is
        {false, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {true, MK_CONTROL, all, all},
    };
    // The callback is a COM object. It is held with AddRef and let go with Release, not deleted
    // directly.
    auto* callback = new TRichEditOleCallback(nullptr);
    callback->AddRef();
    for (const Case& c : cases) {
        // The effect is passed in and out: it starts as the set the source allows, and the
        // callback may narrow it to one effect.
        DWORD effect = c.Allowed;
        EXPECT_EQ(callback->GetDragDropEffect(c.Drag, c.Keys, &effect), S_OK);
        EXPECT_EQ(effect, c.Expected) << c.Drag << " " << c.Keys << " " << c.Allowed;
    }
    callback->Release();
}

TEST(RichOleCallback, GivesStorageAndDeclinesTheContainersOwnInterface)
{
    // Creating storage needs OLE running, so the application is initialized when OLE has not yet
    // been started.
    if (!OleStarted()) Application->Initialize();
    auto* callback = new TRichEditOleCallback(nullptr);
    callback->AddRef();
    IStorage* storage = nullptr;
    ASSERT_EQ(callback->GetNewStorage(&storage), S_OK);
    ASSERT_TRUE(storage);
    IStream* stream = nullptr;
    // Creating a stream inside the new storage shows that it can be written to.
    EXPECT_EQ(storage->CreateStream(L"x", STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, 0, &stream), S_OK);
    if (stream) stream->Release();
    storage->Release();

    // Each out pointer starts at 1, a non-null value, so the checks after each call show that the
    // callback clears it when it answers E_NOTIMPL, rather than leaving it unchanged.
    IOleInPlaceFrame* frame = reinterpret_cast<IOleInPlaceFrame*>(1);
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    EXPECT_EQ(callback->GetInPlaceContext(&frame, &document, nullptr), E_NOTIMPL);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(document, nullptr);
    IDataObject* data = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(callback->GetClipboardData(nullptr, 0, &data), E_NOTIMPL);
    EXPECT_EQ(data, nullptr);
    HMENU menu = reinterpret_cast<HMENU>(1);
    // The callback answers S_OK to GetContextMenu but returns a null menu, so it adds no menu of
    // its own.
    EXPECT_EQ(callback->GetContextMenu(0, nullptr, nullptr, &menu), S_OK);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(callback->ShowContainerUI(TRUE), E_NOTIMPL);
    EXPECT_EQ(callback->ContextSensitiveHelp(TRUE), E_NOTIMPL);
    // With null data or a null object, these three calls still accept.
    EXPECT_EQ(callback->QueryInsertObject(nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(callback->DeleteObject(nullptr), S_OK);
    EXPECT_EQ(callback->QueryAcceptData(nullptr, nullptr, 0, TRUE, nullptr), S_OK);
    callback->Release();
}

// Data offered in one format; the formats' own classes give it.
class TOfferedData : public IDataObject {
public:
    virtual ~TOfferedData() = default;
    // Only IUnknown and IDataObject are answered. For any other interface the out pointer is
    // cleared before E_NOINTERFACE is returned.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and nothing is freed. These objects live on the test's stack, so their
    // scope, not the count, decides how long they live.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // Only the clipboard format is checked here. The medium is checked by each subclass's
        // GetData.
        return format->cfFormat == Format() ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // ptd is cleared even though the call answers E_NOTIMPL, so the caller never reads an
        // unset pointer.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

protected:
    // The one clipboard format that each subclass offers.
    virtual CLIPFORMAT Format() const = 0;
};

// An enhanced metafile picture, offered as data to make a static object from.
class TPictureData : public TOfferedData {
public:
    TPictureData()
    {
        // With a null file name the metafile is kept in memory. A 40 by 30 gray rectangle is
        // recorded into it.
        HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        RECT box{0, 0, 40, 30};
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        picture_ = CloseEnhMetaFile(dc);
    }
    ~TPictureData() override { DeleteEnhMetaFile(picture_); }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format->cfFormat != CF_ENHMETAFILE || !(format->tymed & TYMED_ENHMF)) return DV_E_FORMATETC;
        medium->tymed = TYMED_ENHMF;
        // A copy is handed out, and pUnkForRelease is null, so the receiver owns and frees the
        // copy. picture_ lives until the destructor.
        medium->hEnhMetaFile = CopyEnhMetaFileA(picture_, nullptr);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

protected:
    CLIPFORMAT Format() const override { return CF_ENHMETAFILE; }

private:
    HENHMETAFILE picture_;
};

// Rich text offered as data, as a drag's source or the clipboard offers it.
class TRichTextData : public TOfferedData {
public:
    explicit TRichTextData(std::string rtf) : rtf_(std::move(rtf)) {}
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format->cfFormat != Format() || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // The size includes the terminating null. Memory from GMEM_MOVEABLE has to be locked
        // before it is written.
        medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, rtf_.size() + 1);
        std::memcpy(GlobalLock(medium->hGlobal), rtf_.c_str(), rtf_.size() + 1);
        GlobalUnlock(medium->hGlobal);
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

protected:
    // Registering a name that is already registered returns the same format number, so each call
    // gives the same value.
    CLIPFORMAT Format() const override { return CLIPFORMAT(RegisterClipboardFormatA("Rich Text Format")); }

private:
    std::string rtf_;
};

// Rich text dropped or pasted is held to the limits of loading before the window reads it: beyond them the window
// is told not to take it (while dragging over it too), and the user why once it is dropped.
TEST(RichOleCallback, RichTextDroppedOrPastedBeyondTheLimitsOfLoadingIsRefused)
{
    if (!OleStarted()) Application->Initialize();
    TScriptedDialogs dialogs;
    // Forty nested groups inside the outer rtf1 group give a depth of 41, past the limit of 32
    // that the message names.
    TRichTextData deep("{\\rtf1 " + std::string(40, '{') + "deep" + std::string(40, '}') + "}");
    TRichTextData shallow("{\\rtf1 {\\b bold} text}");
    TPictureData picture;
    auto* callback = new TRichEditOleCallback(nullptr);
    callback->AddRef();
    const struct Case {
        IDataObject* Data;
        DWORD Operation;
        // Really set to FALSE means the data is only being dragged over the window. It is refused
        // then too, but no box is shown.
        WINBOOL Really;
        HRESULT Expected;
        size_t Boxes;
    } cases[] = {
        {&deep, RECO_DROP, FALSE, E_FAIL, 0},   // dragged over
        {&deep, RECO_DROP, TRUE, E_FAIL, 1},    // dropped
        {&deep, RECO_PASTE, TRUE, E_FAIL, 1},
        {&shallow, RECO_DROP, TRUE, S_OK, 0},
        {&shallow, RECO_PASTE, TRUE, S_OK, 0},
        {&picture, RECO_DROP, TRUE, S_OK, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that Boxes counts only this case's message boxes.
        dialogs.Shown.clear();
        // A format of 0 leaves the choice of format to the callback.
        CLIPFORMAT format = 0;
        EXPECT_EQ(callback->QueryAcceptData(c.Data, &format, c.Operation, c.Really, nullptr), c.Expected)
            << c.Operation << " " << c.Really;
        ASSERT_EQ(dialogs.Shown.size(), c.Boxes) << c.Operation << " " << c.Really;
        if (c.Boxes) {
            EXPECT_NE(dialogs.Shown[0].Text.find("nested deeper than 32"), std::string::npos);
        }
    }
    callback->Release();
}

// The insert-object dialog answered by the test: a static picture, or the user's Cancel.
class TScriptedObjectRichEdit : public TvxCustomRichEdit {
public:
    using TvxCustomRichEdit::TvxCustomRichEdit;
    bool Choose = true;
    Integer DialogsShown = 0;

protected:
    // Answers the insert-object dialog without showing it. Each call is counted, and Cancel is
    // returned when Choose is false.
    UINT RunInsertObjectDialog(OLEUIINSERTOBJECTA& data) override
    {
        ++DialogsShown;
        if (!Choose) return OLEUI_CANCEL;
        TPictureData picture;
        FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
        // The static object is made with the client site and storage that the control supplied in
        // data, and is written to data.ppvObj.
        const HRESULT made = OleCreateStaticFromData(&picture, data.iid, OLERENDER_FORMAT, &format,
                                                     data.lpIOleClientSite, data.lpIStorage, data.ppvObj);
        EXPECT_EQ(made, S_OK);
        data.clsid = CLSID_NULL;
        // A failure to make the object is reported as Cancel, so the control receives no object.
        return SUCCEEDED(made) ? OLEUI_OK : OLEUI_CANCEL;
    }
};

class RichObjects : public UsSettings {
protected:
    void SetUp() override
    {
        UsSettings::SetUp();
        if (!OleStarted()) Application->Initialize();
        form = CreateObject<TForm>(nullptr);
        form->SetBounds(20, 20, 420, 300);
        form->SetCaption("Rich text objects");
        edit = new TScriptedObjectRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 390, 240);
        // reoAdjustPopupMenu is set so that the control adjusts its popup menu for objects. The
        // menu tests below rely on this.
        edit->SetOleOptions(TvxRichEditOleOptions{reoAdjustPopupMenu});
        form->Show();
        // Activating the form and pumping messages lets the window handles exist and the form be
        // shown before each test runs.
        ActivateForm(form);
        PumpMessages();
    }
    void TearDown() override
    {
        delete form;
        PumpMessages();
        UsSettings::TearDown();
    }
    // Opens the context menu from the keyboard; the action runs while it is open.
    void OpenContextMenu(const std::function<void(HWND)>& action)
    {
        // A thread timer, with no window, fires every 50 ms while the menu's modal loop runs
        // inside SendMessageA. On each tick, MenuTick looks for the open menu and runs the action
        // there.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, MenuTick);
        whileOpen = action;
        // An lParam of -1 marks the context menu as opened from the keyboard rather than at a
        // mouse position.
        SendMessageA(edit->Handle(), WM_CONTEXTMENU, WPARAM(edit->Handle()), -1);
        KillTimer(nullptr, timer);
        // Cleared here so that an action which never ran, because the menu did not appear, cannot
        // fire in a later test.
        whileOpen = nullptr;
        PumpMessages();
    }
    static BOOL CALLBACK FindMenu(HWND window, LPARAM found)
    {
        // "#32768" is the class name of popup menu windows. A longer name is cut off at 16
        // characters but still cannot equal it. Enumeration stops at the first visible menu, whose
        // handle is stored.
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) != "#32768" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    static void CALLBACK MenuTick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND menu = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindMenu, reinterpret_cast<LPARAM>(&menu));
        // Ticks that come before the menu is visible do nothing and wait for the next one.
        if (!menu || !whileOpen) return;
        // The action is moved out and cleared before it runs, so a later tick in the same menu
        // loop cannot run it twice.
        auto action = std::move(whileOpen);
        whileOpen = nullptr;
        action(menu);
        // EndMenu closes the menu, which ends the modal loop and lets SendMessageA return.
        EndMenu();
    }

    // Static because the timer callback is a plain function with no object to reach.
    static inline std::function<void(HWND)> whileOpen;
    TForm* form = nullptr;
    TScriptedObjectRichEdit* edit = nullptr;
};

TEST_F(RichObjects, TheWindowGetsTheCallbackUnlessOleIsDisabled)
{
    // With the default options set up above, the window has its OLE interface.
    ASSERT_TRUE(edit->RichEditOle());
    edit->SetText("kept");
    // Turning OLE off removes the interface, while the text survives the switch.
    edit->SetOleOptions(TvxRichEditOleOptions{reoDisableOLE});
    EXPECT_EQ(edit->RichEditOle(), nullptr);
    EXPECT_EQ(edit->Text(), "kept");
    EXPECT_FALSE(edit->InsertObjectDialog());
    EXPECT_EQ(edit->DialogsShown, 0);
    // Opening the menu lets the control adjust its items. With OLE off, Insert Object is hidden.
    OpenContextMenu([](HWND) {});
    EXPECT_FALSE(edit->PopupItem(piInsertObject)->Visible());
    edit->SetOleOptions(TvxRichEditOleOptions{reoAdjustPopupMenu});
    EXPECT_TRUE(edit->RichEditOle());
    EXPECT_EQ(edit->Text(), "kept");
}

TEST_F(RichObjects, AnInsertedPictureIsSelectedAndAddsTwoItemsToTheMenuEachTime)
{
    edit->SetText("ab");
    edit->SetSelStart(1);
    // The test's own text is put on the clipboard first. The check after the insert then shows
    // that inserting an object leaves the clipboard alone.
    ASSERT_TRUE(OpenClipboard(edit->Handle()));
    EmptyClipboard();
    // Eight bytes hold "mine" and its terminating null.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::strcpy(static_cast<char*>(GlobalLock(text)), "mine");
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();

    ASSERT_TRUE(edit->InsertObjectDialog());
    EXPECT_EQ(ClipboardText(), "mine");
    // The object takes one character position. "ab" becomes 3 long, and the selection covers the
    // object at position 1.
    EXPECT_EQ(edit->GetTextLen(), 3);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 1);
    EXPECT_EQ(edit->RichEditOle()->GetObjectCount(), 1);
    PumpMessages();
    EXPECT_TRUE(SaveWindowToPng(form->Handle(), "vxriched_object.png"));

    // The count before any object items are added, used as the baseline below.
    const Integer menuItems = edit->PopupMenu()->Items()->Count();
    // The menu is opened twice to show that the two items are replaced each time, not added again.
    for (int opening = 0; opening < 2; ++opening) {
        Integer shown = 0;
        OpenContextMenu([&](HWND menu) {
            shown = edit->PopupMenu()->Items()->Count();
            if (opening == 0) {
                EXPECT_TRUE(SaveWindowToPng(menu, "vxriched_object_menu.png"));
            }
        });
        EXPECT_EQ(shown, menuItems + 2) << opening;
        ASSERT_EQ(edit->OleMenuItems().size(), 2u);
        EXPECT_EQ(edit->OleMenuItems()[0]->Caption(), "-");
        const std::string caption = edit->OleMenuItems()[1]->Caption();
        // " &Object" is 8 characters. A caption longer than that must end with it, after the
        // object's type name.
        const bool named = caption.size() > 8 && caption.substr(caption.size() - 8) == " &Object";
        EXPECT_TRUE(caption == "Object" || named) << caption;
    }
    try {
        // The first index past the verb list, and at least 1, is out of range. For example, no
        // verbs gives 1 and two verbs give 2.
        edit->DoVerb(std::max<Integer>(Integer(edit->VerbNames().size()), 1));
        FAIL() << "no error";
    } catch (const EOleError& error) {
        EXPECT_STREQ(error.what(), "Invalid Verb");
    }
    // A picture has no server to run its primary verb: the failing call is an OLE error with its code.
    try {
        edit->DoVerb(0);
        FAIL() << "no error";
    } catch (const EOleSysError& error) {
        EXPECT_TRUE(FAILED(error.ErrorCode()));
    }

    // Nothing selected: no object items.
    edit->SetSelStart(0);
    OpenContextMenu([](HWND) {});
    EXPECT_TRUE(edit->OleMenuItems().empty());
    EXPECT_EQ(edit->PopupMenu()->Items()->Count(), menuItems);
}

TEST_F(RichObjects, CancellingTheDialogChangesNothing)
{
    edit->SetText("ab");
    edit->SetSelStart(1);
    edit->Choose = false;
    EXPECT_FALSE(edit->InsertObjectDialog());
    EXPECT_EQ(edit->DialogsShown, 1);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(edit->RichEditOle()->GetObjectCount(), 0);
}

}  // namespace
