/*
 * Walks every control present in the model when it is called and registers handlers that drive the
 * table named by the control's dataSource number. Navigator clicks move or change the record by
 * the button name in the event text. Grid events select rows, type into fields through the engine,
 * and sort on a title click where the grid has a sorted table. Controls added after this call get
 * no handlers. Three events on DBGrid21 refresh the case count in a status panel.
 */
#include "app/grid_rules.h"

#include "app/form/form_model.h"
#include "app/registers.h"
#include "base/error.h"
#include "store/table_set.h"

#include <map>

namespace zelt::app {
namespace {

// The table a title click sorts: the grid's own, except the archive others' grid, which sorts the
// live others' table.
const std::map<std::string, int>& sortedTables() {
    // The archive others' grid, DBGrid19, sorts table 33 like DBGrid17; grids not listed get no
    // TitleClick handler.
    static const std::map<std::string, int> m = {{"DBGrid1", 1},   {"DBGrid5", 5},   {"DBGrid9", 9},  {"DBGrid13", 13},
                                                 {"DBGrid17", 33}, {"DBGrid19", 33}, {"DBGrid21", 41}};
    return m;
}

void caseCount(FormModel& model, store::TableSet& tables) {
    // Status panel 1 shows the record count of the PKOU table.
    setPanel(model, 1, "Несовершеннолетних - " + std::to_string(tables.table(store::TableId::PKOU).recordCount()), true);
}

void navigate(store::Table& t, const std::string& button) {
    if (button == "first") t.first();
    else if (button == "prior") t.prior();
    else if (button == "next") t.next();
    else if (button == "last") t.last();
    else if (button == "insert") t.insert();
    else if (button == "delete") t.deleteRecord();
    else if (button == "edit") t.edit();
    else if (button == "post") t.post();
    else if (button == "cancel") t.cancel();
    else if (button == "refresh") t.refresh();
    else throw EngineError("нет кнопки навигатора " + button);
}

}  // namespace

void registerGridHandlers(FormModel& m, store::TableSet& tables) {
    for (const auto& c : m.controls()) {
        const std::string name = c->name;
        if (c->kind == ControlKind::Navigator) {
            const int source = c->dataSource;
            // The table number is taken when the handler is registered, not when the click
            // happens.
            m.on(name, "Click", [&tables, source](const EventArgs& a) { navigate(tables.table(source), a.text); });
            continue;
        }
        if (c->kind != ControlKind::Grid) continue;
        const int source = c->dataSource;
        m.on(name, "Select", [&tables, source](const EventArgs& a) {
            store::Table& t = tables.table(source);
            // The cursor moves only when the selected row differs from the current one.
            if (t.currentRow() != a.row) t.gotoRow(a.row);
        });
        m.on(name, "CellEdit", [&tables, &m, name, source](const EventArgs& a) {
            // Read-only is checked at each edit, so switching grid editing takes effect without
            // registering handlers again.
            if (m.get(name).readOnly) return;
            store::Table& t = tables.table(source);
            // A negative row edits the current record in place.
            if (a.row >= 0 && t.currentRow() != a.row) t.gotoRow(a.row);
            t.edit();
            t.setText(a.field, a.text);
        });
        const auto sorted = sortedTables().find(name);
        if (sorted != sortedTables().end()) {
            const int target = sorted->second;
            // The index name is the clicked field's name with "1" appended: a title for field X
            // selects index "X1".
            m.on(name, "TitleClick", [&tables, target](const EventArgs& a) { tables.table(target).setIndexName(a.field + "1"); });
        }
    }
    // The count is refreshed after keys and mouse clicks on the institutions' grid.
    for (const char* event : {"KeyDown", "KeyUp", "MouseUp"})
        m.on("DBGrid21", event, [&m, &tables](const EventArgs&) { caseCount(m, tables); });
}

}  // namespace zelt::app
