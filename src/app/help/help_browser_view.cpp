/*
 * Shows the help as an overlay over its host: a veil, and on it a movable panel with a search
 * field, a list of topics and the page of the selected one. HelpBrowserState holds the outline,
 * the query and the selection; the list and the page are views rebuilt from it. A tap in the list
 * changes the state first and then calls back into the overlay, which refreshes the list and, for
 * a new selection, the page. The outline is loaded asynchronously, and until it arrives a busy
 * indicator takes the place of the body.
 */
#include "app/help/help_browser_view.h"

#include "app/help/help_widgets.h"
#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "shell/help/help_platform_keys.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Also the distance of one scroll step, so a step moves the tree by exactly one row.
constexpr int kTreeRowHeight = 26;
constexpr int kListWidth = 300;
// Space above and below a search hit's texts. relayoutRows and paintEvent both use it and have to
// agree.
constexpr int kHitPadding = 6;

QFont helpFont(int px, bool bold = false, bool italic = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    f.setItalic(italic);
    return f;
}

// Lays text out in lines of the given width; at most maxLines, the last one cut with an ellipsis when
// more would follow. Draws them from the top-left when a painter is given; returns the height.
int drawWrapped(QPainter* p, const QString& text, const QFont& font, QPointF topLeft, double width, int maxLines)
{
    // The layout only finds where the lines break. The text itself is drawn line by line below, so
    // that the last visible line can be shortened.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF fm(font);
    std::vector<std::pair<int, int>> spans;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the length is read, since it decides how much text the
        // line takes.
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A text of five lines with maxLines 2 shows two: the first as it was broken, the second made
    // from everything that follows the first and cut with an ellipsis.
    const int shown = std::min<int>(int(spans.size()), maxLines);
    if (p) {
        p->setFont(font);
        for (int i = 0; i < shown; ++i) {
            QString piece = text.mid(spans[size_t(i)].first, spans[size_t(i)].second);
            if (i == shown - 1 && shown < int(spans.size()))
                piece = fm.elidedText(text.mid(spans[size_t(i)].first), Qt::ElideRight, width);
            // drawText places the baseline, so the ascent is added to the top of the line.
            // Trimming drops the space left at a break.
            p->drawText(QPointF(topLeft.x(), topLeft.y() + i * fm.lineSpacing() + fm.ascent()), piece.trimmed());
        }
    }
    // The height does not depend on the painter, so measuring without one gives the same value as
    // drawing. Rounding up keeps a fraction of a line from being cut.
    return int(std::ceil(shown * fm.lineSpacing()));
}

// A paragraph as the page shows it: running text, code spans (key names) in a fixed-width face.
QString paragraphHtml(const QString& text)
{
    // Escaping leaves the backticks alone, so the spans are found in the escaped text.
    static const QRegularExpression codeSpan(QStringLiteral("`([^`\\n]*)`"));
    // Escaping comes first, or it would turn the span tags added here into visible text. A `Tab`
    // in the source becomes a span around Tab, without its backticks.
    return replacedMatches(text.toHtmlEscaped(), codeSpan, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("<span style=\"font-family:'IBM Plex Mono','DejaVu Sans Mono',monospace;\">")
            + m.captured(1) + QStringLiteral("</span>");
    });
}

// Makes a selectable label for the page or the panel. Text that is not asked to be rich keeps the
// format set by qvTextLabel.
QLabel* pageLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool rich = false)
{
    QLabel* l = qvTextLabel(text, font, color, parent);
    if (rich)
        l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // pageTexts reads the page's texts from here, as the label's own text may be HTML.
    l->setAccessibleDescription(text);
    return l;
}

// A help picture scaled to the page's width, keeping its proportions.
class HelpPictureBlock : public QWidget {
public:
    HelpPictureBlock(QPixmap pixmap, QWidget* parent) : QWidget(parent), pixmap_(std::move(pixmap))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // A picture of 800 by 400 shown 600 wide becomes 300 high. A picture without width gives 0
        // instead of a division by zero.
        return pixmap_.width() > 0 ? int(std::lround(double(w) * pixmap_.height() / pixmap_.width())) : 0;
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn at the height that fits the width, not at the widget's own, so extra height from
        // the layout does not distort the picture.
        p.drawPixmap(QRect(0, 0, width(), heightForWidth(width())), pixmap_);
    }

private:
    QPixmap pixmap_;
};

// Returns the scaled picture or, when the file is not found or cannot be loaded, a framed notice
// naming it. A missing picture therefore leaves a visible mark on the page, and the other blocks
// still appear.
QWidget* pictureBlock(const QString& fileName, QWidget* parent)
{
    const QString path = assetFilePath(QStringLiteral("images/help/") + fileName);
    QPixmap pixmap;
    if (!path.isEmpty())
        pixmap.load(path);
    if (!pixmap.isNull())
        return new HelpPictureBlock(pixmap, parent);
    const QString notice =
        QStringLiteral("Bild nicht gefunden: ") + fileName + QStringLiteral("\nerwartet unter app/images/help/");
    QLabel* box = pageLabel(notice, helpFont(12), QvColors::danger(), parent);
    // The style sheet below selects by this name, so the two have to change together.
    box->setObjectName(QStringLiteral("helpMissingPicture"));
    box->setContentsMargins(10, 8, 10, 8);
    box->setStyleSheet(QStringLiteral("QLabel#helpMissingPicture { border: 1px solid %1; border-radius: 4px; }")
                           .arg(QvColors::danger().name()));
    return box;
}

// Appends the node's own blocks in their order and leaves its children to the caller. A block that
// is not text must be an image: std::get throws for anything else.
void addBlocks(const HelpNode& node, int indent, QVBoxLayout* column, QWidget* page)
{
    for (const HelpBlock& block : node.blocks) {
        QWidget* w = nullptr;
        if (const auto* text = std::get_if<HelpTextBlock>(&block)) {
            w = pageLabel(paragraphHtml(text->text), helpFont(13), QvColors::text(), page, true);
            // Replaces the HTML that pageLabel stored, so that pageTexts returns the paragraph as
            // it stands in the outline, backticks included.
            w->setAccessibleDescription(text->text);
        } else
            w = pictureBlock(std::get<HelpImageBlock>(block).fileName, page);
        // Added to the margins the widget already has: a left margin of 10 at an indent of 12
        // becomes 22.
        w->setContentsMargins(w->contentsMargins() + QMargins(indent, 0, 0, 0));
        column->addWidget(w);
    }
}

// Adds the heading and the blocks of a node, then calls itself for the children one level deeper,
// so the page follows the outline depth first. Level 0 has no indent, level 2 has 24 px. A heading
// for which hasTextSomewhere is false is drawn in a weaker colour.
void addSubsection(const HelpNode& node, int level, QVBoxLayout* column, QWidget* page)
{
    const int indent = level * 12;
    QLabel* heading = pageLabel(node.title, helpFont(14, true),
                                node.hasTextSomewhere() ? QvColors::text() : QvColors::textTertiary(), page);
    heading->setContentsMargins(indent, 8, 0, 0);
    column->addWidget(heading);
    addBlocks(node, indent, column, page);
    for (const HelpNode& child : node.children)
        addSubsection(child, level + 1, column, page);
}

// Draws the marker around the middle of the slot, whatever the slot's size: pointing down for an
// expanded row, right for a collapsed one. It changes the painter's pen and brush and does not
// restore them, so callers set their own pen afterwards.
void paintTriangle(QPainter& p, const QRectF& slot, bool down, const QColor& color)
{
    const QPointF c = slot.center();
    QPolygonF tri;
    if (down)
        tri << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
    else
        tri << c + QPointF(-2, -4) << c + QPointF(3, 0) << c + QPointF(-2, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tri);
}

} // namespace

// ---- HelpNodeList --------------------------------------------------------------------------------

HelpNodeList::HelpNodeList(HelpBrowserState& state, std::function<void()> onChanged, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state), onChanged_(std::move(onChanged))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport covers the scroll area and is what the pointer is over, so cursor and
    // background are set there.
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
}

// Takes the rows from the state anew, either the search hits or the visible tree. The rows keep
// pointers to the state's nodes, so this has to run after a change of the outline, the query or
// the expansion. Tops and heights start at 0 and are filled in by relayoutRows.
void HelpNodeList::rebuild()
{
    rows_.clear();
    if (state_.searching()) {
        for (const HelpSearchHit& hit : state_.hits())
            rows_.push_back(Row{hit.node, true, hit.inTitle, hit.snippet, {}, 0, 0});
    } else {
        for (const HelpTreeRow& row : state_.treeRows())
            rows_.push_back(Row{row.node, false, false, {}, row, 0, 0});
    }
    relayoutRows();
    // paintEvent draws on the viewport, so that is the widget to repaint.
    viewport()->update();
}

// Stacks the rows from 0 downwards in content coordinates and fits the scroll bar to the sum. It
// runs after a rebuild and after a resize, because the height of a hit depends on how its texts
// wrap.
void HelpNodeList::relayoutRows()
{
    // 10 px are kept free on both sides: a viewport of 300 leaves 280. The floor of 40 keeps the
    // wrapping usable in a very narrow or not yet sized list.
    const double textWidth = std::max(40, viewport()->width() - 2 * 10);
    int y = 0;
    for (Row& row : rows_) {
        row.top = y;
        if (!row.search) {
            row.height = kTreeRowHeight;
        } else {
            // The fonts, the width and the line limits must match those in paintEvent, or texts
            // would run into the next row.
            int h = kHitPadding;
            h += drawWrapped(nullptr, row.node->title, helpFont(13, true), {}, textWidth, 1);
            h += drawWrapped(nullptr, row.node->path, helpFont(11), {}, textWidth, 2);
            if (!row.inTitle)
                h += drawWrapped(nullptr, row.snippet, helpFont(11, false, true), {}, textWidth, 2);
            row.height = h + kHitPadding;
        }
        y += row.height;
    }
    contentHeight_ = y;
    // Content of 900 in a viewport of 500 scrolls from 0 to 400; content that fits gives an empty
    // range.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(kTreeRowHeight);
}

// Gives null for a row outside the list, including the -1 that rowAt returns for a miss.
const HelpNode* HelpNodeList::rowNode(int row) const
{
    return row >= 0 && row < rowCount() ? rows_[size_t(row)].node : nullptr;
}

// In content coordinates, like the rows themselves: the scroll offset is not taken off.
QRect HelpNodeList::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row& r = rows_[size_t(row)];
    return QRect(0, r.top, viewport()->width(), r.height);
}

// A row includes its top and excludes its end, so neighbours never both match: with tree rows of
// 26, a y of 25 is row 0 and 26 is row 1. Below the last row the result is -1.
int HelpNodeList::rowAt(int contentY) const
{
    for (int i = 0; i < rowCount(); ++i) {
        const Row& r = rows_[size_t(i)];
        if (contentY >= r.top && contentY < r.top + r.height)
            return i;
    }
    return -1;
}

// Scrolls just far enough to show the selected row, and not at all if it is visible or not in the
// list. QRect::bottom is the last pixel inside, hence the + 1: a row at 520 with a height of 26
// ends at 545, and a viewport of 500 scrolls to 46. Row positions must be up to date.
void HelpNodeList::revealSelected()
{
    for (int i = 0; i < rowCount(); ++i) {
        if (rows_[size_t(i)].node != state_.selected())
            continue;
        const QRect r = rowRect(i);
        const int top = verticalScrollBar()->value();
        if (r.top() < top)
            verticalScrollBar()->setValue(r.top());
        else if (r.bottom() > top + viewport()->height())
            verticalScrollBar()->setValue(r.bottom() - viewport()->height() + 1);
        return;
    }
}

// The row's kind decides how the state takes the tap, as a hit or as a tree row. A tap beside the
// rows arrives as -1 and ends at the null check.
void HelpNodeList::tapRow(int row)
{
    const HelpNode* node = rowNode(row);
    if (!node)
        return;
    if (rows_[size_t(row)].search)
        state_.tapHit(node);
    else
        state_.tapTreeRow(node);
    // Comes last, because the callback rebuilds the list and the index and the row behind it no
    // longer hold afterwards.
    if (onChanged_)
        onChanged_();
}

void HelpNodeList::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The event is in viewport coordinates and the rows are in content coordinates. In a tree
    // scrolled by 52, a release at 30 stands for 82, which is row 3.
    tapRow(rowAt(int(e->position().y()) + verticalScrollBar()->value()));
}

void HelpNodeList::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    relayoutRows();
}

void HelpNodeList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int scroll = verticalScrollBar()->value();
    const int w = viewport()->width();
    const double textWidth = std::max(40, w - 2 * 10);
    for (const Row& row : rows_) {
        const int top = row.top - scroll;
        // Rows above the view are skipped. As the rows are sorted by their top, the first one
        // below the view ends the loop.
        if (top + row.height < 0)
            continue;
        if (top > viewport()->height())
            break;
        const QRect box(0, top, w, row.height);
        // The selection goes under the texts, over the row's full width.
        if (row.node == state_.selected()) {
            QColor fill = QvColors::accentLight();
            fill.setAlphaF(0.6f);
            p.fillRect(box, fill);
        }
        if (!row.search) {
            // A node of depth 2 has its marker at 38 and its text from 54, where a viewport of 300
            // leaves 240 for it. The marker's place stays free in rows without children, so titles
            // of one depth line up.
            const int indent = row.node->depth * 14 + 10;
            const QRectF slot(indent, top, 12, row.height);
            if (row.tree.hasChildren)
                paintTriangle(p, slot, row.tree.expanded, QvColors::textSecondary());
            const QFont font = helpFont(13, row.node->depth == 0);
            p.setFont(font);
            p.setPen(row.tree.dimmed ? QvColors::textTertiary() : QvColors::text());
            const QRectF textBox(indent + 16, top, w - indent - 16 - 6, row.height);
            p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(font).elidedText(row.node->title, Qt::ElideRight, textBox.width()));
            continue;
        }
        // Each text starts where the one before it ended, in the order in which relayoutRows added
        // up the heights.
        double y = top + kHitPadding;
        p.setPen(QvColors::text());
        y += drawWrapped(&p, row.node->title, helpFont(13, true), {10, y}, textWidth, 1);
        p.setPen(QvColors::textSecondary());
        y += drawWrapped(&p, row.node->path, helpFont(11), {10, y}, textWidth, 2);
        // A hit in the title shows no snippet, and its height has none counted either.
        if (!row.inTitle) {
            p.setPen(QvColors::text());
            drawWrapped(&p, row.snippet, helpFont(11, false, true), {10, y}, textWidth, 2);
        }
    }
}

// ---- HelpBrowserOverlay ----------------------------------------------------------------------------

HelpBrowserOverlay::HelpBrowserOverlay(QWidget* host, Scheduler& scheduler, AppLanguage language,
                                       std::optional<QString> openId, HelpOutlineStore& outlines,
                                       HelpBrowserPosition& position)
    : QWidget(host),
      scheduler_(scheduler),
      language_(language),
      state_(std::move(openId)),
      position_(position),
      host_(host),
      panel_(new QWidget(this))
{
    const QvStrings strings(language_);
    // Lets the overlay itself hold the keyboard, so that Escape reaches it even when no field has
    // the focus.
    setFocusPolicy(Qt::StrongFocus);
    panel_->setObjectName(QStringLiteral("helpBrowserPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("QWidget#helpBrowserPanel { background: %1; border: 1px solid %2; "
                                         "border-radius: 10px; }")
                              .arg(QvColors::panelBg().name(), QvColors::borderMid().name()));

    auto* column = new QVBoxLayout(panel_);
    // One pixel at the left, top and right keeps the children off the panel's border.
    column->setContentsMargins(1, 1, 1, 8);
    column->setSpacing(0);
    // The callbacks use handle_ only when a drag happens, by which time it has been assigned.
    handle_ = new QvDragHandle({[this](QPointF) { dragging_ = true; handle_->setDragging(true); },
                                [this](QPointF delta) {
                                    if (!host_)
                                        return;
                                    const QSizeF app(host_->size());
                                    // The position takes up the movement first, then place reads
                                    // it back, so a drag and a resize set the panel in the same
                                    // way.
                                    position_.onDrag(delta, app, HelpBrowserGeometry::size(app));
                                    place();
                                },
                                [this] { dragging_ = false; handle_->setDragging(false); },
                                [this] { dragging_ = false; handle_->setDragging(false); }},
                               panel_);
    column->addWidget(handle_);

    header_ = new QWidget(panel_);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(16, 2, 10, 10);
    headerRow->setSpacing(12);
    headerRow->addWidget(pageLabel(strings.menuHelp(), helpFont(16, true), QvColors::text(), header_));
    search_ = new QLineEdit(header_);
    search_->setPlaceholderText(strings.helpSearchHint());
    search_->setClearButtonEnabled(true);
    search_->setFont(helpFont(13));
    headerRow->addWidget(search_, 1);
    problems_ = pageLabel(QString(), helpFont(12), QvColors::danger(), header_);
    problems_->setWordWrap(false);
    problems_->hide();
    headerRow->addWidget(problems_);
    headerRow->addWidget(new HelpCloseButton([this] { close(); }, header_));
    column->addWidget(header_);

    // The indicator, the error text and the body share one column; showPhase decides which of them
    // is visible.
    busy_ = new HelpBusyIndicator(scheduler_, panel_);
    column->addWidget(busy_, 1, Qt::AlignCenter);
    notFound_ = pageLabel(strings.helpFileNotFound(), helpFont(14), QvColors::danger(), panel_);
    notFound_->setAlignment(Qt::AlignCenter);
    column->addWidget(notFound_, 1);

    body_ = new QWidget(panel_);
    auto* bodyRow = new QHBoxLayout(body_);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    list_ = new HelpNodeList(state_, [this] { selectionChanged(); }, body_);
    list_->setFixedWidth(kListWidth);
    bodyRow->addWidget(list_);
    auto* divider = new QFrame(body_);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QvColors::borderMid().name()));
    bodyRow->addWidget(divider);
    content_ = new QScrollArea(body_);
    content_->setFrameShape(QFrame::NoFrame);
    content_->setWidgetResizable(true);
    content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_->viewport()->setAutoFillBackground(false);
    bodyRow->addWidget(content_, 1);
    bodyLine_ = new QFrame(panel_);
    bodyLine_->setFixedHeight(1);
    bodyLine_->setStyleSheet(QStringLiteral("background: %1;").arg(QvColors::borderMid().name()));
    column->addWidget(bodyLine_);
    column->addWidget(body_, 1);

    // A new query refreshes the list alone; the page that is being read stays.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.setQuery(text);
        list_->rebuild();
    });
    // The overlay is not in a layout of the host, so it learns of a new size by watching the
    // host's events.
    if (host)
        host->installEventFilter(this);

    place();
    showPhase();
    show();
    raise();
    // Loading may finish after the overlay has been deleted, or between close and its deferred
    // deletion. The guarded pointer covers the first case, closed_ the second.
    outlines.load(language_).then([self = QPointer<HelpBrowserOverlay>(this)](const HelpOutlineResult& outline) {
        if (self && !self->closed_)
            self->outlineArrived(outline);
    });
    // Remembered before the search field is given the focus, or close would hand the keys back to
    // the field.
    focusBefore_ = QApplication::focusWidget();
    search_->setFocus(Qt::OtherFocusReason);
}

HelpBrowserOverlay::~HelpBrowserOverlay()
{
    if (host_)
        host_->removeEventFilter(this);
}

// The state takes the outline first, since everything after it reads from there. Revealing comes
// last because it needs the positions of the finished rows.
void HelpBrowserOverlay::outlineArrived(HelpOutlineResult outline)
{
    state_.loaded(std::move(outline));
    problems_->setText(state_.problemCountText());
    problems_->setToolTip(state_.problemTooltip());
    problems_->setVisible(!state_.problemCountText().isEmpty());
    showPhase();
    list_->rebuild();
    selectionChanged();
    list_->revealSelected();
}

// Matches the visible parts to the state's phase, with the body and its upper line going together.
// Searching is possible only while an outline is shown.
void HelpBrowserOverlay::showPhase()
{
    const HelpBrowserState::Phase phase = state_.phase();
    busy_->setVisible(phase == HelpBrowserState::Phase::loading);
    notFound_->setVisible(phase == HelpBrowserState::Phase::notFound);
    const bool shown = phase == HelpBrowserState::Phase::shown;
    body_->setVisible(shown);
    bodyLine_->setVisible(shown);
    search_->setEnabled(shown);
}

// The list is rebuilt in any case, as a tap may have opened or closed a branch. The page is
// rebuilt only when the selection count has moved on; otherwise it keeps its scroll position.
void HelpBrowserOverlay::selectionChanged()
{
    list_->rebuild();
    if (state_.selectionCount() == shownSelection_)
        return;
    shownSelection_ = state_.selectionCount();
    rebuildPage();
}

// Builds the page from nothing: path, title, the node's own blocks, then its children as
// subsections. Without a selected node the page stays empty.
void HelpBrowserOverlay::rebuildPage()
{
    const QvStrings strings(language_);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 14, 20, 20);
    column->setSpacing(8);
    if (const HelpNode* node = state_.selected()) {
        column->addWidget(pageLabel(node->path, helpFont(11), QvColors::textSecondary(), page));
        column->addWidget(pageLabel(node->title, helpFont(22, true), QvColors::text(), page));
        addBlocks(*node, 0, column, page);
        for (const HelpNode& child : node->children)
            addSubsection(child, 0, column, page);
        // Set under the headings, so a topic without text still shows its structure and says why
        // there is nothing to read.
        if (!node->hasTextSomewhere())
            column->addWidget(pageLabel(strings.helpNoTextYet(), helpFont(13, false, true), QvColors::textSecondary(), page));
    }
    column->addStretch(1);
    // The scroll area takes ownership of the new page and deletes the one it held.
    content_->setWidget(page);
    // A new selection starts at the top of its page.
    content_->verticalScrollBar()->setValue(0);
}

// Collects the texts of the page's labels from their descriptions. Pictures are no labels and are
// left out, while the notice for a missing picture is included.
QStringList HelpBrowserOverlay::pageTexts() const
{
    QStringList out;
    if (!content_->widget())
        return out;
    for (const QLabel* label : content_->widget()->findChildren<QLabel*>())
        out << label->accessibleDescription();
    return out;
}

// Covers the host with the overlay and sets the panel inside it, with size and position worked out
// from the host's present size. Used at the start, after a resize of the host and during a drag.
void HelpBrowserOverlay::place()
{
    if (!host_)
        return;
    setGeometry(host_->rect());
    const QSizeF app(host_->size());
    const QSizeF size = HelpBrowserGeometry::size(app);
    const QPointF at = position_.current(app, size);
    panel_->setGeometry(QRect(at.toPoint(), size.toSize()));
}

void HelpBrowserOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::veil());
}

// A press that the panel's children ignore also climbs up to here, so the position decides and not
// the mere arrival. Accepting it keeps it from the host underneath.
void HelpBrowserOverlay::mousePressEvent(QMouseEvent* e)
{
    // The panel takes its own presses; a press anywhere else closes the help.
    e->accept();
    if (!panel_->geometry().contains(e->position().toPoint()))
        close();
}

// Keys that a child leaves unused climb up to here. They are accepted whether or not they do
// anything, so they do not reach the host while the help is open.
void HelpBrowserOverlay::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    if (e->key() == Qt::Key_Escape)
        close();
}

// Only watches: the event goes on to the host, which handles its resize as usual.
bool HelpBrowserOverlay::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == host_ && e->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, e);
}

void HelpBrowserOverlay::close()
{
    if (closed_)
        return;
    // Set before anything else, so that a second call while the overlay is closing returns at once
    // and onClosed runs only once.
    closed_ = true;
    // Back to what had the keys, so that the sheet's shortcuts work at once; the window takes them only
    // when that is gone. Handed over before the panel hides, so that Qt passes them on to no neighbour.
    QWidget* back = focusBefore_ && focusBefore_->isVisible() ? focusBefore_.data() : host_.data();
    if (back)
        back->setFocus(Qt::OtherFocusReason);
    hide();
    // Deferred, because close is called from the overlay's own event handlers and from its close
    // button, which are still running. The object therefore still exists when onClosed is called.
    deleteLater();
    if (onClosed)
        onClosed();
}

// Creates the overlay as a child of the host and returns at once; the overlay deletes itself after
// closing. The outline store and the position are used by reference, and the position must outlive
// the overlay, which reads it at each placement.
Pending<Done> showHelpBrowser(QWidget* host, Scheduler& scheduler, AppLanguage language,
                              const std::optional<QString>& openId, HelpOutlineStore& outlines,
                              HelpBrowserPosition& position)
{
    Pending<Done> closed;
    auto* overlay = new HelpBrowserOverlay(host, scheduler, language, openId, outlines, position);
    overlay->onClosed = [closed] { fulfil(closed); };
    return closed;
}
