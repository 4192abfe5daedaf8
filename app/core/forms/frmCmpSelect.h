#pragma once
// The company selection: switches the current company (and its year) while
// the program runs.

#include <QDialog>
#include <functional>

class QTreeWidget;
class QPushButton;

namespace quillon {

struct WorkingContext;

class frmCmpSelect : public QDialog {
    Q_OBJECT
public:
    // switchTo is called with the chosen profile number ("1".."9") on Ok; it
    // returns false when the program has to end.
    frmCmpSelect(const WorkingContext& ctx, std::function<bool(const QString&)> switchTo, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }
    // False after Ok when the switch ended the program.
    bool switched() const { return m_switched; }

public slots:
    void accept() override;  // "Ok" or Enter

private:
    std::function<bool(const QString&)> m_switchTo;
    QTreeWidget* m_list;
    bool m_switched = true;
};

} // namespace quillon
