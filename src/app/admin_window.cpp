/*
 * Builds the Administrator window's controls in the shared form model and wires its buttons to the
 * table set. Each clear button names an inclusive range of table numbers. Clicking it settles any
 * pending intent, ends open edits in the range and writes a safety copy named by a clock stamp and
 * the caption. It then closes the range, empties its files together and reopens them. The four
 * grids are bound to the transfer masters of kGridSources, two grids to each column panel, with
 * columns taken from each table's layout.
 */
#include "app/admin_window.h"

#include "app/clock.h"
#include "app/main_window_layout.h"
#include "store/layout.h"
#include "store/safety_copy.h"
#include "store/table_emptying.h"
#include "store/table_set.h"
#include "store/tree.h"

namespace zelt::app {

namespace {

// The right-hand panel holds the open button and both grid columns.
constexpr const char* kRightSide = "TForm6.Panel2";
// The grids in two columns: minors left, families right; the transfer copy above its archive.
constexpr const char* kGridColumns[2] = {"TForm6.Panel3", "TForm6.Panel4"};

}  // namespace

const std::vector<ClearButton>& clearButtons() {
    // Ranges are inclusive and may overlap: Button4 covers tables 5 to 8, which Button2 (1 to 8)
    // also covers, and Button1 covers every range up to 32.
    static const std::vector<ClearButton> kButtons = {
        {"Button1", "Очистить всё", 1, 32},
        {"Button2", "Очистить таблицу несовершеннолетних", 1, 8},
        {"Button4", "Очистить архив несовершеннолетних", 5, 8},
        {"Button3", "Очистить таблицу родителей", 9, 16},
        {"Button5", "Очистить архив родителей", 13, 16},
        {"Button7", "Очистить таблицу прочие", 33, 36},
        {"Button8", "Очистить архив прочие", 35, 36},
        {"Button6", "Очистить перенос", 17, 32},
    };
    return kButtons;
}

std::vector<int> tablesOf(const ClearButton& button) {
    std::vector<int> out;
    // Both ends are included, so Button7 gives 33, 34, 35, 36; a first table above the last gives
    // an empty group.
    for (int n = button.firstTable; n <= button.lastTable; ++n) out.push_back(n);
    return out;
}

AdminWindow::AdminWindow(FormModel& model, store::TableSet& tables, const Clock& clock)
    : model_(model), tables_(tables), clock_(clock) {
    Control& form = model_.get(kForm);
    form.width = 849;
    form.height = 617;
    model_.changed(form);

    model_.add(kButtonColumn, ControlKind::Panel, kForm);
    for (const ClearButton& b : clearButtons()) {
        model_.add(b.name, ControlKind::Button, kButtonColumn, b.caption).width = kButtonWidth;
        // The pointer refers to an element of the function-local static vector, which is never
        // changed after it is built, so it stays valid for the handler's lifetime.
        const ClearButton* button = &b;
        model_.on(b.name, "Click", [this, button](const EventArgs&) { clear(*button); });
    }
    model_.add(kRightSide, ControlKind::Panel, kForm);
    model_.add(kOpenButton, ControlKind::Button, kRightSide, "Включить таблицы");
    model_.on(kOpenButton, "Click", [this](const EventArgs&) { openTransferMasters(); });
    for (const char* column : kGridColumns) model_.add(column, ControlKind::Panel, kRightSide);
    // Integer division places grids 1 and 2 in Panel3 and grids 3 and 4 in Panel4, so the ZELT
    // copy sits above its archive on the left and the BDS copy above its archive on the right.
    for (int i = 0; i < 4; ++i) {
        const store::TableId source = kGridSources[i];
        const std::string name = gridName(i + 1);
        Control& grid = model_.add(name, ControlKind::Grid, kGridColumns[i / 2]);
        grid.dataSource = store::tableNumber(source);
        // The layout is read once, at construction, from the table as the table set holds it then.
        grid.columns = gridColumnsOf(name, tables_.table(source).layout());
    }
}

void AdminWindow::clear(const ClearButton& button) {
    // Any pending intent is settled before any table of the group is looked at.
    store::settlePendingIntent(tables_);
    const std::vector<int> group = tablesOf(button);
    // Closing posts a record being edited; posted first, it is in the copy too.
    for (int n : group) {
        store::Table& t = tables_.table(n);
        // Only tables in Edit or Insert are touched; an unmodified record is cancelled rather than
        // posted, so no empty inserted row reaches the copy.
        if (t.state() == store::Table::State::Edit || t.state() == store::Table::State::Insert) {
            if (t.modified())
                t.post();
            else
                t.cancel();
        }
    }
    // The copy comes first: when it cannot be written the command changes nothing.
    tables_.session().notes().settle();  // the copy holds the notes a walk is still making
    store::writeSafetyCopy(tables_.session().dataDir(), stampOf(clock_), button.caption, group);
    // The tables are closed before their files are emptied, and their file names are gathered only
    // after closing.
    for (int n : group) tables_.table(n).close();
    std::vector<std::string> files;
    for (int n : group) files.push_back(tables_.table(n).fileName());
    store::emptyTableFiles(tables_.session(), button.caption, files);
    // Reached only when emptying succeeded; the group is reopened in the same ascending order.
    for (int n : group) tables_.table(n).open();
}

void AdminWindow::openTransferMasters() {
    // Opens the masters in kGridSources order, the order of DBGrid1 to DBGrid4.
    for (store::TableId source : kGridSources) tables_.table(source).open();
}

void AdminWindow::formDestroy() {
    // Closes the same four tables as kGridSources, in a different order; an engine error here ends
    // the loop at that table.
    for (store::TableId source : {store::TableId::PerenosZELT, store::TableId::PerenosBDS, store::TableId::PerenosArxivZELT, store::TableId::PerenosArxivBDS}) tables_.table(source).close();
}

}  // namespace zelt::app
