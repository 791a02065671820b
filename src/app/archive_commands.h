// The archive commands of the main window: the "В архив", "Архив мать" and "Архив отец" buttons of
// the cards, and "Перенести из архива" and "Удалить" on the archive grids' menus.
#pragma once

namespace zelt::store {
class TableSet;
}

namespace zelt::app {

class DataBinder;
class FormModel;
class MainWindowActivation;
class UiServices;

// What the archive commands touch: the texts the cards show, the tables they move records
// between, the confirmation box, and the main window made active again once the box has closed.
struct ArchiveCommandContext {
    FormModel& model;
    DataBinder& binder;
    store::TableSet& tables;
    UiServices& ui;
    MainWindowActivation& mainWindow;
};

void installArchiveCommands(ArchiveCommandContext c);

}  // namespace zelt::app
