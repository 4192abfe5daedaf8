/*
 * Turns fields into one line and back by percent escapes; an empty list comes back as one empty
 * field.
 */
#include "ArgumentLine.h"

namespace quillon {

QString joinArgumentFields(const QStringList& fields) {
    QStringList escaped;
    escaped.reserve(fields.size());
    for (QString field : fields) {
        // "%" goes first, or the "%7C" made for a "|" would itself become "%257C".
        field.replace(u'%', QStringLiteral("%25"));
        field.replace(u'|', QStringLiteral("%7C"));
        escaped << field;
    }
    return escaped.join(u'|');
}

QStringList splitArgumentFields(const QString& line) {
    QStringList fields;
    for (const QString& raw : line.split(u'|')) {
        QString field;
        field.reserve(raw.size());
        // A single pass never rereads what it decoded: "%257C" gives "%7C", not "|".
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QStringView next = QStringView(raw).mid(i, 3);
            if (next.compare(u"%7C", Qt::CaseInsensitive) == 0) {
                field += u'|';
                i += 2;
            } else if (next == u"%25") {
                field += u'%';
                i += 2;
            } else {
                field += raw.at(i);
            }
        }
        fields << field;
    }
    return fields;
}

} // namespace quillon
