#include "app/record_editing.h"

#include "base/age.h"
#include "app/cards.h"
#include "app/clock.h"
#include "app/data_binding.h"
#include "app/form/form_model.h"
#include "app/main_window_layout.h"
#include "app/ui_services.h"
#include "base/error.h"
#include "base/text.h"
#include "editing/entry_rules.h"
#include "editing/list_file.h"
#include "editing/note_files.h"
#include "editing/pick_lists.h"
#include "editing/rich_text.h"
#include "store/note_store.h"
#include "store/store_error.h"
#include "store/table_set.h"
#include "store/tree.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zelt::app {
namespace {

// The operational-information boxes of each master table object, in loading order.
const std::map<int, std::vector<std::string>>& boxesByTable() {
    static const std::map<int, std::vector<std::string>> boxes = noteBoxes();
    return boxes;
}

int boxTable(const std::string& box) {
    for (const auto& [table, names] : boxesByTable())
        for (const std::string& n : names)
            if (box == n) return table;
    return 0;
}

// The card field whose phrase menu is `menu`.
const CardField& phraseField(const std::string& menu) {
    const CardField* found = nullptr;
    forEachCardField([&](const CardGroup&, const CardField& f) {
        if (f.phrases.menu && menu == f.phrases.menu) found = &f;
    });
    if (!found) throw EngineError("нет элемента " + menu);
    return *found;
}

}  // namespace

RecordEditing::RecordEditing(FormModel& model, DataBinder& binder, store::TableSet& tables, UiServices& ui,
                             const Clock& clock)
    : model_(model), binder_(binder), tables_(tables), ui_(ui), clock_(clock) {}

void RecordEditing::install() {
    forEachCardField([this](const CardGroup&, const CardField& f) {
        if (f.list && f.click != LabelClick::None) {
            const std::string file = f.list;
            model_.on(f.label, f.click == LabelClick::Single ? "Click" : "DblClick",
                      [this, file](const EventArgs&) { ui_.startEditor(file); });
        }
        if (f.capitalise) {
            const std::string name = f.control;
            const bool combo = f.entry == Entry::ComboBox;
            model_.on(name, "Exit", [this, name, combo](const EventArgs&) { capitaliseOnExit(name, combo); });
        }
        if (f.phrases.menu) {
            const std::string menu = f.phrases.menu;
            model_.add(menu, ControlKind::PopupMenu, "TForm1");
            model_.on(menu, "Popup", [this, menu](const EventArgs&) { openPhraseMenu(menu); });
        }
    });
    for (const CardTab& card : cardTabs())
        for (const CardGroup& g : card.groups) {
            if (!g.copiesFrom) continue;
            const std::string box = g.name;
            model_.on(box, "DblClick", [this, box](const EventArgs&) { copyAddress(box); });
        }
    // The minor's date of birth stores his age at once; the leisure memo is stored when not empty.
    const std::string birth = cardControl(1, "DR");
    model_.on(birth, "Exit", [this, birth](const EventArgs&) {
        binder_.writeBack(birth);
        store::Table& t = tables_.table(store::TableId::ZELT);
        t.edit();
        t.post();
        t.edit();
        t.setNumber("L", ageInYears(clock_.today(), t.asDate("DR")));
        t.post();
    });
    const std::string leisure = cardControl(1, "Dosug");
    model_.on(leisure, "Exit", [this, leisure](const EventArgs&) {
        binder_.writeBack(leisure);
        if (binder_.shownText(leisure).empty()) return;
        store::Table& t = tables_.table(store::TableId::ZELT);
        t.edit();
        t.post();
    });

    for (const auto& [table, boxes] : boxesByTable()) {
        for (const std::string& name : boxes) {
            model_.on(name, "Change", [this, name](const EventArgs& a) { noteTyped(name, a.text); });
            model_.on(name, "Exit", [this, name](const EventArgs&) { saveBox(name); });
        }
    }
}

void RecordEditing::fillPickLists() {
    const editing::LoadedPickLists loaded = editing::loadPickLists(tables_.session().dataDir(), pickListRows());
    for (const auto& [combo, items] : loaded.values) {
        Control& c = model_.get(combo);
        c.items.insert(c.items.end(), items.begin(), items.end());
        if (holdsListSorted(combo))
            std::stable_sort(c.items.begin(), c.items.end(),
                             [](const std::string& a, const std::string& b) { return collatesBefore(a, b); });
        model_.changed(c);
    }
    // Shown only now, so that the lists read before the failing file are kept.
    if (!loaded.readError.empty()) throw EngineError(loaded.readError);
}

void RecordEditing::capitaliseOnExit(const std::string& name, bool comboBox) {
    binder_.writeBack(name);  // leaving a data-aware control stores its text in the field first
    const std::string text = binder_.shownText(name);
    if (text.empty()) return;
    Control& c = model_.get(name);
    store::Table& t = tables_.table(c.dataSource);
    t.edit();
    const std::string upper = editing::capitalised(text);
    if (comboBox) {
        t.setText(c.field, upper);
    } else {
        c.text = upper;
        c.modified = true;
        model_.changed(c);
    }
    t.post();
}

void RecordEditing::copyAddress(const std::string& groupBox) {
    const CardGroup* into = cardGroup(groupBox);
    const CardGroup* from = into ? cardGroup(into->copiesFrom) : nullptr;
    if (!from) return;
    const size_t n = std::min(from->fields.size(), into->fields.size());
    // The texts the source controls show, typed changes and empty values included.
    std::vector<std::string> texts;
    for (size_t i = 0; i < n; ++i) texts.push_back(binder_.shownText(from->fields[i].control));
    store::Table& t = tables_.table(into->source);
    t.edit();
    for (size_t i = 0; i < n; ++i) {
        binder_.discardTyping(into->fields[i].control);
        t.setText(into->fields[i].field, texts[i]);
    }
    t.post();
}

void RecordEditing::openPhraseMenu(const std::string& menuName) {
    if (!model_.childrenOf(menuName).empty()) return;  // read once per run
    const std::vector<std::string> lines =
        editing::readListFile(store::resolvePath(tables_.session().dataDir(), phraseField(menuName).phrases.file));
    // Each line goes to the top of the menu, so the last line of the file comes first.
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string phrase = lines[i];
        model_.add(menuName + ".Item" + std::to_string(i + 1), phrase == "-" ? ControlKind::Separator : ControlKind::MenuItem,
              menuName, phrase);
        if (phrase != "-")
            model_.on(menuName + ".Item" + std::to_string(i + 1), "Click",
                 [this, menuName, phrase](const EventArgs&) { choosePhrase(menuName, phrase); });
    }
    model_.changed(model_.get(menuName));
}

void RecordEditing::choosePhrase(const std::string& menuName, const std::string& phrase) {
    const CardField& field = phraseField(menuName);
    const std::string control = field.control;
    Control& c = model_.get(control);
    store::Table& t = tables_.table(c.dataSource);
    t.edit();  // an empty detail inserts; an unposted master is stored first
    const std::string shown = binder_.shownText(control);
    c.text = field.entry == Entry::Edit ? fitToField(phrase, editing::kPhraseEditLength)
                                        : editing::withPhraseAdded(shown, phrase);
    c.modified = true;
    model_.changed(c);
    t.post();
}

void RecordEditing::noteShown(int number, const std::string& note) { pendingNotes_[number] = note; }

void RecordEditing::flushNotes() {
    std::map<int, std::string> pending;
    pending.swap(pendingNotes_);
    std::optional<store::StoreError> failure;
    for (const auto& [table, note] : pending) {
        const auto boxes = boxesByTable().find(table);
        if (boxes == boxesByTable().end()) continue;
        std::optional<std::string> text;
        if (!note.empty()) {  // empty: the note could not be created, and the hook has said so
            try {
                const store::NoteStore& notes = tables_.session().notes();
                std::optional<std::string> bytes = notes.read(note);
                if (!bytes) {
                    // Removed behind the program's back since it was last seen: made again, as
                    // showing a record makes its note. One that is gone again cannot be read.
                    notes.ensure(note);
                    bytes = notes.read(note);
                }
                if (!bytes) throw store::noteUnreadable(note);
                const bool plain = store::hasPlainTextNotes(tables_.def(table).table);
                text = plain ? utf8FromCp1251(*bytes) : editing::readNote(*bytes).text;
            } catch (const store::StoreError& e) {
                if (!failure) failure = e;  // every box is blanked before the first failure is told
            }
        }
        showNote(boxes->second, text);
    }
    if (failure) throw *failure;
}

void RecordEditing::showNote(const std::vector<std::string>& boxes, const std::optional<std::string>& text) {
    for (const std::string& box : boxes) {
        Control& c = model_.get(box);
        const std::string& shown = text ? *text : std::string();
        if (c.text == shown && c.readOnly == !text) continue;
        c.text = shown;
        c.readOnly = !text;
        model_.changed(c);
    }
}

void RecordEditing::noteTyped(const std::string& box, const std::string& text) {
    Control& c = model_.get(box);
    if (c.readOnly) return;  // a box that shows no note takes no typing
    c.text = text;
    model_.changed(c);
    ui_.reduceClipboard();
}

void RecordEditing::saveBox(const std::string& box) {
    const int table = boxTable(box);
    if (!tables_.table(table).active()) return;  // no record to keep a note for
    // The note of the current record could not be read: what the box holds is not that note and
    // must replace no file.
    if (model_.get(box).readOnly) return;
    const std::string& text = model_.get(box).text;
    const bool plain = store::hasPlainTextNotes(tables_.def(table).table);
    // Whatever was typed or pasted is stored in the box's default font.
    tables_.session().notes().write(editing::noteFileOf(tables_, table),
                               plain ? editing::plainNoteBytes(text) : editing::richTextFromPlain(text));
}

}  // namespace zelt::app
