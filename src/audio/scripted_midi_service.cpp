/*
 * Reads a timed MIDI script from a file and plays it as if a keyboard were attached. The
 * constructor parses the whole file once; a refused script leaves the service without a device.
 * connectDevice sets the due time of the next packet and starts a timer, and sendDue hands out
 * what is due and sets the following timer. The position in the script, its due time and the flags
 * for present, connected, running and resuming are shared by these steps. Receivers may call back
 * into the service from their callbacks, so sendDue checks that state again after each packet.
 */
#include "audio/scripted_midi_service.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <utility>

namespace {

const char* const kScriptDeviceId = "midi-script";

void scriptLog(const QString& text) { qDebug().noquote() << QStringLiteral("[MIDI] ") + text; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Splits at spaces and tabs; a line has no other separators.
QList<QByteArray> scriptTokens(const QByteArray& line)
{
    // Runs of separators give no empty tokens: "+250  90" yields "+250" and "90".
    QList<QByteArray> tokens;
    QByteArray token;
    for (const char c : line) {
        if (c == ' ' || c == '\t') {
            if (!token.isEmpty())
                tokens << std::exchange(token, QByteArray());
        } else {
            token += c;
        }
    }
    if (!token.isEmpty())
        tokens << token;
    return tokens;
}

// The text of a token for a log line, cut short so that a long one does not flood the log.
QString shownToken(const QByteArray& token)
{
    // The cut counts bytes, so it may split a UTF-8 character, which then shows as a replacement
    // character.
    const QString text = QString::fromUtf8(token.left(16));
    return token.size() > 16 ? text + QStringLiteral("…") : text;
}

}  // namespace

MidiScript parseMidiScript(const QByteArray& text)
{
    MidiScript script;
    if (text.size() > MidiScriptLimits::maxFileBytes) {
        script.error = QStringLiteral("größer als %1 Bytes").arg(MidiScriptLimits::maxFileBytes);
        return script;
    }
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() > MidiScriptLimits::maxLines) {
        script.error = QStringLiteral("mehr als %1 Zeilen").arg(MidiScriptLimits::maxLines);
        return script;
    }
    // Drops the packets read so far, so a script with an error is never returned half filled.
    const auto fail = [&script](int lineNumber, const QString& why) {
        script.packets.clear();
        script.error = QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(why);
        return script;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QByteArray line = lines[i];
        // Files with CRLF line ends keep the '\r' after the split; left in place, it would make
        // the last token "64\r", which is no byte.
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> tokens = scriptTokens(line);
        // The test is on the first token, so an indented '#' line is skipped too; a '#' further
        // along a line is not a comment and fails as a byte.
        if (tokens.isEmpty() || tokens.front().startsWith('#'))
            continue;

        const QByteArray& wait = tokens.front();
        const QByteArray digits = wait.mid(1);
        // At most five digits, so the number cannot overflow before the limit is checked.
        const bool wellFormed = wait.startsWith('+') && !digits.isEmpty() && digits.size() <= 5 &&
                                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!wellFormed)
            return fail(lineNumber,
                        QStringLiteral("„%1“ ist keine Wartezeit (+Millisekunden)").arg(shownToken(wait)));
        // Five digits reach at most 99999, which fits an int; "+60000" is the longest wait that
        // passes the next check.
        const std::chrono::milliseconds delay{digits.toInt()};
        if (delay > MidiScriptLimits::maxDelay)
            return fail(lineNumber, QStringLiteral("Wartezeit über %1 ms").arg(MidiScriptLimits::maxDelay.count()));

        if (tokens.size() < 2)
            return fail(lineNumber, QStringLiteral("keine Bytes"));
        // Only a word standing alone after the wait counts as a step: "+5 plug 90" goes on to the
        // byte check and fails at "plug".
        if (tokens.size() == 2 && (tokens[1] == "unplug" || tokens[1] == "plug")) {
            script.packets.push_back(MidiScriptPacket{
                delay, {}, tokens[1] == "unplug" ? MidiScriptStep::unplug : MidiScriptStep::plug});
            continue;
        }
        if (tokens.size() - 1 > MidiScriptLimits::maxPacketBytes)
            return fail(lineNumber, QStringLiteral("mehr als %1 Bytes").arg(MidiScriptLimits::maxPacketBytes));
        QByteArray bytes;
        for (qsizetype t = 1; t < tokens.size(); ++t) {
            const QByteArray& token = tokens[t];
            // fromHex skips characters that are not hex digits, so each token is checked first;
            // "3C" then adds exactly one byte, 60.
            if (token.size() != 2 || !isHexDigit(token[0]) || !isHexDigit(token[1]))
                return fail(lineNumber,
                            QStringLiteral("„%1“ ist kein Byte (zwei Hexziffern)").arg(shownToken(token)));
            bytes += QByteArray::fromHex(token);
        }
        script.packets.push_back(MidiScriptPacket{delay, bytes});
    }
    // A text of blank lines and comments gets this far without an error, but has nothing to play.
    if (script.packets.empty())
        script.error = QStringLiteral("keine Pakete");
    return script;
}

ScriptedMidiService::ScriptedMidiService(Scheduler& scheduler, const QString& scriptPath) : scheduler_(scheduler)
{
    const QString fileName = QFileInfo(scriptPath).fileName();
    const auto refuse = [&scriptPath](const QString& why) {
        scriptLog(QStringLiteral("test script %1 not used: %2").arg(scriptPath, why));
    };
    QFile file(scriptPath);
    // The isFile test turns away directories and missing paths before the open.
    if (!QFileInfo(scriptPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("not readable"));
        return;
    }
    // One byte more than allowed, so that a file too large is told apart without reading it all.
    const MidiScript script = parseMidiScript(file.read(MidiScriptLimits::maxFileBytes + 1));
    if (!script.ok()) {
        refuse(script.error);
        return;
    }
    packets_ = script.packets;
    deviceName_ = QStringLiteral("Test sender (%1)").arg(fileName);
    usable_ = true;
    scriptLog(QStringLiteral("test script %1: %2 packets").arg(scriptPath).arg(packets_.size()));
}

ScriptedMidiService::~ScriptedMidiService() { shutdown(); }

QString ScriptedMidiService::deviceId() { return QString::fromLatin1(kScriptDeviceId); }

std::optional<std::vector<MidiServiceDevice>> ScriptedMidiService::devices()
{
    // Without a usable script, or while unplugged, the list is empty but still a valid answer, not
    // nullopt.
    if (!usable_ || !present_)
        return std::vector<MidiServiceDevice>{};
    return std::vector<MidiServiceDevice>{MidiServiceDevice{
        .id = deviceId(), .name = deviceName_, .type = QStringLiteral("script"), .connected = connected_}};
}

std::optional<MidiServiceError> ScriptedMidiService::connectDevice(const QString& id)
{
    if (!usable_ || !present_ || id != deviceId())
        return MidiServiceError{QStringLiteral("device not found: %1").arg(id)};
    if (connected_)
        return MidiServiceError{QStringLiteral("already connected")};
    connected_ = true;
    // The resume flag holds for one connect: after a plug, next_ stays at the packet behind it;
    // any other connect starts at the top.
    if (!std::exchange(resume_, false))
        next_ = 0;
    // A script that ends with a plug has nothing left: the device counts as connected, but no
    // timer is set.
    if (next_ >= packets_.size())
        return std::nullopt;
    running_ = true;
    // The first wait counts from this connect, also after a plug: connected at 1000 ms with
    // "+250", the packet is due at 1250 ms.
    nextDue_ = scheduler_.now() + packets_[next_].delay;
    scheduleNext();
    return std::nullopt;
}

void ScriptedMidiService::disconnectDevice(const QString& id)
{
    if (id == deviceId())
        stop();
}

// Final: usable_ is not set again after the constructor, so later connects are refused and the
// list stays empty.
void ScriptedMidiService::shutdown()
{
    stop();
    usable_ = false;
}

// Leaves next_ alone; with resume_ cleared, the next connect sets it to 0. The timer's callback
// captures this, so it is cancelled here, also on the way through the destructor.
void ScriptedMidiService::stop()
{
    connected_ = false;
    running_ = false;
    resume_ = false;
    timer_.cancel();
}

void ScriptedMidiService::scheduleNext()
{
    // Due times count from the connect, so the waits of the timers do not add up along the script.
    const Scheduler::Duration wait = std::max(Scheduler::Duration(0), nextDue_ - scheduler_.now());
    timer_ = scheduler_.after(wait, [this] { sendDue(); });
}

// Sends every packet that is due by now, not just one: with "+100" and "+50" after a connect at
// 1000 ms, a timer firing at 1200 ms delivers both, stamped 1100 and 1150.
void ScriptedMidiService::sendDue()
{
    // Gives up the handle of the timer that has just fired, so that an active timer further down
    // means a receiver's connectDevice has set a new one.
    timer_.release();
    while (running_ && next_ < packets_.size() && nextDue_ <= scheduler_.now()) {
        const MidiScriptPacket packet = packets_[next_];
        // A keyboard's packet comes in when it is played, however late the timer fires.
        const Scheduler::Duration due = nextDue_;
        // Moves on before the callback runs: a reconnect inside it may set next_ to 0, and a later
        // increment would skip the first packet.
        ++next_;
        if (next_ < packets_.size())
            nextDue_ += packets_[next_].delay;
        // The receiver may disconnect or reconnect the device; either stops this run of the script.
        const std::size_t sent = next_;
        switch (packet.step) {
        case MidiScriptStep::send:
            if (connected_ && onPacket)
                onPacket(packet.bytes, due);
            break;
        // running_ stays true, so the due times go on and later sends are passed over until a
        // plug.
        case MidiScriptStep::unplug:
            present_ = false;
            connected_ = false;
            if (onDevicesChanged)
                onDevicesChanged();
            break;
        // Stops the script's time here; present_ and resume_ are set before the callback, so the
        // receiver can connect at once from inside it.
        case MidiScriptStep::plug:
            present_ = true;
            running_ = false;
            resume_ = true;
            if (onDevicesChanged)
                onDevicesChanged();
            break;
        }
        // Three signs that this run is over: a disconnect clears running_, a reconnect from the
        // top changes next_, and a reconnect after a plug leaves both as they were but has set a
        // timer. Going on would then give the script a second timer.
        if (!running_ || next_ != sent || timer_.active())
            return;
    }
    if (running_ && next_ < packets_.size())
        scheduleNext();
}
