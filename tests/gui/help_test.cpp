// Help where the user looks: a tooltip and an accessible name on every
// control of both windows; the texts in German under a German locale and
// exactly as written under C or English; the readout in type of at least 12
// pixels, never cut.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/form_large.h"
#include "gui_support.h"
#include "layout/window_layout.h"
#include "mainwindow/moment_bar.h"
#include "translations/translations.h"

namespace quillon::test {
namespace {

// The controls of window (its visible widgets, windows of their own left
// out) without a tooltip, or without an accessible name, by class and
// object: "" when every one has both. Widgets that take no mouse events
// (labels over the artwork) need only the name: no tooltip can show for them.
std::string Undescribed(const QWidget &window) {
    std::string missing;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(&window)) continue;
        const bool pointable = !w->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (w->accessibleName().isEmpty() || (pointable && w->toolTip().isEmpty())) {
            missing += std::string(w->metaObject()->className()) + " at " + std::to_string(w->x()) + "," +
                       std::to_string(w->y()) + "; ";
        }
    }
    return missing;
}

class Help : public LoadedMainWindow {};

TEST_F(Help, EveryControlOfBothWindowsHasATooltipAndAName) {
    EXPECT_EQ(Undescribed(form), "");
    // With day and night on, the moment's controls too.
    form.SetNight(true);
    ASSERT_TRUE(form.momentBar->isVisibleTo(&form));
    EXPECT_EQ(Undescribed(form), "");
    EXPECT_EQ(form.momentBar->cmdNow->accessibleName(), "Now");
    form.SetNight(false);
    // The dial is painted on the window: its square carries its help.
    EXPECT_FALSE(form.dialArea->toolTip().isEmpty());
    EXPECT_EQ(form.dialArea->accessibleName(), "Heading dial");
    EXPECT_EQ(form.pctNew->toolTip(), "Right-click for layers, target and maps");
    EXPECT_EQ(form.pctTwo->toolTip(), form.pctNew->toolTip());

    FormLarge large(&form, form.imgButtons);
    large.show();
    EXPECT_EQ(Undescribed(large), "");
    EXPECT_EQ(large.windowTitle(), "Form2");
    // The round map's switch says what it does next.
    EXPECT_EQ(large.pctRound->accessibleName(), "Round map");
    large.makeRound = [] {
        QImage disc(8, 8, QImage::Format_RGBA8888);
        disc.fill(Qt::blue);
        return disc;
    };
    large.ToggleRound();
    EXPECT_EQ(large.pctRound->accessibleName(), "Rectangle");
    EXPECT_EQ(large.pctRound->toolTip(), "Show the rectangle again");
    large.ToggleRound();
    EXPECT_EQ(large.pctRound->accessibleName(), "Round map");
}

TEST_F(Help, DialTooltipShowsOnTheDialOnly) {
    // The tooltip shown for a pointer resting at (x, y) of the window; ""
    // when the window leaves the event to others and hides its own.
    const auto ask = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, form.mapToGlobal(at));
        QApplication::sendEvent(&form, &help);
        if (!help.isAccepted()) {
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
            return QString();
        }
        return QToolTip::isVisible() ? QToolTip::text() : QStringLiteral("(none shown)");
    };
    EXPECT_EQ(ask(layout::DialCentre + QPoint(20, 10)), form.dialArea->toolTip());
    // Beside the dial (its square's corner lies outside the circle).
    EXPECT_EQ(ask(layout::DialCentre + QPoint(37, 37)), QString());
    EXPECT_EQ(ask(layout::DialCentre), form.dialArea->toolTip());
    EXPECT_EQ(ask(QPoint(300, 40)), QString());
}

// ---- Translations ---------------------------------------------------------------

// A translation installed for one test, removed after it.
class Installed {
public:
    explicit Installed(const char *locale) {
        if (LoadTranslation(m_translator, QLocale(QString::fromLatin1(locale)))) {
            QApplication::installTranslator(&m_translator);
        }
    }
    ~Installed() { QApplication::removeTranslator(&m_translator); }

private:
    QTranslator m_translator;
};

TEST(Translations, ChosenByTheLocaleLanguage) {
    const struct {
        const char *locale;
        bool german;
    } cases[] = {{"de_DE", true},  {"de_AT", true}, {"de_CH", true}, {"en_US", false},
                 {"en_GB", false}, {"C", false},    {"fr_FR", false}};
    for (const auto &c : cases) {
        QTranslator translator;
        EXPECT_EQ(LoadTranslation(translator, QLocale(QString::fromLatin1(c.locale))), c.german) << c.locale;
        EXPECT_EQ(translator.isEmpty(), !c.german) << c.locale;
    }
}

// A few texts of the windows, as a user under locale sees them.
struct Seen {
    QString rings, goTo, rotatedTip, latitudeName, night, target, largeTitle, saveTip;
};

Seen SeenUnder(const char *locale) {
    Installed translation(locale);
    TempFolder folder;
    const std::string grid = folder.Path("Zarnscr.dat");
    WriteGrid(grid, 72, 36);
    Form1 form{grid, [] { return std::int64_t(0); }};
    EXPECT_FALSE(form.Load());
    form.targetControls->SetTarget({-41.3, 174.8});
    FormLarge large(&form, form.imgButtons);
    return {form.mnuRings->text(),          form.targetControls->mnuGoTo->text(),
            form.pctNew->toolTip(),         form.txtLat->accessibleName(),
            form.NightReadout(1781870400),  // 2026-06-19 12:00 UTC
            form.targetControls->Readout(), large.windowTitle(),
            large.pctSave->toolTip()};
}

TEST(Translations, EnglishUnderCAndEnglishLocalesGermanUnderGerman) {
    for (const char *english : {"C", "en_US"}) {
        const Seen seen = SeenUnder(english);
        EXPECT_EQ(seen.rings, "Distance &rings") << english;
        EXPECT_EQ(seen.goTo, "&Go to\u2026") << english;
        EXPECT_EQ(seen.rotatedTip, "Right-click for layers, target and maps") << english;
        EXPECT_EQ(seen.latitudeName, "Top point latitude") << english;
        EXPECT_EQ(seen.night, "Day and night at 2026-06-19 12:00 UTC") << english;
        EXPECT_EQ(seen.target.left(7), "Target ") << english;
        EXPECT_TRUE(seen.target.contains(" \u00B7 long ")) << english;
        EXPECT_EQ(seen.largeTitle, "Form2") << english;
    }
    const Seen german = SeenUnder("de_DE");
    EXPECT_EQ(german.rings, "Entfernungs&ringe");
    EXPECT_EQ(german.goTo, "Geh&e zu\u2026");
    EXPECT_EQ(german.rotatedTip, "Rechtsklick f\u00FCr Ebenen, Ziel und Karten");
    EXPECT_EQ(german.latitudeName, "Breite des oberen Punkts");
    EXPECT_EQ(german.night, "Tag und Nacht am 2026-06-19 12:00 UTC");
    EXPECT_EQ(german.target.left(5), "Ziel ");
    EXPECT_TRUE(german.target.contains(" \u00B7 lang "));
    // The figures are the same in both languages.
    const Seen english = SeenUnder("C");
    EXPECT_EQ(german.target.mid(5), english.target.mid(7).replace(" long ", " lang "));
    EXPECT_EQ(german.largeTitle, "Form2");
    EXPECT_TRUE(german.saveTip.startsWith("Die Karte als BMP-Datei"));
}

// The placeholders (%1 …) of a text, sorted, and its count of shortcut marks
// (a single "&").
QString Placeholders(const QString &text) {
    QStringList found;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text)) {
        found << m.captured();
    }
    found.sort();
    const qsizetype marks = text.count(QLatin1Char('&')) - 2 * text.count(QStringLiteral("&&"));
    return found.join(QLatin1Char(' ')) + QStringLiteral(" &x%1").arg(marks);
}

// Every text of the German translation is translated, and keeps the
// placeholders and the shortcut mark of its English text: a lost "%2"
// would leave a figure out of the readout.
TEST(Translations, GermanIsCompleteAndKeepsPlaceholders) {
    QFile ts(QStringLiteral(QUILLON_TRANSLATIONS_DIR "/quillon_de.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    int messages = 0;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString translation = xml.readElementText();
            EXPECT_TRUE(type.isEmpty()) << type.toStdString() << ": " << source.toStdString();
            EXPECT_FALSE(translation.isEmpty()) << source.toStdString();
            EXPECT_EQ(Placeholders(translation), Placeholders(source)) << source.toStdString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 0);
}

// ---- The readout ------------------------------------------------------------------

class Readout : public LoadedMainWindow {
protected:
    // The groove's text once the pointer leaves map.
    QString Leave(QWidget *map) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(map, &event);
        return form.lblReadout->text();
    }
    // Whether text is shown whole: not elided, and as wide as the label's
    // room at most.
    ::testing::AssertionResult Whole(const QString &text) const {
        const int advance = form.lblReadout->fontMetrics().horizontalAdvance(text);
        const int room = form.lblReadout->contentsRect().width();
        if (text.isEmpty() || text.contains(QChar(0x2026)) || advance > room) {
            return ::testing::AssertionFailure()
                   << '"' << text.toStdString() << "\": " << advance << " of " << room << " pixels";
        }
        return ::testing::AssertionSuccess() << advance;
    }
};

TEST_F(Readout, ReadableType) {
    const QFontInfo info(form.lblReadout->font());
    EXPECT_GE(info.pixelSize(), 12);
    // Ascent to descent within the label: no letter is clipped.
    EXPECT_LE(form.lblReadout->fontMetrics().height(), form.lblReadout->contentsRect().height());
    // Over the groove.
    EXPECT_EQ(form.lblReadout->geometry().left(), layout::ProgressBar.left());
    EXPECT_EQ(form.lblReadout->geometry().width(), layout::ProgressBar.width());
    EXPECT_EQ(form.lblReadout->geometry().center().y(), layout::ProgressBar.center().y());
}

// The longest readouts: a target's figures with both paths' distances of five
// figures and three-figure bearings, beside the moment of day and night, in
// each unit; and the rotated map's corners under a raised top point.
TEST_F(Readout, LongestTextsShownWhole) {
    form.wallClock = [] { return 1781827200.0 + 23 * 3600 + 59 * 60; };  // 2026-06-19 23:59 UTC
    form.mnuNight->trigger();
    EXPECT_TRUE(Whole(Leave(form.pctNormal)));  // the moment alone

    // From 0°, 0°: targets 97° to 134° away, bearings 100° … 180° (the long
    // path's 280° … 360°), latitudes of two figures and longitudes of three.
    const LatLon targets[] = {{-45.99, 99.99},   {-45.99, 139.99},  {-55.55, 155.55},
                              {-88.88, -100.01}, {-44.44, -179.99}, {-77.77, 177.77}};
    for (QAction *unit : {form.mnuKilometres, form.mnuMiles, form.mnuNauticalMiles}) {
        unit->trigger();
        form.SetTopPoint(0, 0);
        for (const LatLon &target : targets) {
            form.targetControls->SetTarget(target);
            const QString text = Leave(form.pctNew);
            EXPECT_TRUE(text.endsWith(" \u00B7 23:59 UTC")) << text.toStdString();
            EXPECT_TRUE(Whole(text)) << unit->text().toStdString();
        }
    }

    // Over the rotated map of the north pole (drawn from 88° N).
    form.targetControls->ClearTarget();
    form.mnuNauticalMiles->trigger();
    form.SetTopPoint(-90, 0);
    const int w = form.pctNew->width(), h = form.pctNew->height();
    for (const QPointF at : {QPointF(0, h - 1), QPointF(w - 1, h - 1), QPointF(w / 4, h / 2)}) {
        Mouse::Move(form.pctNew, at);
        const QString text = form.lblReadout->text();
        EXPECT_TRUE(text.contains("drawn from 88.0")) << text.toStdString();
        EXPECT_TRUE(Whole(text));
    }
}

}  // namespace
}  // namespace quillon::test
