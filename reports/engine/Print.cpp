#include "engine/Print.h"

#include "engine/Output.h"
#include "templates/TemplateViewer.h"

#include <QSqlQuery>

namespace quillon::reports {

namespace {

// What the library keeps between objects: the owner information, given
// again by the program for every request, and the two request fields that a
// later request reads as an earlier one left them.
struct LibraryState {
    OwnerInfo owner;
    QString RptState;   // the finance window's state of the last request that gave one
    QString RptPNLYr;   // the year code of the last profit and loss or balance sheet request
};

LibraryState& library() {
    static LibraryState state;
    return state;
}

// VB's text for a database object that was never set.
const QString kNoDatabase = QStringLiteral("Object variable or With block variable not set");

} // namespace

Print::Print() : Print(builtInRoutines()) {}

Print::Print(RoutineTable routines, Start start)
    : m_routines(std::move(routines)), m_start(start) {
    m_call.settings = m_settings;
}

Print::~Print() = default;

void Print::setHost(const ComponentHost& host) {
    m_host = host;
}

void Print::OwnerSetting(const QString& ownInfo0, const QString& ownInfo1, const QString& ownInfo2,
                         const QString& ownInfo3, const QString& ownInfo4) {
    const QString* given[5] = {&ownInfo0, &ownInfo1, &ownInfo2, &ownInfo3, &ownInfo4};
    for (int i = 0; i < 5; ++i) library().owner[i] = given[i]->toUpper();
}

QString Print::ownerInfo(int slot) const {
    return slot >= 0 && slot < 5 ? library().owner[slot] : QString();
}

const OwnerInfo& Print::owner() const {
    return library().owner;
}

void Print::SetProperties(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength,
                          const QVariant& C_PrnPageCopies, const QVariant& C_DBPath, const QVariant& C_DefPrnHeader,
                          const QVariant& C_DefPrnFooter, const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage,
                          const QVariant& C_PrnTo, const QVariant& C_DefRptMode, const QVariant& C_OSPlatform,
                          const QVariant& C_DefRptDtTime, const QVariant& C_DefRptFormat) {
    try {
        m_settings = EngineSettings::fromVariants(C_PrnPageSize, C_DefRptLength, C_PrnPageCopies, C_DBPath,
                                                  C_DefPrnHeader, C_DefPrnFooter, C_PrnDevice, C_PrnNewPage, C_PrnTo,
                                                  C_DefRptMode, C_OSPlatform, C_DefRptDtTime, C_DefRptFormat);
    } catch (...) {
    }
    m_call.settings = m_settings;

    // The year database, on a connection of the engine's own.
    m_db.reset();
    m_dbError.clear();
    try {
        auto db = std::make_unique<Database>();
        db->open(m_settings.C_DBPath, Database::Mode::ReadWrite);
        m_db = std::move(db);
    } catch (const DbError& e) {
        m_dbError = e.text();
    } catch (const std::exception& e) {
        m_dbError = QString::fromUtf8(e.what());
    }

    // The opening-balance book; without one the book stays as it was.
    if (m_db) {
        try {
            QSqlQuery q = m_db->exec(QStringLiteral("SELECT PtyCode, AcShort FROM Party "
                                                    "WHERE upper(AcShort) = 'OPNG' AND upper(Type) <> 'CUSTOMER' "
                                                    "ORDER BY rowid"));
            if (q.next()) m_openingBook = q.value(0).toString();
        } catch (...) {
        }
    }
}

bool Print::invoke(const QString& member, QVariantList& arguments) {
    const MemberDef* def = findMember(member);
    if (!def) return false;
    if (m_start == Start::Component) userName();  // the library's start, before the first member runs
    m_call = Call{m_settings, ReportRequest{}};
    // Every request starts empty, but for two fields that a routine reads as
    // an earlier request left them: the older cash book compares the finance
    // window's state with the party ledger's, and the template trial balance
    // reads the year of the last profit and loss request.
    LibraryState& kept = library();
    if (def->name == QLatin1String("CashBook")) m_call.request.RptState = kept.RptState;
    if (def->name == QLatin1String("TrailBalance")) m_call.request.RptPNLYr = kept.RptPNLYr;
    const bool givesState = def->parameters.contains(QLatin1String("vc_State"));
    const bool givesYear = def->parameters.contains(QLatin1String("vc_PNLYr"));
    // Kept however the routine ends (an error passes to the caller).
    struct KeepGiven {
        const ReportRequest& request;
        LibraryState& kept;
        bool state;
        bool year;
        ~KeepGiven() {
            if (state) kept.RptState = request.RptState;
            if (year) kept.RptPNLYr = request.RptPNLYr;
        }
    } keep{m_call.request, kept, givesState, givesYear};
    MemberCall call{*this, m_routines, *def, arguments};
    storeRequestFields(call);
    def->run(call);
    return true;
}

void Print::forgetEarlierRequests() {
    library().RptState.clear();
    library().RptPNLYr.clear();
}

QStringList Print::members() const {
    QStringList names;
    for (const MemberDef& m : memberTable()) names << m.name;
    return names;
}

Database& Print::database() {
    if (!m_db) throw DbError(m_dbError.isEmpty() ? kNoDatabase : m_dbError);
    return *m_db;
}

bool Print::hasDatabase() const {
    return m_db != nullptr;
}

QString Print::userName() {
    if (m_start == Start::Component) return engineMainOnce(m_host, engineFolder());
    return strGetUserName(m_host.host);
}

FrameContext Print::frameContext() {
    return FrameContext{m_call.settings, m_call.request, owner(), m_host, userName(),
                        m_reportFolder.isEmpty() ? defaultReportFolder() : m_reportFolder};
}

templates::TemplateViewer* Print::templateViewer() const {
    return m_templateViewer ? m_templateViewer : templates::defaultTemplateViewer();
}

} // namespace quillon::reports
