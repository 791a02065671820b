#include "app/settings_window.h"

#include "base/error.h"
#include "base/text.h"
#include "editing/list_file.h"
#include "store/table_set.h"
#include "store/tree.h"

#include <cerrno>
#include <cstdlib>

namespace zelt::app {

namespace {

const char* const kItems[] = {"5", "6", "7"};

// The item a settings line selects, or -1.
int itemOf(const std::string& line) {
    for (int i = 0; i < 3; ++i)
        if (line == kItems[i]) return i;
    return -1;
}

// The radio item the view or the script driver names by its index, read as a whole number with
// nothing after it; -2 when the text is no such number.
int namedIndex(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    const bool whole = end != text.c_str() && end == text.c_str() + text.size();
    if (!whole || errno == ERANGE || value < -1 || value > 2) return -2;
    return static_cast<int>(value);
}

// The home-telephone digit count (5, 6 or 7): the write limit of DTel, Dtm, Dto and Dt in every
// table object, and the width of their grid columns.
void applyPhoneDigits(FormModel& model, store::TableSet& tables, int digits) {
    for (store::TableId id : store::allTableIds()) {
        store::Table& t = tables.table(id);
        for (const store::FieldLimit& l : store::initialPhoneLimits())
            if (t.layout().indexOf(l.field) >= 0 && equalsIgnoreCaseAscii(t.layout().name, l.table))
                t.setWriteLimit(l.field, digits);
    }
    for (const auto& c : model.controls()) {
        if (c->kind != ControlKind::Grid) continue;
        bool changed = false;
        for (GridColumn& col : c->columns)
            for (const store::FieldLimit& l : store::initialPhoneLimits())
                if (col.field == l.field && tables.def(c->dataSource).table == std::string(l.table)) {
                    col.width = digits;
                    changed = true;
                }
        if (changed) model.changed(*c);
    }
}

}  // namespace

SettingsWindow::SettingsWindow(FormModel& model, store::TableSet& tables) : model_(model), tables_(tables) {
    Control& form = model_.get(kForm);
    form.width = 243;
    form.height = 108;
    model_.changed(form);

    model_.add(kRadioGroup, ControlKind::RadioGroup, kForm, "Номеров в телефоне")
        .items.assign(std::begin(kItems), std::end(kItems));

    // Enter saves; Escape closes the window without saving.
    model_.add(kSaveButton, ControlKind::Button, kForm, "Сохранить").isDefault = true;

    // The view and the script driver pick an item by its index.
    model_.on(kRadioGroup, "Click", [this](const EventArgs& args) {
        const int index = namedIndex(args.text);
        if (index < -1 || index > 2) throw EngineError("нет пункта " + args.text + " в " + kRadioGroup);
        select(index);
    });
    model_.on(kSaveButton, "Click", [this](const EventArgs&) { button1Click(); });
}

std::filesystem::path SettingsWindow::settingsFile() const {
    return store::resolvePath(tables_.session().dataDir(), kSettingsFile);
}

int SettingsWindow::selectedItem() const { return model_.get(kRadioGroup).itemIndex; }

void SettingsWindow::select(int index) {
    Control& group = model_.get(kRadioGroup);
    group.itemIndex = index;
    model_.changed(group);
}

void SettingsWindow::formCreate() { select(itemOf(editing::firstLine(settingsFile()))); }

void SettingsWindow::button1Click() {
    // The button's OK result is set before its handler runs: the window closes however the save
    // ends, and a failed step's error still reaches the dispatcher.
    try {
        saveAndApply();
    } catch (...) {
        model_.setVisible(kForm, false);
        throw;
    }
    model_.setVisible(kForm, false);
}

void SettingsWindow::saveAndApply() {
    const std::filesystem::path file = settingsFile();
    const int item = selectedItem();
    std::vector<std::string> lines;
    if (item >= 0 && item <= 2) lines.push_back(kItems[item]);
    try {
        editing::writeListFile(file, lines);
    } catch (const EngineError&) {
        return;  // a settings file that cannot be written only closes the window
    }
    // The tables reopen with the new limits when the user chooses a register again.
    for (store::TableId id : store::tableRange(store::TableId::ZELT, store::TableId::ArxivPR)) tables_.table(id).close();
    for (store::TableId id : store::tableRange(store::TableId::Prochie, store::TableId::ArxivPKOP)) tables_.table(id).close();
    const int stored = itemOf(editing::firstLine(file));
    if (stored >= 0) applyPhoneDigits(model_, tables_, 5 + stored);
}

}  // namespace zelt::app
