#pragma once
// The balance sheet and the profit and loss account as report text files:
// concise (top groups and their accounts and groups, with schedule labels)
// or detailed (every ledger under its top group), with the previous year's
// column when comparative, and, after a concise report, the schedules of the
// groups that carry a label. Written by StatementObject::writeText
// (statements/StatementTree.h); the pages are the statement's own (its page
// length, header and footer), with the frame's marker and date lines.

#include "statements/StatementTree.h"

#include <QDate>

namespace quillon::statements {

// The rows a text report reads, in order of Key.
struct TextRow {
    QString pCode;
    QString ptyName;
    QString key;
    QString pType;
    int level = 0;
    double balance = 0;
    std::optional<double> pyBalance;
    QString schedule;
};

// The sign that makes assets (balance sheet) and expenses (profit and loss
// account) print positive.
double amountSign(Statement kind, const QString& pType);

} // namespace quillon::statements
