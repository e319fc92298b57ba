// The print and save buttons of the marks, ERD and events pages: the printer dialog, the
// print titles, the save dialog, the extension rules and the error boxes.
#include "ReportFixture.h"
#include "StoreWindow.h"
#include "reports/XlsWriter.h"
#include "store/Cp1251.h"
#include "window/TFMain.h"

#include <QAbstractPrintDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QToolButton>

namespace kordan::test {
namespace {

// Turns a UTF-8 literal into the Windows-1251 bytes that makeStore takes for names; value() is
// taken without a check, so every literal passed here must have a Windows-1251 form.
QByteArray cp(const char* utf8) {
    return store::cp1251::encode(u(utf8)).value();
}

// First line of every save error box; the tests append "\r\n" and the reason, and the failed-write
// test also expects the file name and cause after it.
const QString CannotSave = u("Невозможно сохранить данные в файле.");

// What the printer dialog showed when it opened, recorded before the hook changes the printer. The
// copies default of 0 means a test whose dialog never opened fails its copies == 1 check.
struct PrintDialogSeen {
    int copies = 0;
    bool printToFile = true;
    bool pageRange = false;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// A main window over a store with two marks, two ERDs and four events spread over 8 to 10 December
// 2013.
class MainReportsTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        // Two touches by Иванов on 0000A1B2 in the same hour of 08.12 end up as one cell
        // "08:30\n08:45". The angle brackets in "Ворота <север>" check that every output keeps
        // them as text.
        makeStore(mainPath(), {{"0000A1B2", cp("Ворота <север>")}, {"00000001", cp("Склад")}},
                  {{"000102", cp("Иванов")}, {"000103", cp("Петров")}},
                  {
                      {"000102", "0000A1B2", "08.12.2013", "08:30"},
                      {"000102", "0000A1B2", "08.12.2013", "08:45"},
                      {"000103", "00000001", "09.12.2013", "12:00"},
                      {"000102", "00000001", "10.12.2013", "23:59"},
                  });
        start();
        // Drops any boxes shown at start-up, so a later takeBoxes() holds only what the action
        // under test raised.
        takeBoxes();
        // Fixed "now": the three-day choice then covers 08.12.2013 - 10.12.2013, as the titles
        // below expect.
        world.now = QDateTime(QDate(2013, 12, 10), QTime(12, 0));
    }

    // The printer dialog prints to pdf (pages from..to when given), or is cancelled.
    void answerPrint(std::optional<QString> pdf, int from = 0, int to = 0) {
        // Replaces the printer dialog. Returning false acts as Cancel. Returning true prints to
        // the given PDF file.
        world.printDialog = [this, pdf, from, to](QPrintDialog* d) {
            QPrinter* p = d->printer();
            seen = {p->copyCount(), d->testOption(QAbstractPrintDialog::PrintToFile),
                    d->testOption(QAbstractPrintDialog::PrintPageRange),
                    p->pageLayout().orientation()};
            ++dialogs;
            // Set after the dialog's state was recorded. The next dialog must show 1 copy again,
            // and the second button in RegistersPrintWithTheirTitles checks exactly that.
            p->setCopyCount(3); // what the user chose last time is not kept
            if (!pdf)
                return false;
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(*pdf);
            // from == 0 means the whole document; setFromTo(0, 0) then leaves no limits.
            p->setPrintRange(from ? QPrinter::PageRange : QPrinter::AllPages);
            p->setFromTo(from, to);
            return true;
        };
    }

    // The save dialog answers with path; the name it showed is kept.
    void answerSave(const QString& path) {
        world.fileDialog = [this, path](QFileDialog* d) {
            // Finds the name field of Qt's own (non-native) file dialog by its object name.
            // Writing "typed before" into it lets the next open show whether the field is cleared.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            shownName = name ? name->text() : "(none)";
            if (name)
                name->setText("typed before");
            return path;
        };
    }

    // The events print button is enabled only once a query has produced a table, so every
    // event-grid test runs this first.
    void runQuery() {
        ASSERT_TRUE(FMain->BGetSelect->isEnabled());
        FMain->BGetSelect->click();
        ASSERT_TRUE(FMain->BPrnSelect->isEnabled());
    }

    PrintDialogSeen seen;
    int dialogs = 0;
    QString shownName;
};

// Each case is a register button, the title the PDF must carry and one entry that must be printed.
// A page height of 842 points is A4 portrait.
TEST_F(MainReportsTest, RegistersPrintWithTheirTitles) {
    const std::tuple<QToolButton*, const char*, const char*> cases[] = {
        {FMain->BPrnMark, "КОРДАН : Электронные метки", "Ворота <север>"},
        {FMain->BPrnERD, "КОРДАН : Приборы регистрации событий", "Петров"},
    };
    for (const auto& [button, title, entry] : cases) {
        SCOPED_TRACE(title);
        const QString pdf = dir.file(button->objectName() + ".pdf");
        answerPrint(pdf);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(seen.copies, 1);
        EXPECT_TRUE(seen.printToFile);
        EXPECT_TRUE(seen.pageRange);
        EXPECT_EQ(seen.orientation, QPageLayout::Portrait);
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(u(title))) << text.toStdString();
        EXPECT_TRUE(text.contains(u(entry)));
        EXPECT_TRUE(text.contains(u("Страница 1 из 1")));
        EXPECT_EQ(pdfPageSize(pdf, 1).height(), 842);
    }
    // One dialog per button, with no retries or extra dialogs.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(takeBoxes().empty());
}

// All ERDs, the last three days, printed on 10 December 2013.
TEST_F(MainReportsTest, EventGridPrintsLandscapeWithTheQuerysTitle) {
    FMain->RBSelect3Days->setChecked(true);
    runQuery();
    const QString pdf = dir.file("events.pdf");
    answerPrint(pdf);
    FMain->BPrnSelect->click();
    EXPECT_EQ(seen.copies, 1);
    EXPECT_EQ(seen.orientation, QPageLayout::Landscape);
    const QString text = pdfText(pdf).simplified();
    for (const char* expected :
         {"КОРДАН : События за 08.12.2013 - 10.12.2013", "Иванов", "Петров", "Ворота", "<север>",
          "08:30", "08:45", "12:00", "23:59", "Страница 1 из 1"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    // Landscape shows as a page wider than it is tall.
    EXPECT_GT(pdfPageSize(pdf, 1).width(), pdfPageSize(pdf, 1).height());
}

// The title tells what the printed table holds: the query's ERD and days, even when the
// controls were changed after the query ran.
TEST_F(MainReportsTest, EventTitleIsTheQuerysEvenAfterTheControlsChange) {
    // Each case sets these controls, runs the query, changes the controls and prints. The third
    // case has a "to" date before "from", and its title then names only the "from" day,
    // 10.12.2013.
    struct Case {
        bool oneErd;
        QDate from, to;
        const char* title;
    };
    const Case cases[] = {
        {true,
         {2013, 12, 8},
         {2013, 12, 9},
         "КОРДАН : События ПРС 'Иванов' за 08.12.2013 - 09.12.2013"},
        {false, {2013, 12, 9}, {2013, 12, 9}, "КОРДАН : События за 09.12.2013"},
        {false, {2013, 12, 10}, {2013, 12, 1}, "КОРДАН : События за 10.12.2013"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        (c.oneErd ? FMain->RBSelectERDOne : FMain->RBSelectERDAll)->setChecked(true);
        FMain->CBSelectERD->setCurrentIndex(FMain->CBSelectERD->findText(u("Иванов")));
        FMain->RBSelectPeriod->setChecked(true);
        FMain->DTP1->setDate(c.from);
        FMain->DTP2->setDate(c.to);
        runQuery();
        // Changed after the query, before printing.
        FMain->RBSelectERDOne->setChecked(true);
        FMain->CBSelectERD->setCurrentIndex(FMain->CBSelectERD->findText(u("Петров")));
        FMain->RBSelect3Days->setChecked(true);
        const QString pdf = dir.file("title.pdf");
        answerPrint(pdf);
        FMain->BPrnSelect->click();
        // The trailing "\n" makes the expected title the whole printed line, not just the start of
        // a longer one.
        EXPECT_TRUE(pdfText(pdf).contains(u(c.title) + "\n")) << pdfText(pdf).toStdString();
    }
}

// On a computer without a printer the dialog itself offers a PDF file named after the report,
// and its print button writes it.
TEST_F(MainReportsTest, WithoutPrinterTheDialogPrintsToPdf) {
    // With a real printer installed, the dialog's list would hold more than the single PDF entry
    // this test expects.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    FMain->RBSelect3Days->setChecked(true);
    runQuery();
    const QString pdf = dir.file("events.pdf");
    QString offered;
    QStringList choices;
    // Drives the real dialog through its child widgets, found by object name. If they are missing
    // it returns false, and the choices check below fails.
    world.printDialog = [&](QPrintDialog* d) {
        d->show();
        auto* printers = d->findChild<QComboBox*>("printers");
        auto* file = d->findChild<QLineEdit*>("filename");
        if (!printers || !file)
            return false;
        for (int i = 0; i < printers->count(); ++i)
            choices << printers->itemText(i);
        offered = file->text();
        file->setText(pdf); // the user may name another file
        d->accept();        // as the print button does
        return d->result() == QDialog::Accepted;
    };
    FMain->BPrnSelect->click();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_EQ(choices.size(), 1) << choices.join(", ").toStdString();
    EXPECT_TRUE(choices[0].contains("PDF")) << choices[0].toStdString();
    // The offered name is the report title without the "КОРДАН : " prefix, plus ".pdf".
    EXPECT_EQ(QFileInfo(offered).fileName(), u("События за 08.12.2013 - 10.12.2013.pdf"));
    EXPECT_TRUE(QFileInfo(QFileInfo(offered).absolutePath()).isDir()) << offered.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(u("КОРДАН : События за 08.12.2013 - 10.12.2013")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("08:45"));

    // The next print offers its own name, in the folder of the file printed last.
    QString field;
    // This hook only looks and cancels: it records the output file the printer was set to and the
    // text the dialog's field shows.
    world.printDialog = [&](QPrintDialog* d) {
        offered = d->printer()->outputFileName();
        field = d->findChild<QLineEdit*>("filename")->text(); // what the dialog shows
        return false;
    };
    FMain->BPrnMark->click();
    // The marks report's own name, placed in dir because the last file printed was there.
    EXPECT_EQ(offered, dir.file(u("Электронные метки.pdf")));
    EXPECT_EQ(field, offered);
}

TEST_F(MainReportsTest, CancelledPrinterDialogPrintsNothing) {
    const QString pdf = dir.file("none.pdf");
    answerPrint(std::nullopt);
    FMain->BPrnMark->click();
    // A cancel means one dialog, no file and no box.
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(takeBoxes().empty());

    // Pages after the last one: a box says so, nothing is printed.
    answerPrint(pdf, 2, 5);
    FMain->BPrnERD->click();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Error);
    EXPECT_EQ(boxes[0].caption, u("Ошибка"));
    EXPECT_EQ(boxes[0].text, u("Невозможно напечатать данные.\r\nВ выбранном диапазоне нет "
                               "страниц: в таблице их 1."));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(MainReportsTest, SaveDialog) {
    QFileDialog* d = FMain->SvDlg;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), u("Экспорт данных в файл"));
    EXPECT_EQ(d->nameFilters(),
              QStringList({u("Книга Microsoft Office Excel (*.xls)"),
                           u("Текст в формате RTF (*.rtf)"), u("Веб-страница (*.html)")}));
    // A typed name without an extension gets ".xls" from the dialog itself, as
    // NameWithoutExtensionIsSavedAsExcel shows.
    EXPECT_EQ(d->defaultSuffix(), "xls");
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite)); // asks before overwriting
    EXPECT_TRUE(d->isSizeGripEnabled());

    // The file name is empty each time the dialog opens.
    answerSave({});
    FMain->BExptMark->click();
    EXPECT_EQ(shownName, "");
    FMain->BExptMark->click();
    EXPECT_EQ(shownName, "");
    EXPECT_TRUE(takeBoxes().empty());
}

// The extension alone, in lower case, decides; the two boxes for the others.
TEST_F(MainReportsTest, ExtensionChoosesTheFormat) {
    const QString unsupported = CannotSave + u("\r\nФормат файла не поддерживается.");
    const QString noFormat = CannotSave + u("\r\nНе указан формат файла.");
    // Each case is a file name, the bytes the written file must start with (nullptr when nothing
    // may be written) and the expected box. "REPORT.XLS" and "report.Rtf" pass because case is
    // ignored. ".htm" fails even though HTML is supported. "report." (empty extension) gets the
    // unsupported box, and no dot at all gets the no-format box.
    const std::tuple<const char*, const char*, QString> cases[] = {
        {"REPORT.XLS", "\xD0\xCF\x11\xE0", {}}, {"report.Rtf", "{\\rtf1", {}},
        {"report.html", "<!DOCTYPE html>", {}}, {"report.htm", nullptr, unsupported},
        {"report.txt", nullptr, unsupported},   {"report.xlsx", nullptr, unsupported},
        {"report.", nullptr, unsupported},      {"report", nullptr, noFormat},
    };
    for (const auto& [name, start, box] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        answerSave(path);
        FMain->BExptMark->click();
        const std::vector<Box> boxes = takeBoxes();
        if (start) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(dir.read(name).startsWith(start));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, Kind::Error);
            EXPECT_EQ(boxes[0].caption, u("Ошибка"));
            EXPECT_EQ(boxes[0].text, box);
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    // Reads back the file written by the first case.
    const QJsonArray cells =
        readXls(dir.file("REPORT.XLS"))["sheets"].toArray()[0].toObject()["cells"].toArray();
    // Under the title, in the order of their numbers.
    const int top = reports::XlsTitleRows;
    EXPECT_EQ(cells[0].toArray()[0].toString(), u("КОРДАН : Электронные метки"));
    EXPECT_EQ(cells[top + 1].toArray()[2].toString(), u("Склад"));
    EXPECT_EQ(cells[top + 2].toArray()[2].toString(), u("Ворота <север>"));
}

// A name typed without extension gets "xls" from the dialog, whichever filter is chosen.
TEST_F(MainReportsTest, NameWithoutExtensionIsSavedAsExcel) {
    // Chooses the RTF filter but types "events" with no extension. The default suffix still wins,
    // so events.xls is written.
    world.fileDialog = [this](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->selectNameFilter(u("Текст в формате RTF (*.rtf)"));
        d->findChild<QLineEdit*>("fileNameEdit")->setText("events");
        static_cast<QDialog*>(d)->accept(); // as the save button does
        return d->result() == QDialog::Accepted ? d->selectedFiles().value(0) : QString();
    };
    FMain->RBSelect3Days->setChecked(true);
    runQuery();
    FMain->BExptSelect->click();
    EXPECT_TRUE(takeBoxes().empty());
    ASSERT_TRUE(QFileInfo::exists(dir.file("events.xls")));
    const QJsonObject sheet = readXls(dir.file("events.xls"))["sheets"].toArray()[0].toObject();
    const std::vector<QStringList> cells = jsonCells(sheet);
    // The header row ("ПРС") sits at top, the 08.12 date row at top + 1 and Иванов's row at top +
    // 2. Column 10 is the hour holding both of his touches, joined by "\n".
    const size_t top = reports::XlsTitleRows; // the query's title and period above the table
    ASSERT_GE(cells.size(), top + 3);
    EXPECT_EQ(cells[0][0], u("КОРДАН : События за 08.12.2013 - 10.12.2013"));
    EXPECT_EQ(cells[top][0], u("ПРС"));
    EXPECT_EQ(cells[top + 1][0], u("Дата: 08.12.2013"));
    EXPECT_EQ(cells[top + 1][2], "08.12.2013");
    EXPECT_EQ(cells[top + 2][0], u("Иванов"));
    EXPECT_EQ(cells[top + 2][10], "08:30\n08:45");
}

TEST_F(MainReportsTest, FailedWriteIsShownAndNothingIsLeft) {
    // The folder does not exist, so the write fails. The box names the full path, and the folder
    // must not be created as a side effect.
    const QString path = dir.file("missing/erd.rtf");
    answerSave(path);
    FMain->BExptERD->click();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Error);
    EXPECT_EQ(boxes[0].caption, u("Ошибка"));
    EXPECT_TRUE(
        boxes[0].text.startsWith(CannotSave + "\r\n" + u("Файл ") + path + u(" не записан: ")))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing")));
}

} // namespace
} // namespace kordan::test
