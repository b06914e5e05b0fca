/*
 * Supplies the guided tour with its step table, its geometry, its key mapping and its position
 * counter. A step's target ids are looked up in the help controller and united into one rectangle,
 * which is grown into the veil's hole, and the card is then placed clear of that hole where it
 * fits. Apart from the fixed step table the functions keep no state; only TutorialTour holds the
 * current index.
 */
#include "shell/help/tutorial.h"

#include "i18n/qv_strings.h"
#include "shell/help/help_mode.h"

#include <QtCore/qnamespace.h>

#include <cmath>

namespace {

bool isSheetPartId(const QString& id)
{
    return id.startsWith(QLatin1String("sheet."));
}

QRectF joined(const std::optional<QRectF>& a, const QRectF& b)
{
    return a ? a->united(b) : b;
}

} // namespace

const std::vector<TutorialStep>& tutorialSteps()
{
    using S = const QvStrings&;
    // Built once, on the first call. The titles and bodies are functions of the strings passed in,
    // so the table holds no text and serves whichever language is asked for.
    static const std::vector<TutorialStep> steps = {
        {true, false, {}, [](S s) { return s.tutWelcomeTitle(); }, [](S s) { return s.tutWelcomeBody(); }},
        {false, false, {"tt.play", "tt.loop", "tt.repeat"}, [](S s) { return s.tutTransportTitle(); },
         [](S s) { return s.tutTransportBody(); }},
        {false, false, {"tt.midi", "tt.instrument", "tt.autochord"}, [](S s) { return s.tutMidiTitle(); },
         [](S s) { return s.tutMidiBody(); }},
        {false, false, {"tt.mode"}, [](S s) { return s.topGroupMode(); }, [](S s) { return s.tutDisplayBody(); }},
        {false, false, {"tt.barsperline", "tt.raster", "tt.zoom", "tt.tempo"}, [](S s) { return s.tutLayoutTitle(); },
         [](S s) { return s.tutLayoutBody(); }},
        {false, false, {"tt.pdf"}, [](S s) { return s.tutPdfTitle(); }, [](S s) { return s.tutPdfBody(); }},
        {false, false, {"st"}, [](S s) { return s.tutSongToolbarTitle(); }, [](S s) { return s.tutSongToolbarBody(); }},
        {false, false, {"sheet.headbar"}, [](S s) { return s.tutHeaderTitle(); }, [](S s) { return s.tutHeaderBody(); }},
        {false, false, {"sheet.balken", "sheet.notensystem"}, [](S s) { return s.tutBarTitle(); },
         [](S s) { return s.tutBarBody(); }},
        {false, true, {"menu.transpose"}, [](S s) { return s.menuTransposition(); },
         [](S s) { return s.tutMenuTransposeBody(); }},
        {false, true, {"menu.bar"}, [](S s) { return s.lyricsFlyoutBarLabel(); }, [](S s) { return s.tutMenuBarBody(); }},
        {false, true, {"menu.tools"}, [](S s) { return s.menuTools(); }, [](S s) { return s.tutMenuToolsBody(); }},
    };
    return steps;
}

std::optional<QRectF> anchorRect(const HelpController* help, const QString& id)
{
    if (!help)
        return std::nullopt;
    std::optional<QRectF> clip;
    // Sheet parts need the visible sheet area to be judged against; without one they count as not
    // found.
    if (isSheetPartId(id)) {
        clip = help->sheetClip();
        if (!clip)
            return std::nullopt;
    }
    std::optional<QRectF> best;
    for (const HelpArea* area : help->areasFor(id)) {
        for (const QRectF& r : area->visibleRects()) {
            // Written as negated comparisons so that a rectangle with a NaN edge is skipped along
            // with the empty ones.
            if (!(r.left() < r.right()) || !(r.top() < r.bottom()))
                continue;
            // The intersection equals r only when r lies wholly inside the clip; a bar scrolled
            // half out of view is passed over.
            if (clip && clip->intersected(r) != r)
                continue;
            // With tops 100.0 and 100.3 both places are in one row, so the one further left wins
            // even if it is the slightly lower one.
            if (!best || r.top() < best->top() - 0.5
                || (std::abs(r.top() - best->top()) <= 0.5 && r.left() < best->left()))
                best = r;
        }
    }
    return best;
}

std::optional<QRectF> stepRect(const HelpController* help, const TutorialStep& step)
{
    if (!help || step.targetIds.empty())
        return std::nullopt;
    std::optional<QRectF> result;
    bool sheetPartMissing = false;
    for (const QString& id : step.targetIds) {
        if (const std::optional<QRectF> r = anchorRect(help, id))
            result = joined(result, *r);
        else if (isSheetPartId(id))
            sheetPartMissing = true;
    }
    // Reached only when no target was found; one found target is enough to ignore the missing
    // ones. The id "sheet" lacks the dot of the part ids, so this lookup is not clipped.
    if (!result && sheetPartMissing)
        return anchorRect(help, QStringLiteral("sheet"));
    return result;
}

std::optional<QRectF> tutorialHole(std::optional<QRectF> stepArea, std::optional<QRectF> menusArea)
{
    std::optional<QRectF> target = stepArea;
    if (menusArea)
        target = joined(target, *menusArea);
    if (!target)
        return std::nullopt;
    return target->adjusted(-4.0, -4.0, 4.0, 4.0);
}

QPointF tutorialCardPosition(QSizeF overlay, QSizeF card, std::optional<QRectF> hole)
{
    const double W = overlay.width();
    const double H = overlay.height();
    const double w = card.width();
    const double h = card.height();
    const QPointF centred((W - w) / 2.0, (H - h) / 2.0);
    // Edges that only touch do not overlap.
    const auto overlaps = [&](const QPointF& at) {
        return at.x() < hole->right() && hole->left() < at.x() + w && at.y() < hole->bottom()
            && hole->top() < at.y() + h;
    };
    // The missing hole must be tested first, since overlaps reads through it.
    if (!hole || !overlaps(centred))
        return centred;
    // For an 800 x 600 overlay, a 300 x 200 card and a hole from (300, 250) to (500, 350), the
    // centred card at (250, 200) overlaps. Below (y 362) and above (y 38) both fit at distance
    // 162, right and left run over the edge, and below wins.
    const QPointF candidates[] = {
        {centred.x(), hole->bottom() + 12.0},
        {centred.x(), hole->top() - 12.0 - h},
        {hole->right() + 12.0, centred.y()},
        {hole->left() - 12.0 - w, centred.y()},
    };
    std::optional<QPointF> best;
    double bestDistance = 0.0;
    for (const QPointF& at : candidates) {
        const bool fits = at.x() >= 8.0 && at.y() >= 8.0 && at.x() + w <= W - 8.0 && at.y() + h <= H - 8.0;
        if (!fits)
            continue;
        const double distance = std::hypot(at.x() - centred.x(), at.y() - centred.y());
        // The strict comparison keeps the earlier candidate on a tie, so the order of the array is
        // the order of preference.
        if (!best || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best.value_or(centred);
}

std::optional<TutorialKeyAction> tutorialKeyAction(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return TutorialKeyAction::close;
    // Qt reports the main Return key and the keypad's Enter as different codes; both go on.
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter: return TutorialKeyAction::next;
    case Qt::Key_Left: return TutorialKeyAction::back;
    default: break;
    }
    return std::nullopt;
}

bool TutorialTour::go(int i)
{
    // With a count of 0 every index is refused and the index stays 0.
    if (i < 0 || i >= count_)
        return false;
    index_ = i;
    return true;
}

QString TutorialTour::counter() const
{
    return QStringLiteral("%1 / %2").arg(index_ + 1).arg(count_);
}
