#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class HelpController;
class QvStrings;

// One page of the guided tour: the areas it points at (help-area ids) and what its card says.
struct TutorialStep {
    bool showLogo = false;
    // The step shows a copy of the menu of each target (a menu-bar trigger) below it.
    bool showMenus = false;
    std::vector<QString> targetIds;
    std::function<QString(const QvStrings&)> title;
    // Paragraphs are separated by an empty line.
    std::function<QString(const QvStrings&)> body;
};

// The twelve steps of the tour, in order: welcome, the top tool bar's groups, the song tool bar, the
// song header, a bar, and the Transposition, Bar and Tools menus.
const std::vector<TutorialStep>& tutorialSteps();

// Where the area of an id is: of its registered places that are shown and not empty, the top-most,
// then left-most (tops within half a pixel are one row). A part of the sheet ("sheet.…") counts only
// where it lies wholly inside the visible sheet area. None when nothing qualifies.
std::optional<QRectF> anchorRect(const HelpController* help, const QString& id);

// The rectangle around every target of the step that can be found; when none is and a sheet part
// was among the missing, the whole visible sheet area. None without a controller or targets.
std::optional<QRectF> stepRect(const HelpController* help, const TutorialStep& step);

// The hole the veil leaves around the step's target (and the menus shown under it): the target grown
// by 4 px on every side.
std::optional<QRectF> tutorialHole(std::optional<QRectF> stepArea, std::optional<QRectF> menusArea);

// Where the card of the tour goes in an overlay: centred, unless it would cover the hole; then 12 px
// below, above, right or left of the hole, the fitting place (8 px from every edge) nearest the
// centre, in that order on a tie; centred when none fits.
QPointF tutorialCardPosition(QSizeF overlay, QSizeF card, std::optional<QRectF> hole);

// What a key does in the tour; keys not listed are left to others.
enum class TutorialKeyAction { close, next, back };
std::optional<TutorialKeyAction> tutorialKeyAction(int qtKey);

// The tour's place: which step is shown. Moves only within the steps.
class TutorialTour {
public:
    explicit TutorialTour(int stepCount) : count_(stepCount) {}
    int index() const { return index_; }
    int count() const { return count_; }
    bool atLast() const { return index_ == count_ - 1; }
    // False (and nothing changes) outside 0 .. count - 1.
    bool go(int i);
    // "1 / 12"
    QString counter() const;

private:
    int count_;
    int index_ = 0;
};
