/*
 * Switches the main window between the four registers and fills the status-bar panels with counts.
 * chooseRegister closes the other registers' table objects, opens its own, shows its tabs, caption
 * and report menu items, then calls the register's statistics function. Most counts come from
 * setting a filter text, switching filtering on and reading recordCount. clearFilter and
 * countUnder are the shared steps for this.
 */
#include "app/registers.h"

#include "app/form/form_model.h"
#include "app/main_window_layout.h"
#include "base/text.h"
#include "editing/record_hooks.h"
#include "store/table_set.h"

#include <vector>

namespace zelt::app {
namespace {

// The filter for records counted as on the register. It is appended as "and(...)" to other filter
// texts.
const char* const kOnRegister = "DKDN<>Null";

struct RegisterDef {
    Register reg;
    std::vector<std::pair<int, int>> closes;  // ranges of table objects, inclusive
    // These are opened after every range in closes has been closed.
    std::vector<int> opens;
    const char* caption;
    void (*statistics)(FormModel&, store::TableSet&);
};

const std::vector<RegisterDef>& registerDefs() {
    static const std::vector<RegisterDef> defs = {
        {Register::Minors, {{9, 16}, {33, 36}, {41, 44}}, {1, 2, 3, 4, 5, 6, 7, 8},
         "Банк данных по несовершеннолетним", minorsStatistics},
        {Register::Parents, {{1, 8}, {33, 36}, {41, 44}}, {9, 10, 11, 12, 13, 14, 15, 16},
         "Банк данных по родителям", parentsStatistics},
        {Register::Others, {{1, 16}, {41, 44}}, {33, 34, 35, 36},
         "Банк данных по прочим", othersStatistics},
        {Register::Institutions, {{1, 16}, {33, 36}}, {41, 43},
         "Банк данных по учреждениям", institutionsStatistics},
    };
    return defs;
}

// The report items each register shows: minors, parents, others, institutions.
struct ReportItem {
    const char* item;
    // This is indexed by static_cast<int>(Register), so the order of the Register values must
    // match the order of these four flags.
    bool shown[4];
};
const ReportItem kReportItems[] = {
    {"N42", {true, false, false, false}},  {"N110", {false, true, false, false}}, {"N116", {true, false, false, false}},
    {"N119", {false, true, false, false}}, {"N127", {false, true, false, false}}, {"N132", {true, false, false, false}},
    {"N126", {false, true, false, false}}, {"N155", {true, false, false, false}}, {"N140", {true, false, false, false}},
    {"N139", {false, true, false, false}}, {"N130", {true, false, false, false}}, {"N149", {true, false, false, false}},
    {"N131", {false, true, false, false}}, {"N150", {false, true, false, false}}, {"N134", {true, false, false, false}},
    {"N151", {true, false, false, false}},
};

std::string num(long long v) { return std::to_string(v); }

void clearFilter(store::Table& t) {
    t.setFilterText("");
    t.setFiltered(false);
}

// Filtering is left on; callers end with clearFilter.
int countUnder(store::Table& t, const std::string& filterText) {
    t.setFilterText(filterText);
    t.setFiltered(true);
    return t.recordCount();
}

// How many of the records `master` (table object `number`) shows have any record in `detail`. The
// walk over the master stays for what its hooks do (a note file that cannot be made ends the
// command there); the store answers the detail's count for every master at once.
int countWithDetails(store::TableSet& tables, int number, store::Table& detail) {
    // The counts are taken before the walk. Each master whose count is above zero adds one, e.g.
    // counts {0, 3, 1} give 2.
    const std::vector<long> counts = detail.countsPerMasterRecord();
    editing::walkNoteFiles(tables, number);
    int n = 0;
    for (long c : counts) n += c > 0;
    return n;
}

// "Всего семей- T/R" on a parents' table, leaving it unfiltered.
std::string familiesTotal(store::Table& t) {
    // Filtering is switched on with an empty text to read the total T before the on-register count
    // R.
    clearFilter(t);
    t.setFiltered(true);
    const int total = t.recordCount();
    t.setFiltered(false);
    const int onRegister = countUnder(t, kOnRegister);
    return "Всего семей- " + num(total) + "/" + num(onRegister);
}

}  // namespace

void setPanel(FormModel& model, int index, const std::string& text, bool fitWidth) {
    Control& p = model.get("StatusBar1.Panel" + std::to_string(index));
    p.text = text;
    // The panel gets 8 pixels per code point, so a 10-character text is 80 wide. Counting code
    // points keeps two-byte Cyrillic letters from doubling the width.
    if (fitWidth) p.width = 8 * static_cast<int>(codePointCount(text));
    model.changed(p);
}

void chooseRegister(FormModel& model, store::TableSet& tables, Register r) {
    const RegisterDef* def = nullptr;
    for (const RegisterDef& d : registerDefs())
        if (d.reg == r) def = &d;
    // The other registers' table objects are closed before this register's own are opened.
    for (const auto& [from, to] : def->closes)
        for (int n = from; n <= to; ++n) tables.table(n).close();
    for (int n : def->opens) tables.table(n).open();

    Control& area = model.get("PageControl1");
    area.visible = true;
    // The work area opens on the register's grids tab.
    area.text = workTabOf(r, TabRole::Grids);
    model.changed(area);
    for (const WorkTab& tab : workTabs()) model.setVisible(tab.name, tab.reg == r);
    model.setCaption("TForm1", def->caption);
    for (const ReportItem& item : kReportItems) model.setVisible(item.item, item.shown[static_cast<int>(r)]);
    def->statistics(model, tables);
}

void minorsStatistics(FormModel& model, store::TableSet& tables) {
    store::Table& minors = tables.table(store::TableId::ZELT);
    store::Table& commission = tables.table(store::TableId::PKO);
    const std::string total = "Всего- " + num(minors.recordCount());
    setPanel(model, 0, total, true);
    // a counts the minors with any commission record. b repeats that count under the filter
    // "DKDN=Null". The panel shows a and the difference, e.g. a=50, b=20 gives "Привлечено к
    // отв-ти- 50/30".
    const int a = countWithDetails(tables, 1, commission);
    std::string involved = "Привлечено к отв-ти- " + num(a);
    setPanel(model, 1, involved, false);
    clearFilter(minors);
    countUnder(minors, "DKDN=Null");
    const int b = countWithDetails(tables, 1, commission);
    setPanel(model, 1, involved + "/" + num(a - b), true);

    minors.first();
    clearFilter(minors);
    setPanel(model, 2, "На учёте - " + num(countUnder(minors, kOnRegister)), true);

    struct Occupation {
        int panel;
        const char* value;
        const char* prefix;
    };
    static const Occupation kOccupations[] = {
        {3, "Школа", "В школе- "}, {4, "Училище", "В училище- "}, {5, "Работа", "Работа- "}, {6, "Не занят", "Не занят- "}};
    for (const Occupation& o : kOccupations) {
        clearFilter(minors);
        // x counts one occupation.
        const int x = countUnder(minors, std::string("Zan='") + o.value + "'");
        // Only filtering is switched off, so the occupation text stays. It is then extended, e.g.
        // to "Zan='Школа'and(DKDN<>Null)", to give the on-register count y.
        minors.setFiltered(false);
        const int y = countUnder(minors, minors.filterText() + "and(" + kOnRegister + ")");
        setPanel(model, o.panel, o.prefix + num(x) + "/" + num(y), true);
    }
    clearFilter(minors);
}

void parentsStatistics(FormModel& model, store::TableSet& tables) {
    store::Table& families = tables.table(store::TableId::BDS);
    store::Table& children = tables.table(store::TableId::SD);
    clearFilter(families);
    families.setFiltered(true);
    // An empty filter text with filtering on gives the total t; r is the on-register share.
    const int t = families.recordCount();
    families.setFiltered(false);
    const int r = countUnder(families, kOnRegister);
    setPanel(model, 0, "Всего семей- " + num(t) + "/" + num(r), true);

    // The walk stays for its hooks; the children of every family come from the store at once.
    const std::vector<long> perFamily = children.countsPerMasterRecord();
    editing::walkNoteFiles(tables, 9);
    long c = 0;
    // c is the sum of the children of every family, from the per-master counts.
    for (long n : perFamily) c += n;

    const auto missing = [&](const char* surname, int& all, int& registered) {
        clearFilter(families);
        // all counts the families whose field `surname` is empty; registered counts those that are
        // also on the register.
        all = countUnder(families, std::string(surname) + "=''");
        families.setFiltered(false);
        registered = countUnder(families, families.filterText() + "and(" + kOnRegister + ")");
    };
    int m1, m2, f1, f2;
    missing("Fm", m1, m2);
    missing("Fo", f1, f2);
    // Each family counts two parents minus those missing, e.g. t=100, m1=10, f1=5 gives 185.
    setPanel(model, 1, "Всего родителей - " + num(2LL * t - m1 - f1) + "/" + num(2LL * r - m2 - f2), true);
    setPanel(model, 2, "Неполных семей - " + num(m1 + f1) + "/" + num(m2 + f2), true);
    clearFilter(families);

    store::DataSource& familySource = tables.dataSource(store::TableId::BDS);
    familySource.setEnabled(false);
    clearFilter(children);
    // This pairs the children table's own count with the per-family sum c. The count is read while
    // the families' data source is disabled.
    setPanel(model, 3, "Всего детей - " + num(children.recordCount()) + "/" + num(c), true);
    familySource.setEnabled(true);
    // The parents have no occupation panels, so panels 4 to 6 are emptied and shrunk.
    for (int p = 4; p <= 6; ++p) setPanel(model, p, "", true);
}

void othersStatistics(FormModel& model, store::TableSet& tables) {
    setPanel(model, 0, "Всего- " + num(tables.table(store::TableId::Prochie).recordCount()), true);
    for (int p = 1; p <= 6; ++p) setPanel(model, p, "", false);
}

void institutionsStatistics(FormModel& model, store::TableSet& tables) {
    store::DataSource& source = tables.dataSource(store::TableId::Uch);
    source.setEnabled(false);
    setPanel(model, 0, "Рассмотрено - " + num(tables.table(store::TableId::PKOU).recordCount()), true);
    source.setEnabled(true);
}

void workAreaTabChanged(FormModel& model, store::TableSet& tables, const std::string& tabSheet) {
    Control& area = model.get("PageControl1");
    area.text = tabSheet;
    model.changed(area);
    // The grid and archive tabs of the minors and the parents recount their master.
    const WorkTab* tab = workTabNamed(tabSheet);
    // A tab without a master gives 0 here and ends the recount.
    const int master = gridTabMaster(tabSheet);
    if (!tab || !master) return;
    if (tab->reg == Register::Minors) {
        setPanel(model, 0, "Всего- " + num(tables.table(master).recordCount()), false);
        return;
    }
    if (tab->reg != Register::Parents) return;
    store::Table& t = tables.table(master);
    // familiesTotal changes the filter, so its text and the current record are kept. They are
    // restored after the count. A bookmark of 0 is not gone to.
    const std::string remembered = t.filterText();
    const store::Table::Bookmark at = t.bookmark();
    setPanel(model, 0, familiesTotal(t), true);
    clearFilter(t);
    t.setFilterText(remembered);
    t.setFiltered(true);
    if (at != 0) t.gotoBookmark(at);
}

void toggleGridEditing(FormModel& model) {
    // The menu caption holds the state. "Разрешить..." means the tables are read-only now, so
    // choosing it allows editing, and the caption flips to the opposite command.
    const bool allow = model.get("N123").caption == "Разрешить редактирование таблиц";
    const std::vector<std::string> switched = editingSwitchControls(model);
    for (const std::string& name : switched) model.setReadOnly(name, !allow);
    model.setCaption("N123", allow ? "Запретить редактирование таблиц" : "Разрешить редактирование таблиц");
}

}  // namespace zelt::app
