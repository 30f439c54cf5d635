#pragma once

// Help where the user looks: a control's tooltip, and its name and
// description for screen readers.

#include <QString>
#include <QWidget>

namespace quillon::forms {

// Gives control the tooltip tip, the accessible name name and the
// accessible description description (tip when none is given).
inline void Describe(QWidget &control, const QString &name, const QString &tip,
                     const QString &description = {}) {
    control.setToolTip(tip);
    control.setAccessibleName(name);
    control.setAccessibleDescription(description.isEmpty() ? tip : description);
}

}  // namespace quillon::forms
