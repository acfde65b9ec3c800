/*
 * Serves the profile's fields from memory and passes each edit on to its column. Every field is a
 * set of parts kept in step by hand: a property, a getter, a setter, a member, a column name and
 * its place in the constructor's SQL. The setters hand write() the member and the column to
 * change, so a wrong pairing there would store one field's text under another's column.
 */
#pragma once
// The persona profile of the workspace: one row of free-text fields, every
// change written at once.
#include <QObject>
#include <QString>

class WorkspaceDatabase;

class TableProfile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY timeZoneChanged)
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone NOTIFY telephoneChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY mobileChanged)
    Q_PROPERTY(QString cityStateZip READ cityStateZip WRITE setCityStateZip NOTIFY cityStateZipChanged)
    Q_PROPERTY(QString street READ street WRITE setStreet NOTIFY streetChanged)
    Q_PROPERTY(QString birthday READ birthday WRITE setBirthday NOTIFY birthdayChanged)
    Q_PROPERTY(QString race READ race WRITE setRace NOTIFY raceChanged)
    Q_PROPERTY(QString other READ other WRITE setOther NOTIFY otherChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString surname READ surname WRITE setSurname NOTIFY surnameChanged)
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY genderChanged)

public:
    // Needs a WorkspaceDatabase as parent and reads the row before it returns, so the getters can
    // be used at once.
    explicit TableProfile(QObject* parent);

    // The getters return the copy in memory and never query the table; a row changed by other code
    // isn't seen until a new TableProfile is built.
    QString timeZone() const { return m_timeZone; }
    QString telephone() const { return m_telephone; }
    QString mobile() const { return m_mobile; }
    QString cityStateZip() const { return m_cityStateZip; }
    QString street() const { return m_street; }
    QString birthday() const { return m_birthday; }
    QString race() const { return m_race; }
    QString other() const { return m_other; }
    QString name() const { return m_name; }
    QString surname() const { return m_surname; }
    QString gender() const { return m_gender; }

    // Each setter writes its column; none emits (the signals serve bindings).
    void setTimeZone(const QString& value) { write(m_timeZone, value, m_colTimeZone); }
    void setTelephone(const QString& value) { write(m_telephone, value, m_colTelephone); }
    void setMobile(const QString& value) { write(m_mobile, value, m_colMobile); }
    void setCityStateZip(const QString& value) { write(m_cityStateZip, value, m_colCityStateZip); }
    void setStreet(const QString& value) { write(m_street, value, m_colStreet); }
    void setBirthday(const QString& value) { write(m_birthday, value, m_colBirthday); }
    void setRace(const QString& value) { write(m_race, value, m_colRace); }
    void setOther(const QString& value) { write(m_other, value, m_colOther); }
    // Defined in the source file because its column name is a member of WorkspaceDatabase, which
    // is only declared here.
    void setName(const QString& value);
    void setSurname(const QString& value) { write(m_surname, value, m_colSurname); }
    void setGender(const QString& value) { write(m_gender, value, m_colGender); }

signals:
    void surnameChanged();
    void nameChanged();
    void genderChanged();
    void timeZoneChanged();
    void telephoneChanged();
    void mobileChanged();
    void cityStateZipChanged();
    void streetChanged();
    void birthdayChanged();
    void raceChanged();
    void otherChanged();

private:
    // Takes field by reference so that one function can compare, replace and save any of the
    // members.
    void write(QString& field, const QString& value, const QString& column);

    // These names are part of the stored file. CREATE TABLE IF NOT EXISTS leaves an existing table
    // alone, so a renamed or added column would make the SELECT fail on older files and the
    // profile load empty.
    const QString m_table = QStringLiteral("Profile");
    const QString m_colGender = QStringLiteral("Gender");
    const QString m_colRace = QStringLiteral("Race");
    const QString m_colBirthday = QStringLiteral("Birthday");
    const QString m_colStreet = QStringLiteral("Street");
    const QString m_colCityStateZip = QStringLiteral("CityStateZip");
    const QString m_colMobile = QStringLiteral("Mobile");
    const QString m_colTelephone = QStringLiteral("Telephone");
    const QString m_colTimeZone = QStringLiteral("TimeZone");
    const QString m_colOther = QStringLiteral("Other");
    const QString m_colSurname = QStringLiteral("Surname");
    WorkspaceDatabase* m_workspace = nullptr;
    QString m_gender;
    QString m_race;
    QString m_birthday;
    QString m_street;
    QString m_cityStateZip;
    QString m_mobile;
    QString m_telephone;
    QString m_timeZone;
    QString m_other;
    QString m_name;
    QString m_surname;
    // ID of the row the setters update; 0 until the constructor has found or made one.
    int m_rowId = 0;
};
