// The main window becoming the active window again once a question box or another window of the
// program has closed over it: the one thing a command asks of the window after a dialog.
#pragma once

namespace zelt::app {

class MainWindowActivation {
public:
    virtual ~MainWindowActivation() = default;
    // Opens the always-open tables that are closed; a table that cannot be opened shows its error.
    virtual void formActivate() = 0;
};

}  // namespace zelt::app
