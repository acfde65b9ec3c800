/*
 * Keeps the identity and id values of a run as plain members and offers most of them as Qt
 * properties, so QML can bind to them. The writable ones pair a setter with a change signal;
 * version, release date, session start and the platform flags are CONSTANT and announce no change.
 * The token, telemetry id, evidence type and review flag are reachable from C++ only.
 */
#pragma once
// Who works on what during one run: investigator, case, acquisition and
// evidence ids, session start and end. Fills itself from the hosted-session
// file or, on the browser side, from the MOVAN_ environment.
#include "enums.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class SessionInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userSurname READ userSurname WRITE setUserSurname NOTIFY userSurnameChanged)
    Q_PROPERTY(QString userEmail READ userEmail WRITE setUserEmail NOTIFY userEmailChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString releaseDate READ releaseDate CONSTANT)
    Q_PROPERTY(bool isWin READ isWin CONSTANT)
    Q_PROPERTY(QString evidenceId READ evidenceId WRITE setEvidenceId NOTIFY evidenceIdChanged)
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(QString acquisitionId READ acquisitionId WRITE setAcquisitionId NOTIFY acquisitionIdChanged)
    Q_PROPERTY(QString acquisitionName READ acquisitionName WRITE setAcquisitionName NOTIFY acquisitionNameChanged)
    Q_PROPERTY(
        QString acquisitionComment READ acquisitionComment WRITE setAcquisitionComment NOTIFY acquisitionCommentChanged)
    Q_PROPERTY(QString sessionStart READ sessionStart CONSTANT)
    Q_PROPERTY(bool isKasm READ isKasm CONSTANT)
    Q_PROPERTY(bool isKasmDev READ isKasmDev CONSTANT)
    Q_PROPERTY(QString sessionEnd READ sessionEnd WRITE setSessionEnd NOTIFY sessionEndChanged)

public:
    static const QString defaultCaseId;        // "C-20221029-152129692UTC"
    static const QString defaultAcquisitionId; // "A-20221029-152129692UTC"

    // No setter exists for version and releaseDate, so they have to be given here. A parent, when
    // passed, owns and deletes the object in the usual QObject way.
    SessionInfo(QString version, QString releaseDate, QObject* parent = nullptr);

    // True when id is prefix + raw UTC stamp + "UTC" ("C-20230702-101500123UTC").
    // Ids from outside are checked with it before they can name a folder.
    static bool isValidId(const QString& id, const QString& prefix);

    QString userName() const { return m_userName; }
    QString userSurname() const { return m_userSurname; }
    QString userEmail() const { return m_userEmail; }
    QString version() const { return m_version; }
    QString releaseDate() const { return m_releaseDate; }
    // A fixed answer on every platform: QML that branches on isWin takes the false side.
    bool isWin() const { return false; }
    QString evidenceId() const { return m_evidenceId; }
    QString caseId() const { return m_caseId; }
    QString acquisitionId() const { return m_acquisitionId; }
    QString acquisitionName() const { return m_acquisitionName; }
    QString acquisitionComment() const { return m_acquisitionComment; }
    // Being CONSTANT, it triggers no new evaluation of a binding that has already read it, so
    // m_sessionStart needs its final value before QML first asks.
    QString sessionStart() const { return m_sessionStart; }
    bool isKasm() const;
    bool isKasmDev() const;
    QString sessionEnd() const { return m_sessionEnd; }

    // Each setter of this group has a matching NOTIFY signal below. Code inside the class that
    // changes such a member without emitting its signal leaves QML bindings on the old value.
    void setUserName(const QString& value);
    void setUserSurname(const QString& value);
    void setUserEmail(const QString& value);
    void setEvidenceId(const QString& value);
    void setCaseId(const QString& value);
    void setAcquisitionId(const QString& value);
    void setAcquisitionName(const QString& value);
    void setAcquisitionComment(const QString& value);
    void setSessionEnd(const QString& value);

    // From here to isAcquisitionReview there is no property and no signal: code that needs a new
    // value has to ask again.
    QString token() const { return m_token; }
    void setToken(const QString& value);
    QString telemetrySessionId() const { return m_telemetrySessionId; }
    void setTelemetrySessionId(const QString& value);
    Enums::EvidenceType evidenceType() const { return m_evidenceType; }
    void setEvidenceType(Enums::EvidenceType value);
    bool isAcquisitionReview() const { return m_acquisitionReview; }

    QString userEmailForFile() const;
    QJsonObject getKasmConfig() const;
    void readFromKasm();
    void readFromSession();

signals:
    // The change signals carry no value. A receiver reads it through the getter, so the member
    // must be stored before the signal goes out. ipAcquired differs and brings its outcome along.
    void sessionEndChanged();
    void caseIdChanged();
    void acquisitionIdChanged();
    void acquisitionNameChanged();
    void acquisitionCommentChanged();
    void ipChanged();
    void countryChanged();
    void userNameChanged();
    void userSurnameChanged();
    void ipAcquired(bool success);
    void evidenceIdChanged();
    void userEmailChanged();

private:
    QString m_telemetrySessionId;
    QString m_evidenceId;
    QString m_version;
    QString m_token;
    QString m_releaseDate;
    QString m_userName;
    QString m_userSurname;
    QString m_userEmail;
    QString m_caseId;
    QString m_acquisitionId;
    QString m_acquisitionName;
    QString m_acquisitionComment;
    QString m_sessionStart;
    QString m_sessionEnd;
    // The enum and the bool need a start value here: unlike the QString members they would
    // otherwise be indeterminate until first written.
    Enums::EvidenceType m_evidenceType = Enums::EvidenceType::Unknown;
    bool m_acquisitionReview = false;
};
