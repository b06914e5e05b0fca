#pragma once

// Small songs for the song-form tests, written as one token per bar separated by blanks.
// A token is "." for a plain bar, or marks joined by "+":
//   |:     leading repeat              :|  repeat end (":|3": repeat count 3)   :|:  repeat end and start
//   ||     double barline              |]  final barline   |  thin final barline
//   rs     end barline repeatStart     S segno   C coda   F fine   H hidden   brk  line break after
//   DC DCF DCC DS DSF DSC TC           the jumps (F: al Fine, C: al Coda; TC: To Coda)
//   M4     multi-bar rest head of 4    L=Intro  section label       ts3/4  time-signature change
//   c=Am7  a chord at beat 0           n       a note (pitch 60)
//   ^0.125 that chord sounds early, by that part of 4 beats (its pre-extension; after c=…)
// formSong("|: . :|3 DC") is four bars with a three-pass repeat of bars 0 and 1 and a D.C. at the end.
// endingsInWords says what a song's barlines and volta endings are, for checks of its form.

#include "model/bar.h"
#include "model/song.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace song_form_test {

inline Bar formBar(const QString& token)
{
    Bar bar;
    if (token == QLatin1String(".")) {
        return bar;
    }
    for (const QString& mark : token.split(QLatin1Char('+'))) {
        if (mark == QLatin1String("|:")) {
            bar.leadingRepeat = true;
        } else if (mark == QLatin1String(":|:")) {
            bar.endBarline = Barline::repeatBoth;
        } else if (mark.startsWith(QLatin1String(":|"))) {
            bar.endBarline = Barline::repeatEnd;
            if (mark.size() > 2) {
                bar.repeatCount = mark.mid(2).toInt();
            }
        } else if (mark == QLatin1String("||")) {
            bar.endBarline = Barline::doubleBarline;
        } else if (mark == QLatin1String("|]")) {
            bar.endBarline = Barline::finalDouble;
        } else if (mark == QLatin1String("|")) {
            bar.endBarline = Barline::finalThin;
        } else if (mark == QLatin1String("rs")) {
            bar.endBarline = Barline::repeatStart;
        } else if (mark == QLatin1String("S")) {
            bar.segnoMarker = true;
        } else if (mark == QLatin1String("C")) {
            bar.codaMarker = true;
        } else if (mark == QLatin1String("F")) {
            bar.fineMarker = true;
        } else if (mark == QLatin1String("H")) {
            bar.hidden = true;
        } else if (mark == QLatin1String("brk")) {
            bar.breakAfter = true;
        } else if (mark == QLatin1String("DC")) {
            bar.jumpInstruction = JumpInstruction::dc;
        } else if (mark == QLatin1String("DCF")) {
            bar.jumpInstruction = JumpInstruction::dcAlFine;
        } else if (mark == QLatin1String("DCC")) {
            bar.jumpInstruction = JumpInstruction::dcAlCoda;
        } else if (mark == QLatin1String("DS")) {
            bar.jumpInstruction = JumpInstruction::ds;
        } else if (mark == QLatin1String("DSF")) {
            bar.jumpInstruction = JumpInstruction::dsAlFine;
        } else if (mark == QLatin1String("DSC")) {
            bar.jumpInstruction = JumpInstruction::dsAlCoda;
        } else if (mark == QLatin1String("TC")) {
            bar.jumpInstruction = JumpInstruction::toCoda;
        } else if (mark.startsWith(QLatin1Char('M'))) {
            bar.multiRestCount = mark.mid(1).toInt();
        } else if (mark.startsWith(QLatin1String("L="))) {
            bar.sectionLabel = mark.mid(2);
        } else if (mark.startsWith(QLatin1String("ts"))) {
            const QStringList parts = mark.mid(2).split(QLatin1Char('/'));
            bar.timeSigNum = parts.value(0).toInt();
            bar.timeSigDen = parts.value(1).toInt();
        } else if (mark.startsWith(QLatin1String("c="))) {
            bar.chordBars.push_back(ChordBar{.startBeat = 0.0, .lengthBeats = 4.0, .chord = mark.mid(2)});
        } else if (mark.startsWith(QLatin1Char('^')) && !bar.chordBars.empty()) {
            bar.chordBars.front().preExtension = mark.mid(1).toDouble();
        } else if (mark == QLatin1String("n")) {
            bar.notes.push_back(Note{.startBeat = 0.0, .lengthBeats = 1.0, .pitchMidi = 60});
        } else {
            throw std::invalid_argument("unknown bar mark: " + mark.toStdString());
        }
    }
    return bar;
}

inline std::vector<BarPtr> formBars(const char* tokens)
{
    std::vector<BarPtr> bars;
    for (const QString& token : QString::fromUtf8(tokens).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bars.push_back(std::make_shared<const Bar>(formBar(token)));
    }
    return bars;
}

inline Song formSong(const char* tokens, std::vector<VoltaPair> voltas = {})
{
    Song song;
    song.bars = formBars(tokens);
    song.voltaPairs = std::move(voltas);
    return song;
}

// An ending of bars first … last on the given passes.
inline VoltaEnding ending(int first, int last, std::vector<int> passes = {})
{
    return VoltaEnding{first, last, std::nullopt, std::nullopt, std::move(passes)};
}

inline VoltaPair pairOf(std::vector<VoltaEnding> endings)
{
    return VoltaPair(std::move(endings));
}

// The marks of the form a bar carries, in words: "segno", "coda", "fine" and its jump ("dcAlFine").
inline QStringList marksOf(const Bar& b)
{
    QStringList marks;
    if (b.segnoMarker)
        marks << QStringLiteral("segno");
    if (b.codaMarker)
        marks << QStringLiteral("coda");
    if (b.fineMarker)
        marks << QStringLiteral("fine");
    if (b.jumpInstruction)
        marks << valueName(*b.jumpInstruction);
    return marks;
}

// The barlines other than the plain one, a repeat end with its count of passes, and every group of
// endings with their bars (a second segment after a +) and passes.
inline QString endingsInWords(const Song& s)
{
    QStringList parts;
    for (size_t i = 0; i < s.bars.size(); ++i) {
        const Bar& b = *s.bars[i];
        if (b.leadingRepeat)
            parts << QStringLiteral("%1 |:").arg(i);
        if (b.endBarline == Barline::normal)
            continue;
        QString end = QStringLiteral("%1 %2").arg(i).arg(valueName(b.endBarline));
        if (b.endBarline == Barline::repeatEnd || b.endBarline == Barline::repeatBoth)
            end += QStringLiteral("×%1").arg(b.repeatCount);
        parts << end;
    }
    for (const VoltaPair& pair : s.voltaPairs) {
        QStringList endings;
        for (const VoltaEnding& e : pair.endings) {
            QString bars = QStringLiteral("%1-%2").arg(e.firstBar).arg(e.lastBar);
            if (e.firstBar2 || e.lastBar2)
                bars += QStringLiteral("+%1-%2").arg(e.firstBar2.value_or(-1)).arg(e.lastBar2.value_or(-1));
            QStringList passes;
            for (int n : e.passes)
                passes << QString::number(n);
            endings << QStringLiteral("%1 [%2]").arg(bars, passes.join(u','));
        }
        parts << QStringLiteral("group ") + endings.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

}  // namespace song_form_test
