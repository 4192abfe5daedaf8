#pragma once
// "New Updates": the changes of this version.

#include <QDialog>

class QListWidget;

namespace quillon {

class frmVersion : public QDialog {
    Q_OBJECT
public:
    explicit frmVersion(QWidget* parent = nullptr);
    QListWidget* lvVersion;

    // The list's lines, in order.
    static QStringList lines();
};

} // namespace quillon
