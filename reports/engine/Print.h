#pragma once
// The report engine class "QNPrint.Print".

#include "Components.h"

namespace quillon::reports {

// The engine-wide state: one set per loaded library, shared by every Print
// object and every report routine, kept between requests.
struct EngineState {
    QString OwnInfo[5];    // owner name and four address lines, upper-cased
    ComponentHost host;
};
EngineState& engine();

// The object holds nothing itself: every member works on the engine state.
class Print : public IPrintEngine {
public:
    void setHost(const ComponentHost& host) override;
    void OwnerSetting(const QString& ownInfo0, const QString& ownInfo1, const QString& ownInfo2,
                      const QString& ownInfo3, const QString& ownInfo4) override;
    QString ownerInfo(int slot) const override;
    void SetProperties(const QVariant& C_PrnPageSize, const QVariant& C_DefRptLength, const QVariant& C_PrnPageCopies,
                       const QVariant& C_DBPath, const QVariant& C_DefPrnHeader, const QVariant& C_DefPrnFooter,
                       const QVariant& C_PrnDevice, const QVariant& C_PrnNewPage, const QVariant& C_PrnTo,
                       const QVariant& C_DefRptMode, const QVariant& C_OSPlatform, const QVariant& C_DefRptDtTime,
                       const QVariant& C_DefRptFormat) override;
    bool invoke(const QString& member, QVariantList& arguments) override;
    QStringList members() const override;
};

} // namespace quillon::reports
