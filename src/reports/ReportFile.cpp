/*
 * Turns a table into the bytes of the format named by the target path's extension and writes them
 * through QSaveFile, so the target changes only when the finished file is committed. exportReport
 * asks exportFormat, which reads fileExtension, then calls the .xls, .rtf or .html writer and maps
 * each of its failures to an ExportFailure before replaceFile does the writing. pdfFileName stands
 * apart: it only makes a file name from a report title.
 */
#include "reports/ReportFile.h"

#include "reports/HtmlWriter.h"
#include "reports/ReportTexts.h"
#include "reports/RtfWriter.h"
#include "reports/XlsWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kordan::reports {

QString fileExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The dot is searched in the file name alone, so a dot in a folder name is never taken:
    // "a.b/report" gives empty, while "Report.XLS" gives ".xls".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

ExportFormat exportFormat(const QString& path) {
    const QString ext = fileExtension(path);
    if (ext.isEmpty())
        return ExportFormat::NoExtension;
    if (ext == QLatin1String(".xls"))
        return ExportFormat::Xls;
    if (ext == QLatin1String(".rtf"))
        return ExportFormat::Rtf;
    if (ext == QLatin1String(".html"))
        return ExportFormat::Html;
    // Only these exact lower-cased extensions match, so ".htm" or ".xlsx" end here.
    return ExportFormat::Unsupported;
}

QString pdfFileName(const QString& title) {
    QString name = title;
    const QString program = QString::fromUtf8(texts::ProgramPrefix);
    // The prefix is removed once and only at the start.
    if (name.startsWith(program))
        name.remove(0, program.size());
    for (QChar& ch : name)
        if (ch < u' ' || QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = u'_';
    // simplified() trims both ends and collapses inner runs of whitespace to one space; characters
    // below space have already become underscores.
    name = name.simplified();
    // Leading dots are dropped so the name never begins with a dot; a title made only of dots ends
    // empty and takes the default name.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QString::fromUtf8(texts::DefaultPdfName);
    // At most 200 characters are kept before the suffix, so a name is never longer than 204.
    return name.left(200) + QStringLiteral(".pdf");
}

QString replaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once and its failure is seen (commit()
    // would rename a file whose buffered end had failed to reach the disk).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // A short write is tried again for the rest, so that the system names what stopped it.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // write() gives -1 on an error; zero is treated the same so the loop cannot spin without
        // progress.
        if (n <= 0) {
            const QString error = file.errorString();
            // The error text is taken first; cancelWriting then drops the temporary file and the
            // target stays as it was.
            file.cancelWriting();
            return error;
        }
        done += qsizetype(n);
    }
    // commit() renames the finished temporary file over the target; if it fails the target is left
    // untouched.
    if (!file.commit())
        return file.errorString();
    return {};
}

ExportResult exportReport(const ReportTable& table, const ReportSettings& settings,
                          const QString& path) {
    ExportResult result;
    QByteArray bytes;
    // The format is settled before any bytes are built, so a bad extension costs no conversion.
    switch (exportFormat(path)) {
    case ExportFormat::NoExtension:
        result.failure = ExportFailure::NoExtension;
        return result;
    case ExportFormat::Unsupported:
        result.failure = ExportFailure::Unsupported;
        return result;
    case ExportFormat::Xls: {
        XlsResult xls = xlsWorkbook(table, settings);
        switch (xls.failure) {
        case XlsFailure::None:
            break;
        case XlsFailure::TooManyRows:
            result.failure = ExportFailure::TooManyRows;
            return result;
        case XlsFailure::TooManyColumns:
            result.failure = ExportFailure::TooManyColumns;
            return result;
        case XlsFailure::TextTooLong:
            result.failure = ExportFailure::TextTooLong;
            // Only this failure carries a row, copied so the caller can name it.
            result.row = xls.row;
            return result;
        case XlsFailure::Container:
            result.failure = ExportFailure::Container;
            result.error = QString::fromUtf8(texts::WorkbookFailed);
            return result;
        }
        bytes = std::move(xls.bytes);
        break;
    }
    case ExportFormat::Rtf:
        bytes = rtfDocument(table, settings);
        break;
    case ExportFormat::Html:
        bytes = htmlPage(table, settings);
        break;
    }
    // Reached only with bytes from one of the three writers; an empty error text means the file
    // was written.
    result.error = replaceFile(path, bytes);
    if (!result.error.isEmpty())
        result.failure = ExportFailure::Write;
    return result;
}

} // namespace kordan::reports
