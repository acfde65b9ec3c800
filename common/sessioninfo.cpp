/*
 * Collects who runs the session and under which case and acquisition ids. The constructor starts
 * from the default ids and, when isKasm is set, replaces them with values from a JSON file in the
 * temporary folder. readFromSession then lays environment variables over whatever is there,
 * touching only those that are present. Ids from either source must pass isValidId before they are
 * stored, while other texts are taken as they come. The token is kept out of the log on both
 * paths.
 */
#include "sessioninfo.h"
#include "propertysetter.h"
#include "logcommon.h"

#include "filesystemutil.h"
#include "hash.h"
#include "systemvars.h"
#include "timestamp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SessionInfo::defaultCaseId = QStringLiteral("C-20221029-152129692UTC");
const QString SessionInfo::defaultAcquisitionId = QStringLiteral("A-20221029-152129692UTC");

namespace {
const QString CasePrefix = QStringLiteral("C-");
const QString AcquisitionPrefix = QStringLiteral("A-");
} // namespace

SessionInfo::SessionInfo(QString version, QString releaseDate, QObject* parent)
    : QObject(parent)
    , m_version(std::move(version))
    , m_releaseDate(std::move(releaseDate))
    , m_caseId(defaultCaseId)
    , m_acquisitionId(defaultAcquisitionId)
    , m_sessionStart(TimeStamp::RawUTC())
{
    // Comes after the defaults above, so the file's values win. Signals sent by the setters in
    // here reach nobody, as nothing can be connected yet.
    if (isKasm())
        readFromKasm();
}

bool SessionInfo::isValidId(const QString& id, const QString& prefix)
{
    // An empty prefix is refused because every text starts with it, which would leave the kind of
    // id unchecked.
    if (prefix.isEmpty() || !id.startsWith(prefix) || !id.endsWith(QLatin1String("UTC")))
        return false;
    // For C-20221029-152129692UTC, 23 characters long, this takes 23 - 2 - 3 = 18 characters from
    // position 2: 20221029-152129692, which is eight digits, a dash and nine digits.
    const QString raw = id.mid(prefix.size(), id.size() - prefix.size() - 3);
    static const QRegularExpression form(QStringLiteral("^\\d{8}-\\d{9}$"));
    // The pattern counts digits only: 20221399-152129692 fits it, so whether the digits name a
    // real time is left to TimeStamp.
    return form.match(raw).hasMatch() && TimeStamp::FromRawUTC(raw).isValid();
}

bool SessionInfo::isKasm() const
{
    return SystemVars::GetInstance()->isKasm;
}

bool SessionInfo::isKasmDev() const
{
    return SystemVars::GetInstance()->isKasmDev;
}

ZARVO_PROPERTY_SETTER(SessionInfo, QString, setUserName, m_userName, userNameChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setUserSurname, m_userSurname, userSurnameChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setUserEmail, m_userEmail, userEmailChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setEvidenceId, m_evidenceId, evidenceIdChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setCaseId, m_caseId, caseIdChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setAcquisitionId, m_acquisitionId, acquisitionIdChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setAcquisitionName, m_acquisitionName, acquisitionNameChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setAcquisitionComment, m_acquisitionComment, acquisitionCommentChanged)
ZARVO_PROPERTY_SETTER(SessionInfo, QString, setSessionEnd, m_sessionEnd, sessionEndChanged)

void SessionInfo::setToken(const QString& value)
{
    // Changes without a signal, so whoever took the earlier token is not told.
    if (m_token != value)
        m_token = value;
}

void SessionInfo::setTelemetrySessionId(const QString& value)
{
    if (m_telemetrySessionId != value)
        m_telemetrySessionId = value;
}

void SessionInfo::setEvidenceType(Enums::EvidenceType value)
{
    if (m_evidenceType != value)
        m_evidenceType = value;
}

QString SessionInfo::userEmailForFile() const
{
    // The address itself is not in the result. After readFromKasm, which sets a fixed address, the
    // result is the same for all such sessions until another address is set.
    return Hash::crc(m_userEmail);
}

QJsonObject SessionInfo::getKasmConfig() const
{
    // The file lies in the shared temporary folder: only a plain file of the
    // user's own that no one else may read or write is believed. It is
    // checked on the opened file itself, never through a link.
    const QString path = QDir::tempPath() + QStringLiteral("/nl");
    // O_NOFOLLOW makes the open fail when nl itself is a link, O_NONBLOCK keeps it from hanging on
    // a pipe without a writer, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        qCWarning(lcCommon).noquote() << "SessionInfo::getKasmConfig cannot open " + path + ": "
                                             + QString::fromLocal8Bit(strerror(errno));
        return QJsonObject();
    }
    struct stat st
    {};
    // The first test that fails gives the reason, and st is looked at only once fstat has filled
    // it. Mode 0600 passes; 0640 is refused, as the group read bit lies in S_IRWXG.
    QString refusal;
    if (::fstat(fd, &st) != 0)
        refusal = QStringLiteral("cannot be examined");
    else if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("is not a plain file");
    else if (st.st_uid != ::geteuid())
        refusal = QStringLiteral("belongs to another user");
    else if (st.st_mode & (S_IRWXG | S_IRWXO))
        refusal = QStringLiteral("may be read or written by others");
    if (!refusal.isEmpty()) {
        ::close(fd);
        qCWarning(lcCommon).noquote() << "SessionInfo::getKasmConfig refused " + path + ": it " + refusal;
        return QJsonObject();
    }
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor once the open succeeds; on failure it
    // is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QJsonObject();
    }
    // Broken JSON, or a document that is not an object, gives an empty object, just as a refused
    // file does, so the caller cannot tell these cases apart.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void SessionInfo::readFromKasm()
{
    const QJsonObject config = getKasmConfig();
    QJsonObject shown = config;
    // Removed from the copy that is logged only; config keeps the token for setToken below.
    shown.remove(QStringLiteral("token"));
    qCDebug(lcCommon).noquote() << "readFromKasm" << QJsonDocument(shown).toJson(QJsonDocument::Compact);

    // A missing key or a value that is not a string gives an empty text, so an unreadable file
    // empties the comment, names and token rather than leaving them.
    auto text = [&config](const char* key) { return config.value(QLatin1String(key)).toString(); };
    // The id will name a folder of the evidence store: only the id form is taken.
    const QString acquisition = text("acquisitionId");
    if (isValidId(acquisition, AcquisitionPrefix))
        setAcquisitionId(acquisition);
    else {
        qCWarning(lcCommon) << "SessionInfo::readFromKasm refused an acquisition id that is not in the id form";
        // The default id is cleared too, unlike in readFromSession, where a refused id leaves the
        // earlier one standing.
        setAcquisitionId(QString());
    }
    setAcquisitionComment(text("comment"));
    setAcquisitionName(text("acquisitionName"));
    setUserName(text("investigator"));
    // A fixed text that does not pass through isValidId, so a reader of caseId must not count on
    // the id form here.
    setCaseId(QStringLiteral("Norvalin Cloud"));
    setToken(text("token"));
    setUserEmail(QStringLiteral("Norvalin_Cloud_Edition"));
}

void SessionInfo::readFromSession()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const SystemVars::KeysStruct& keys = SystemVars::GetInstance()->keys;

    // Names only: values may hold secrets (a proxy address with its
    // password, the token).
    QStringList shown = env.keys();
    shown.sort();
    qCDebug(lcCommon) << "ReadFromSession" << shown;

    if (env.contains(keys.isReview)) {
        // Only the exact text 1 turns this on; any other value, even true or an empty one, turns
        // it off. Without the variable the flag stays as it was.
        m_acquisitionReview = env.value(keys.isReview) == QLatin1String("1");
        qCDebug(lcCommon).noquote() << "Readed " + keys.isReview << m_acquisitionReview;
    }

    auto applyId = [&](const QString& name, const QString& prefix, void (SessionInfo::*setter)(const QString&),
                       QString (SessionInfo::*getter)() const) {
        if (!env.contains(name))
            return;
        // A refused value leaves the id that was set before, and the debug line shows the id now
        // in force, not the refused text.
        const QString value = env.value(name);
        if (isValidId(value, prefix))
            (this->*setter)(value);
        else
            qCWarning(lcCommon).noquote()
                << "SessionInfo::readFromSession refused" << name << "that is not in the id form";
        qCDebug(lcCommon).noquote() << "Readed " + name << (this->*getter)();
    };
    // A variable that is set but empty still counts as present and overwrites the earlier text
    // with an empty one.
    auto applyText = [&](const QString& name, void (SessionInfo::*setter)(const QString&),
                         QString (SessionInfo::*getter)() const) {
        if (!env.contains(name))
            return;
        (this->*setter)(env.value(name));
        qCDebug(lcCommon).noquote() << "Readed " + name << (this->*getter)();
    };

    // Each id is tied to its own prefix: an acquisition id given as the case id starts with A- and
    // is refused.
    applyId(keys.caseId, CasePrefix, &SessionInfo::setCaseId, &SessionInfo::caseId);
    applyId(keys.acqId, AcquisitionPrefix, &SessionInfo::setAcquisitionId, &SessionInfo::acquisitionId);
    applyText(keys.userName, &SessionInfo::setUserName, &SessionInfo::userName);
    applyText(keys.userSurname, &SessionInfo::setUserSurname, &SessionInfo::userSurname);
    applyText(keys.userEmail, &SessionInfo::setUserEmail, &SessionInfo::userEmail);
    // Set directly instead of through applyText, which would write the value to the log.
    if (env.contains(keys.token))
        setToken(env.value(keys.token));
    if (env.contains(keys.telemetrySessionId))
        setTelemetrySessionId(env.value(keys.telemetrySessionId));
}
