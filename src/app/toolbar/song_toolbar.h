#pragma once

#include "base/animation.h"
#include "base/scheduler.h"
#include "base/value.h"
#include "shell/song_toolbar/song_toolbar_state.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AppContext;
class HelpController;
class QScrollArea;
class QLineEdit;

// The tooltip of a song tool: the program's tooltip box at the bar's scale, beside the column.
class StTip : public QWidget {
public:
    StTip(QString text, double scale, QWidget* window);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    double scale_;
};

// One button of the song tool bar: its glyph with the caption under it, the letter hint at its top
// left, its looks (on, hovered, flyout open, greyed) and a tooltip to its right after a rest. A
// tap runs the tool, or opens its flyout beside it and hands the chosen value back.
class StBtn : public QWidget {
public:
    static constexpr double kWidth = 64.0;
    static constexpr double kMinHeight = 38.0;
    static constexpr std::chrono::milliseconds kTipDelay{300};
    static constexpr std::chrono::milliseconds kHintFade{90};

    StBtn(Scheduler& scheduler, const StItem& item, QWidget* parent);
    ~StBtn() override;

    // A new item at every build of the bar; the hover flag, the tooltip and the open flyout stay.
    // True when the button's size changed with it (another tool).
    bool setItem(const StItem& item);
    const StItem& item() const { return item_; }
    void setScale(double scale);
    QSizeF naturalSize() const;
    void place(const QPointF& naturalTopLeft);

    bool hovered() const { return hovered_; }
    bool flyoutOpen() const { return closeFlyout_ != nullptr; }
    bool highlighted() const;
    // The letter hint's strength now, 0 (hidden) to 1.
    double hintOpacity() const;
    StTip* tip() const { return tip_; }

    // A tap on a flyout tool, and the letter key that reaches it: closes an open flyout, else opens it.
    void openFlyout();
    void openFlyoutFromShortcut() { openFlyout(); }
    // The key of a tool's letter, which also closes its open flyout; none for letters without a key.
    static std::optional<int> shortcutLogicalKey(const QString& letter);

    void scheduleTooltip(const QPointF& globalPos);
    void showTooltip();
    void hideTooltip();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tapped();
    void refreshLook();

    Scheduler& scheduler_;
    StItem item_;
    double scale_ = 1.0;
    QPointF naturalTopLeft_;
    bool hovered_ = false;
    bool pressed_ = false;
    QPointF pointerPosition_;
    Scheduler::Handle tooltipTimer_;
    QPointer<StTip> tip_;
    std::function<void()> closeFlyout_;
    bool hintShown_ = false;
    QvAnimation hintFade_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The song tool bar: a 72 px column of tools at the left of the sheet area for the active tab. It
// arms the tab's placing tools one at a time, opens its flyouts and the section label popup, takes
// the letter keys that come through the tab's song-tools bus and reports its natural height for the
// window's scaling.
class QvSongToolbar : public QWidget {
public:
    static constexpr double kWidth = 72.0;
    static constexpr double kSeparatorHeight = 9.0;
    static constexpr double kColumnTop = 4.0;

    struct Config {
        HelpController* help = nullptr;
        SongToolbarShared shared;
        // Receives the column's natural height plus 4.
        Value<double>* naturalHeight = nullptr;
    };

    QvSongToolbar(AppContext& context, Config config, QWidget* parent = nullptr);
    ~QvSongToolbar() override;

    void setTab(const SongToolbarTab& tab);
    void setScale(double scale);
    double scale() const { return scale_; }
    void rebuild();

    QvSongToolbarState& state() { return *state_; }
    StBtn* button(StTool tool) const;
    const std::vector<StBtn*>& buttons() const { return buttons_; }
    // The column's height at scale 1.
    double columnHeight() const { return columnHeight_; }
    int builds() const { return builds_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void relayout();
    // The separators in the colour scheme's border colour.
    void colourSeparators();
    void openSectionPopup();
    void hoeheMelden();
    bool mounted() const;

    AppContext& context_;
    Config config_;
    double scale_ = 1.0;
    Value<double> ownHeight_{0.0};
    std::unique_ptr<QvSongToolbarState> state_;
    QScrollArea* scroll_;
    QWidget* column_;
    std::vector<StBtn*> buttons_;
    std::vector<QWidget*> separators_;
    // The column's entries in order: true for a separator.
    std::vector<bool> order_;
    double columnHeight_ = 0.0;
    int builds_ = 0;
    bool alive_ = true;
    Scheduler::Handle heightReport_;
};

// The row of the letters A to E above the section label popup's words.
class SectionLetterPresetRow : public QWidget {
public:
    SectionLetterPresetRow(std::function<void(const QString&)> onPick, double scale, QWidget* parent = nullptr);
    QSize sizeHint() const override;

private:
    double scale_;
};

// The custom label field under the section label popup's words: Enter submits its text.
class SectionInputFooter : public QWidget {
public:
    SectionInputFooter(std::function<void(const QString&)> onSubmit, QString hint, double scale,
                       QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QSize sizeHint() const override;

private:
    double scale_;
    QLineEdit* field_;
};
