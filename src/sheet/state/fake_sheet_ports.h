/*
 * Records menu, message, overlay and keyboard requests in public members, so that a test can
 * inspect them and play the user's part. A menu call appends to opened, to positions and to one of
 * the lists of Pending answers; the test later completes the stored Pending to close that menu or
 * to choose from it. The overlay and the keyboard hand out ids from counters of their own, both
 * starting at 1. On the keyboard side press does the driving: it sets the modifier flags, then
 * calls the registered handlers.
 */
#pragma once

#include "sheet/state/sheet_ports.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// Stand-ins for tests: they note what the sheet asked for and leave the answers open for the test
// to give.

class FakeSheetMenus : public SheetMenuPort {
public:
    Pending<Done> showVoltaContextMenu(const VoltaPair&, QPointF global) override
    {
        return open(QStringLiteral("volta"), global);
    }
    Pending<Done> showBarlineContextMenu(int bar, Barline, QPointF global) override
    {
        return open(QStringLiteral("barline %1").arg(bar), global);
    }
    Pending<Done> showBarContextMenu(int bar, QPointF global) override
    {
        return open(QStringLiteral("bar %1").arg(bar), global);
    }
    Pending<Done> showEndInsertContextMenu(QPointF global) override { return open(QStringLiteral("end"), global); }
    Pending<Done> showRepeatCountStepper(int bar, QPointF global) override
    {
        return open(QStringLiteral("repeat count %1").arg(bar), global);
    }
    // The label carries both indices: chord 1 of bar 3 is noted as "chord 3/1".
    Pending<Done> showChordContextMenu(ChordRef chord, QPointF global) override
    {
        return open(QStringLiteral("chord %1/%2").arg(chord.bar).arg(chord.chord), global);
    }

    Pending<bool> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global) override
    {
        opened << QStringLiteral("marker %1/%2").arg(bar).arg(int(kind));
        positions.push_back(global);
        markerMenus.emplace_back();
        return markerMenus.back();
    }

    Pending<std::optional<FreeTextMenuAction>> showFreeTextMenu(FreeTextSize current, bool chordTextblock,
                                                                QPointF global) override
    {
        opened << QStringLiteral("freetext %1%2").arg(valueName(current), chordTextblock ? QStringLiteral(" block")
                                                                                          : QString());
        positions.push_back(global);
        freeTextMenus.emplace_back();
        return freeTextMenus.back();
    }

    // Answers the menus as if they were dismissed: false leaves the marker alone, and an empty
    // optional means no free-text action was chosen.
    void closeAll()
    {
        for (auto& p : pending)
            p.complete(Done{});
        for (auto& p : markerMenus)
            p.complete(false);
        for (auto& p : freeTextMenus)
            p.complete(std::nullopt);
    }

    // opened and positions grow together, so one index names the same menu in both. The Pending
    // lists count by kind: after a bar menu and then a marker menu, the marker is opened[1] but
    // markerMenus[0].
    QStringList opened;
    std::vector<QPointF> positions;
    std::vector<Pending<Done>> pending;
    // The marker menus opened; complete one with true to choose its delete row.
    std::vector<Pending<bool>> markerMenus;
    // The free-text menus opened; complete one with a choice, or none.
    std::vector<Pending<std::optional<FreeTextMenuAction>>> freeTextMenus;

private:
    Pending<Done> open(const QString& what, QPointF global)
    {
        opened << what;
        positions.push_back(global);
        pending.emplace_back();
        return pending.back();
    }
};

class FakeMessageBar : public MessageBarPort {
public:
    struct Message {
        QString text;
        std::chrono::milliseconds duration;
        bool persistent;
    };
    // The duration is noted and starts no timer, so a message stays in the list whether it is
    // persistent or not.
    void showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent) override
    {
        messages.push_back(Message{text, duration, persistent});
    }
    std::vector<Message> messages;
};

class FakeSheetOverlay : public SheetOverlayPort {
public:
    int showSmiley() override
    {
        // The id noted is the id returned: the first call stores 1, returns 1 and leaves nextId at
        // 2.
        shown.push_back(nextId);
        return nextId++;
    }
    void removeEntry(int id) override { removed.push_back(id); }

    std::vector<int> shown;
    std::vector<int> removed;
    int nextId = 1;
};

class FakeHardwareKeyboard : public HardwareKeyboardPort {
public:
    int addHandler(Handler handler) override
    {
        handlers.emplace(nextId, std::move(handler));
        return nextId++;
    }
    void removeHandler(int id) override { handlers.erase(id); }
    bool isControlPressed() const override { return control; }
    bool isShiftPressed() const override { return shift; }
    bool isAltPressed() const override { return alt; }

    // Sets the modifiers held (Control, Shift and Alt count) and lets every handler see the key event.
    void press(Qt::KeyboardModifiers held, int key = Qt::Key_unknown)
    {
        // The flags are set before the handlers run, so a handler that asks isControlPressed()
        // gets the same answer as the stroke it was given.
        control = held.testFlag(Qt::ControlModifier);
        shift = held.testFlag(Qt::ShiftModifier);
        alt = held.testFlag(Qt::AltModifier);
        KeyStroke stroke;
        stroke.key = key;
        // Other modifiers are masked out: Control with the keypad flag arrives as Control alone.
        stroke.modifiers = held & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        // Handlers may add or remove handlers while they run; looping over a copy keeps the
        // iteration valid. One removed during the loop is still called for this press.
        const auto copy = handlers;
        for (const auto& [id, h] : copy)
            h(stroke);
    }

    std::map<int, Handler> handlers;
    int nextId = 1;
    bool control = false;
    bool shift = false;
    bool alt = false;
};
