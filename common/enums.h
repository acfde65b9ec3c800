#pragma once
// Shared enumerations whose key names travel as text (telemetry, evidence
// databases). Key names are stored data: never rename or translate them.
//
// MSHTMLRequestTypes, EventType and EvidenceType are scoped (enum class): their
// keys "Start" and "Hash" would otherwise clash with the keys of
// TelemetryActionTypes and of each other. Write every key with its enumeration
// (Enums::TelemetryActionTypes::Start), which works for all of them.
//
// Every enumeration has int as its fixed underlying type: numbers reach them
// from stored files, from the browser side and from callers of the telemetry,
// and a number without a key must stay a value the code can test (hasKey)
// and send down its fall-back branch, not one the compiler may assume away.
#include <QMetaEnum>
#include <QObject>
#include <QString>

class Enums : public QObject
{
    Q_OBJECT
public:
    enum BookmarkletTypes : int {
        JavaScript = 0,
        Python = 1
    };
    Q_ENUM(BookmarkletTypes)

    enum class MSHTMLRequestTypes : int {
        Start = 0,
        End = 1,
        None = 2
    };
    Q_ENUM(MSHTMLRequestTypes)

    enum SideTypes : int {
        NoSide = 0,
        Left = 1,
        Right = 2
    };
    Q_ENUM(SideTypes)

    enum AppTypes : int {
        ZarvoBrowser = 0,
        Gadrell = 1,
        Norvalin = 2
    };
    Q_ENUM(AppTypes)

    enum RegexTypes : int {
        Common = 0,
        Comments = 1,
        Base64 = 2
    };
    Q_ENUM(RegexTypes)

    // 2, 3 and 4 are retired; the later values keep their numbers.
    enum TelemetryActionTypes : int {
        Start = 0,
        Close = 1,
        AppCrash = 5,
        TabCrash = 6,
        NewTimestamp = 7,
        NewCase = 8,
        NewAcquisition = 9,
        NewEvidence = 10
    };
    Q_ENUM(TelemetryActionTypes)

    // "Enviromental" is spelled so in stored data.
    enum class EventType : int {
        System = 0,
        User = 1,
        Timestamp = 2,
        Enviromental = 3,
        Exception = 4,
        Browser = 5,
        Hash = 6
    };
    Q_ENUM(EventType)

    enum class EvidenceType : int {
        Unknown = -1,
        Screenshot = 0,
        Pageshot = 1,
        PageSource = 2,
        Log = 3,
        Report = 4,
        Summary = 5,
        Hash = 6,
        Archive = 7,
        Video = 8,
        FileDownload = 9,
        AutoScrollPageSource = 10,
        AutoScrollPageshot = 11,
        AutoScrollPageSourcePageshot = 12,
        DivAutoScrollPageSource = 13,
        DivAutoScrollPageshot = 14,
        DivAutoScrollPageSourcePageshot = 15,
        WhoIs = 16
    };
    Q_ENUM(EvidenceType)

    enum DataType : int {
        String = 0,
        Bool = 1,
        Number = 2,
        Image = 3
    };
    Q_ENUM(DataType)

    // Key name of a value ("TabCrash"); empty for a value the enumeration lacks.
    template<typename E> static QString keyName(E value)
    {
        return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
    }

    // Whether a value is one of the enumeration's keys (retired numbers and
    // numbers from outside that name nothing are not).
    template<typename E> static bool hasKey(E value)
    {
        return QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)) != nullptr;
    }

    // Value of a key name; ok (when given) tells whether the key exists.
    template<typename E> static E fromKeyName(const QString& key, bool* ok = nullptr)
    {
        bool found = false;
        const int v = QMetaEnum::fromType<E>().keyToValue(key.toLatin1().constData(), &found);
        if (ok)
            *ok = found;
        return static_cast<E>(v);
    }

private:
    Enums() = delete;
};
