#pragma once

// A context menu assembled from sections, so that each feature adds its own
// items without knowing the others'. The menu is filled anew each time it
// opens: a section may show items that depend on the state of the moment
// (a checked map, a disabled entry). The sections' actions are owned by the
// window, which also holds them for their keyboard shortcuts, so that a
// shortcut works whether the menu is open or not.

#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace quillon {

class MenuSections {
public:
    // Adds its items to the menu; it may add a submenu too.
    using Fill = std::function<void(QMenu &menu)>;

    // Appends a section after those added before.
    void Add(Fill fill) { m_sections.push_back(std::move(fill)); }

    // Clears menu and fills it with every section in order, a separator
    // between neighbours (a section that adds nothing gets none).
    void FillMenu(QMenu &menu) const;

private:
    std::vector<Fill> m_sections;
};

}  // namespace quillon
