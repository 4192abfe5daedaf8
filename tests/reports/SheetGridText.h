#pragma once
// A computed sheet as text lines "<row>: <cells>" (rowText), for comparing
// whole reports with their expected rows written out by hand.

#include "sheets/SheetGrid.h"

#include <QStringList>

inline QStringList gridLines(const quillon::reports::sheets::SheetGrid& grid) {
    QStringList lines;
    for (auto it = grid.rows().cbegin(); it != grid.rows().cend(); ++it)
        lines << QString::number(it.key()) + QStringLiteral(": ") + quillon::reports::sheets::rowText(grid, it.key());
    return lines;
}

// Compares line by line so that a failure names the first row that differs.
#define COMPARE_LINES(actual, expected)                                                                \
    do {                                                                                               \
        const QStringList a_ = (actual);                                                               \
        const QStringList e_ = (expected);                                                             \
        for (qsizetype i_ = 0; i_ < qMin(a_.size(), e_.size()); ++i_) QCOMPARE(a_.at(i_), e_.at(i_));  \
        QCOMPARE(a_.size(), e_.size());                                                                \
    } while (false)
