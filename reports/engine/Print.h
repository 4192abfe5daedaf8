#pragma once
// The report engine class "QNPrint.Print".
//
// One object serves one report request: the program creates it, lends it the
// host's seams (setHost), calls OwnerSetting, SetProperties and one report
// member by name (invoke), and releases it. The settings, the open year
// database and the opening-balance book belong to the object; every member
// call starts from a fresh request and a fresh copy of the settings, so
// nothing of an earlier request (or of an earlier member call on the same
// object) reaches a later report. The host's seams are lent to each object
// (setHost); without them the engine asks nothing, shows nothing and starts
// no program. Owner information is kept once per loaded library (the
// program sets it before every request), and so are two request fields that
// a routine reads as an earlier request left them: RptState (the finance
// window's state, read by the older cash book, CashBook mode 1) and RptPNLYr
// (the year code of the last Finance_PNL or Finance_BS, read by the template
// trial balance).

#include "Components.h"
#include "Database.h"
#include "engine/Dispatch.h"
#include "engine/Frame.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace quillon::reports::templates {
class TemplateViewer;
}

namespace quillon::reports {

class Print : public IPrintEngine {
public:
    // How the object comes into being: through the component entry, whose
    // first object runs the library's start (user name, registration of the
    // previewer beside the engine), or directly (tests, tools): the user
    // name is then the host's, and nothing is registered.
    enum class Start { Direct, Component };

    Print();
    // An engine whose members run the routines of this table (tests pass a
    // recording table).
    explicit Print(RoutineTable routines, Start start = Start::Direct);
    ~Print() override;

    // --- IPrintEngine ------------------------------------------------------
    void setHost(const ComponentHost& host) override;
    void OwnerSetting(const QString& ownInfo0, const QString& ownInfo1, const QString& ownInfo2,
                      const QString& ownInfo3, const QString& ownInfo4) override;
    QString ownerInfo(int slot) const override;
    // Stores the 13 settings (an empty C_DefRptFormat is "Old"), opens the
    // year database at C_DBPath on a connection of its own (read-write) and
    // reads OpeningBook. Never throws: a step that fails is skipped, and a
    // database that could not be opened fails the report that needs it with
    // the database's own message.
    void SetProperties(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength, const QVariant& C_PrnPageCopies,
                       const QVariant& C_DBPath, const QVariant& C_DefPrnHeader, const QVariant& C_DefPrnFooter,
                       const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage, const QVariant& C_PrnTo,
                       const QVariant& C_DefRptMode, const QVariant& C_OSPlatform, const QVariant& C_DefRptDtTime,
                       const QVariant& C_DefRptFormat) override;
    // Runs a member of memberTable() by its exact name. Missing arguments are
    // taken as not given (empty); surplus ones are ignored. An error that
    // the member's routine does not handle itself passes to the caller.
    bool invoke(const QString& member, QVariantList& arguments) override;
    // Forgets the request fields kept from earlier requests, as a library
    // just loaded has none (tests start from there).
    static void forgetEarlierRequests();
    QStringList members() const override;

    // --- what the report routines read ------------------------------------
    // The settings and request of the member call that runs (the stationery
    // members force some settings for their call only).
    EngineSettings& settings() { return m_call.settings; }
    const EngineSettings& settings() const { return m_call.settings; }
    ReportRequest& request() { return m_call.request; }
    const ReportRequest& request() const { return m_call.request; }
    // The settings as SetProperties stored them.
    const EngineSettings& storedSettings() const { return m_settings; }
    const OwnerInfo& owner() const;
    const ComponentHost& host() const { return m_host; }
    // The year database opened by SetProperties. Throws DbError with the
    // database's message when it could not be opened (or was never asked for).
    Database& database();
    bool hasDatabase() const;
    // PtyCode of the opening-balance book; empty when the year has none.
    const QString& OpeningBook() const { return m_openingBook; }
    // The user part of report file names.
    QString userName();
    // What a text report of this call reads, for its ReportRun.
    FrameContext frameContext();
    // The Report folder reports write into (defaultReportFolder() unless set).
    void setReportFolder(const QString& folder) { m_reportFolder = folder; }
    // The window template ("New") reports are shown in: the one lent here,
    // else the library's (templates::defaultTemplateViewer()); null shows
    // nothing.
    void setTemplateViewer(templates::TemplateViewer* viewer) { m_templateViewer = viewer; }
    templates::TemplateViewer* templateViewer() const;

private:
    struct Call {
        EngineSettings settings;
        ReportRequest request;
    };

    RoutineTable m_routines;
    Start m_start = Start::Direct;
    ComponentHost m_host;
    EngineSettings m_settings;
    Call m_call;
    std::unique_ptr<Database> m_db;
    QString m_dbError;
    QString m_openingBook;
    QString m_reportFolder;
    QString m_userName;
    bool m_started = false;
    templates::TemplateViewer* m_templateViewer = nullptr;
};

} // namespace quillon::reports
