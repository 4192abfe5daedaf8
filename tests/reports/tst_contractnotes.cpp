// Contract notes in formats 1 and 2 on the shared settlement.

#include "SettlementFixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestContractNotes : public QObject {
    Q_OBJECT

private slots:
    void fixtureBuilds();
};

void TestContractNotes::fixtureBuilds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(path);
    quillon::Database db;
    db.open(path);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Trade")).toInt(), 21);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE BBillNo = 'FO0904/00002'")).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestContractNotes)
#include "tst_contractnotes.moc"
