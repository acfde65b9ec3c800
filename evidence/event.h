/*
 * Gathers the data of one recorded step: what happened, when, with which evidence file and at
 * which address. The fields are public and are derived once, in the constructors: setting url
 * later does not refresh domain and ip, and changing timeStamp does not refresh its text.
 */
#pragma once
// One step of the chain of custody.
#include <QDateTime>
#include <QSharedPointer>
#include <QString>

#include "enums.h"

class EvidenceFile;

class Event
{
public:
    explicit Event(const Enums::EvidenceType& evidenceType);
    Event(const Enums::EventType& eventType, const QString& description, const Enums::EvidenceType& evidenceType);
    Event(const Enums::EventType& eventType, const QString& description, QSharedPointer<EvidenceFile> evidenceFile,
          const Enums::EvidenceType& evidenceType);
    Event(const Enums::EventType& eventType, const QString& description, const QString& url, const QString& url2,
          const QString& ua, const QString& ua2, const Enums::EvidenceType& evidenceType);
    Event(const Enums::EventType& eventType, const QString& description, const QString& url, const QString& url2,
          const QString& ua, const QString& ua2, QSharedPointer<EvidenceFile> evidenceFile,
          const Enums::EvidenceType& evidenceType);

    Enums::EvidenceType evidenceType = Enums::EvidenceType::Unknown;
    QString timeStampString;
    QDateTime timeStamp;
    Enums::EventType eventType = Enums::EventType::System;
    QString description;
    QString ip;
    QString domain;
    // Stays 0 until code outside this class assigns it; no constructor does.
    int id = 0;
    QString url;
    QString url2;
    QString ua;
    QString ua2;
    // Null unless a constructor argument or a later assignment supplies a file.
    QSharedPointer<EvidenceFile> evidenceFile;

private:
    void stampNow();
    void resolveUrl();
};
