// Showing a finished report: written as a new document in the report folder and opened by the
// desktop's word processor; its model kept when the UI services ask for it.
#pragma once

#include "reports/document.h"

#include <memory>

namespace zelt::app {

class UiServices;

class ReportPresenter {
public:
    explicit ReportPresenter(UiServices& ui) : ui_(ui) {}

    // Writes `document` and opens it. A folder or file that cannot be written is an EngineError;
    // a document the desktop cannot open is told in a message naming its file.
    void show(std::unique_ptr<reports::Document> document);
    // The last report written, when the UI services keep it (UiServices::keepsLastReport).
    const reports::Document* last() const { return last_.get(); }

private:
    UiServices& ui_;
    std::unique_ptr<reports::Document> last_;
};

}  // namespace zelt::app
