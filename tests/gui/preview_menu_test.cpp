// The rotated preview's context menu and the choices it keeps: what the menu
// holds, its shortcuts, and that every choice outlives the window through
// QSettings (a temporary location, fresh for each test: gui_main.cpp).
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "gui_support.h"
#include "mainwindow/form1.h"
#include "mainwindow/menu_sections.h"
#include "mainwindow/window_choices.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::LoadedMainWindow;

QStringList Texts(const QMenu &menu) {
    QStringList texts;
    for (const QAction *a : menu.actions()) {
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    }
    return texts;
}

class PreviewMenu : public LoadedMainWindow {
protected:
    void RightClickPreview(forms::PictureBox *strip) {
        test::Mouse::Press(strip, Qt::RightButton, {100, 100});
        test::Mouse::Release(strip, Qt::RightButton, {100, 100});
    }
};

TEST_F(PreviewMenu, RightButtonOnEitherCopyOfTheStripOpensTheMenu) {
    for (forms::PictureBox *strip : {form.pctNew, form.pctTwo}) {
        RightClickPreview(strip);
        EXPECT_TRUE(form.mnuPreview->isVisible());
        const QStringList texts = Texts(*form.mnuPreview);
        EXPECT_EQ(texts.mid(0, 13), QStringList({"Distance &rings", "&Bearing lines", "&Graticule",
                                                 "&Coastlines", "Country b&orders", "Country n&ames",
                                                 "C&ities", "Call-sign &prefixes", "Maid&enhead locator grid",
                                                 "--", "&Kilometres", "&Miles", "&Nautical miles"}));
        form.mnuPreview->hide();
    }
    // Left clicks on the strip open nothing and render nothing.
    test::Mouse::Press(form.pctNew, Qt::LeftButton, {100, 100});
    test::Mouse::Release(form.pctNew, Qt::LeftButton, {100, 100});
    EXPECT_FALSE(form.mnuPreview->isVisible());
    EXPECT_EQ(form.txtLat->text(), "90");
}

TEST_F(PreviewMenu, EveryLayerStartsOffAndUnitsFollowTheLocale) {
    for (const QAction *a :
         {form.mnuRings, form.mnuBearings, form.mnuGraticule, form.mnuCoast, form.mnuBorders, form.mnuNames,
          form.mnuCities, form.mnuPrefixes, form.mnuGrid}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    }
    EXPECT_FALSE(form.session.Choices().AnyLayer());
    EXPECT_EQ(form.mnuKilometres->isChecked(), LocaleUnit(QLocale()) == Units::Km);
    // Nothing is stored by merely starting.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());

    EXPECT_EQ(LocaleUnit(QLocale(QLocale::German, QLocale::Germany)), Units::Km);
    EXPECT_EQ(LocaleUnit(QLocale(QLocale::English, QLocale::UnitedStates)), Units::Mi);
    EXPECT_EQ(LocaleUnit(QLocale(QLocale::English, QLocale::UnitedKingdom)), Units::Mi);
}

// Each shortcut flips its choice, which a newly started window finds again.
TEST_F(PreviewMenu, ShortcutsToggleChoicesThatPersist) {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.pctNormal->setFocus();
    struct Case {
        Qt::Key key;
        bool WindowChoices::*layer;  // null for a unit
        Units unit;
    };
    const Case cases[] = {
        {Qt::Key_R, &WindowChoices::rings, {}},
        {Qt::Key_B, &WindowChoices::bearings, {}},
        {Qt::Key_G, &WindowChoices::graticule, {}},
        {Qt::Key_C, &WindowChoices::coast, {}},
        {Qt::Key_O, &WindowChoices::borders, {}},
        {Qt::Key_A, &WindowChoices::names, {}},
        {Qt::Key_I, &WindowChoices::cities, {}},
        {Qt::Key_P, &WindowChoices::prefixes, {}},
        {Qt::Key_E, &WindowChoices::grid, {}},
        {Qt::Key_N, nullptr, Units::Nmi},
        {Qt::Key_M, nullptr, Units::Mi},
        {Qt::Key_K, nullptr, Units::Km},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        QTest::keyClick(&form, c.key);
        if (c.layer) {
            EXPECT_TRUE(form.session.Choices().*c.layer);
        } else {
            EXPECT_EQ(form.session.Choices().units, c.unit);
        }
        Form1 again(gridPath);
        EXPECT_EQ(again.session.Choices(), form.session.Choices());
        if (c.layer) {
            QTest::keyClick(&form, c.key);  // and off again
            EXPECT_FALSE(form.session.Choices().*c.layer);
            EXPECT_FALSE(Form1(gridPath).session.Choices().*c.layer);
        }
    }
    // Units picked by the user stay picked even where the locale differs.
    EXPECT_EQ(LoadWindowChoices(QLocale(QLocale::English, QLocale::UnitedStates)).units, Units::Km);
}

// A key typed into a coordinate box is text, never a shortcut.
TEST_F(PreviewMenu, LettersTypedIntoABoxAreNoShortcuts) {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txtLon->setFocus();
    // The typing pause starts and is ended by the window's close below.
    QTimer::singleShot(0, [&] { form.close(); });
    QTest::keyClick(form.txtLon, Qt::Key_R);
    EXPECT_FALSE(form.session.Choices().rings);
    EXPECT_TRUE(form.txtLon->text().endsWith(QLatin1Char('r')));
}

// Sections added later (other features' items) follow the window's own,
// each behind one separator; a section with nothing to show adds none, and
// the menu is filled anew each time it opens.
TEST(MenuSectionsFill, SectionsInOrderWithOneSeparatorBetweenThoseThatShowItems) {
    MenuSections sections;
    QWidget owner;
    QAction a(QStringLiteral("a"), &owner), b(QStringLiteral("b"), &owner), c(QStringLiteral("c"), &owner);
    bool showB = true;
    sections.Add([&](QMenu &m) { m.addAction(&a); });
    sections.Add([&](QMenu &) {});
    sections.Add([&](QMenu &m) {
        if (showB) m.addAction(&b);
    });
    sections.Add([&](QMenu &m) {
        QMenu *sub = m.addMenu(QStringLiteral("sub"));
        sub->addAction(&c);
    });
    QMenu menu;
    sections.FillMenu(menu);
    EXPECT_EQ(Texts(menu), QStringList({"a", "--", "b", "--", "sub"}));
    showB = false;
    sections.FillMenu(menu);
    EXPECT_EQ(Texts(menu), QStringList({"a", "--", "sub"}));
    // The window's actions outlive the menu's refills.
    EXPECT_EQ(a.text(), QStringLiteral("a"));
}

TEST(WindowChoicesStore, UnreadableValuesFallBackToTheFirstRun) {
    QSettings settings;
    settings.setValue("units", "furlongs");
    settings.setValue("layers/rings", "perhaps");
    const WindowChoices c = LoadWindowChoices(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(c.units, Units::Mi);
    EXPECT_FALSE(c.unitsChosen);
    EXPECT_FALSE(c.rings);
}

}  // namespace
}  // namespace quillon
