/*
 * Joins the copied year file with the test doubles that a window needs, and adds a print engine
 * that writes the calls it receives to a list. The database is set up by the base class before any
 * of the doubles exist and is released after them.
 */
#pragma once
// The seeded year file of the account masters with the seams the screens
// take: the scripted prompter, a fixed clock, a host and recorded commands.

#include "../AccountsFixture.h"

#include "Components.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mastersfixture {

struct AccountScreens : YearFile {
    quillon::ScriptedPrompter prompter;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    // Must stay below the four members it is built from, since members are initialised in the
    // order of their declaration.
    quillon::Services services{prompter, host, clock, commands};

    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantList> out;
        QSqlQuery q = db().exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < n; ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }
};

// An engine that records the member calls of each request.
class RecordingEngine : public quillon::IPrintEngine {
public:
    // Keeps a reference, not a copy: the caller's list must outlive the engine, and engines given
    // the same list write to it in call order.
    explicit RecordingEngine(QStringList& log) : m_log(log) {}
    void setHost(const quillon::ComponentHost&) override {}
    // Logs the name without the values, unlike invoke().
    void OwnerSetting(const QString&, const QString&, const QString&, const QString&, const QString&) override {
        m_log << QStringLiteral("OwnerSetting");
    }
    QString ownerInfo(int) const override { return {}; }
    void SetProperties(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                       const QVariant&, const QVariant&, const QVariant&) override {
        m_log << QStringLiteral("SetProperties");
    }
    // Writes the call as text: member X with the arguments 1 and A gives X(1,A), without arguments
    // X(). A null argument looks like an empty string. The result is true for any name, so callers
    // see success, and the arguments are left unchanged.
    bool invoke(const QString& member, QVariantList& arguments) override {
        QStringList args;
        for (const QVariant& v : arguments)
            args << v.toString();
        m_log << member + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        return true;
    }
    QStringList members() const override { return {}; }

private:
    QStringList& m_log;
};

} // namespace mastersfixture
