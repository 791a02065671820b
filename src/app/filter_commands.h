// The field filter context menus of the live and archived minors' and parents' grids: their items
// in the form model and the commands that narrow the grid's table.
#pragma once

namespace zelt::store {
class TableSet;
}

namespace zelt::app {

class Clock;
class DataBinder;
class FormModel;
class UiServices;

// What the filter commands touch: the menus they add to, the card texts they offer, the grids'
// tables they narrow, the input dialog, and today's date for the year filter.
struct FilterCommandContext {
    FormModel& model;
    DataBinder& binder;
    store::TableSet& tables;
    UiServices& ui;
    const Clock& clock;
};

// Adds PopupMenu1, PopupMenu6, PopupMenu2 and PopupMenu7 with their items to the model
// and registers the Click handlers of the filter items. The archive menus' "Удалить" and
// "Перенести из архива" items are added without a handler: the archive commands register those.
void installFilterMenus(FilterCommandContext c);

}  // namespace zelt::app
