#pragma once

// The export window's pages: Print… (Qt's print preview and print dialog:
// paper, orientation, a printer or a PDF file through the system's
// printing) and Save PDF…, in the preview's context menu (and Ctrl+P,
// Ctrl+Shift+S). The page holds the map the window shows (the rectangle or
// the round map, with its layers, target and night as drawn into it) as
// large as the sheet allows, under a title block (paint/page_painter.h).
// The title (by default the top point's locator) and the paper are kept for
// the next time.

#include <QImage>
#include <QString>

#include "geometry/distance_units.h"
#include "geometry/page_layout.h"
#include "paint/page_painter.h"

class QPrinter;

namespace quillon {

class FormLarge;

// What the page says about the map shown.
struct WindowPageSubject {
    double latDeg = 0, lonDeg = 0;  // the top point (the disc's centre), north and east positive
    Units units = Units::Km;        // the scale bar's
    QString mapCredit;              // who made the map, one line
    bool atlasUsed = false;         // coasts or borders drawn
};

// The title and the sheet, as last chosen.
struct PageChoice {
    QString title;                         // "" for the top point's locator
    QString paper = QStringLiteral("A4");  // as ParsePaper reads it
    bool landscape = false;
};

// The choice kept in the settings (Quillon.conf, group "page"), or A4
// (Letter where the locale measures in inches) portrait without a title.
PageChoice LoadPageChoice();
void SavePageChoice(const PageChoice &choice);

// The page of picture (the window's map; a disc's outside transparent when
// round) on paper, turned when landscape: the title block tells subject.
// The map fills what the sheet allows; without a layout (a sheet too small)
// the page's layout is empty.
MapPage WindowPage(const QImage &picture, bool round, const WindowPageSubject &subject, const QString &title,
                   PaperSize paper, bool landscape);

// Writes the page of what form shows as a PDF to path (through a temporary
// file, as pictures are saved); why it failed, "" when written.
QString SaveWindowPdf(const FormLarge &form, const WindowPageSubject &subject, const PageChoice &choice,
                      const QString &path);

// Paints the page of what form shows on printer, on the sheet of the
// printer's page layout, titled title (the locator when empty): what
// Print… prints.
void PrintWindowPage(QPrinter &printer, const FormLarge &form, const WindowPageSubject &subject,
                     const QString &title);

// Adds Print… and Save PDF… to form's preview (its context menu) and keys;
// subject tells the page what the map is.
void AddPageActions(FormLarge &form, const WindowPageSubject &subject);

}  // namespace quillon
