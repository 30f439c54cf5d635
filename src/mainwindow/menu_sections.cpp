#include "mainwindow/menu_sections.h"

#include <QMenu>

namespace quillon {

void MenuSections::FillMenu(QMenu &menu) const {
    menu.clear();
    for (const Fill &fill : m_sections) {
        const qsizetype before = menu.actions().size();
        QAction *separator = before > 0 ? menu.addSeparator() : nullptr;
        fill(menu);
        if (separator && menu.actions().size() == before + 1) menu.removeAction(separator);
    }
}

}  // namespace quillon
