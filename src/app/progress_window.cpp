#include "app/progress_window.h"

#include "app/form/form_model.h"
#include "app/ui_services.h"

#include <algorithm>

namespace zelt::app {

ProgressWindow::ProgressWindow(FormModel& model, UiServices& ui, const std::string& caption) : model_(model) {
    FormModel& m = model_;
    m.setCaption("TForm7", caption);
    Control& bar = m.get("ProgressBar1");
    bar.itemIndex = 0;
    m.changed(bar);
    m.setVisible("TForm7", true);
    ui.showWindow("TForm7", false);
}

ProgressWindow::~ProgressWindow() { model_.setVisible("TForm7", false); }

void ProgressWindow::setMaximum(int maximum) {
    Control& bar = model_.get("ProgressBar1");
    bar.width = maximum;
    bar.itemIndex = 0;
    shownAt_ = 0;
    model_.changed(bar);
}

void ProgressWindow::step() {
    Control& bar = model_.get("ProgressBar1");
    ++bar.itemIndex;
    // The position is always exact; the view is told about it every half percent, since painting
    // the bar costs more than merging a record.
    const int every = std::max(1, bar.width / 200);
    if (bar.itemIndex - shownAt_ >= every || bar.itemIndex >= bar.width) {
        shownAt_ = bar.itemIndex;
        model_.changed(bar);
    }
}

}  // namespace zelt::app
