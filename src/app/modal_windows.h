// Showing one of the program's windows modally over the main window, which is active again once
// the window has closed.
#pragma once

#include <string>

namespace zelt::app {

class ModalWindows {
public:
    virtual ~ModalWindows() = default;
    // Shows window `form` (TForm2, TForm4, ...); on the desktop it returns when the window is closed.
    virtual void showWindow(const std::string& form) = 0;
};

}  // namespace zelt::app
