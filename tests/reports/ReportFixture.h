#pragma once

// Tables to print and save, and the real programs that read the results back: xlrd for .xls,
// the standard library's HTML parser, pdftotext and pdfinfo for PDF, LibreOffice when it is
// installed.
#include "reports/ReportTable.h"
#include "store/EventTable.h"

#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace kordan::store {
class Database;
class Register;
} // namespace kordan::store

namespace kordan::test {

QString u(const char* utf8); // the text of UTF-8 bytes

// The Python with the Debian packages of the readers.
QString python();

// Two days of events: ERDs with several marks (a merged ERD cell), two touches in one hour
// (a cell of two lines), an ERD and a mark known only by number, a label with < & > " '.
store::EventTable sampleEvents();
// A week from 01.03.2013: each day six ERDs "R<day>-<n>" touching three marks.
store::EventTable weekOfEvents();

// A store in a scratch file whose register gets the entries; entries are number, text.
struct ScratchRegister {
    ScratchRegister(bool marks, const std::vector<std::pair<QString, QString>>& entries,
                    const QString& folder);
    ~ScratchRegister();
    std::shared_ptr<store::Database> db;
    std::unique_ptr<store::Register> reg;
};

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QByteArray out, err;
};
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 120000);

// What the reader scripts print, parsed; empty with a test failure when they fail.
QJsonObject readXls(const QString& path);
QJsonObject readHtml(const QString& path);

// The text of a PDF file, or of one page of it (1-based), in reading order.
QString pdfText(const QString& path, int page = 0);
int pdfPages(const QString& path);
// The words of a page with their boxes, in points from the top left corner.
struct PdfWord {
    QString text;
    QRectF box;
};
std::vector<PdfWord> pdfWords(const QString& path, int page);
// The first word that is text (on the line whose top is at top, when given), or an empty box.
QRectF wordBox(const std::vector<PdfWord>& words, const QString& text,
               std::optional<double> top = std::nullopt);
// In points.
QSizeF pdfPageSize(const QString& path, int page);

// LibreOffice without a window, with a profile of its own in a scratch folder.
class LibreOffice {
public:
    // Nothing when soffice is not installed.
    static std::optional<QString> program();
    // Converts files into outDir; to is a LibreOffice filter ("csv:...", "html", ...).
    bool convert(const QStringList& files, const QString& to, const QString& outDir);

private:
    QTemporaryDir profile_;
};

// The cells of a table read back from JSON: rows of texts.
std::vector<QStringList> jsonCells(const QJsonObject& sheet);

// The rows of a CSV file in UTF-8: quoted fields may hold commas, quotes and line breaks.
std::vector<QStringList> readCsv(const QString& path);

// The first table of a page read by readHtml holds table's rows: each cell that is not
// covered by a merged area, with its text (white space runs compared as one space) and
// its colspan and rowspan; after skipRows rows of its own (a title a spreadsheet put above).
void expectHtmlTable(const QJsonObject& page, const reports::ReportTable& table, int skipRows = 0);

} // namespace kordan::test
