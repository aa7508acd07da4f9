// A shown, active form holding an index chooser and an incremental search edit, with message boxes scripted and
// timers on the test's clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "vcl/Forms.h"
#include "vcl/TestHelpers.h"
#include "vcl/TestSeams.h"
#include "vxdata/Vxkeycb.h"

class KeyComboForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.reset(CreateObject<TForm>(nullptr));
        form->SetBounds(100, 100, 320, 240);
        combo = new TvxKeyCombo(form.get());
        combo->SetName("Keys");
        combo->SetParent(form.get());
        combo->SetBounds(8, 8, 200, 21);
        search = new TvxIncrementalSearch(form.get());
        search->SetName("Search");
        search->SetParent(form.get());
        search->SetBounds(8, 40, 200, 24);
        search->OnAfterSearch = [this](TvxIncrementalSearch*, bool found) { searches.push_back(found); };
        source = new TDataSource(form.get());
        form->Show();
        ActivateForm(form.get());
        PumpMessages();
    }

    void TearDown() override { form.reset(); }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (Integer i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
        return items;
    }

    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& box : dialogs.Shown) texts.push_back(box.Text);
        return texts;
    }

    // Opens the list with the mouse and clicks the item.
    void PickWithMouse(Integer index)
    {
        DropWithMouse();
        ClickItem(index);
    }

    void DropWithMouse()
    {
        MouseClick(combo, {combo->Width() - 8, combo->Height() / 2});
        ASSERT_TRUE(PumpUntil([this] { return combo->DroppedDown(); }));
    }

    // Clicks an item of the open list.
    void ClickItem(Integer index)
    {
        const Integer itemHeight = Integer(SendMessageA(combo->Handle(), CB_GETITEMHEIGHT, 0, 0));
        MouseClick(combo, {20, combo->Height() + 2 + itemHeight * index + itemHeight / 2});
        PumpMessages();
    }

    // Types into the search edit with real keys.
    void TypeIntoSearch(const std::string& text)
    {
        search->SetFocus();
        TypeText(text);
    }

    TScriptedDialogs dialogs;
    TManualTimers timers;
    std::unique_ptr<TForm> form;
    TvxKeyCombo* combo = nullptr;
    TvxIncrementalSearch* search = nullptr;
    TDataSource* source = nullptr;
    std::vector<bool> searches;  // what each search reported, in order
};
