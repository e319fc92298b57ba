/*
 * Reads routes from a JSON document holding a top-level routes array into store::Route values,
 * checking only the form. Absent or mistyped scalar keys take defaults. A non-object entry, or a
 * marks or erds value holding anything but texts, rejects the whole file. On any error the result
 * carries a message and no routes.
 */
#include "rounds/RouteFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kordan::rounds {

namespace {

// The texts of an array; false when an element is no text.
bool texts(const QJsonValue& value, QStringList& out) {
    // An absent key is accepted and leaves the list empty; null, or any other value that is not an
    // array, is refused.
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isString())
            return false;
        out << v.toString();
    }
    return true;
}

} // namespace

RouteFileRead routesFromJson(const QByteArray& json) {
    RouteFileRead out;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        out.error = parse.errorString();
        return out;
    }
    // If the top level is not an object, doc.object() is empty, so the file is refused here for
    // lacking routes.
    const QJsonValue list = doc.object().value(QStringLiteral("routes"));
    if (!list.isArray()) {
        out.error = QStringLiteral("no list \"routes\"");
        return out;
    }
    for (const QJsonValue& v : list.toArray()) {
        // toObject gives an empty object for a non-object entry. The fields are read from it
        // before the isObject check below refuses the entry.
        const QJsonObject o = v.toObject();
        store::Route r;
        r.name = o.value(QStringLiteral("name")).toString();
        r.ordered = o.value(QStringLiteral("ordered")).toBool();
        // Absent or non-numeric weekdays mean every day, and the interval defaults to 0. Texts and
        // booleans of the wrong type become empty or false rather than errors.
        r.weekdays = o.value(QStringLiteral("weekdays")).toInt(store::AllWeekdays);
        r.shiftStart = o.value(QStringLiteral("shift_start")).toString();
        r.shiftEnd = o.value(QStringLiteral("shift_end")).toString();
        r.intervalMinutes = o.value(QStringLiteral("interval_min")).toInt(0);
        if (!v.isObject() || !texts(o.value(QStringLiteral("marks")), r.marks) ||
            !texts(o.value(QStringLiteral("erds")), r.erds)) {
            // Entries are counted from 1: if the third entry fails, two routes were already
            // pushed, so the message names route 3.
            out.error =
                QStringLiteral("route %1 is not in the form of a route").arg(out.routes.size() + 1);
            // A bad entry also discards the routes read before it, so a partial list is never
            // returned.
            out.routes.clear();
            return out;
        }
        out.routes.push_back(std::move(r));
    }
    return out;
}

} // namespace kordan::rounds
