// What the grids and navigator bars of the main window do: row selection and typing through the
// engine, sorting by a title click, the institutions' case count, and the ten navigator buttons.
#pragma once

namespace zelt::store {
class TableSet;
}

namespace zelt::app {

class FormModel;

// Registers the handlers of every Grid and Navigator control of the model; they move, edit and
// sort the controls' tables.
void registerGridHandlers(FormModel& model, store::TableSet& tables);

}  // namespace zelt::app
