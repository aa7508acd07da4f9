// A dialog read from its form file: components, properties, nesting, menus, event bindings, and how it behaves.
#include <gtest/gtest.h>

#include <memory>

#include "classes/FormResource.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TestHelpers.h"

// A form whose components and handlers are bound from its form file by name: Publish gives each
// field and handler the name the file uses, and reading the file fills those fields and hooks
// those methods to events.
class TNoteForm : public TForm {
    DUN_CLASS(TNoteForm, TForm)
public:
    explicit TNoteForm(TComponent* owner) : TForm(owner) {}

    // These stay null until reading the form file binds a component of the matching published
    // name.
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* AddButton = nullptr;
    TButton* CancelButton = nullptr;
    TPanel* Panel1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    int created = 0;
    int exits = 0;

    void FormCreate(TObject*) { ++created; }
    // Keeps Add enabled exactly while the edit holds text, so the default button can only close
    // the dialog once something has been typed.
    void Edit1Change(TObject*) { AddButton->SetEnabled(!Edit1->Text().empty()); }
    void Exit1Click(TObject*) { ++exits; }

    // Each string must match the name in the form file. A mismatch leaves that field null, or that
    // event unbound.
    static void Publish(TPublisher<TNoteForm>& p)
    {
        p.Field("Label1", &TNoteForm::Label1);
        p.Field("Edit1", &TNoteForm::Edit1);
        p.Field("AddButton", &TNoteForm::AddButton);
        p.Field("CancelButton", &TNoteForm::CancelButton);
        p.Field("Panel1", &TNoteForm::Panel1);
        p.Field("MainMenu1", &TNoteForm::MainMenu1);
        p.Field("Exit1", &TNoteForm::Exit1);
        p.Method("FormCreate", &TNoteForm::FormCreate);
        p.Method("Edit1Change", &TNoteForm::Edit1Change);
        p.Method("Exit1Click", &TNoteForm::Exit1Click);
    }
};

// Counts the windows made for it.
class TWindowCountForm : public TForm {
    DUN_CLASS(TWindowCountForm, TForm)
public:
    explicit TWindowCountForm(TComponent* owner) : TForm(owner) {}
    int windowsMade = 0;

protected:
    // Counts each window creation, then lets the base form make the window.
    void CreateWnd() override
    {
        ++windowsMade;
        TForm::CreateWnd();
    }
};

namespace {

// Creating the form reads its form file, and FormCreate runs once during that.
TEST(FormFile, ComponentsPropertiesAndEventsComeFromTheFormFile)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TNoteForm> form(CreateObject<TNoteForm>(nullptr));
    ASSERT_NE(form->Edit1, nullptr);
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->Caption(), "Adding a note");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_TRUE(form->Font()->Style().Contains(fsBold));
    EXPECT_EQ(form->Edit1->Parent(), form.get());
    EXPECT_EQ(form->Edit1->MaxLength(), 78);
    EXPECT_TRUE(form->Edit1->Font()->Style().Contains(fsBold));  // parent font
    EXPECT_EQ(form->Label1->FocusControl(), form->Edit1);
    EXPECT_TRUE(form->AddButton->Default());
    EXPECT_EQ(form->AddButton->ModalResult(), mrOk);
    EXPECT_FALSE(form->AddButton->Enabled());
    EXPECT_EQ(form->CancelButton->TabOrder(), 2);
    EXPECT_EQ(form->Panel1->Color(), clRed);
    EXPECT_EQ(form->Panel1->Font()->Color(), clNavy);
    ASSERT_EQ(form->Panel1->ControlCount(), 1);
    // The shape is the panel's only control, so it sits at index 0.
    auto* shape = dynamic_cast<TShape*>(form->Panel1->Controls(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Brush()->Color(), clYellow);
    EXPECT_EQ(form->Menu(), form->MainMenu1);
    ASSERT_EQ(form->MainMenu1->Items()->Count(), 1);
    // Exit1 is the first item under the menu's only top-level item.
    EXPECT_EQ(form->MainMenu1->Items()->Items(0)->Items(0), form->Exit1);
    EXPECT_EQ(form->Exit1->ShortCut(), ShortCut('X', {ssCtrl}));
}

TEST(FormFile, ReadDialogWorksModallyWithItsHandlers)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TNoteForm> form(CreateObject<TNoteForm>(nullptr));
    // Runs inside the modal loop. Enter with an empty edit does nothing, because Add is disabled.
    // Typing fires Edit1Change and enables Add. Ctrl+X reaches Exit1 through its shortcut and
    // counts one exit. The second Enter presses the default Add, whose ModalResult mrOk ends the
    // loop.
    dialogs.AnswerNextModalForm([](TCustomForm* f) {
        auto* note = static_cast<TNoteForm*>(f);
        TypeKey(VK_RETURN);  // Add is disabled: nothing happens
        TypeText("late fee");
        TypeKey('X', {ssCtrl});
        TypeKey(VK_RETURN);
        // If the keys did not close the dialog, abort so ShowModal returns and the test fails
        // instead of waiting.
        if (note->ModalResult() == mrNone) note->SetModalResult(mrAbort);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Edit1->Text(), "late fee");
    EXPECT_EQ(form->exits, 1);
}

TEST(FormFile, FormWrittenBackReadsTheSame)
{
    TScriptedDialogs dialogs;
    std::unique_ptr<TNoteForm> form(CreateObject<TNoteForm>(nullptr));
    // Writes the form back as form-file text, including the event bindings by handler name.
    const std::string text = WriteComponentText(form.get());
    EXPECT_NE(text.find("object Edit1: TEdit"), std::string::npos);
    EXPECT_NE(text.find("OnChange = Edit1Change"), std::string::npos);
    EXPECT_NE(text.find("Color = clRed"), std::string::npos);
    EXPECT_NE(text.find("object Exit1: TMenuItem"), std::string::npos);
}

// Sizes read before the form style and border: the window is made once, after the file, with its style and client area.
TEST(FormFile, TheWindowIsMadeOnceAfterTheFileIsRead)
{
    std::unique_ptr<TWindowCountForm> form(CreateObject<TWindowCountForm>(nullptr));
    // Width and Height come before BorderStyle and FormStyle here. No window may be made while
    // reading, or it would get the wrong style.
    ReadComponentText(form.get(), R"(object WindowCountForm: TWindowCountForm
  Width = 400
  Height = 300
  BorderStyle = bsSingle
  ClientHeight = 250
  FormStyle = fsMDIForm
end
)");
    EXPECT_EQ(form->windowsMade, 0);
    form->HandleNeeded();
    EXPECT_EQ(form->windowsMade, 1);
    // fsMDIForm gives the form an MDI client window.
    EXPECT_NE(form->ClientHandle(), nullptr);
    // The ClientHeight read last wins over the earlier Height of 300.
    EXPECT_EQ(form->ClientHeight(), 250);
    // bsSingle leaves the window without a sizing frame.
    EXPECT_EQ(GetWindowLongA(form->Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
}

}  // namespace
