/*
 * Builds the popups for a bar and for the end of the sheet from what the page reports, and passes
 * the outcome back through BarChordMenuPort. The typed count lives in a shared int, written by the
 * header field and read by the completion handler, so it doesn't depend on the field still
 * existing when the choice arrives. The Pending each popup function returns is completed after the
 * call to the page, with or without a choice. The icon helpers use one layout function both to
 * measure a row's icon and to paint it.
 */
#include "app/sheet/bar_menu_view.h"

#include "i18n/qv_strings.h"
#include "sheet/paint/repeat_glyph.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/bar_chord_menu_port.h"
#include "widgets/menu_icons.h"
#include "widgets/popup_menu.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <memory>

namespace {

// A digits-only count field that selects its whole text when it gets the focus and, two frames after
// it is shown, takes the focus, so typing replaces the count.
QLineEdit* countField(QWidget* parent, int initial, int maxLength, double width, std::function<void(int)> onChanged,
                      int max)
{
    // The initial text is set before textChanged is connected, so onChanged runs only for later
    // changes; the caller's count must already hold the initial value.
    auto* field = new QLineEdit(QString::number(initial), parent);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    // A maxLength of 0 sets no limit here; the value then depends on max alone, which goes to
    // parseMenuCount.
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedSize(int(width), 18);
    QFont f = field->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    field->setFont(f);
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [onChanged, max](const QString& text) { onChanged(parseMenuCount(text, max)); });
    QPointer<QLineEdit> guard(field);
    // The field is the timer's context, so nothing runs if it is deleted first. The inner timer
    // puts the focus off by one more turn of the event loop.
    QTimer::singleShot(0, field, [guard] {
        QTimer::singleShot(0, guard, [guard] {
            // A popup closed meanwhile (an entry chosen at once) leaves the keys where its entry put them.
            if (guard && guard->isVisible()) {
                guard->setFocus();
                guard->selectAll();
            }
        });
    });
    return field;
}

// A small dot, the label and the count field in a row.
QWidget* countRow(const QString& label, QLineEdit* field)
{
    // The row has no parent yet; whoever receives it has to take it over.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(6);
    auto* dot = new QLabel(QStringLiteral("\u2022"), row);
    auto* text = new QLabel(label, row);
    QFont f = text->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    text->setFont(f);
    // The callers create the field without a parent, so this is where it gets an owner.
    field->setParent(row);
    h->addWidget(dot);
    h->addWidget(text);
    h->addWidget(field);
    h->addStretch(1);
    return row;
}

}  // namespace

BarRepeatIconLayout barRepeatIconLayout(double size, const QString& fontFamily, bool withRemoveMark)
{
    BarRepeatIconLayout l;
    // For size 20 the marks are 18 square and start at y = 1. With a sign 16 wide the arrow spans
    // 18 to 36 and the cross 36 to 54, so the row is 54 wide.
    const double markSize = 0.9 * size;
    const QSizeF sign = simileTinteSize(0.8 * size, fontFamily);
    // Without the marks, arrow and cross stay empty, which tells barRepeatIcon to paint the sign
    // alone.
    if (!withRemoveMark) {
        l.width = size;
        l.sign = QRectF((size - sign.width()) / 2.0, (size - sign.height()) / 2.0, sign.width(), sign.height());
        return l;
    }
    l.sign = QRectF(0.0, (size - sign.height()) / 2.0, sign.width(), sign.height());
    const double top = (size - markSize) / 2.0;
    l.arrow = QRectF(sign.width() + 2.0, top, markSize, markSize);
    l.cross = QRectF(l.arrow->right(), top, markSize, markSize);
    l.width = l.cross->right();
    return l;
}

QvMenuIcon barRepeatIcon(const QString& fontFamily, bool withRemoveMark)
{
    // The box's height counts as the icon size, so the width reserved by setBarMenuIcon fits when
    // the box is QvMenuRow::kIconSize high. The layout starts at 0, 0, hence the shift to the
    // box's corner.
    return [fontFamily, withRemoveMark](QPainter& p, const QRectF& box, const QColor& color) {
        const BarRepeatIconLayout l = barRepeatIconLayout(box.height(), fontFamily, withRemoveMark);
        paintSimileTinte(p, l.sign.translated(box.topLeft()), fontFamily, color);
        if (l.arrow)
            paintMenuIcon(p, l.arrow->translated(box.topLeft()), color, MenuIconShape::arrowEast);
        if (l.cross)
            paintMenuIcon(p, l.cross->translated(box.topLeft()), color, MenuIconShape::close);
    };
}

void setBarMenuIcon(QvMenuEntry<int>& entry, const QString& name, NoteStyle noteStyle)
{
    if (name == QLatin1String("barRepeat") || name == QLatin1String("barRepeatRemove")) {
        const bool remove = name == QLatin1String("barRepeatRemove");
        const QString font = simileMusicFont(noteStyle);
        entry.leading = barRepeatIcon(font, remove);
        // The plain sign's layout is exactly kIconSize wide, so leadingWidth is set only for the
        // form with arrow and cross, and only if that is wider.
        const double width = barRepeatIconLayout(QvMenuRow::kIconSize, font, remove).width;
        if (width > QvMenuRow::kIconSize)
            entry.leadingWidth = width;
        return;
    }
    static const std::map<QString, MenuIconShape> shapes{
        {QStringLiteral("west"), MenuIconShape::arrowWest},
        {QStringLiteral("east"), MenuIconShape::arrowEast},
        {QStringLiteral("eye"), MenuIconShape::eye},
        {QStringLiteral("eyeOff"), MenuIconShape::eyeOff},
        {QStringLiteral("unfoldMore"), MenuIconShape::unfoldMoreSideways},
        {QStringLiteral("unfoldLess"), MenuIconShape::unfoldLessSideways},
        {QStringLiteral("timer"), MenuIconShape::timer},
        {QStringLiteral("timerOff"), MenuIconShape::timerOff},
        {QStringLiteral("copy"), MenuIconShape::copy},
        {QStringLiteral("delete"), MenuIconShape::bin},
        {QStringLiteral("paste"), MenuIconShape::paste},
        {QStringLiteral("backspace"), MenuIconShape::backspace},
        {QStringLiteral("alignTop"), MenuIconShape::alignTop},
        {QStringLiteral("alignBottom"), MenuIconShape::alignBottom},
    };
    // An unknown or empty name leaves the entry's leading icon as it was.
    const auto it = shapes.find(name);
    if (it != shapes.end())
        entry.leading = menuIcon(it->second);
}

Pending<Done> showBarMenuPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler, int bar, QPointF global,
                               bool afterDragSelect)
{
    // A snapshot for the whole life of the popup: the handler below looks the choice up in this
    // same copy, so a value still means the row that was shown even if the page changes meanwhile.
    const BarMenuModel model = page.barMenuModel(bar);
    std::vector<QvMenuEntry<int>> entries;
    for (size_t i = 0; i < model.rows.size(); ++i) {
        const BarMenuRow& r = model.rows[i];
        if (r.kind == BarMenuRow::Kind::divider) {
            entries.push_back(QvMenuEntry<int>::divider());
            continue;
        }
        if (r.kind == BarMenuRow::Kind::header) {
            entries.push_back(QvMenuEntry<int>::header(r.label));
            continue;
        }
        QvMenuEntry<int> e;
        // The value is the index in model.rows, with dividers and headers counted: for header, A,
        // divider, B the values are 1 for A and 3 for B. Leaving a row out of the entries
        // therefore doesn't shift the others.
        e.value = int(i);
        e.label = r.label;
        e.enabled = r.enabled;
        if (!r.shortcut.isEmpty())
            e.shortcut = r.shortcut;
        setBarMenuIcon(e, r.icon, model.noteStyle);
        entries.push_back(std::move(e));
    }
    // The count lives while the popup is open; only the two inserts use a changed value.
    auto count = std::make_shared<int>(model.count);
    QvPopupOptions<int> options;
    options.itemHeight = 25.0;
    options.itemIndent = 5.0;
    options.passthroughOutsideTaps = true;
    options.outsideClickOnlyCloses = afterDragSelect;
    // The field starts from the shared count and writes each change back to it at once, so
    // choosing a row needs no separate confirmation of the number. Two digits and the maximum 99
    // go together; change both or neither.
    options.headerBuilder = [count, label = model.countLabel](QvPopupOptions<int>::Select, std::function<void()>) {
        return countRow(label, countField(nullptr, *count, 2, 22.0, [count](int n) { *count = n; }, 99));
    };
    Pending<Done> done;
    // The port is a plain pointer without any notice of its end, so the guard on the page's object
    // has to be tested before each use of it.
    QPointer<QObject> guard(page.pageObject());
    BarChordMenuPort* port = &page;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, model.language), std::move(entries),
                      windowPoint(caller, global), QvSurface::sheet(), options)
        .then([guard, port, bar, model, count, done](const std::optional<int>& chosen) {
            // No choice, or an index outside the rows, runs nothing; the page then only takes the
            // keyboard focus back.
            if (guard && chosen && *chosen >= 0 && size_t(*chosen) < model.rows.size())
                port->runBarOp(bar, model.rows[size_t(*chosen)].op, *count);
            else if (guard)
                port->reclaimSheetFocus();
            // Outside the conditions, so that a caller waiting on the result goes on even when the
            // menu was dismissed or the page is gone.
            Pending<Done>(done).complete(Done{});
        });
    return done;
}

Pending<Done> showEndInsertPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler, QPointF global)
{
    const EndInsertTexts texts = page.endInsertTexts();
    // Must equal the initial number given to countField below, as an unchanged field never writes
    // to it.
    auto count = std::make_shared<int>(1);
    QvPopupOptions<bool> options;
    options.passthroughOutsideTaps = true;
    // The whole panel is the popup's header, as the popup has no entries of its own. Enter and OK
    // both select true; Cancel dismisses without a value.
    options.headerBuilder = [count, texts](QvPopupOptions<bool>::Select select, std::function<void()> dismiss) {
        auto* panel = new QWidget;
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(4, 4, 8, 8);
        v->setSpacing(4);
        // No length limit is passed here, so 999 is the only bound given for the number.
        QLineEdit* field = countField(nullptr, 1, 0, 26.0, [count](int n) { *count = n; }, 999);
        QObject::connect(field, &QLineEdit::returnPressed, field, [select] { select(true); });
        v->addWidget(countRow(texts.countLabel, field));
        auto* hint = new QLabel(texts.insertAtEnd, panel);
        hint->setContentsMargins(11, 0, 0, 0);
        QFont f = hint->font();
        f.setPixelSize(12);
        hint->setFont(f);
        v->addWidget(hint);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        buttons->addStretch(1);
        buttons->addWidget(new QvDialogButton(texts.cancel, [dismiss] { dismiss(); }, false, panel));
        buttons->addWidget(new QvDialogButton(texts.ok, [select] { select(true); }, true, panel));
        v->addLayout(buttons);
        return panel;
    };
    Pending<Done> done;
    QPointer<QObject> guard(page.pageObject());
    BarChordMenuPort* port = &page;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, texts.language), std::vector<QvMenuEntry<bool>>{},
                      windowPoint(caller, global), QvSurface::sheet(), options)
        .then([guard, port, count, done](const std::optional<bool>& ok) {
            // Lines are added only on an explicit true and while the page still exists; a
            // dismissed popup brings no value and leaves the sheet alone.
            if (guard && ok && *ok)
                port->confirmEndInsert(*count);
            Pending<Done>(done).complete(Done{});
        });
    return done;
}

// Without a caller the point comes back unchanged in screen coordinates. Otherwise it is rounded
// to whole pixels before the mapping, so 10.6 counts as 11.
QPointF windowPoint(QWidget* caller, QPointF global)
{
    QWidget* window = caller ? caller->window() : nullptr;
    return window ? QPointF(window->mapFromGlobal(global.toPoint())) : global;
}
