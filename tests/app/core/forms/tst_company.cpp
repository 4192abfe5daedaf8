// Company profiles: adding a company to an installation, switching the
// current company while the program runs, and the selection dialog.

#include "../StartupFixture.h"

#include "IniFile.h"
#include "SharedProcs.h"
#include "Installation.h"
#include "Upgrade.h"
#include "frmCmpSelect.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace quillon;
using namespace quillon::testing;

namespace {

// An installation in its own temporary folder holding company 1 (A01, year 2026-2027) and company
// 2 (B02, year 2025-2026). The QTemporaryDir member deletes the folder when the struct goes, so a
// test declares this before any StartupRun on it: locals are destroyed in reverse order, and the
// run must end while its files still exist.
struct TwoCompanies {
    QTemporaryDir dir;
    QString install;
    TwoCompanies() {
        InstallOptions o;
        // The installation goes one level below the temporary folder, which leaves room beside it
        // for a path that is no installation (see "/none" in addCompanyRefusals).
        o.folder = install = dir.path() + QStringLiteral("/inst");
        o.companyName = QStringLiteral("ALPHA BROKING");
        o.companyCode = QStringLiteral("A01");
        o.yearCode = QStringLiteral("2026-2027");
        // A failure here ends the whole test program, since none of the tests means anything on a
        // half-made installation.
        if (!createInstallation(o, QDate(2026, 12, 17)).ok) qFatal("install");
        InstallOptions b;
        b.folder = install;
        b.companyName = QStringLiteral("BETA COMMODITIES");
        b.companyCode = QStringLiteral("B02");
        b.yearCode = QStringLiteral("2025-2026");
        // Eleven flags with only the third and fourth set. These are the two that
        // switchingCompaniesAndBack expects back as NCDEX and MCX, against eight exchanges for the
        // first company, which keeps the default flags.
        b.exchanges = QStringLiteral("FFTTFFFFFFF");
        b.exCode = QStringLiteral("MCX");
        int number = 0;
        // The number given must be 2, because the tests go on to use it literally: as "02" in key
        // and file names and as "2" in SwitchCompany.
        const InstallResult r = addCompany(b, QDate(2026, 12, 17), &number);
        if (!r.ok || number != 2) qFatal("add company: %s", qPrintable(r.error));
    }
    QString ini() const { return configIniPath(install); }
};

} // namespace

// Each test builds its own TwoCompanies, so the tests share no files and can run alone or in any
// order.
class TestCompany : public QObject {
    Q_OBJECT
private slots:
    void addCompanyMakesItsYearAndKeys();
    void addCompanyRefusals();
    void switchingCompaniesAndBack();
    void failedSwitchKeepsThePreviousCompanyForTheNextStart();
    void dialogKeysAndButtons();
};

// Checks the three places an added company leaves its mark: a year file, keys in Config.ini and
// rows in Setup.db. The file name joins the two-digit company number and the short year, so
// company 2 with 2025-2026 gives F02 + 25-26.
void TestCompany::addCompanyMakesItsYearAndKeys() {
    TwoCompanies t;
    QVERIFY(QFile::exists(databaseFolder(t.install) + QStringLiteral("/F0225-26.db")));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("02Year"), t.ini()), QStringLiteral("2025-2026"));
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("02ExCode"), t.ini()), QStringLiteral("MCX"));
    // Company 1's keys carry no number in front. The plain Year must still be 2026-2027 after
    // 02Year was written beside it.
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Year"), t.ini()), QStringLiteral("2026-2027"));
    Database setup;
    // Read-only, so the check cannot itself change what it looks at.
    setup.open(databaseFolder(t.install) + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
    QCOMPARE(setup.scalar(QStringLiteral("SELECT COUNT(*) FROM CompanyProfile")).toInt(), 2);
    QCOMPARE(setup.scalar(QStringLiteral("SELECT YearDatabase FROM YearManager WHERE CompanyCode = 'B02'")).toString(),
             QStringLiteral("F0225-26.db"));
}

void TestCompany::addCompanyRefusals() {
    TwoCompanies t;
    InstallOptions again;
    again.folder = t.install;
    // Lower case on purpose: b02 must clash with the existing B02, so codes are compared without
    // regard to case.
    again.companyCode = QStringLiteral("b02");
    InstallResult r = addCompany(again, QDate(2026, 12, 17));
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QLatin1String("already used by company 2")));

    // Companies 3 to 9 fill the installation up to nine. This works out only if the refused b02
    // used up no number. A folder and a code are enough here; name and year are left to their
    // defaults.
    for (int n = 3; n <= 9; ++n) {
        InstallOptions o;
        o.folder = t.install;
        o.companyCode = QStringLiteral("C%1").arg(n);
        QVERIFY2(addCompany(o, QDate(2026, 12, 17)).ok, qPrintable(QString::number(n)));
    }
    InstallOptions tenth;
    tenth.folder = t.install;
    tenth.companyCode = QStringLiteral("C10");
    r = addCompany(tenth, QDate(2026, 12, 17));
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QLatin1String("at most nine")));

    // A Config.ini that cannot be written leaves no half-added company.
    {
        // A second installation is needed, as the first is full by now and would refuse for that
        // reason instead.
        TwoCompanies u;
        QVERIFY(QFile::remove(u.ini()));
        // A folder of the same name makes opening the file for writing fail whatever rights the
        // user running the test has.
        QVERIFY(QDir().mkpath(u.ini()));  // a folder where the file should be
        InstallOptions third;
        third.folder = u.install;
        third.companyCode = QStringLiteral("C3");
        third.yearCode = QStringLiteral("2026-2027");
        const InstallResult failed = addCompany(third, QDate(2026, 12, 17));
        QVERIFY(!failed.ok);
        QVERIFY2(failed.error.contains(QLatin1String("Cannot write")), qPrintable(failed.error));
        // The file that company 3 would have had for 2026-2027. Together with the two counts below
        // it shows that the year file, the profile and the year row are all gone or were never
        // made.
        QVERIFY(!QFile::exists(databaseFolder(u.install) + QStringLiteral("/F0326-27.db")));
        Database setup;
        setup.open(databaseFolder(u.install) + QStringLiteral("/Setup.db"), Database::Mode::ReadOnly);
        QCOMPARE(setup.scalar(QStringLiteral("SELECT COUNT(*) FROM CompanyProfile")).toInt(), 2);
        QCOMPARE(setup.scalar(QStringLiteral("SELECT COUNT(*) FROM YearManager WHERE CompanyCode = 'C3'")).toInt(), 0);
    }

    InstallOptions nowhere;
    nowhere.folder = t.dir.path() + QStringLiteral("/none");
    nowhere.companyCode = QStringLiteral("X");
    QVERIFY(!addCompany(nowhere, QDate(2026, 12, 17)).ok);
}

// Uses two program runs on one installation. Each sits in its own block, so the first is torn down
// before Config.ini is read and before the second starts; the only link between them is what is on
// disk.
void TestCompany::switchingCompaniesAndBack() {
    TwoCompanies t;
    {
        StartupRun run(t.install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        QCOMPARE(run.ctx.vCompanyNo, 1);
        QCOMPARE(run.ctx.vProfileCount, 2);

        // The checks that follow cover everything that must change together: number, key prefix,
        // code, owner, year, exchange, year file and exchange flags. A value left over from
        // company 1 would mix the two companies' data.
        QVERIFY(run.module().SwitchCompany(QStringLiteral("2")));
        QCOMPARE(run.ctx.vCompanyNo, 2);
        QCOMPARE(run.ctx.vIniPrefix, QStringLiteral("02"));
        QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("B02"));
        QCOMPARE(run.ctx.vOwnerInfo[0], QStringLiteral("BETA COMMODITIES"));
        QCOMPARE(run.ctx.vYearCode, QStringLiteral("2025-2026"));
        QCOMPARE(run.ctx.vExCode, QStringLiteral("MCX"));
        QCOMPARE(run.ctx.vYearDatabase, QStringLiteral("F0225-26.db"));
        // Exchange lists now offer only the second company's exchanges.
        QCOMPARE(exchangeList(run.ctx.vExchangeFlags), (QStringList{QStringLiteral("NCDEX"), QStringLiteral("MCX")}));
        QCOMPARE(GetYearPeriodText(run.ctx), QStringLiteral("01-04-2025  To  31-03-2026"));
        // The second company's year file is brought up to date when opened.
        QVERIFY(isYearDatabaseUpgraded(run.ctx));
        QVERIFY(run.ctx.vDb->tableExists(QStringLiteral("RPLMast")));

        // A number that names no profile changes nothing.
        QVERIFY(run.module().SwitchCompany(QStringLiteral("5")));
        QCOMPARE(run.ctx.vCompanyNo, 2);
        run.module().ExitApplication();
    }
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), t.ini()), QStringLiteral("2"));
    {
        StartupRun run(t.install);
        QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
        // No switch has been made in this run yet; it starts in company 2 because the run before
        // left Cmp at 2.
        QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("B02"));
        QVERIFY(run.module().SwitchCompany(QStringLiteral("1")));
        QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("A01"));
        QCOMPARE(run.ctx.vIniPrefix, QString());
        QCOMPARE(run.ctx.vYearCode, QStringLiteral("2026-2027"));
        QCOMPARE(exchangeList(run.ctx.vExchangeFlags).size(), 8);
        run.module().ExitApplication();
    }
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), t.ini()), QStringLiteral("1"));
}

// With company 2's year file gone, start-up still works because it opens company 1. The switch
// then fails for good: the module ends with a non-zero status, and Cmp stays 1 so that the next
// start does not run into the same missing file.
void TestCompany::failedSwitchKeepsThePreviousCompanyForTheNextStart() {
    TwoCompanies t;
    QFile::remove(databaseFolder(t.install) + QStringLiteral("/F0225-26.db"));
    StartupRun run(t.install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    // The script has to be set before the switch, which shows the message while it runs.
    run.prompter.expectMessage(QStringLiteral("Incorrect Database Path."), Icon::Critical);
    QVERIFY(!run.module().SwitchCompany(QStringLiteral("2")));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(run.module().ended());
    QVERIFY(run.module().exitStatus() != 0);
    QCOMPARE(ReadINI(QStringLiteral("Setup"), QStringLiteral("Cmp"), t.ini()), QStringLiteral("1"));
}

// Four dialogs are opened in turn on one running program. They share the list of numbers asked for
// and the current company, so each block's counts build on the blocks before it.
void TestCompany::dialogKeysAndButtons() {
    TwoCompanies t;
    StartupRun run(t.install);
    QCOMPARE(run.module().Main(), ProgramModule::Outcome::Running);
    QStringList asked;
    // Records the number and then really switches, so a test can tell a dialog that never asked
    // from one that asked and changed nothing.
    auto switchTo = [&](const QString& n) {
        asked << n;
        return run.module().SwitchCompany(n);
    };

    {
        frmCmpSelect dialog(run.ctx, switchTo);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quillon"));
        QTreeWidget* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwCompany"));
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("BETA COMMODITIES"));
        dialog.show();
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(asked, QStringList{QStringLiteral("2")});
        QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("B02"));
    }
    {
        frmCmpSelect dialog(run.ctx, switchTo);
        dialog.show();
        QTreeWidget* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwCompany"));
        // Another company than the current one is chosen before Esc, so a switch made by mistake
        // would show as a second entry in the list.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(asked.size(), 1);
    }
    {
        frmCmpSelect dialog(run.ctx, switchTo);
        dialog.show();
        QTreeWidget* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwCompany"));
        list->setCurrentItem(list->topLevelItem(0));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        QCOMPARE(asked.last(), QStringLiteral("1"));
        QCOMPARE(run.ctx.vCompanyCode, QStringLiteral("A01"));
    }
    {
        // With no row selected, Ok selects nothing and closes.
        frmCmpSelect dialog(run.ctx, switchTo);
        dialog.show();
        QTreeWidget* list = dialog.findChild<QTreeWidget*>(QStringLiteral("lvwCompany"));
        // Qt's clearSelection drops the selection but leaves the current item alone, so Ok is
        // tested against the selected rows. The list of requests must stay at two.
        list->clearSelection();
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!dialog.isVisible());
    }
    run.module().ExitApplication();
}

QTEST_MAIN(TestCompany)
#include "tst_company.moc"
