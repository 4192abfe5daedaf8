#include "engine/Print.h"

namespace quillon::reports {

EngineState& engine() {
    static EngineState state;
    return state;
}

void Print::setHost(const ComponentHost& host) {
    engine().host = host;
}

void Print::OwnerSetting(const QString& ownInfo0, const QString& ownInfo1, const QString& ownInfo2,
                         const QString& ownInfo3, const QString& ownInfo4) {
    const QString* given[5] = {&ownInfo0, &ownInfo1, &ownInfo2, &ownInfo3, &ownInfo4};
    for (int i = 0; i < 5; ++i) engine().OwnInfo[i] = given[i]->toUpper();
}

QString Print::ownerInfo(int slot) const {
    return slot >= 0 && slot < 5 ? engine().OwnInfo[slot] : QString();
}

void Print::SetProperties(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                          const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                          const QVariant&, const QVariant&, const QVariant&) {}

bool Print::invoke(const QString&, QVariantList&) { return false; }

QStringList Print::members() const {
    return {QStringLiteral("OwnerSetting")};
}

} // namespace quillon::reports
