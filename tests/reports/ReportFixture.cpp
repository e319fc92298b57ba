/*
 * Gives the report tests their data and their readers: fixed event tables, a register in a scratch
 * database, and wrappers that run outside programs and turn what they print into JSON, text, word
 * boxes or page sizes. All the outside programs go through runTool. A failed tool is recorded as a
 * test failure by EXPECT and the caller gets an empty result rather than an abort. readCsv and
 * expectHtmlTable work purely in memory on results already read back.
 */
#include "ReportFixture.h"

#include "store/Database.h"
#include "store/Register.h"
#include "store/StoreOpen.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

namespace kordan::test {

QString python() {
    // Debian's own: the packaged readers are installed for it, not for another in PATH.
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                 : QStringLiteral("python3");
}

// 7 days × 6 ERDs × 3 marks gives 126 events. Each mark's hour is mark*6, padded to two digits, so
// mark 1 touches at "06:15", mark 2 at "12:15" and mark 3 at "18:15" on every day.
store::EventTable weekOfEvents() {
    store::EventTable events;
    for (int day = 1; day <= 7; ++day) {
        const QString date = QDate(2013, 3, day).toString(QStringLiteral("dd.MM.yyyy"));
        for (int erd = 1; erd <= 6; ++erd)
            for (int mark = 1; mark <= 3; ++mark)
                events.add(QStringLiteral("R%1-%2").arg(day).arg(erd), u("Пост %1").arg(mark), date,
                           QStringLiteral("%1:15").arg(mark * 6, 2, 10, QLatin1Char('0')));
    }
    return events;
}

store::EventTable sampleEvents() {
    store::EventTable t;
    const QString gate = u("Ворота <север> & \"склад\" 'А'");
    const QString post = u("Пост 2");
    const QString ivanov = u("Иванов И.И.");
    // The three gate touches are in the order the table would show them; the first two share hour
    // 8, which makes one cell of two lines.
    t.add(ivanov, gate, "01.03.2013", "08:30");
    t.add(ivanov, gate, "01.03.2013", "08:45");
    t.add(ivanov, gate, "01.03.2013", "12:10");
    t.add(ivanov, post, "01.03.2013", "23:59");
    t.add("000102", "0000A1B2", "01.03.2013", "00:00");
    t.add(ivanov, post, "02.03.2013", "07:00");
    return t;
}

// Each entry is inserted and then its text is set on row size()-1, so this relies on insert
// appending at the end. Failures are recorded with EXPECT and construction goes on.
ScratchRegister::ScratchRegister(bool marks,
                                 const std::vector<std::pair<QString, QString>>& entries,
                                 const QString& folder) {
    db = store::Database::open(folder + "/kordan.dbs", store::Database::Access::ReadWriteCreate).db;
    EXPECT_TRUE(db);
    EXPECT_EQ(store::createSchema(*db), 0);
    db->exec("PRAGMA synchronous=OFF;"); // a scratch file: no waiting for the disk
    reg = std::make_unique<store::Register>(marks ? store::RegisterKind::Marks
                                                  : store::RegisterKind::Erd);
    for (const auto& [number, text] : entries) {
        EXPECT_TRUE(reg->insert(*db, number).ok());
        EXPECT_TRUE(reg->setText(*db, reg->size() - 1, text).ok());
    }
}

// Defaulted here, where Register is a complete type: unique_ptr cannot delete a type the header
// only forward-declares.
ScratchRegister::~ScratchRegister() = default;

// stdin is closed so a tool that reads it sees end of input instead of waiting. After a timeout
// the process is killed and out, err and exitCode stay at their defaults. A crash also gives
// exitCode -1. So started == true with exitCode -1 means a timeout or a crash.
ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs) {
    ToolRun r;
    QProcess p;
    p.start(program, args);
    r.started = p.waitForStarted(30000);
    if (!r.started)
        return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

namespace {

// The script's folder comes from the KORDAN_REPORT_READERS macro at build time. When stdout is not
// valid JSON, doc.object() is an empty object.
QJsonObject runReader(const char* script, const QString& path) {
    const ToolRun r = runTool(python(), {QStringLiteral(KORDAN_REPORT_READERS "/") + script, path});
    EXPECT_TRUE(r.started && r.exitCode == 0) << script << ": " << r.err.toStdString();
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.left(300).toStdString();
    return doc.object();
}

} // namespace

QJsonObject readXls(const QString& path) {
    return runReader("read_xls.py", path);
}

QJsonObject readHtml(const QString& path) {
    return runReader("read_html.py", path);
}

// page 0 means the whole document; otherwise -f and -l both set to page limit output to that one
// page. "-" sends the text to stdout.
QString pdfText(const QString& path, int page) {
    QStringList args{"-enc", "UTF-8"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << path << "-";
    const ToolRun r = runTool("pdftotext", args);
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

namespace {

QString pdfInfo(const QString& path, int page) {
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    const ToolRun r = runTool("pdfinfo", args << path);
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

} // namespace

// Returns -1 when pdfinfo's output has no "Pages:" line, for example when the tool failed.
int pdfPages(const QString& path) {
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(pdfInfo(path, 0));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Takes the first "size: W x H pts" in pdfinfo's output, for the page asked for with -f and -l.
// Returns an empty QSizeF when nothing matches.
QSizeF pdfPageSize(const QString& path, int page) {
    const auto m =
        QRegularExpression(R"(size:\s+([\d.]+) x ([\d.]+) pts)").match(pdfInfo(path, page));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// -bbox prints one word element per word. The text between the tags is taken as printed, not
// unescaped. Boxes are built from xMin/yMin (top left) and xMax/yMax (bottom right).
std::vector<PdfWord> pdfWords(const QString& path, int page) {
    const ToolRun r = runTool("pdftotext", {"-bbox", "-f", QString::number(page), "-l",
                                            QString::number(page), path, "-"});
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err.toStdString();
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (const auto& m : word.globalMatch(QString::fromUtf8(r.out))) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The match is the first word in the order pdftotext printed them. A top given to within a point
// counts as the same line, so a word repeated on another line is skipped.
QRectF wordBox(const std::vector<PdfWord>& words, const QString& text, std::optional<double> top) {
    for (const PdfWord& w : words)
        if (w.text == text && (!top || std::abs(w.box.top() - *top) < 1))
            return w.box;
    return {};
}

std::optional<QString> LibreOffice::program() {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        return std::nullopt;
    return soffice;
}

// -env:UserInstallation points LibreOffice at the scratch profile_, so it neither uses nor changes
// the user's own profile. Returns false without a test failure when soffice is missing; a failed
// run is both recorded and returned.
bool LibreOffice::convert(const QStringList& files, const QString& to, const QString& outDir) {
    const std::optional<QString> soffice = program();
    if (!soffice)
        return false;
    QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(profile_.path()).toString(),
                     "--headless",
                     "--norestore",
                     "--convert-to",
                     to,
                     "--outdir",
                     outDir};
    const ToolRun r = runTool(*soffice, args + files, 300000);
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err.toStdString();
    return r.started && r.exitCode == 0;
}

// Cells that are not JSON strings come back as empty strings, since QJsonValue::toString gives ""
// for them.
std::vector<QStringList> jsonCells(const QJsonObject& sheet) {
    std::vector<QStringList> rows;
    for (const QJsonValue row : sheet["cells"].toArray()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// Works character by character with one quoted flag. Example: a,"b""c",d followed by a newline
// gives the row [a, b"c, d]. \r is dropped only outside quotes. A last line with no newline is
// still added, while a trailing newline adds no empty row.
std::vector<QStringList> readCsv(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            row << field;
            field.clear();
        } else if (ch == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows.push_back(row << field);
    return rows;
}

// Each side becomes a list of "text|colsxrows" strings for one row, and the lists are compared.
// The reader must give colspan and rowspan for every cell, because a missing key reads as 0.
void expectHtmlTable(const QJsonObject& page, const reports::ReportTable& t, int skipRows) {
    const QJsonArray tables = page["tables"].toArray();
    ASSERT_FALSE(tables.isEmpty());
    QJsonArray rows = tables.first().toObject()["rows"].toArray();
    // The page's table holds the report's rows plus the skipRows extra rows above them.
    ASSERT_EQ(rows.size(), t.rowCount() + skipRows);
    // Removing the extra rows makes rows[r] line up with the report's row r below.
    for (int r = 0; r < skipRows; ++r)
        rows.removeFirst();
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList want, got;
        for (int c = 0; c < t.columnCount(); ++c) {
            if (t.covered(r, c))
                continue;
            const reports::Span a = t.areaOf(r, c);
            want << QStringLiteral("%1|%2x%3")
                        .arg(t.cell(r, c).text.simplified())
                        .arg(a.columns)
                        .arg(a.rows);
        }
        for (const QJsonValue v : rows[r].toArray()) {
            const QJsonObject cell = v.toObject();
            got << QStringLiteral("%1|%2x%3")
                       .arg(cell["text"].toString().simplified())
                       .arg(cell["colspan"].toInt())
                       .arg(cell["rowspan"].toInt());
        }
        EXPECT_EQ(got, want) << "row " << r;
    }
}

} // namespace kordan::test
