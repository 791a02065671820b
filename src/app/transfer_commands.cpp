#include "app/transfer_commands.h"

#include "app/clock.h"
#include "app/form/form_model.h"
#include "app/main_window_activation.h"
#include "app/progress_window.h"
#include "app/ui_services.h"
#include "app/work_tabs.h"
#include "store/safety_copy.h"
#include "store/table_set.h"
#include "transfer/consistency_check.h"
#include "transfer/transfer.h"

#include <string>
#include <vector>

namespace zelt::app {
namespace {

// Which register the work area shows, by its active tab, and the tables reopened for it after the
// transfer: its live and archive tables open, the other two registers' closed.
struct TabRegister {
    Register reg;
    std::vector<int> opens;
    std::vector<int> closes;
};

const std::vector<TabRegister>& tabRegisters() {
    static const std::vector<TabRegister> list = {
        {Register::Minors, {1, 2, 3, 4, 5, 6, 7, 8},
         {9, 10, 11, 12, 13, 14, 15, 16, 33, 34, 35, 36}},
        {Register::Parents, {9, 10, 11, 12, 13, 14, 15, 16},
         {1, 2, 3, 4, 5, 6, 7, 8, 33, 34, 35, 36}},
        {Register::Others, {33, 34, 35, 36}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    return list;
}

void reopenShownRegister(const FormModel& model, store::TableSet& tables) {
    const WorkTab* tab = workTabNamed(model.get("PageControl1").text);
    if (!tab) return;
    for (const TabRegister& r : tabRegisters())
        if (r.reg == tab->reg) {
            for (int n : r.closes) tables.table(n).close();
            for (int n : r.opens) tables.table(n).open();
            return;
        }
}

// Every table a merge phase touches: the six sources and targets with their details.
void closeMergeTables(store::TableSet& tables) {
    for (store::TableId id : store::tableRange(store::TableId::ZELT, store::TableId::PerenosArxivPKOP)) tables.table(id).close();
}

// The tables each command may change: the merge targets with their details, and the live tables
// the check deletes from (it only reads the archive).
const std::vector<int> kMergeTargets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 33, 34, 35, 36};
const std::vector<int> kCheckTargets = {1, 2, 3, 4, 9, 10, 11, 12};

void writeCopy(const TransferCommandContext& c, const std::string& command, const std::vector<int>& tables, store::CopiedNotes notes) {
    c.tables.session().notes().settle();  // the copy holds the notes a walk is still making
    store::writeSafetyCopy(c.tables.session().dataDir(), stampOf(c.clock), command, tables, notes);
}

void transferData(const TransferCommandContext& c) {
    const bool yes = c.ui.confirm("Подтвердите!", "Перенести данные?");
    c.mainWindow.formActivate();  // the closed question makes the main window active again
    if (!yes) return;
    // Files from another installation are checked before anything is merged: a damaged, foreign or
    // differently laid out one is named by the error and nothing changes.
    transfer::checkSources(c.tables);
    // Everything up to here only reads; the copy is taken before the first change, and a copy
    // that cannot be written stops the command.
    // The merge replaces and copies note files, so their folders are in the copy.
    writeCopy(c, "Перенести данные", kMergeTargets, store::CopiedNotes::MastersNotes);
    ProgressWindow progress(c.model, c.ui, "Перенос данных в БД");
    transfer::mergeTransfer(c.tables, progress);
    closeMergeTables(c.tables);
    reopenShownRegister(c.model, c.tables);
}

void checkData(const TransferCommandContext& c) {
    const bool yes = c.ui.confirm("Проверить данные?",
                                    "Будут удалены данные в основных таблицах где дата постановки на учёт будет "
                                    "меньше чем дата снятия с учёта в архиве!");
    c.mainWindow.formActivate();
    if (!yes) return;
    // Nothing has changed yet: the copy of the tables the check may delete from comes first. The
    // check deletes records and leaves every note file as it is (a note outlives its record, as
    // the delete hook leaves it), so the copy holds no notes: put back, the records find their
    // notes where they were.
    writeCopy(c, "Проверка", kCheckTargets, store::CopiedNotes::None);
    ProgressWindow progress(c.model, c.ui, "Проверка БД");
    transfer::checkRegisters(c.tables, progress);
}

}  // namespace

void installTransferCommands(TransferCommandContext c) {
    c.model.on("N124", "Click", [c](const EventArgs&) { transferData(c); });
    c.model.on("N153", "Click", [c](const EventArgs&) { checkData(c); });
}

}  // namespace zelt::app
