/*
 * Each question is a temporary form built on the spot, shown modally over its owner and thrown
 * away when the function returns. The button handlers write the answer into a local variable of
 * the asking function and then unload the form, which ends the modal Show. The function returns
 * what that variable holds, so a prompt dismissed without a choice yields its starting value.
 */
#include "host/DesignerPrompts.h"

#include "platform/control/PageWidgets.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextBox.h"

#include <memory>

namespace tavelo::host {

namespace ui = platform::ui;
using platform::control::PlaceLabel;
using platform::control::PlaceOn;

namespace {

// Twips.
constexpr double Margin = 120, ButtonWidth = 1095, ButtonHeight = 375;
constexpr double PromptWidth = 5040, PromptHeight = 1740;

// A framed prompt of the standard size, centred on its owner.
std::shared_ptr<ui::Form> NewPrompt(ui::Form& owner, std::string caption) {
    auto form = std::make_shared<ui::Form>();
    form->setBorderStyle(1);
    form->setCaption(std::move(caption));
    form->Move(owner.Left() + (owner.Width() - PromptWidth) / 2,
               owner.Top() + (owner.Height() - PromptHeight) / 2, PromptWidth, PromptHeight);
    return form;
}

// Lays the buttons out from the right: slot 0 of `slots` is leftmost, and the last one ends one
// Margin before the client edge. With three slots the lefts are 3645, 2430 and 1215 twips short of
// the client width. The client width is used because the frame takes part of PromptWidth.
ui::CommandButton& PlaceButton(ui::Form& form, std::string name, std::string caption, int slot,
                               int slots) {
    const ui::RECT c = form.ClientRect();
    const double clientWidth = (c.right - c.left) * ui::TwipsPerPixel;
    const double left = clientWidth - (slots - slot) * (ButtonWidth + Margin);
    auto& b =
        PlaceOn<ui::CommandButton>(form, std::move(name), left, 780, ButtonWidth, ButtonHeight);
    b.setCaption(std::move(caption));
    b.setVisible(true);
    return b;
}

} // namespace

SaveAnswer AskSaveChanges(ui::Form& owner, const std::string& name) {
    auto form = NewPrompt(owner, "tavelo-host design");
    PlaceLabel(*form, "lblQuestion", "Save changes to " + name + "?", Margin, Margin * 2,
               PromptWidth - 3 * Margin, 375)
        .setVisible(true);
    // Stays Cancel unless a button handler overwrites it, which covers closing by the frame.
    SaveAnswer answer = SaveAnswer::Cancel;
    auto& yes = PlaceButton(*form, "cmdYes", "&Yes", 0, 3);
    auto& no = PlaceButton(*form, "cmdNo", "&No", 1, 3);
    auto& cancel = PlaceButton(*form, "cmdCancel", "Cancel", 2, 3);
    ui::Form* f = form.get();
    // Holds the form by plain pointer: a shared_ptr kept in a button's handler would make the form
    // own itself through its child.
    auto answerWith = [&answer, f](SaveAnswer a) {
        return [&answer, f, a] {
            answer = a;
            f->Unload();
        };
    };
    yes.OnClick = answerWith(SaveAnswer::Yes);
    no.OnClick = answerWith(SaveAnswer::No);
    cancel.OnClick = answerWith(SaveAnswer::Cancel);
    form->setDefaultButton(std::static_pointer_cast<ui::Control>(yes.shared_from_this()));
    form->setCancelButton(std::static_pointer_cast<ui::Control>(cancel.shared_from_this()));
    form->Show(ui::vbModal);
    form->Unload();
    return answer;
}

std::optional<std::string> AskFileName(ui::Form& owner, const std::string& current) {
    auto form = NewPrompt(owner, "Save As");
    PlaceLabel(*form, "lblFile", "File name:", Margin, Margin, 1200, 300).setVisible(true);
    auto& box = PlaceOn<ui::TextBox>(*form, "txtFile", Margin, 420, PromptWidth - 3 * Margin, 315);
    box.setText(current);
    box.setSelStart(0);
    // With the whole name selected, typing replaces it at once.
    box.setSelLength(static_cast<int>(current.size()));
    box.setVisible(true);
    std::optional<std::string> answer;
    auto& ok = PlaceButton(*form, "cmdOK", "OK", 0, 2);
    auto& cancel = PlaceButton(*form, "cmdCancel", "Cancel", 1, 2);
    ui::Form* f = form.get();
    ok.OnClick = [&answer, &box, f] {
        // An empty box leaves the answer unset, so OK then counts as Cancel.
        if (!box.Text().empty()) answer = box.Text();
        f->Unload();
    };
    cancel.OnClick = [f] { f->Unload(); };
    form->setDefaultButton(std::static_pointer_cast<ui::Control>(ok.shared_from_this()));
    form->setCancelButton(std::static_pointer_cast<ui::Control>(cancel.shared_from_this()));
    form->Show(ui::vbModal);
    form->Unload();
    return answer;
}

} // namespace tavelo::host
