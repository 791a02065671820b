/*
 * Owns the session, the table set, the data binder and the editing rules, and builds the main
 * window TForm1 in the shared form model. The constructor adds the controls and only then binds
 * them and registers handlers, since those calls walk the controls present at that moment.
 * formCreate runs the start-up steps in order and stops at the first engine error or refusal.
 * formActivate reopens the families' and others' tables. formDestroy closes every table in a fixed
 * order.
 */
#include "app/main_window.h"

#include "base/age.h"
#include "app/archive_commands.h"
#include "app/filter_commands.h"
#include "app/report_commands.h"
#include "app/transfer_commands.h"
#include "app/grid_rules.h"
#include "app/main_window_layout.h"
#include "app/registers.h"
#include "app/store_messages.h"
#include "base/error.h"
#include "store/intent_recovery.h"

#include <functional>
#include <vector>

namespace zelt::app {

MainWindow::MainWindow(const std::filesystem::path& dataDir, UiServices& ui, Clock& clock, FormModel& model)
    : ui_(ui), clock_(clock), model_(model), session_(dataDir), tables_(session_), binder_(model, tables_),
      editing_(model, binder_, tables_, ui, clock), reports_(ui) {
    Control& form = model_.add("TForm1", ControlKind::Form, "", "Банк данных");
    form.width = 970;
    form.height = 687;
    form.visible = false;
    // The controls must be in the model before binding and handler registration, which only reach
    // controls already added.
    buildMainWindowControls(model_);
    binder_.bindAll();
    registerHandlers();
    editing_.install();
    installArchiveCommands({model_, binder_, tables_, ui_, *this});
    installFilterMenus({model_, binder_, tables_, ui_, clock_});
    installReportCommands({model_, tables_, ui_, clock_, *this, reports_});
    installTransferCommands({model_, tables_, ui_, clock_, *this});
    // The session asks the clerk for a table's password through the UI, with the file name as the
    // prompt argument.
    session_.setPasswordPrompt([this](const std::string& file) { return ui_.password(file); });
    editing::installRecordHooks(tables_, *this);
}

MainWindow::~MainWindow() = default;

void MainWindow::refreshAges(store::Table& t) {
    const int today = clock_.today();
    // Walks every record from the first, recomputing L from DR against today and posting each
    // record separately; the cursor is left at the end, and an empty table is left untouched.
    t.first();
    while (!t.eof()) {
        t.edit();
        t.setNumber("L", ageInYears(today, t.asDate("DR")));
        t.post();
        t.next();
    }
}

void MainWindow::showWindow(const std::string& form) {
    model_.setVisible(form, true);
    // For a modal window this call returns only once the window has closed.
    ui_.showWindow(form, true);
    // A modal window that has closed again makes the main window active; one still open (a script
    // goes on while it is shown) does so when it closes.
    if (!model_.get(form).visible) formActivate();
}

void MainWindow::registerHandlers() {
    const struct {
        const char* item;
        Register reg;
    } registers[] = {{"N49", Register::Minors}, {"N50", Register::Parents}, {"N152", Register::Others},
                     {"N154", Register::Institutions}};
    for (const auto& r : registers) {
        const Register reg = r.reg;
        // Each register item switches the work area to its register.
        model_.on(r.item, "Click", [this, reg](const EventArgs&) { chooseRegister(model_, tables_, reg); });
    }
    model_.on("N123", "Click", [this](const EventArgs&) { toggleGridEditing(model_); });
    model_.on("N128", "Click", [this](const EventArgs&) { showWindow("TForm5"); });
    model_.on("N3", "Click", [this](const EventArgs&) { showWindow("TForm4"); });
    model_.on("N4", "Click", [this](const EventArgs&) {
        // Hiding TForm1 with the flag set lets the dispatcher stop the program once the current
        // event has ended.
        closeRequested_ = true;
        model_.setVisible("TForm1", false);
    });
    model_.on("PageControl1", "Change", [this](const EventArgs& a) { workAreaTabChanged(model_, tables_, a.text); });
    for (const auto& c : model_.controls()) {
        const bool dataAware = c->kind == ControlKind::Edit || c->kind == ControlKind::ComboBox ||
                               c->kind == ControlKind::Memo;
        // Only data-aware controls with a data source above zero are wired: typing goes to the
        // binder, and leaving the control writes the text back.
        if (dataAware && c->dataSource > 0) {
            const std::string name = c->name;
            model_.on(name, "Change", [this, name](const EventArgs& a) { binder_.typed(name, a.text); });
            model_.on(name, "Exit", [this, name](const EventArgs&) { binder_.writeBack(name); });
        }
        // Inner page controls only keep their selected tab's text in the model; PageControl1 has
        // its own handler above.
        if (c->kind == ControlKind::PageControl && c->name != "PageControl1") {
            Control* pc = c.get();
            model_.on(c->name, "Change", [this, pc](const EventArgs& a) {
                pc->text = a.text;
                model_.changed(*pc);
            });
        }
    }
    registerGridHandlers(model_, tables_);
}

void MainWindow::formCreate() {
    const std::vector<std::function<void()>> steps = {
        [this] {
            // The program's folder is the data directory; the engine keeps its control file there.
            std::string dir = std::filesystem::absolute(session_.dataDir()).lexically_normal().string();
            // A trailing separator is added when missing, so a data folder path ending in "Data"
            // becomes the same path ending in "Data" and a separator.
            if (dir.empty() || dir.back() != std::filesystem::path::preferred_separator)
                dir += std::filesystem::path::preferred_separator;
            session_.setNetworkControlDir(dir);
        },
        [this] { session_.addPassword(kTablePassword); },
        // An archive command that a crash or power loss cut short is undone or finished before any
        // table is shown, so nobody ever sees a person half moved.
        [this] { store::recoverPendingIntent(session_); },
        [this] {
            table(store::TableId::ZELT).open();
            table(store::TableId::SD).open();
        },
        [this] {
            // One post per record as always; grouped in one transaction per file for speed.
            store::Session::Batch batch(session_);
            editing::makeNotesAhead(tables_, static_cast<int>(store::TableId::ZELT));
            refreshAges(table(store::TableId::ZELT));
            batch.commit();
        },
        [this] {
            store::Session::Batch batch(session_);
            store::DataSource& families = tables_.dataSource(store::TableId::BDS);
            families.setEnabled(false);
            refreshAges(table(store::TableId::SD));
            families.setEnabled(true);
            batch.commit();
        },
        [this] { editing_.fillPickLists(); },
    };
    // The steps run in list order; an engine error shows its message and skips the remaining
    // steps, a refusal skips them silently, and any other exception leaves formCreate.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const EngineError& e) {
            ui_.error(clerkMessage(e));
            return;
        } catch (const Aborted&) {
            return;
        }
    }
}

void MainWindow::formActivate() {
    // A call made while another is still running returns at once.
    if (activating_) return;
    activating_ = true;
    // Each table is opened separately, so a failure on BDS is shown and Prochie is still opened.
    for (store::TableId id : {store::TableId::BDS, store::TableId::Prochie}) {
        try {
            table(id).open();
        } catch (const EngineError& e) {
            ui_.error(clerkMessage(e));
        }
    }
    activating_ = false;
}

void MainWindow::formDestroy() {
    using store::TableId;
    static const TableId kOrder[] = {
        TableId::ZELT,         TableId::PNU,      TableId::PKO,       TableId::PIR,       TableId::ArxivZELT,
        TableId::ArxivPNU,     TableId::ArxivPKO, TableId::ArxivPIR,  TableId::BDS,       TableId::SD,
        TableId::PKOR,         TableId::PR,       TableId::ArxivBDS,  TableId::ArxivSD,   TableId::ArxivPKOR,
        TableId::ArxivPR,      TableId::Prochie,  TableId::PKOP,      TableId::ArxivProchie, TableId::ArxivPKOP,
        TableId::Uch,          TableId::ArxivUch, TableId::PKOU,      TableId::PerenosUch};
    // Every table gets its close attempted; an engine error is shown and the loop goes on with the
    // next table.
    for (TableId id : kOrder) {
        try {
            table(id).close();
        } catch (const EngineError& e) {
            ui_.error(clerkMessage(e));
        }
    }
}

void MainWindow::showMessage(const std::string& text) {
    ui_.message(text);
    // The main window is made active again once the message box has closed.
    formActivate();
}

void MainWindow::noteFileShown(int number, const std::string& note) {
    // The note name is kept per number and passed on to the editing rules.
    shownNotes_[number] = note;
    editing_.noteShown(number, note);
}

std::filesystem::path MainWindow::shownNoteFile(int number) const {
    const auto it = shownNotes_.find(number);
    // An unknown number or an empty note name gives an empty path; otherwise the session's notes
    // locate the file by its name.
    return it == shownNotes_.end() || it->second.empty() ? std::filesystem::path() : session_.notes().locate(it->second);
}

}  // namespace zelt::app
