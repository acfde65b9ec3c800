#include "userconfig.h"
#include "logsettings.h"

#include "filesystemutil.h"
#include "storenotice.h"
#include "timestamp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Contents
{
    UserConfig::State state = UserConfig::State::Missing;
    QByteArray text; // the file's bytes, when it was read
    QJsonObject object;
    QString problem; // why a damaged file cannot be used
};

// A file that failed to be kept aside is told once, not at every read.
QString g_toldInPlace;

QString configPath()
{
    return FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName);
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

Contents inspect(const QString& path)
{
    Contents c;
    int code = 0;
    using Outcome = FileSystemUtil::ReadOutcome;
    const Outcome outcome = FileSystemUtil::readRegularFile(path, FileSystemUtil::ConfigMaxBytes, &c.text, &code);
    if (outcome == Outcome::Missing)
        return c;
    c.state = UserConfig::State::Damaged;
    switch (outcome) {
    case Outcome::Unreadable:
        c.problem = UserConfig::tr("it cannot be read (%1)").arg(qt_error_string(code));
        return c;
    case Outcome::Folder:
        c.problem = UserConfig::tr("it is a folder, not a file");
        return c;
    case Outcome::NotRegular:
        c.problem = UserConfig::tr("it is not a regular file");
        return c;
    case Outcome::TooLarge:
        c.problem = UserConfig::tr("it is larger than %1 MiB").arg(FileSystemUtil::ConfigMaxBytes / (1024 * 1024));
        return c;
    case Outcome::Read:
    case Outcome::Missing:
        break;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(c.text, &error);
    if (error.error != QJsonParseError::NoError) {
        c.problem = UserConfig::tr("%1 at offset %2").arg(error.errorString()).arg(error.offset);
        return c;
    }
    if (!doc.isObject()) {
        c.problem = UserConfig::tr("it holds a JSON array, not an object, at offset 0");
        return c;
    }
    c.state = UserConfig::State::Read;
    c.object = doc.object();
    return c;
}

bool entryExists(const QString& path)
{
    struct stat st = {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// Renames the damaged entry to a name of its own beside it and tells the user.
// False when it could not be moved: it then stays where it is, untouched.
bool keepAside(const QString& path, const QString& problem, const char* operation)
{
    const QString base = path + QStringLiteral(".unreadable-") + TimeStamp::RawUTC();
    QString kept = base;
    for (int n = 2; entryExists(kept); ++n)
        kept = QStringLiteral("%1-%2").arg(base).arg(n);
    const QString shown = QDir::toNativeSeparators(path);
    // The entry itself moves, whatever it is: a link is not followed.
    if (::rename(encoded(path).constData(), encoded(kept).constData()) != 0) {
        const int why = errno;
        const QString key = path + QLatin1Char('\n') + problem;
        if (g_toldInPlace == key)
            return false;
        g_toldInPlace = key;
        qCCritical(lcSettings).noquote() << QString::fromLatin1(operation) + " cannot use " + shown + ": " + problem
                                                + "; it could not be kept aside either (" + qt_error_string(why)
                                                + "), so it is left unchanged and nothing is written to it";
        StoreNotice::showBox(QMessageBox::Warning, UserConfig::tr("Attention"),
                             UserConfig::tr("Your settings file %1 could not be read: %2.\n\nIt is left unchanged. "
                                            "This run uses the default settings, and settings you change now "
                                            "cannot be saved.")
                                 .arg(shown, problem));
        return false;
    }
    // A regular file may hold keys: group and others lose their rights to it,
    // the owner keeps its own. A folder keeps its rights (its files stay
    // reachable), and a link is never followed to change what it points at.
    struct stat st = {};
    if (::lstat(encoded(kept).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) {
        const mode_t mode = st.st_mode & 07700;
        int done = ::fchmodat(AT_FDCWD, encoded(kept).constData(), mode, AT_SYMLINK_NOFOLLOW);
        if (done != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
            done = ::chmod(encoded(kept).constData(), mode); // a regular file, as lstat said
        if (done != 0)
            qCWarning(lcSettings) << "UserConfig::keepAside cannot take the rights of others from" << kept;
    }
    const QString keptShown = QDir::toNativeSeparators(kept);
    qCCritical(lcSettings).noquote() << QString::fromLatin1(operation) + " cannot use " + shown + ": " + problem
                                            + "; kept it unchanged as " + keptShown + "; the defaults hold this run";
    StoreNotice::showBox(QMessageBox::Warning, UserConfig::tr("Attention"),
                         UserConfig::tr("Your settings file %1 could not be read: %2.\n\nIt was kept unchanged as %3. "
                                        "This run uses the default settings, and settings you change now are saved "
                                        "in a new %4.")
                             .arg(shown, problem, keptShown, FileSystemUtil::ConfigFileName));
    return true;
}

// ---- Changing values in the user's text

// Where one top-level member of the object lies in the text (byte offsets).
struct Member
{
    QString key;
    qsizetype start = 0;      // the key's opening quote
    qsizetype valueStart = 0; // the value's first byte
    qsizetype valueEnd = 0;   // one past the value's last byte
};

struct Layout
{
    qsizetype open = -1;  // the object's "{"
    qsizetype close = -1; // its "}"
    QList<Member> members;
};

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Walks text that the JSON parser took as an object: only the top level is
// looked at, values are stepped over whole.
class Scanner
{
public:
    explicit Scanner(const QByteArray& text)
        : m_text(text)
    {
    }

    bool scan(Layout* layout)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
        skipSpace();
        if (!at('{'))
            return false;
        layout->open = m_at++;
        skipSpace();
        if (at('}')) {
            layout->close = m_at;
            return true;
        }
        for (;;) {
            Member m;
            m.start = m_at;
            if (!string())
                return false;
            const QJsonArray key = QJsonDocument::fromJson("[" + m_text.mid(m.start, m_at - m.start) + "]").array();
            if (key.size() != 1 || !key.at(0).isString())
                return false;
            m.key = key.at(0).toString();
            skipSpace();
            if (!at(':'))
                return false;
            ++m_at;
            skipSpace();
            m.valueStart = m_at;
            if (!value())
                return false;
            m.valueEnd = m_at;
            layout->members.append(m);
            skipSpace();
            if (at(',')) {
                ++m_at;
                skipSpace();
                continue;
            }
            if (!at('}'))
                return false;
            layout->close = m_at;
            return true;
        }
    }

private:
    bool at(char ch) const { return m_at < m_text.size() && m_text.at(m_at) == ch; }

    void skipSpace()
    {
        while (m_at < m_text.size() && isSpace(m_text.at(m_at)))
            ++m_at;
    }

    bool string()
    {
        if (!at('"'))
            return false;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text.at(m_at) == '\\') {
                ++m_at;
            } else if (m_text.at(m_at) == '"') {
                ++m_at;
                return true;
            }
        }
        return false;
    }

    bool value()
    {
        if (at('"'))
            return string();
        if (at('{') || at('[')) {
            int depth = 0;
            while (m_at < m_text.size()) {
                const char ch = m_text.at(m_at);
                if (ch == '"') {
                    if (!string())
                        return false;
                    continue;
                }
                if (ch == '{' || ch == '[') {
                    ++depth;
                } else if ((ch == '}' || ch == ']') && --depth == 0) {
                    ++m_at;
                    return true;
                }
                ++m_at;
            }
            return false;
        }
        const qsizetype from = m_at;
        while (m_at < m_text.size() && !isSpace(m_text.at(m_at)) && !at(',') && !at('}') && !at(']'))
            ++m_at;
        return m_at > from;
    }

    const QByteArray& m_text;
    qsizetype m_at = 0;
};

// The text of a value as the indented format writes it, nested lines
// indented by `indent` more.
QByteArray valueText(const QJsonValue& value, const QByteArray& indent)
{
    if (value.isObject() || value.isArray()) {
        QByteArray text = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented)
                                           : QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
        if (text.endsWith('\n'))
            text.chop(1);
        return text.replace("\n", "\n" + indent);
    }
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The blanks that begin the line of the byte at `at`; empty when something
// else stands before it on that line.
QByteArray indentBefore(const QByteArray& text, qsizetype at)
{
    qsizetype from = at;
    while (from > 0 && (text.at(from - 1) == ' ' || text.at(from - 1) == '\t'))
        --from;
    if (from > 0 && text.at(from - 1) != '\n')
        return QByteArray();
    return text.mid(from, at - from);
}

// The text with config's values in place of the file's (current); the
// members it leaves alone keep their bytes. Empty when the text cannot be
// taken apart.
QByteArray edited(const QByteArray& text, const QJsonObject& current, const QJsonObject& config)
{
    Layout layout;
    if (!Scanner(text).scan(&layout))
        return QByteArray();
    const QList<Member>& members = layout.members;
    const qsizetype n = members.size();
    const QByteArray gap = text.mid(layout.open + 1, (n ? members.first().start : layout.close) - layout.open - 1);
    const auto separatorAfter = [&](qsizetype i) {
        return text.mid(members.at(i).valueEnd, members.at(i + 1).start - members.at(i).valueEnd);
    };

    // The members kept, each with what followed it in the file (empty after
    // the last one), then the new keys.
    QList<QPair<QByteArray, QByteArray>> parts;
    for (qsizetype i = 0; i < n; ++i) {
        const Member& m = members.at(i);
        if (!config.contains(m.key))
            continue;
        QByteArray part = text.mid(m.start, m.valueEnd - m.start);
        // Every copy of a repeated key gets the new value: no reader finds the old one.
        if (config.value(m.key) != current.value(m.key))
            part =
                text.mid(m.start, m.valueStart - m.start) + valueText(config.value(m.key), indentBefore(text, m.start));
        parts.append({part, i + 1 < n ? separatorAfter(i) : QByteArray()});
    }
    QByteArray indent = n ? indentBefore(text, members.last().start) : QByteArray("    ");
    QByteArray separator = n >= 2               ? separatorAfter(n - 2)
                           : gap.contains('\n') ? "," + gap
                           : n                  ? QByteArray(", ")
                                                : ",\n" + indent;
    for (auto it = config.constBegin(); it != config.constEnd(); ++it) {
        if (current.contains(it.key()))
            continue;
        parts.append({valueText(it.key(), indent) + ": " + valueText(it.value(), indent), QByteArray()});
    }

    QByteArray out = text.left(layout.open + 1);
    if (parts.isEmpty()) {
        out += n ? text.mid(members.last().valueEnd, layout.close - members.last().valueEnd) : gap;
    } else {
        const bool fresh = n == 0;
        out += fresh ? "\n" + indent : gap;
        for (qsizetype j = 0; j < parts.size(); ++j) {
            out += parts.at(j).first;
            if (j + 1 < parts.size())
                out += parts.at(j).second.isEmpty() ? separator : parts.at(j).second;
        }
        out += fresh ? QByteArray("\n") : text.mid(members.last().valueEnd, layout.close - members.last().valueEnd);
    }
    out += text.mid(layout.close);
    return out;
}
} // namespace

QJsonObject UserConfig::read(State* state)
{
    const QString path = configPath();
    const Contents c = inspect(path);
    if (c.state == State::Damaged)
        keepAside(path, c.problem, "UserConfig::read");
    if (state)
        *state = c.state;
    return c.object;
}

bool UserConfig::write(const QJsonObject& config)
{
    const QString path = configPath();
    // A writer that read the file before it was damaged must not replace it.
    Contents c = inspect(path);
    if (c.state == State::Damaged) {
        if (!keepAside(path, c.problem, "UserConfig::write")) {
            qCWarning(lcSettings) << "UserConfig::write did not replace the unreadable" << path;
            return false;
        }
        c = Contents();
    }
    if (c.object == config && (c.state == State::Read || config.isEmpty()))
        return true;

    QByteArray text;
    if (c.state == State::Read) {
        text = edited(c.text, c.object, config);
        // What reads back must be what was asked for, or the file stays.
        if (text.isEmpty() || QJsonDocument::fromJson(text).object() != config) {
            qCCritical(lcSettings) << "UserConfig::write cannot place the changed values in" << path
                                   << "; it is left unchanged";
            return false;
        }
    } else {
        text = QJsonDocument(config).toJson(QJsonDocument::Indented);
    }
    if (!FileSystemUtil::writeWhole(path, text)) {
        qCWarning(lcSettings) << "UserConfig::write cannot write" << path;
        return false;
    }
    return true;
}
