// The maintenance commands of the "Админ" menu: "Перенести данные" (N124), which merges the
// transfer copy into this installation, and "Проверка" (N153), which deletes stale live records.
#pragma once

namespace zelt::store {
class TableSet;
}

namespace zelt::app {

class Clock;
class FormModel;
class MainWindowActivation;
class UiServices;

// What the maintenance commands touch: the menu items, the work area's tab and the progress
// window, the tables they merge and check, the confirmation box, the moment that names their
// safety copy, and the main window made active again once the box has closed.
struct TransferCommandContext {
    FormModel& model;
    store::TableSet& tables;
    UiServices& ui;
    const Clock& clock;
    MainWindowActivation& mainWindow;
};

void installTransferCommands(TransferCommandContext c);

}  // namespace zelt::app
