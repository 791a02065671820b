/*
 * Writes a finished report into the report folder the UI services name, creating that folder
 * first, then asks the desktop to open the file; when that fails, a message names the file
 * instead.
 */
#include "app/report_presenter.h"

#include "app/ui_services.h"
#include "base/error.h"
#include "reports/docx_writer.h"

#include <filesystem>
#include <system_error>

namespace zelt::app {

void ReportPresenter::show(std::unique_ptr<reports::Document> document) {
    const std::filesystem::path folder = ui_.reportFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw EngineError("Не удаётся создать папку для отчётов " + folder.string());
    const std::filesystem::path path = reports::writeDocx(*document, folder);
    // Cleared before the keep check, so last() returns null after any report written while keeping
    // is off.
    last_.reset();
    if (ui_.keepsLastReport()) last_ = std::move(document);
    if (!ui_.openDocument(path.string()))
        ui_.message("Отчёт записан в файл " + path.string() +
                    ", но открыть его не удалось: нет программы, которая открывает документы .docx. "
                    "Откройте этот файл в текстовом процессоре.");
}

}  // namespace zelt::app
