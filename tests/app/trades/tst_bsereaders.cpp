#include <QtTest>
class TestBseReaders : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestBseReaders)
#include "tst_bsereaders.moc"
