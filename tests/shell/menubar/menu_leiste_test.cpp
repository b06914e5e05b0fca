#include "shell/menubar/menu_keys.h"
#include "shell/menubar/menu_leiste.h"

#include "support/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace menu_leiste_test {

namespace {

// A trigger of a bar whose cells are 40 wide and 24 high, side by side from x = 100 at y = 10; every
// opening and closing is noted in the shared log.
class FakeTrigger : public MenuBarTrigger {
public:
    FakeTrigger(MenuLeiste& leiste, QString name, int column, QStringList& log)
        : leiste_(leiste), name_(std::move(name)), column_(column), log_(log)
    {
        leiste_.enrol(this);
    }
    ~FakeTrigger() override { leiste_.abmelden(this); }

    std::optional<QRectF> screenRect() const override
    {
        if (!laidOut)
            return std::nullopt;
        return QRectF(100.0 + 40.0 * column_, 10.0, 40.0, 24.0);
    }
    bool hasEntries() const override { return entries; }
    void open() override
    {
        if (!entries || !laidOut)
            return;
        log_ << QStringLiteral("open ") + name_;
        leiste_.triggerOpens(this);
        isOpen = true;
    }
    void schliessen() override
    {
        if (!isOpen)
            return;
        log_ << QStringLiteral("close ") + name_;
        isOpen = false;
        // As a popup that ends: it reports itself no longer open.
        leiste_.nichtMehrOffen(this);
    }

    bool laidOut = true;
    bool entries = true;
    bool isOpen = false;

private:
    MenuLeiste& leiste_;
    QString name_;
    int column_;
    QStringList& log_;
};

struct Bar {
    Bar()
    {
        const char* names[] = {"File", "Transposition", "Bar", "Tools", "View", "Help"};
        for (int i = 0; i < 6; ++i)
            t.push_back(std::make_unique<FakeTrigger>(leiste, QString::fromLatin1(names[i]), i, log));
    }
    QString took()
    {
        const QString s = log.join(QStringLiteral(", "));
        log.clear();
        return s;
    }

    MenuLeiste leiste;
    QStringList log;
    std::vector<std::unique_ptr<FakeTrigger>> t;
};

} // namespace

TEST(MenuLeiste, ThePointerSwitchesTheOpenMenuOnlyOntoAnotherTrigger)
{
    Bar bar;
    // With no menu open, moving over the triggers opens nothing.
    bar.leiste.ueberfahren(QPointF(230, 20));
    EXPECT_EQ(bar.took(), QString());

    bar.t[0]->open();
    bar.took();
    // Onto Tools (x 220 … 260): File closes, Tools opens.
    bar.leiste.ueberfahren(QPointF(230, 20));
    EXPECT_EQ(bar.took(), QStringLiteral("close File, open Tools"));
    EXPECT_EQ(bar.leiste.offen(), bar.t[3].get());
    // Resting on the open trigger does nothing; back onto File switches again.
    bar.leiste.ueberfahren(QPointF(235, 25));
    EXPECT_EQ(bar.took(), QString());
    bar.leiste.ueberfahren(QPointF(110, 20));
    EXPECT_EQ(bar.took(), QStringLiteral("close Tools, open File"));
    // Below the bar, over the popup's barrier only: nothing.
    bar.leiste.ueberfahren(QPointF(230, 300));
    EXPECT_EQ(bar.took(), QString());
}

TEST(MenuLeiste, TheLeftAndTopEdgesOfATriggerAreInsideItsRightAndBottomEdgesOutside)
{
    struct Row {
        QPointF at;
        const char* opened;  // after File was open
    };
    // Bar (index 2) spans x 180 … 220, y 10 … 34; Help, the last, ends at 340.
    const Row rows[] = {
        {{180.0, 10.0}, "Bar"},   // left and top edge
        {{219.9, 33.9}, "Bar"},   // just inside the far corner
        {{220.0, 20.0}, "Tools"}, // the right edge belongs to the next trigger
        {{200.0, 34.0}, ""},      // the bottom edge is outside
        {{99.9, 20.0}, ""},       // left of the bar
        {{339.9, 20.0}, "Help"},
        {{340.0, 20.0}, ""},      // right of the last trigger
    };
    for (const Row& r : rows) {
        Bar bar;
        bar.t[0]->open();
        bar.took();
        bar.leiste.ueberfahren(r.at);
        const QString opened = QString::fromLatin1(r.opened);
        EXPECT_EQ(bar.took(), opened.isEmpty() ? QString() : QStringLiteral("close File, open ") + opened)
            << r.at.x() << "," << r.at.y();
    }
}

TEST(MenuLeiste, ATriggerNotLaidOutIsPassedOverAndAGoneTriggerLeavesTheRegistry)
{
    Bar bar;
    bar.t[3]->laidOut = false;
    bar.t[0]->open();
    bar.took();
    bar.leiste.ueberfahren(QPointF(230, 20));
    EXPECT_EQ(bar.took(), QString());

    // The open trigger goes: nothing is open any more, and it is no longer listed.
    FakeTrigger* file = bar.t[0].get();
    bar.t[0].reset();
    EXPECT_EQ(bar.leiste.offen(), nullptr);
    EXPECT_EQ(bar.leiste.triggers().size(), 5u);
    EXPECT_EQ(std::count(bar.leiste.triggers().begin(), bar.leiste.triggers().end(), file), 0);
}

TEST(MenuLeiste, AnEndingPopupClearsTheOpenMenuOnlyWhenItIsStillTheOpenOne)
{
    Bar bar;
    bar.t[1]->open();
    bar.leiste.triggerOpens(bar.t[2].get());
    bar.leiste.nichtMehrOffen(bar.t[1].get());
    EXPECT_EQ(bar.leiste.offen(), bar.t[2].get());
    bar.leiste.nichtMehrOffen(bar.t[2].get());
    EXPECT_EQ(bar.leiste.offen(), nullptr);
}

TEST(MenuLeiste, ArrowKeysMoveToTheNeighbouringMenuRoundTheBar)
{
    Bar bar;
    EXPECT_FALSE(bar.leiste.weiter(+1));  // nothing open
    bar.t[0]->open();
    bar.took();
    EXPECT_TRUE(bar.leiste.weiter(+1));
    EXPECT_EQ(bar.took(), QStringLiteral("close File, open Transposition"));
    // Left from the first wraps to the last; right from the last wraps to the first.
    EXPECT_TRUE(bar.leiste.weiter(-1));
    EXPECT_TRUE(bar.leiste.weiter(-1));
    EXPECT_EQ(bar.took(), QStringLiteral("close Transposition, open File, close File, open Help"));
    EXPECT_TRUE(bar.leiste.weiter(+1));
    EXPECT_EQ(bar.took(), QStringLiteral("close Help, open File"));
    // A menu without entries and one not laid out are stepped over.
    bar.t[1]->entries = false;
    bar.t[2]->laidOut = false;
    EXPECT_TRUE(bar.leiste.weiter(+1));
    EXPECT_EQ(bar.took(), QStringLiteral("close File, open Tools"));
    // With no other menu that can open, the open one stays.
    for (int i : {0, 4, 5})
        bar.t[std::size_t(i)]->entries = false;
    EXPECT_FALSE(bar.leiste.weiter(+1));
    EXPECT_EQ(bar.took(), QString());
    EXPECT_EQ(bar.leiste.offen(), bar.t[3].get());
}

TEST(MenuLeiste, AKeyOpensItsMenuClosingAnotherOneFirst)
{
    Bar bar;
    EXPECT_TRUE(bar.leiste.present(bar.t[4].get()));
    EXPECT_EQ(bar.took(), QStringLiteral("open View"));
    EXPECT_FALSE(bar.leiste.present(bar.t[4].get()));  // open already
    EXPECT_TRUE(bar.leiste.present(bar.t[0].get()));
    EXPECT_EQ(bar.took(), QStringLiteral("close View, open File"));
    bar.t[2]->entries = false;
    EXPECT_FALSE(bar.leiste.present(bar.t[2].get()));
    EXPECT_EQ(bar.took(), QString());
    EXPECT_EQ(bar.leiste.offen(), bar.t[0].get());
}

// ---- Letters of the menus -------------------------------------------------------------------------

TEST(MenuKeys, EachTitleTakesItsFirstLetterThatNeitherAWindowKeyNorAnEarlierTitleTook)
{
    struct Row {
        const char* language;
        QStringList titles;
        const char* letters;  // the letter of each title, "-" for none
    };
    // Alt+S, Alt+H, Alt+A and Alt+R are the window's own keys.
    const Row rows[] = {
        {"en", {"File", "Transposition", "Bar", "Tools", "View", "Help"}, "FTBOVE"},
        {"de", {"Datei", "Transposition", "Takt", "Tools", "Ansicht", "Hilfe"}, "DTKONI"},
        {"es", {"Archivo", "Transposición", "Compás", "Herramientas", "Ver", "Ayuda"}, "CTOEVY"},
        {"it", {"File", "Trasposizione", "Battuta", "Strumenti", "Visualizza", "Guida"}, "FTBUVG"},
        {"none", {"Shh", "ÄÖ", "Tt"}, "--T"},
    };
    for (const Row& r : rows) {
        std::vector<QString> titles(r.titles.begin(), r.titles.end());
        const auto m = menuMnemonics(titles);
        ASSERT_EQ(m.size(), titles.size());
        QString letters;
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (!m[i]) {
                letters += u'-';
                continue;
            }
            letters += QChar(u'A' + (m[i]->key - Qt::Key_A));
            // The position points at that letter in the title.
            EXPECT_EQ(titles[i][m[i]->position].toUpper(), letters.back()) << r.language << " " << i;
        }
        EXPECT_EQ(letters, QString::fromLatin1(r.letters)) << r.language;
    }
}

TEST(MenuKeys, OnlyAltWithAMenuLetterAndNoOtherModifierNamesAMenu)
{
    const auto m = menuMnemonics({QStringLiteral("File"), QStringLiteral("Transposition"), QStringLiteral("Bar")});
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> menu;
    };
    const Row rows[] = {
        {Qt::Key_F, Qt::AltModifier, 0},
        {Qt::Key_B, Qt::AltModifier, 2},
        {Qt::Key_B, Qt::AltModifier | Qt::KeypadModifier, 2},
        {Qt::Key_F, Qt::NoModifier, std::nullopt},
        {Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_F, Qt::AltModifier | Qt::ControlModifier, std::nullopt},
        {Qt::Key_F, Qt::AltModifier | Qt::MetaModifier, std::nullopt},
        {Qt::Key_X, Qt::AltModifier, std::nullopt},
        {Qt::Key_S, Qt::AltModifier, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(menuForAltKey(r.key, r.modifiers, m), r.menu) << r.key << " " << int(r.modifiers);
}

} // namespace menu_leiste_test
