/*
 * Renders a ReportTable as one HTML page: a title element and a heading from the settings, then a
 * bordered table with one tr per table row, th cells for the fixed rows and td below them. A cell
 * covered by another cell's merged area is skipped, and the area's first cell carries colspan and
 * rowspan in its place. Each text goes through escaped, so markup characters show as text and line
 * breaks as <br>.
 */
#include "reports/HtmlWriter.h"

namespace kordan::reports {

namespace {

const char* alignName(Align a) {
    switch (a) {
    case Align::Left:
        return "left";
    case Align::Right:
        return "right";
    case Align::Center:
        // Center and any value outside the enum fall through to the return below.
        break;
    }
    return "center";
}

QString escaped(const QString& text) {
    QString out = text.toHtmlEscaped(); // & < > "
    // The apostrophe is escaped as well, since the escaping above leaves it as it is.
    out.replace(u'\'', QStringLiteral("&#39;"));
    // CRLF is joined first, so a Windows line break gives one <br> and no stray carriage return.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

} // namespace

QByteArray htmlPage(const ReportTable& t, const ReportSettings& s) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>%1</title>\n</head>\n<body>\n")
                      .arg(escaped(s.title));
    if (!s.title.isEmpty())
        out += QStringLiteral("<h2>%1</h2>\n").arg(escaped(s.title));
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\"");
    // A negative padding leaves the attribute out, so the browser's default applies.
    if (s.htmlCellPadding >= 0)
        out += QStringLiteral(" cellpadding=\"%1\"").arg(s.htmlCellPadding);
    if (s.htmlNoWrap)
        out += QStringLiteral(" style=\"white-space: nowrap\"");
    out += QStringLiteral(">\n");
    for (int r = 0; r < t.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        const QString tag = r < t.fixedRows() ? QStringLiteral("th") : QStringLiteral("td");
        for (int c = 0; c < t.columnCount(); ++c) {
            if (t.covered(r, c))
                continue;
            const Span area = t.areaOf(r, c);
            out += u'<' + tag;
            if (area.columns > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(area.columns);
            if (area.rows > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(area.rows);
            out +=
                QStringLiteral(" align=\"%1\"").arg(QLatin1String(alignName(t.cell(r, c).align)));
            out += u'>' + escaped(t.cell(r, c).text) + QStringLiteral("</") + tag + u'>';
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

} // namespace kordan::reports
