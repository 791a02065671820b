/*
 * Builds and runs the column pickers of the universal reports. addPickerControls gives TForm2 or
 * TForm3 a two-column tick list of the report's choices and a button, and Picker shows that window
 * through ModalWindows and hands the ticks to a callback once it is closed. close() clears the
 * callback before calling it, so it runs at most once per open(); while the modal run is still
 * going, close() only hides the window and open() delivers the ticks afterwards.
 */
#include "app/pickers.h"

#include "app/modal_windows.h"
#include "reports/universal.h"

namespace zelt::app {
namespace {

struct PickerDef {
    const char* form;
    reports::Universal report;
    int listHeight;  // pixels; both lists are 250 wide
};

// A form missing from this table gets no controls from addPickerControls.
const PickerDef kPickers[] = {{"TForm2", reports::Universal::Minors, 273},
                              {"TForm3", reports::Universal::Families, 377}};

std::string listName(const std::string& form) { return form + ".CheckListBox1"; }
std::string buttonName(const std::string& form) { return form + ".BitBtn1"; }

}  // namespace

void addPickerControls(FormModel& model, const std::string& form) {
    for (const PickerDef& p : kPickers) {
        if (form != p.form) continue;
        Control& list = model.add(listName(form), ControlKind::CheckListBox, form);
        list.items = reports::universalChoices(p.report);
        // Every choice starts unticked; nothing else here resets the ticks, so a later opening
        // keeps the previous choice.
        list.checked.assign(list.items.size(), false);
        list.listColumns = 2;
        list.width = 250;
        list.height = p.listHeight;
        model.add(buttonName(form), ControlKind::Button, form, "Жми");
    }
}

Picker::Picker(FormModel& model, ModalWindows& windows, std::string form)
    : model_(model), windows_(windows), form_(std::move(form)) {
    // "Жми" and the close box both close the window; there is no cancel.
    model_.on(buttonName(form_), "Click", [this](const EventArgs&) { close(); });
    model_.on(form_, "Close", [this](const EventArgs&) { close(); });
}

void Picker::open(std::function<void(const std::vector<bool>&)> closed) {
    closed_ = std::move(closed);
    showing_ = true;
    try {
        windows_.showWindow(form_);
    } catch (...) {
        showing_ = false;
        throw;
    }
    showing_ = false;
    // A run that returns with the window still visible leaves the ticks for a later close().
    if (!model_.get(form_).visible) close();
}

void Picker::close() {
    model_.setVisible(form_, false);
    // Closed inside the modal run: open() takes the ticks once the run is over.
    if (showing_ || !closed_) return;
    auto closed = std::move(closed_);
    closed_ = nullptr;
    closed(model_.get(listName(form_)).checked);
}

}  // namespace zelt::app
