#pragma once

// Resource paths of the window artwork. Link Quillon::assets to get them.
namespace quillon::assets {

// Main window background, 542 x 680.
inline constexpr char mainBackground[] = ":/quillon/main_background.png";
// Close (row y 0) and minimize (row y 20) cells, 20 x 20; normal x 0, pressed x 20.
inline constexpr char windowButtons[] = ":/quillon/window_buttons.png";
// "1600 x 800" (row y 0) and "1000 x 500" (row y 33) cells, 113 x 33; normal x 0, pressed x 113.
inline constexpr char exportButtons[] = ":/quillon/export_buttons.png";
// Buttons of the large-image window, 113 x 33: "Save image" (row y 0), "Round map"
// (row y 33) and "Rectangle" (row y 66); normal x 0, pressed x 113.
inline constexpr char saveButton[] = ":/quillon/save_button.png";
// Progress bar face, 506 x 12.
inline constexpr char progress[] = ":/quillon/progress.png";
// Splash window background, 277 x 156.
inline constexpr char splash[] = ":/quillon/splash.png";
// Large-image window background, 1042 x 580.
inline constexpr char largeBackground[] = ":/quillon/large_background.png";
// Window icon, 32 x 32 and 16 x 16.
inline constexpr char icon32[] = ":/quillon/icon32.png";
inline constexpr char icon16[] = ":/quillon/icon16.png";

// Every path above, for code that loads or checks them all.
extern const char* const allPaths[9];

}  // namespace quillon::assets
