#pragma once
// A screen with a reloadable list: the main window's "Clear Filter" calls
// SetDataSource with an empty filter on whichever such screen is active,
// which brings back every row the column filter removed.

#include <QString>

namespace quillon {

class ListScreen {
public:
    virtual ~ListScreen() = default;
    // Reloads the screen's list; an empty filter means the whole list.
    virtual void SetDataSource(const QString& filter) = 0;
};

} // namespace quillon
