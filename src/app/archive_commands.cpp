/*
 * Registers the Click handlers of the card archive buttons and of the archive grids' menu items.
 * The minors' and families' buttons first check that the card shows every deregistration field of
 * table 1 or 9, and otherwise do nothing. The others' button moves its record with no check. Each
 * grid menu item asks for confirmation, makes the main window active again, and restores or
 * deletes only on a yes answer.
 */
#include "app/archive_commands.h"

#include "app/cards.h"
#include "app/data_binding.h"
#include "app/form/form_model.h"
#include "app/main_window_activation.h"
#include "app/ui_services.h"
#include "archive/archive.h"
#include "store/table_set.h"

#include <functional>
#include <vector>

namespace zelt::app {
namespace {

const char* const kConfirmCaption = "Подтвердите!";

// The deregistration fields a card must show before its record can be taken off the register.
bool deregistrationFilled(DataBinder& binder, int table, const std::vector<const char*>& fields) {
    // Stops at the first field whose card text is empty; an empty field list counts as filled.
    for (const char* f : fields)
        if (binder.shownText(cardControl(table, f)).empty()) return false;
    return true;
}

}  // namespace

void installArchiveCommands(ArchiveCommandContext c) {
    FormModel& m = c.model;
    // Minors need two shown fields; the families need three, and the same three guard the
    // whole-family move and each parent's archiving.
    const std::vector<const char*> minorFields = {"DCcU", "OCcU"};
    const std::vector<const char*> familyFields = {"DCcU", "OCcU", "PCcU"};
    // The context is captured by value, but its members are references, so every handler works on
    // the same binder, tables and dialogs.
    m.on("BitBtn1", "Click", [c, minorFields](const EventArgs&) {
        // An unfilled card makes the click do nothing and show nothing.
        if (deregistrationFilled(c.binder, 1, minorFields)) archive::moveToArchive(c.tables, archive::Register::Minors);
    });
    m.on("BitBtn2", "Click", [c, familyFields](const EventArgs&) {
        if (deregistrationFilled(c.binder, 9, familyFields)) archive::moveToArchive(c.tables, archive::Register::Parents);
    });
    m.on("BitBtn3", "Click", [c, familyFields](const EventArgs&) {
        if (deregistrationFilled(c.binder, 9, familyFields)) archive::archiveParent(c.tables, archive::Parent::Mother);
    });
    m.on("BitBtn4", "Click", [c, familyFields](const EventArgs&) {
        if (deregistrationFilled(c.binder, 9, familyFields)) archive::archiveParent(c.tables, archive::Parent::Father);
    });
    m.on("BitBtn5", "Click", [c](const EventArgs&) { archive::moveToArchive(c.tables, archive::Register::Others); });
    // A handler with an empty body, so clicking this button is registered but has no effect.
    m.on("BitBtn6", "Click", [](const EventArgs&) {});  // the institutions have no archive

    struct GridCommand {
        const char* item;
        const char* question;
        archive::Register reg;
        void (*run)(store::TableSet&, archive::Register);
    };
    // The array is static, so the command pointers the handlers capture stay valid for the
    // program's lifetime.
    static const GridCommand kCommands[] = {
        {"N118", "Перенести из архива?", archive::Register::Minors, archive::restoreFromArchive},
        {"N121", "Перенести из архива?", archive::Register::Parents, archive::restoreFromArchive},
        {"N43", "Удалить?", archive::Register::Minors, archive::deleteFromArchive},
        {"N111", "Удалить?", archive::Register::Parents, archive::deleteFromArchive},
    };
    for (const GridCommand& command : kCommands) {
        const GridCommand* cmd = &command;
        m.on(command.item, "Click", [c, cmd](const EventArgs&) {
            const bool yes = c.ui.confirm(kConfirmCaption, cmd->question);
            // The main window is reactivated whatever the answer, before the command runs, so any
            // error the command raises comes after the activation.
            c.mainWindow.formActivate();
            if (yes) cmd->run(c.tables, cmd->reg);
        });
    }
}

}  // namespace zelt::app
