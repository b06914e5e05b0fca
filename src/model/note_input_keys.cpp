/*
 * Holds one constant key map per note-input scheme and turns keys into labels. The maps come from
 * one builder, so the schemes share their note values and grids and differ just in the keys. Label
 * building goes from noteKeyLabel through keyLabel to ownLabel, each adding its part: the command
 * prefix, the "?" fallback and the keypad prefix.
 */
#include "model/note_input_keys.h"

#include "model/beat_tolerance.h"
#include "model/enum_names.h"
namespace {

constexpr LogicalKey digit(int n) { return LogicalKey::main(Qt::Key_0 + n); }

// Must stay in ascending order: steppedNoteValue takes the first match from either end as the
// nearest value.
constexpr std::array<double, 5> kNoteValues = {0.25, 0.5, 1.0, 2.0, 4.0};

// Note values and grids from whole to sixteenth; only the keys differ between schemes.
constexpr NoteInputKeymap makeKeymap(std::array<int, 5> digits, NoteKey tuplet, std::optional<LogicalKey> down,
                                     std::optional<LogicalKey> up)
{
    // Value times grid is 1 in each row: an eighth lasts 0.5 beats and so divides a beat into 2.
    // The digits are given from whole to sixteenth.
    return NoteInputKeymap{
        {NoteDuration{digit(digits[0]), 4.0, 0.25}, NoteDuration{digit(digits[1]), 2.0, 0.5},
         NoteDuration{digit(digits[2]), 1.0, 1.0}, NoteDuration{digit(digits[3]), 0.5, 2.0},
         NoteDuration{digit(digits[4]), 0.25, 4.0}},
        tuplet,
        LogicalKey::main(Qt::Key_Period),
        down,
        up,
    };
}

const NoteInputKeymap kVarnel = makeKeymap({1, 2, 4, 8, 6}, NoteKey{digit(3), false},
                                           LogicalKey::main(Qt::Key_Y), LogicalKey::main(Qt::Key_X));
// Without step keys, since this scheme passes none; its tuplet digit needs the command key because
// plain 3 already sets the sixteenth.
const NoteInputKeymap kMuseScore = makeKeymap({7, 6, 5, 4, 3}, NoteKey{digit(3), true}, std::nullopt, std::nullopt);
const NoteInputKeymap kDorico = makeKeymap({8, 7, 6, 5, 4}, NoteKey{LogicalKey::main(Qt::Key_Semicolon), false},
                                           LogicalKey::main(Qt::Key_Y), LogicalKey::main(Qt::Key_X));

bool isMainDigit(LogicalKey key) { return !key.keypad && key.key >= Qt::Key_0 && key.key <= Qt::Key_9; }

// The key's own label when it has one: printable characters show themselves, function keys their name.
QString ownLabel(LogicalKey key)
{
    QString label;
    // In these ranges a Qt key code equals the Latin-1 code of its character, so it converts
    // directly. The bounds leave out the space (0x20) and the no-break space (0xA0), which would
    // show as blank labels.
    if ((key.key > 0x20 && key.key < 0x7F) || (key.key > 0xA0 && key.key <= 0xFF))
        label = QString(QChar(char16_t(key.key)));
    else if (key.key >= Qt::Key_F1 && key.key <= Qt::Key_F35)
        label = QStringLiteral("F%1").arg(key.key - Qt::Key_F1 + 1);
    // Returns before the prefix is added, so that an unlabelled keypad key stays empty and
    // keyLabel can show "?" instead of a bare "Num+".
    if (label.isEmpty())
        return label;
    return key.keypad ? QStringLiteral("Num+") + label : label;
}

}  // namespace

QString valueName(NoteInputScheme value) { return enum_names::qNameOf(enum_names::kNoteInputScheme, value); }

QString debugText(NoteInputScheme value) { return enum_names::qDebugTextOf(enum_names::kNoteInputScheme, value); }

std::optional<NoteInputScheme> noteInputSchemeFromName(const QString& name)
{
    return enum_names::fromQName(enum_names::kNoteInputScheme, name);
}

const NoteInputKeymap& keymap(NoteInputScheme scheme)
{
    switch (scheme) {
    case NoteInputScheme::varnel: return kVarnel;
    case NoteInputScheme::museScore: return kMuseScore;
    case NoteInputScheme::dorico: return kDorico;
    }
    // Reached just for a value outside the three enumerators, for example one cast from a number.
    return kVarnel;
}

std::optional<LogicalKey> numpadForDigit(LogicalKey key)
{
    if (!isMainDigit(key))
        return std::nullopt;
    return LogicalKey::numpad(key.key);
}

// A direction of 0 counts as up. The tolerance keeps a value that is a rounding error away from a
// known one from stepping to that same value. A current value between two steps goes to its
// neighbour: 1.5 gives 1 downwards and 2 upwards.
double steppedNoteValue(int direction, double current)
{
    if (direction < 0) {
        for (auto it = kNoteValues.rbegin(); it != kNoteValues.rend(); ++it) {
            if (*it < current - kEps)
                return *it;
        }
        return kNoteValues.front();
    }
    for (double v : kNoteValues) {
        if (v > current + kEps)
            return v;
    }
    return kNoteValues.back();
}

QString keyLabel(LogicalKey key)
{
    if (!key.keypad) {
        switch (key.key) {
        case Qt::Key_Period: return QStringLiteral(".");
        case Qt::Key_Comma: return QStringLiteral(",");
        case Qt::Key_Semicolon: return QStringLiteral(";");
        case Qt::Key_X: return QStringLiteral("X");
        case Qt::Key_Y: return QStringLiteral("Y");
        default: break;
        }
    }
    const QString own = ownLabel(key);
    return own.isEmpty() ? QStringLiteral("?") : own;
}

QString noteKeyLabel(const NoteKey& key, const QString& commandPrefix)
{
    return (key.command ? commandPrefix : QString()) + keyLabel(key.key);
}
