#pragma once
// The lookup list: a screen opens it modally (F12 in a code box) with a
// caption that picks what it lists; the user types the start of a name and
// presses Enter; the choice comes back in vListCode, vListName and vListExtra
// of the working context.

#include "Context.h"
#include "ListPicker.h"
#include "SqlText.h"

#include <QDialog>

class QLineEdit;
class QTableView;
class QKeyEvent;

namespace quillon {

class ListRowsModel;

class frmList : public QDialog {
    Q_OBJECT
public:
    // The list reads ctx.vDb and answers in ctx.
    explicit frmList(WorkingContext& ctx, QWidget* parent = nullptr);
    ~frmList() override;

    // The caller's narrowing of the list, set before the form is shown, such
    // as {"Type = ?", {"CUSTOMER"}}. Its text is the caller's fixed SQL over
    // the mode's columns; every value is bound. Cleared when the form is
    // closed by its close box.
    SqlCondition vListFilter;

    // Rebuilds the list for the current caption and filter; done each time
    // the form is shown.
    void activate();

    // The mode of the last activation whose caption matched one; nullptr
    // before that.
    const ListMode* mode() const { return m_mode; }
    const ListRows& rows() const { return m_rows; }
    // The grid's current row, -1 when there is none.
    int currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QObject* source, QKeyEvent* event);
    void search(const QString& text);
    void choose();
    void leave();

    WorkingContext& m_ctx;
    QLineEdit* m_search;
    QTableView* m_grid;
    ListRowsModel* m_model;
    const ListMode* m_mode = nullptr;
    ListRows m_rows;
};

} // namespace quillon
