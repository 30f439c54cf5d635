/*
 * Puts the map that an export window shows on a titled page and sends it to a printer or a PDF
 * file. Both ways build the page in PageOn, which lays out the sheet, flattens the picture and
 * writes the texts; a page whose layout has no width means that nothing can be drawn. The menu
 * actions ask for a title first, then take the picture from the form and hand it on. The choice of
 * title, paper and orientation passes between runs through QSettings, where an empty title stands
 * for the locator.
 */
#include "export/page_print.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>

#include "export/form_large.h"
#include "files/save_file.h"
#include "places/place_text.h"

namespace quillon {

namespace {

const QString TitleKey = QStringLiteral("page/title");
const QString PaperKey = QStringLiteral("page/paper");
const QString LandscapeKey = QStringLiteral("page/landscape");

constexpr double MarginMm = 10;

// The papers the window offers, as ParsePaper reads them.
const char *const Papers[] = {"A4", "A3", "A2", "A1", "A0", "Letter", "Legal", "Tabloid"};

// This text is both the title offered in AskPage and the one compared with the answer there, so
// both must come from here for an untouched title to be recognised.
QString LocatorOf(const WindowPageSubject &subject) {
    return QString::fromStdString(Locator({subject.latDeg, subject.lonDeg}, 6));
}

// The page with its layout for a sheet of paper (as oriented) and the map
// as large as it fits.
MapPage PageOn(const QImage &picture, bool round, const WindowPageSubject &subject, const QString &title,
               PaperSize paper, bool landscape) {
    MapPage page;
    // Width over height: a 1000 × 500 picture gives 2, the disc 1. A null picture has height 0 and
    // is only turned away below, so the divisor is kept at 1 or more.
    const double aspect = round ? 1.0 : double(picture.width()) / std::max(1, picture.height());
    const std::optional<PageLayout> layout = LayOutPage(paper, landscape, PointsOfMm(MarginMm), aspect);
    // The page returned here is still as constructed, without text lines. Callers test
    // layout.width before they use anything else of it.
    if (!layout || picture.isNull()) return page;
    page.layout = *layout;
    page.round = round;
    if (round) {
        // The disc over the sheet's white.
        QImage opaque(picture.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, which would show through the disc's transparent
        // outside without this fill.
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
        painter.end();
        page.picture = opaque;
    } else {
        page.picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    // Half the earth's circumference in the chosen unit, about 20015 km for a radius of 6371 km.
    // The disc spans it from centre to rim and the rectangle from top to bottom, so a disc 500
    // points across gives 20015 / 250, about 80 km per point.
    const double halfTurn = std::numbers::pi * EarthRadiusKm / KmPerUnit(subject.units);
    page.unitsPerPoint = halfTurn / (round ? layout->map.width / 2 : layout->map.height);
    const LatLon centre{subject.latDeg, subject.lonDeg};
    page.text.title = (title.isEmpty() ? LocatorOf(subject) : title).toStdString();
    // This line has to stay first: SaveWindowPdf takes lines.front() for the PDF's document
    // information.
    page.text.lines.push_back((round ? "Centre: " : "Top point: ") + Locator(centre, 6) + " (" +
                              FormatLatLonShort(centre) + ")");
    page.text.lines.push_back(
        round
            ? "Azimuthal equidistant projection: distances and directions from the centre are true"
            : "Rotated equirectangular projection: each row is one great-circle distance from the top point, "
              "each column one direction from it; distances down every column are true");
    // The day is read when the page is built, not when the map was exported.
    page.text.lines.push_back("Drawn " + QDate::currentDate().toString(Qt::ISODate).toStdString());
    page.text.units = UnitName(subject.units);
    // The full stop is added here, so mapCredit comes without one.
    std::string credits = "Map: " + subject.mapCredit.toStdString() + ".";
    if (subject.atlasUsed) credits += " Coastlines and borders: Natural Earth (public domain), world-atlas.";
    page.text.credits = credits + " Made with Quillon.";
    return page;
}

// Paints the page on printer, its sheet as the printer's page layout has it.
void PrintOn(QPrinter &printer, const QImage &picture, bool round, const WindowPageSubject &subject,
             const QString &title) {
    // Puts the painter's origin at the sheet's corner instead of the printable area's. The layout
    // has its own margin, which would otherwise be added to the printer's.
    printer.setFullPage(true);
    // The rectangle is already turned: A4 landscape gives 297 × 210. PageOn is therefore told
    // false for landscape, as true would ask for a second turn.
    const QRectF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    const MapPage page = PageOn(picture, round, subject, title, {sheet.width(), sheet.height()}, false);
    if (page.layout.width <= 0) return;
    QPainter painter(&printer);
    // The scale is printer dots per point: at 600 dpi and 72 points to the inch, about 8.33.
    PaintPage(painter, page, printer.resolution() / PointsPerInch);
}

// Asks for the title and the sheet, starting from choice; false when the
// user cancels. withPaper: the sheet too (the print dialog asks its own).
bool AskPage(QWidget *parent, const WindowPageSubject &subject, PageChoice &choice, bool withPaper) {
    QDialog dialog(parent);
    dialog.setWindowTitle(withPaper ? FormLarge::tr("Save PDF") : FormLarge::tr("Print"));
    auto *form = new QFormLayout(&dialog);
    auto *title = new QLineEdit(choice.title.isEmpty() ? LocatorOf(subject) : choice.title, &dialog);
    title->setAccessibleName(FormLarge::tr("Title"));
    form->addRow(FormLarge::tr("Title:"), title);
    auto *paper = new QComboBox(&dialog);
    auto *landscape = new QCheckBox(FormLarge::tr("Landscape"), &dialog);
    if (withPaper) {
        for (const char *name : Papers) paper->addItem(QString::fromLatin1(name));
        // A text that is not in the list, such as a size in millimetres kept by PrintShown, leaves
        // the box on its first entry, A4.
        paper->setCurrentText(choice.paper);
        paper->setAccessibleName(FormLarge::tr("Paper"));
        landscape->setChecked(choice.landscape);
        form->addRow(FormLarge::tr("Paper:"), paper);
        form->addRow(QString(), landscape);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancelling returns before choice is touched, so the caller's values stay as loaded.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The locator itself is not kept: the next map's is offered again.
    choice.title = title->text() == LocatorOf(subject) ? QString() : title->text();
    if (withPaper) {
        choice.paper = paper->currentText();
        choice.landscape = landscape->isChecked();
    }
    return true;
}

void PrintShown(FormLarge &form, const WindowPageSubject &subject) {
    PageChoice choice = LoadPageChoice();
    if (!AskPage(&form, subject, choice, false)) return;
    // Picture and round state are taken once, after the dialog, and serve every repaint of the
    // preview.
    const QImage picture = form.ShownMap();
    const bool round = form.ShowingRound();
    const QString title = choice.title.isEmpty() ? LocatorOf(subject) : choice.title;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    const std::optional<PaperSize> paper = ParsePaper(choice.paper.toStdString());
    if (paper) {
        // Fuzzy matching turns a size close to a standard one into that standard size with its
        // name, which the search through Papers below relies on: 210 × 297 becomes A4.
        printer.setPageSize(QPageSize(QSizeF(paper->widthMm, paper->heightMm), QPageSize::Millimeter,
                                      QString(), QPageSize::FuzzyMatch));
    }
    printer.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, &form);
    // The preview asks again whenever the sheet changes, and each time the page is laid out afresh
    // for it. The captured locals outlive the preview, which is declared after them.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &form,
                     [&](QPrinter *p) { PrintOn(*p, picture, round, subject, title); });
    // Leaving the preview without printing keeps nothing, not even the title typed before.
    if (preview.exec() != QDialog::Accepted) return;
    // The sheet the user printed on, for the next time.
    const QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    const QString id = printer.pageLayout().pageSize().name();
    // The size in millimetres, such as 210.0x297.0mm, is the fallback; the loop replaces it when
    // the sheet's name is one of Papers.
    choice.paper = QString::number(mm.width(), 'f', 1) + QLatin1Char('x') +
                   QString::number(mm.height(), 'f', 1) + QStringLiteral("mm");
    for (const char *name : Papers) {
        if (id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            choice.paper = QString::fromLatin1(name);
    }
    choice.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    SavePageChoice(choice);
}

void SavePdfOfShown(FormLarge &form, const WindowPageSubject &subject) {
    PageChoice choice = LoadPageChoice();
    if (!AskPage(&form, subject, choice, true)) return;
    const QString path = QFileDialog::getSaveFileName(&form, FormLarge::tr("Save PDF"), QString(),
                                                      FormLarge::tr("PDF documents (*.pdf)"));
    if (path.isEmpty()) return;
    // Saved before the file is written, so the title and paper are kept even if writing fails.
    // Cancelling either dialog returns earlier and keeps nothing.
    SavePageChoice(choice);
    const QString reason = SaveWindowPdf(form, subject, choice, path);
    if (!reason.isEmpty()) {
        // Both arguments go in with one call, so a "%2" within the path is left as it is.
        QMessageBox::warning(&form, QStringLiteral("Quillon"),
                             FormLarge::tr("%1 could not be saved: %2").arg(path, reason));
    }
}

}  // namespace

PageChoice LoadPageChoice() {
    QSettings settings;
    PageChoice choice;
    if (QLocale::system().measurementSystem() != QLocale::MetricSystem)
        choice.paper = QStringLiteral("Letter");
    choice.title = settings.value(TitleKey).toString();
    const QString paper = settings.value(PaperKey).toString();
    // A stored paper replaces the locale's default only when ParsePaper can read it.
    if (ParsePaper(paper.toStdString())) choice.paper = paper;
    choice.landscape = settings.value(LandscapeKey, false).toBool();
    return choice;
}

void SavePageChoice(const PageChoice &choice) {
    QSettings settings;
    settings.setValue(TitleKey, choice.title);
    settings.setValue(PaperKey, choice.paper);
    settings.setValue(LandscapeKey, choice.landscape);
}

MapPage WindowPage(const QImage &picture, bool round, const WindowPageSubject &subject, const QString &title,
                   PaperSize paper, bool landscape) {
    return PageOn(picture, round, subject, title, paper, landscape);
}

QString SaveWindowPdf(const FormLarge &form, const WindowPageSubject &subject, const PageChoice &choice,
                      const QString &path) {
    const std::optional<PaperSize> paper = ParsePaper(choice.paper.toStdString());
    if (!paper) return FormLarge::tr("%1 is not a paper size").arg(choice.paper);
    const MapPage page =
        PageOn(form.ShownMap(), form.ShowingRound(), subject, choice.title, *paper, choice.landscape);
    // This check must come before lines.front() below, since an empty page has no lines.
    if (page.layout.width <= 0) return FormLarge::tr("the map does not fit on the sheet");
    // Taken from the page rather than from choice, because PageOn has already put the locator in
    // place of an empty title.
    const QString title = QString::fromStdString(page.text.title);
    const QByteArray pdf =
        PdfOfPage(page, {title, QString::fromStdString(page.text.lines.front()), QStringLiteral("Quillon")});
    // The PDF is complete in memory before the file is touched, and encodeName gives the path in
    // the file system's encoding.
    const files::SaveError e =
        files::SaveBytes(pdf.constData(), std::size_t(pdf.size()), QFile::encodeName(path).toStdString());
    return e ? QString::fromStdString(e.reason) : QString();
}

void PrintWindowPage(QPrinter &printer, const FormLarge &form, const WindowPageSubject &subject,
                     const QString &title) {
    PrintOn(printer, form.ShownMap(), form.ShowingRound(), subject,
            title.isEmpty() ? LocatorOf(subject) : title);
}

void AddPageActions(FormLarge &form, const WindowPageSubject &subject) {
    auto *print = new QAction(FormLarge::tr("Print…"), &form);
    print->setShortcut(QKeySequence::Print);
    print->setToolTip(FormLarge::tr("Print the map shown on a sheet of paper, with a title"));
    // subject is copied because the action outlives this call. form can be held by reference, as
    // it owns the action and is the connection's context.
    QObject::connect(print, &QAction::triggered, &form, [&form, subject] { PrintShown(form, subject); });
    auto *pdf = new QAction(FormLarge::tr("Save PDF…"), &form);
    pdf->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    pdf->setToolTip(FormLarge::tr("Save the map shown as a PDF page, with a title"));
    QObject::connect(pdf, &QAction::triggered, &form, [&form, subject] { SavePdfOfShown(form, subject); });
    // In the preview's context menu, and as keys anywhere in the window.
    form.pctPreview->setContextMenuPolicy(Qt::ActionsContextMenu);
    form.pctPreview->addAction(print);
    form.pctPreview->addAction(pdf);
    form.addAction(print);
    form.addAction(pdf);
}

}  // namespace quillon
