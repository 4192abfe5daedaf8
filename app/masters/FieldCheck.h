#pragma once
// The outcome of checking one box of an entry screen: the message to show
// (empty when the value passes), its icon, and the text the box is reset to
// after the message, if any.

#include "Seams.h"

#include <QString>
#include <optional>

namespace quillon::masters {

struct FieldCheck {
    QString message;
    std::optional<QString> reset;
    Icon icon = Icon::Critical;
    bool passed() const { return message.isEmpty(); }
};

} // namespace quillon::masters
