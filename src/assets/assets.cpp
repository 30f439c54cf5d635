#include "assets.h"

namespace quillon::assets {

const char* const allPaths[9] = {
    mainBackground, windowButtons,   exportButtons, saveButton, progress,
    splash,         largeBackground, icon32,        icon16,
};

}  // namespace quillon::assets
