/*
 * Builds the filter popup menus of the grids under TForm1 from the static data in filterMenus()
 * and gives each item a Click handler chosen by its kind. Most handlers append one comparison to
 * the table's current filter text and switch filtering on. A clear item empties the text and
 * switches filtering off. A field item opens an input dialog prefilled from the card's shown text.
 * A year item proposes last year, taken from the clock.
 */
#include "app/filter_commands.h"

#include "app/cards.h"
#include "app/clock.h"
#include "app/data_binding.h"
#include "app/form/form_model.h"
#include "app/ui_services.h"
#include "base/date.h"
#include "app/filter_menus.h"
#include "store/table_set.h"

#include <optional>
#include <string>

namespace zelt::app {
namespace {

// Sets the new text first: a text the engine refuses leaves the table's filter and switch as they were.
void applyFilter(store::Table& t, const std::string& text) {
    t.setFilterText(text);
    t.setFiltered(true);
}

// The text is emptied along with the switch, so the next item's term starts a new filter instead
// of joining the old one.
void clearFilter(store::Table& t) {
    t.setFilterText(std::string());
    t.setFiltered(false);
}

void filterByField(const FilterCommandContext& c, int table, const FilterItem& e) {
    // The prefill stays empty when the item asks for an empty prefill or when the card has no
    // control for the field.
    std::string prefill;
    if (!e.emptyPrefill) {
        const std::string control = cardControl(table, e.field);
        if (!control.empty()) prefill = c.binder.shownText(control);
    }
    // Cancel filters all the same, by the value the dialog opened with.
    const std::optional<std::string> answer = c.ui.input(dialogCaptionOf(e), promptOf(e), prefill);
    // For example, a card showing the value V gives the prefill V, and Cancel then filters by V
    // exactly as OK with V unchanged would.
    const std::string value = answer ? *answer : prefill;
    store::Table& t = c.tables.table(table);
    // The new term joins the table's current filter text, so successive items narrow the grid
    // further until the clear item is used.
    applyFilter(t, filter::appendTerm(t.filterText(), filter::comparison(e.field, e.form, value)));
}

void filterByYear(const FilterCommandContext& c, int table) {
    // Today in year Y proposes Y minus one; Cancel keeps that proposal.
    const std::string proposed = std::to_string(civilFromSerial(c.clock.today()).year - 1);
    const std::optional<std::string> answer = c.ui.input(kYearCaption, kYearPrompt, proposed);
    store::Table& t = c.tables.table(table);
    // The answer goes to appendYearBounds as text, unchecked here, and the bounds join the
    // existing filter.
    applyFilter(t, filter::appendYearBounds(t.filterText(), answer ? *answer : proposed));
}

}  // namespace

void installFilterMenus(FilterCommandContext c) {
    FormModel& m = c.model;
    for (const FilterMenu& menu : filterMenus()) {
        m.add(menu.menu, ControlKind::PopupMenu, "TForm1");

        const int table = menu.table;
        for (const FilterItem& e : menu.entries) {
            m.add(e.name, e.kind == FilterItemKind::Separator ? ControlKind::Separator : ControlKind::MenuItem, menu.menu,
                  e.caption);

            const FilterItem* entry = &e;  // the menus are static data
            FormModel::Handler click;
            // Separator, Delete and Restore items get no handler here; None items get an empty
            // one, so their clicks are accepted and do nothing.
            switch (e.kind) {
                case FilterItemKind::Clear:
                    click = [c, table](const EventArgs&) { clearFilter(c.tables.table(table)); };
                    break;
                case FilterItemKind::Registered:
                    click = [c, table](const EventArgs&) {
                        store::Table& t = c.tables.table(table);
                        applyFilter(t, filter::appendTerm(t.filterText(), filter::kRegisteredComparison));
                    };
                    break;
                case FilterItemKind::Field:
                    click = [c, table, entry](const EventArgs&) { filterByField(c, table, *entry); };
                    break;
                case FilterItemKind::Year:
                    click = [c, table](const EventArgs&) { filterByYear(c, table); };
                    break;
                case FilterItemKind::None:
                    click = [](const EventArgs&) {};
                    break;
                case FilterItemKind::Separator:
                case FilterItemKind::Delete:
                case FilterItemKind::Restore:
                    break;
            }
            // Only the kinds that set a handler are registered.
            if (click) m.on(e.name, "Click", std::move(click));
        }
    }
}

}  // namespace zelt::app
