#pragma once
// Reading a report file and saying where two report texts first differ,
// line by line, for the byte-for-byte report tests.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace text_compare {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line that differs, both sides shown with their control codes
// percent-encoded; empty when the texts are the same.
inline QString firstDifference(const QByteArray& actual, const QByteArray& expected) {
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    const QByteArray plain(" -&:/.,()*#'+<>[]|");
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<none>");
        if (al != el)
            return QStringLiteral("line %1:\n  actual   [%2]\n  expected [%3]")
                .arg(i + 1)
                .arg(QString::fromLatin1(al.toPercentEncoding(plain)), QString::fromLatin1(el.toPercentEncoding(plain)));
    }
    return {};
}

} // namespace text_compare
