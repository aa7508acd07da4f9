// vxcontrols_rich_bench: how long the rich-text control takes to print one long paragraph on the default printer,
// how long its editor window takes to close over a long text, beside a plain form's close, and how long a
// double-spaced note takes to load, beside the raw stream (run it on demand; times in seconds).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "rtl/Classes.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vxcontrols/richtext/vxrich.h"
#include "vxcontrols/richtext/vxriched.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

void Load(TvxCustomRichEdit* edit, const std::string& text)
{
    TStringStream stream(text);
    edit->LoadRichStream(&stream, false, false);
}

// Words of six letters and a blank, one paragraph of about that many characters.
std::string Paragraph(Integer characters)
{
    std::string text;
    while (Integer(text.size()) < characters) text += "lorem ";
    return text;
}

std::string NumberedLines(Integer count)
{
    std::string text;
    for (Integer i = 0; i < count; ++i) text += "Line " + std::to_string(i) + " of a long text\r\n";
    return text;
}

// A saved note of double-spaced paragraphs, as the window writes one.
std::string SpacedNote(Integer paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (Integer i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\sl480\\slmult1 Line " + std::to_string(i) + " of a double-spaced note\\par\n";
    return rtf + "}";
}

DWORD CALLBACK ReadString(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done)
{
    auto* text = reinterpret_cast<std::string*>(cookie);
    *done = LONG(std::min<size_t>(size_t(size), text->size()));
    std::memcpy(buffer, text->data(), size_t(*done));
    text->erase(0, size_t(*done));
    return 0;
}

// Loading through the control (which puts back the spacing Wine's reader drops) beside the raw stream into the window.
void LoadSpaced(TvxCustomRichEdit* edit, Integer paragraphs)
{
    const std::string rtf = SpacedNote(paragraphs);
    edit->Lines()->Clear();
    const LARGE_INTEGER start = Now();
    Load(edit, rtf);
    const LARGE_INTEGER loaded = Now();
    edit->Lines()->Clear();
    std::string raw = rtf;
    EDITSTREAM stream{DWORD_PTR(&raw), 0, &ReadString};
    const LARGE_INTEGER rawStart = Now();
    SendMessageA(edit->Handle(), EM_STREAMIN, SF_RTF, LPARAM(&stream));
    std::printf("load %d double-spaced paragraphs: %.2f s (raw stream %.2f s)\n", int(paragraphs),
                Seconds(start, loaded), Seconds(rawStart, Now()));
}

void PrintParagraph(TvxCustomRichEdit* edit, Integer characters)
{
    Load(edit, Paragraph(characters));
    const LARGE_INTEGER start = Now();
    edit->Print("bench");
    std::printf("print a paragraph of %d characters: %.2f s\n", int(characters), Seconds(start, Now()));
}

// Closes the next modal form as soon as it shows; the time of its closing.
void CloseNextModalForm(TScriptedDialogs& dialogs, LARGE_INTEGER& closing)
{
    dialogs.AnswerNextModalForm([&](TCustomForm* form) {
        PumpMessages();
        form->SetModalResult(mrCancel);
        PostMessageA(form->Handle(), WM_NULL, 0, 0);  // the modal loop sees the result at its next message
        closing = Now();
    });
}

// A plain form's modal close: what hiding a top-level window costs on this desktop (under Wine without a window
// manager, 2 s spent waiting for one).
void ClosePlainForm()
{
    TForm* form = CreateObject<TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    TScriptedDialogs dialogs;
    LARGE_INTEGER closing{};
    CloseNextModalForm(dialogs, closing);
    form->ShowModal();
    std::printf("close a plain form: %.2f s\n", Seconds(closing, Now()));
    delete form;
}

// The editor window opens over the text and is closed at once; the time from its closing to Execute's return,
// split at the editor's close event into hiding the window and freeing it.
void CloseEditor(TvxCustomRichEdit* edit, Integer lines)
{
    Load(edit, NumberedLines(lines));
    TScriptedDialogs dialogs;
    LARGE_INTEGER closing{};
    LARGE_INTEGER hidden{};
    CloseNextModalForm(dialogs, closing);
    edit->OnCloseDialog = [&](TForm*) { hidden = Now(); };
    edit->Execute();
    const LARGE_INTEGER freed = Now();
    edit->OnCloseDialog = nullptr;
    std::printf("close the editor over %d lines: %.2f s (hide %.2f s, free %.2f s)\n", int(lines),
                Seconds(closing, freed), Seconds(closing, hidden), Seconds(hidden, freed));
}

int Run()
{
    TForm* form = CreateObject<TForm>(nullptr);
    form->SetBounds(20, 20, 500, 400);
    auto* edit = new TvxCustomRichEdit(form);
    edit->SetParent(form);
    edit->SetBounds(8, 8, 470, 360);
    form->Show();
    PumpMessages();
    for (Integer paragraphs : {400, 4000}) LoadSpaced(edit, paragraphs);
    for (Integer characters : {4000, 8000, 20000}) PrintParagraph(edit, characters);
    ClosePlainForm();
    for (Integer lines : {10, 5000, 30000}) CloseEditor(edit, lines);
    delete form;
    return 0;
}

}  // namespace

int main()
{
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxcontrols_rich_bench: %s\n", e.what());
        return 1;
    }
}
