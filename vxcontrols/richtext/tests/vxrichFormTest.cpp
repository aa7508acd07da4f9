// The rich-text editor window: what it shows for options and read-only callers, its layout, and under Wine the
// window opened by Execute over unbound and bound callers, driven with real keys, menus, buttons and the colour menu.
#include <gtest/gtest.h>

#include <cstdio>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DBErrors.h"
#include "db/MemDataSet.h"
#include "rtl/tests/UsSettings.h"
#include "vcl/FilePrinterOutput.h"
#include "vcl/Forms.h"
#include "vcl/Printers.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/lookup/Vxdbcomb.h"
#include "vxcontrols/richtext/vxrchdlg.h"
#include "vxcontrols/richtext/vxrich.h"
#include "vxcontrols/richtext/vxrichtb.h"
#include "vxdata/Vxintl.h"

#include <richedit.h>

namespace {

// ---- what the window shows

TEST(RichEditorVisibility, FollowsTheOptionsOleAndReadOnlyState)
{
    // Each row gives options, OLE options and a read-only state, with the fifteen flags the window
    // must show, in the header's column order.
    const TvxRichEditOptions all = TvxRichEditOptions::FromMask(0x1FFF);
    const TvxRichEditOptions none;
    // The "none" row shows that the Format menu, View menu and New button do not depend on the
    // options; only read-only hides them.
    struct Case {
        const char* Name;
        TvxRichEditOptions Options;
        TvxRichEditOleOptions Ole;
        bool ReadOnly;
        TvxRichEditorVisibility Expected;
    };
    //                 Load   SaveAs SvExit Print  PgSet  Sep1   Sep2   InsObj Tool   Format Status Ruler  FmtMn  ViewMn New
    const Case cases[] = {
        {"all", all, {}, false, {true, true, true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"none", none, {}, false,
         {false, false, false, false, false, false, false, false, false, false, false, false, true, true, true}},
        {"OLE off", all, {reoDisableOLE}, false,
         {true, true, true, true, true, true, true, false, true, true, true, true, true, true, true}},
        {"read-only", all, {}, true,
         {false, false, false, true, true, false, true, false, false, false, false, false, false, false, false}},
        {"save and exit alone", {reoShowSaveExit}, {}, false,
         {false, false, true, false, false, true, false, false, false, false, false, false, true, true, true}},
        {"page setup alone", {reoShowPageSetup, reoShowRuler}, {}, false,
         {false, false, false, false, true, false, true, false, false, false, false, true, true, true, true}},
    };
    // Both sides are flattened to the same ordered list, so a failure shows which position
    // differs.
    auto flags = [](const TvxRichEditorVisibility& v) {
        return std::vector<bool>{v.Load,     v.SaveAs,    v.SaveExit,  v.Print,      v.PageSetup,
                                 v.FileSep1, v.FileSep2,  v.InsertObject, v.ToolBar, v.FormatBar,
                                 v.StatusBar, v.Ruler,    v.FormatMenu, v.ViewMenu,  v.NewButton};
    };
    for (const Case& c : cases)
        EXPECT_EQ(flags(vxRichEditorVisibility(c.Options, c.Ole, c.ReadOnly)), flags(c.Expected)) << c.Name;
    // A read-only caller keeps only these six of its options.
    EXPECT_EQ(vxReadOnlyEditorOptions(all), (TvxRichEditOptions{reoShowPrint, reoShowPageSetup, reoShowHints,
                                                                reoShowInsertObject, reoCloseOnEscape,
                                                                reoFlatButtons}));
}

TEST(RichEditorFontSize, OnlyWholePointsFrom1To1638AreTaken)
{
    // Zero marks a refused text: fractions, zero, negatives, non-numbers, empty text, values past
    // 1638 and numbers too large to hold.
    const std::pair<const char*, Integer> cases[] = {{"12", 12},  {"1", 1},       {"1638", 1638}, {"1639", 0},
                                                     {"0", 0},    {"-4", 0},      {"abc", 0},     {"", 0},
                                                     {"9.5", 0},  {"99999999999", 0}};
    for (const auto& [text, points] : cases) EXPECT_EQ(vxFontSizePoints(text), points) << text;
}

// ---- the window under Wine

// A caller whose windows (and so the editor's surface, made of the caller's class) record the print requests and
// the printer's copy count while they print, answering page requests from a script: Wine's rich edit answers 0.
class TPrintRecordingRichEdit : public TvxCustomRichEdit {
    DUN_CLASS(TPrintRecordingRichEdit, TvxCustomRichEdit)
public:
    using TvxCustomRichEdit::TvxCustomRichEdit;
    // Shared by every instance; the print test clears it before its run.
    static inline std::vector<Integer> CopiesWhileRendering;

    void DefaultHandler(TMessage& message) override
    {
        // Only page requests that carry a FORMATRANGE are answered here; every other message goes
        // to the normal handler. Answering the whole text length tells the printing loop that the
        // page ended at the last character.
        if (message.Msg == EM_FORMATRANGE && message.LParam) {
            const auto* range = reinterpret_cast<const FORMATRANGE*>(message.LParam);
            // A non-zero WParam asks for rendering, not only measuring, so each entry is one page
            // drawn, with the printer's copy count at that moment.
            if (message.WParam) CopiesWhileRendering.push_back(Printer()->Copies());
            // One page holds everything.
            message.Result = GetTextLen();
            (void)range;
            return;
        }
        TvxCustomRichEdit::DefaultHandler(message);
    }
};

// Steps run by a timer: after the modal loop has handled what a script did so far (a close it may refuse).
std::map<UINT_PTR, std::function<void()>>& LaterSteps()
{
    // One map per process, keyed by timer id, so each step is found from the id the timer
    // delivers.
    static std::map<UINT_PTR, std::function<void()>> steps;
    return steps;
}

void CALLBACK RunLaterStep(HWND, UINT, UINT_PTR id, DWORD)
{
    // Killed first so that each step fires once, even if it runs a nested message loop.
    KillTimer(nullptr, id);
    // Moved out and erased before it runs, because the step may schedule further steps into the
    // same map.
    auto step = std::move(LaterSteps()[id]);
    LaterSteps().erase(id);
    step();
}

// SetTimer without a window returns a fresh id, used as the key. The step runs about 30 ms later,
// from whatever message loop is pumping then.
void Later(std::function<void()> step) { LaterSteps()[SetTimer(nullptr, 0, 30, RunLaterStep)] = std::move(step); }

BOOL CALLBACK FindOpenMenu(HWND window, LPARAM found)
{
    // "#32768" is the system class name of popup menu windows; 16 characters hold it.
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32768" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // Returning FALSE stops the enumeration at the first visible menu found.
    return FALSE;
}

HWND OpenMenu()
{
    HWND menu = nullptr;
    // Only this thread's windows are searched; nullptr means no popup is open.
    EnumThreadWindows(GetCurrentThreadId(), FindOpenMenu, reinterpret_cast<LPARAM>(&menu));
    return menu;
}

// Runs the step once a popup menu of this thread is open.
void WhenMenuOpen(std::function<void()> step)
{
    // Checks at each timer tick and reschedules itself until a menu is open. The step then runs
    // from inside the menu's own loop.
    Later([step = std::move(step)]() mutable {
        if (OpenMenu())
            step();
        else
            WhenMenuOpen(std::move(step));
    });
}

// Arial at \fs20, 20 half-points, so the caller's text starts at 10 pt, in two paragraphs.
const char* const CallerRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 first line\\par second line\\par}";

class RichEditForm : public UsSettings {
protected:
    void SetUp() override
    {
        UsSettings::SetUp();
        host = CreateObject<TForm>(nullptr);
        host->SetBounds(20, 20, 420, 300);
        host->SetCaption("Caller");
        caller = MakeCaller<TvxCustomRichEdit>();
        host->Show();
        ActivateForm(host);
        PumpMessages();
        Load(caller, CallerRtf);
        // Cleared after loading, so loading counts as no edit and every test starts unmodified.
        caller->SetModified(false);
        // Counts OnCloseDialog calls; the tests expect one per closed window, except after a Save
        // and Exit with no change.
        caller->OnCloseDialog = [this](TForm*) { ++closeDialogs; };
    }
    void TearDown() override
    {
        // Deleting host frees every caller it owns.
        delete host;
        PumpMessages();
        UsSettings::TearDown();
    }

    template <class T>
    T* MakeCaller()
    {
        // Owned by host, so TearDown frees it.
        auto* control = new T(host);
        control->SetParent(host);
        control->SetBounds(8, 8, 390, 240);
        return control;
    }
    static void Load(TvxCustomRichEdit* control, const std::string& text)
    {
        TStringStream stream(text);
        // Goes through LoadRichStream, so the text is parsed as RTF rather than inserted as plain
        // characters.
        control->LoadRichStream(&stream, false, false);
    }
    static std::string Save(TCustomRichEdit* control)
    {
        TStringStream stream;
        // The qualified call reaches TCustomRichEdit's own Lines, bypassing any override in the
        // caller's class.
        control->TCustomRichEdit::Lines()->SaveToStream(&stream);
        return stream.DataString();
    }

    // Execute on the control; the script runs inside the window's modal loop and must end it.
    bool Run(TvxCustomRichEdit* control, const std::function<void(TvxRichEditForm*)>& script)
    {
        // Queued before Execute, so the script runs once the editor window is modal.
        dialogs.AnswerNextModalForm([&](TCustomForm* form) {
            auto* editor = dynamic_cast<TvxRichEditForm*>(form);
            ASSERT_NE(editor, nullptr);
            // Activation and focus on the surface make typed keys land in the editor, not in the
            // caller behind it.
            ActivateForm(editor);
            editor->RichEdit1->SetFocus();
            PumpMessages();
            script(editor);
        });
        // Execute's answer says whether the window ended by saving.
        return control->Execute();
    }
    bool Run(const std::function<void(TvxRichEditForm*)>& script) { return Run(caller, script); }

    // Types at the end of the surface's text.
    static void TypeAtEnd(TvxRichEditForm* form, const std::string& text)
    {
        // Putting the caret at the text length places it after the last character.
        form->RichEdit1->SetSelStart(form->RichEdit1->GetTextLen());
        TypeText(text);
    }
    static void Click(TMenuItem* item)
    {
        item->Click();
        // Pumping lets the command's window work, such as closing or repainting, finish before the
        // script goes on.
        PumpMessages();
    }
    // Text gives the contents without formatting, for comparing what was typed.
    static std::string Plain(TCustomRichEdit* control) { return control->Text(); }

    TScriptedDialogs dialogs;
    TForm* host = nullptr;
    TvxCustomRichEdit* caller = nullptr;
    Integer closeDialogs = 0;
};

TEST_F(RichEditForm, SaveAndExitGivesAnUnboundCallerTheSurfacesRichText)
{
    bool surfaceOfCallersClass = false;
    const bool accepted = Run([&](TvxRichEditForm* form) {
        // The surface is a second object of the caller's own class. CurrentEditor points the
        // caller at it while the window is open and is cleared afterwards.
        surfaceOfCallersClass = form->RichEdit1->ClassType() == caller->ClassType() && form->RichEdit1 != caller &&
                                caller->CurrentEditor() == form->RichEdit1;
        EXPECT_EQ(form->Caption(), "Edit Rich Text");
        EXPECT_EQ(Plain(form->RichEdit1), Plain(caller));
        TypeAtEnd(form, "ADDED");
        form->RichEdit1->SetSelStart(0);
        form->RichEdit1->SetSelLength(5);
        // Makes "first" bold, a formatting change that is checked on the caller after the copy
        // back.
        MouseClick(form->BoldButton, Point(10, 10));
        EXPECT_TRUE(form->BoldButton->Down());
        // Ctrl+S ends the window with Execute answering true and the caller modified.
        TypeKey('S', {ssCtrl});
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(surfaceOfCallersClass);
    EXPECT_EQ(caller->CurrentEditor(), nullptr);
    EXPECT_TRUE(caller->Modified());
    EXPECT_NE(Plain(caller).find("ADDED"), std::string::npos);
    // Character 1 lies inside "first", so its style shows whether the bold reached the caller.
    caller->SetSelStart(1);
    caller->SetSelLength(1);
    EXPECT_TRUE(caller->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(closeDialogs, 1);
}

TEST_F(RichEditForm, ExitWithChangesAsksAndEachAnswerDoesItsPart)
{
    const std::string before = Plain(caller);
    struct Case {
        const char* Name;
        std::vector<Integer> Answers;  // a Cancel keeps the window open: it is asked again
        bool Accepted;
        Integer Questions;
    };
    const Case cases[] = {
        {"yes saves", {mrYes}, true, 1},
        {"no discards", {mrNo}, false, 1},
        {"cancel stays open", {mrCancel, mrNo}, false, 2},
    };
    for (const Case& c : cases) {
        // Each case restarts from the loaded text, unmodified, with the counter and the shown
        // boxes cleared.
        Load(caller, CallerRtf);
        caller->SetModified(false);
        closeDialogs = 0;
        dialogs.Shown.clear();
        // The exit question takes the answers in order; a Cancel leaves the next one for the
        // second ask.
        for (Integer answer : c.Answers) dialogs.AnswerNextBox(answer);
        bool openAfterCancel = false;
        const bool accepted = Run([&](TvxRichEditForm* form) {
            TypeAtEnd(form, "X");
            Click(form->Exit1);
            if (c.Answers.size() > 1)
                Later([&, form] {
                    openAfterCancel = form->Visible() && form->ModalResult() == mrNone;
                    Click(form->Exit1);
                });
        });
        EXPECT_EQ(accepted, c.Accepted) << c.Name;
        ASSERT_EQ(Integer(dialogs.Shown.size()), c.Questions) << c.Name;
        EXPECT_EQ(dialogs.Shown[0].Text, vxIntl()->UserMessages()->RichEditExitWarning);
        EXPECT_EQ(dialogs.Shown[0].Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
        EXPECT_EQ(caller->Modified(), c.Accepted) << c.Name;
        // The text differs only when Yes saved; No discards the typed X.
        EXPECT_EQ(Plain(caller) != before, c.Accepted) << c.Name;
        // OnCloseDialog fires once per window in all three cases, even with a Cancel before the
        // close.
        EXPECT_EQ(closeDialogs, 1) << c.Name;
        EXPECT_EQ(openAfterCancel, c.Answers.size() > 1) << c.Name;
    }
}

TEST_F(RichEditForm, UnmodifiedCloseAsksNothingAndSaveTakesOnlyMarginsAndPaper)
{
    // Cancel: no question, the caller untouched, OnCloseDialog fires; bold with nothing selected only changes
    // what is typed next, so it is no change either.
    bool boldButton = false;
    EXPECT_FALSE(Run([&](TvxRichEditForm* form) {
        // Caret at 3 with nothing selected.
        form->RichEdit1->SetSelStart(3);
        TypeKey('B', {ssCtrl});
        boldButton = form->BoldButton->Down();
        Click(form->Exit1);
    }));
    EXPECT_TRUE(boldButton);
    EXPECT_TRUE(dialogs.Shown.empty());
    EXPECT_EQ(closeDialogs, 1);
    EXPECT_FALSE(caller->Modified());

    // Save and Exit without a change: no OnCloseDialog, not modified, but the page layout comes back.
    closeDialogs = 0;
    EXPECT_TRUE(Run([](TvxRichEditForm* form) {
        form->RichEdit1->PrintMargins()->SetLeft(2.5);
        form->RichEdit1->SetPaperSize(9);
        Click(form->SaveExit1);
    }));
    EXPECT_EQ(closeDialogs, 0);
    EXPECT_FALSE(caller->Modified());
    // 2.5 is exact as a double, so an exact comparison holds after the copy back.
    EXPECT_DOUBLE_EQ(caller->PrintMargins()->Left(), 2.5);
    EXPECT_EQ(caller->PaperSize(), 9);
}

// Formatting alone is an edit: the surface counts as modified and each command's result reaches the caller.
TEST_F(RichEditForm, FormattingOnlyEditsReachTheCaller)
{
    // The first five characters, "first".
    auto selectFirstWord = [](TvxRichEditForm* form) {
        form->RichEdit1->SetSelStart(0);
        form->RichEdit1->SetSelLength(5);
    };
    // Puts the caller's caret inside the first word, so its attributes and paragraph can be read.
    auto callerAtStart = [this] {
        caller->SetSelStart(1);
        caller->SetSelLength(1);
    };
    struct Case {
        const char* Name;
        std::function<void(TvxRichEditForm*)> Command;
        std::function<bool()> Arrived;
    };
    // Every command changes only formatting. Arrived checks its result on the caller after Save
    // and Exit.
    const Case cases[] = {
        {"bold button", [](TvxRichEditForm* form) { MouseClick(form->BoldButton, Point(10, 10)); },
         [&] { return caller->SelAttributes()->Style().Contains(fsBold); }},
        {"colour menu", [](TvxRichEditForm* form) { form->PopupMenu1->Items()->Items(9)->Click(); },
         [&] { return caller->SelAttributes()->Color() == clRed; }},
        {"centre button", [](TvxRichEditForm* form) { MouseClick(form->CenterButton, Point(10, 10)); },
         [&] { return caller->Paragraph()->Alignment() == taCenter; }},
        {"bullet button", [](TvxRichEditForm* form) { MouseClick(form->BulletButton, Point(10, 10)); },
         [&] { return caller->Paragraph()->Numbering() == nsBullet; }},
        {"font dialog",
         [this](TvxRichEditForm* form) {
             // Answers the font dialog with OK after setting its size to 18 points.
             dialogs.AnswerNextCommonDialog(true, [](TCommonDialog* dialog) {
                 static_cast<TFontDialog*>(dialog)->Font()->SetSize(18);
             });
             Click(form->Font1);
         },
         [&] { return caller->SelAttributes()->Size() == 18; }},
        {"paragraph dialog",
         [this](TvxRichEditForm* form) {
             dialogs.AnswerNextModalForm([](TCustomForm* shown) {
                 auto* dialog = static_cast<TvxRichParagraphDialog*>(shown);
                 // Left "1" with offset 0 gives a start indent of 1440 twips.
                 dialog->LeftEdit->SetText("1");
                 MouseClick(dialog->OKBtn, {10, 10});
             });
             Click(form->Paragraph1);
         },
         [&] { return caller->ParagraphFormat().dxStartIndent == 1440; }},
        {"tab dialog",
         [this](TvxRichEditForm* form) {
             dialogs.AnswerNextModalForm([](TCustomForm* shown) {
                 auto* dialog = static_cast<TvxRichTabDialog*>(shown);
                 // One place entered with no stops listed before, then OK, gives exactly one stop.
                 dialog->Edit1->SetText("2");
                 MouseClick(dialog->OKButton, {10, 10});
             });
             Click(form->Tabs1);
         },
         [&] { return caller->ParagraphFormat().cTabCount == 1; }},
    };
    for (const Case& c : cases) {
        Load(caller, CallerRtf);
        caller->SetModified(false);
        bool modified = false;
        // Every case ends with Save and Exit, so Execute must answer true.
        EXPECT_TRUE(Run([&](TvxRichEditForm* form) {
            selectFirstWord(form);
            c.Command(form);
            PumpMessages();
            modified = form->RichEdit1->Modified();  // what Exit asks by
            Click(form->SaveExit1);
        })) << c.Name;
        EXPECT_TRUE(modified) << c.Name;
        EXPECT_TRUE(caller->Modified()) << c.Name;
        callerAtStart();
        EXPECT_TRUE(c.Arrived()) << c.Name;
    }
}

// A marker dragged on the editor's ruler with the mouse sets an indent that reaches the caller with Save and Exit.
TEST_F(RichEditForm, RulerDragsReachTheCaller)
{
    struct Case {
        const char* Name;
        // A pointer to the ruler member that returns the marker to drag.
        TvxTrackIcon* (TvxRulerPanel::*Marker)() const;
        Integer Dx;
        std::function<bool(const PARAFORMAT2&)> Arrived;
    };
    // The first-line marker sets start with offset = -start. The body marker sets a positive
    // offset with start 0. The right marker, dragged left, sets a right indent.
    const Case cases[] = {
        {"first-line indent", &TvxRulerPanel::FirstMarker, 50,
         [](const PARAFORMAT2& format) { return format.dxStartIndent > 0 && format.dxOffset == -format.dxStartIndent; }},
        {"left indent", &TvxRulerPanel::BodyMarker, 50,
         [](const PARAFORMAT2& format) { return format.dxStartIndent == 0 && format.dxOffset > 0; }},
        {"right indent", &TvxRulerPanel::RightMarker, -100,
         [](const PARAFORMAT2& format) { return format.dxRightIndent > 0; }},
    };
    for (const Case& c : cases) {
        Load(caller, CallerRtf);
        caller->SetModified(false);
        bool modified = false;
        EXPECT_TRUE(Run([&](TvxRichEditForm* form) {
            form->RichEdit1->SetSelStart(0);
            TvxTrackIcon* marker = (form->Ruler->*c.Marker)();
            // The drag starts at the marker's centre and moves only horizontally, by Dx pixels.
            const TPoint centre{marker->Width() / 2, marker->Height() / 2};
            MouseDrag(marker, centre, {centre.x + c.Dx, centre.y});
            PumpMessages();
            modified = form->RichEdit1->Modified();
            Click(form->SaveExit1);
        })) << c.Name;
        EXPECT_TRUE(modified) << c.Name;
        EXPECT_TRUE(caller->Modified()) << c.Name;
        // Reads the paragraph format where the caret sits, inside the first paragraph.
        caller->SetSelStart(1);
        const PARAFORMAT2 format = caller->ParagraphFormat();
        EXPECT_TRUE(c.Arrived(format)) << c.Name << ": start " << format.dxStartIndent << ", offset "
                                       << format.dxOffset << ", right " << format.dxRightIndent;
    }
}

TEST_F(RichEditForm, ColourMenuIsOwnerDrawnAndSetsTheSelectionsColour)
{
    // clWindowText is a system colour; the Automatic item must carry it converted to RGB.
    caller->Font()->SetColor(clWindowText);
    std::vector<Integer> heights;
    TColor selected = clNone;
    TColor automatic = clNone;
    EXPECT_TRUE(Run([&](TvxRichEditForm* form) {
        // The Automatic item's Tag holds its colour value.
        automatic = TColor(form->Automatic1->Tag());
        for (Integer i = 0; i < form->PopupMenu1->Items()->Count(); ++i) {
            TMenuItem* item = form->PopupMenu1->Items()->Items(i);
            EXPECT_TRUE(item->OwnerDraw()) << item->Caption();
            auto measure = item->OnMeasureItem;
            // Keeps the original measure handler and records the height it gives, one entry per
            // measure call.
            item->OnMeasureItem = [&heights, measure](TObject* sender, TCanvas* canvas, Integer& w, Integer& h) {
                measure(sender, canvas, w, h);
                heights.push_back(h);
            };
        }
        form->RichEdit1->SetSelStart(0);
        form->RichEdit1->SetSelLength(5);
        // Once the menu is open: "Red" is the tenth item.
        WhenMenuOpen([form] {
            // Lets the menu paint before the screenshot.
            PumpFor(200);
            SaveWindowToPng(OpenMenu(), "richform-colours.png");
            // Keys posted to the form are handled by the menu's loop. Ten downs reach the tenth
            // item, Red, and Return picks it.
            for (int i = 0; i < 10; ++i) PostKeyDown(form->Handle(), VK_DOWN);
            PostKeyDown(form->Handle(), VK_RETURN);
        });
        MouseClick(form->SpeedButton1, Point(10, 10));
        PumpMessages();
        // Character 1 lies inside the coloured word.
        form->RichEdit1->SetSelStart(1);
        form->RichEdit1->SetSelLength(1);
        selected = form->RichEdit1->SelAttributes()->Color();
        Click(form->SaveExit1);
    }));
    EXPECT_EQ(selected, clRed);
    // Seventeen measure calls, each giving a height over 8 pixels.
    EXPECT_EQ(heights.size(), 17u);
    for (Integer height : heights) EXPECT_GT(height, 8);
    // "Automatic" is the surface's font colour as a real colour, never a system colour.
    EXPECT_EQ(automatic, ColorToRGB(clWindowText));
    // System colour values are negative in TColor, so a non-negative value shows the conversion
    // took place.
    EXPECT_GE(Integer(automatic), 0);
}

TEST_F(RichEditForm, EscapeUndoesOrClosesByOption)
{
    struct Case {
        bool CloseOnEscape;
        bool Closed;
    };
    // One run with the Escape-closes option and one without it.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TvxRichEditOptions options = caller->EditorOptions();
        if (c.CloseOnEscape)
            options.Include(reoCloseOnEscape);
        else
            options.Exclude(reoCloseOnEscape);
        caller->SetEditorOptions(options);
        bool closedByEscape = false;
        std::string afterEscape;
        // The exit question gets No, so the typed text is discarded in both runs.
        dialogs.AnswerNextBox(mrNo);
        Run([&](TvxRichEditForm* form) {
            TypeAtEnd(form, "TYPED");
            TypeKey(VK_ESCAPE);
            PumpMessages();
            // With the option, Escape ends the modal loop and TYPED is still there. Without it,
            // Escape undoes the typing and Exit must close the window.
            closedByEscape = form->ModalResult() != mrNone;
            afterEscape = Plain(form->RichEdit1);
            if (!closedByEscape) Click(form->Exit1);
        });
        EXPECT_EQ(closedByEscape, c.Closed) << c.CloseOnEscape;
        EXPECT_EQ(afterEscape.find("TYPED") != std::string::npos, c.CloseOnEscape) << c.CloseOnEscape;
    }
}

TEST_F(RichEditForm, CtrlZUndoesOnceAndCtrlBTogglesBold)
{
    std::string afterUndo;
    bool boldAfterKey = false, boldAfterSecondKey = true;
    Run([&](TvxRichEditForm* form) {
        TypeAtEnd(form, "ONE");
        // Moving the caret between the two typings splits them, so the single Ctrl+Z removes only
        // TWO.
        TypeKey(VK_HOME);
        TypeKey(VK_END);
        TypeText("TWO");
        TypeKey('Z', {ssCtrl});
        afterUndo = Plain(form->RichEdit1);
        form->RichEdit1->SetSelStart(0);
        form->RichEdit1->SetSelLength(4);
        // The first Ctrl+B bolds "firs" and presses BoldButton; the second clears the bold.
        TypeKey('B', {ssCtrl});
        boldAfterKey = form->RichEdit1->SelAttributes()->Style().Contains(fsBold) && form->BoldButton->Down();
        TypeKey('B', {ssCtrl});
        boldAfterSecondKey = form->RichEdit1->SelAttributes()->Style().Contains(fsBold);
        Click(form->SaveExit1);
    });
    EXPECT_NE(afterUndo.find("ONE"), std::string::npos);
    EXPECT_EQ(afterUndo.find("TWO"), std::string::npos);
    EXPECT_TRUE(boldAfterKey);
    EXPECT_FALSE(boldAfterSecondKey);
}

TEST_F(RichEditForm, ReadOnlyCallerGetsAViewerWithoutEditingCommands)
{
    caller->SetReadOnly(true);
    // Every option is set, yet the read-only state still strips the editing items.
    caller->SetEditorOptions(TvxRichEditOptions::FromMask(0x1FFF));
    bool escapeClosed = false;
    Run([&](TvxRichEditForm* form) {
        EXPECT_TRUE(form->RichEdit1->ReadOnly());
        EXPECT_FALSE(form->Format1->Visible());
        EXPECT_FALSE(form->View1->Visible());
        EXPECT_FALSE(form->NewButton->Visible());
        EXPECT_FALSE(form->InsertObject1->Visible());
        EXPECT_FALSE(form->Insert1->Visible());
        EXPECT_FALSE(form->SaveExit1->Visible());
        EXPECT_FALSE(form->Toolbar->Visible());
        EXPECT_FALSE(form->FormatBar->Visible());
        EXPECT_FALSE(form->StatusBar->Visible());
        EXPECT_FALSE(form->Ruler->Visible());
        EXPECT_TRUE(form->Print1->Visible());
        EXPECT_FALSE(form->Paste1->Enabled());
        // Escape closes the viewer without a question, because reoCloseOnEscape is among the
        // options a read-only caller keeps.
        TypeKey(VK_ESCAPE);
        escapeClosed = form->ModalResult() != mrNone;
        if (!escapeClosed) Click(form->Exit1);
    });
    EXPECT_TRUE(escapeClosed);
    EXPECT_TRUE(dialogs.Shown.empty());
}

TEST_F(RichEditForm, StateFollowsTheSelectionAndTheFontBoxesRefuseBadSizes)
{
    Run([&](TvxRichEditForm* form) {
        TvxCustomRichEdit* surface = form->RichEdit1;
        surface->SetSelStart(0);
        surface->SetSelLength(0);
        // UpdateState is called directly. With an empty selection, cut and copy are off, Find is
        // on and FindNext is off.
        form->UpdateState();
        EXPECT_FALSE(form->CutButton->Enabled());
        EXPECT_FALSE(form->Copy1->Enabled());
        EXPECT_TRUE(form->Find1->Enabled());
        EXPECT_FALSE(form->FindNext1->Enabled());
        EXPECT_EQ(form->FontNameCombo->Text(), "Arial");
        // The \fs20 of CallerRtf, 20 half-points, shows as 10.
        EXPECT_EQ(form->FontSizeCombo->Text(), "10");
        surface->SetSelLength(5);
        // Pumping alone lets the selection change update the buttons, with no UpdateState call.
        PumpMessages();
        EXPECT_TRUE(form->CutButton->Enabled());
        EXPECT_TRUE(form->Copy1->Enabled());
        MouseClick(form->CenterButton, Point(10, 10));
        EXPECT_EQ(surface->Paragraph()->Alignment(), taCenter);
        EXPECT_TRUE(form->CenterButton->Down());
        MouseClick(form->BulletButton, Point(10, 10));
        EXPECT_EQ(surface->Paragraph()->Numbering(), nsBullet);
        EXPECT_TRUE(form->BulletStyle1->Checked());

        // 2000 is past 1638, 0 is below 1 and "big" is no number, so each leaves the size at 10.
        for (const char* refused : {"2000", "0", "big"}) {
            form->FontSizeCombo->SetText(refused);
            // Called directly, as the combo would call it when its list closes.
            form->FontSizeComboCloseUp(form->FontSizeCombo, true);
            EXPECT_EQ(surface->SelAttributes()->Size(), 10) << refused;
        }
        form->FontSizeCombo->SetText("14");
        form->FontSizeComboCloseUp(form->FontSizeCombo, true);
        EXPECT_EQ(surface->SelAttributes()->Size(), 14);

        // A face that is not installed shows in red.
        surface->SelAttributes()->SetName("No Such Face");
        // Refreshed by hand after setting a face the system lacks.
        form->UpdateState();
        EXPECT_EQ(form->FontNameCombo->Text(), "No Such Face");
        EXPECT_EQ(form->FontNameCombo->Font()->Color(), clRed);
        Click(form->SaveExit1);
    });
}

TEST_F(RichEditForm, LayoutAt96DpiWithAndWithoutTheBars)
{
    struct Placement {
        Integer SurfaceTop, SurfaceBottom, RulerTop;
    };
    std::vector<Placement> placements;
    Integer clientHeight = 0, statusHeight = 0, rulerHeight = 0;
    Run([&](TvxRichEditForm* form) {
        // At 96 dpi the window opens at a fixed 610 × 455.
        EXPECT_EQ(form->PixelsPerInch(), 96);
        EXPECT_EQ(form->Width(), 610);
        EXPECT_EQ(form->Height(), 455);
        clientHeight = form->ClientHeight();
        statusHeight = form->StatusBar->Height();
        rulerHeight = form->Ruler->Height();
        auto note = [&] {
            TvxCustomRichEdit* surface = form->RichEdit1;
            placements.push_back({surface->Top(), surface->Top() + surface->Height(), form->Ruler->Top()});
            // In every layout the surface spans the form's width minus 8.
            EXPECT_EQ(surface->Width(), form->Width() - 8);
        };
        note();
        form->RichEdit1->SetSelStart(0);
        form->RichEdit1->SetSelLength(5);
        PumpMessages();
        SaveWindowToPng(form->Handle(), "richform-bars.png");
        // Each click hides one bar and unchecks its item. After all four, the surface fills the
        // whole client area.
        for (TMenuItem* item : {form->Toolbar1, form->FormatBar1, form->StatusBar1, form->Ruler1}) {
            Click(item);
            EXPECT_FALSE(item->Checked());
        }
        note();
        SaveWindowToPng(form->Handle(), "richform-nobars.png");
        // Turning the two bars back on must stack the tool bar above the format bar again.
        Click(form->Toolbar1);
        Click(form->FormatBar1);
        EXPECT_LT(form->Toolbar->Top(), form->FormatBar->Top());
        note();
        Click(form->Exit1);
    });
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(rulerHeight, 25);
    // Tool bar 24 and format bar 26, each under a 2-pixel bevel, then the ruler under its bevel.
    EXPECT_EQ(placements[0].RulerTop, 56);
    // The surface starts below the ruler: 54 + 25 + 2 = 81.
    EXPECT_EQ(placements[0].SurfaceTop, 54 + rulerHeight + 2);
    EXPECT_EQ(placements[0].SurfaceBottom, clientHeight - statusHeight);
    // With no bars, the surface runs from the client top to the client bottom.
    EXPECT_EQ(placements[1].SurfaceTop, 0);
    EXPECT_EQ(placements[1].SurfaceBottom, clientHeight);
    // With only the two bars, the surface starts directly under them, at 54.
    EXPECT_EQ(placements[2].SurfaceTop, 54);
}

TEST_F(RichEditForm, PrintMakesEachCopyOnceWithTheDeviceCountAtOne)
{
    // The editor's surface is made of this class too, so its page requests are recorded.
    auto* printing = MakeCaller<TPrintRecordingRichEdit>();
    Load(printing, CallerRtf);
    TPrinterCapture capture;
    // Printer output is captured instead of going to a device.
    Printer()->SetCapture(&capture);
    TPrintRecordingRichEdit::CopiesWhileRendering.clear();
    dialogs.AnswerNextCommonDialog(true, [](TCommonDialog* dialog) {
        EXPECT_TRUE(static_cast<TPrintDialog*>(dialog)->Collate);  // collation is offered
        // Three copies are asked for, on both the dialog and the printer.
        static_cast<TPrintDialog*>(dialog)->Copies = 3;
        Printer()->SetCopies(3);
    });
    Run(printing, [](TvxRichEditForm* form) {
        Click(form->Print1);
        Click(form->Exit1);
    });
    Printer()->SetCapture(nullptr);
    // Three renders, each at device count 1: each copy is printed as a separate pass, and the
    // count is back to 3 afterwards.
    EXPECT_EQ(TPrintRecordingRichEdit::CopiesWhileRendering, (std::vector<Integer>{1, 1, 1}));
    EXPECT_EQ(Printer()->Copies(), 3);
    // The printer is shared by the process, so its count is reset to 1 for later tests.
    Printer()->SetCopies(1);
}

// ---- bound callers

class RichEditFormBound : public RichEditForm {
protected:
    void SetUp() override
    {
        RichEditForm::SetUp();
        data = new TMemDataSet(nullptr);
        // A blob field for RTF and a 40-character string field, in one record that both callers
        // show.
        data->FieldDefs()->Add("Notes", ftBlob);
        data->FieldDefs()->Add("Title", ftString, 40);
        data->Open();
        data->AppendRecord({Variant(std::string(CallerRtf)), Variant(std::string("Alpha"))});
        data->First();
        source = new TDataSource(nullptr);
        source->SetDataSet(data);
        notes = Bound("Notes");
        title = Bound("Title");
        PumpMessages();
    }
    void TearDown() override
    {
        // The callers are freed before the data source they are linked to. RichEditForm::TearDown
        // is skipped, so host is deleted only once.
        delete host;
        host = nullptr;
        PumpMessages();
        delete source;
        data->Free();
        UsSettings::TearDown();
    }
    TvxDBRichEdit* Bound(const char* field)
    {
        auto* control = MakeCaller<TvxDBRichEdit>();
        control->SetDataSource(source);
        control->SetDataField(field);
        return control;
    }

    TMemDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TvxDBRichEdit* notes = nullptr;
    TvxDBRichEdit* title = nullptr;
};

TEST_F(RichEditFormBound, SaveAndExitWritesRichTextToTheBlobAndPlainTextToAStringField)
{
    EXPECT_TRUE(Run(notes, [](TvxRichEditForm* form) {
        TypeAtEnd(form, "MORE");
        Click(form->SaveExit1);
    }));
    // Save and Exit puts the record into edit without posting it.
    EXPECT_EQ(data->State(), dsEdit);
    const std::string blob = data->FieldByName("Notes")->AsString();
    // rfind from position 0 checks that the blob starts with "{\rtf", so it was stored as RTF.
    EXPECT_EQ(blob.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(blob.find("MORE"), std::string::npos);

    EXPECT_TRUE(Run(title, [](TvxRichEditForm* form) {
        form->RichEdit1->SelectAll();
        TypeText("Gamma");
        Click(form->SaveExit1);
    }));
    // The string field receives only the plain text.
    EXPECT_EQ(data->FieldByName("Title")->AsString(), "Gamma");
    EXPECT_TRUE(title->Modified());
    data->Post();
    // Posting keeps the written value.
    EXPECT_EQ(data->FieldByName("Title")->AsString(), "Gamma");
}

TEST_F(RichEditFormBound, PrintFromTheEditorPutsTheTextOnTheFilePrinter)
{
    // Removes any earlier output, so only this print is read.
    std::remove(FilePrinterOutputPath().c_str());
    // The print dialog is accepted unchanged.
    dialogs.AnswerNextCommonDialog(true);
    Run(notes, [](TvxRichEditForm* form) {
        TypeAtEnd(form, "typed");
        Click(form->Print1);
        Click(form->SaveExit1);
    });
    // The adjacent literals join into one string: the paragraphs' texts with no line breaks, then
    // a form feed ending the single page.
    EXPECT_EQ(FilePrinterText(), "first line" "second line" "typed\f");
}

TEST_F(RichEditFormBound, SaveAndExitThatCannotEditKeepsTheWindowOpenWithTheReason)
{
    // Every attempt to edit fails, so Save and Exit cannot put the record into edit.
    data->BeforeEdit = [](TDataSet*) { throw EDatabaseError("Record is locked by another user"); };
    bool openAfterSave = false;
    // The first box acknowledges the error message with OK; the second answers the exit question
    // with No.
    dialogs.AnswerNextBox(mrOk);
    dialogs.AnswerNextBox(mrNo);
    const bool accepted = Run(notes, [&](TvxRichEditForm* form) {
        TypeAtEnd(form, "KEEP");
        Click(form->SaveExit1);
        Later([&, form] {
            // After the refused save the window is still open. Exit then discards the typed text.
            openAfterSave = form->Visible() && form->ModalResult() == mrNone;
            Click(form->Exit1);
        });
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(openAfterSave);
    ASSERT_GE(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "Record is locked by another user");
    // The record never left browse state.
    EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(RichEditFormBound, F2OpensTheEditorOnlyWithTheEditItemOption)
{
    for (bool withEdit : {true, false}) {
        TvxRichEditPopupOptions options = notes->PopupOptions();
        // rpoPopupEdit is on in the first pass and off in the second.
        if (withEdit)
            options.Include(rpoPopupEdit);
        else
            options.Exclude(rpoPopupEdit);
        notes->SetPopupOptions(options);
        // F2 goes to the bound control that holds the focus.
        notes->SetFocus();
        PumpMessages();
        bool opened = false;
        dialogs.AnswerNextModalForm([&](TCustomForm* form) {
            opened = dynamic_cast<TvxRichEditForm*>(form) != nullptr;
            // Ends the window by setting its modal result, whichever form was shown.
            form->SetModalResult(mrCancel);
        });
        TypeKey(VK_F2);
        EXPECT_EQ(opened, withEdit) << withEdit;
        if (!opened) notes->Execute();  // uses up the script
    }
}

}  // namespace
