// Running a dialog's modal form for real with a script inside its modal loop.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"

// Calls execute, which shows a form of class TDlg modally; the script runs inside the form's modal loop with the
// form active and ends it (Cancel when the script leaves the form open). Returns execute's result.
template <class TDlg>
bool RunScriptedForm(TScriptedDialogs& boxes, const std::function<bool()>& execute,
                     const std::function<void(TDlg*)>& script)
{
    boxes.AnswerNextModalForm([&](TCustomForm* shown) {
        ActivateForm(shown);
        PumpMessages();
        if (auto* form = dynamic_cast<TDlg*>(shown))
            script(form);
        else
            ADD_FAILURE() << "not the expected form";
        if (shown->ModalResult() == mrNone) shown->SetModalResult(mrCancel);
    });
    return execute();
}
