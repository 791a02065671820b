// The report commands of the "Отчёты" menu: each types a new document, writes it to the user's
// temporary folder and asks the desktop to open it in the word processor.
#pragma once

namespace zelt::store {
class TableSet;
}

namespace zelt::app {

class Clock;
class FormModel;
class ModalWindows;
class ReportPresenter;
class UiServices;

// What the report commands touch: the menu items and the boxes and lists they read, the tables
// they report on, the year question, today's date, the pickers shown modally, and the finished
// document's way to the word processor.
struct ReportCommandContext {
    FormModel& model;
    store::TableSet& tables;
    UiServices& ui;
    const Clock& clock;
    ModalWindows& windows;
    ReportPresenter& presenter;
};

void installReportCommands(ReportCommandContext c);

}  // namespace zelt::app
