// Printing and saving the three grids: the register of marks, the ERD register and the
// result of the event query.
#include "app/Prompt.h"
#include "reports/ReportFile.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"
#include "reports/ReportTexts.h"
#include "reports/XlsWriter.h"
#include "store/EventTable.h"
#include "store/Register.h"
#include "window/TFMain.h"
#include "window/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

namespace kordan {

namespace {

namespace t = reports::texts;

// The printer of the printer dialog lives as long as the dialog, and longer than its base.
struct PrinterHolder {
    QPrinter ownPrinter{QPrinter::HighResolution};
};

// Base classes are built in the order they are listed, so ownPrinter exists before QPrintDialog
// gets its address and is destroyed after it.
class PrinterDialog : private PrinterHolder, public QPrintDialog {
public:
    explicit PrinterDialog(QWidget* parent) : QPrintDialog(&ownPrinter, parent) {
        // The name lets the dialog be found by object name.
        setObjectName("PrnDlg");
        // Page numbers may be chosen; a PDF file is offered beside the printers, and is the
        // only choice on a computer without one.
        setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintShowPageSize |
                   QAbstractPrintDialog::PrintToFile);
    }
};

// A report's table and its print settings as one value, filled by reportOf for both printing and
// export.
struct GridReport {
    reports::ReportTable table;
    reports::ReportSettings settings;
};

// What grid shows, with its print settings and widths.
GridReport reportOf(TFMain& w, QTableView* grid) {
    using reports::ReportGrid;
    GridReport r;
    void (TFMain::*widthOf)(int, int&) = nullptr;
    ReportGrid kind;
    // The source is chosen by the grid's pointer; any grid other than the marks and ERD grids is
    // taken as the events grid, which gives an empty table while no query result is held.
    if (grid == w.ASGMarks) {
        r.table = reports::registerReport(*w.MarksRegister);
        kind = ReportGrid::Marks;
        widthOf = &TFMain::ASGMarksPrintSetColumnWidth;
    } else if (grid == w.ASGERD) {
        r.table = reports::registerReport(*w.ErdRegister);
        kind = ReportGrid::Erd;
        widthOf = &TFMain::ASGERDPrintSetColumnWidth;
    } else {
        r.table = w.EventsTable ? reports::eventsReport(*w.EventsTable) : reports::ReportTable();
        kind = ReportGrid::Events;
        widthOf = &TFMain::ASGEventsPrintSetColumnWidth;
    }
    // Settings are made for the table's column count before the widths are adjusted; the loop
    // below indexes columnWidths by column.
    r.settings = reports::reportSettings(kind, r.table.columnCount());
    if (kind == ReportGrid::Events)
        r.settings.title = w.EventsPrintTitle;
    for (int c = 0; c < r.table.columnCount(); ++c)
        (w.*widthOf)(c, r.settings.columnWidths[size_t(c)]);
    return r;
}

// Offers a PDF file named after the report: in the folder of the last one printed, else
// in the documents folder. With printers at hand the dialog starts on the default printer,
// the file offered beside it.
void offerPdf(QPrintDialog& dialog, const QString& title) {
    QPrinter& printer = *dialog.printer();
    // When the dialog last printed to a PDF, that file's folder is offered again.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    QString folder = toFile ? QFileInfo(printer.outputFileName()).absolutePath() : QString();
    // Falls back to the documents folder, then to the home folder when that is not a folder
    // either.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString path = QDir(folder).filePath(reports::pdfFileName(title));
    printer.setDocName(QFileInfo(path).completeBaseName());
    // The file name goes to the printer only when it already prints to a file or no printer
    // exists, so a printer that is chosen is not switched to PDF.
    if (toFile || QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(path);
    // The dialog reads the printer's file name only once, when it is made.
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(path);
}

// Two lines for a message box: the fixed "cannot save" text, then the reason.
QString boxText(const char* second) {
    return ui::text(t::CannotSave) + QStringLiteral("\r\n") + ui::text(second);
}

} // namespace

// The save dialog is made once and reused for every export, offering xls, rtf and html, opening in
// the documents folder or the home folder.
void TFMain::connectReports() {
    SvDlg = new QFileDialog(this, ui::text(t::SaveDialogTitle));
    SvDlg->setObjectName("SvDlg");
    SvDlg->setAcceptMode(QFileDialog::AcceptSave);
    SvDlg->setFileMode(QFileDialog::AnyFile);
    SvDlg->setNameFilters(
        {ui::text(t::FilterXls), ui::text(t::FilterRtf), ui::text(t::FilterHtml)});
    SvDlg->setDefaultSuffix(ui::text(t::DefaultSuffix));
    SvDlg->setOptions(QFileDialog::DontUseNativeDialog); // asks before overwriting a file
    SvDlg->setSizeGripEnabled(true);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    SvDlg->setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());

    connect(BPrnMark, &QToolButton::clicked, this, &TFMain::BPrnMarkClick);
    connect(BPrnERD, &QToolButton::clicked, this, &TFMain::BPrnERDClick);
    connect(BPrnSelect, &QToolButton::clicked, this, &TFMain::BPrnSelectClick);
    connect(BExptMark, &QToolButton::clicked, this, &TFMain::BExptMarkClick);
    connect(BExptERD, &QToolButton::clicked, this, &TFMain::BExptERDClick);
    connect(BExptSelect, &QToolButton::clicked, this, &TFMain::BExptSelectClick);
}

// Each hook replaces the width it is given with the print width for its grid and column.
void TFMain::ASGMarksPrintSetColumnWidth(int column, int& width) {
    width = reports::printColumnWidth(reports::ReportGrid::Marks, column, width);
}

void TFMain::ASGERDPrintSetColumnWidth(int column, int& width) {
    width = reports::printColumnWidth(reports::ReportGrid::Erd, column, width);
}

void TFMain::ASGEventsPrintSetColumnWidth(int column, int& width) {
    width = reports::printColumnWidth(reports::ReportGrid::Events, column, width);
}

void TFMain::printGrid(QTableView* grid) {
    const GridReport report = reportOf(*this, grid);
    printTable(report.table, report.settings);
}

// The print dialog is made on first use and kept; each time, copies go back to 1, the orientation
// comes from settings and a PDF name is offered anew.
void TFMain::printTable(const reports::ReportTable& table,
                        const reports::ReportSettings& settings) {
    if (!PrnDlg)
        PrnDlg = new PrinterDialog(this);
    QPrinter* printer = PrnDlg->printer();
    printer->setCopyCount(1);
    printer->setPageOrientation(settings.orientation);
    offerPdf(*PrnDlg, settings.title);
    if (!outside_.execPrintDialog(PrnDlg))
        return;
    // Only a page range passes the chosen pages on; otherwise both bounds go as 0.
    const bool range = printer->printRange() == QPrinter::PageRange;
    reports::PrintResult result;
    {
        // The wait cursor lasts only for the printing and is gone before any message box.
        ui::WaitCursor wait;
        result = reports::printReport(table, settings, *printer, range ? printer->fromPage() : 0,
                                      range ? printer->toPage() : 0);
    }
    QString why;
    switch (result.failure) {
    // Success returns silently; every failure builds its reason and ends in one error box.
    case reports::PrintFailure::None:
        return;
    case reports::PrintFailure::NoPagesInRange:
        // NoPagesInRange reports result.pages in its text.
        why = ui::text(t::NoPagesInRange).arg(result.pages);
        break;
    case reports::PrintFailure::DeviceFailed:
        // An empty printer name means no printer was at hand, which gets its own text.
        why = printer->printerName().isEmpty()
                  ? ui::text(t::NoPrinter)
                  : ui::text(t::PrinterFailed).arg(printer->printerName());
        break;
    }
    prompt.error(ui::text(t::CannotPrint) + QStringLiteral("\r\n") + why,
                 ui::text(t::ErrorCaption));
}

void TFMain::BPrnMarkClick() {
    printGrid(ASGMarks);
}

void TFMain::BPrnERDClick() {
    printGrid(ASGERD);
}

void TFMain::BPrnSelectClick() {
    printGrid(ASGEvents);
}

// Export follows the same path as printing: the same report and settings, then the save dialog.
void TFMain::ExportToFile(QTableView* grid) {
    const GridReport report = reportOf(*this, grid);
    exportTable(report.table, report.settings);
}

void TFMain::exportTable(const reports::ReportTable& table,
                         const reports::ReportSettings& settings) {
    // The name of the last file saved is not offered again (selectFile ignores "").
    if (auto* name = SvDlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    const QString path = outside_.execFileDialog(SvDlg);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString caption = ui::text(t::ErrorCaption);
    // The extension is checked before writing, so with none or an unknown one exportReport is not
    // called and no wait cursor shows.
    switch (reports::exportFormat(path)) {
    case reports::ExportFormat::NoExtension:
        prompt.error(boxText(t::NoFormat), caption);
        return;
    case reports::ExportFormat::Unsupported:
        prompt.error(boxText(t::UnknownFormat), caption);
        return;
    default:
        break;
    }
    reports::ExportResult result;
    {
        ui::WaitCursor wait;
        result = reports::exportReport(table, settings, path);
    }
    using F = reports::ExportFailure;
    QString why;
    switch (result.failure) {
    case F::None:
        return;
    // exportReport can still report the extension cases, with the same texts.
    case F::NoExtension:
        why = ui::text(t::NoFormat);
        break;
    case F::Unsupported:
        why = ui::text(t::UnknownFormat);
        break;
    // Too many rows or columns share one text, giving the table's size and the xls limits.
    case F::TooManyRows:
    case F::TooManyColumns:
        why = ui::text(t::TooLarge)
                  .arg(table.rowCount())
                  .arg(table.columnCount())
                  .arg(reports::XlsMaxRows)
                  .arg(reports::XlsMaxColumns);
        break;
    case F::TextTooLong:
        // result.row counts from 0; the message counts from 1.
        why = ui::text(t::TextTooLong).arg(result.row + 1).arg(reports::XlsMaxCellText);
        break;
    case F::Container:
    case F::Write:
        // The path is shown with the platform's separators together with the writer's error text.
        why = ui::text(t::WriteFailed).arg(QDir::toNativeSeparators(path), result.error);
        break;
    }
    prompt.error(ui::text(t::CannotSave) + QStringLiteral("\r\n") + why, caption);
}

void TFMain::BExptMarkClick() {
    ExportToFile(ASGMarks);
}

void TFMain::BExptERDClick() {
    ExportToFile(ASGERD);
}

void TFMain::BExptSelectClick() {
    ExportToFile(ASGEvents);
}

} // namespace kordan
